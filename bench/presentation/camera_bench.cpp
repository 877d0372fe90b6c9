// The map camera on level0 with its characters: a whole engine frame while the player does
// nothing, pans with one finger or pinches with two (the input arriving as SDL events, as a
// device's would), the camera's own pinch step, and the routing of one tap to a character, the
// train, a cell or nothing (counter "allocs": heap allocations per tap, operator new counted).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/touch_input.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "presentation/level_template.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "support/allocation_count.h"

namespace vh::presentation {
namespace {

constexpr TargetSize kTarget{540, 960};
constexpr double kFrame = 1.0 / 60;

struct MapScene {
    MapScene() {
        tweens.install(engine);
        registerPresentationTemplates(engine);
        // The train's own view is not part of this: a body on its layer where level0 puts it.
        engine.templates().add("train/train", [](GameObject& root) {
            root.setLayer("train");
            root.addComponent<BoxCollider>(Vec2{3, 0.8f});
        });
        root = buildLevelTemplate(engine, "level0", nullptr);
        engine.mapCamera().setOrthographicSize(8);
        control = createStrategicCameraControl(engine, &input, *root->getComponent<BoxCollider>());
        control->onCellClick.add([this](Point p) { cells += p.x; });
        control->OnSellerClick = [this](Npc&) { ++sellers; };
        control->OnTrainClick = [this](Point) { ++trains; };
        control->onCellDraw.add([](std::optional<Point>) {});
        engine.runFrame(kFrame);
    }
    ~MapScene() { engine.scene().destroyNow(&control->gameObject()); }

    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, kTarget.width, kTarget.height, "bench"})};
    Tweens tweens;
    RecordingSound sound;
    ScopedViewServices services{engine, tweens, sound};
    PhysicsWorld world{engine.scene()};
    TouchInput input{engine};
    PointerEvents events{input, world, StrategicCameraControl::pointerLayers(),
                         [this](Vec2 s) { return engine.mapCamera().screenToWorld(s); }};
    GameObject* root = nullptr;
    StrategicCameraControl* control = nullptr;
    long long cells = 0, sellers = 0, trains = 0;
};

// range(0): fingers on the screen, 0 to 2. Fingers go round a small circle, apart from each other,
// so every frame pans (and pinches) a little and nothing drifts far.
void BM_CameraFrame(benchmark::State& state) {
    MapScene s;
    const int fingers = static_cast<int>(state.range(0));
    const Vec2 centre{270, 480};
    auto at = [&](int finger, int step) {
        const float a = static_cast<float>(step) * 0.05f;
        const float spread = 60 + 20 * std::sin(a * 0.7f) + 80 * static_cast<float>(finger);
        return Vec2{centre.x + std::cos(a) * 30 + (finger == 0 ? -spread : spread),
                    centre.y + std::sin(a) * 30};
    };
    for (int f = 0; f < fingers; ++f) synthetic::fingerDown(f, at(f, 0).x, at(f, 0).y, kTarget);
    s.engine.update(kFrame);
    for (int f = 0; f < fingers; ++f) {  // past the drag threshold
        const Vec2 p = at(f, 0) + Vec2{f == 0 ? -15.0f : 15.0f, 0};
        synthetic::fingerMove(f, p.x, p.y, kTarget);
    }
    s.engine.update(kFrame);
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int f = 0; f < fingers; ++f) {
            const Vec2 p = at(f, step);
            synthetic::fingerMove(f, p.x, p.y, kTarget);
        }
        s.engine.update(kFrame);
    }
    state.counters["drags"] = s.control->dragCounter;
    state.counters["size"] = s.engine.mapCamera().orthographicSize();
}
BENCHMARK(BM_CameraFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The camera's share of a pinching frame: one zoom step and one pan step about a moving centre.
void BM_PinchStep(benchmark::State& state) {
    MapScene s;
    int step = 0;
    s.control->lastDist = 100;
    s.control->lastCenter = {270, 480};
    for (auto _ : state) {
        ++step;
        const float a = static_cast<float>(step) * 0.05f;
        const Vec2 centre{270 + std::cos(a) * 30, 480 + std::sin(a) * 30};
        s.control->zoom(centre, 100 + 20 * std::sin(a));
        s.control->drag(centre);
    }
    benchmark::DoNotOptimize(s.engine.mapCamera().position());
}
BENCHMARK(BM_PinchStep);

// range(0): 0 a seller, 1 the train, 2 a bare cell, 3 off the map.
void BM_TapRouting(benchmark::State& state) {
    MapScene s;
    const Vec2 worlds[] = {{-3.0f, 2.4f}, {1.0f, -2.5f}, {1.0f, 1.2f}, {40.0f, 40.0f}};
    const Vec2 world = worlds[state.range(0)];
    const Vec2 screen = s.engine.mapCamera().worldToScreen(world);
    s.control->click(screen);  // the broad phase is built at the frame's first query
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        s.control->click(screen);
        allocs += vh::bench::allocationCount() - before;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["heard"] = static_cast<double>(s.sellers + s.trains + (s.cells != 0 ? 1 : 0));
}
BENCHMARK(BM_TapRouting)->DenseRange(0, 3);

}  // namespace
}  // namespace vh::presentation

BENCHMARK_MAIN();
