// What a player waits for when a window opens: from the push (or the error dialog's Show) to the
// end of the first frame that shows it, on the null backend. The budget is one frame, 16 ms. Also
// the two dialogs that a running game shows once and that cannot be closed, each over a level a
// second and a half after the map came up: the update dialog (its Show) and the consent window
// (made and shown by the start-up's consent step).
#include <benchmark/benchmark.h>

#include "screens/base_window.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "support/screen_harness.h"
#include "support/screen_opening.h"

namespace vh {
namespace {

class BenchWindow : public BaseWindow {};

class BenchUI : public IStateGUIWithWindow<BenchWindow> {
  protected:
    void onCreate() override {
        Engine& engine = presentation::ViewServices::current()->engine();
        window_builder::DialogParts parts =
            window_builder::dialog(engine, &gameObject(), "BenchWindow", {900, 1200});
        parts.dialog->TextTitle->setText("Window");
        for (int i = 0; i < 6; ++i) {
            window_builder::button(engine, parts.panel, "Button" + std::to_string(i),
                                   presentation::ButtonColorType::Green, "Button " + std::to_string(i),
                                   {0.5f, 0.8f - 0.12f * static_cast<float>(i)}, {440, 128});
        }
        window = parts.window->addComponent<BenchWindow>();
        window->dialog = parts.dialog;
        onWindowCreated();
    }
};

class MapState : public GameState<BenchUI> {};
class BenchState : public MapDerivedState<BenchUI> {};

void BM_OpenWindow(benchmark::State& state) {
    test::ScreenHarness h;
    h.addUI<BenchUI>("BenchUI");
    States& states = States::Instance();
    states.AddState(std::make_unique<MapState>());
    BenchState* window = states.AddState(std::make_unique<BenchState>());
    states.StartFrom("MapState");
    h.frame();
    for (auto _ : state) {
        states.Push(window);
        h.frame();
        state.PauseTiming();
        states.Pop();
        h.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

void BM_OpenErrorDialog(benchmark::State& state) {
    test::ScreenHarness h;
    h.addUI<ErrorMessageSimpleUI>("ErrorUI", h.engine);
    h.frame();
    int n = 0;
    for (auto _ : state) {
        // A new text each time: the dialog lays it out as it would for a real failure.
        ErrorMessageSimpleUI::Show("Error", "The game could not be saved (" + std::to_string(++n) + ").");
        h.frame();
        state.PauseTiming();
        ErrorMessageSimpleUI::instance()->window()->hide();
        h.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenErrorDialog)->Unit(benchmark::kMillisecond);

void BM_OpenUpdateDialog(benchmark::State& state) {
    bench::openFirstTime(state, "update_dialog");
}
BENCHMARK(BM_OpenUpdateDialog)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_OpenConsent(benchmark::State& state) {
    bench::openFirstTime(state, "consent");
}
BENCHMARK(BM_OpenConsent)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
