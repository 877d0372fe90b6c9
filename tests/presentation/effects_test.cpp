// The effect behaviours and their templates: construction plays "Default", the floating texts end
// with their event and start again when a pool shows them again, the error flash raises event 1
// when over, and the purchase icon makes one private emitter however often it switches.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"
#include "presentation/animation_receivers.h"
#include "presentation/clip_ext.h"
#include "presentation/effects.h"
#include "presentation/global.h"
#include "presentation/pools.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// Each test puts effect objects into the fixture's scene, advances it in steps of 0.02 s and
// checks the effect while it runs and once it is over. The objects come from the templates named
// by Global's fields, except for the purchase icon, which is built by hand to control its emitter.
// The log is captured for the whole test, so errors logged while a template is made can be
// reported or asserted on at the end.
struct EffectsTest : test::ViewFixture {
    LogCapture log;
    // Members are set up in declaration order, so the log is already capturing when this asks for
    // the registry.
    Global& g = *Global::instance();

    GameObject* make(const std::string& name) { return views.engine.templates().instantiate(scene, name); }
};

TEST_F(EffectsTest, ClipEffectsPlayTheirSequencesForAboutASecond) {
    const struct {
        const std::string* prefab;
        const char* sequence;
    } cases[] = {
        {&g.constructingPrefab, "Default"},
        {&g.constructingPrefab2x, "Default"},
        {&g.destructingPrefab, "Default"},
        {&g.destructingPrefab2x, "Default"},
        {&g.CollectMoneyPrefab, "Default"},
        {&g.neibLevelChangedPrefab, "fx_level_up"},
        {&g.neibLevelChangedPrefab, "fx_level_down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.prefab + " " + c.sequence);
        GameObject* o = make(*c.prefab);
        ASSERT_NE(o, nullptr) << (log.errors().empty() ? "" : log.errors().front());
        auto* clip = o->getComponent<ClipController>();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sortingLayer(), "fx");
        // Constructing picks its sequence itself, so play() takes no name and the check below
        // proves it chose "Default"; the other clips are told theirs.
        if (auto* constructing = o->getComponent<Constructing>()) {
            EXPECT_EQ(constructing->Controller, clip);
            constructing->play();
        } else {
            clip->play(c.sequence);
        }
        EXPECT_EQ(clip->sequenceName(), c.sequence);
        EXPECT_TRUE(clip->isPlaying());
        const float seconds = ClipExt::getDuration(*clip);
        EXPECT_GT(seconds, 0.7f);
        EXPECT_LT(seconds, 1.3f);
        // The cast drops a part frame and the extra two make up for it: 0.79 s gives 39 + 2
        // frames, or 0.82 s.
        frames(static_cast<int>(seconds / 0.02f) + 2);
        EXPECT_FALSE(clip->isPlaying());  // once, not looping
    }
    for (const auto& [name, d] : std::initializer_list<std::pair<std::string, bool>>{
             {g.destructingPrefab, true}, {g.CollectMoneyPrefab, false}}) {
        GameObject* o = make(name);
        EXPECT_EQ(o->getComponent<Destructing>() != nullptr, d);
        EXPECT_EQ(o->getComponent<CollectMoney>() != nullptr, !d);
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(EffectsTest, FloatingTextsRiseEndWithTheirEventAndStartAgainWhenShownAgain) {
    int rewards = 0;
    // The factory refers to pool inside pool's own initialiser; this works because onDone uses it
    // only later, when a text ends.
    PoolMono<IngameReward> pool([&] {
        auto* r = make(g.IngameRewardPrefab)->getComponent<IngameReward>();
        r->onDone = [&](IngameReward& done) {
            ++rewards;
            pool.Put(&done);
        };
        return r;
    });
    IngameReward* reward = pool.GetActive();
    ASSERT_NE(reward->Text, nullptr);
    reward->Text->setText("+25");
    EXPECT_EQ(reward->Text->sortingLayer(), "fly");
    const float startY = reward->Text->gameObject().localPosition().y;
    frames(30);
    // After 0.6 s the text must be more than 0.3 above its start; by 1.4 s its event must have
    // come once and Put must have hidden it.
    EXPECT_GT(reward->Text->gameObject().localPosition().y, startY + 0.3f);
    frames(40);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(reward->gameObject().activeSelf());

    IngameReward* again = pool.GetActive();
    // Getting the same object back shows that the pool reused it, so the second count comes from
    // the callback set the first time.
    EXPECT_EQ(again, reward);
    frames(70);
    EXPECT_EQ(rewards, 2);

    GameObject* refill = make(g.robotRefilledPrefab);
    int refilled = 0;
    refill->getComponent<RobotRefilled>()->onDone = [&](RobotRefilled&) { ++refilled; };
    frames(70);
    EXPECT_EQ(refilled, 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(EffectsTest, TheBuildErrorFlashRaisesEventOneWhenOver) {
    GameObject* flash = make(g.CellBuildErrorPrefab);
    auto* relay = flash->getComponent<AnimatorEvent>();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->Animator, flash->getComponent<Animator>());
    // A handle is used because the raw pointer dangles once event 1 destroys the object, which
    // must happen between 0.4 s and 0.7 s.
    const ObjectHandle h = flash;
    relay->event1Action = [](AnimatorEvent& e) { e.gameObject().scene().destroy(&e.gameObject()); };
    frames(20);
    EXPECT_TRUE(h);
    frames(15);
    EXPECT_TRUE(h.isNone());
}

TEST_F(EffectsTest, PurchaseFxMakesOnePrivateEmitterAndShowsTheLastSprite) {
    SpriteAtlas& atlas = views.engine.sprites();
    const Sprite& own = atlas.load("Sprites/fx/spark", 32, 32);
    const Sprite& first = atlas.load("Sprites/icons/money", 96, 96);
    const Sprite& second = atlas.load("Sprites/icons/energy", 96, 96);
    GameObject* root = scene.create("purchase");
    GameObject* icon = scene.create("icon", root);
    ParticleSettings settings;
    // Set to false here so that true on the private emitter below cannot have been copied from
    // this one.
    settings.youngestInFront = false;
    auto* shared = icon->addComponent<ParticleEmitter>(settings, &own);
    shared->setSortingLayer("fx");
    auto* fx = root->addComponent<PurchaseFx>();
    fx->IconGo = icon;
    fx->sprite = &own;

    fx->setSprite(&own, 3);  // the template's own icon: only the order changes
    EXPECT_EQ(icon->getComponent<ParticleEmitter>(), shared);
    EXPECT_EQ(shared->sortingOrder(), 3);
    EXPECT_TRUE(fx->material.isNone());

    fx->setSprite(&first, 4);
    const Handle<ParticleEmitter> made = fx->material;
    ASSERT_TRUE(made);
    fx->setSprite(&second, 5);
    EXPECT_EQ(fx->material, made);
    // One emitter left means the private one took the shared one's place instead of drawing beside
    // it, and the second switch reused it.
    EXPECT_EQ(icon->getComponents<ParticleEmitter>().size(), 1u);
    ParticleEmitter* emitter = icon->getComponent<ParticleEmitter>();
    EXPECT_EQ(emitter, made.get());
    EXPECT_EQ(emitter->sprite(), &second);
    EXPECT_TRUE(emitter->settings().youngestInFront);
    EXPECT_EQ(emitter->sortingOrder(), 5);
    EXPECT_EQ(emitter->sortingLayer(), "fx");
}

}  // namespace
}  // namespace vh::presentation
