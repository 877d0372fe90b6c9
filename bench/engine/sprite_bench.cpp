// The sorted sprite pass on the software renderer (offscreen target, 540 x 960): draw time for a
// map of N sprites (a fifth of them turned, some scaled or mirrored, one in ten locked in grey)
// spread over the layers, with the sprites drawn and the texture switches of a frame as counters.
// The same frame on the null backend gives the walk, sort and cull alone; a label shows what
// redrawing text costs against keeping its image.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace {

using namespace vh;

constexpr std::array<const char*, 6> kArt = {"Sprites/demo_crate", "Sprites/demo_gem", "Sprites/demo_gear",
                                             "Sprites/demo_leaf",  "Sprites/house",    "Sprites/crystals"};
constexpr std::array<const char*, 5> kLayers = {"ground", "markers", "objects", "fx", "fly"};

struct SpriteMap {
    ScopedPlatform platform;
    Engine engine;

    SpriteMap(BackendKind kind, int count) : engine(makeBackend({kind, 540, 960, "bench"})) {
        engine.mapCamera().setOrthographicSize(8);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < count; ++i) {
            const bool locked = i % 10 == 9;
            const Sprite& art = engine.sprites().load(
                kArt[i % kArt.size()], 48, 48, locked ? SpriteVariant::Greyscale : SpriteVariant::Normal);
            GameObject* o = engine.scene().create("s" + std::to_string(i));
            // Nine in ten on screen (9 x 16 units), the rest just outside it.
            const float spreadX = i % 10 == 0 ? 14 : 4.5f, spreadY = i % 10 == 0 ? 12 : 8;
            o->setPosition({(next() * 2 - 1) * spreadX, (next() * 2 - 1) * spreadY, 0});
            if (i % 5 == 0) o->setLocalRotation(next() * 360);
            if (i % 7 == 0) o->setLocalScale({i % 2 ? -1.3f : 1.3f, 1.3f, 1});
            const float side = 0.4f + 0.6f * next();
            auto* r = o->addComponent<SpriteRenderer>(&art, Vec2{side, side});
            r->setSortingLayer(kLayers[i % kLayers.size()]);
            r->setSortingOrder(static_cast<int>(next() * 10));
            if (i % 4 == 0) r->setColor({255, 230, 200, 200});
        }
        engine.runFrame(1.0 / 50);  // atlas uploaded
    }
};

void report(benchmark::State& state, const Engine& engine) {
    const RenderStats& s = engine.renderStats();
    state.counters["drawn"] = static_cast<double>(s.drawn);
    state.counters["culled"] = static_cast<double>(s.culled);
    state.counters["texture_switches"] = static_cast<double>(s.textureSwitches);
    state.counters["batches"] = static_cast<double>(s.batches);
}

void BM_SpriteDrawSoftware(benchmark::State& state) {
    SpriteMap map(BackendKind::Offscreen, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        map.engine.update(1.0 / 50);
        state.ResumeTiming();
        map.engine.render();  // the software renderer finishes its work in the frame's present
    }
    report(state, map.engine);
}

void BM_SpriteSortCullOnly(benchmark::State& state) {
    SpriteMap map(BackendKind::Null, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        map.engine.update(1.0 / 50);
        state.ResumeTiming();
        map.engine.render();
    }
    report(state, map.engine);
}

// A floating reward text set every frame: kept (same text) against redrawn (a new number).
void BM_LabelSetEveryFrame(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    SpriteMap map(BackendKind::Null, 0);
    GameObject* o = map.engine.scene().create("reward");
    auto* label = o->addComponent<Label>(map.engine.text(), "");
    label->setSortingLayer("fly");
    int n = 0;
    for (auto _ : state) {
        label->setText("+" + std::to_string(changing ? ++n : 125) + " <sprite name=\"money\">");
        map.engine.runFrame(1.0 / 50);
    }
    state.counters["redraws"] = static_cast<double>(label->renderCount());
}

BENCHMARK(BM_SpriteDrawSoftware)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteSortCullOnly)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelSetEveryFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    vh::Log::setConsoleLevel(vh::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
