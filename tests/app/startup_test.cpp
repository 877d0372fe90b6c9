// The start-up over the splash and main scenes, the pause, resume and quit notices, and the full
// reload, each driven frame by frame through the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/splash.h"
#include "app/startup_hooks.h"
#include "data/records.h"
#include "engine/input_events.h"
#include "platform/destroy_list.h"
#include "platform/shell.h"
#include "presentation/sound_manager.h"
#include "screens/states.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "startup_fixture.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh {
namespace {

using test::StartupFixture;

// Only a line equal to the whole text counts, so "fullReload request" and "fullReload..." are told
// apart. A zero result is itself an expectation in the tests that check a step was left out.
size_t linesWith(const LogCapture& log, std::string_view text) {
    size_t n = 0;
    for (const LogLine& l : log.lines()) n += l.text == text ? 1 : 0;
    return n;
}

// The index of the first line that is exactly text; npos when none is.
size_t lineIndex(const LogCapture& log, std::string_view text) {
    const auto& lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == text) return i;
    }
    // npos is the largest size_t, so an EXPECT_LT whose left line was never logged fails: no index
    // on the right can be greater.
    return std::string::npos;
}

// The empty subclass gives these tests the suite name Startup; all state and helpers come from the
// fixture, which gtest builds anew for each TEST_F.
class Startup : public StartupFixture {};

TEST_F(Startup, FirstStartRecordsTheInstallOnceAndLaterStartsSkipTheClip) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(game->engine.sceneName(), "Main");

    // The process core ran once, in its order, before the application object's own start-up.
    EXPECT_EQ(
        SdkStandIns::instance().calls(),
        (std::vector<std::string>{"game analytics init", "publisher game start", "ad network init",
                                  "social init", "social app activated", "publisher diagnostics hidden"}));
    // Each comparison shares a line with the next one, which together pin the order init core,
    // Game._init, load main scene, Game._initMain.
    EXPECT_LT(lineIndex(log, "init core"), lineIndex(log, "Game._init"));
    EXPECT_LT(lineIndex(log, "Game._init"), lineIndex(log, "load main scene"));
    EXPECT_LT(lineIndex(log, "load main scene"), lineIndex(log, "Game._initMain"));
    EXPECT_EQ(game->tweens.tweenCapacity(), GameApp::kTweenCapacity);

    // The install date and the launch flag are read from the file, so they must have been flushed
    // by now. The splash's flag is read from the settings in memory, because it is only expected
    // on disk after the quit below.
    const SettingsStore disk = settingsOnDisk();
    const std::string installed = disk.GetString(GameApp::INSTALL_DATETIME2);
    EXPECT_EQ(installed, std::to_string(GameApp::existing()->firstStartDateTime));
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(disk.GetInt(GameApp::FIRST_LAUNCH, -1), 0);
    EXPECT_EQ(platform().settings().GetInt(Splash::VIDEO_WATCHED3), 1);
    EXPECT_EQ(linesWith(log, "OnPlaybackCompleted playbackAlreadyCompleted=False"), 1u);
    const std::vector<AnalyticsEvent> first = analytics->withId("first_launch");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].param("platform"), "desktop");
    EXPECT_EQ(first[0].param("version"), platform().app().version);
    // Outside developer mode the parameter is left out altogether rather than sent as "0".
    EXPECT_EQ(first[0].param("dev"), std::nullopt);
    EXPECT_TRUE(DevMode::status().starts_with("using config: ")) << DevMode::status();

    // Closing the game flushes what the splash wrote; the next start skips the clip, keeps the
    // install date and sends no second "first_launch".
    game->engine.quit();
    // The clock moves on an hour so that an install date recorded a second time would differ from
    // the first.
    utc->advanceSeconds(3600);
    newProcess();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    // The zero counts below rely on the new process beginning with an empty log and analytics
    // list, since the first one logged a completed playback and sent "first_launch".
    EXPECT_EQ(linesWith(log, "coroPlayerWait end"), 0u);
    EXPECT_FALSE(log.contains(LogLevel::Info, "OnPlaybackCompleted"));
    EXPECT_EQ(settingsOnDisk().GetString(GameApp::INSTALL_DATETIME2), installed);
    EXPECT_EQ(analytics->withId("first_launch").size(), 0u);
}

TEST_F(Startup, InDeveloperModeFirstLaunchCarriesDev) {
    // The mode must be set before the start, because the event is sent on the way to the map
    // screen.
    DevMode::setActive(true);
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    const std::vector<AnalyticsEvent> first = analytics->withId("first_launch");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].param("dev"), "1");
    EXPECT_EQ(first[0].param("version"), platform().app().version);
}

// A stored date is kept only when the whole text is a number that fits 64 bits. Empty text, "12x"
// with its trailing letter and the 23-digit number are each replaced by the current time, in
// memory and in the settings.
TEST_F(Startup, AStoredInstallDateIsKeptAndABrokenOneReplaced) {
    const struct {
        const char* stored;
        bool kept;
    } cases[] = {
        {"638000000000000000", true}, {"", false}, {"12x", false}, {"99999999999999999999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // freshProcess leaves the game unstarted, which gives the test room to plant the stored
        // value before start() runs.
        freshProcess();
        platform().settings().SetString(GameApp::INSTALL_DATETIME2, c.stored);
        start();
        // The time is read before any frame runs and later compared exactly, so the test's clock
        // must not advance by itself while the application object is being created.
        const int64_t now = utc->localTicks();
        ASSERT_TRUE(runUntil([&] { return GameApp::existing() != nullptr; }));
        // The text is parsed only when it should be kept; std::stoll would throw on the empty
        // string and on the number that is out of range.
        const int64_t expected = c.kept ? std::stoll(c.stored) : now;
        EXPECT_EQ(GameApp::existing()->firstStartDateTime, expected);
        EXPECT_EQ(platform().settings().GetString(GameApp::INSTALL_DATETIME2), std::to_string(expected));
    }
}

// The clip runs 4 s here; a key or a touch skips it only once 2.5 s have passed since it began.
TEST_F(Startup, TheClipIsSkippableByKeyOrTouchOnlyAfterTwoAndAHalfSeconds) {
    const struct {
        const char* name;
        double at;
        bool touch;
        bool skips;
    } cases[] = {
        {"key at 1.0 s", 1.0, false, false}, {"key at 2.4 s", 2.4, false, false},
        {"key at 2.6 s", 2.6, false, true},  {"touch at 2.4 s", 2.4, true, false},
        {"touch at 2.6 s", 2.6, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dataDir / "settings.json");  // every case is a first start
        // The length of 4 s keeps the natural end well clear of the 2.6 s presses, so a playback
        // completed by then can only come from the skip.
        newProcess(BackendKind::Null, {.audio = nullptr, .clipSeconds = 4.0});
        frame();  // the splash scene is built and the clip begins
        ASSERT_NE(Splash::instance(), nullptr);
        StillClipPlayer* player = Splash::instance()->VideoPlayer.get();
        ASSERT_TRUE(player != nullptr && player->isPlaying());
        // One frame has already run, so advancing by the rest puts the press at the time named in
        // the case.
        advance(c.at - kFrame);
        if (c.touch) {
            synthetic::pointerDown(270, 480);
        } else {
            synthetic::key(' ', true);
        }
        // A short advance lets the input be handled without crossing the limit: a press at 2.4 s
        // is checked at about 2.44 s, still before 2.5 s.
        advance(0.04);
        EXPECT_EQ(Splash::instance()->playbackAlreadyCompleted, c.skips);
        // The release comes after the check, so the result above is due to the press alone.
        if (c.touch) {
            synthetic::pointerUp(270, 480);
        } else {
            synthetic::key(' ', false);
        }
        // Without a skip the clip ends by itself at its length.
        advance(4.3 - c.at);
        // About 4.34 s have passed in every case, beyond the clip's 4 s. The splash may already
        // have given way to the main scene, and then its instance is null.
        EXPECT_TRUE(Splash::instance() == nullptr || Splash::instance()->playbackAlreadyCompleted);
        // The clip counts as watched whether it was skipped or ran to its end.
        EXPECT_EQ(platform().settings().GetInt(Splash::VIDEO_WATCHED3), 1);
    }
}

TEST_F(Startup, TheClipsAudioFollowsTheMuteKeys) {
    const struct {
        const char* key;  // null: neither
        bool audio;
    } cases[] = {{nullptr, true},
                 {presentation::SoundManager2::SOUND_MUTE, false},
                 {presentation::SoundManager2::MUSIC_MUTE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "none");
        newProcess(BackendKind::Null, {.audio = nullptr, .clipSeconds = 4.0});
        // The key is set between the new process and its first frame, because the splash takes its
        // audio setting when that frame builds it. Either key alone is enough to silence the clip.
        if (c.key) platform().settings().SetInt(c.key, 1);
        frame();
        ASSERT_NE(Splash::instance(), nullptr);
        EXPECT_EQ(Splash::instance()->VideoPlayer->audioEnabled(), c.audio);
    }
}

TEST_F(Startup, TheSplashWaitsForTheConsentStepAndStartsTheDownloadFirst) {
    std::vector<std::string> order;
    bool accepted = false;
    // The hooks are set before the start, and the shared list records both of them, so the order
    // between the download and the consent step can be compared.
    startupHooks().loadRemoteData = [&] { order.push_back("remote data"); };
    // This lambda is a coroutine that reaches its captures through the closure object. The hook
    // and the captured locals must therefore outlive the wait, which is why the hooks are reset
    // only after the map screen is reached.
    startupHooks().consentStep = [&](Splash&) -> Routine {
        order.push_back("consent shown");
        co_await waitUntil([&] { return accepted; });
        order.push_back("consent accepted");
    };
    start();
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    // Five seconds without an answer show that the splash waits for the consent itself and does
    // not move on after a time.
    advance(5);
    EXPECT_EQ(game->engine.sceneName(), "splash");
    accepted = true;
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"remote data", "consent shown", "consent accepted"}));
    // The hooks outlive the test body while the lambdas refer to its locals, so they are cleared
    // before those locals go.
    startupHooks() = {};
}

TEST_F(Startup, AFullReloadRebuildsTheGameOnceFromTheKeptSave) {
    std::vector<bool> capture;
    startupHooks().setLogCapture = [&](bool on) { capture.push_back(on); };
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    // The shared pointer is held across the reload, so the comparison further down checks for the
    // very same save object and not for an equal copy read from disk.
    const std::shared_ptr<PlayerSave> save = SaveStore::getLastSave();
    ASSERT_NE(save, nullptr);
    GameApp* before = GameApp::existing();
    bool delayedRan = false;
    // The delay is longer than the single frame in which the reload happens, so the action is
    // still pending when its application object goes.
    before->invokeWithDelay(0.5, [&] { delayedRan = true; });
    // Whatever asks for the application object during the teardown gets none.
    std::vector<bool> askedDuringTeardown;
    // The callback runs with the teardown and records one answer per call. Expecting exactly
    // {false} thus also proves that it ran once.
    DestroyList::Register([&] { askedDuringTeardown.push_back(GameApp::instance() != nullptr); });

    Shell::fullReload();
    Shell::fullReload();  // a second request before the end of the frame
    // The request only marks the game as restarting; the teardown happens in the next frame. That
    // lets the second request fold into the first, so both log lines appear once.
    EXPECT_TRUE(Shell::restarting());
    frame();
    EXPECT_FALSE(Shell::restarting());
    EXPECT_EQ(linesWith(log, "fullReload request"), 1u);
    EXPECT_EQ(linesWith(log, "fullReload..."), 1u);
    EXPECT_EQ(askedDuringTeardown, std::vector<bool>{false});
    // After that frame the old application object is gone and the new one does not exist yet;
    // later frames create it.
    EXPECT_EQ(GameApp::existing(), nullptr);
    // Log capture is switched off for the teardown and on again afterwards, once each.
    EXPECT_EQ(capture, (std::vector<bool>{false, true}));

    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(gameAppCount(), 1u);
    EXPECT_NE(GameApp::existing(), nullptr);
    // The log spans both lives of the game, so what belongs to a game is counted twice, while the
    // process core and "first_launch" stay at one.
    EXPECT_EQ(linesWith(log, "State Enter MapState"), 2u);
    EXPECT_EQ(linesWith(log, "Game._initMain"), 2u);
    EXPECT_EQ(linesWith(log, "init core"), 1u);
    EXPECT_EQ(analytics->withId("first_launch").size(), 1u);
    EXPECT_EQ(SaveStore::getLastSave(), save);
    EXPECT_TRUE(presentation::SoundManager2::initialized());
    // One second is past the 0.5 s delay, so a surviving action would have run by now.
    advance(1);
    EXPECT_FALSE(delayedRan);  // pending actions ended with the old object
    startupHooks() = {};
}

// The end of the program on a level whose views listen to the level's entities (the train's
// listens to the bank): the views go before the contexts, so none reads a freed entity.
TEST_F(Startup, TheGameEndsCleanlyOverTheLateGameLevel) {
    std::string text;
    {
        // The late level is built on a platform of its own, declared first so that it is destroyed
        // after the level that uses it. Only the text of the save leaves this block.
        ScopedPlatform own;
        test::SavedLevel level;
        test::LateGameFixture::boot(level);
        level.saveNow();
        text = platform().files().readWhole(level.savePath()).value_or(std::string());
    }
    ASSERT_FALSE(text.empty());
    // The temporary stream closes at the end of the statement, so the save is complete on disk
    // before the game starts and loads it.
    std::ofstream(dataDir / SaveStore::SAVE_PATH) << text;
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    advance(1);
    ASSERT_NE(MapLogic::instance, nullptr);
    // Without a train there would be no view listening to the bank, and the teardown below would
    // prove nothing about it.
    ASSERT_NE(MapLogic::instance->getTrainEntity(), nullptr);
    game->engine.quit();
    // Destroying the game runs the teardown while the fixture's log is still alive, so the exit
    // line can be counted afterwards.
    game.reset();
    EXPECT_EQ(linesWith(log, "State Exit MapState"), 1u);
}

// The views of the train and of the platforms listen to the level's entities; a full reload frees
// the level before the scene's objects go, and their leaving must not reach the freed entities.
TEST_F(Startup, AFullReloadWithTheTrainAndPlatformsOnTheMapStartsTheLevelAgain) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    // This pointer is good only until the reload frees the level; the checks after it read
    // MapLogic::instance again.
    MapLogic* logic = MapLogic::instance;
    ASSERT_NE(logic, nullptr);
    logic->PlayerCheatResearchAll();
    logic->PlayerCheat(CheatType::AddResources);
    logic->PlayerCheat(CheatType::AddResources);
    // The train, the converter and the two ships stand on four different cells, so no build
    // competes with another for its place.
    logic->PlayerBuild(GBuilding::get("Train1"), std::vector<Point>{Point::zeroVector});
    logic->PlayerBuild(GBuilding::get("OreConverter1"), std::vector<Point>{Point(0, 1)});
    logic->PlayerBuild(GBuilding::get("Ship1"), std::vector<Point>{Point(-1, 1), Point(1, 1)});
    advance(1);
    ASSERT_NE(logic->getTrainEntity(), nullptr);

    Shell::fullReload();
    frame();
    // Both conditions are needed because the next line goes through the new instance, which
    // replaces the one freed with the old level.
    ASSERT_TRUE(runUntil([&] { return onMapScreen() && MapLogic::instance != nullptr; }));
    EXPECT_NE(MapLogic::instance->getTrainEntity(), nullptr) << "the train came back from the save";
    advance(1);
}

TEST_F(Startup, DelayedActionsCountGameTimeAndCanBeStopped) {
    start();
    ASSERT_TRUE(runUntil([&] { return GameApp::existing() != nullptr; }));
    GameApp* app = GameApp::existing();
    int fired = 0, stopped = 0;
    app->invokeWithDelay(1.0, [&] { ++fired; });
    // This action has the same delay as the one before it, so if only the first fires, the handle
    // stopped the right one.
    const RoutineHandle h = app->invokeWithDelay(1.0, [&] { ++stopped; });
    app->invokeWithDelay(0.1, nullptr);  // a null action is only waited for
    app->stopInvoke(h);
    // At double speed a delay of 1.0 is over after half a second of frames: 0.4 s gives 0.8 of
    // game time and nothing fires, 0.2 s more gives 1.2 and the action has run once.
    game->engine.time().setTimeScale(2);
    advance(0.4);
    EXPECT_EQ(fired, 0);
    advance(0.2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stopped, 0);
}

TEST_F(Startup, TheHighFrameRateHoldsForASecondAfterTheLastRequest) {
    start();
    ASSERT_TRUE(runUntil([&] { return GameApp::existing() != nullptr; }));
    Engine& engine = game->engine;
    EXPECT_EQ(engine.frameBudgetSeconds(), 0.0);  // headless runs are never paced
    EXPECT_EQ(engine.pacedFrameRate(), Engine::kIdleFrameRate);
    Shell::activateHighFps();
    EXPECT_EQ(engine.targetFrameRate(), std::min(engine.displayRefreshRate(), GameApp::kHighFpsCap));
    advance(0.8);
    // The second request at 0.8 s moves the end from 1.0 s to 1.8 s. At 1.7 s the high rate still
    // holds, and at 1.9 s it is over.
    Shell::activateHighFps();  // extends the window
    advance(0.9);
    EXPECT_TRUE(GameApp::existing()->isHighFpsEnabled);
    EXPECT_EQ(engine.targetFrameRate(), 60);
    advance(0.2);
    EXPECT_FALSE(GameApp::existing()->isHighFpsEnabled);
    // A target of -1 means that no rate is asked for, and pacing falls back to the idle rate.
    EXPECT_EQ(engine.targetFrameRate(), -1);
    EXPECT_EQ(engine.pacedFrameRate(), Engine::kIdleFrameRate);
}

// A report equal to the current state is dropped before it reaches the subscribers, the analytics
// or the config request. The game begins as running, so a first false is dropped too, and only a
// real resume asks for the config.
TEST_F(Startup, OnlyARealChangeOfThePauseStateIsReported) {
    int configRequests = 0;
    const struct {
        const char* name;
        std::vector<bool> reports;
        std::vector<bool> raised;
        int configRequests;
    } cases[] = {
        {"not paused while running", {false}, {}, 0},
        {"pause", {true}, {true}, 0},
        {"pause twice", {true, true}, {true}, 0},
        {"pause and resume", {true, false}, {true, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newProcess();
        startupHooks().loadRemoteConfig = [&] { ++configRequests; };  // a new process has none
        ASSERT_TRUE(runUntil([&] { return GameApp::existing() != nullptr; }));
        // The counter and the events are cleared once the application object exists, so nothing
        // from the start-up is counted with the reports.
        configRequests = 0;
        analytics->clear();
        std::vector<bool> raised;
        const PauseEvent::Id id =
            Shell::OnApplicationPaused().subscribe([&](bool p) { raised.push_back(p); });
        for (const bool report : c.reports) GameApp::existing()->OnApplicationPause(report);
        // The subscriber writes to a vector local to this pass of the loop, so it must be gone
        // before the pass ends.
        Shell::OnApplicationPaused().unsubscribe(id);
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(configRequests, c.configRequests);
        // Each real change sends one event: pause and resume raise two notices and so give one
        // game_pause plus one game_resume.
        EXPECT_EQ(analytics->withId("game_pause").size() + analytics->withId("game_resume").size(),
                  c.raised.size());
    }
    startupHooks() = {};
}

TEST_F(Startup, ChangingToTheCurrentLanguageChangesNothing) {
    // The language is set in memory only, which lets the disk check below show whether the call
    // flushed the settings.
    platform().settings().SetString(GameApp::LANG, "en");
    start();
    ASSERT_TRUE(runUntil([&] { return GameApp::existing() != nullptr; }));
    EXPECT_EQ(GameApp::existing()->language, "en");
    EXPECT_FALSE(Shell::changeLanguage("en"));
    EXPECT_FALSE(settingsOnDisk().HasKey(GameApp::LANG));  // nothing was flushed for it

    EXPECT_TRUE(Shell::changeLanguage("ru"));
    EXPECT_EQ(GameApp::existing()->language, "ru");
    EXPECT_EQ(settingsOnDisk().GetString(GameApp::LANG), "ru");
}

// A desktop window closes without a trip to the background: the map screen still gets its pause
// (and saves) before the quit, and the settings reach the disk.
TEST_F(Startup, AWindowCloseDeliversThePauseBeforeTheQuit) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    // The save is deleted first, so the file found at the end can only have been written by the
    // close.
    std::filesystem::remove(SaveStore::savePath());
    std::vector<std::string> order;
    const PauseEvent::Id id = Shell::OnApplicationPaused().subscribe([&](bool p) {
        order.push_back(p ? "pause" : "resume");
        // Recording the quitting flag inside the notice shows that the pause arrives while the
        // game still counts as running, which the final state alone could not tell.
        order.push_back(GameApp::existing()->isQuitting ? "quitting" : "running");
    });
    synthetic::quit();
    frame();
    Shell::OnApplicationPaused().unsubscribe(id);
    EXPECT_TRUE(game->engine.quitRequested());
    EXPECT_EQ(order, (std::vector<std::string>{"pause", "running"}));
    EXPECT_TRUE(GameApp::existing()->isQuitting);
    EXPECT_EQ(linesWith(log, "application quit"), 1u);
    EXPECT_TRUE(std::filesystem::exists(SaveStore::savePath()));
    EXPECT_EQ(settingsOnDisk().GetInt(GameApp::FIRST_LAUNCH, -1), 0);
    EXPECT_EQ(settingsOnDisk().GetInt(Splash::VIDEO_WATCHED3), 1);
}

TEST_F(Startup, AQuitWhileInTheBackgroundPausesOnlyOnce) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    int pauses = 0;
    const PauseEvent::Id id = Shell::OnApplicationPaused().subscribe([&](bool p) { pauses += p ? 1 : 0; });
    // Minimising already delivers the pause, so the quit that follows finds the game paused and
    // must not raise it again.
    synthetic::minimise();
    frame();
    synthetic::quit();
    frame();
    Shell::OnApplicationPaused().unsubscribe(id);
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(GameApp::existing()->isQuitting);
}

TEST_F(Startup, TheStartDeepLinkIsLoggedCleanAndLowMemoryReportedOnce) {
    // The line break is dropped from the logged address, so the text after it stays on the same
    // log line and cannot pass for an entry of its own.
    GameApp::setStartDeepLink("varnholt://open?level=3\r\n[error] forged");
    int released = 0;
    startupHooks().releaseCaches = [&] { ++released; };
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(linesWith(log, "onDeepLink varnholt://open?level=3[error] forged"), 1u);
    synthetic::lowMemory();
    frame();
    // The second warning releases the caches again but adds no log line. Comparing the whole list
    // of errors also shows that nothing else logged one.
    synthetic::lowMemory();
    frame();
    EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{"onLowMemory"});
    EXPECT_EQ(released, 2);
    startupHooks() = {};
}

TEST(DeepLinkForLog, DropsControlCharactersAndCutsAtACharacterBoundary) {
    const std::string cyr = "\xD0\xB6";  // one two-byte character
    // The limit is 256 bytes, not characters. With 255 letters the two-byte character would end at
    // 257, so it is dropped whole and 255 bytes remain; with 254 it ends exactly at 256 and stays.
    const struct {
        const char* name;
        std::string address;
        std::string logged;
    } cases[] = {
        {"plain", "varnholt://x", "varnholt://x"},
        {"control characters", std::string("a\x01\x1f\x7f\tb\nc", 8), "abc"},
        {"long", std::string(300, 'a'), std::string(256, 'a')},
        {"long, cut inside a character", std::string(255, 'a') + cyr + "zz", std::string(255, 'a')},
        {"long, a character just fits", std::string(254, 'a') + cyr + "zz", std::string(254, 'a') + cyr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameApp::deepLinkForLog(c.address), c.logged);
    }
}

}  // namespace
}  // namespace vh
