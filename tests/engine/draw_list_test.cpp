// The scene keeps its drawables in a list between frames: each change to the hierarchy, to an
// object's activity or to its drawables shows in the next frame's draw order, as a walk of the
// whole scene would draw it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/sprite_renderer.h"
#include "engine_fixture.h"

namespace vh {
namespace {

using test::EngineFixture;

struct DrawListFixture : EngineFixture {
    DrawListFixture() {
        engine.mapCamera().setPosition({0, 0, -10});
        engine.mapCamera().setOrthographicSize(50);
        engine.renderQueue().recordOrder = true;
        a = sprite("a");
        b = sprite("b");
        b1 = sprite("b1", b);
        b2 = sprite("b2", b);
        c = sprite("c");
    }
    Engine engine{makeBackend({BackendKind::Null, 100, 100, "draw_list"})};
    Scene& scene = engine.scene();
    GameObject *a, *b, *b1, *b2, *c;

    // A sprite in the ground layer, where the draw order is the order of the walk.
    GameObject* sprite(const char* name, GameObject* parent = nullptr) {
        const Sprite& art = engine.sprites().load("Sprites/demo_crate", 8, 8);
        GameObject* o = scene.create(name, parent);
        o->addComponent<SpriteRenderer>(&art, Vec2{1, 1})->setSortingLayer("ground");
        return o;
    }
    std::vector<std::string> frame() {
        engine.runFrame(0.02);
        std::vector<std::string> names;
        for (const Drawable* d : engine.renderQueue().lastOrder()) names.push_back(d->gameObject().name());
        return names;
    }
};

struct Change {
    const char* title;
    std::function<void(DrawListFixture&)> apply;
    std::vector<std::string> expected;
};

TEST_F(DrawListFixture, EachChangeShowsInTheNextFrame) {
    const std::vector<Change> changes = {
        {"as built", [](DrawListFixture&) {}, {"a", "b", "b1", "b2", "c"}},
        {"a child moved to another parent",
         [](DrawListFixture& f) { f.b1->setParent(f.c); },
         {"a", "b", "b2", "c", "b1"}},
        {"a sibling index changed",
         [](DrawListFixture& f) { f.c->setAsFirstSibling(); },
         {"c", "b1", "a", "b", "b2"}},
        {"a parent switched off", [](DrawListFixture& f) { f.b->setActive(false); }, {"c", "b1", "a"}},
        {"and on again", [](DrawListFixture& f) { f.b->setActive(true); }, {"c", "b1", "a", "b", "b2"}},
        {"a drawable disabled",
         [](DrawListFixture& f) { f.a->getComponent<SpriteRenderer>()->setEnabled(false); },
         {"c", "b1", "b", "b2"}},
        {"a drawable removed",
         [](DrawListFixture& f) { f.b2->removeComponent(f.b2->getComponent<SpriteRenderer>()); },
         {"c", "b1", "b"}},
        {"a second drawable added to an object",
         [](DrawListFixture& f) {
             const Sprite& art = f.engine.sprites().load("Sprites/demo_crate", 8, 8);
             f.c->addComponent<SpriteRenderer>(&art, Vec2{1, 1})->setSortingLayer("ground");
         },
         {"c", "c", "b1", "b"}},
        {"an object destroyed at the end of the frame",
         [](DrawListFixture& f) { f.scene.destroy(f.c); },
         {"b"}},
        {"an object made under a drawn one", [](DrawListFixture& f) { f.sprite("b3", f.b); }, {"b", "b3"}},
    };
    for (const Change& change : changes) {
        change.apply(*this);
        EXPECT_EQ(frame(), change.expected) << change.title;
    }
}

TEST_F(DrawListFixture, AnObjectSwitchedOffByAnEarlierDrawIsNotDrawnInThatPass) {
    // A drawable whose draw switches off an object drawn after it in the same pass.
    struct SwitchOff : Drawable {
        GameObject* target = nullptr;
        void draw(RenderContext&) override { target->setActive(false); }
    };
    frame();
    a->addComponent<SwitchOff>()->target = c;
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "b1", "b2"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "b", "b1", "b2"}));
}

}  // namespace
}  // namespace vh
