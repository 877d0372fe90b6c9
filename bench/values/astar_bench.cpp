// Path searches on a grid of the size the map view builds for a 40 x 40-cell map (four points per
// cell side), with buildings as obstacles: a cold search asks the blocked test for every point it
// reaches, a warm one finds the answers cached.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/log.h"
#include "values/astar.h"

namespace {

using vh::AStar;
using vh::Point;

constexpr int kSide = 160;

// Buildings of 5 x 5 points on an 8-point raster, leaving corridors of 3, some of them
// closed by a wall; the far corner is walled in when enclosed is set.
std::vector<char> makeGrid(bool enclosed) {
    std::vector<char> blocked(kSide * kSide, 0);
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < kSide && y < kSide) blocked[x + y * kSide] = 1;
    };
    for (int by = 0; by < kSide / 8; ++by)
        for (int bx = 0; bx < kSide / 8; ++bx) {
            for (int y = 2; y < 7; ++y)
                for (int x = 2; x < 7; ++x) set(bx * 8 + x, by * 8 + y);
            if ((bx * 7 + by * 3) % 5 == 0)
                for (int x = 7; x < 10; ++x) set(bx * 8 + x, by * 8 + 4);
        }
    if (enclosed)
        for (int i = kSide - 6; i < kSide; ++i) {
            set(i, kSide - 6);
            set(kSide - 6, i);
        }
    return blocked;
}

struct Setup {
    std::vector<char> blocked;
    long asked = 0;
    AStar astar;

    explicit Setup(bool enclosed) : blocked(makeGrid(enclosed)) { create(); }
    void create() {
        astar.create({kSide, kSide}, [this](Point p) {
            ++asked;
            return blocked[p.x + p.y * kSide] != 0;
        });
    }
};

const Point kSrc{0, 0};
const Point kDest{kSide - 1, kSide - 1};

void quietLog() {
    static vh::LogCapture* sink = nullptr;  // drops "created astar" lines
    if (!sink) sink = new vh::LogCapture();
}

void BM_FindPathCold(benchmark::State& state) {
    quietLog();
    Setup s(false);
    std::vector<Point> path;
    for (auto _ : state) {
        state.PauseTiming();
        s.create();
        state.ResumeTiming();
        s.astar.findPath(kSrc, kDest, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["points"] = static_cast<double>(path.size());
    state.counters["asked/search"] = static_cast<double>(s.asked) / static_cast<double>(state.iterations());
}

void BM_FindPathWarm(benchmark::State& state) {
    quietLog();
    Setup s(state.range(0) != 0);
    std::vector<Point> path;
    s.astar.findPath(kSrc, kDest, path);
    s.asked = 0;
    for (auto _ : state) {
        s.astar.findPath(kSrc, kDest, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["points"] = static_cast<double>(path.size());
    state.counters["asked"] = static_cast<double>(s.asked);
}

BENCHMARK(BM_FindPathCold)->Unit(benchmark::kMicrosecond);
// 0: reachable destination; 1: walled-in destination, every reachable point is expanded.
BENCHMARK(BM_FindPathWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
