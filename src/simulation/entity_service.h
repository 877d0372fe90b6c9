#pragma once
// Operations on the level's entities that systems, views and screens share: buildings with their
// per-type parts and cell links, ship and ore-converter balancing, prototype recomputation,
// timers, researches, stations, obstacles and engineers.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/level_data.h"
#include "data/records.h"
#include "model/contexts.h"
#include "simulation/entity_links.h"
#include "values/eng_notation.h"
#include "values/point.h"

namespace vh {

class Services;

class EntityService {
  public:
    // Claims `instance`; a full reload's reset forgets it.
    EntityService();
    ~EntityService();
    EntityService(const EntityService&) = delete;
    EntityService& operator=(const EntityService&) = delete;

    static EntityService* instance;

    // The other services of the level are reached through `services`. A level put together before
    // its services start (tools and tests do that) already holds its ascension count; level
    // creation sets it through setLevelAscension.
    void Init(Contexts& contexts, Services& services) {
        contexts_ = &contexts;
        services_ = &services;
        levelAscension_ = contexts.other().hasAscension() ? contexts.other().ascension().value : 0;
    }
    void Deinit() {
        contexts_ = nullptr;
        services_ = nullptr;
    }
    bool initialized() const { return contexts_ != nullptr; }

    // The building with its cell links and per-type components, or nullptr (nothing created) when
    // it is refused.
    GameEntity* createBuilding(const GBuilding& data, const BuildingProtoComponent& proto,
                               const GStation* station, Point pos, int lifetimeSecondsLeft,
                               int fuelSecondsLeft, Point size, const EngNotation& collected);
    void updateNeighbours(GameEntity* buildingEntity, bool checkOthers);
    void addLinkedBuildings(GameEntity& buildingEntity, const std::function<bool(GameEntity&)>& cb);
    void updateShipFactories(GameEntity& shipEntity);
    void updateFactory(GameEntity& factoryEntity);
    void updateBuildingProto(GameEntity& protoEntity);
    void updateBuildingProto(const GUpgrade& upgrade);
    bool refillShip(GameEntity& shipEntity);
    void openStation(const StationInfo& stationData, bool useGold);
    GameEntity* getStationEntity(const GStation* station);
    bool hasRefillerAtStation(const GStation* station);
    bool HasEngineers();
    GameEntity& createResearch(GResearch& id);
    void applyResearch(GResearch& data);
    bool damageObstacle(GameEntity& obstacleEntity, bool destroy);
    void SendEngineerSec(GameEntity& obstacle, int seconds);
    void returnEngineer(GameEntity& obstacleEntity);
    bool hasWeedAtPosition(Point pos);

    // The entity must not have a timer yet.
    void addTimerSeconds(GameEntity& entity, double secondsLeft);
    void addTimerSeconds(OtherEntity& entity, double secondsLeft);
    void addTimerSeconds(EconomicEntity& entity, double secondsLeft);
    double getTimerLeftSeconds(const GameEntity& entity, double defaultValue);
    double getTimerLeftSeconds(const EconomicEntity& entity, double defaultValue);
    double getTimerLeftSeconds(const OtherEntity& entity, double defaultValue);

    bool isEnergyOverflow();
    bool isEnergyFull();
    bool isXEnergyFull();
    GameEntity* getHighestTierAvailableBuilding(BuildingType type);

    // The ascension count the level was built with. Production is multiplied for this count
    // until the level is built again, however the live count changes meanwhile.
    void setLevelAscension(int count) { levelAscension_ = count; }
    int levelAscension() const { return levelAscension_; }
    // The levels whose one ascension was taken (by level id), kept in the save.
    void setAscendedLevels(std::vector<std::string> ids) { ascendedLevels_ = std::move(ids); }
    const std::vector<std::string>& ascendedLevels() const { return ascendedLevels_; }
    void markAscended(const std::string& levelId);
    bool ascendedOn(const std::string& levelId) const;

    // The prototype entity of a building row (its `protoEntity`), or nullptr.
    // Inline: the step's loops ask it for every building they visit.
    static GameEntity* protoOf(const GBuilding* data) {
        if (data == nullptr) return nullptr;
        GameEntity* proto = linkedEntity<GameEntity>(data->protoEntity);
        return proto != nullptr && proto->hasBuildingProto() ? proto : nullptr;
    }

  private:
    template <class E>
    void addTimer(E& entity, double secondsLeft);
    double now() const;
    void requestSync();
    // The single entity at p that passes the test and is not Removed; nullptr when there is none.
    GameEntity* singleAt(Point p, const std::function<bool(GameEntity&)>& test);

    Contexts* contexts_ = nullptr;
    int levelAscension_ = 0;
    std::vector<std::string> ascendedLevels_;
    Services* services_ = nullptr;
    std::vector<GameEntity*> sameType_;  // updateBuildingProto's snapshot, kept for its capacity
};

}  // namespace vh
