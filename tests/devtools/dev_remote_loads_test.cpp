// The developer panel's downloads against a real HTTP server on 127.0.0.1: what each outcome
// stores, shows and asks for, and that nothing that is not a whole record replaces stored data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/log_reporter.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/localization.h"
#include "data/records.h"
#include "data/static_database.h"
#include "devtools/dev_input_field.h"
#include "devtools/dev_panel.h"
#include "engine/input_events.h"
#include "platform/app_config.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"
#include "support/loopback_server.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "ui/find.h"

namespace vh {
namespace {

// Status and body are set here; the reply's other fields keep their defaults.
test::ScriptedReply reply(int status, std::string body) {
    test::ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Binary mode keeps the bytes as they are, which the byte for byte comparisons of the save file
// rely on. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Fixture with the panel living in the harness's scene and a loopback server beside it. Panel,
// shell actions, save store and status text are reached through statics that outlive a test, so
// the constructor sets them up and the destructor clears them.
class DevRemoteLoadsTest : public ::testing::Test {
  protected:
    DevRemoteLoadsTest() {
        Dev::LogTracer::start();
        Shell::Actions actions;
        // A full reload is only counted here. The lambda holds this fixture's pointer, so the
        // destructor has to uninstall the shell before the fixture is gone.
        actions.fullReload = [this] { ++reloads; };
        Shell::install(std::move(actions));
        DevPanelController::createShow(h.engine);
        h.frame();
        panel = DevPanelController::instance();
        SaveStore::resetForTesting();
    }
    ~DevRemoteLoadsTest() override {
        // The instance is asked for again because the panel may no longer exist; the pointer kept
        // in the fixture would not show that.
        if (DevPanelController* p = DevPanelController::instance())
            h.engine.scene().destroyNow(&p->gameObject());
        Shell::uninstall();
        SaveStore::resetForTesting();
        DevPanelController::setStatus("");
    }

    // Frames until the routine has ended (or a few seconds have passed).
    void run(Routine routine) {
        // Each turn sleeps 2 ms so that the server can answer, then runs a frame to move the
        // routine on. After 500 turns the wait ends without a failure of its own, and the caller's
        // checks have to notice the unfinished load.
        const RoutineHandle handle = panel->startRoutine(std::move(routine));
        for (int i = 0; i < 500 && h.engine.scene().routines().isRunning(handle); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h.frame();
        }
    }

    // Declared first, so it is ready when the constructor body builds the panel, and it is
    // destroyed after the server.
    test::ScreenHarness h;
    test::LoopbackServer server;
    DevPanelController* panel = nullptr;
    int reloads = 0;
};

TEST_F(DevRemoteLoadsTest, ConfigIsStoredOnlyWithTheCurrentMarker) {
    ASSERT_TRUE(server.running());
    const std::string packed = readFile(std::filesystem::path(VARNHOLT_ASSETS_DIR) / "Data/data");
    // The last case needs a config the panel accepts, and "old version" names 3 as the required
    // version. If the packed file carried another marker, this stops the test before the cases
    // mislead.
    ASSERT_NE(packed.find("###3###"), std::string::npos);
    struct Case {
        const char* name;
        int status;
        std::string body;
        // Compared as a prefix, so "loaded config did not load: " leaves the detail after the
        // colon open.
        std::string shown;  // the status after the load; "" for a stored one
    } const cases[] = {
        {"no marker", 200, "<data timestamp=\"1\"/>", "loaded config has no version marker"},
        {"old version", 200, "<!-- ###2### -->",
         "loaded config has incompatible version '2', but required '3'"},
        {"bad marker", 200, "<!-- ###x### -->", "loaded config has an invalid version marker"},
        {"broken", 200, "<!-- ###3### --><data", "loaded config did not load: "},
        {"server error", 500, "oops", "config load error "},
        {"current", 200, packed, ""},
    };
    // The stored key is not deleted between cases, so the one case that stores must stay last: a
    // refused case placed after it would find the key and fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A load that succeeds leaves the status alone, so this text must still be there
        // afterwards; a refused one overwrites it.
        DevPanelController::setStatus("before");
        reloads = 0;
        server.script("GET", "/dev/config", {reply(c.status, c.body)});
        run(panel->coroLoadConfig(server.url() + "/dev/config"));
        const bool stored = platform().settings().HasKey(StaticDatabase::contentKey());
        if (c.shown.empty()) {
            EXPECT_EQ(DevPanelController::status(), "before");
            EXPECT_TRUE(stored);
            EXPECT_EQ(reloads, 1);
        } else {
            // Searching backwards from position 0 can match only at the start, so 0 means the
            // status begins with the expected text and npos means it does not.
            EXPECT_EQ(DevPanelController::status().rfind(c.shown, 0), 0u) << DevPanelController::status();
            EXPECT_FALSE(stored);
            EXPECT_EQ(reloads, 0);
        }
    }
    platform().settings().DeleteKey(StaticDatabase::contentKey());
}

TEST_F(DevRemoteLoadsTest, LocalisationIsStoredOnlyWhenItReadsAsATable) {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(StaticDatabase::init().ok);
    ASSERT_NE(GGlobal::config, nullptr);
    const std::string packed = readFile(std::filesystem::path(VARNHOLT_ASSETS_DIR) / "Data/local");
    // The address sits in the global config, so the old one is kept and put back at the end.
    const std::string url = GGlobal::config->devLocalizationUrl;
    GGlobal::config->devLocalizationUrl = server.url() + "/dev/local.xml";
    // Holding the pointer keeps this table alive, so a new table cannot take the same address and
    // pass the comparison below by chance.
    const std::shared_ptr<const LocalTable> published = publishedLocalTable();
    // Two cases differ by one element: without Item the container is reported missing, while an
    // empty Item is a container that has no rows. As with the config, the case that stores comes
    // last because the key stays set.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string shown;  // the status after the load; "" for a stored one
    } const cases[] = {
        {"broken", 200, "<local timestamp=\"1\"><Item><row id=\"a\"", "localization load error "},
        {"no rows container", 200, "<local timestamp=\"1\"/>", "localization load error missing container"},
        {"no rows", 200, "<local timestamp=\"1\"><Item/></local>",
         "localization load error the table has no rows"},
        {"empty", 200, "", "localization load error "},
        {"server error", 503, "busy", "localization load error "},
        {"the packed table", 200, packed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevPanelController::setStatus("before");
        reloads = 0;
        server.script("GET", "/dev/local.xml", {reply(c.status, c.body)});
        run(panel->coroLoadLocalizaion());
        const bool stored = platform().settings().HasKey(Localization::overrideKey());
        if (c.shown.empty()) {
            EXPECT_EQ(DevPanelController::status(), "before");
            EXPECT_TRUE(stored);
            // The setting holds the downloaded text unchanged, not a form written out again after
            // reading.
            EXPECT_EQ(platform().settings().GetString(Localization::overrideKey()), packed);
            EXPECT_EQ(reloads, 1);
        } else {
            EXPECT_EQ(DevPanelController::status().rfind(c.shown, 0), 0u) << DevPanelController::status();
            EXPECT_FALSE(stored);
            EXPECT_EQ(reloads, 0);
        }
        EXPECT_EQ(publishedLocalTable(), published) << "the texts in use stay until the reload";
    }
    platform().settings().DeleteKey(Localization::overrideKey());
    // The checks since the address was changed are EXPECTs, which do not leave the test, so a
    // failed case still gets here.
    GGlobal::config->devLocalizationUrl = url;
}

class DevLoadSaveTest : public DevRemoteLoadsTest {
  protected:
    // The base constructor has already reset the store, so the game written here is the one on
    // file when a test begins. The 111 marks it, to tell it from a downloaded one.
    DevLoadSaveTest() {
        AppConfig config = platform().appConfig();
        config.backendBaseUrl = server.url();
        platform().setAppConfig(config);
        auto current = SaveStore::createNewGame(nullptr, true);
        current->spawnWeedSecondsLeft = 111;
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(SaveStore::SetPlayerSave(current));
        before = readFile(SaveStore::savePath());
    }
    std::string before;
    std::string error;
};

TEST_F(DevLoadSaveTest, OnlyAWholeRecordReplacesTheSaveFile) {
    // 222 against the 111 on file shows which record a later read came from.
    auto uploaded = SaveStore::createNewGame(nullptr, true);
    uploaded->spawnWeedSecondsLeft = 222;
    const std::string good = uploaded->ToJson(true);
    auto old = SaveStore::createNewGame(nullptr, true);
    // Complete apart from its version, so the version alone is the ground for refusing it.
    old->version = 2;
    // The two bad ids are scripted with a good record and status 200, so the id alone can be what
    // stops them. The long one is nineteen plain digits and gets the same message as the one with
    // letters.
    struct Case {
        const char* name;
        std::string id;
        int status;
        std::string body;
        std::string why;
    } const cases[] = {
        {"a log text", "17", 200, "10: DevPanelController start\n11: clicked dev button Show Log",
         "not a save"},
        {"no map part", "18", 200, R"({"version":3,"shared":{},"economic":{}})", "not a save: no map part"},
        {"old record", "19", 200, old->ToJson(), "the save has version 2"},
        {"unknown id", "20", 404, "", ""},
        {"not digits", "../upload", 200, good, "the log id is not a number"},
        {"too long", "1234567890123456789", 200, good, "the log id is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        server.script("GET", "/log/" + c.id, {reply(c.status, c.body)});
        run(panel->coroLoadSave(c.id, [this](const std::string& e) { error = e; }));
        // The unknown id has an empty reason, which is a prefix of any text, so this check is what
        // proves that an error was reported there.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
        EXPECT_EQ(readFile(SaveStore::savePath()), before) << "the save file stays byte for byte";
        // Not reset between cases: no refused load may raise it, and the good load below must
        // bring it to exactly 1.
        EXPECT_EQ(reloads, 0);
    }

    server.script("GET", "/log/42", {reply(200, good)});
    run(panel->coroLoadSave("42", [this](const std::string& e) { error = e; }));
    EXPECT_EQ(reloads, 1);
    // Drops the record held in memory, so that the check below speaks for the file and not for a
    // copy kept since the load.
    SaveStore::forgetRecord();
    const auto loaded = SaveStore::Save();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->spawnWeedSecondsLeft, 222);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// The number field on the real key path: SDL key events through the engine's input stage.
TEST_F(DevLoadSaveTest, TheLoadButtonSendsTheTypedIdAndAFailureReachesTheStatus) {
    panel->show(true);
    h.frame();
    ASSERT_TRUE(h.tap("DevPanel/Root/load save from server"));
    h.frame();
    DevInputField* field = DevInputField::focused();
    ASSERT_NE(field, nullptr) << "the new field takes the keys";
    // Press and release go in together, followed by one frame, so each key is handled before the
    // next is sent.
    auto type = [&](int32_t key) {
        synthetic::key(key, true);
        synthetic::key(key, false);
        h.frame();
    };
    constexpr int32_t kKeypad7 = 0x4000005F, kBackspace = 0x08;
    // Step by step the text is 4, 4, 42, 42, 427, 42, 420. The keypad key has a code outside the
    // ASCII digits, so it tests a separate mapping.
    for (const int32_t key : std::initializer_list<int32_t>{'4', 'x', '2', ' ', kKeypad7, kBackspace, '0'})
        type(key);
    EXPECT_EQ(field->text(), "420") << "letters and blanks are ignored, backspace takes the last digit";
    // Thirty more digits after 420 would make 33, so the field has to stop at its limit.
    for (int i = 0; i < 30; ++i) type('9');
    EXPECT_EQ(field->text().size(), DevInputField::kMaxLength);
    // Text set from code passes the same filter as typed keys and replaces the nines: 4a2-0
    // becomes 420.
    field->setText("4a2-0");
    EXPECT_EQ(field->text(), "420");
    // Hidden with the grid, the field takes no keys.
    panel->show(false);
    type('1');
    EXPECT_EQ(field->text(), "420");
    panel->show(true);
    h.frame();

    server.script("GET", "/log/420", {reply(404, "")});
    ASSERT_TRUE(h.tap("DevPanel/Root/DevSubPanel/load"));
    EXPECT_EQ(findWidget(h.engine.scene(), "DevPanel/Root/DevSubPanel"), nullptr)
        << "the load closes its panel";
    // The panel that held the field is gone, so the old field pointer must not be used from here
    // on.
    EXPECT_EQ(DevInputField::focused(), nullptr);
    type('5');  // keys after the field went reach nothing
    // The button started the routine, so there is no handle to wait on as in run(); the status
    // text is the sign that the load has ended.
    for (int i = 0; i < 500 && DevPanelController::status().rfind("load save error", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h.frame();
    }
    EXPECT_EQ(DevPanelController::status(), "load save error: http status 404");
    // Exactly one request, so the failure was not retried; the ASSERT also guards the index below.
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/log/420");
    EXPECT_EQ(readFile(SaveStore::savePath()), before);
    EXPECT_EQ(reloads, 0);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A level with credits and a building, uploaded as the panel's "Send LOG To Server" does, then
// fetched back by the save's upload id.
class DevSaveRoundTripTest : public DevRemoteLoadsTest {
  protected:
    DevSaveRoundTripTest() {
        level.bootNewGame("level1");
        AppConfig config = platform().appConfig();
        config.backendBaseUrl = server.url();
        platform().setAppConfig(config);
    }
    int buildings() {
        int n = 0;
        // An entity can be in the group while marked as removed, so those add 0 to the count.
        for (ecs::Entity* e : level.contexts().game().GetGroup(GameMatcher::Building()))
            n += static_cast<GameEntity*>(e)->isRemoved() ? 0 : 1;
        return n;
    }
    // Declared before the level, so it is constructed first and destroyed last, and the level
    // lives wholly within it.
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
};

TEST_F(DevSaveRoundTripTest, AnUploadedSaveFetchedBackReloadsTheSameGame) {
    ASSERT_TRUE(server.running());
    level.contexts().economic().ReplaceMoney(EngNotation(123456, 0));
    // The level may start with buildings, so the test counts from here instead of from zero.
    const int builtBefore = buildings();
    for (const StationInfo& station : level.layout().stations) {
        for (const CellData& cell : station.cells) {
            // This leaves only the inner loop, but the count is tested again at the next station's
            // first cell, so nothing more is built. A build that did not happen just moves on to
            // the next cell; the ASSERT below catches too few.
            if (buildings() == builtBefore + 2) break;
            if (level.logic().isCellReady4Building(cell.pos))
                level.logic().PlayerBuild(GBuilding::get("Energy1"), cell.pos);
        }
    }
    ASSERT_EQ(buildings(), builtBefore + 2);
    level.saveNow();
    const std::shared_ptr<PlayerSave> uploaded = SaveStore::getLastSave();
    const int built = buildings();

    const std::shared_ptr<LogUploader> uploader = LogUploader::create(h.engine.dispatcher(), [] {
        return std::optional<std::string>(SaveStore::getLastSave()->ToJson(true));
    });
    // Empty means no answer yet and "failed" means a refused upload, so the ASSERT after the wait
    // tells a timeout from an error.
    std::optional<std::string> logId;
    uploader->SEND_SAVE_AND_LOG(std::nullopt,
                                [&](bool ok, const std::string& id) { logId = ok ? id : "failed"; });
    for (int i = 0; i < 1000 && !logId; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h.frame();
    }
    // The save goes first (upload 1), then the log (upload 2).
    ASSERT_EQ(logId, "2");

    // Another game in the file meanwhile.
    ASSERT_TRUE(SaveStore::SetPlayerSave(SaveStore::createNewGame(nullptr, true)));
    std::string error;
    run(panel->coroLoadSave("1", [&](const std::string& e) { error = e; }));
    EXPECT_EQ(error, "");
    EXPECT_EQ(reloads, 1);

    // Parsed straight from the file, without going through the store's own record.
    const std::shared_ptr<PlayerSave> stored =
        PlayerSave::FromJson(readFile(SaveStore::savePath()), GGlobal::config);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, *uploaded) << "the file holds the uploaded record";
    // The level the reload starts: the same buildings, the same credits (and one step's income).
    level.bootFromFile();
    EXPECT_EQ(buildings(), built);
    EXPECT_GE(level.logic().GetPlayerMoney(), uploaded->economic.money);
    // The band is one percent wide: a saved 100000 may come back as anything from 100000 up to,
    // but not including, 101000.
    EXPECT_LT(level.logic().GetPlayerMoney(), uploaded->economic.money * EngNotation(1.01, 0));
}

}  // namespace
}  // namespace vh
