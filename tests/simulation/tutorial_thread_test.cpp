/*
 * Checks tutorial threads from the rule that starts them to the row that ends them. A simulation
 * step lets the rules start a thread, which shows as the active id in the tutorial component; the
 * runner then needs update() to set up a row before a tap can move it on. When the thread ends,
 * its id joins the completed list and a save follows. Tests of later threads first mark the
 * earlier ones completed, then arrange money, buildings and screen before the step that should
 * trigger the rule. The screen source is static, so only one TutorialLevel may live at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/analytics.h"
#include "platform/analytics_tracking.h"
#include "platform/log.h"
#include "simulation/systems/tutorial_system.h"
#include "simulation/tutorial.h"

namespace vh {
namespace {

using test::MapLevel;

// A tutorial level as the map screen runs it: a screen the rules can see and the overlay's
// thread runner.
struct TutorialLevel {
    // The callbacks keep a pointer to this object, so it must not be copied or moved while they
    // are set. The source reads the member screen at each call, not the parameter, so a test can
    // open or close a panel later by assigning to it.
    explicit TutorialLevel(TutorialScreen screen = TutorialScreen::Map) {
        TutorialSystem::screenSource = [this] { return this->screen; };
        level.logic.saveHandler = [this](const std::shared_ptr<PlayerSave>&) { ++saves; };
        this->screen = screen;
        platform().analytics().add(analytics);
    }
    // The static sources outlive the object. Left set, the screen source would read a destroyed
    // level in the next test.
    ~TutorialLevel() {
        TutorialSystem::screenSource = nullptr;
        TutorialSystem::cameraCellSource = nullptr;
    }
    // Builds a longer copy of the list and replaces the whole component, which also clears the
    // active thread.
    void complete(std::vector<std::string> ids) {
        OtherContext& other = level.contexts.other();
        auto completed = std::make_shared<std::vector<std::string>>(*other.tutorial().completed);
        completed->insert(completed->end(), ids.begin(), ids.end());
        other.ReplaceTutorial(completed, std::nullopt);
    }
    std::optional<std::string> active() { return level.contexts.other().tutorial().active; }
    // Taps every row's target in turn until the thread ends.
    void runToEnd(double& now) {
        // The limit of 100 rounds turns a thread that never ends into a failed check instead of a
        // hang. Time moves a full second per tap, well past the 0.3 s in which a second tap is
        // ignored, and now is a reference so that a following thread goes on from the same time.
        for (int guard = 0; guard < 100 && runner.isActive(); ++guard) {
            runner.update();
            // An update can end the thread by itself, for example when its remaining rows are
            // skipped, and then there is nothing to tap.
            if (!runner.isActive()) break;
            now += 1.0;
            runner.tapTarget(now);
            runner.update();
        }
    }

    MapLevel level{"level0"};
    // Declared after level because it is built from level.logic; it is also destroyed first.
    Tutorial runner{level.logic};
    TutorialScreen screen = TutorialScreen::Map;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    int saves = 0;
};

TEST(TutorialTable, ThreadsCellsAndTargets) {
    MapLevel level("level0");
    const GTutorial* first = nullptr;
    const GTutorial* last = nullptr;
    ASSERT_TRUE(Tutorial::getTutorialStartEnd("BEGIN", first, last)) << "thread ids match in any case";
    EXPECT_EQ(first->id, "begin_1");
    EXPECT_EQ(last->id, "begin_6");
    ASSERT_TRUE(Tutorial::getTutorialStartEnd("completed", first, last));
    EXPECT_EQ(last->id, "completed_3") << "the last thread ends at its closing row";

    LogCapture log;
    EXPECT_FALSE(Tutorial::getTutorialStartEnd("nope", first, last));
    EXPECT_TRUE(log.contains(LogLevel::Error, "tutorial not found nope"));

    // The order counts as well as the set: the factory test opens the station of the first cell
    // and builds on the first two.
    EXPECT_EQ(Tutorial::collectCells("factory"),
              (std::vector<Point>{{0, 1}, {-1, 1}, {1, 1}, {0, 2}, {0, 0}}));
    EXPECT_EQ(Tutorial::collectCells("erase"), std::vector<Point>{}) << "prepared cells are not named";

    struct Case {
        const char* target;
        bool function;
        const char* name;
        std::vector<std::string> args;
    };
    // A leading "!" marks a function. Its name comes back in lower case, its arguments trimmed,
    // and the brackets may be missing. Three arguments, an open bracket or an empty name give no
    // function, and neither does a plain target without the "!".
    const Case cases[] = {
        {"!cell(3,0)", true, "cell", {"3", "0"}},
        {"!Cell( 1 , -2 )", true, "cell", {"1", "-2"}},
        {"!cell", true, "cell", {}},
        {"!OBSTACLE_small", true, "obstacle_small", {}},
        {"!cell(1,2,3)", false, "", {}},
        {"!cell(1", false, "", {}},
        {"!", false, "", {}},
        {"building:Energy1", false, "", {}},
        {"SharedBottomUI/ButtonBuild", false, "", {}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto func = Tutorial::parseFunc(c.target);
        ASSERT_EQ(func.has_value(), c.function);
        if (!func) continue;
        EXPECT_EQ(func->name, c.name);
        EXPECT_EQ(func->args, c.args);
    }
}

TEST(TutorialTrigger, NoThreadStartsWithoutAScreenWhileResumingOrWhileSaving) {
    struct Case {
        const char* name;
        TutorialScreen screen;
        bool resuming;
        bool saving;
        bool starts;
    };
    // Each row after the first changes one condition, so a thread that starts there points at the
    // check that failed.
    const Case cases[] = {
        {"map screen", TutorialScreen::Map, false, false, true},
        {"headless", TutorialScreen::None, false, false, false},
        {"catch-up step", TutorialScreen::Map, true, false, false},
        {"save requested", TutorialScreen::Map, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialLevel t(c.screen);
        if (c.saving) t.level.contexts.other().isNeedSaveGame(true);
        // ForcedTick stands in for a step of the offline catch-up, in which the player sees no
        // screen.
        if (c.resuming) {
            t.level.logic.ForcedTick();
        } else {
            t.level.step();
        }
        EXPECT_EQ(t.active().has_value(), c.starts);
        if (c.starts) {
            EXPECT_EQ(*t.active(), "begin");
            EXPECT_EQ(t.runner.threadId(), "begin");
            EXPECT_EQ(t.analytics->withId("tutor_begin").size(), 1u);
        }
    }
}

// Two miners are one too few and three are just enough, with the rest of the setup the same, so
// the pair pins the limit.
TEST(TutorialTrigger, EraseNeedsThreeMinersAndShowsTheirCells) {
    for (const int miners : {2, 3}) {
        SCOPED_TRACE(miners);
        TutorialLevel t;
        // The earlier threads count as done, so they do not start in place of this one.
        t.complete({"begin", "station", "upgrade", "first_research"});
        t.level.setMoney(1e9);
        // Fill the open area: miners first, the rest with laboratories.
        std::vector<Point> free;
        for (const StationInfo& st : t.level.map->stations)
            for (const CellData& c : st.cells)
                if (t.level.logic.isCellReady4Building(c.pos)) free.push_back(c.pos);
        ASSERT_GT(free.size(), 5u);
        // The first cells of the list get the miners. The same list is the expected result below,
        // so its order matters.
        const std::vector<Point> minerCells(free.begin(), free.begin() + miners);
        t.level.logic.PlayerBuild(GBuilding::get("Energy1"), minerCells);
        t.level.logic.PlayerBuild(GBuilding::get("Research1"),
                                  std::vector<Point>(free.begin() + miners, free.end()));
        // Checks the setup rather than the rule: with more cells left free, the test would not
        // show what the number of miners does.
        ASSERT_LE(t.level.logic.getFreeCells(), 5);
        t.level.step();
        if (miners < 3) {
            // Only the erase thread is ruled out here; another one may start.
            EXPECT_NE(t.active(), std::optional<std::string>("erase"));
            continue;
        }
        ASSERT_EQ(t.active(), std::optional<std::string>("erase"));
        // The thread's rows without coordinates point at the miners, in order.
        std::vector<Point> shown;
        double now = 10;
        for (int guard = 0; guard < 20 && t.runner.isActive(); ++guard) {
            t.runner.update();
            const TutorialRow* row = t.runner.current();
            // The update may have ended the thread, which leaves no current row.
            if (row == nullptr) break;
            if (row->target.kind == TutorialTarget::Kind::Cell) shown.push_back(row->target.cell);
            now += 1;
            t.runner.tapTarget(now);
        }
        EXPECT_EQ(shown, minerCells);
        EXPECT_FALSE(t.active().has_value());
    }
}

// With nothing for the thread to show, it is put on the completed list without ever being active,
// so no begin event is sent.
TEST(TutorialTrigger, ToolsIsRecordedWithoutRunningWhenNoLargeObstacleIsLeft) {
    TutorialLevel t;
    t.complete({"begin", "station", "upgrade", "first_research", "erase"});
    t.level.setMoney(1e9);
    for (ecs::Entity* raw : t.level.contexts.game().GetGroup(GameMatcher::Obstacle()).GetEntities()) {
        auto* cell = static_cast<GameEntity*>(raw);
        // An obstacle with more than one total hit point counts as large here; those with one stay
        // on the map.
        if (cell->obstacle().totalHp > 1) cell->RemoveObstacle();
    }
    std::vector<Point> free;
    for (const StationInfo& st : t.level.map->stations)
        for (const CellData& c : st.cells)
            if (t.level.logic.isCellReady4Building(c.pos)) free.push_back(c.pos);
    t.level.logic.PlayerBuild(GBuilding::get("Research1"), free);
    ASSERT_LE(t.level.logic.getFreeCells(), 10);

    LogCapture log;
    t.level.step();
    EXPECT_FALSE(t.active().has_value());
    const auto& completed = *t.level.contexts.other().tutorial().completed;
    EXPECT_NE(std::find(completed.begin(), completed.end(), "tools"), completed.end());
    EXPECT_TRUE(log.contains(LogLevel::Info, "can't start tools tutor because all obstacles destroyed"));
    EXPECT_TRUE(t.analytics->withId("tutor_begin").empty());
}

TEST(TutorialTrigger, FactoryClearsItsCellsPaysThemBackAndTopsUpTheCredits) {
    // Without a screen no thread can start while the map is prepared. The build panel is opened
    // just before the step under test.
    TutorialLevel t(TutorialScreen::None);
    t.complete({"begin"});
    t.level.services.entity.applyResearch(GResearch::get("Ship1"));
    const std::vector<Point> cells = Tutorial::collectCells("factory");
    for (const StationInfo& st : t.level.map->stations)
        for (const CellData& c : st.cells)
            if (c.pos == cells.front()) t.level.services.entity.openStation(st, false);
    const GBuilding& miner = GBuilding::get("Energy1");
    // One converter and four platforms, one building for each of the thread's five cells.
    const EngNotation set = GBuilding::get("OreConverter1").cost + GBuilding::get("Ship1").cost * 4;
    // Paid back on top of the set's credits, whether the player held less or more than the set.
    for (size_t i = 0; i < 2; ++i) {
        const double held = i == 0 ? 0.0 : 1e6;
        const Point cell = cells[i];
        SCOPED_TRACE(held);
        t.level.setMoney(1e6);
        t.level.logic.PlayerBuild(miner, cell);
        ASSERT_NE(t.level.buildingAt(cell), nullptr);
        // The miner had to be paid for first, so the amount under test is set only after it
        // stands.
        t.level.setMoney(held);
        t.screen = TutorialScreen::BuildPanel;
        LogCapture log;

        t.level.step();
        EXPECT_EQ(t.active(), std::optional<std::string>("factory"));
        GameEntity* cleared = t.level.buildingAt(cell);
        // A cleared building may still be on its cell, marked as removed, until a later step takes
        // it away.
        EXPECT_TRUE(cleared == nullptr || cleared->isRemoved());
        // The credits are raised to the set's price when they are lower, and the miner's price is
        // added after that. Holding 0 gives set + miner.cost; holding 1e6 gives 1e6 + miner.cost.
        const EngNotation expected = (EngNotation(held, 0) < set ? set : EngNotation(held, 0)) + miner.cost;
        EXPECT_NEAR(t.level.money().toDouble(), expected.toDouble(), expected.toDouble() * 1e-3);
        EXPECT_TRUE(log.contains(LogLevel::Info,
                                 "tutorial paid back " + miner.cost.ToString() + " for cleared buildings"));
        // The thread may start again for the next case.
        t.level.contexts.other().ReplaceTutorial(t.level.contexts.other().tutorial().completed, std::nullopt);
        t.screen = TutorialScreen::None;
    }
}

// Hears the taps that the tutorial forwards to the analytics tracker.
struct TapTracker : IAnalyticsTracking {
    // The tracker registers a plain pointer to itself, so the destructor has to take it back
    // before the object goes.
    TapTracker() { AnalyticsTracking::connect(this); }
    ~TapTracker() override { AnalyticsTracking::disconnect(this); }
    // The one call that is recorded; the other overrides only satisfy the interface.
    void firstInteraction(const std::string& id) override { taps.push_back(id); }
    void eventLevelUp(int) override {}
    void eventReset() override {}
    int getTotalMinutes() override { return 0; }
    float getSessionSeconds() override { return 0; }
    std::vector<std::string> taps;
};

TEST(TutorialThread, RowsTapsCompletionAndTheThirdThreadEvent) {
    TutorialLevel t;
    TapTracker tracker;
    t.level.step();
    ASSERT_TRUE(t.runner.isActive());
    t.runner.update();
    ASSERT_EQ(t.runner.current()->data->id, "begin_1");
    EXPECT_TRUE(t.runner.current()->nextButton);

    // Taps: accepted, then ignored while the next row is not set up yet or within 0.3 s.
    EXPECT_TRUE(t.runner.tapTarget(100.0));
    EXPECT_FALSE(t.runner.tapTarget(100.1));
    t.runner.update();
    ASSERT_EQ(t.runner.current()->data->id, "begin_2");
    EXPECT_EQ(t.runner.current()->target.kind, TutorialTarget::Kind::Cell);
    // The row is set up by now, so the time alone refuses this tap: 100.2 is 0.2 s after the one
    // accepted at 100.0.
    EXPECT_FALSE(t.runner.tapTarget(100.2)) << "within 0.3 s of the last accepted tap";
    EXPECT_FALSE(t.runner.tapCell(Point(1, 0), 101.0)) << "not the row's cell";
    // Accepted at the same time as the miss before it, so a refused tap does not start a new 0.3 s
    // wait.
    EXPECT_TRUE(t.runner.tapCell(Point(0, 0), 101.0));
    // Five taps were tried and two accepted, at 100.0 and 101.0.
    EXPECT_EQ(tracker.taps, (std::vector<std::string>{"tutorial", "tutorial"})) << "accepted taps only";

    double now = 200;
    t.runToEnd(now);
    EXPECT_FALSE(t.active().has_value());
    // Read before the next step, because the save that follows the end of a thread is made in that
    // step.
    const int savesAfterFirst = t.saves;
    t.level.step();
    EXPECT_EQ(t.saves, savesAfterFirst + 1) << "the end of a thread saves in the next step";

    // Two more threads make three: the completion event once; a fourth does not repeat it. The
    // credits let the area thread start second.
    t.level.setMoney(1e6);
    for (int i = 0; i < 3; ++i) {
        // The end's save takes a step of its own, in which no thread starts.
        t.level.step(i == 0 ? 1 : 2);
        ASSERT_TRUE(t.runner.isActive()) << i;
        t.runToEnd(now);
    }
    EXPECT_EQ(*t.level.contexts.other().tutorial().completed,
              (std::vector<std::string>{"begin", "station", "upgrade", "first_research"}));
    EXPECT_EQ(t.analytics->withId("tutor_end").size(), 4u);
    // Four threads have ended, yet the completion event was sent once, at the third.
    EXPECT_EQ(t.analytics->withId("tutorial_completion").size(), 1u);
}

TEST(TutorialThread, ACellRowWithNothingPreparedIsSkipped) {
    TutorialLevel t;
    t.complete({"begin", "station", "upgrade", "first_research"});
    // Started by hand: no rule prepared its cells.
    t.level.contexts.other().ReplaceTutorial(t.level.contexts.other().tutorial().completed, "erase");
    LogCapture log;
    t.runner.OnTutorialStartedEvent(*t.level.contexts.other().tutorialEntity(), "erase");
    double now = 0;
    t.runToEnd(now);
    EXPECT_FALSE(t.runner.isActive()) << "the thread reaches its end";
    // The thread has three cell rows, one for each miner the rule would have prepared. A row
    // without its cell logs an error and is passed over, so the thread still ends and is recorded
    // as completed.
    EXPECT_EQ(log.count(LogLevel::Error), 3u) << "one line per row without a cell";
    const auto& completed = *t.level.contexts.other().tutorial().completed;
    EXPECT_EQ(completed.back(), "erase");
}

TEST(TutorialThread, StopThreadRecordsItAndSavesAndAscensionCompletesEverything) {
    TutorialLevel t;
    t.level.step();
    ASSERT_TRUE(t.runner.isActive());
    EXPECT_TRUE(Tutorial::isCompletedOrActive(t.level.contexts.other(), "begin"));
    EXPECT_FALSE(Tutorial::isCompletedOrActive(t.level.contexts.other(), "tools"));

    const int saves = t.saves;
    t.runner.stopThread();
    EXPECT_FALSE(t.runner.isActive());
    EXPECT_FALSE(t.active().has_value());
    EXPECT_EQ(t.level.contexts.other().tutorial().completed->back(), "begin");
    // Stopping saves at once, without waiting for a step as a thread that runs to its end does.
    EXPECT_EQ(t.saves, saves + 1);

    t.level.contexts.other().ReplaceAscension(1);
    // After an ascension even a thread that is not on the completed list counts as completed.
    EXPECT_TRUE(Tutorial::isCompletedOrActive(t.level.contexts.other(), "tools"));
}

}  // namespace
}  // namespace vh
