// What a sound costs the frame: a flat play of a cached clip on an idle source (which must not
// allocate), a positioned play, and a frame of the engine with the music playlist running. The
// device is the null one with its recording off, so the figures are the service's own; each play
// is timed with the device update that ends it (a loop over the pool's few sources).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "platform/audio_backend.h"
#include "presentation/sound_manager.h"
#include "support/allocation_count.h"
#include "support/level_harness.h"

namespace {

using vh::presentation::SoundManager2;

struct SoundBench {
    vh::test::LevelHarness level;
    vh::Engine engine{vh::makeBackend({vh::BackendKind::Null, 540, 960, "bench"})};
    std::shared_ptr<vh::RecordingAudioBackend> audio = std::make_shared<vh::RecordingAudioBackend>();
    vh::GameObject* target = engine.scene().create("target");

    SoundBench() {
        audio->setRecording(false);
        SoundManager2::attach(engine, audio);
        SoundManager2::init();
        target->setPosition({10, 5, 0});
    }
    ~SoundBench() { SoundManager2::detach(); }
};

void BM_play2dCachedClipIdleSource(benchmark::State& state) {
    SoundBench b;
    SoundManager2::play2d("tab");  // loads and caches the clip, makes the source
    b.audio->update(1.0);
    long before = 0;
    long plays = 0;
    for (auto _ : state) {
        before = vh::bench::allocationCount();
        SoundManager2::play2d("tab");
        plays += vh::bench::allocationCount() - before;
        b.audio->update(1.0);  // the click has ended: its source is idle again
    }
    state.counters["allocations_per_play"] =
        benchmark::Counter(static_cast<double>(plays) / state.iterations());
    state.counters["sources"] = static_cast<double>(SoundManager2::sources2dCount());
}
BENCHMARK(BM_play2dCachedClipIdleSource);

void BM_play3dCachedClipIdleSource(benchmark::State& state) {
    SoundBench b;
    (void)SoundManager2::play3d("destroy_rock2", b.target, 0, 50);
    b.audio->update(5.0);
    long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        benchmark::DoNotOptimize(SoundManager2::play3d("destroy_rock2", b.target, 0, 50));
        allocs += vh::bench::allocationCount() - before;
        b.audio->update(5.0);
    }
    state.counters["allocations_per_play"] =
        benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}
BENCHMARK(BM_play3dCachedClipIdleSource);

// One engine frame of 20 ms, without and with the music playlist (the routine's poll, the fade
// and the device update all run in it).
void BM_engineFrame(benchmark::State& state) {
    SoundBench b;
    if (state.range(0) != 0) SoundManager2::PlayMusicSequence({"music_colony"});
    for (auto _ : state) b.engine.runFrame(0.02);
    state.SetLabel(state.range(0) != 0 ? "music playing" : "no music");
}
BENCHMARK(BM_engineFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
