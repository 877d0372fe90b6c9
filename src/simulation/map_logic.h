#pragma once
// The simulation of one level: owns the ordered system list and advances it in fixed steps of
// TimeUtils::DELTA_TIME, driven by the engine's fixed-step clock.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/level_data.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "simulation/fixed_clock.h"
#include "simulation/map_systems.h"
#include "simulation/services.h"

namespace vh {

class MapLogic final : public IAnySaveGameListener {
  public:
    // Claims `instance`; a full reload's reset forgets it.
    explicit MapLogic(const FixedClock& clock);
    ~MapLogic() override;
    MapLogic(const MapLogic&) = delete;
    MapLogic& operator=(const MapLogic&) = delete;

    static MapLogic* instance;

    void init(Contexts& contexts, Services& services, StaticDatabase* instanceDb, LevelData* map,
              std::shared_ptr<PlayerSave> instanceSave);
    // Builds the systems and runs their initialise phase (where the level is built from the save).
    void init2();
    // Steps from now on count from the current fixed-step time.
    void initialized();
    // Runs one step per whole DELTA_TIME of fixed-step time since the last one.
    void Tick();
    // One step: every system's execute phase in order, then every clean-up. A failure inside is
    // logged, the clean-up still runs and nothing reaches the caller.
    void TickInternal();
    // A step with the resuming flag set, for catch-up and level start.
    void ForcedTick();
    // Forced steps run back to back, with nothing else in between (the catch-up's loop): each
    // step runs with the resuming flag set, as under ForcedTick, but the flag is set once before
    // the first and cleared once after the last rather than around every step.
    class ForcedSteps {
      public:
        explicit ForcedSteps(MapLogic& logic) : logic_(logic) {}
        ~ForcedSteps();
        ForcedSteps(const ForcedSteps&) = delete;
        ForcedSteps& operator=(const ForcedSteps&) = delete;
        void step();

      private:
        MapLogic& logic_;
    };
    bool isResumingGame();
    // Whether the running level, if there is one, is catching up on time away: views and sounds
    // skip their effects for those steps.
    static bool instanceResuming() { return instance != nullptr && instance->isResumingGame(); }
    // Steps that a player command runs at once. The regular loop skips as many, so commands do
    // not make simulated time run ahead of real time.
    void runCommandSteps(int count);
    void Deinit();

    GameContext& getGameContext() const { return contexts_->game(); }
    EconomicContext& getEconomicContext() const { return contexts_->economic(); }
    OtherContext& getOtherContext() const { return contexts_->other(); }
    InputContext& getInputContext() const { return contexts_->input(); }
    Contexts& contexts() { return *contexts_; }
    // False until init has given the level its contexts.
    bool hasContexts() const { return contexts_ != nullptr; }
    Services& services() { return *services_; }
    StaticDatabase* db() const { return db_; }
    LevelData* map() const { return map_; }
    const std::shared_ptr<PlayerSave>& save() const { return save_; }
    MapSystems* systems() { return systems_.get(); }
    double lastTickTime() const { return lastTickTime_; }

    // ---- Player commands. Each makes one Input command entity and,
    // for most, runs its steps at once so the command is applied before the call returns.
    // How a placement test treats what stands on a cell: None is blocked by obstacles and any
    // building, Soft by obstacles and buildings other than miners, Hard by obstacles only.
    enum class BuildingEraseMode { None = 0, Soft = 1, Hard = 2 };

    void PlayerBuild(const GBuilding& building, const std::vector<Point>& positions);
    void PlayerBuild(const GBuilding& building, Point position);
    void PlayerExtendMap(const std::vector<Point>& positions);
    void PlayerErase(const std::vector<Point>& positions);
    // Without a placement the level is paid in money (two steps); with one the command waits
    // for the rewarded advertisement of that placement.
    void PlayerBuyUpgrade(const GUpgrade& data, const std::optional<std::string>& ads = std::nullopt);
    void PlayerBuyResearch(const GResearch& data);
    void playerCollectBuildingReward(Point pos);
    void PlayerRefill(Point pos);
    void PlayerRemoveObstacle(GameEntity& entity, RemoveObstacleType type);
    void PlayerRemoveObstacleAd(GameEntity& entity, const std::string& placement);
    void playerRemoveWeed(GameEntity& entity, RemoveObstacleType type);
    void PlayerRemoveWeedAds(GameEntity& entity, const std::string& placement);
    void playerRemoveWeedMini(GameEntity& entity);
    void PlayerAscension();
    void playerBuyNextStation(const EngNotation& price, const GStation& stationData);
    void PlayerCheat(CheatType type);
    void saveGameNow();
    void addNeedSaveGame();
    // Saves now, writes a new game for level that keeps the shared half, and asks the shell for
    // the full reload that starts it. Ignored while a reload is pending; nothing is reloaded when
    // the record cannot be written.
    void openLevel(const GLevel& level);
    // Ascension is open while every goal of the current level is completed and the ascension
    // count is below the level's ascension value; the goal system calls this every step.
    void evaluateAscensionAvailable();

    // ---- Level and developer operations.
    bool isTutorialLevel() const;
    const GLevel* currentLevel() const;
    void PlayerCheatResearchAll();
    void CheatCompleteTutorials();
    void buildBase();
    // Stops the running tutorial thread before the research cheat (installed by the tutorial).
    std::function<void()> stopTutorialThread;
    // The map screen's offline catch-up with its welcome-back dialog; installed while the screen
    // runs the level.
    std::function<void()> resumeGame;
    // Moves the level's last world time seconds back, then runs the catch-up with its dialog, as
    // after that long in the background.
    void devSimulatePause(double seconds);

    // ---- Map queries; "at a cell" means the Position index of the Game context. The contexts
    // are the level's, not this object's: a query leaves them as they are.
    int getOpenedStationsCount() const;
    EngNotation getNextStationPrice(const GStation& stationData) const;
    int GetResearchLevel() const;
    bool HasResearch(const GResearch& research) const;
    // Researches that can be bought now (true), then those one step behind them (false).
    void iterateAvailableResearches(const std::function<void(const GResearch&, bool)>& fn) const;
    bool IsRefillerOpened() const;
    EngNotation GetPlayerMoney() const;
    EngNotation GetPlayerScience() const;
    const ScienceStatsComponent& GetPlayerScienceStats() const;
    int GetPlayerGold() const;
    int getWeedTools() const;
    bool isEnoughMoney(const GUpgrade& data) const;
    bool HasEnoughResources(const EngNotation& dataCost, const GCurrency* dataCurrency) const;
    bool HasEngineers() const;
    int GetFreeEngineers() const;
    int GetMaxEngineers() const;
    bool PlayerHasRefillerAt(const GStation* station) const;
    bool IsStationBought(const GStation* station) const;
    const GStation* GetStationIdAtPosition(Point pos) const;
    GameEntity* GetCell(Point position) const;
    GameEntity* GetFreeCell(Point position) const;
    bool isCellReady4Building(Point pos) const;
    // Small obstacles have one hit point; every obstacle with more is a large one.
    GameEntity* GetObstacle(Point position, bool small) const;
    GameEntity* GetBuildingEntityAt(Point pos) const;
    GameEntity* GetClickedEntityAt(Point pos) const;
    bool IsValidPositionForDemolish(Point pos) const;
    bool CanBuildNewShipAtPosition(Point pos) const;
    bool CanBuildAtPosition(Point pos, BuildingEraseMode eraseMode) const;
    bool IsValidPositionForBuilding(Point pos, const GBuilding& data) const;
    bool IsValidPositionForBuilding(Point pos, const GBuilding& data, BuildingEraseMode eraseMode,
                                    bool shouldAttach) const;
    GameEntity* GetCellForBuildingAtPos(const GBuilding& data, Point pos, BuildingEraseMode eraseMode,
                                        bool shouldAttach) const;
    GameEntity* FindCellForBuildingInRadius(const GBuilding& data, Point pos, int r,
                                            BuildingEraseMode eraseMode, bool shouldAttach) const;
    GameEntity* FindNearestCellForBuilding(const GBuilding& data, Point pos, BuildingEraseMode eraseMode,
                                           bool shouldAttach) const;
    bool FindPlaceForBuilding(Point cameraPos, const GBuilding& data, Point& place, bool shouldAttach) const;
    // The cells the build would have to clear; nullopt when there is nothing to clear or no place.
    std::optional<std::vector<Point>> FindPlacesToEraseForBuilding(Point cameraPos, const GBuilding& data,
                                                                   bool shouldAttach) const;
    // A rock (small: of one hit point; else a larger one) on the ring of radius r round pos, in an
    // area the player has bought: the rock the tutorial points at must be one a tap opens the rock's
    // popup for, not the purchase dialog of a closed area.
    GameEntity* FindCellWithObstacleRad(Point pos, int r, bool small) const;
    // The nearest such rock; false when there is none.
    bool FindObstacle(Point camPos, Point& place, bool small) const;
    GameEntity* findBuildingEntity(Point pos, int r, const std::function<bool(GameEntity&)>& pred) const;
    GameEntity* findClosestBuildingEntity(Point camPos, const std::function<bool(GameEntity&)>& fn) const;
    GameEntity* findGoodFreePlace4Building(Point camPos, const GBuilding& data) const;
    GameEntity* findGoodFreePlace4Factory(Point camPos) const;
    GameEntity* findFree2AdjCells(Point camPos) const;
    GameEntity* findFreeCell(Point camPos) const;
    std::vector<GameEntity*> getBuildings(const std::function<bool(GameEntity&)>& predicate,
                                          int maxNum) const;
    GameEntity* getRandomWarehouse(Point pos) const;
    GameEntity* getRandomFactory() const;
    GameEntity* FindWarehouseInRad(Point pos, int r) const;
    GameEntity* GetWarehouseAtPos(Point point) const;
    GameEntity* getTrainEntity() const;
    int getFreeCells() const;
    std::vector<GameEntity*> getFreeCellsList() const;
    GameEntity* getWeed() const;

    // A save raised by the save system; a null save is ignored.
    void OnAnySaveGame(OtherEntity& entity, const std::shared_ptr<PlayerSave>& save) override;
    // Replaces the save store as the receiver of saves (tools and tests); unset, a save becomes
    // the store's current record and is written.
    std::function<void(const std::shared_ptr<PlayerSave>&)> saveHandler;

  private:
    const FixedClock& clock_;
    Contexts* contexts_ = nullptr;
    Services* services_ = nullptr;
    StaticDatabase* db_ = nullptr;
    LevelData* map_ = nullptr;
    std::shared_ptr<PlayerSave> save_;
    std::unique_ptr<MapSystems> systems_;
    double lastTickTime_ = 0.0;
    OtherEntityRef listener_;
    // Deinit ran since the last init (a full reload and the map screen's exit may both ask).
    bool deinitialized_ = false;
};

}  // namespace vh
