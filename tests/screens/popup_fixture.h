#pragma once
// The building info and the station dialog over a level booted from a new game: the screen
// harness (touch input, offscreen pictures), a map screen at the root of the stack, both popups'
// UIs, and the level on a platform of its own. The level steps only when a test asks for it, so
// what a test sets in the contexts stays until then.
#include <memory>
#include <string_view>

#include "data/localization.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "screens/building_info.h"
#include "screens/buy_station.h"
#include "screens/states.h"
#include "simulation/entity_service.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh::test {

class PopupMapState : public GameState<> {};

struct PopupFixture {
    explicit PopupFixture(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        level.bootNewGame();
        info = h.addUI<BuildingInfoUI>("BuildingInfoUI");
        station = h.addUI<BuyStationUI>("BuyStationUI");
        States::Instance().AddState(std::make_unique<PopupMapState>());
        States::Instance().StartFrom("PopupMapState");
        log.clear();
    }
    // The dialogs' listener carriers live in the level's contexts: the stack goes first, so a
    // test may end with a dialog still open.
    ~PopupFixture() { States::reset(); }

    // A building of row id on the first free cells of the opened area that take it.
    GameEntity* place(std::string_view id) {
        GBuilding& row = GBuilding::get(id);
        GameEntity* proto = EntityService::protoOf(&row);
        if (!proto) return nullptr;
        for (GameEntity* cell : level.logic().getFreeCellsList()) {
            if (!cell->hasPosition()) continue;
            const PositionComponent& p = cell->position();
            if (!level.logic().IsStationBought(p.station)) continue;
            LogCapture quiet;
            if (GameEntity* b = level.services().entity.createBuilding(
                    row, proto->buildingProto(), p.station, p.value, 0, 1000, row.size, EngNotation::zero))
                return b;
        }
        return nullptr;
    }

    BuildingInfoWindow& infoWindow() { return *info->window.get(); }
    BuyStationWindow& stationWindow() { return *station->window.get(); }
    EconomicContext& economic() { return level.contexts().economic(); }
    // One fixed step of the screens (no simulation step: the level's clock stands still).
    void fixedStep() { h.frame(ScreenHarness::kFrame); }

    ScreenHarness h;
    ScopedPlatform levelPlatform;  // the level's clocks, apart from the harness's
    SavedLevel level;
    LogCapture log;
    BuildingInfoUI* info = nullptr;
    BuyStationUI* station = nullptr;
};

}  // namespace vh::test
