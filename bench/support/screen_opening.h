#pragma once
// The timed opening of a screen of the test catalogue (tests/support/screen_catalogue.h) that
// comes in parts: on a fresh harness on the null backend, the entry's prepare runs untimed; the
// time runs from its show (the game's own call or the finger leaving a button) to the end of the
// first frame after it, which must show the entry's root.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/ads_service.h"
#include "support/screen_catalogue.h"

namespace vh::bench {

using OpenClock = std::chrono::steady_clock;

inline double msSince(OpenClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(OpenClock::now() - t0).count();
}

inline bool rootShown(test::ScreenHarness& h, const test::ScreenEntry& entry) {
    GameObject* root = test::screenRoot(h, entry);
    return root != nullptr && root->activeInHierarchy();
}

// The entry of that name, or null with the benchmark stopped.
inline const test::ScreenEntry* stagedEntry(benchmark::State& state, const std::string& name) {
    const test::ScreenEntry* entry = test::findScreen(name);
    if (entry == nullptr || !entry->prepare || !entry->show) {
        state.SkipWithError(("no staged catalogue entry " + name).c_str());
        return nullptr;
    }
    return entry;
}

// The show and the frame after it, on a harness the entry was prepared on; negative when the
// show failed or the frame did not show the root.
inline double timeShow(test::ScreenHarness& h, const test::ScreenEntry& entry) {
    const auto t0 = OpenClock::now();
    if (!entry.show(h)) return -1;
    h.frame();
    const double ms = msSince(t0);
    return rootShown(h, entry) ? ms : -1;
}

// A harness for one opening. The advertisement service an entry installs is bound to the
// harness's engine: it goes first.
struct OpeningHarness {
    test::ScreenHarness h;
    ~OpeningHarness() { uninstallAdsService(); }
};

// One first opening per iteration, each on a fresh harness and game, timed by hand (the
// benchmark is registered with UseManualTime).
inline void openFirstTime(benchmark::State& state, const std::string& name) {
    const test::ScreenEntry* entry = stagedEntry(state, name);
    if (entry == nullptr) return;
    for (auto _ : state) {
        OpeningHarness o;
        if (!entry->prepare(o.h)) {
            state.SkipWithError(("could not prepare " + name).c_str());
            break;
        }
        const double ms = timeShow(o.h, *entry);
        if (ms < 0) {
            state.SkipWithError((name + " was not shown").c_str());
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

}  // namespace vh::bench
