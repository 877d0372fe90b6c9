// The full-screen overlays over a running level, on the null backend: the desktop advertisement
// (from the show to the end of the frame that shows it; the first show builds the overlay, a later
// one reuses it) and the tutorial's row (the frame whose level step starts the first thread of a
// new game and shows its first row; from the finger leaving that row's next button to the end of
// the frame that shows the next row). The budget is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include "engine/touch_input.h"
#include "simulation/tutorial.h"
#include "support/screen_opening.h"
#include "ui/find.h"

namespace vh {
namespace {

void BM_OpenDesktopAdFirstTime(benchmark::State& state) {
    bench::openFirstTime(state, "desktop_ad");
}
BENCHMARK(BM_OpenDesktopAdFirstTime)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// Closed by its close button, loaded again, shown again.
void BM_OpenDesktopAd(benchmark::State& state) {
    const test::ScreenEntry* entry = bench::stagedEntry(state, "desktop_ad");
    if (entry == nullptr) return;
    bench::OpeningHarness o;
    test::ScreenHarness& h = o.h;
    if (!entry->open(h)) {
        state.SkipWithError("could not open the advertisement");
        return;
    }
    for (auto _ : state) {
        h.tap("HouseAd/Card/Close");
        h.advance(1);
        const double ms = bench::timeShow(h, *entry);
        if (ms < 0) {
            state.SkipWithError("the advertisement was not shown again");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_OpenDesktopAd)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

const TutorialRow* tutorialRow() {
    return Tutorial::instance ? Tutorial::instance->current() : nullptr;
}

// Frames until the thread's row is another than `before`; the time of the frame that showed it
// (the frames before it show nothing new), or negative when none did.
double frameThatShowsRow(test::ScreenHarness& h, const test::ScreenEntry& entry, const void* before) {
    for (int i = 0; i < 500; ++i) {
        const auto t0 = bench::OpenClock::now();
        h.frame();
        const double ms = bench::msSince(t0);
        const TutorialRow* row = tutorialRow();
        if (row != nullptr && row->data != before) return bench::rootShown(h, entry) ? ms : -1;
    }
    return -1;
}

// From the finger leaving the row's next button to the end of the frame that shows the next row;
// negative when none came.
double tapNext(test::ScreenHarness& h, const test::ScreenEntry& entry) {
    // Past the pause between accepted taps; then the finger goes down on the button.
    h.advance(1);
    const TutorialRow* row = tutorialRow();
    GameObject* next = findWidget(h.engine.scene(), "TutorialOverlay/Dialog/ButtonNext");
    if (row == nullptr || next == nullptr || !next->activeInHierarchy()) return -1;
    Canvas::updateAll(h.engine.scene());
    const Vec2 at = widgetScreenCentre(h.engine, *next);
    synthetic::mouseButtonDown(MouseButton::Left, at.x, at.y);
    h.frame();
    const auto t0 = bench::OpenClock::now();
    synthetic::mouseButtonUp(MouseButton::Left, at.x, at.y);
    // The tap moves the thread on in the release frame, and the driver shows the row it finds.
    if (frameThatShowsRow(h, entry, row->data) < 0) return -1;
    return bench::msSince(t0);
}

// Arg 1: the first row of a new game's first thread, in the frame whose level step (one each
// half second) starts the thread; arg 0: the thread's second row, from the finger leaving the
// first row's next button. Each iteration on a fresh game.
void BM_TutorialRow(benchmark::State& state) {
    const test::ScreenEntry* entry = bench::stagedEntry(state, "tutorial_row");
    if (entry == nullptr) return;
    const bool first = state.range(0) == 1;
    for (auto _ : state) {
        test::ScreenHarness h;
        double ms = -1;
        if (entry->prepare(h) && tutorialRow() == nullptr && entry->show(h)) {
            ms = frameThatShowsRow(h, *entry, nullptr);
            if (!first && ms >= 0) ms = tapNext(h, *entry);
        }
        if (ms < 0) {
            state.SkipWithError("no tutorial row was shown");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_TutorialRow)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("first")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
