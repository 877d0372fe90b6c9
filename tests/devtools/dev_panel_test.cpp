// The developer panel on the screen harness: its grid (colours, rows), its log view over the
// captured log, its toggles and commands, the unlock gesture and developer mode, and its picture.
#include "devtools/dev_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/dev_tools_initializer.h"
#include "engine/input_events.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "simulation/save/save_store.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/split_tests.h"

namespace vh {
namespace {

class DevPanelTest : public ::testing::Test {
  protected:
    explicit DevPanelTest(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        Dev::LogTracer::start();
        Dev::LogTracer::clearForTesting();
    }
    ~DevPanelTest() override {
        if (DevPanelController* panel = DevPanelController::instance())
            h.engine.scene().destroyNow(&panel->gameObject());
        Dev::LogTracer::clearForTesting();
    }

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

    test::ScreenHarness h;
};

TEST_F(DevPanelTest, ColourHashGivesAnagramsOneColourAndMultiplesOf31HueZero) {
    EXPECT_EQ(DevSubPanel::colorFor("saves"), DevSubPanel::colorFor("vesas"));
    EXPECT_EQ(DevSubPanel::colorFor("Show Log"), DevSubPanel::colorFor("Log Show"));
    // "|" is 124 = 4 x 31, "> " is 62 + 32 = 94 (not a multiple), "\xC3\xBF" (U+00FF) is 255.
    struct Case {
        const char* label;
        int sum;
    } const cases[] = {{"|", 124}, {"> ", 94}, {"\xC3\xBF", 255}, {"\xF0\x9F\x98\x80", 0xD83D + 0xDE00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Color color = DevSubPanel::colorFor(c.label);
        EXPECT_EQ(DevSubPanel::prevT, c.sum);
        if (c.sum % 31 == 0) {
            EXPECT_EQ(color, (Color{255, 128, 128, 255}));  // hue 0, s 0.5, v 1
        }
    }
    EXPECT_NE(DevSubPanel::colorFor("> "), DevSubPanel::colorFor("|"));
}

TEST_F(DevPanelTest, NextLineFillsTheRowOrAddsAWholeOne) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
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
        const int fillers = buttons % 5 == 0 ? 5 : 5 - buttons % 5;
        EXPECT_EQ(sub->cellCount(), buttons + fillers);
        sub->close();
        h.frame();
    }
}

TEST_F(DevPanelTest, TheRootGridHoldsTheCommandsInOrderWithRowBreaks) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    const std::vector<std::string> cells = labels(*panel->root.get());
    // Rows of five; "" is a filler of a row break.
    // clang-format off
    const std::vector<std::string> expected = {
        "DEV PANEL",              "saves enabled", "reload config", "Save Now",  "other",
        "",                       "",              "",             "",           "",
        "Send LOG To Server",     "Resources",     "Dialogs",      "Game Speed", "Show Log",
        "SWITCH GAME",            "split LEVELS disabled", "",     "",           "",
        "",                       "",              "",             "",           "",
        "Complete All Tutorials", "research all",  "Stop Current Tutorial", "Build Base!", "",
        "",                       "",              "",             "",           ""};
    // clang-format on
    EXPECT_EQ(cells, expected);
    // Cells are square and the five columns fill the grid's width.
    GridLayoutGroup* grid = panel->root.get()->gridLayout.get();
    panel->show(true);
    h.frame();
    const Vec2 cell = grid->cellSize();
    EXPECT_FLOAT_EQ(cell.x, cell.y);
    EXPECT_GT(cell.x, 50.0f);
    EXPECT_LE(cell.x * 5, rectOf(grid->gameObject()).size().x);
}

TEST_F(DevPanelTest, LongLinesAreCutAndTheViewKeepsAtMost301) {
    const std::string line(1500, 'x');
    EXPECT_EQ(DevPanelController::shownText(line), std::string(1000, 'x') + "\n.......... too long");
    EXPECT_EQ(DevPanelController::shownText(std::string(1000, 'y')), std::string(1000, 'y'));

    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 1000; ++i) Dev::LogTracer::add("line " + std::to_string(i), false);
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
}

TEST_F(DevPanelTest, TogglesStoreTheirStateAndRelabel) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    SettingsStore& settings = platform().settings();
    EXPECT_EQ(settings.GetInt("DEV_SAVE_ENABLED", -1), 1) << "creating the toggle sets its state once";
    panel->show(true);
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/saves"));
    EXPECT_EQ(settings.GetInt("DEV_SAVE_ENABLED", -1), 0);
    GameObject* saves = findWidget(h.engine.scene(), "DevPanel/Root/saves");
    EXPECT_EQ(saves->getComponent<DevButton>()->Text.get()->text(), "saves disabled");

    int value = 3;
    DevSubPanel* sub = panel->root.get()->createSub();
    DevButton* counter = sub->toggleInt(
        "n", [&] { return value; }, [&](int v) { value = v; });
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
    struct Case {
        const char* path;
        bool warns;
    } const cases[] = {
        {"Root/Save Now", true},
        {"Root/Resources/x100", true},
        {"Root/Resources/x2", true},
        {"Root/Resources/Reset", true},
        {"Root/Resources/Add 100 gold", true},
        {"Root/Complete All Tutorials", true},
        {"Root/research all", true},
        {"Root/Stop Current Tutorial", true},
        {"Root/Build Base!", true},
        {"Root/other/Reset Analytics State", false},
        {"Root/other/Notifications test", false},
        {"Root/other/test event", false},
        {"Root/Dialogs/GDPR", false},
        {"Root/Game Speed/5", false},
        {"Root/split LEVELS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        panel->show(true);
        h.frame();
        // Open the sub-panels on the way.
        std::string path = "DevPanel/Root";
        std::string rest = std::string(c.path).substr(5);
        for (size_t at = rest.find('/'); at != std::string::npos; at = rest.find('/')) {
            ASSERT_TRUE(h.tap(path + "/" + rest.substr(0, at)));
            h.frame();
            // A sub-panel opens as a child of the panel that holds its button.
            path += "/DevSubPanel";
            rest = rest.substr(at + 1);
        }
        ASSERT_TRUE(h.tap(path + "/" + rest));
        h.frame();
        EXPECT_TRUE(log.contains(LogLevel::Info, "clicked dev button " + rest));
        EXPECT_EQ(log.contains(LogLevel::Warning, "dev command needs a running level: " + rest), c.warns);
        EXPECT_TRUE(log.errors().empty());
        // Close whatever sub-panels are open.
        while (GameObject* sub = findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel")) {
            h.engine.scene().destroyNow(sub);
        }
    }
    EXPECT_DOUBLE_EQ(h.engine.time().timeScale(), 5.0);
    h.engine.time().setTimeScale(1);
    SplitTests::resetForTesting();
}

TEST_F(DevPanelTest, SendLogRelabelsOnlyWhileItsButtonExists) {
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    panel->show(true);
    h.frame();
    // The recording reporter has no upload service: the upload fails at once.
    ASSERT_TRUE(h.tap("DevPanel/Root/Send LOG To Server"));
    GameObject* send = findWidget(h.engine.scene(), "DevPanel/Root/Send LOG To Server");
    EXPECT_EQ(send->getComponent<DevButton>()->Text.get()->text(), "Log ID: error");
}

TEST_F(DevPanelTest, ExitingDeveloperModeEndsItAndForgetsTheUnlock) {
    platform().settings().SetInt("su", 1);
    DevPanelController* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(DevMode::isActive());
    DevPanelController::createShow(h.engine);
    h.frame();
    EXPECT_EQ(DevPanelController::instance(), panel) << "a second createShow makes no second panel";
    panel->show(true);
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DEV PANEL"));
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/DevSubPanel/Exit Developer Mode"));
    EXPECT_EQ(DevPanelController::instance(), nullptr);
    EXPECT_FALSE(DevMode::isActive());
    EXPECT_FALSE(platform().settings().HasKey("su"));
    h.frame();
    EXPECT_EQ(findWidget(h.engine.scene(), "DevPanel"), nullptr);
}

// Two save files with different records; save.json is in use.
class SwitchGameTest : public DevPanelTest {
  protected:
    SwitchGameTest() {
        SaveStore::resetForTesting();
        Shell::Actions actions;
        actions.fullReload = [this] { ++reloads; };
        Shell::install(std::move(actions));
        auto other = SaveStore::createNewGame(nullptr, true);
        other->spawnWeedSecondsLeft = 222;
        SaveStore::SAVE_PATH = "save2.json";
        EXPECT_TRUE(SaveStore::SetPlayerSave(other));
        auto current = SaveStore::createNewGame(nullptr, true);
        current->spawnWeedSecondsLeft = 111;
        SaveStore::SAVE_PATH = "save.json";
        EXPECT_TRUE(SaveStore::SetPlayerSave(current));
    }
    ~SwitchGameTest() override {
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
    EXPECT_EQ(platform().settings().GetString("CUSTOM_SAVE"), "save2.json");
    EXPECT_EQ(reloads, 1) << "a full reload is asked for";
    // The next map entry reads the chosen file.
    const auto loaded = SaveStore::Save();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->spawnWeedSecondsLeft, 222);
}

TEST_F(SwitchGameTest, TheFileInUseAndNamesOutsideTheFolderDoNothing) {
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
    EXPECT_TRUE(DevPanelController::isSaveName(std::string(64, 'a') + ".json"));
    EXPECT_FALSE(DevPanelController::isSaveName(std::string(65, 'a') + ".json"));
}

TEST(DevAccessCodeTest, TwoQuickRunsInOppositeCornersUnlock) {
    const Vec2 topLeft{0.05f, 0.05f}, bottomRight{0.95f, 0.95f}, middle{0.5f, 0.5f};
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
        runs(code, topLeft, t, 0.2, 4);
        EXPECT_EQ(code.step, 1);
    }
}

TEST_F(DevPanelTest, TheInitialiserOpensTheUnlockedPanelAndTheGestureUnlocks) {
    platform().settings().SetInt("su", 1);
    h.addUI<DevToolsInitializer>("DevToolsInitializer", h.engine, h.input);
    EXPECT_NE(DevPanelController::instance(), nullptr);
    h.engine.scene().destroyNow(&DevPanelController::instance()->gameObject());
    platform().settings().DeleteKey("su");

    LogCapture log;
    h.addUI<DevToolsInitializer>("DevToolsInitializer2", h.engine, h.input);
    ASSERT_EQ(DevPanelController::instance(), nullptr);
    auto tapAt = [&](float x, float y) {
        synthetic::mouseButtonDown(MouseButton::Left, x, y);
        h.frame(0.05);
        synthetic::mouseButtonUp(MouseButton::Left, x, y);
        h.frame(0.05);
    };
    for (int i = 0; i < DevAccessCode::kTapsPerRun; ++i) tapAt(10, 10);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Secret Click!"));
    for (int i = 0; i < DevAccessCode::kTapsPerRun; ++i) tapAt(530, 950);
    EXPECT_NE(DevPanelController::instance(), nullptr);
    EXPECT_EQ(platform().settings().GetInt("su"), 1);
}

class DevPanelPictureTest : public DevPanelTest {
  protected:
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
}

}  // namespace
}  // namespace vh
