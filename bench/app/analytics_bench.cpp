// The cost of one analytics event handed to the four back-ends of a run (three SDK stand-ins and
// the own server's queue), and of writing the own server's queue file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/own_analytics.h"
#include "engine/engine.h"
#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// A test platform whose backend base is a loopback port nothing listens on: the queue fills and
// nothing is sent (the clock never moves).
struct AnalyticsRun {
    AnalyticsRun() {
        Log::setConsoleLevel(LogLevel::Error);
        AppConfig config;
        config.backendBaseUrl = "http://127.0.0.1:9";
        platform().setAppConfig(config);
        DeviceIdentity device;
        device.installId = "0123456789abcdef0123456789abcdef";
        platform().setDevice(device);
        backends = makeAnalyticsBackends(engine);
        Analytics::Init(backends);
        own = std::static_pointer_cast<OwnAnalyticsImplementation>(backends.back());
    }
    ~AnalyticsRun() { Log::setConsoleLevel(LogLevel::Info); }

    ScopedPlatform scoped;
    Engine engine{makeBackend({BackendKind::Null, 64, 64, "bench"})};
    std::vector<std::shared_ptr<IAnalyticsImplementation>> backends;
    std::shared_ptr<OwnAnalyticsImplementation> own;
};

void BM_CustomToFourBackEnds(benchmark::State& state) {
    AnalyticsRun run;
    int64_t n = 0;
    for (auto _ : state) {
        Analytics::Custom("store_gold", "item", "plates_3", "gold", "30", "value", "3");
        if (++n % 4096 == 0) {
            for (size_t i = 0; i + 1 < run.backends.size(); ++i)
                dynamic_cast<SdkRecorder&>(*run.backends[i]).clear();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CustomToFourBackEnds);

// One changed queue of range(0) messages written through the safe write.
void BM_PersistQueue(benchmark::State& state) {
    AnalyticsRun run;
    const auto size = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i + 1 < size; ++i)
        run.own->Custom("timer", "time", std::to_string(i), "session_n", "1", std::nullopt, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        run.own->Custom("timer", "time", "1", "session_n", "1", std::nullopt, std::nullopt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run.own->persist());
    }
    state.counters["messages"] = static_cast<double>(run.own->queue().size());
}
BENCHMARK(BM_PersistQueue)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
