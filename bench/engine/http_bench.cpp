// What the network costs a frame: pump() with nothing in flight (every frame of the game pays
// it), pump() with ten requests waiting on the server, and the longest engine frame while a
// routine waits two seconds for a reply (no frame may wait for it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/http_await.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vh::test::LoopbackServer;
using vh::test::ScriptedReply;

void BM_PumpNothingInFlight(benchmark::State& state) {
    vh::HttpClient client;
    for (auto _ : state) client.pump();
}
BENCHMARK(BM_PumpNothingInFlight);

void BM_PumpTenInFlight(benchmark::State& state) {
    LoopbackServer server;
    ScriptedReply held = ScriptedReply::of(200, "late");
    held.delay = 120s;  // cut short when the server stops
    server.script("GET", "/held", {held});
    vh::HttpClient client;
    for (int i = 0; i < 10; ++i) client.send(vh::HttpRequest::get(server.url() + "/held"), {});
    // Measured once all ten are connected and waiting for their replies.
    const auto start = Clock::now();
    while (server.requestCount() < 10 && Clock::now() - start < 10s) {
        client.pump();
        std::this_thread::sleep_for(1ms);
    }
    if (server.requestCount() < 10) state.SkipWithError("the requests did not reach the server");
    for (auto _ : state) client.pump();
    state.counters["in_flight"] = static_cast<double>(client.pending());
}
BENCHMARK(BM_PumpTenInFlight);

vh::Routine await(vh::HttpClient& http, std::string url, std::optional<vh::HttpResult>& out) {
    out = co_await vh::awaitHttp(http, vh::HttpRequest::get(std::move(url)));
}

void BM_LongestFrameWhileAReplyIsDelayed(benchmark::State& state) {
    vh::ScopedPlatform platform;
    LoopbackServer server;
    ScriptedReply delayed = ScriptedReply::of(200, "{}", "application/json");
    delayed.delay = 2s;
    server.script("GET", "/kw/config/config.json", {delayed});
    vh::Engine engine(vh::makeBackend({vh::BackendKind::Null, 540, 960, "bench"}));
    for (auto _ : state) {
        std::optional<vh::HttpResult> result;
        vh::GameObject* host = engine.scene().create("loader");
        engine.scene().routines().start(
            *host, await(vh::platform().http(), server.url() + "/kw/config/config.json?timestamp=1", result));
        double longest = 0;
        double total = 0;
        int frames = 0;
        const auto waitStart = Clock::now();
        while (!result && Clock::now() - waitStart < 10s) {
            const auto t0 = Clock::now();
            engine.runFrame(1.0 / 60);
            const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
            longest = std::max(longest, spent);
            total += spent;
            ++frames;
            // Paced like the window's frames, so the wait is spread over real frames.
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
        const double waited = std::chrono::duration<double>(Clock::now() - waitStart).count();
        if (!result || !result->ok()) state.SkipWithError("the delayed reply did not arrive");
        state.counters["longest_frame_ms"] = longest * 1000;
        state.counters["mean_frame_ms"] = frames ? total * 1000 / frames : 0;
        state.counters["frames"] = frames;
        state.counters["waited_s"] = waited;
        engine.scene().destroyNow(host);
    }
}
BENCHMARK(BM_LongestFrameWhileAReplyIsDelayed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
