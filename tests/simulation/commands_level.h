#pragma once
// A headless level built from one of the packed level maps the way a new game starts it: every
// cell of the map closed, the design's opened stations open, obstacles from the map, prototypes
// locked by the level's rewards, the train's entity without a train, the configuration's starting
// money. For command tests that need real stations, obstacles and the map's search radius.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "platform/platform.h"
#include "simulation/economic_service.h"
#include "simulation/entity_links.h"
#include "simulation/fixed_clock.h"
#include "simulation/map_logic.h"
#include "simulation/services.h"

namespace vh::test {

class MapLevel {
  public:
    explicit MapLevel(std::string_view levelId = "level1", int ascension = 0) {
        const auto result = StaticDatabase::init();
        if (!result.ok) throw std::runtime_error("design data did not load: " + result.error);
        map = LevelData::fromMap(levelId);
        if (map == nullptr) throw std::runtime_error("no level map " + std::string(levelId));
        level = &GLevel::get(levelId);
        const GConfig& config = *GGlobal::config;

        GameContext& game = contexts.game();
        EconomicContext& economic = contexts.economic();
        OtherContext& other = contexts.other();
        const UtcTime now(platform().clock().utcTicks());
        game.SetCurrentTime(0.0, 0.0, 0.0, now);
        other.SetAscension(ascension);
        game.SetPlates(config.initialPlates);
        game.SetGold(config.initialGold);
        game.SetTools(config.initialTools);
        game.SetWeedTools(config.initialWeedTools);
        game.SetAscensionAvailable(false);
        other.isCurrentMapLevel(true);
        other.currentMapLevelEntity()->AddMapLevel(level);
        other.SetTutorial(std::make_shared<std::vector<std::string>>(), std::nullopt);

        economic.SetMoney(EngNotation(config.money, 0));
        economic.SetScience(EngNotation(config.science, 0));
        economic.SetMaxMoney(EngNotation::zero, EngNotation::zero, EngNotation::zero, EngNotation::zero);
        economic.SetLastStats(EngNotation::zero, EngNotation::zero, 0.0f, false, false, false);
        economic.SetLastWorldTime(now);
        economic.SetStoreModifiers(1, 1, 1, 1, 0);
        economic.SetMinersProduction(EngNotation::zero);
        economic.SetScienceStats(EngNotation::zero);
        economic.SetOfficesProduction(EngNotation::zero);
        economic.SetWarehousesProduction(EngNotation::zero);
        for (bool main : {false, true}) {
            EconomicEntity& bank = economic.CreateEntity();
            if (main) {
                bank.isEnergyBank(true);
            } else {
                bank.isXEnergyBank(true);
            }
            bank.AddEnergy(EngNotation::zero, EngNotation::zero);
            bank.AddOverflow(EngNotation::zero);
            bank.AddEnergyProduction(EngNotation::zero);
        }

        for (const StationInfo& station : map->stations) {
            for (const CellData& cell : station.cells) {
                GameEntity& e = game.CreateEntity();
                e.AddPosition(cell.pos, station.data);
                e.isCellNotOpened(true);
                if (cell.obstacleHP > 0) e.AddObstacle(cell.obstacleHP, cell.obstacleHP);
            }
        }

        for (GBuilding* row : GBuilding::items()) {
            if (row->_type != nullptr && row->_type->notBuilding) continue;
            bool available = true;
            for (const GBuilding* reward : level->rewards) {
                if (reward != nullptr && reward->_type == row->_type && reward->tier <= row->tier)
                    available = false;
            }
            GameEntity& p = game.CreateEntity();
            p.AddBuildingProto(row, row->research == nullptr, row->lifetime, row->lifetime,
                               EconomicService::AscensionModifiedProduction(ascension, row->production),
                               row->warehouse, available);
            p.AddVisualUpgrade(1);
            setEntityLink(row->protoEntity, &p);
        }
        for (GUpgrade* row : GUpgrade::items()) {
            GameEntity& u = game.CreateEntity();
            u.AddUpgrade(row, 0);
            setEntityLink(row->upgradeEntity, &u);
        }
        for (GStore* row : GStore::items()) row->storeEntity.reset();
        for (GResearch* row : GResearch::items()) row->researchEntity.reset();
        game.CreateEntity().AddBuildingType(GGlobal::trainBuildingType);

        logic.init(contexts, services, StaticDatabase::instance(), map.get(), nullptr);
        for (const StationInfo& station : map->stations) {
            if (station.data->opened) services.entity.openStation(station, true);
        }
        logic.init2();
        logic.initialized();
    }

    ~MapLevel() {
        logic.Deinit();
        for (GBuilding* row : GBuilding::items()) row->protoEntity.reset();
        for (GUpgrade* row : GUpgrade::items()) row->upgradeEntity.reset();
        for (GStore* row : GStore::items()) row->storeEntity.reset();
        for (GResearch* row : GResearch::items()) row->researchEntity.reset();
    }
    MapLevel(const MapLevel&) = delete;
    MapLevel& operator=(const MapLevel&) = delete;

    EngNotation money() { return contexts.economic().money().value; }
    EngNotation science() { return contexts.economic().science().value; }
    void setMoney(double v) { contexts.economic().ReplaceMoney(EngNotation(v, 0)); }
    void setScience(double v) { contexts.economic().ReplaceScience(EngNotation(v, 0)); }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) logic.TickInternal();
    }
    GameEntity* buildingAt(Point p) { return logic.GetBuildingEntityAt(p); }
    int buildingCount() {
        int n = 0;
        for (ecs::Entity* e : contexts.game().GetGroup(GameMatcher::Building())) {
            n += static_cast<GameEntity*>(e)->isRemoved() ? 0 : 1;
        }
        return n;
    }
    StationInfo& station(std::string_view id) { return *map->GetStation(id); }

    ScopedPlatform scopedPlatform;
    Contexts contexts;
    Services services;
    ManualFixedClock fixedClock;
    MapLogic logic{fixedClock};
    std::unique_ptr<LevelData> map;
    const GLevel* level = nullptr;
};

}  // namespace vh::test
