// The log upload against a loopback server: error lines one second late, the back-off that makes
// reports travel together, save before log, failures that say so, pending texts that go once and
// only once, and a waiting upload that outlives the scene's objects. Real time is driven by hand;
// the requests are real.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/log_reporter.h"
#include "app/log_upload.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "screens/states.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"
#include "support/level_harness.h"
#include "support/loopback_server.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::RecordedRequest;
using test::ScriptedReply;

// Runs a Null back-end engine against a real loopback server, with the wall clock set by hand
// through now.
struct LogUploadTest : ::testing::Test {
    ScopedPlatform scoped;
    LoopbackServer server;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    // Real time in seconds; log lines carry it in milliseconds, so a line logged at 100.0 starts
    // with 100000.
    double now = 100.0;
    // Read through the lambda given to the uploader when it asks, so a test may change it after
    // SetUp; nullopt means there is no save to send.
    std::optional<std::string> save;
    std::shared_ptr<LogUploader> uploader;

    void SetUp() override {
        ASSERT_TRUE(server.running());
        setRealTimeSource([this] { return now; });
        Dev::LogTracer::start();
        Dev::LogTracer::clearForTesting();
        useServer(server.url());
        DeviceIdentity device;
        device.installId = "0123456789abcdef0123456789abcdef";
        device.appVersion = "1.4.2";
        device.operatingSystem = "Linux 6.1.0";
        platform().setDevice(device);
        uploader = installLogUpload(engine, [this] { return save; });
    }
    // The time source holds a pointer to this fixture, and captureLog is static: both would
    // outlast the test, the second even when an assertion ended it with the capture off.
    void TearDown() override {
        setRealTimeSource(nullptr);
        Dev::LogTracer::captureLog = true;
    }

    // Replaces the whole AppConfig, so the other settings fall back to their defaults. An uploader
    // already installed uses the new address for its next upload, and an empty base stands for no
    // server.
    static void useServer(const std::string& base) {
        AppConfig config;
        config.backendBaseUrl = base;
        platform().setAppConfig(config);
    }

    // Frames with a little wall time each, as real ones have, until the condition holds.
    template <typename F>
    bool framesUntil(F done, std::chrono::seconds limit = 10s) {
        // The limit runs on the steady clock, as the hand-driven now stands still here and would
        // never end a wait whose condition fails to come true.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit) return false;
            engine.runFrame(0.02);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Frames long enough for anything already under way to reach the server.
    void settle() {
        // Sixty frames make 1.2 s of engine time and at least 60 ms of wall time, while now does
        // not move. A delay of one second counted in frames would run out here; one counted in
        // real time does not.
        for (int i = 0; i < 60; ++i) {
            engine.runFrame(0.02);
            std::this_thread::sleep_for(1ms);
        }
    }
    bool uploadsReach(size_t n) {
        return framesUntil([&] { return server.requestCount() >= n; });
    }
    // Moves real time on and runs a frame.
    void at(double seconds) {
        now = seconds;
        engine.runFrame(0.02);
    }
    std::vector<RecordedRequest> uploads() const { return server.requests(); }
};

// Logged at 100.0, the error is due at 101.0. Settling at 100.0 and again at 100.99 shows that
// frames alone do not bring it forward, and the exact count after 101.0 that it goes once.
TEST_F(LogUploadTest, AnErrorLineIsUploadedOneSecondLaterWithItsCleanedText) {
    DeviceIdentity device = platform().device();
    // A line break in the model would start a header of its own if it were copied as it is. The
    // header drops CR and LF and gives deskInjected: 1, while the body keeps them.
    device.model = "desk\r\nInjected: 1";
    platform().setDevice(device);

    Log::error("can't parse config {\"interstitial\":");
    settle();
    at(100.99);
    settle();
    EXPECT_EQ(server.requestCount(), 0u);

    at(101.0);
    ASSERT_TRUE(uploadsReach(1));
    settle();
    const std::vector<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    const RecordedRequest& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/log/upload");
    EXPECT_EQ(r.header("err"), "cant parse config interstitial");
    EXPECT_EQ(r.header("deviceID"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(r.header("version"), "1.4.2");
    EXPECT_EQ(r.header("os"), "Linux 6.1.0");
    EXPECT_EQ(r.header("model"), "deskInjected: 1");
    EXPECT_FALSE(r.header("Injected"));
    EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r.body.rfind("version: 1.4.2\ndevice id: 0123456789abcdef0123456789abcdef\n"
                           "system info: desk\r\nInjected: 1 PC Linux 6.1.0\n",
                           0),
              0u)
        << r.body;
    EXPECT_NE(r.body.find("\n100000: can't parse config {\"interstitial\":\n"), std::string::npos);
    EXPECT_EQ(r.body.back(), '\n');
}

// e0 is logged at 100 and sent at 101, which holds the next upload until 103. e1 to e3 come at
// 101.5 and have waited their second by 102.5, so at 102.6 they are ready but still held, and at
// 103 they leave in one request.
TEST_F(LogUploadTest, ReportsInsideTheBackOffWindowTravelTogetherAndOnlyUnsentTextsGoAgain) {
    const struct {
        const char* name;
        int firstStatus;
        const char* secondErr;
    } cases[] = {
        {"the first upload succeeded: its text is not sent again", 200, "e1,e2,e3"},
        {"the first upload failed: its text goes with the next", 500, "e0,e1,e2,e3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer own;
        useServer(own.url());
        own.script("POST", "/log/upload",
                   {ScriptedReply::of(c.firstStatus, "1"), ScriptedReply::of(200, "2")});
        // Each case runs on a fresh uploader, as a fresh process would.
        platform().setErrors(std::make_shared<RecordingErrorReporter>());
        uploader = installLogUpload(engine, [this] { return save; });
        now = 100.0;

        Log::error("e0");
        at(101.0);
        ASSERT_TRUE(framesUntil([&] { return own.requestCount() >= 1; }));
        settle();
        // The first upload was at 101: the next may go at 103.
        at(101.5);
        Log::error("e1");
        Log::error("e2");
        Log::error("e3");
        at(102.6);
        settle();
        EXPECT_TRUE(uploader->uploadScheduled());
        at(102.99);
        settle();
        EXPECT_EQ(own.requestCount(), 1u);

        at(103.0);
        ASSERT_TRUE(framesUntil([&] { return own.requestCount() >= 2; }));
        at(200.0);
        settle();
        const std::vector<RecordedRequest> sent = own.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].header("err"), "e0");
        // A text leaves the pending list only when its upload succeeds: after the 500, e0 is still
        // there and stands before the newer ones.
        EXPECT_EQ(sent[1].header("err"), c.secondErr);
        EXPECT_EQ(uploader->pendingErrors(), "");
        // Four texts were logged, but the count follows the two uploads, whether or not the first
        // succeeded.
        EXPECT_EQ(uploader->errorsCount(), 2);
    }
}

// No call moves now here: a direct report skips the one-second delay that a logged error line has.
TEST_F(LogUploadTest, GameCodesOwnReportGoesOutAtOnce) {
    LogReporter::sendError("obstacle not found");
    ASSERT_TRUE(uploadsReach(1));
    EXPECT_EQ(uploads()[0].header("err"), "obstacle not found");
}

// The id handed back comes from the reply to the log, the last request: 2 when a save went before
// it, 1 when the log went alone.
TEST_F(LogUploadTest, SaveAndLogSendTheSaveFirstThenTheLog) {
    PlayerSave record;
    record.version = PlayerSave::SAVE_VERSION;
    record.spawnWeedSecondsLeft = 41;
    const struct {
        const char* name;
        std::optional<std::string> save;
        const char* logId;
    } cases[] = {
        {"with a save", record.ToJson(true), "2"},
        {"without a save", std::nullopt, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer own;
        useServer(own.url());
        save = c.save;
        Log::info("a captured line");
        std::optional<std::pair<bool, std::string>> done;
        LogReporter::SEND_SAVE_AND_LOG(std::string("menu: \"help\""),
                                       [&](bool ok, const std::string& id) { done.emplace(ok, id); });
        ASSERT_TRUE(framesUntil([&] { return done.has_value(); }));
        EXPECT_EQ(*done, std::make_pair(true, std::string(c.logId)));
        EXPECT_EQ(uploader->runningJoins(), 0u);

        const std::vector<RecordedRequest> sent = own.requests();
        ASSERT_EQ(sent.size(), c.save ? 2u : 1u);
        if (c.save) {
            // The save travels as it was given plus one line break, and still parses with that
            // line break at its end.
            EXPECT_EQ(sent[0].body, *c.save + "\n");
            EXPECT_FALSE(sent[0].header("err"));
            const auto parsed = PlayerSave::FromJson(sent[0].body, nullptr);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->spawnWeedSecondsLeft, 41);
        }
        const RecordedRequest& log = sent.back();
        EXPECT_EQ(log.header("err"), "menu help");
        EXPECT_EQ(log.body.rfind("version: 1.4.2\n", 0), 0u);
        EXPECT_NE(log.body.find(": a captured line\n"), std::string::npos);
    }
}

// The id in the server's reply reaches a label and the support mail: its control characters go,
// its text stays.
TEST_F(LogUploadTest, TheLogIdOfTheReplyKeepsOnlyItsPrintableText) {
    // Only the escape byte goes from the start of the second reply's [2J; the rest is printable
    // and stays. The last id is split into two literals because a hex escape takes every hex digit
    // that follows, and the 7 would be read as part of \xb6.
    const struct {
        const char* name;
        std::string reply;
        std::string id;
    } cases[] = {
        {"a plain id", "  4711\n", "4711"},
        {"control characters inside", "47\r\n\x1b[2J11\x7f\x07", "47[2J11"},
        {"letters of other scripts stay", "id-\xd0\xb6\t7",
         "id-\xd0\xb6"
         "7"},
    };
    save = std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer own;
        useServer(own.url());
        own.script("POST", "/log/upload", {ScriptedReply::of(200, c.reply)});
        std::optional<std::pair<bool, std::string>> done;
        LogReporter::SEND_SAVE_AND_LOG(std::nullopt,
                                       [&](bool ok, const std::string& id) { done.emplace(ok, id); });
        ASSERT_TRUE(framesUntil([&] { return done.has_value(); }));
        EXPECT_EQ(*done, std::make_pair(true, c.id));
    }
}

// Both ways to fail still run the callback, with false and the text error where the id would be,
// so a caller is not left waiting.
TEST_F(LogUploadTest, AFailedUploadCompletesWithFalseAndError) {
    const struct {
        const char* name;
        std::string base;
    } cases[] = {
        {"server down", "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort())},
        {"no server configured", ""},
    };
    save = "{}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useServer(c.base);
        std::optional<std::pair<bool, std::string>> done;
        LogReporter::SEND_SAVE_AND_LOG(std::nullopt,
                                       [&](bool ok, const std::string& id) { done.emplace(ok, id); });
        if (c.base.empty()) {
            EXPECT_EQ(uploader->runningJoins(), 0u);  // nothing is even joined
        }
        ASSERT_TRUE(framesUntil([&] { return done.has_value(); }));
        EXPECT_EQ(*done, std::make_pair(false, std::string("error")));
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// The first upload at 101 puts the next at 103. The second error, logged at 101.2, is past its
// delay at 102.3 and waits for the back-off alone when the scene is torn down.
TEST_F(LogUploadTest, AWaitingUploadOutlivesTheScenesObjectsAndTheTeardownIsNotCaptured) {
    GameObject* screen = engine.scene().create("MapWindow");
    engine.scene().create("Canvas", screen);
    Log::error("before reload");
    at(101.0);
    ASSERT_TRUE(uploadsReach(1));
    at(101.2);
    Log::error("pending across the reload");
    at(102.3);
    settle();
    ASSERT_TRUE(uploader->uploadScheduled());

    // What the full reload does to everything the scene holds.
    pauseLogCapture();
    // Capture is off from here until the settling frames have run, so lines written while the
    // objects go are left out along with this one.
    Log::info("teardown line");
    // The waiting upload must not be one of the scene's routines, which end here; it runs on the
    // dispatcher's, as the next test shows by stopping those.
    engine.scene().routines().stopAll();
    const std::vector<GameObject*> roots = engine.scene().roots();
    for (GameObject* o : roots) engine.scene().destroy(o);
    settle();
    resumeLogCapture();
    engine.scene().create("MapWindow");

    Log::error("after reload");
    at(103.0);
    ASSERT_TRUE(uploadsReach(2));
    settle();
    const std::vector<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("err"), "before reload");
    EXPECT_EQ(sent[1].header("err"), "pending across the reload");
    // The line logged after the reload is on its one-second way; it goes with the upload after.
    at(107.0);
    ASSERT_TRUE(uploadsReach(3));
    EXPECT_EQ(uploads()[2].header("err"), "after reload");
    EXPECT_EQ(sent[1].body.find("teardown line"), std::string::npos);
    EXPECT_NE(sent[1].body.find(": pending across the reload\n"), std::string::npos);
}

// e2 is reported at 101.5 and waits for 103. Stopping the dispatcher's routines ends that wait
// without an upload, but e2 stays pending and goes with the next report.
TEST_F(LogUploadTest, ADroppedWaitingUploadNoLongerHoldsBackLaterReports) {
    Log::error("e1");
    at(101.0);
    ASSERT_TRUE(uploadsReach(1));
    at(101.5);
    LogReporter::sendError("e2");
    settle();
    ASSERT_TRUE(uploader->uploadScheduled());

    // The host's routines end without running (as they would if the engine stopped them).
    engine.dispatcher().routines().stopAll();
    // The flag has to clear when the routine is dropped, not only when it finishes; otherwise e3
    // would rely on a waiting upload that is gone.
    EXPECT_FALSE(uploader->uploadScheduled());

    at(103.0);
    LogReporter::sendError("e3");
    ASSERT_TRUE(uploadsReach(2));
    EXPECT_EQ(uploads()[1].header("err"), "e2,e3");
}

// Two texts and their comma take 6001 bytes and fit; a third makes 9002 and does not. Adding c
// therefore drops a, and adding d drops b, which gives two warnings of one text each.
TEST_F(LogUploadTest, PendingTextsAreCappedWithTheOldestDroppedFirst) {
    useServer("");  // every upload fails, so every text stays pending
    LogCapture capture;
    const std::string a(3000, 'a'), b(3000, 'b'), c(3000, 'c'), d(3000, 'd');
    for (const std::string* text : {&a, &b, &c, &d}) LogReporter::sendError(*text);
    settle();
    EXPECT_EQ(uploader->pendingErrors(), c + "," + d);
    EXPECT_EQ(capture.count(LogLevel::Warning), 2u);
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "log upload: 1 older error texts dropped"));

    // A single text longer than the cap pushes out everything older and is itself cut to
    // kMaxPendingBytes, so the limit holds at once, before a frame has run.
    LogReporter::sendError(std::string(LogUploader::kMaxPendingBytes + 100, 'e'));
    EXPECT_EQ(uploader->pendingErrors(), std::string(LogUploader::kMaxPendingBytes, 'e'));
}

TEST(LogUploadSave, TheSaveIsSentOnlyOnceTheScreenStackIsUpAndThenPrettyPrinted) {
    test::LevelHarness level;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    Tweens tweens;
    presentation::RecordingSound sound;
    presentation::ScopedViewServices services{engine, tweens, sound};
    // SaveStore and States outlive a test, so both are reset before and after; there must be no
    // text until States::Instance() has made the stack.
    SaveStore::resetForTesting();
    States::reset();
    EXPECT_FALSE(currentSaveText());

    States::Instance();
    const std::optional<std::string> text = currentSaveText();
    ASSERT_TRUE(text);
    const std::shared_ptr<PlayerSave> parsed = PlayerSave::FromJson(*text, nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, *SaveStore::getLastSave());
    EXPECT_NE(text->find("\n  \""), std::string::npos) << "indented";
    States::reset();
    SaveStore::resetForTesting();
}

// A text over 1024 bytes is cut to 1023, then cleaned, then cut to 500. In the first case 1000
// dots, abc and 20 z make up the 1023 kept. With 1021 dots before abcd only ab survives, while at
// 1024 in all nothing is cut. Spaces are not trimmed, so the last case keeps its leading one.
TEST(LogUploadHeader, TheErrTextIsCutCleanedAndCutAgain) {
    const struct {
        const char* name;
        std::string err;
        std::string header;
    } cases[] = {
        {"2000 characters are cut to 1023 before cleaning",
         std::string(1000, '.') + "abc" + std::string(997, 'z'), "abc" + std::string(20, 'z')},
        {"1024 characters are not cut", std::string(1020, '.') + "abcd", "abcd"},
        {"1025 characters are", std::string(1021, '.') + "abcd", "ab"},
        {"punctuation alone gives an empty header", "!?.;:'\"()[]{}-_/\\\r\n\t", ""},
        {"a cleaned text over 500 is cut to 500", std::string(600, 'a'), std::string(500, 'a')},
        {"letters, digits, space and comma stay", "Opened station Ship1, level 3",
         "Opened station Ship1, level 3"},
        {"other scripts are dropped", "\xd0\xbe\xd1\x88\xd0\xb8\xd0\xb1\xd0\xba\xd0\xb0 x", " x"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanErrorHeader(c.err), c.header) << c.name;
}

TEST(LogUploadHeader, TimeCheaterLineOnlyForANonZeroValue) {
    DeviceIdentity device;
    device.installId = "id";
    device.appVersion = "1.0";
    device.operatingSystem = "Linux 6";
    // The device names no model, so the line says desktop in its place.
    const std::vector<std::string> plain{"version: 1.0", "device id: id", "system info: desktop PC Linux 6"};
    const struct {
        const char* name;
        std::optional<int> stored;
        std::vector<std::string> extra;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"zero", 0, {}},
        {"set", 7, {"TIME_CHEATER:7"}},
        {"negative", -2, {"TIME_CHEATER:-2"}},
    };
    for (const auto& c : cases) {
        // A new store for each case, so that absent really means the key was never set.
        SettingsStore settings;
        if (c.stored) settings.SetInt("TIME_CHEATER", *c.stored);
        std::vector<std::string> expected = plain;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(logHeaderLines(device, settings), expected) << c.name;
    }
}

}  // namespace
}  // namespace vh
