// The level info screen over a running level with its HUD: goal rows, reward icons in order with
// their frames and looks, the next-level button following the level's completion, and the
// level-completed sequence's timing under the engine clock, down to the switch into the next
// level (once, however often the buttons are tapped). Also its pictures and the panel's.
#include "screens/level_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/localization.h"
#include "data/records.h"
#include "engine/engine_time.h"
#include "platform/analytics_backends.h"
#include "platform/shell.h"
#include "presentation/global.h"
#include "support/hud_fixture.h"

namespace vh {
namespace {

using test::HudFixture;

struct LevelInfoFixture : HudFixture {
    explicit LevelInfoFixture(const std::string& levelId, BackendKind kind = BackendKind::Null,
                              int width = 540, int height = 960, const char* lang = "en")
        : HudFixture(kind, width, height) {
        Localization::setLanguage(lang);
        Shell::install({.fullReload = [this] { ++reloads; }, .activateHighFps = {}, .changeLanguage = {}});
        PublisherAnalytics::reset();
        bootNewGame(levelId);
        ui = m.engine.scene().create("LevelInfoUI")->addComponent<LevelInfoUI>();
        panel = LevelCompleted::create(m.engine, m.engine.scene().create("MapUIRoot"));
    }
    ~LevelInfoFixture() {
        Shell::setRestarting(false);
        Shell::uninstall();
    }

    void open() {
        States::Instance().Push(States::State<LevelInfoState>());
        frame();
    }
    LevelInfoState& state() { return *States::State<LevelInfoState>(); }
    LevelInfoWindow& window() { return *ui->window.get(); }
    bool nextLevelShown() { return window().ButtonNextLevel->gameObject().activeInHierarchy(); }
    bool panelShown() { return panel->gameObject().activeSelf(); }
    bool panelNextShown() { return panel->ButtonNext->gameObject().activeSelf(); }
    void completeLevel() {
        contexts().other().currentMapLevelEntity()->isCompleted(true);
        step();
    }
    int activeEffects() {
        int n = 0;
        for (GameObject* c : hud->RewardFxUI->gameObject().parent()->children())
            if (c->activeSelf() && c->getComponent<RewardFxUI>()) ++n;
        return n;
    }

    LevelInfoUI* ui = nullptr;
    LevelCompleted* panel = nullptr;
    int reloads = 0;
};

TEST(LevelInfo, ListsGoalsAndRewardsByTypeThenTierWithFramesByDepth) {
    LevelInfoFixture f("level1");
    f.open();
    ASSERT_TRUE(f.isCurrent<LevelInfoState>());
    size_t goals = 0;
    for (const GGoal* g : GGoal::items()) goals += g->level != nullptr && g->level->id == "level1" ? 1 : 0;
    EXPECT_EQ(f.window().TasksList->gameObject().childCount(), goals) << "a row per goal";

    const presentation::Global& g = *presentation::Global::instance();
    std::vector<GameObject*> icons = f.window().ItemsGrid->gameObject().children();
    ASSERT_FALSE(icons.empty());
    int previousType = -1, previousTier = -1, deepZero = 0, deeper = 0;
    for (GameObject* o : icons) {
        LevelRewardItem* item = o->getComponent<LevelRewardItem>();
        ASSERT_NE(item, nullptr);
        // The building behind the icon, found back through its icon art.
        const GBuilding* building = nullptr;
        for (const GBuilding* b : GBuilding::items())
            if (g.getBuildingIcon(*b, 1) == item->IconImage->sprite()) building = b;
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(item->NameText->text(), Localization::Localize("building." + building->id));
        const int type = static_cast<int>(building->type);
        EXPECT_TRUE(type > previousType || (type == previousType && building->tier > previousTier))
            << building->id << " out of order";
        previousType = type;
        previousTier = building->tier;

        struct Look {
            const presentation::SpriteAsset* frame;
            ImageLook look;
        };
        const Look want = item->deep <= 0   ? Look{&g.BusItemIcon1, ImageLook::Normal}
                          : item->deep == 1 ? Look{&g.BusItemIcon2, ImageLook::Greyscale}
                                            : Look{&g.BusItemIcon3, ImageLook::Darkened};
        const Sprite* frame = item->FrameImage->sprite();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->name, want.frame->name) << building->id << " at depth " << item->deep;
        EXPECT_EQ(item->IconImage->look(), want.look) << building->id;
        (item->deep == 0 ? deepZero : deeper)++;
    }
    // Each kind the level rewards at its tier, and the tiers beyond it.
    EXPECT_EQ(static_cast<size_t>(deepZero), f.state().rewards.size());
    EXPECT_EQ(deepZero, 7);
    EXPECT_GT(deeper, 0);

    // A second entry sets nothing up again.
    States::Pop();
    f.frame();
    f.open();
    EXPECT_EQ(f.window().ItemsGrid->gameObject().childCount(), icons.size());
}

TEST(LevelInfo, NextLevelButtonFollowsTheLevelsCompletion) {
    LevelInfoFixture f("level1");
    // The reward frame takes the room the button leaves, in whole rows, down near the panel's foot
    // while the button is hidden; clear above the button while it shows.
    auto bounds = [&f](GameObject& o) {
        Canvas::updateAll(f.m.engine.scene());
        return rectOf(o).worldBounds();
    };
    GameObject& frame = f.window().RewardsCanvasGroup->gameObject();
    GameObject& panel = *frame.parent();
    f.open();
    EXPECT_FALSE(f.nextLevelShown());
    const float tallHeight = bounds(frame).height;
    const float roomBelow = bounds(frame).y - bounds(panel).y;
    EXPECT_GT(roomBelow, 0.0f);
    EXPECT_LT(roomBelow, bounds(panel).height * 0.06f) << "an empty band under the frame";

    f.completeLevel();
    EXPECT_TRUE(f.nextLevelShown()) << "shown as soon as the level is completed";
    const UiRect button = bounds(f.window().ButtonNextLevel->gameObject());
    EXPECT_LE(bounds(frame).height, tallHeight);
    EXPECT_GT(bounds(frame).y, button.y + button.height) << "the frame runs into the button";

    // The last level has nowhere to go.
    LevelInfoFixture last("level2");
    last.open();
    last.completeLevel();
    EXPECT_FALSE(last.nextLevelShown());
}

TEST(LevelInfo, CompletedSequenceRunsOnceAndSwitchesToTheNextLevel) {
    LevelInfoFixture f("level1");
    f.open();
    f.completeLevel();
    const size_t rewards = f.state().rewards.size();
    ASSERT_EQ(rewards, 7u);
    CanvasGroup* group = f.window().RewardsCanvasGroup.get();

    ASSERT_TRUE(f.tap("LevelInfoWindow/Panel/ButtonNextLevel"));
    EXPECT_TRUE(f.state().sequenceStarted());
    // Taps while it runs start nothing more.
    f.tap("LevelInfoWindow/Panel/ButtonNextLevel");
    f.frame();
    EXPECT_TRUE(f.panelShown());
    EXPECT_FALSE(f.panelNextShown());
    EXPECT_EQ(f.activeEffects(), 0);
    EXPECT_EQ(group->gameObject().parent(), &f.panel->RewardsHolder->gameObject())
        << "the panel shows what the level unlocks at once";

    // Every 2 s one effect; the next button from 2 s after the first.
    f.run(2.0);
    EXPECT_EQ(f.activeEffects(), 1);
    EXPECT_FALSE(f.panelNextShown());
    f.run(2.0);
    EXPECT_TRUE(f.panelNextShown());
    f.run(2.0 * static_cast<double>(rewards - 1) + LevelInfoState::kRewardsFadeSeconds + 0.1);
    // The grid is on the panel from its first frame, centred and faded in, without its own back.
    EXPECT_EQ(group->gameObject().parent(), &f.panel->RewardsHolder->gameObject());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_FALSE(group->gameObject().getComponent<vh::Image>()->enabled());
    EXPECT_EQ(rectOf(group->gameObject()).anchoredPosition(), Vec2(0, 0));
    Canvas::updateAll(f.m.engine.scene());
    const Vec2 at = rectOf(group->gameObject()).worldBounds().center();
    const Vec2 want = f.panel->RewardsHolder->worldBounds().center();
    EXPECT_NEAR(at.x, want.x, 0.5f);
    EXPECT_NEAR(at.y, want.y, 0.5f);

    // The panel's button: one switch however often it is tapped, with the buttons' click.
    f.m.sound.clear();
    ASSERT_TRUE(f.tap("LevelCompleted/Panel/ButtonNext"));
    EXPECT_EQ(f.m.sound.names(), std::vector<std::string>{std::string(SimpleButton2::kClickSound)});
    f.tap("LevelCompleted/Panel/ButtonNext");
    f.run(1.0);
    EXPECT_EQ(f.reloads, 1);
    ASSERT_NE(SaveStore::getLastSave(), nullptr);
    EXPECT_EQ(SaveStore::getLastSave()->shared.currentLevel3, "level2");
    const std::vector<PublisherAnalytics::Report> reports = PublisherAnalytics::reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (PublisherAnalytics::Report{PublisherAnalytics::Kind::LevelComplete, 3, 1}));
}

TEST(LevelInfo, ALevelWithNothingNewStillOffersTheWayOn) {
    LevelInfoFixture f("level1");
    for (GameEntity* p : f.contexts().game().GetEntities())
        if (p->hasNextLevelReward()) p->RemoveNextLevelReward();
    f.open();
    f.completeLevel();
    EXPECT_TRUE(f.state().rewards.empty());
    ASSERT_TRUE(f.tap("LevelInfoWindow/Panel/ButtonNextLevel"));
    f.frame();
    EXPECT_TRUE(f.panelShown());
    EXPECT_FALSE(f.panelNextShown());
    f.run(2.1);
    EXPECT_TRUE(f.panelNextShown());
}

TEST(LevelInfo, Pictures) {
    for (const char* lang : {"en", "ru"}) {
        for (auto [w, h] : {std::pair{720, 1280}, {1080, 1920}, {1440, 2560}}) {
            LevelInfoFixture f("level1", BackendKind::Offscreen, w, h, lang);
            f.open();
            f.completeLevel();
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            ASSERT_TRUE(f.screenshot("level_info_" + size + "_" + lang));
            ASSERT_TRUE(f.tap("LevelInfoWindow/Panel/ButtonNextLevel"));
            // Frames of a third of a second (the engine's longest) to the sequence's end.
            f.run(2.0 * 8 + 1.0, EngineTime::kMaxDeltaTime);
            ASSERT_EQ(f.window().RewardsCanvasGroup->gameObject().parent(),
                      &f.panel->RewardsHolder->gameObject());
            ASSERT_TRUE(f.screenshot("level_completed_" + size + "_" + lang));
        }
    }
}

}  // namespace
}  // namespace vh
