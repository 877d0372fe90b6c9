// The tap-to-picture time of the two map popups over a booted level: the building info (its push,
// the first frame and the first fixed step that writes its lines and warning) and the station
// dialog (its prices and buttons). Also one fixed-step refresh of an open building info, which runs
// fifty times a second. The budget for an opening is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include "screens/building_info.h"
#include "screens/buy_station.h"
#include "screens/states.h"
#include "simulation/entity_service.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

class BenchMapState : public GameState<> {};

struct Popups {
    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    GameEntity* office = nullptr;

    Popups() {
        level.bootNewGame();
        h.addUI<BuildingInfoUI>("BuildingInfoUI");
        h.addUI<BuyStationUI>("BuyStationUI");
        States::Instance().AddState(std::make_unique<BenchMapState>());
        States::Instance().StartFrom("BenchMapState");
        GBuilding& row = GBuilding::get("Office1");
        GameEntity* proto = EntityService::protoOf(&row);
        for (GameEntity* cell : level.logic().getFreeCellsList()) {
            const PositionComponent& p = cell->position();
            if (!level.logic().IsStationBought(p.station)) continue;
            office = level.services().entity.createBuilding(row, proto->buildingProto(), p.station, p.value,
                                                            0, 0, row.size, EngNotation::zero);
            if (office) break;
        }
        // Offices at half their work: the yellow warning is shown.
        level.contexts().economic().ReplaceOfficesStats(EngNotation::zero, EngNotation(1000, 0),
                                                        EngNotation(500, 0), EngNotation(0.5, 0));
        h.frame();
    }
    const StationInfo& closedArea() {
        for (StationInfo& s : level.layout().stations)
            if (s.data && !level.logic().IsStationBought(s.data)) return s;
        return level.layout().stations.front();
    }
};

void BM_OpenBuildingInfo(benchmark::State& state) {
    Popups p;
    for (auto _ : state) {
        BuildingInfoState::open(*p.office);
        p.h.frame();
        state.PauseTiming();
        States::Pop();
        p.h.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBuildingInfo)->Unit(benchmark::kMillisecond);

void BM_BuildingInfoRefresh(benchmark::State& state) {
    Popups p;
    BuildingInfoState::open(*p.office);
    p.h.frame();
    BuildingInfoWindow* w = States::State<BuildingInfoState>()->ui->window.get();
    for (auto _ : state) w->updateInfo();
}
BENCHMARK(BM_BuildingInfoRefresh)->Unit(benchmark::kMicrosecond);

void BM_OpenStationDialog(benchmark::State& state) {
    Popups p;
    const StationInfo& area = p.closedArea();
    for (auto _ : state) {
        BuyStationState::open(area);
        p.h.frame();
        state.PauseTiming();
        States::Pop();
        p.h.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStationDialog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
