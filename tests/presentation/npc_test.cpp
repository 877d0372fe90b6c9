// The map's characters: what the level template makes of them and a click on one itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/sprite_renderer.h"
#include "engine/templates.h"
#include "engine/touch_input.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/npc.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// Checks the characters twice: as the level template places them in the three levels, and as a
// single seller that is tapped. The first test builds each level without a screen and collects
// every Npc in its object tree. The second sends synthetic mouse events through TouchInput and
// PointerEvents, so the character's collider has to be hit before OnClick is told the type.
struct NpcTest : test::ViewFixture {};

TEST_F(NpcTest, TheLevelsCharactersStandOnTheirLayerWithTheirTypeAndLook) {
    for (const char* id : {"level0", "level1", "level2"}) {
        SCOPED_TRACE(id);
        LogCapture log;
        GameObject* root = buildLevelTemplate(views.engine, id, nullptr);
        ASSERT_NE(root, nullptr);
        // The message is only evaluated when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        EXPECT_TRUE(log.texts(LogLevel::Warning).empty()) << log.texts(LogLevel::Warning).front();
        std::vector<Npc*> npcs;
        // Walks the tree with a stack of its own. The object is popped before its children are
        // pushed, so the loop ends once the leaves are used up.
        std::vector<GameObject*> open = {root};
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            if (Npc* npc = o->getComponent<Npc>()) npcs.push_back(npc);
            open.insert(open.end(), o->children().begin(), o->children().end());
        }
        std::set<NpcType> types;
        std::set<const Sprite*> looks;
        for (const Npc* npc : npcs) {
            const GameObject& o = npc->gameObject();
            types.insert(npc->type());
            // A driver's object may carry another name; the sellers must be named after their
            // type.
            if (npc->type() != NpcType::Driver) {
                EXPECT_EQ(o.name(), npcTypeName(npc->type()));
            }
            EXPECT_EQ(o.layer(), "npc");
            auto* body = o.getComponent<BoxCollider>();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->overlapsPoint(o.position().xy() + Vec2{0, 0.7f}));  // over the body
            const Sprite* look = o.getComponent<SpriteRenderer>()->sprite();
            ASSERT_NE(look, nullptr);
            EXPECT_FALSE(look->placeholder);
            looks.insert(look);
        }
        EXPECT_EQ(types,
                  (std::set<NpcType>{NpcType::Seller1, NpcType::Seller2, NpcType::Seller3, NpcType::Driver}));
        // Four types need exactly four sprites: two types sharing one would give 3, and one type
        // with two sprites 5.
        EXPECT_EQ(looks.size(), types.size());  // each character its own look
        scene.destroyNow(root);
    }
}

TEST_F(NpcTest, AClickOnTheCharacterItselfTellsItsType) {
    PhysicsWorld world{scene};
    TouchInput input{views.engine};
    PointerEvents events{input, world, {Npc::kLayer}};  // screen points are world points here
    GameObject* o = views.engine.templates().instantiateAt(scene, Npc::kSellerTemplate, {100, 200, 0});
    o->setLocalScale({100, 100, 1});
    Npc* npc = o->getComponent<Npc>();
    npc->setType(NpcType::Seller3);
    std::vector<NpcType> heard;
    auto tap = [&] {
        // The object stands at y 200 with scale 100, so a tap at y 260 lands 0.6 of its own units
        // above its position. Press and release each get their own frame.
        synthetic::mouseButtonDown(MouseButton::Left, 100, 260);
        frame();
        synthetic::mouseButtonUp(MouseButton::Left, 100, 260);
        frame();
    };
    tap();  // nothing set: nothing happens
    npc->OnClick = [&](NpcType t) { heard.push_back(t); };
    tap();
    // One entry only: the tap made before the handler was set must not be delivered late.
    EXPECT_EQ(heard, std::vector<NpcType>{NpcType::Seller3});
}

}  // namespace
}  // namespace vh::presentation
