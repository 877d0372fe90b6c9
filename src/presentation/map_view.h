#pragma once
// The map view: it turns the level's model into scene objects and keeps them in step. One lives
// per entry of the map screen. It listens to the model's change events and makes one building
// view per building, the sprites of cells bought in play, the locked and unlocked look of station
// cells with the region and sign of each station not open yet (LockedAreas), and the pooled one-shot
// effects (construction and removal clips, floating texts). Many
// buildings placed or erased at once are shown one after another: two queues, drained by routines
// on the map window's behaviour, put up one building per 0.3 s and take down one per 0.1 s.
// While the simulation runs forced steps (catch-up, level start) and while the automatic player
// runs, new buildings get their views at once, without queue or effects.
//
// It writes back only its own bookkeeping: the GameObjectLink of the entities it shows, the view
// links of the level's MapCell records, and the end of removed entities once their removal was
// shown. It owns the level's links between scene objects and entities; destroy it before the
// level's contexts go.
//
// Everything it does for screens above this library goes through MapViewScreens: the map
// window gives the routine host and the parent of pooled items, the screen stack is asked to
// return to the map, to show the driver popup or the store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "ecs/scene_link.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "model/contexts.h"
#include "model/game_entity.h"
#include "model/listeners.h"
#include "presentation/animation_receivers.h"
#include "presentation/assets.h"
#include "presentation/building_marker.h"
#include "presentation/building_view.h"
#include "presentation/building_view_proxy.h"
#include "presentation/cached_list.h"
#include "presentation/effects.h"
#include "presentation/map_field.h"
#include "presentation/map_path_grid.h"
#include "presentation/pools.h"
#include "values/eng_notation.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {
class GBuilding;
class LevelData;
class MapLogic;
class StaticDatabase;
struct MapCell;
}  // namespace vh

namespace vh::presentation {

class LockedAreas;
class Map;
class MapField;
class Npc;
class ObstacleView;
class Station;
class StrategicCameraControl;
class TrainBuildingViewProxy;
class WeedView;

// What the map view needs from the screens above it. Any entry may be empty: that request is
// then dropped.
struct MapViewScreens {
    // The map window's behaviour's object: every routine and delayed call of the view runs on
    // it and ends with it.
    GameObject* routineHost = nullptr;
    // Where pooled items are made (the map window's pooledItemsTransform); the scene root when
    // none.
    GameObject* pooledItems = nullptr;
    // The screen stack.
    std::function<void()> PopToMapState;
    std::function<bool()> isDriverPopupCurrent;
    // Shows the driver popup for that character (the popup keeps its transform).
    std::function<void(Npc&)> pushDriverPopup;
    // Shows the store at that tab; when empty, MapView::openStore is asked.
    std::function<void(int tab)> pushStore;
    // The map screen's handling of a tap on the train, with the cell under it.
    std::function<void(Point)> OnTrainClick;
    // Whether the automatic player runs.
    std::function<bool()> isBotActive;
};

class MapView : public Tracked,
                public CachedList<BuildingMarker*, BuildingMarkerInfo>,
                public IAnyBuildingListener,
                public IAnyRemovedListener,
                public IAnyStationListener,
                public IAnyCellListener,
                public IAnyRefillEventListener,
                public IAnyVisualUpgradeListener,
                public IAnyFuelListener,
                public IAnyOfficesStatsListener,
                public IOverflowListener,
                public IAnyWeedListener,
                public IAnyObstacleListener,
                public IAnyDestroyedObstacleListener,
                public IAnyEngineerSentEventListener {
  public:
    // Paces of the queues and of the effects, in seconds.
    static constexpr double kBuildInterval = 0.3;
    static constexpr double kDestroyInterval = 0.1;
    static constexpr double kViewAfterClip = 7.0 / 6.0;
    static constexpr double kDestroyAfterClip = 1.0 / 3.0;
    static constexpr double kDestructionClipBack = 20.0 / 3.0;
    static constexpr double kUnlockCellInterval = 0.05;
    static constexpr double kUnlockPoolEnd = 3;
    static constexpr double kCellInterval = 0.5;
    static constexpr float kSoundDistance = 50;
    // The sorting order of the view's own build and erase markers (the painter's are 1).
    static constexpr int kMarkerSortingOrder = 0;

    // The live view; none before one is made and after it went.
    static MapView* instance;
    // The level's target segment; both (0, 10, 0) until a view is made. The path grid keeps it.
    static inline Vec3& targetA = MapPathGrid::targetA;
    static inline Vec3& targetB = MapPathGrid::targetB;
    // Opens the store at a tab, for a tap on a seller when the screens give no pushStore. The
    // store fills it.
    static std::function<void(int tab)> openStore;

    // The kind of proxy a building type's objects carry; the plain BuildingViewProxy for a type
    // that has none set.
    using ProxyMaker = BuildingViewProxy* (*)(GameObject& object);
    static void setProxyKind(BuildingType type, ProxyMaker maker);

    // Builds everything in order: queues and pools, the target segment, the camera's tap hooks,
    // the station cells' locked look and the stations' regions, the listeners, the drivers hidden, the path
    // grid, the ground
    // ("MapField"), then instance and both routines. The database is not used.
    MapView(MapLogic& logic, LevelData& mapData, Contexts& contexts, Map& map, StaticDatabase* db,
            StrategicCameraControl* cameraControl, MapViewScreens screens);
    ~MapView() override;
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Ends every registration, the camera's hooks, the queues and the routines. The views made
    // stay until their objects go.
    void Deinit() override;
    // After an offline catch-up: every building view's own catch-up.
    void postResume();
    // The collect effect over a building: the reward text, the collect clip and its sound.
    void playIngameReward(GameEntity& entity, const EngNotation& value);
    void createBuilding(GameEntity& buildingEntity);
    void destroyBuilding(GameEntity& buildingEntity);
    // The obstacle view kept in the cell of the entity's position; none without one.
    ObstacleView* findObstacle(GameEntity& entity);
    // The neighbour badges of the cell and its four edge neighbours.
    void updateNeighbours(Point pos);
    // Draws every pending ground tile at once.
    void init2();

    // The markers of a list kept in step with infos; an info is known by its address, so the
    // caller keeps its list while the markers show.
    void UpdateCurrentBuildingMarkers(const std::vector<BuildingMarkerInfo>& infos) { UpdateData(infos); }

    // The path grid (MapPathGrid): a cell's nodes are tested again when next needed.
    void resetCellRaycastState(Point cellPos) { pathGrid.resetCellRaycastState(cellPos); }
    Point ppVec2Point(Vec3 p) const { return pathGrid.ppVec2Point(p); }
    Vec3 ppPoint2Vec(Point p) const { return pathGrid.ppPoint2Vec(p); }
    void findPath(Vec3 src, Vec3 dest, std::vector<Vec3>& path) { pathGrid.findPath(src, dest, path); }
    bool isReadyForNewCell(Point pos) { return pathGrid.isReadyForNewCell(pos); }
    // A random point of the target segment, where the units walk to.
    static Vec2 getTargetPoint() { return MapPathGrid::getTargetPoint(); }

    // --- listeners
    void OnAnyBuilding(GameEntity& entity, const GBuilding* data) override;
    void OnAnyRemoved(GameEntity& entity) override;
    void OnAnyStation(GameEntity& entity, const GStation* station, bool isPaidWithHard) override;
    void OnAnyCell(GameEntity& entity, bool purchased) override;
    void OnAnyRefillEvent(GameEntity& entity, const GameEntityRef& target, const EngNotation& price) override;
    void OnAnyVisualUpgrade(GameEntity& entity, int32_t level) override;
    void OnAnyFuel(GameEntity& entity, float secondsLeft, bool working) override;
    // An engineer sent to an obstacle (forward) or back from it: the station's worker follows.
    void OnAnyEngineerSentEvent(GameEntity& entity, const GameEntityRef& buildingEntity,
                                const GameEntityRef& obstacleEntity, bool forward) override;
    void OnAnyOfficesStats(EconomicEntity& entity, const EngNotation& productionA,
                           const EngNotation& productionB, const EngNotation& productionC,
                           const EngNotation& rate) override;
    void OnOverflow(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyWeed(GameEntity& entity, int32_t level) override;
    void OnAnyObstacle(GameEntity& entity, int32_t totalhp, int32_t hp) override;
    void OnAnyDestroyedObstacle(GameEntity& entity, int32_t totalHp) override;

    // --- state, for the views and the edit modes
    ecs::SceneLinks& sceneLinks() { return links_; }
    MapField* mapField() const { return mapField_.get(); }
    // The regions and signs of the stations not open yet.
    LockedAreas* lockedAreas() const;
    size_t constructionQueueSize() const { return constructionQueue.size(); }
    size_t destructionQueueSize() const { return destructionQueue.size(); }
    size_t constructingCellsSize() const { return constructingCells.size(); }
    bool deinitialized() const { return logic_ == nullptr; }

    PoolMono<IngameReward> poolRewards;
    PoolMono<RobotRefilled> poolRefilled;
    PoolMono<CollectMoney> poolCollectMoney;
    PoolMono<Constructing> poolConstructing, poolConstructing2x;
    PoolMono<Destructing> poolDestruction, poolDestruction2x;
    PoolMono<NeibLevelChanged> poolNeibLevel;
    PoolMono<BuildingMarker> poolBuildingMarkers;
    MapPathGrid pathGrid;
    // The train building's proxy, once made.
    Handle<TrainBuildingViewProxy> trainBuilding;

  protected:
    // The marker list's items.
    BuildingMarker* CreateItem(const BuildingMarkerInfo& info) override;
    void UpdateItem(BuildingMarker*& item, const BuildingMarkerInfo& info) override;
    void DeleteItem(BuildingMarker*& item) override;
    bool IsCreatedFrom(BuildingMarker* const& item, const BuildingMarkerInfo& info) override;

  private:
    template <typename T>
    PoolMono<T> poolOf(const std::string* prefab);
    bool resuming() const;
    bool botActive() const;
    void registerListeners(Contexts& contexts);
    void unregisterListeners();
    void hookCamera();
    void showMarker(Point cell, const SpriteAsset& sprite, double fade1Delay, double fade2Delay,
                    double fade2Seconds);
    void startConstruction(GameEntity& entity);
    void startRemoval(GameEntity& entity);
    void startBuildingRemoval(GameEntity& entity);
    void startWeedRemoval(GameEntity& entity);
    WeedView* weedViewOf(GameEntity& entity);
    MapCell* obstacleCell(GameEntity& entity);
    void unlockStationAtOnce(Station& station);
    void createCell(GameEntity& entity);
    BuildingViewProxy* proxyAt(Point cell);
    template <typename Fn>
    void forEachBuildingProxy(Fn fn);
    void onSellerClick(Npc& npc);

    Routine coroBuild();
    Routine coroDestroy();
    Routine coroUnlockStation(Handle<Station> station);
    Routine coroCells();
    // A routine or a delayed call on the host: none when the host is gone.
    RoutineHandle startOnHost(Routine routine);
    void delayed(double seconds, std::function<void()> call);

    MapLogic* logic_ = nullptr;
    LevelData* mapData_ = nullptr;
    Contexts* contexts_ = nullptr;
    Handle<Map> map_;
    Handle<StrategicCameraControl> cameraControl_;
    MapViewScreens screens_;
    ObjectHandle host_;
    GameEntityRef gameListener_;
    EconomicEntityRef economicListener_;
    EconomicEntityRef energyBank_, xEnergyBank_;
    ecs::SceneLinks links_;
    Handle<MapField> mapField_;
    Handle<LockedAreas> lockedAreas_;

    // Entities waiting for their animation, oldest first. A reference reads as none once its
    // entity went, so neither queue reaches a freed or recycled entity.
    detail::Ring<GameEntityRef> constructionQueue;
    detail::Ring<GameEntityRef> destructionQueue;
    detail::Ring<GameEntityRef> constructingCells;
    RoutineHandle buildRoutine_, destroyRoutine_, cellsRoutine_;
    std::vector<RoutineHandle> unlockRoutines_;
};

// The one way in: a view for the level whose template is map, made as the map window makes it.
std::unique_ptr<MapView> createMapView(MapLogic& logic, LevelData& mapData, Contexts& contexts, Map& map,
                                       StrategicCameraControl* cameraControl, MapViewScreens screens);

}  // namespace vh::presentation
