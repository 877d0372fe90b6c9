// The engine's per-frame network and dispatcher work: queued actions run in the next frame on the
// main thread, a routine awaiting a request goes on in the frame its completion is pumped, a
// routine that ends mid-request takes its request with it, and the dispatcher's host outlives
// every object of the scene.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/http_await.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"

namespace vh::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct MainThreadTest : EngineFixture {
    LoopbackServer server;
    HttpClient& http = vh::platform().http();

    // Frames (with a little wall time each, as real frames have) until the condition holds.
    template <typename F>
    bool framesUntil(F done, std::chrono::seconds limit = 10s) {
        const auto start = Clock::now();
        while (!done()) {
            if (Clock::now() - start > limit) return false;
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_F(MainThreadTest, AnActionPostedFromAnotherThreadRunsOnTheMainThreadInTheNextFrame) {
    frame();
    std::optional<std::thread::id> ranOn;
    uint64_t ranInFrame = 0;
    std::thread worker([queue = engine.dispatcher().queue(), &ranOn, &ranInFrame, this] {
        queue->post([&ranOn, &ranInFrame, this] {
            ranOn = std::this_thread::get_id();
            ranInFrame = engine.time().frameCount();
        });
    });
    worker.join();
    const uint64_t before = engine.time().frameCount();
    EXPECT_FALSE(ranOn);
    frame();
    ASSERT_TRUE(ranOn);
    EXPECT_EQ(*ranOn, std::this_thread::get_id());
    EXPECT_EQ(ranInFrame, before + 1);
}

Routine fetch(HttpClient& http, std::string url, std::optional<HttpResult>& out, uint64_t& resumedInFrame,
              const EngineTime& time) {
    out = co_await awaitHttp(http, HttpRequest::get(std::move(url)));
    resumedInFrame = time.frameCount();
}

TEST_F(MainThreadTest, ARoutineAwaitingARequestGoesOnInTheFrameItsCompletionIsPumped) {
    ScriptedReply reply = ScriptedReply::of(200, "{\"v\":1}", "application/json");
    reply.delay = 50ms;  // a few frames pass meanwhile
    server.script("GET", "/kw/config/config.json", {reply});
    GameObject* host = scene.create("loader");
    std::optional<HttpResult> result;
    uint64_t resumedInFrame = 0;
    scene.routines().start(*host, fetch(http, server.url() + "/kw/config/config.json?timestamp=1", result,
                                        resumedInFrame, engine.time()));
    EXPECT_EQ(http.pending(), 1u);

    uint64_t completedInFrame = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (http.pending() == 0 && completedInFrame == 0) completedInFrame = engine.time().frameCount();
        return result.has_value();
    }));
    EXPECT_GT(completedInFrame, 2u);
    EXPECT_EQ(resumedInFrame, completedInFrame);
    EXPECT_TRUE(result->ok());
    EXPECT_EQ(result->body, "{\"v\":1}");
}

Routine fetchThenMark(HttpClient& http, std::string url, bool& continued) {
    co_await awaitHttp(http, HttpRequest::get(std::move(url)));
    continued = true;
}

TEST_F(MainThreadTest, ARoutineThatEndsMidRequestCancelsItAndNeverContinues) {
    ScriptedReply slow = ScriptedReply::of(200, "late");
    slow.delay = 300ms;
    server.script("GET", "/slow", {slow});
    for (const bool destroyHost : {true, false}) {
        const size_t before = server.requestCount();
        GameObject* host = scene.create("doomed");
        bool continued = false;
        const RoutineHandle h =
            scene.routines().start(*host, fetchThenMark(http, server.url() + "/slow", continued));
        ASSERT_TRUE(framesUntil([&] { return server.requestCount() > before; }));
        if (destroyHost) {
            scene.destroyNow(host);  // as a full reload does
        } else {
            scene.routines().stop(h);
        }
        frame();  // the cancellation is delivered
        EXPECT_EQ(http.pending(), 0u);
        // Past the moment the reply would have come.
        const auto until = Clock::now() + 500ms;
        framesUntil([&] { return Clock::now() > until; });
        EXPECT_FALSE(continued) << (destroyHost ? "destroyed host" : "stopped routine");
        if (!destroyHost) scene.destroyNow(host);
    }
}

Routine fetchForEver(HttpClient& http, std::string url, int& done) {
    for (;;) {
        const HttpResult r = co_await awaitHttp(http, HttpRequest::get(url));
        if (r.ok()) ++done;
        co_await waitSeconds(0.01);
    }
}

TEST_F(MainThreadTest, TheDispatcherHostsRoutinesThatOutliveEveryObjectOfTheScene) {
    GameObject* level = scene.create("Main");
    scene.create("child", level);
    int done = 0;
    engine.dispatcher().start(fetchForEver(http, server.url() + "/kw/config/config.json", done));
    ASSERT_TRUE(framesUntil([&] { return done >= 1; }));
    // What a full reload does to the scene: every object goes.
    scene.destroyNow(level);
    EXPECT_EQ(scene.objectCount(), 0u);
    ASSERT_TRUE(framesUntil([&] { return done >= 3; }));
    EXPECT_EQ(engine.dispatcher().routines().runningCount(), 1u);
}

}  // namespace
}  // namespace vh::test
