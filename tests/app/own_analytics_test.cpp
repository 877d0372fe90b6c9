/*
 * Runs the client that posts analytics messages to the game's own server over real HTTP to a
 * loopback server, while a manual clock supplies the time, so waits of up to 32 s pass at once. A
 * test calls start() with a server address, queues messages, and then alternates advance(), which
 * moves the clock and runs the frame that may send, with settle(), which runs frames until the
 * reply has been taken. settle() must come before the next advance(), because advance() reports
 * any request still pending as sent. The tests then compare the requests the server recorded with
 * the messages left in the client's queue.
 */
#include "app/own_analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

// The expected bodies below spell this id out again, so the two must change together.
constexpr const char* kInstallId = "0123456789abcdef0123456789abcdef";
const std::string kEventPath = "/analytics/event";

// An address on which nobody listens, for tests that need a configured server but no delivery.
std::string closedServer() {
    return "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
}

// The own server's client on a test platform: a manual clock (at a time whose millisecond part is
// 123), a known install id and a real engine whose frames carry the loop. The HTTP is real.
class OwnRun {
  public:
    OwnRun() {
        auto clock = std::make_shared<ManualClock>();
        // The byte test moves the clock in whole steps of 3 s, so the millisecond part stays at
        // 123, the value of "tm" in its expected bodies.
        clock->setTicks(clock->utcTicks() + 123 * kTicksPerMillisecond);
        // advance() needs the concrete clock type; the shared pointer given to the platform keeps
        // the object alive behind this raw one.
        clock_ = clock.get();
        platform().setClock(clock);
        DeviceIdentity device;
        device.installId = kInstallId;
        platform().setDevice(device);
    }

    // A client for the server at base, registered as the only back-end.
    void start(const std::string& base) {
        // The client is constructed from the engine alone, so the address has to be in the
        // platform's configuration by then.
        AppConfig config;
        config.backendBaseUrl = base;
        platform().setAppConfig(config);
        // The restart test calls start() twice; clearing first keeps the earlier client from being
        // registered beside the new one.
        platform().analytics().clear();
        own = std::make_shared<OwnAnalyticsImplementation>(engine);
        Analytics::Init({own});
    }

    void frame() { engine.update(0.02); }
    // Frames until no request is pending (giving the loopback server real time to answer), then
    // one more, in which the loop has taken the result.
    void settle() {
        // 5000 rounds with a 1 ms sleep give the server at least 5 s of real time before the test
        // fails. With nothing pending, two frames run and it returns.
        for (int i = 0; i < 5000; ++i) {
            frame();
            if (platform().http().pending() == 0) {
                frame();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the request never completed";
    }
    // Moves the manual clock and runs one frame; true when that frame sent a request.
    bool advance(double seconds) {
        // The clock moves before the frame, so the frame already sees the new time and a wait that
        // ends exactly now counts as over.
        clock_->advanceSeconds(seconds);
        frame();
        return platform().http().pending() > 0;
    }

    // Members are built in this order and before the constructor body: the test platform exists
    // before the engine and outlives it, and the clock is replaced when the engine is already
    // there.
    ScopedPlatform scoped;
    ManualClock* clock_ = nullptr;
    Engine engine{makeBackend({BackendKind::Null, 64, 64, "analytics"})};
    std::shared_ptr<OwnAnalyticsImplementation> own;
};

TEST(OwnAnalytics, MessagesArriveInOrderAsExactBytes) {
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    OwnRun run;
    run.start(server.url());
    ASSERT_NE(run.own->host(), nullptr);
    EXPECT_EQ(run.own->host()->name(), "OwnAnalytics");
    EXPECT_EQ(run.own->host()->parent(), &run.engine.dispatcher().host()) << "outside every scene load";

    // Stored before all three messages, yet only new_session is expected to carry it; the other
    // two have an empty "attr".
    platform().settings().SetString(kAttributionDataKey, R"({"install_type":"Organic"})");
    Analytics::Custom("rv_start", "placement", "STORE", "delay", "0");
    Analytics::Custom("new_session", "platform", "desktop", "version", "test");
    // p1 has no value and v2 has no name, so both incomplete pairs are left out and the list holds
    // just p3 and v3.
    Analytics::Custom("odd", "p1", std::nullopt, std::nullopt, "v2", "p3", "v3");
    // One message leaves per 3 s step, so three messages take three rounds.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(run.advance(3)) << i;
        run.settle();
    }

    const std::vector<test::RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), 3u);
    const std::string id = R"("id":"0123456789abcdef0123456789abcdef")";
    // "data" is a JSON text inside a JSON string, hence the escaped quotes. The comparison is on
    // bytes, so the order of the keys counts too.
    const std::vector<std::string> bodies{
        R"({"data":"{\"v\":[\"placement\",\"STORE\",\"delay\",\"0\"]}","attr":"","tm":123,)" + id +
            R"(,"nm":"rv_start"})",
        R"({"data":"{\"v\":[\"platform\",\"desktop\",\"version\",\"test\"]}","attr":"{\"install_type\":\"Organic\"}","tm":123,)" +
            id + R"(,"nm":"new_session"})",
        R"({"data":"{\"v\":[\"p3\",\"v3\"]}","attr":"","tm":123,)" + id + R"(,"nm":"odd"})",
    };
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].method, "POST");
        EXPECT_EQ(got[i].path, kEventPath);
        EXPECT_EQ(got[i].header("Content-Type"), "application/json");
        EXPECT_EQ(got[i].body, bodies[i]) << i;
    }
    EXPECT_TRUE(run.own->queue().empty());
}

// Five failures wait 2, 4, 8, 16 and 32 s and resend the same message; a success delivers it once,
// lowers the failure count by one and waits 3 s before the next message.
TEST(OwnAnalytics, ServerErrorsBackOffAndRecoveryLowersTheCount) {
    LoopbackServer server;
    // Six replies for seven requests: the last request finds the script used up, and the count
    // falling to 3 at the end shows that it too was answered with a success.
    server.script("POST", kEventPath,
                  {ScriptedReply::of(500), ScriptedReply::of(500), ScriptedReply::of(500),
                   ScriptedReply::of(500), ScriptedReply::of(500), ScriptedReply::of(200)});
    OwnRun run;
    run.start(server.url());
    Analytics::Custom("first");
    Analytics::Custom("second");
    ASSERT_TRUE(run.advance(3));
    run.settle();

    for (const double wait : {2.0, 4.0, 8.0, 16.0, 32.0}) {
        // Stops 1 ms short of the wait and then adds that millisecond, which pins the back-off
        // from both sides.
        EXPECT_FALSE(run.advance(wait - 0.001)) << "sent before " << wait << " s";
        EXPECT_TRUE(run.advance(0.001)) << "not sent after " << wait << " s";
        run.settle();
    }
    // Five failures raised the count to 5 and the one success took it down to 4, not to 0.
    EXPECT_EQ(run.own->errorsCount(), 4);
    ASSERT_EQ(run.own->queue().size(), 1u);
    EXPECT_EQ(run.own->queue().front().nm, "second");

    // The count is still 4 here, but after a success the ordinary 3 s apply and not a back-off.
    EXPECT_FALSE(run.advance(2.999));
    EXPECT_TRUE(run.advance(0.001));
    run.settle();
    const std::vector<test::RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), 7u);
    // Requests 0 to 5 are the six tries of "first", byte for byte the same; request 6 is "second".
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(got[i].body, got[0].body) << i;
    EXPECT_NE(got[6].body.find(R"("nm":"second")"), std::string::npos);
    EXPECT_EQ(run.own->errorsCount(), 3);
}

// A refusal the server would repeat drops the message at once; a busy server is retried.
TEST(OwnAnalytics, ARefusedMessageIsDroppedWithoutBackOff) {
    struct Case {
        int status;
        bool dropped;
    };
    for (const Case c : {Case{404, true}, Case{400, true}, Case{408, false}, Case{429, false}}) {
        LoopbackServer server;
        server.script("POST", kEventPath, {ScriptedReply::of(c.status), ScriptedReply::of(200)});
        OwnRun run;
        run.start(server.url());
        Analytics::Custom("refused");
        Analytics::Custom("next");
        LogCapture log;
        ASSERT_TRUE(run.advance(3));
        run.settle();
        // A dropped message does not count as an error, so the message behind it is not slowed
        // down.
        EXPECT_EQ(run.own->errorsCount(), c.dropped ? 0 : 1) << c.status;
        EXPECT_EQ(run.own->queue().front().nm, c.dropped ? "next" : "refused") << c.status;
        EXPECT_EQ(log.count(LogLevel::Warning), c.dropped ? 1u : 0u) << c.status;
        // The next try comes after the ordinary 3 s, or after the first back-off of 2 s.
        EXPECT_FALSE(run.advance(c.dropped ? 2.999 : 1.999)) << c.status;
        EXPECT_TRUE(run.advance(0.001)) << c.status;
        run.settle();
        // After the second reply, a 200, the dropped case has delivered "next" and holds 0
        // messages; the retried case has delivered "refused" and still holds "next".
        EXPECT_EQ(run.own->queue().size(), 1u - (c.dropped ? 1u : 0u)) << c.status;
    }
}

TEST(OwnAnalytics, AFullQueueDropsTheOldestButNeverTheMessageInFlight) {
    const size_t max = OwnAnalyticsImplementation::kMaxQueue;
    // Queues e<from> to e<from+count-1> on the client directly; no frame runs, so nothing is sent
    // meanwhile.
    const auto fill = [](OwnAnalyticsImplementation& own, size_t from, size_t count) {
        for (size_t i = from; i < from + count; ++i)
            own.Custom("e" + std::to_string(i), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt);
    };
    {
        OwnRun run;
        run.start(closedServer());
        LogCapture log;
        // Two more than fit, with nothing in flight: e0 and e1 go, leaving e2 to e<max+1>.
        fill(*run.own, 0, max + 2);
        ASSERT_EQ(run.own->queue().size(), max);
        EXPECT_EQ(run.own->queue().front().nm, "e2");
        EXPECT_EQ(run.own->queue().back().nm, "e" + std::to_string(max + 1));
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << "one line for the whole overflow";
    }
    {
        LoopbackServer server;
        ScriptedReply slow = ScriptedReply::of(200);
        // The slow reply keeps e0 in flight while the queue is filled behind it.
        slow.delay = std::chrono::milliseconds(300);
        server.script("POST", kEventPath, {slow});
        OwnRun run;
        run.start(server.url());
        fill(*run.own, 0, 1);
        ASSERT_TRUE(run.advance(3));
        // One message plus max more is one too many. The oldest, e0, is in flight, so e1 goes in
        // its place and e2 moves up to second.
        fill(*run.own, 1, max);
        EXPECT_EQ(run.own->queue()[0].nm, "e0");
        EXPECT_EQ(run.own->queue()[1].nm, "e2");
        run.settle();
        EXPECT_EQ(run.own->queue().front().nm, "e2") << "the delivered head went, not another";
        // Once e0 is delivered, e2 to e<max> remain, which is max - 1 messages.
        EXPECT_EQ(run.own->queue().size(), max - 1);
    }
}

// The queue is written on quit and read by the next run, which delivers it in order.
TEST(OwnAnalytics, ARestartDeliversWhatTheLastRunQueued) {
    LoopbackServer server;
    OwnRun run;
    run.start(closedServer());
    Analytics::Custom("one", "p", "1");
    Analytics::Custom("two", "p", "2");
    // Taken now because the second start() replaces the client and its queue.
    const std::vector<std::string> bodies{run.own->queue()[0].body(), run.own->queue()[1].body()};
    run.engine.quit();
    const std::filesystem::path file = platform().dataDir() / OwnAnalyticsImplementation::kQueueFile;
    ASSERT_TRUE(std::filesystem::exists(file));

    // The platform, and with it the data directory, is the same, so the new client finds the file
    // the first one wrote.
    run.start(server.url());
    ASSERT_EQ(run.own->queue().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(run.advance(3)) << i;
        run.settle();
    }
    const std::vector<test::RecordedRequest> got = server.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].body, bodies[0]);
    EXPECT_EQ(got[1].body, bodies[1]);
    // The emptied queue reaches the file within 3 s.
    run.advance(3);
    EXPECT_EQ(test::readFile(file), "[]");
}

TEST(OwnAnalytics, AnUnreadableQueueFileIsSetAsideAndTheQueueStartsEmpty) {
    OwnRun run;
    const std::filesystem::path file = platform().dataDir() / OwnAnalyticsImplementation::kQueueFile;
    // The text lacks its closing brace and would not be a list even with it. It is written before
    // start(), since the queue is read when the client starts.
    test::writeFile(file, R"({"not":"a list")");
    LogCapture log;
    run.start(closedServer());
    EXPECT_TRUE(run.own->queue().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    // The name's ending after the prefix is not fixed, so the files are counted by prefix; exactly
    // one means the bad file was renamed, not deleted.
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(platform().dataDir()))
        if (entry.path().filename().string().starts_with("analytics_queue.json.corrupt-")) ++aside;
    EXPECT_EQ(aside, 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "analytics queue file is unreadable"));
}

TEST(OwnAnalytics, WithoutABackendServerNothingRunsAndNothingIsQueued) {
    OwnRun run;
    // With an empty address the client makes no host object, so no loop runs and 300 s later
    // nothing has been sent.
    run.start("");
    Analytics::Custom("lost");
    EXPECT_EQ(run.own->host(), nullptr);
    EXPECT_TRUE(run.own->queue().empty());
    EXPECT_FALSE(run.advance(300));
}

}  // namespace
}  // namespace vh
