// The developer panel on the screen harness: its grid (colours, rows), its log view over the
// captured log, its toggles and commands, the unlock gesture and developer mode, and its picture.
#include "devtools/dev_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ads_service.h"
#include "app/analytics_tracker.h"
#include "data/records.h"
#include "devtools/dev_input_field.h"
#include "devtools/dev_tools_initializer.h"
#include "engine/input_events.h"
#include "platform/analytics.h"
#include "platform/app_info.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "screens/hud_bars.h"
#include "screens/map_hud.h"
#include "screens/map_state.h"
#include "screens/rate_game_window.h"
#include "screens/tasks.h"
#include "simulation/save/save_store.h"
#include "simulation/tutorial.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/find.h"
#include "values/split_tests.h"

namespace vh {
namespace {

// Holds a screen harness and the helpers that reach the panel by widget path. The panel instance
// and the captured log are static, so both are cleared around each test; otherwise one test's
// panel or lines would show up in the next.
class DevPanelTest : public ::testing::Test {
  protected:
    // The defaults suit tests that need no picture. The size matters to tests that tap by
    // coordinates, such as the unlock gesture, whose second corner is near (540, 960).
    explicit DevPanelTest(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        // Clears after starting, so that lines captured earlier, by another test or while the
        // harness was built, do not count.
        Dev::LogTracer::start();
        Dev::LogTracer::clearForTesting();
    }
    ~DevPanelTest() override {
        // A test may have closed the panel itself, hence the check. The harness is still alive
        // here, as members are destroyed after this body, but the members of a derived fixture are
        // already gone.
        if (DevPanelController* panel = DevPanelController::instance())
            h.engine.scene().destroyNow(&panel->gameObject());
        Dev::LogTracer::clearForTesting();
    }

    // Runs one frame after creating the panel, so tests get it settled. The grid is still closed:
    // a test that taps in it calls show(true) and runs another frame first.
    DevPanelController* open() {
        DevPanelController::createShow(h.engine);
        h.frame();
        return DevPanelController::instance();
    }

    // The labels of a grid's cells, fillers as "".
    static std::vector<std::string> labels(DevSubPanel& panel) {
        std::vector<std::string> out;
        for (GameObject* cell : panel.gridLayout.get()->gameObject().children()) {
            const auto* b = cell->getComponent<DevButton>();
            out.push_back(b != nullptr ? std::string(b->Text.get()->text()) : "");
        }
        return out;
    }

    // The button labelled label in the grid at the path ("DevPanel/Root/DevSubPanel"); null when
    // none is there. By label, since labels may hold a slash.
    GameObject* button(const std::string& at, const std::string& label) {
        GameObject* panel = findWidget(h.engine.scene(), at);
        const DevSubPanel* sub = panel != nullptr ? panel->getComponent<DevSubPanel>() : nullptr;
        if (sub == nullptr || sub->gridLayout.get() == nullptr) return nullptr;
        for (GameObject* cell : sub->gridLayout.get()->gameObject().children()) {
            const auto* b = cell->getComponent<DevButton>();
            // Accepts the object's name as well as its text, because a toggle's text changes with
            // its state: the object "saves" may read "saves enabled" or "saves disabled".
            if (b != nullptr && (cell->name() == label || b->Text.get()->text() == label)) return cell;
        }
        return nullptr;
    }
    // Sends a tap to the button's centre through the harness's input instead of calling its
    // handler. The result tells that the button was found, not that its command did anything.
    bool tapButton(const std::string& at, const std::string& label) {
        GameObject* b = button(at, label);
        if (b == nullptr) return false;
        h.tapAt(widgetScreenCentre(h.engine, *b));
        return true;
    }
    // Opens the grid and the sub-panels on the way to path ("Root/Resources/x2") and taps its last
    // button; false when a button on the way is missing. Sub-panels are children of the panel that
    // holds their button. What is left of the path is taken as one label when a button has it.
    bool click(const std::string& path) {
        if (DevPanelController* panel = DevPanelController::instance()) panel->show(true);
        h.frame();
        std::string at = "DevPanel/Root";
        // Drops the five characters of "Root/", so each path must begin with them.
        std::string rest = path.substr(5);
        // Takes "Root/DEV PANEL/Show/Hide GAME UI" like this: no button carries all of "DEV
        // PANEL/Show/Hide GAME UI", so "DEV PANEL" is tapped and the search moves into its
        // sub-panel. There "Show/Hide GAME UI" is a button as a whole, so the loop stops before
        // cutting it at its slash.
        for (size_t slash = rest.find('/'); slash != std::string::npos && button(at, rest) == nullptr;
             slash = rest.find('/')) {
            if (!tapButton(at, rest.substr(0, slash))) return false;
            // The sub-panel must exist before the next round looks for buttons in it.
            h.frame();
            at += "/DevSubPanel";
            rest = rest.substr(slash + 1);
        }
        const bool tapped = tapButton(at, rest);
        // Kept because the caller cannot tell from the path where the last label begins. It is set
        // even when the tap found nothing.
        lastLabel = rest;
        h.frame();
        return tapped;
    }
    // The label of the button the last click ended on.
    std::string lastLabel;
    void closeSubPanels() {
        // Nested sub-panels are children and go with the outermost one. The destruction has to be
        // immediate: with a deferred one the search would keep finding the same panel and the loop
        // would not end.
        while (GameObject* sub = findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel"))
            h.engine.scene().destroyNow(sub);
    }

    test::ScreenHarness h;
};

TEST_F(DevPanelTest, ColourHashGivesAnagramsOneColourAndMultiplesOf31HueZero) {
    // The colour depends on the sum of the characters, so their order makes no difference.
    EXPECT_EQ(DevSubPanel::colorFor("saves"), DevSubPanel::colorFor("vesas"));
    EXPECT_EQ(DevSubPanel::colorFor("Show Log"), DevSubPanel::colorFor("Log Show"));
    // "|" is 124 = 4 x 31, "> " is 62 + 32 = 94 (not a multiple), "\xC3\xBF" (U+00FF) is 255.
    struct Case {
        const char* label;
        int sum;
    } const cases[] = {{"|", 124}, {"> ", 94}, {"\xC3\xBF", 255}, {"\xF0\x9F\x98\x80", 0xD83D + 0xDE00}};
    // The sum runs over UTF-16 units, not bytes: the two bytes of U+00FF count once as 255, and
    // the four-byte label counts as its two surrogates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Color color = DevSubPanel::colorFor(c.label);
        // prevT is static and left behind by the colorFor call just above, so it has to be read
        // before another call.
        EXPECT_EQ(DevSubPanel::prevT, c.sum);
        // True for two rows: 124 = 4 x 31, and the surrogates' 55357 + 56832 = 112189 = 3619 x 31.
        // The others leave 1 (94) and 7 (255).
        if (c.sum % 31 == 0) {
            EXPECT_EQ(color, (Color{255, 128, 128, 255}));  // hue 0, s 0.5, v 1
        }
    }
    EXPECT_NE(DevSubPanel::colorFor("> "), DevSubPanel::colorFor("|"));
}

TEST_F(DevPanelTest, NextLineFillsTheRowOrAddsAWholeOne) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    // A full row, a part of a row and an empty grid: the two ends are where a remainder of 0 must
    // add a whole row and not nothing.
    for (const int buttons : {5, 3, 0}) {
        SCOPED_TRACE(buttons);
        DevSubPanel* sub = panel->root.get()->createSub();
        h.frame();
        EXPECT_EQ(sub->cellCount(), 0) << "the template's placeholders are gone";
        EXPECT_EQ(sub->destroyedCount, 2);
        for (int i = 0; i < buttons; ++i)
            sub->button(
                "b" + std::to_string(i), [] {}, false);
        sub->nextLine();
        // Five buttons leave no remainder and get 5 fillers, 10 cells in all; three get 2 and none
        // get 5, which makes 5 cells each.
        const int fillers = buttons % 5 == 0 ? 5 : 5 - buttons % 5;
        EXPECT_EQ(sub->cellCount(), buttons + fillers);
        sub->close();
        h.frame();
    }
}

TEST_F(DevPanelTest, TheRootGridHoldsTheCommandsInOrderWithRowBreaks) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    // Read while the grid is still closed. A break after a full row shows as five blanks. After
    // the four buttons from "Game Speed" on there is one blank and then a whole row, which takes
    // two breaks. No break follows "change level", so the list ends in the middle of a row.
    const std::vector<std::string> cells = labels(*panel->root.get());
    // Rows of five; "" is a filler of a row break.
    // clang-format off
    const std::vector<std::string> expected = {
        "DEV PANEL",          "saves enabled",          "reload config",        "Save Now",              "other",
        "",                   "",                       "",                     "",                      "",
        "Send LOG To Server", "load save from server",  "Resources",            "Simulate Pause",        "Dialogs",
        "Game Speed",         "Show Log",               "SWITCH GAME",          "split LEVELS disabled", "",
        "",                   "",                       "",                     "",                      "",
        "Complete All Tasks", "Complete All Tutorials", "research all",         "Stop Current Tutorial", "tutorial restart",
        "Build Base!",        "Super Build Base!",      "Reset Progress Super", "",                      "",
        "",                   "",                       "",                     "",                      "",
        "Remove all Weeds",   "change level"};
    // clang-format on
    EXPECT_EQ(cells, expected);
    // Cells are square and the five columns fill the grid's width.
    GridLayoutGroup* grid = panel->root.get()->gridLayout.get();
    // Sizes are measured after the grid is shown and a frame has laid it out.
    panel->show(true);
    h.frame();
    const Vec2 cell = grid->cellSize();
    EXPECT_FLOAT_EQ(cell.x, cell.y);
    EXPECT_GT(cell.x, 50.0f);
    EXPECT_LE(cell.x * 5, rectOf(grid->gameObject()).size().x);
}

TEST_F(DevPanelTest, LongLinesAreCutAndTheViewKeepsAtMost301) {
    const std::string line(1500, 'x');
    // The limit is 1000 characters and the marker comes on top of it, so a cut text is longer than
    // the limit. A text of exactly 1000 is left alone.
    EXPECT_EQ(DevPanelController::shownText(line), std::string(1000, 'x') + "\n.......... too long");
    EXPECT_EQ(DevPanelController::shownText(std::string(1000, 'y')), std::string(1000, 'y'));

    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 1000; ++i) Dev::LogTracer::add("line " + std::to_string(i), false);
    // Opening the view takes the last 300 of the 1000 lines, which are 700 to 999.
    panel->showLog();
    ASSERT_EQ(panel->logItems.size(), 300u);
    auto textOf = [](const Handle<GameObject>& o) {
        return std::string(o.get()->getComponent<UiText>()->text());
    };
    EXPECT_EQ(textOf(panel->logItems.front()), "line 700");
    EXPECT_EQ(textOf(panel->logItems.back()), "line 999");
    EXPECT_TRUE(panel->logPanel.get()->activeSelf());
    EXPECT_FALSE(panel->showButton.get()->gameObject().activeSelf());

    // New lines reach the view in the next frame; it settles at 301.
    for (int i = 0; i < 5; ++i) Dev::LogTracer::add("new " + std::to_string(i), false);
    h.frame();
    ASSERT_EQ(panel->logItems.size(), 301u);
    EXPECT_EQ(textOf(panel->logItems.back()), "new 4");
    EXPECT_EQ(textOf(panel->logItems.front()), "line 704");

    // The log view's close button brings the show button back.
    ASSERT_TRUE(h.tap("DevPanel/LogClose"));
    EXPECT_FALSE(panel->logPanel.get()->activeSelf());
    EXPECT_TRUE(panel->showButton.get()->gameObject().activeSelf());
    uninstallAdsService();
}

TEST_F(DevPanelTest, TogglesStoreTheirStateAndRelabel) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    SettingsStore& settings = platform().settings();
    // The fallback of -1 is neither state, so reading 1 proves that the value was stored.
    EXPECT_EQ(settings.GetInt("DEV_SAVE_ENABLED", -1), 1) << "creating the toggle sets its state once";
    panel->show(true);
    h.frame();
    // The path uses the object's name, which stays "saves" while the text is rewritten, so the
    // same object is found again after the tap.
    ASSERT_TRUE(h.tap("DevPanel/Root/saves"));
    EXPECT_EQ(settings.GetInt("DEV_SAVE_ENABLED", -1), 0);
    GameObject* saves = findWidget(h.engine.scene(), "DevPanel/Root/saves");
    EXPECT_EQ(saves->getComponent<DevButton>()->Text.get()->text(), "saves disabled");

    int value = 3;
    DevSubPanel* sub = panel->root.get()->createSub();
    // A tap hands the setter the current value plus one, 3 to 4, and the label is then built anew.
    DevButton* counter = sub->toggleInt(
        "n", [&] { return value; }, [&](int v) { value = v; });
    // Given texts replace the usual name and state. The getter asks for value > 3, and with 3 it
    // starts as "off!".
    DevButton* custom = sub->toggleBool(
        "x", [&] { return value > 3; }, [](bool) {}, "on!", "off!");
    EXPECT_EQ(counter->Text.get()->text(), "n = 3");
    EXPECT_EQ(custom->Text.get()->text(), "off!");
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DevSubPanel/n"));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(counter->Text.get()->text(), "n = 4");
}

// Every command of the root grid and of its sub-panels, clicked once with no level running: the
// commands on the level log a warning and do nothing, the rest do their work, nothing throws.
TEST_F(DevPanelTest, EveryCommandRunsWithoutALevel) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    LogCapture log;
    // Makes sure there is no save to begin with, so the check in the loop can blame the command
    // just clicked.
    ASSERT_FALSE(std::filesystem::exists(SaveStore::savePath()));
    struct Case {
        const char* path;
        // Expects the warning about a running level. The check compares for equality, so a command
        // that warns without need fails as well as one that stays silent.
        bool warns;
        // Commands on the map's HUD warn that they need the map screen.
        bool needsMap = false;
    } const cases[] = {
        {"Root/DEV PANEL/Show/Hide GAME UI", false, true},
        {"Root/DEV PANEL/show/hide Tasks button", false, true},
        {"Root/Save Now", true},
        {"Root/Resources/x100", true},
        {"Root/Resources/x2", true},
        {"Root/Resources/Reset", true},
        {"Root/Resources/Add 100 gold", true},
        {"Root/Resources/Reset Tools", true},
        {"Root/Complete All Tasks", true},
        {"Root/Complete All Tutorials", true},
        {"Root/research all", true},
        {"Root/Stop Current Tutorial", true},
        {"Root/tutorial restart", true},
        {"Root/Build Base!", true},
        {"Root/Super Build Base!", true},
        {"Root/Remove all Weeds", true},
        {"Root/Simulate Pause/20 days", true},
        {"Root/Simulate Pause/-60 minutes", true},
        {"Root/change level/set level 0", true},
        {"Root/change level/set level 2", true},
        {"Root/other/Reset Analytics State", false},
        {"Root/other/Notifications test", false},
        {"Root/other/test event", false},
        {"Root/Dialogs/GDPR", false},
        {"Root/Game Speed/5", false},
        {"Root/split LEVELS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each row, or a warning from the row before would satisfy this one.
        log.clear();
        ASSERT_TRUE(click(c.path));
        // The log lines name the command by its button, so for a label with a slash this is the
        // whole label, not the text after the last slash.
        const std::string& label = lastLabel;
        EXPECT_TRUE(log.contains(LogLevel::Info, "clicked dev button " + label));
        EXPECT_EQ(log.contains(LogLevel::Warning, "dev command needs a running level: " + label), c.warns);
        EXPECT_EQ(log.contains(LogLevel::Warning, "dev command needs the map screen: " + label), c.needsMap);
        EXPECT_TRUE(log.errors().empty());
        EXPECT_FALSE(std::filesystem::exists(SaveStore::savePath())) << "no save was written";
        // Some commands leave their sub-panel open; the next click must start from the bare root
        // grid.
        closeSubPanels();
    }
    // The "Game Speed/5" row leaves the engine at five times its speed, which is checked here and
    // then undone.
    EXPECT_DOUBLE_EQ(h.engine.time().timeScale(), 5.0);
    h.engine.time().setTimeScale(1);
    // The "split LEVELS" row works on static state, which would outlast this test.
    SplitTests::resetForTesting();
}

// The panel over a running level1, with full reloads counted instead of run.
class DevCommandsOnALevelTest : public DevPanelTest {
  protected:
    // The full reload is replaced by a counter, so a test can see that one was asked for while the
    // level stays in place to be examined. The tutorial comes after the boot because it is built
    // on the level's logic.
    DevCommandsOnALevelTest() {
        Shell::Actions actions;
        actions.fullReload = [this] { ++reloads; };
        Shell::install(std::move(actions));
        level.bootNewGame("level1");
        tutorial.emplace(level.logic());
        // The map screen's catch-up, as it would find the level.
        level.logic().resumeGame = [this] {
            // Records where the catch-up would start and simulates nothing. The pause commands
            // move the last world time before resuming, so its distance from utcNow() is the
            // simulated span.
            pausedFrom = level.contexts().economic().lastWorldTime().time.ticks;
        };
    }
    // Starting from int64_t{3600} makes the product 64 bits wide whatever the type of the tick
    // constant.
    static constexpr int64_t kTicksPerHour = int64_t{3600} * kTicksPerSecond;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
    // Compared with pausedFrom for exact equality, so this clock must stand still between a
    // command and its check.
    int64_t utcNow() { return level.utcClock().utcTicks(); }
    ~DevCommandsOnALevelTest() override {
        // The tutorial works on the level's logic and goes while the level exists. The shell's
        // reload action holds a pointer to this fixture and must be uninstalled before the fixture
        // is gone.
        tutorial.reset();
        Shell::uninstall();
    }

    GameContext& game() { return level.contexts().game(); }
    OtherContext& other() { return level.contexts().other(); }
    // An absent list counts as empty. The result is a copy, so later commands do not change what a
    // check has read.
    std::vector<std::string> completedTutorials() {
        return other().tutorial().completed ? *other().tutorial().completed : std::vector<std::string>{};
    }
    int buildings() {
        int n = 0;
        // Skips entities marked removed, which can stay in the group until something destroys
        // them.
        for (ecs::Entity* e : game().GetGroup(GameMatcher::Building()))
            n += static_cast<GameEntity*>(e)->isRemoved() ? 0 : 1;
        return n;
    }
    std::shared_ptr<PlayerSave> savedRecord() {
        // Reads the file and not the record in memory, so checks see what the next start would
        // load. Callers test for null before using it.
        return PlayerSave::FromJson(test::readFile(level.savePath()), GGlobal::config);
    }

    // Declared ahead of the level, so it is in place while the level is built and until it is torn
    // down; swapping the two would change both.
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    // Optional because the level's logic exists only after the constructor has booted the game.
    std::optional<Tutorial> tutorial;
    int reloads = 0;
    // The last world time the catch-up found.
    int64_t pausedFrom = 0;
};

TEST_F(DevCommandsOnALevelTest, SimulatedPausesAreLabelledByTheirSpanAndTheStripSkipsAnHour) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(click("Root/Simulate Pause"));
    std::vector<std::string> shown =
        labels(*findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel")->getComponent<DevSubPanel>());
    const std::vector<std::string> expected = {"20 days",    "10 days",    "5 days",    "1 days",
                                               "10 hours",   "6 hours",    "1 hours",   "30 minutes",
                                               "15 minutes", "10 minutes", "5 minutes", "-60 minutes"};
    EXPECT_EQ(shown, expected);
    closeSubPanels();
    // Spans the panel does not offer, by the same rule.
    EXPECT_EQ(DevPanelController::pauseLabel(30 * 3600.0), "1 days");
    // The unit is the largest that fits at least once, and the rest is cut off: 90 minutes are 1.5
    // hours and show 1, 30 hours are 1.25 days and show 1. A negative span stays in minutes, as
    // "-60 minutes" above.
    EXPECT_EQ(DevPanelController::pauseLabel(90 * 60.0), "1 hours");
    EXPECT_EQ(DevPanelController::pauseLabel(59 * 60.0), "59 minutes");

    panel->show(false);
    h.frame();
    // The strip's button lies outside the grid and works while the grid is closed.
    ASSERT_TRUE(h.tap("DevPanel/DevLeftPanel/ButtonRew1h"));
    // The command moves the last world time back by an hour and then resumes, so the catch-up
    // finds exactly one hour to play.
    EXPECT_EQ(pausedFrom, utcNow() - kTicksPerHour);
}

// Every command that acts on the level, clicked once: each does its work, and none writes an
// error line.
TEST_F(DevCommandsOnALevelTest, EveryCommandRunsOnce) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    LogCapture log;
    // before prepares the level and notes old values, check compares afterwards. allowedError is
    // the beginning of an error line the command may log; left empty, any error fails the row.
    struct Case {
        const char* path;
        std::function<void()> before;
        std::function<void()> check;
        std::string allowedError = {};
    };
    // These locals are shared by reference: a row's before writes them and its check reads them.
    // They are reused from row to row, so a row must set what it compares.
    EngNotation money;
    int gold = 0;
    std::shared_ptr<PlayerSave> lastSave;
    int count = 0;
    // The rows run on one level and their order matters. Stopping the tutorial completes "begin",
    // completing all must not list it twice, and the restart then takes it out again. "research
    // all" has to come before the base is built, which researches everything and would leave its
    // before with nothing to count.
    const std::vector<Case> cases = {
        {"Root/Save Now", [&] { lastSave = SaveStore::getLastSave(); },
         [&] { EXPECT_NE(SaveStore::getLastSave(), lastSave) << "a new record was saved"; }},
        {"Root/Resources/x100", [&] { money = level.logic().GetPlayerMoney(); },
         [&] { EXPECT_GT(level.logic().GetPlayerMoney(), money); }},
        {"Root/Resources/Reset", {}, [&] { EXPECT_TRUE(level.logic().GetPlayerMoney().isZero()); }},
        {"Root/Resources/Add 100 gold", [&] { gold = game().gold().value; },
         [&] { EXPECT_EQ(game().gold().value, gold + 100); }},
        {"Root/Resources/Reset Tools",
         [&] {
             // Put at non-zero values first, so that reading 0 afterwards shows a reset.
             game().ReplaceTools(7);
             game().ReplaceWeedTools(3);
         },
         [&] {
             EXPECT_EQ(game().tools().value, 0);
             EXPECT_EQ(game().weedTools().value, 0);
         }},
        {"Root/Complete All Tasks",
         {},
         [&] {
             int goals = 0;
             for (ecs::Entity* e : other().GetGroup(OtherMatcher::Goal())) {
                 ++goals;
                 EXPECT_TRUE(static_cast<OtherEntity*>(e)->isCompleted());
             }
             // Without the count, a level with no goals would pass the loop above unchecked.
             EXPECT_GT(goals, 0);
         }},
        {"Root/Stop Current Tutorial",
         [&] {
             // Starts the tutorial by calling the event handler directly, as the command needs one
             // in progress.
             tutorial->OnTutorialStartedEvent(*other().tutorialEntity(), "begin");
             ASSERT_TRUE(tutorial->isActive());
         },
         [&] {
             EXPECT_FALSE(tutorial->isActive());
             const std::vector<std::string> done = completedTutorials();
             // Stopping counts as completing: the thread is listed, and just once.
             EXPECT_EQ(std::count(done.begin(), done.end(), "begin"), 1);
         }},
        {"Root/Complete All Tutorials",
         {},
         [&] {
             const std::vector<std::string> done = completedTutorials();
             for (const GTutorial* row : GTutorial::items()) {
                 // Rows without a thread id are passed over, as completion is recorded by thread.
                 if (!row->threadId.empty()) {
                     EXPECT_EQ(std::count(done.begin(), done.end(), row->threadId), 1);
                 }
             }
             EXPECT_FALSE(other().tutorial().active.has_value());
         }},
        {"Root/tutorial restart/begin", [&] { count = static_cast<int>(completedTutorials().size()); },
         [&] {
             const std::vector<std::string> done = completedTutorials();
             // One entry fewer, and that entry is "begin": the other threads stay completed.
             EXPECT_EQ(static_cast<int>(done.size()), count - 1);
             EXPECT_EQ(std::count(done.begin(), done.end(), "begin"), 0);
         }},
        {"Root/research all",
         [&] {
             count = 0;
             // A research with no linked entity has not been done yet, so this counts what is left
             // for the command to do.
             for (const GResearch* r : GResearch::items())
                 count += linkedEntity<GameEntity>(r->researchEntity) == nullptr ? 1 : 0;
             ASSERT_GT(count, 0) << "the level starts with researches left";
         },
         [&] {
             for (const GResearch* r : GResearch::items())
                 EXPECT_NE(linkedEntity<GameEntity>(r->researchEntity), nullptr) << r->id;
         }},
        {"Root/Build Base!", [&] { count = buildings(); }, [&] { EXPECT_GT(buildings(), count); }},
        {"Root/Super Build Base!",
         [&] {
             count = buildings();
             EXPECT_LT(level.logic().getOpenedStationsCount(),
                       static_cast<int>(level.layout().stations.size()));
         },
         [&] {
             // Gives the level one step to work through what the command did before the stations
             // are counted.
             level.step();
             EXPECT_EQ(level.logic().getOpenedStationsCount(),
                       static_cast<int>(level.layout().stations.size()));
             EXPECT_GT(buildings(), count);
         },
         // The base is built ten times over: the second of a one-per-station building is refused.
         "cant build second "},
        {"Root/Remove all Weeds",
         [&] {
             // The test adds its own two weeds, so the number to expect is known.
             for (int i = 0; i < 2; ++i) game().CreateEntity().AddWeed(1);
         },
         [&] {
             int weeds = 0;
             for (ecs::Entity* e : game().GetGroup(GameMatcher::Weed())) {
                 ++weeds;
                 // The command marks weeds as removed. The level has not been stepped since, so
                 // both are still in the group and can be counted.
                 EXPECT_TRUE(static_cast<GameEntity*>(e)->isRemoved());
             }
             EXPECT_EQ(weeds, 2);
         }},
        {"Root/Reset Progress Super", [&] { reloads = 0; },
         [&] {
             EXPECT_EQ(reloads, 1);
             const auto saved = savedRecord();
             ASSERT_NE(saved, nullptr);
             EXPECT_TRUE(saved->tutorial.completed.empty()) << "nothing of the game is kept";
             // Compared with the defaults from the configuration and not with a number, so a
             // change to the design data does not break the check.
             EXPECT_EQ(saved->shared.goldCoins, SharedSave::withDefaults(GGlobal::config).goldCoins);
         }},
        {"Root/Simulate Pause/20 days", {}, [&] { EXPECT_EQ(pausedFrom, utcNow() - 20 * kTicksPerDay); }},
        // An hour back: the last world time is put an hour ahead before the catch-up runs.
        {"Root/Simulate Pause/-60 minutes", {}, [&] { EXPECT_EQ(pausedFrom, utcNow() + kTicksPerHour); }},
        // A new game from nothing: neither the gold, the buildings nor the tutorials of the game
        // played before reach it.
        {"Root/change level/set level 2",
         [&] {
             reloads = 0;
             // Moves the gold off its starting value, or gold carried over into the new game could
             // not be told from a fresh start.
             game().ReplaceGold(game().gold().value + 500);
             level.logic().buildBase();  // researches all and completes the tutorials too
             level.step();
             ASSERT_GT(buildings(), 0);
         },
         [&] {
             EXPECT_EQ(reloads, 1);
             const auto saved = savedRecord();
             ASSERT_NE(saved, nullptr);
             // The command's "level 2" is saved as the level id "level2".
             EXPECT_EQ(saved->shared.currentLevel3, "level2");
             EXPECT_EQ(saved->shared.goldCoins, SharedSave::withDefaults(GGlobal::config).goldCoins);
             EXPECT_TRUE(saved->map.buildings.empty());
             EXPECT_TRUE(saved->tutorial.completed.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        // Optional, unlike check, which is called without a test and would throw if a row left it
        // empty.
        if (c.before) c.before();
        ASSERT_TRUE(click(c.path));
        EXPECT_FALSE(log.contains(LogLevel::Warning, "dev command needs a running level"));
        // A failed ASSERT inside before or check returns from that lambda only; the loop carries
        // on with the row.
        c.check();
        for (const std::string& error : log.errors()) {
            // rfind from position 0 asks whether the line begins with the allowed text. The test
            // for empty has to come first, because each string begins with the empty one.
            EXPECT_TRUE(!c.allowedError.empty() && error.rfind(c.allowedError, 0) == 0) << error;
        }
        closeSubPanels();
    }
}

TEST_F(DevPanelTest, SendLogRelabelsOnlyWhileItsButtonExists) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    panel->show(true);
    h.frame();
    // The recording reporter has no upload service: the upload fails at once.
    ASSERT_TRUE(h.tap("DevPanel/Root/Send LOG To Server"));
    // Found by its object name, which stays the same when the text is replaced by the result.
    GameObject* send = findWidget(h.engine.scene(), "DevPanel/Root/Send LOG To Server");
    EXPECT_EQ(send->getComponent<DevButton>()->Text.get()->text(), "Log ID: error");
}

TEST_F(DevPanelTest, ExitingDeveloperModeEndsItAndForgetsTheUnlock) {
    // Session events read developer mode as the runtime wires them.
    AnalyticsTracker::developerMode = [] { return DevMode::isActive(); };
    // Stores the unlock mark by hand in place of the gesture; leaving developer mode must delete
    // it.
    platform().settings().SetInt("su", 1);
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(DevMode::isActive());
    // Sent in developer mode and again after leaving it, so the two recorded events differ in the
    // "dev" parameter.
    AnalyticsTracker::sendSessionEvent("new_session");
    DevPanelController::createShow(h.engine);
    h.frame();
    EXPECT_EQ(DevPanelController::instance(), panel) << "a second createShow makes no second panel";
    panel->show(true);
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DEV PANEL"));
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DevSubPanel/Exit Developer Mode"));
    // The instance and the mode are cleared at once; that the object has left the scene is checked
    // after another frame.
    EXPECT_EQ(DevPanelController::instance(), nullptr);
    EXPECT_FALSE(DevMode::isActive());
    EXPECT_FALSE(platform().settings().HasKey("su"));
    h.frame();
    EXPECT_EQ(findWidget(h.engine.scene(), "DevPanel"), nullptr);
    AnalyticsTracker::sendSessionEvent("new_session");
    const std::vector<AnalyticsEvent> sessions = h.analytics->withId("new_session");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].param("dev"), AnalyticsText("1"));
    // Outside developer mode the parameter is left out altogether, not sent as 0.
    EXPECT_EQ(sessions[1].param("dev"), std::nullopt);
    EXPECT_EQ(sessions[1].param("version"), platform().app().version);
    // The hook is static and would otherwise stay set for the tests that follow.
    AnalyticsTracker::developerMode = nullptr;
}

// The panel over the map screen of level1 with every tutorial done, and the rate dialog the
// panel's "Dialogs" opens (closing it resumes the map, which is when an interstitial is due).
class DevCommandsOnTheMapTest : public DevPanelTest {
  protected:
    DevCommandsOnTheMapTest() {
        // The design data comes first: the tutorial rows gone through below are read from it. The
        // result is checked with EXPECT because a fatal ASSERT does not compile in a constructor.
        const auto loaded = StaticDatabase::init();
        EXPECT_TRUE(loaded.ok) << loaded.error;
        h.addUI<RateGameUI>("RateGameUI", h.engine);
        std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
        save->shared.currentLevel3 = "level1";
        for (const GTutorial* row : GTutorial::items())
            if (!row->threadId.empty()) save->tutorial.completed.push_back(row->threadId);
        // The state is kept so that closing a dialog can be checked to return to this same map and
        // not to a new one.
        map = h.enterMap(save);
    }
    bool tapDevPanel(const std::string& label) { return click("Root/DEV PANEL/" + label); }
    // The rate dialog from the panel, closed once its close button has faded in.
    bool rateDialogOpenedAndClosed() {
        // After "Exit Developer Mode" there is no panel to click through, so the dialog is then
        // opened directly.
        DevPanelController* panel = DevPanelController::instance();
        if (panel != nullptr) {
            // The command closes its sub-panel; the grid itself is closed by its back button.
            if (!click("Root/Dialogs/RateGame") || !h.tap("DevPanel/Root/BackClick")) return false;
        } else {
            RateGameState::Show(false);
        }
        h.frame();
        if (h.currentScreen() != "RateGameState") return false;
        h.advance(3.5);
        const bool closed = h.tap("RateGameWindow/ButtonClose");
        h.frame();
        // Needs both the tap on the close button and the return to the map, since it is the map's
        // resuming that tries the interstitial.
        return closed && h.current() == map;
    }
    // Counts over the whole test and is not reset, so the expected values in a test add up.
    size_t interstitials() const { return h.analytics->withId("interstitial").size(); }

    MapState* map = nullptr;
};

TEST_F(DevCommandsOnTheMapTest, TheGameUiAndTheTaskPanelFlipEachPartOnItsOwn) {
    ASSERT_NE(map, nullptr);
    ASSERT_NE(open(), nullptr);
    MapHud* hud = MapHud::instance();
    ASSERT_NE(hud, nullptr);
    GameObject& top = hud->TopUI.get()->gameObject();
    GameObject& bottom = hud->bottomUI.get()->gameObject();
    GameObject& tasks = hud->tasks.get()->gameObject();
    // The commands flip and do not set, so what follows holds only if all three parts start out
    // visible.
    ASSERT_TRUE(top.activeSelf() && bottom.activeSelf() && tasks.activeSelf());
    ASSERT_TRUE(click("Root/DEV PANEL"));
    EXPECT_EQ(labels(*findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel")->getComponent<DevSubPanel>()),
              (std::vector<std::string>{"Show/Hide GAME UI", "Show/Hide DEV Panel", "Exit Developer Mode",
                                        "show/hide Tasks button"}));
    closeSubPanels();

    ASSERT_TRUE(tapDevPanel("Show/Hide GAME UI"));
    EXPECT_FALSE(top.activeSelf());
    EXPECT_FALSE(bottom.activeSelf());
    EXPECT_TRUE(tasks.activeSelf()) << "the task panel is a command of its own";
    EXPECT_EQ(findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel"), nullptr) << "the command closes";
    // One bar shown by other means: each bar flips, so they change places.
    top.setActive(true);
    ASSERT_TRUE(tapDevPanel("Show/Hide GAME UI"));
    EXPECT_FALSE(top.activeSelf());
    EXPECT_TRUE(bottom.activeSelf());

    ASSERT_TRUE(tapDevPanel("show/hide Tasks button"));
    EXPECT_FALSE(tasks.activeSelf());
    EXPECT_TRUE(bottom.activeSelf());
    ASSERT_TRUE(tapDevPanel("show/hide Tasks button"));
    EXPECT_TRUE(tasks.activeSelf());
}

TEST_F(DevCommandsOnTheMapTest, InterstitialsReturnOnceDeveloperModeIsLeft) {
    ASSERT_NE(map, nullptr);
    LogCapture log;
    platform().settings().SetInt("su", 1);
    ASSERT_NE(open(), nullptr);
    // The configuration gives minutes, the engine's clock seconds.
    const double period = GGlobal::config->adInterstitialPeriodMinutes * 60;

    // Due, but developer mode holds it back and starts its period over.
    Ads::lastInterstitialTime = h.engine.time().unscaledTime() - period - 1;
    ASSERT_TRUE(rateDialogOpenedAndClosed());
    EXPECT_TRUE(log.contains(LogLevel::Info, "showInterstitial disabled for developer"));
    EXPECT_EQ(interstitials(), 0u);
    // Holding back an interstitial still stamps the time. The one-second margin allows for the
    // frame after closing, while the old stamp lies more than a whole period back.
    EXPECT_NEAR(Ads::lastInterstitialTime, h.engine.time().unscaledTime(), 1);

    ASSERT_TRUE(tapDevPanel("Exit Developer Mode"));
    ASSERT_FALSE(DevMode::isActive());
    // Forgets the line logged in developer mode, so the last check sees only what came after
    // leaving it.
    log.clear();
    // Not yet due: nothing.
    ASSERT_TRUE(rateDialogOpenedAndClosed());
    // Nothing is due because the attempt that was held back restarted the period.
    EXPECT_EQ(interstitials(), 0u);
    // Due again: shown.
    Ads::lastInterstitialTime = h.engine.time().unscaledTime() - period - 1;
    ASSERT_TRUE(rateDialogOpenedAndClosed());
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_FALSE(log.contains(LogLevel::Info, "showInterstitial disabled for developer"));
}

// Two save files with different records; save.json is in use.
class SwitchGameTest : public DevPanelTest {
  protected:
    SwitchGameTest() {
        // SaveStore is static, so its path and last record could come from an earlier test.
        SaveStore::resetForTesting();
        Shell::Actions actions;
        actions.fullReload = [this] { ++reloads; };
        Shell::install(std::move(actions));
        auto other = SaveStore::createNewGame(nullptr, true);
        // The seconds left serve as a mark for telling the records apart: 222 is in save2.json,
        // 111 in save.json.
        other->spawnWeedSecondsLeft = 222;
        SaveStore::SAVE_PATH = "save2.json";
        EXPECT_TRUE(SaveStore::SetPlayerSave(other));
        auto current = SaveStore::createNewGame(nullptr, true);
        current->spawnWeedSecondsLeft = 111;
        // A save goes to the file SAVE_PATH names at that moment, so the path is set before each
        // write. save.json is written last and is therefore the file in use, with its record as
        // the last save.
        SaveStore::SAVE_PATH = "save.json";
        EXPECT_TRUE(SaveStore::SetPlayerSave(current));
    }
    ~SwitchGameTest() override {
        // Drops the path and record, then the reload action, which holds a pointer to this
        // fixture.
        SaveStore::resetForTesting();
        Shell::uninstall();
    }
    int reloads = 0;
};

TEST_F(SwitchGameTest, AnotherFileLoadsThatFileNotTheOldRecord) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    panel->show(true);
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/SWITCH GAME"));
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DevSubPanel/save2.json"));
    EXPECT_EQ(SaveStore::SAVE_PATH, "save2.json");
    // The choice is stored in the settings as well as in the static path.
    EXPECT_EQ(platform().settings().GetString("CUSTOM_SAVE"), "save2.json");
    EXPECT_EQ(reloads, 1) << "a full reload is asked for";
    // The next map entry reads the chosen file.
    const auto loaded = SaveStore::Save();
    ASSERT_NE(loaded, nullptr);
    // 111 here would mean that the record in memory had been used in place of the file.
    EXPECT_EQ(loaded->spawnWeedSecondsLeft, 222);
}

TEST_F(SwitchGameTest, TheFileInUseAndNamesOutsideTheFolderDoNothing) {
    // After the file in use come a parent folder, an absolute path, a subfolder, a wrong ending, a
    // name with nothing before the ending, and ".json" that is not at the end.
    for (const char* name :
         {"save.json", "../x.json", "/tmp/x.json", "a/b.json", "x.txt", ".json", "x.json.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DevPanelController::switchGame(name));
        EXPECT_EQ(SaveStore::SAVE_PATH, "save.json");
        EXPECT_FALSE(platform().settings().HasKey("CUSTOM_SAVE"));
        EXPECT_EQ(reloads, 0);
        ASSERT_NE(SaveStore::getLastSave(), nullptr) << "the current record is kept";
        EXPECT_EQ(SaveStore::getLastSave()->spawnWeedSecondsLeft, 111);
    }
    // The limit is 64 characters before ".json"; one more is refused.
    EXPECT_TRUE(SaveStore::isSaveName(std::string(64, 'a') + ".json"));
    EXPECT_FALSE(SaveStore::isSaveName(std::string(65, 'a') + ".json"));
}

TEST(DevAccessCodeTest, TwoQuickRunsInOppositeCornersUnlock) {
    // Positions are fractions of the screen, with (0, 0) at the top left.
    const Vec2 topLeft{0.05f, 0.05f}, bottomRight{0.95f, 0.95f}, middle{0.5f, 0.5f};
    // Takes the time by reference, so it runs on from one call to the next, and returns what the
    // last release reported.
    auto runs = [](DevAccessCode& code, Vec2 where, double& t, double gap, int taps) {
        bool done = false;
        for (int i = 0; i < taps; ++i) done = code.release(where, t += gap);
        return done;
    };
    {
        DevAccessCode code;
        double t = 0;
        EXPECT_FALSE(runs(code, topLeft, t, 0.2, 5));
        EXPECT_EQ(code.step, 1);
        EXPECT_FALSE(runs(code, middle, t, 0.1, 3)) << "taps outside the expected corner are ignored";
        // The taps in the middle did not undo the first corner: step was still 1, and the fifth
        // tap here unlocks.
        EXPECT_TRUE(runs(code, bottomRight, t, 0.2, 5));
    }
    {
        DevAccessCode code;
        double t = 0;
        EXPECT_FALSE(runs(code, bottomRight, t, 0.2, 10)) << "the second corner first does nothing";
        EXPECT_EQ(code.step, 0);
        runs(code, topLeft, t, 0.2, 4);
        runs(code, topLeft, t, 2.0, 1);  // too late: the run starts again with this tap
        EXPECT_EQ(code.step, 0);
        // The late tap already counts as the first of a new run, so four more make the five.
        runs(code, topLeft, t, 0.2, 4);
        EXPECT_EQ(code.step, 1);
    }
}

TEST_F(DevPanelTest, TheInitialiserOpensTheUnlockedPanelAndTheGestureUnlocks) {
    platform().settings().SetInt("su", 1);
    h.addUI<DevToolsInitializer>("DevToolsInitializer", h.engine, h.input);
    EXPECT_NE(DevPanelController::instance(), nullptr);
    // Back to a locked state with no panel: the object is destroyed and, below, the stored mark
    // deleted.
    h.engine.scene().destroyNow(&DevPanelController::instance()->gameObject());
    platform().settings().DeleteKey("su");

    LogCapture log;
    h.addUI<DevToolsInitializer>("DevToolsInitializer2", h.engine, h.input);
    ASSERT_EQ(DevPanelController::instance(), nullptr);
    auto tapAt = [&](float x, float y) {
        // Press and release fall in separate frames of 0.05 seconds, so taps follow each other a
        // tenth of a second apart.
        synthetic::mouseButtonDown(MouseButton::Left, x, y);
        h.frame(0.05);
        synthetic::mouseButtonUp(MouseButton::Left, x, y);
        h.frame(0.05);
    };
    for (int i = 0; i < DevAccessCode::kTapsPerRun; ++i) tapAt(10, 10);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Secret Click!"));
    // On the 540 x 960 screen this is about (0.98, 0.99), the corner opposite to the first run's.
    for (int i = 0; i < DevAccessCode::kTapsPerRun; ++i) tapAt(530, 950);
    EXPECT_NE(DevPanelController::instance(), nullptr);
    // The unlock is stored, so an initialiser made later opens the panel by itself, as the first
    // part of this test showed.
    EXPECT_EQ(platform().settings().GetInt("su"), 1);
}

class DevPanelPictureTest : public DevPanelTest {
  protected:
    // Pictures need a backend that draws, so this replaces the null one. At twice the width and
    // height the proportions stay the same.
    DevPanelPictureTest() : DevPanelTest(BackendKind::Offscreen, 1080, 1920) {}
};

TEST_F(DevPanelPictureTest, TheOpenGrid) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    DevPanelController::setStatus("using config: packed data");
    panel->show(true);
    h.frame();
    h.frame();
    EXPECT_TRUE(h.screenshot("dev_panel_grid").has_value());
    ASSERT_TRUE(h.tap("DevPanel/Root/Resources"));
    h.frame();
    EXPECT_TRUE(h.screenshot("dev_panel_resources").has_value());
    closeSubPanels();
    ASSERT_TRUE(click("Root/Simulate Pause"));
    EXPECT_TRUE(h.screenshot("dev_panel_pauses").has_value());
    closeSubPanels();
}

TEST_F(DevPanelPictureTest, TheLoadSaveFieldAndTheAdsPage) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(click("Root/load save from server"));
    // Opening the command puts the focus in its field, which is how the test gets hold of it.
    ASSERT_NE(DevInputField::focused(), nullptr);
    DevInputField::focused()->setText("1234567");
    h.frame();
    EXPECT_TRUE(h.screenshot("dev_panel_load_save").has_value());
    closeSubPanels();

    // The service is installed before the page is opened, since the page's text describes it, and
    // removed again at the end of the test.
    ASSERT_NE(installAdsService(h.engine), nullptr);
    ASSERT_TRUE(click("Root/other/Ads debugger"));
    EXPECT_TRUE(panel->adsPanel.get()->activeSelf());
    EXPECT_FALSE(panel->root.get()->gameObject().activeSelf()) << "the page takes the grid's place";
    EXPECT_FALSE(panel->showButton.get()->gameObject().activeSelf());
    h.frame();
    const std::string shown(panel->adsText.get()->text());
    // The expected text is generated again at this point, so it must not change between the page's
    // filling and this check.
    EXPECT_EQ(shown, adsDebuggerText());
    EXPECT_NE(shown.find("mediation: "), std::string::npos) << shown;
    EXPECT_TRUE(h.screenshot("dev_panel_ads").has_value());
    ASSERT_TRUE(h.tap("DevPanel/AdsPanel/AdsClose"));
    EXPECT_FALSE(panel->adsPanel.get()->activeSelf());
    // Closing the page brings back the show button, as closing the log view does.
    EXPECT_TRUE(panel->showButton.get()->gameObject().activeSelf());
    uninstallAdsService();
}

}  // namespace
}  // namespace vh
