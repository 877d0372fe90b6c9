// The flow field of the developer's scene: the whole demo sequence on its 30 x 100 grid (three
// runs with gaps opened and closed between them), as the scene runs it once.
#include <benchmark/benchmark.h>

#include "devtools/test_scenes.h"
#include "platform/log.h"

namespace {

void BM_FlowFieldDemoSequence(benchmark::State& state) {
    // The sequence logs its own time; the lines are kept out of the output.
    vh::LogCapture quiet(false, vh::LogLevel::Error);
    vh::FlowFieldTest field;
    for (auto _ : state) benchmark::DoNotOptimize(field.drawSequence().data());
}
BENCHMARK(BM_FlowFieldDemoSequence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
