// What the log capture costs the game: one captured line (plain, and with the stack line that
// follows a warning), the main thread's copy of a full ring for an upload, and the background
// join of that copy into the upload text (whose size is reported).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/log_reporter.h"
#include "platform/device_identity.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/settings_store.h"

namespace vh {
namespace {

// Takes the lines from the console, so only the capture is measured.
class QuietSink : public LogSink {
  public:
    void write(LogLevel, std::string_view) override {}
};

// A full ring of lines of the length the game's own lines have.
void fillRing() {
    Dev::LogTracer::start();
    for (size_t i = 0; i < Dev::LogTracer::kMaxLines; ++i) {
        Dev::LogTracer::add("building view created for OreConverter3 at (" + std::to_string(i % 40) + ", " +
                                std::to_string(i % 17) + "), queue 12",
                            true);
    }
}

void BM_CapturePlainLine(benchmark::State& state) {
    QuietSink quiet;
    LogSink* previous = Log::setSink(&quiet);
    fillRing();
    const std::string text = "Analytics. Event: research_bought id Engineers1 level 4";
    for (auto _ : state) Log::info(text);
    Log::setSink(previous);
}
BENCHMARK(BM_CapturePlainLine);

void BM_CaptureWarningWithStackLine(benchmark::State& state) {
    QuietSink quiet;
    LogSink* previous = Log::setSink(&quiet);
    fillRing();
    const std::string text = "sound clip not found: Sounds/collect_big";
    for (auto _ : state) Log::warning(text);
    Log::setSink(previous);
}
BENCHMARK(BM_CaptureWarningWithStackLine);

// The main thread's share of an upload: the copy of the ring handed to the join.
void BM_CopyFullRing(benchmark::State& state) {
    fillRing();
    for (auto _ : state) {
        std::vector<std::string> copy = Dev::LogTracer::logData();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyFullRing)->Unit(benchmark::kMillisecond);

void BM_JoinFullRing(benchmark::State& state) {
    fillRing();
    DeviceIdentity device;
    device.installId = "0123456789abcdef0123456789abcdef";
    device.appVersion = "1.4.2";
    device.operatingSystem = "Linux 6.1.0-13-amd64";
    const std::vector<std::string> header = logHeaderLines(device, SettingsStore());
    const std::vector<std::string> copy = Dev::LogTracer::logData();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = joinUploadText(&header, copy);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["upload_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JoinFullRing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
