// The map screen as the player first sees it on a phone-sized window: the level's ground, the
// open area with a few buildings and the closed areas around it, without the head-up display.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/design_data.h"
#include "data/static_database.h"
#include "screens/map_state.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

TEST(MapScreenPictures, TheFirstLevelAt720x1280) {
    test::ScreenHarness h(BackendKind::Offscreen, 720, 1280);
    ASSERT_TRUE(StaticDatabase::init().ok);
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = "level1";
    ASSERT_NE(h.enterMap(save), nullptr);
    MapLogic& logic = *h.logic();
    int placed = 0;
    for (const char* id : {"Energy1", "Energy1", "Office1"}) {
        GBuilding& row = GBuilding::get(id);
        GameEntity* proto = EntityService::protoOf(&row);
        ASSERT_NE(proto, nullptr);
        for (GameEntity* cell : logic.getFreeCellsList()) {
            const PositionComponent& p = cell->position();
            if (cell->hasObstacle() || !logic.IsStationBought(p.station)) continue;
            if (logic.services().entity.createBuilding(row, proto->buildingProto(), p.station, p.value, 0,
                                                       1000, row.size, EngNotation::zero)) {
                ++placed;
                break;
            }
        }
    }
    EXPECT_EQ(placed, 3);
    // The views go up one after another; let them and their clips finish.
    h.advance(4);
    const std::optional<std::filesystem::path> png = h.screenshot("map_screen_720x1280");
    ASSERT_TRUE(png.has_value());
    EXPECT_GT(std::filesystem::file_size(*png), 1000u);
}

}  // namespace
}  // namespace vh
