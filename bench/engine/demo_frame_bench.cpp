// Frame time of the demo scene on the software renderer (offscreen target, 540 x 960): the
// update half of a frame (clock, callbacks, routines, destroys) and the draw half apart.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/support/demo_scene.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace {

struct DemoSetup {
    vh::ScopedPlatform platform;
    vh::Engine engine{vh::makeBackend({vh::BackendKind::Offscreen, 540, 960, "bench"})};
    vh::DemoScene demo;
    explicit DemoSetup(int sprites) : demo(engine, sprites) {
        for (int i = 0; i < 20; ++i) engine.runFrame(1.0 / 50);  // warm: atlas uploaded, pool filled
    }
};

void BM_DemoUpdate(benchmark::State& state) {
    DemoSetup s(static_cast<int>(state.range(0)));
    // Nothing in the update depends on the frame having been drawn, so the draw is left out.
    for (auto _ : state) s.engine.update(1.0 / 50);
    state.counters["objects"] = static_cast<double>(s.engine.scene().objectCount());
}

void BM_DemoDraw(benchmark::State& state) {
    DemoSetup s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.engine.update(1.0 / 50);
        state.ResumeTiming();
        s.engine.render();  // the software renderer finishes its work in the frame's present
    }
    state.counters["objects"] = static_cast<double>(s.engine.scene().objectCount());
}

BENCHMARK(BM_DemoUpdate)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoDraw)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vh::Log::setConsoleLevel(vh::LogLevel::Error);  // the demo's placeholder warns once per scene
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
