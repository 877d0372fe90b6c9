// Text helpers that screens run every frame for the HUD and panels: key substitution, sprite
// markers and the clock text of timers.
#include <benchmark/benchmark.h>

#include <string>

#include "values/utils.h"

namespace {

using vh::Utils;

// About 200 characters, the length of a long panel description.
const std::string kText =
    "Build a [money] mine next to the {station} ridge: every {duration} it yields {amount} [energy] and "
    "{amount} more [science] once the {station} research is done. Upgrade it with [plate] to double that.";

void BM_ReplaceKey(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = Utils::replaceKey(kText, "{amount}", "12.5K");
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Prepare4TmpSprite(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = Utils::prepare4TmpSprite(kText);
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_FormatLeftTime(benchmark::State& state) {
    float seconds = 3661.0f;
    for (auto _ : state) {
        std::string s = Utils::formatLeftTime(seconds);
        benchmark::DoNotOptimize(s.data());
        seconds += 1.0f;
    }
}

BENCHMARK(BM_ReplaceKey);
BENCHMARK(BM_Prepare4TmpSprite);
BENCHMARK(BM_FormatLeftTime);

}  // namespace

BENCHMARK_MAIN();
