/*
 * Shows the simulation's changes on the map: buildings, weeds, obstacles, stations, bought cells
 * and floating texts. Listener calls arrive from the game and economic contexts. New and removed
 * buildings go through two queues, which two endless routines drain one entry at a time; each
 * entry plays a clip, and a delayed call then makes or destroys the view. While a game resumes, or
 * for buildings while the bot is active, that wait is skipped. Map cells and entities hold links
 * to the views, which later events use to find them. Deinit() has to cut listeners, camera
 * callbacks and routines before the object goes.
 */
#include "presentation/map_view.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/art_names.h"
#include "presentation/clip_ext.h"
#include "presentation/global.h"
#include "presentation/locked_areas.h"
#include "presentation/map.h"
#include "presentation/map_field.h"
#include "presentation/npc.h"
#include "presentation/obstacle_view.h"
#include "presentation/small_building_views.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/train_views.h"
#include "presentation/view_services.h"
#include "presentation/weed_view.h"
#include "simulation/map_logic.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"

namespace vh::presentation {

MapView* MapView::instance = nullptr;
// The fallback for a seller click when the screens supply no pushStore; being static, it can be
// set before a view exists.
std::function<void(int tab)> MapView::openStore;

namespace {

// Counts on Plate being the highest value of BuildingType. A type above it falls outside the
// table: setProxyKind() ignores it and createBuilding() gives it the plain proxy.
constexpr size_t kBuildingTypes = static_cast<size_t>(BuildingType::Plate) + 1;

// The table is a local static, built on first use, so setProxyKind() may be called even during
// static initialisation of another source file. An empty entry stands for the plain proxy.
std::array<MapView::ProxyMaker, kBuildingTypes>& proxyKinds() {
    static std::array<MapView::ProxyMaker, kBuildingTypes> kinds = [] {
        std::array<MapView::ProxyMaker, kBuildingTypes> k{};
        k[static_cast<size_t>(BuildingType::Train)] = [](GameObject& o) -> BuildingViewProxy* {
            return o.addComponent<TrainBuildingViewProxy>();
        };
        return k;
    }();
    return kinds;
}

BuildingViewProxy* makePlainProxy(GameObject& object) {
    return object.addComponent<BuildingViewProxy>();
}

const GBuilding* buildingOf(const GameEntity& e) {
    return e.hasBuilding() ? e.building().data : nullptr;
}

// Sizes below 1 count as 1, so loops over a building's cells reach at least its anchor: a record
// of 0 by 2 covers 1 by 2 cells, and a missing record covers one.
Point sizeOf(const GBuilding* data) {
    if (!data) return {1, 1};
    return {std::max(1, data->sizeX), std::max(1, data->sizeY)};
}

// Where a building's clips and markers stand: its anchor cell plus the offset of its size.
Vec3 placeOf(Point anchor, Point size) {
    return CellPositionUtils::Point2Vector(anchor) +
           CellPositionUtils::getBuildingLocalOffset(size.x, size.y);
}

// A linear search by entity reference. The listener methods use it so that an entity reported
// twice while it waits is queued once.
bool queued(detail::Ring<GameEntityRef>& queue, const GameEntityRef& ref) {
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue.at(i) == ref) return true;
    }
    return false;
}

SoundPort* sound() {
    ViewServices* services = ViewServices::current();
    return services ? &services->sound() : nullptr;
}

void play3d(std::string_view name, const GameObject* at) {
    if (SoundPort* s = sound()) s->play3d(name, at, 0, MapView::kSoundDistance);
}

void setCellSprite(StationCell& cell, const SpriteAsset& asset) {
    if (!cell.spriteRenderer) return;
    Global* g = Global::instance();
    if (g) cell.spriteRenderer->setSprite(g->sprite(asset));
}

}  // namespace

// Takes effect for buildings created from now on; views already made keep their proxy. An empty
// maker brings back the plain proxy.
void MapView::setProxyKind(BuildingType type, ProxyMaker maker) {
    const auto i = static_cast<size_t>(type);
    if (i < kBuildingTypes) proxyKinds()[i] = maker;
}

// The pool's maker looks up the services, the template name and the parent object when it runs,
// not when the pool is built, so the pools can be set up in the constructor's initialiser list. It
// gives null when the services or the name are missing, so code that takes an item from a pool has
// to check it.
template <typename T>
PoolMono<T> MapView::poolOf(const std::string* prefab) {
    return PoolMono<T>([this, prefab]() -> T* {
        ViewServices* services = ViewServices::current();
        if (!services || !prefab || prefab->empty()) return nullptr;
        Engine& engine = services->engine();
        GameObject* o = engine.templates().instantiate(engine.scene(), *prefab, screens_.pooledItems);
        T* item = o ? o->getComponent<T>() : nullptr;
        // An instance without the wanted component is destroyed again, or each failed request
        // would leave one more stray object in the scene.
        if (o && !item) {
            Log::errorF("template {0} has no pooled behaviour", *prefab);
            engine.scene().destroy(o);
        }
        return item;
    });
}

namespace {
// Gives the address of the Global's own string, not a copy, so the Global has to outlive the pools
// that read it. Without a Global at construction the pointer is null and the pool makes nothing.
const std::string* templateOf(std::string Global::*field) {
    Global* g = Global::instance();
    return g ? &(g->*field) : nullptr;
}
}  // namespace

MapView::MapView(MapLogic& logic, LevelData& mapData, Contexts& contexts, Map& map, StaticDatabase* /*db*/,
                 StrategicCameraControl* cameraControl, MapViewScreens screens)
    : poolRewards(poolOf<IngameReward>(templateOf(&Global::IngameRewardPrefab))),
      poolRefilled(poolOf<RobotRefilled>(templateOf(&Global::robotRefilledPrefab))),
      poolCollectMoney(poolOf<CollectMoney>(templateOf(&Global::CollectMoneyPrefab))),
      poolConstructing(poolOf<Constructing>(templateOf(&Global::constructingPrefab))),
      poolConstructing2x(poolOf<Constructing>(templateOf(&Global::constructingPrefab2x))),
      poolDestruction(poolOf<Destructing>(templateOf(&Global::destructingPrefab))),
      poolDestruction2x(poolOf<Destructing>(templateOf(&Global::destructingPrefab2x))),
      poolNeibLevel(poolOf<NeibLevelChanged>(templateOf(&Global::neibLevelChangedPrefab))),
      poolBuildingMarkers(poolOf<BuildingMarker>(templateOf(&Global::buildingMarkerPrefab))),
      logic_(&logic),
      mapData_(&mapData),
      contexts_(&contexts),
      map_(&map),
      screens_(std::move(screens)),
      host_(screens_.routineHost) {
    // The target segment: the first two points of the map's target edge, in the world.
    if (EdgeCollider* target = map.target.get(); target && target->points().size() >= 2) {
        // Only the object's position is added to the edge points. An object at (3, 20) with points
        // (-4, 0) and (4, 0) gives targetA (-1, 20) and targetB (7, 20). With fewer than two
        // points the earlier values stay.
        const Vec3 at = target->gameObject().position();
        const Vec2 a = target->points()[0];
        const Vec2 b = target->points()[1];
        targetA = {a.x + at.x, a.y + at.y, 0};
        targetB = {b.x + at.x, b.y + at.y, 0};
    }

    cameraControl_ = cameraControl;
    hookCamera();

    // Every station cell starts locked; opened stations are unlocked by the first step's events.
    if (Global* g = Global::instance()) {
        for (const StationInfo& info : mapData.stations) {
            Station* station = info.data ? map.getStation(info.data->id) : nullptr;
            // A station listed in the level may have no counterpart on the map, and its cell list
            // may hold null entries; both are passed over.
            if (!station) continue;
            for (StationCell* cell : station->cells) {
                if (cell) setCellSprite(*cell, g->CellLockedSprite);
            }
        }
    }
    // Under those cells, each station's region and sign, until the station is open.
    if (ViewServices::current()) {
        GameObject* areas = map.gameObject().scene().create("LockedAreas", &map.gameObject());
        lockedAreas_ = areas->addComponent<LockedAreas>();
        lockedAreas_->init(mapData, &logic);
    }

    registerListeners(contexts);
    if (GameObject* drivers = map.Drivers.get()) drivers->setActive(false);
    // The train stays hidden until its building's view shows it, and the drivers with it.
    if (TrainMono* train = TrainMono::instance()) train->gameObject().setActive(false);

    // The walk grid over the map's area; its nodes are tested when the units first need them.
    if (const auto* area = map.gameObject().getComponent<BoxCollider>()) {
        pathGrid.setUp(*area);
    } else {
        Log::error("map without its area has no path grid");
    }

    if (ViewServices* services = ViewServices::current()) {
        // This object gets no parent, so the destructor has to destroy it itself; the LockedAreas
        // object above is created under the map's object instead.
        GameObject* field = services->engine().scene().create("MapField");
        mapField_ = field->addComponent<MapField>();
        mapField_->init(contexts);
    }

    instance = this;
    // The routines start last, when the listeners, pools and walk grid they rely on are in place.
    // Deinit() needs the handles to stop them again.
    buildRoutine_ = startOnHost(coroBuild());
    destroyRoutine_ = startOnHost(coroDestroy());
}

// Deinit() has to come first, because it still calls deinit() on the field that is destroyed next.
// If it already ran, it returns at once and only the field and the instance pointer are left to
// settle.
MapView::~MapView() {
    Deinit();
    if (MapField* field = mapField_.get()) field->gameObject().scene().destroy(&field->gameObject());
    // A new view may have been constructed before this one is destroyed. The pointer then already
    // names the new view and must stay.
    if (instance == this) instance = nullptr;
}

LockedAreas* MapView::lockedAreas() const {
    return lockedAreas_.get();
}

// The "any" listeners sit on two entities created here just to carry them, while the overflow
// listeners sit on the banks' own entities. The entities are remembered so that
// unregisterListeners() can take each listener off where it was put. A listener added here needs
// its removal there.
void MapView::registerListeners(Contexts& contexts) {
    EconomicContext& economic = contexts.economic();
    EconomicEntity& economicCarrier = economic.CreateEntity();
    economicCarrier.AddAnyOfficesStatsListener(this);
    economicListener_ = &economicCarrier;
    for (EconomicEntity* bank : {economic.energyBankEntity(), economic.xEnergyBankEntity()}) {
        if (bank) bank->AddOverflowListener(this);
    }
    energyBank_ = economic.energyBankEntity();
    xEnergyBank_ = economic.xEnergyBankEntity();

    GameEntity& carrier = contexts.game().CreateEntity();
    carrier.AddAnyBuildingListener(this);
    carrier.AddAnyRemovedListener(this);
    carrier.AddAnyStationListener(this);
    carrier.AddAnyCellListener(this);
    carrier.AddAnyRefillEventListener(this);
    carrier.AddAnyVisualUpgradeListener(this);
    carrier.AddAnyFuelListener(this);
    carrier.AddAnyWeedListener(this);
    carrier.AddAnyObstacleListener(this);
    carrier.AddAnyDestroyedObstacleListener(this);
    carrier.AddAnyEngineerSentEventListener(this);
    gameListener_ = &carrier;
}

// The two carriers belong to this view and are destroyed with their listeners. The banks belong to
// the economy, so they lose the listener and live on. Clearing the four references at the end
// leaves nothing for a second call to undo.
void MapView::unregisterListeners() {
    if (GameEntity* carrier = gameListener_.get()) {
        carrier->RemoveAnyBuildingListener(this, true);
        carrier->RemoveAnyRemovedListener(this, true);
        carrier->RemoveAnyStationListener(this, true);
        carrier->RemoveAnyCellListener(this, true);
        carrier->RemoveAnyRefillEventListener(this, true);
        carrier->RemoveAnyVisualUpgradeListener(this, true);
        carrier->RemoveAnyFuelListener(this, true);
        carrier->RemoveAnyWeedListener(this, true);
        carrier->RemoveAnyObstacleListener(this, true);
        carrier->RemoveAnyDestroyedObstacleListener(this, true);
        carrier->RemoveAnyEngineerSentEventListener(this, true);
        carrier->Destroy();
    }
    if (EconomicEntity* carrier = economicListener_.get()) {
        carrier->RemoveAnyOfficesStatsListener(this, true);
        carrier->Destroy();
    }
    for (EconomicEntity* bank : {energyBank_.get(), xEnergyBank_.get()}) {
        if (bank && bank->hasOverflowListener()) bank->RemoveOverflowListener(this, true);
    }
    gameListener_ = nullptr;
    economicListener_ = nullptr;
    energyBank_ = nullptr;
    xEnergyBank_ = nullptr;
}

// The callbacks capture this as a plain pointer, so Deinit() has to clear them while the camera
// may outlive the view. The screens' callback is looked up at each click, not copied here.
void MapView::hookCamera() {
    StrategicCameraControl* camera = cameraControl_.get();
    if (!camera) return;
    camera->OnTrainClick = [this](Point cell) {
        if (screens_.OnTrainClick) screens_.OnTrainClick(cell);
    };
    camera->OnSellerClick = [this](Npc& npc) { onSellerClick(npc); };
}

// A click while the driver popup is open just closes it. Otherwise the screens first go back to
// the map state, so the new popup or store opens from there and not on top of another screen.
void MapView::onSellerClick(Npc& npc) {
    if (screens_.isDriverPopupCurrent && screens_.isDriverPopupCurrent()) {
        if (screens_.PopToMapState) screens_.PopToMapState();
        return;
    }
    if (screens_.PopToMapState) screens_.PopToMapState();
    if (npc.type() == NpcType::Driver) {
        if (screens_.pushDriverPopup) screens_.pushDriverPopup(npc);
        return;
    }
    // The seller's enumerator value is the number of the store tab, so reordering NpcType changes
    // which tab opens.
    const int tab = static_cast<int>(npc.type());
    if (screens_.pushStore) {
        screens_.pushStore(tab);
    } else if (openStore) {
        openStore(tab);
    }
}

// A null logic_ marks the view as shut down, which makes a second call, such as the one from the
// destructor, do nothing. It also makes resuming() answer false from here on.
void MapView::Deinit() {
    if (logic_ == nullptr) return;
    logic_ = nullptr;
    unregisterListeners();
    if (MapField* field = mapField_.get()) field->deinit();
    if (LockedAreas* areas = lockedAreas_.get()) areas->deinit();
    if (StrategicCameraControl* camera = cameraControl_.get()) {
        camera->OnTrainClick = nullptr;
        camera->OnSellerClick = nullptr;
    }
    cameraControl_ = nullptr;
    // The queued entities may be freed once the level goes: nothing may reach them later.
    constructionQueue.clear();
    destructionQueue.clear();
    constructingCells.clear();
    if (GameObject* host = host_.get()) {
        // The routines are member functions that use this view between their waits, so they have
        // to be stopped before it is destroyed. If the host object is already gone, only the
        // handles are cleared.
        for (RoutineHandle h : {buildRoutine_, destroyRoutine_, cellsRoutine_}) {
            if (h) host->stopRoutine(h);
        }
        for (RoutineHandle h : unlockRoutines_) host->stopRoutine(h);
    }
    buildRoutine_ = destroyRoutine_ = cellsRoutine_ = {};
    unlockRoutines_.clear();
    CachedList::Deinit();
}

bool MapView::resuming() const {
    return logic_ != nullptr && logic_->isResumingGame();
}

bool MapView::botActive() const {
    return screens_.isBotActive && screens_.isBotActive();
}

// Without a host the routine is dropped and an empty handle comes back, which callers have to test
// before they keep or stop it.
RoutineHandle MapView::startOnHost(Routine routine) {
    GameObject* host = host_.get();
    if (!host) return {};
    return host->startRoutine(std::move(routine));
}

// The call is tied to the host object. Without services or a host it is dropped, not run at once,
// so whatever it was to finish does not happen.
void MapView::delayed(double seconds, std::function<void()> call) {
    ViewServices* services = ViewServices::current();
    GameObject* host = host_.get();
    if (!services || !host) return;
    services->tweens().delayedCall(seconds, std::move(call), host);
}

// Passes over entities whose view is not up yet, for instance those still waiting in
// constructionQueue.
template <typename Fn>
void MapView::forEachBuildingProxy(Fn fn) {
    if (!contexts_) return;
    for (ecs::Entity* entity : contexts_->game().GetGroup(GameMatcher::Building())) {
        if (BuildingViewProxy* proxy = getBuildingViewProxy(*static_cast<GameEntity*>(entity), true))
            fn(*proxy);
    }
}

// Goes through the cell's link, not the entity's, so a building of several cells is found from
// each cell that names it. A cell without a record gives null.
BuildingViewProxy* MapView::proxyAt(Point cell) {
    MapCell* c = mapData_ ? mapData_->getCell(cell, true) : nullptr;
    return c ? viewOf<BuildingViewProxy>(c->buildingViewProxy) : nullptr;
}

void MapView::postResume() {
    forEachBuildingProxy([](BuildingViewProxy& proxy) { proxy.postResume(); });
}

// --- buildings

void MapView::OnAnyBuilding(GameEntity& entity, const GBuilding* data) {
    if (!data) return;
    if (BuildingViewProxy* proxy = getBuildingViewProxy(entity, true)) {
        // A building already shown (the train reported again, a replaced record) keeps its one
        // object; the unique building takes the new record.
        if (data->_type && data->_type->unique) proxy->updateData(*data);
        return;
    }
    // No clip and no queue here: the view is made within this call.
    if (resuming() || botActive()) {
        createBuilding(entity);
        return;
    }
    // Without a position there is no place for a clip or marker, so the view is made directly;
    // createBuilding() then leaves the cells alone.
    if (!entity.hasPosition()) {
        createBuilding(entity);
        return;
    }
    const GameEntityRef ref(entity);
    if (queued(constructionQueue, ref)) return;
    constructionQueue.push(ref);
    if (data->sizeX == 1) {
        if (Global* g = Global::instance()) {
            // The count includes the entry just pushed, so markers fade in queue order. The first
            // one dims after 0.15 s and vanishes from 0.3 s on; the third waits 0.45 s and 0.9 s.
            const auto n = static_cast<double>(constructionQueue.size());
            showMarker(entity.position().value, g->BuildSprite, n * 0.15, n * 0.3, 0.25);
        }
    }
}

// Puts a pooled marker on the cell and fades it twice: to half in 0.1 s, then to nothing in
// fade2Seconds. Both tweens are made now, so both delays count from this call and not from the end
// of the first fade.
void MapView::showMarker(Point cell, const SpriteAsset& sprite, double fade1Delay, double fade2Delay,
                         double fade2Seconds) {
    ViewServices* services = ViewServices::current();
    Global* g = Global::instance();
    BuildingMarker* marker = poolBuildingMarkers.GetActive();
    if (!services || !g || !marker || !marker->sprite) return;
    SpriteRenderer* renderer = marker->sprite;
    renderer->setSprite(g->sprite(sprite));
    renderer->setSize({1.0f, CellPositionUtils::CELL_HEIGHT_UNITS});
    renderer->setSortingOrder(kMarkerSortingOrder);
    renderer->setAlpha(1);
    marker->gameObject().setPosition(CellPositionUtils::Point2Vector(cell));
    Tweens& tweens = services->tweens();
    tweens.alphaTo(renderer, 0.5f, 0.1).delay(fade1Delay);
    const Handle<MapView> self(this);
    const Handle<BuildingMarker> item(marker);
    // The fade leaves the marker at alpha 0, so it is made opaque again before it returns to the
    // pool for its next user. View and marker are held by handles because either may be gone by
    // then; a marker that outlives the view is just switched off.
    tweens.alphaTo(renderer, 0.0f, fade2Seconds).delay(fade2Delay).onComplete([self, item] {
        BuildingMarker* m = item.get();
        if (!m) return;
        if (m->sprite) m->sprite->setAlpha(1);
        if (MapView* view = self.get()) {
            view->poolBuildingMarkers.Put(m);
        } else {
            m->gameObject().setActive(false);
        }
    });
}

// Makes the building's object and ties it in from two sides: the entity gets a link to the object,
// and each covered cell gets a link to the proxy. destroyBuilding() undoes the cell links, so the
// two loops over the cells have to match.
void MapView::createBuilding(GameEntity& buildingEntity) {
    const GBuilding* data = buildingOf(buildingEntity);
    if (!data) return;
    // A second object for one entity would leave the first one's link dangling.
    if (getBuildingViewProxy(buildingEntity, true)) return;
    ViewServices* services = ViewServices::current();
    if (!services) return;
    GameObject* object = services->engine().scene().create("building_" + data->id);
    const auto kind = static_cast<size_t>(data->type);
    const ProxyMaker maker =
        kind < kBuildingTypes && proxyKinds()[kind] ? proxyKinds()[kind] : makePlainProxy;
    BuildingViewProxy* proxy = maker(*object);
    if (auto* train = dynamic_cast<TrainBuildingViewProxy*>(proxy)) trainBuilding = train;
    // Handed over before init(), so that init() can already use them.
    proxy->sceneLinks = &links_;
    proxy->poolNeibLevel = &poolNeibLevel;
    proxy->init(*data, buildingEntity);
    // The entity may still carry a link, for example from an earlier view, and then the component
    // is replaced instead of added a second time.
    if (buildingEntity.hasGameObjectLink()) {
        buildingEntity.ReplaceGameObjectLink(object);
    } else {
        buildingEntity.AddGameObjectLink(object);
    }

    if (!buildingEntity.hasPosition()) return;
    const Point anchor = buildingEntity.position().value;
    const Point size = sizeOf(data);
    MapField* field = mapField_.get();
    for (int i = 0; i < size.y; ++i) {
        for (int j = 0; j < size.x; ++j) {
            // The anchor is the corner with the smallest x and y: a 2 by 2 building at (4, 7)
            // covers (4, 7), (5, 7), (4, 8) and (5, 8).
            const Point cell(anchor.x + j, anchor.y + i);
            if (field) field->putBuilding(cell, true);
            if (MapCell* c = mapData_ ? mapData_->getCell(cell, false) : nullptr)
                c->buildingViewProxy = linkTo(proxy);
            // The nodes here may have been found free before the building stood; without a reset
            // the walkers would go on passing through it.
            resetCellRaycastState(cell);
        }
    }
    // Has to follow the loop, since updateNeighbours() finds the proxies through the cell links
    // written there.
    updateNeighbours(anchor);
}

void MapView::startConstruction(GameEntity& entity) {
    const GBuilding* data = buildingOf(entity);
    if (!data || !entity.hasPosition()) return;
    const Point size = sizeOf(data);
    // Width alone picks the clip: exactly 2 takes the double-size one, every other width the
    // single.
    PoolMono<Constructing>& pool = data->sizeX == 2 ? poolConstructing2x : poolConstructing;
    const Handle<MapView> self(this);
    if (Constructing* clip = pool.GetActive()) {
        clip->play();
        clip->gameObject().setPosition(placeOf(entity.position().value, size));
        play3d(sounds::kBuildingAnimation, &clip->gameObject());
        if (clip->Controller) {
            const Handle<Constructing> item(clip);
            // The pointer leads to a pool inside this view, so the callback may use it only after
            // self has proved that the view still exists.
            PoolMono<Constructing>* from = &pool;
            ClipExt::whenDoneByDuration(*clip->Controller, [self, item, from] {
                if (self.get() && item.get()) from->Put(item.get());
            });
        }
    }
    const GameEntityRef ref(entity);
    // This does not depend on the clip: if the pool had none to give, the building still appears
    // after the same delay.
    delayed(kViewAfterClip, [self, ref] {
        MapView* view = self.get();
        GameEntity* e = ref.get();
        // Erased while its clip played: the removal takes it down, no view comes up.
        if (view && e && !e->isRemoved()) view->createBuilding(*e);
    });
}

// Starts at most one building per kBuildInterval, so five queued together begin over four
// intervals. An entry whose entity is gone uses up its turn. The loop has no end of its own;
// Deinit() stops it.
Routine MapView::coroBuild() {
    for (;;) {
        if (!constructionQueue.empty()) {
            const GameEntityRef ref = constructionQueue.pop();
            if (GameEntity* e = ref.get()) startConstruction(*e);
        }
        co_await waitSeconds(kBuildInterval);
    }
}

// A removed entity lives on until this view calls Destroy() on it, so every path from here has to
// end in that call: directly, through destroyBuilding(), or through startRemoval() when its turn
// in the queue comes.
void MapView::OnAnyRemoved(GameEntity& entity) {
    const GameEntityRef ref(entity);
    if (queued(constructionQueue, ref)) {
        // Never shown: it goes at once, as every other removal ends.
        constructionQueue.retain([&ref](const GameEntityRef& r) { return !(r == ref); });
        entity.Destroy();
        return;
    }
    // For the bot a building goes within this call, with no clip or marker. Entities without a
    // building still take the queue.
    if (botActive() && entity.hasBuilding()) {
        destroyBuilding(entity);
        return;
    }
    if (queued(destructionQueue, ref)) return;
    destructionQueue.push(ref);
    const GBuilding* data = buildingOf(entity);
    if (data && data->sizeX == 1 && entity.hasPosition()) {
        if (Global* g = Global::instance()) {
            // Works like the construction markers but faster: the third entry dims after 0.15 s
            // and vanishes from 0.3 s on.
            const auto n = static_cast<double>(destructionQueue.size());
            showMarker(entity.position().value, g->EraseSprite, n * 0.05, n * 0.1, 0.1);
        }
    }
}

void MapView::startRemoval(GameEntity& entity) {
    if (entity.hasBuilding()) {
        startBuildingRemoval(entity);
        return;
    }
    if (entity.hasWeed()) {
        startWeedRemoval(entity);
        return;
    }
    // Nothing of this view shows it: it goes at once.
    entity.Destroy();
}

// Sets off two separate timers: one returns the clip to its pool, the other takes the building
// down. The second runs even if no clip was available, so a removal does not hang on the pool.
// Unlike the construction clip, this one goes back after a fixed time and not when its own length
// is over.
void MapView::startBuildingRemoval(GameEntity& entity) {
    const GBuilding* data = buildingOf(entity);
    const Handle<MapView> self(this);
    if (data && entity.hasPosition()) {
        PoolMono<Destructing>& pool = data->sizeX == 2 ? poolDestruction2x : poolDestruction;
        if (Destructing* clip = pool.GetActive()) {
            // A pooled clip may have played before, so it is started again from its "Default"
            // animation.
            if (clip->Controller) clip->Controller->play("Default");
            clip->gameObject().setPosition(placeOf(entity.position().value, sizeOf(data)));
            const Handle<Destructing> item(clip);
            PoolMono<Destructing>* from = &pool;
            delayed(kDestructionClipBack, [self, item, from] {
                if (self.get() && item.get()) from->Put(item.get());
            });
        }
    }
    const GameEntityRef ref(entity);
    delayed(kDestroyAfterClip, [self, ref] {
        MapView* view = self.get();
        GameEntity* e = ref.get();
        if (view && e) view->destroyBuilding(*e);
    });
}

void MapView::destroyBuilding(GameEntity& buildingEntity) {
    const GBuilding* data = buildingOf(buildingEntity);
    // The entity's own view, through its link: a building put up on the same cells while this one
    // was going holds the cells by now, and its view must stay.
    BuildingViewProxy* proxy = getBuildingViewProxy(buildingEntity, true);
    // The link might lead to a view that belongs to another entity; that one must not be destroyed
    // here.
    if (proxy && proxy->Entity() != &buildingEntity) proxy = nullptr;
    if (buildingEntity.hasPosition()) {
        const Point anchor = buildingEntity.position().value;
        const Point size = sizeOf(data);
        for (int i = 0; i < size.y; ++i) {
            for (int j = 0; j < size.x; ++j) {
                const Point cell(anchor.x + j, anchor.y + i);
                // The building's collider can still be present at this point. The walk grid allows
                // for that: nodes it finds blocked in the frame of a reset are tested once more in
                // a later frame.
                resetCellRaycastState(cell);
                MapCell* c = mapData_ ? mapData_->getCell(cell, false) : nullptr;
                // Only the cells that still name this building's view are freed.
                if (!c) continue;
                // A cell is also cleared when its link no longer leads to a living view, so stale
                // links do not stay behind.
                BuildingViewProxy* held = viewOf<BuildingViewProxy>(c->buildingViewProxy);
                if (!held || held == proxy) c->buildingViewProxy = {};
            }
        }
    }
    if (proxy) {
        play3d(sounds::kDestroyBuilding, &proxy->gameObject());
        proxy->destroy();
    }
    // The order counts: the cells are already free, so the neighbours see the gap, and the entity
    // still exists, so its position can be read. Destroy() therefore comes last.
    if (buildingEntity.hasPosition()) updateNeighbours(buildingEntity.position().value);
    buildingEntity.Destroy();
}

// The counterpart of coroBuild() with its own queue and interval, so building and removal do not
// hold each other up.
Routine MapView::coroDestroy() {
    for (;;) {
        if (!destructionQueue.empty()) {
            const GameEntityRef ref = destructionQueue.pop();
            if (GameEntity* e = ref.get()) startRemoval(*e);
        }
        co_await waitSeconds(kDestroyInterval);
    }
}

// Refreshes the cell itself and its four side neighbours, not the diagonals. For (4, 7) these are
// (4, 7), (3, 7), (5, 7), (4, 6) and (4, 8). A building that covers two of them is refreshed
// twice.
void MapView::updateNeighbours(Point pos) {
    for (const Point p : {pos, Point(pos.x - 1, pos.y), Point(pos.x + 1, pos.y), Point(pos.x, pos.y - 1),
                          Point(pos.x, pos.y + 1)}) {
        if (BuildingViewProxy* proxy = proxyAt(p)) proxy->updateNeighboursView();
    }
}

// Looks the cell up quietly, unlike obstacleCell(), whose lookup logs a missing record.
ObstacleView* MapView::findObstacle(GameEntity& entity) {
    if (!entity.hasPosition() || !mapData_) return nullptr;
    MapCell* c = mapData_->getCell(entity.position().value, true);
    return c ? viewOf<ObstacleView>(c->obstacleView) : nullptr;
}

void MapView::OnAnyEngineerSentEvent(GameEntity& /*entity*/, const GameEntityRef& buildingEntity,
                                     const GameEntityRef& obstacleEntity, bool forward) {
    GameEntity* building = buildingEntity.get();
    GameEntity* obstacle = obstacleEntity.get();
    BuildingViewProxy* proxy = building ? getBuildingViewProxy(*building, true) : nullptr;
    // The cast also gives null for a null proxy, so this one test covers a missing entity, a
    // missing view and a view of another kind.
    auto* engineers = dynamic_cast<EngineersBuildingViewProxy*>(proxy);
    if (!engineers || !obstacle) return;
    // Finishing needs just the obstacle's entity, whose view may be gone by now. Sending needs the
    // view as a destination, so without one nobody sets out.
    if (!forward) {
        engineers->finish(*obstacle);
    } else if (Component* view = findObstacle(*obstacle)) {
        engineers->sendEngineer(*obstacle, view->gameObject());
    }
}

void MapView::init2() {
    if (MapField* field = mapField_.get()) field->fillAll();
}

// --- weeds and obstacles

WeedView* MapView::weedViewOf(GameEntity& entity) {
    // Only an object this view linked is read: a link left from an earlier view may name a freed one.
    GameObject* o = entity.hasGameObjectLink() ? entity.gameObjectLink().go : nullptr;
    // The lookup in links_ has to stand before o->destroying(): the short circuit keeps a pointer
    // that this view did not link from being read.
    if (!o || links_.Find(o) != &entity || o->destroying()) return nullptr;
    return o->getComponent<WeedView>();
}

// The first report of a weed makes its object; later ones find it through weedViewOf() and just
// set the new level.
void MapView::OnAnyWeed(GameEntity& entity, int32_t level) {
    WeedView* view = weedViewOf(entity);
    if (!view && entity.hasPosition()) {
        Global* g = Global::instance();
        ViewServices* services = ViewServices::current();
        if (!g || !services) return;
        Engine& engine = services->engine();
        GameObject* o = engine.templates().instantiateAt(
            engine.scene(), g->WeedView, CellPositionUtils::Point2Vector(entity.position().value),
            screens_.pooledItems);
        if (!o) return;
        Vec3 scale = o->localScale();
        // Mirrors about half of the weeds so that they look less alike. The x scale is set to 1 or
        // -1 outright, replacing the template's own value.
        scale.x = platform().random().value01() < 0.5 ? 1.0f : -1.0f;
        o->setLocalScale(scale);
        links_.Link(o, entity);
        if (entity.hasGameObjectLink()) {
            entity.ReplaceGameObjectLink(o);
        } else {
            entity.AddGameObjectLink(o);
        }
        view = o->getComponent<WeedView>();
    }
    if (view) view->setLevel(level);
}

void MapView::startWeedRemoval(GameEntity& entity) {
    WeedView* view = weedViewOf(entity);
    if (!view) {
        // Nothing shows it: it goes at once.
        entity.Destroy();
        return;
    }
    GameObject* o = &view->gameObject();
    view->playDestroy();
    // Level 1 has its own, smaller sound; every other level shares the second one.
    const std::string_view name =
        entity.weed().level == 1 ? sounds::kPlantMiniDestroy : sounds::kPlantDestroy;
    // Skipped while the same sound is still playing, so weeds that go together do not pile up
    // copies of it.
    if (SoundPort* s = sound(); s && !s->isPlaying(name)) s->play3d(name, o, 0, kSoundDistance);
    const GameEntityRef ref(entity);
    const ObjectHandle shown(o);
    const Handle<MapView> self(this);
    // Runs when the clip is over, by which time the object, the view or the entity may be gone, so
    // each is checked by itself. The object is unlinked before it is destroyed, or links_ would
    // keep an entry for a freed object. The entity is destroyed even when the view no longer
    // exists.
    auto done = [self, ref, shown] {
        GameObject* object = shown.get();
        MapView* mapView = self.get();
        if (object && mapView && mapView->links_.Find(object)) mapView->links_.Unlink(object);
        if (object) object->scene().destroy(object);
        if (GameEntity* e = ref.get()) e->Destroy();
    };
    if (view->Swf) {
        ClipExt::whenDoneByDuration(*view->Swf, done);
    } else {
        done();
    }
}

MapCell* MapView::obstacleCell(GameEntity& entity) {
    if (!entity.hasPosition() || !mapData_) return nullptr;
    // The level's error line names a cell that has no record.
    return mapData_->getCell(entity.position().value, false);
}

void MapView::OnAnyObstacle(GameEntity& entity, int32_t totalhp, int32_t hp) {
    MapCell* cell = obstacleCell(entity);
    if (!cell) return;
    ObstacleView* view = viewOf<ObstacleView>(cell->obstacleView);
    // A living view means the obstacle was hit, so it is updated with a sound. Otherwise a view is
    // made, but only for hit points above 0: a report of 0 for an obstacle not shown creates
    // nothing.
    if (view) {
        view->UpdateData(hp);
        play3d(sounds::kDestroyRock, &view->gameObject());
    } else if (hp > 0) {
        Global* g = Global::instance();
        ViewServices* services = ViewServices::current();
        StationCell* sc = stationCellOf(*cell);
        if (g && services && sc) {
            Engine& engine = services->engine();
            GameObject* o =
                engine.templates().instantiate(engine.scene(), g->forestObstaclePrefab, &sc->gameObject());
            view = o ? o->getComponent<ObstacleView>() : nullptr;
            if (view) view->init(totalhp, hp);
        }
    }
    // Written in every case: when no view could be made, the link is emptied, which also clears
    // one left from a view that is gone.
    cell->obstacleView = view ? linkTo(view) : ViewLink{};
}

void MapView::OnAnyDestroyedObstacle(GameEntity& entity, int32_t /*totalHp*/) {
    MapCell* cell = obstacleCell(entity);
    if (!cell) return;
    if (ObstacleView* view = viewOf<ObstacleView>(cell->obstacleView)) {
        // The view gets 0 hit points and its object is not destroyed here; the cell merely lets go
        // of it below, so a later obstacle report does not update this view.
        view->UpdateData(0);
        play3d(sounds::kDestroyRock, &view->gameObject());
    }
    cell->obstacleView = {};
    // The walkers may cross the cell from now on.
    resetCellRaycastState(entity.position().value);
}

// --- stations and cells

void MapView::unlockStationAtOnce(Station& station) {
    Global* g = Global::instance();
    if (!g) return;
    for (StationCell* cell : station.cells) {
        if (cell) setCellSprite(*cell, g->CellUnlockedSprite);
    }
}

void MapView::OnAnyStation(GameEntity& /*entity*/, const GStation* station, bool /*isPaidWithHard*/) {
    Map* map = map_.get();
    if (!station || !map) return;
    Station* cells = map->getStation(station->id);
    if (!cells) return;
    if (LockedAreas* areas = lockedAreas_.get()) areas->open(station, resuming());
    // A resumed game shows open stations in their final state, with no unlocking clips.
    if (resuming()) {
        unlockStationAtOnce(*cells);
        return;
    }
    // Drops the handles of routines that have ended, so the list does not grow with each station
    // opened and Deinit() stops just those still running.
    std::erase_if(unlockRoutines_, [this](RoutineHandle h) {
        GameObject* host = host_.get();
        return !host || !host->scene().routines().isRunning(h);
    });
    if (RoutineHandle h = startOnHost(coroUnlockStation(cells))) unlockRoutines_.push_back(h);
}

// Unlocks the cells one after another: cell i begins after i intervals. The station is taken as a
// handle by value, so the coroutine keeps its own copy across the waits.
Routine MapView::coroUnlockStation(Handle<Station> station) {
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    if (!g || !services) co_return;
    Engine* engine = &services->engine();
    const std::string prefab = g->CellUnlockingPrefab;
    // The pool is shared with the clips' callbacks, which can run while this routine is waiting,
    // so it lives until the last holder lets go. The template name is copied into it and does not
    // depend on the Global later.
    auto pool = std::make_shared<PoolGameObject>(
        [engine, prefab] { return engine->templates().instantiate(engine->scene(), prefab); });
    const size_t count = station ? station->cells.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        // Fetched anew on each turn, because the station may have been destroyed or its cells
        // changed during the wait.
        Station* s = station.get();
        if (!s || i >= s->cells.size()) break;
        StationCell* cell = s->cells[i];
        GameObject* clip = cell ? pool->Get() : nullptr;
        if (clip) {
            clip->setParent(&cell->gameObject(), false);
            clip->setLocalPosition({0, 0, 0});
            // The cell's sprite is hidden while the clip plays in its place; done() gives it the
            // unlocked sprite and shows it again.
            if (cell->spriteRenderer) cell->spriteRenderer->setEnabled(false);
            const Handle<StationCell> shown(cell);
            const ObjectHandle item(clip);
            auto done = [pool, shown, item] {
                if (StationCell* c = shown.get()) {
                    if (Global* global = Global::instance()) setCellSprite(*c, global->CellUnlockedSprite);
                    if (c->spriteRenderer) c->spriteRenderer->setEnabled(true);
                }
                if (GameObject* o = item.get()) pool->Put(o);
            };
            if (auto* controller = clip->getComponent<ClipController>()) {
                ClipExt::whenDoneByDuration(*controller, done);
            } else {
                done();
            }
        }
        co_await waitSeconds(kUnlockCellInterval);
    }
    // Leaves the last clips time to finish and return before the pool is destroyed.
    co_await waitSeconds(kUnlockPoolEnd);
    pool->destroy();
}

void MapView::OnAnyCell(GameEntity& entity, bool /*purchased*/) {
    if (!entity.hasPosition() || !mapData_) return;
    const Point pos = entity.position().value;
    // A cell that already has a record needs nothing here, so just cells that the level does not
    // know yet are created.
    if (mapData_->getCell(pos, true)) return;
    createCell(entity);
    if (resuming()) return;
    MapCell* cell = mapData_->getCell(pos, true);
    StationCell* sc = cell ? stationCellOf(*cell) : nullptr;
    // Shows the cell as selected until its turn in coroCells() comes.
    if (Global* g = Global::instance(); g && sc) setCellSprite(*sc, g->MapExtendSelected);
    constructingCells.push(GameEntityRef(entity));
    // A size of 1 after the push means no routine is at work, since coroCells() leaves the entry
    // it handles at the front until its wait is over. Of three cells bought together, the first
    // starts the routine and the other two just join the queue.
    if (constructingCells.size() == 1) cellsRoutine_ = startOnHost(coroCells());
}

void MapView::createCell(GameEntity& entity) {
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    if (!g || !services) return;
    const Point pos = entity.position().value;
    Engine& engine = services->engine();
    Map* map = map_.get();
    GameObject* object =
        engine.templates().instantiateAt(engine.scene(), g->CellPrefab, CellPositionUtils::Point2Vector(pos),
                                         map ? &map->gameObject() : nullptr);
    if (!object) return;
    // This StationCell is the component on the scene object; vh::StationCell below is the level's
    // plain record of the same cell. The new MapCell holds the record itself and a link to the
    // component.
    auto* sc = object->addComponent<StationCell>();
    sc->type = CellType::Empty;
    sc->x = pos.x;
    sc->y = pos.y;
    sc->spriteRenderer = object->getComponent<SpriteRenderer>();
    MapCell cell;
    // OnAnyCell() has already checked mapData_ and the position, which this method uses without
    // checking again.
    cell.station = mapData_->GetStation(entity.position().station);
    cell.x = pos.x;
    cell.y = pos.y;
    cell.authored = vh::StationCell{pos.x, pos.y, CellType::Empty};
    cell.stationCell = linkTo(sc);
    mapData_->cells[pos] = cell;
}

// Handles one cell per kCellInterval and ends when the queue is empty; the next purchase starts a
// new routine. An entry whose entity or cell is gone still takes its interval.
Routine MapView::coroCells() {
    while (!constructingCells.empty()) {
        GameEntity* e = constructingCells.front().get();
        MapCell* cell =
            e && e->hasPosition() && mapData_ ? mapData_->getCell(e->position().value, true) : nullptr;
        StationCell* sc = cell ? stationCellOf(*cell) : nullptr;
        Global* g = Global::instance();
        ViewServices* services = ViewServices::current();
        if (sc && g && services) {
            if (sc->spriteRenderer) sc->spriteRenderer->setEnabled(false);
            Engine& engine = services->engine();
            GameObject* clip =
                engine.templates().instantiate(engine.scene(), g->CellConstructingPrefab, &sc->gameObject());
            const Handle<StationCell> shown(sc);
            const ObjectHandle item(clip);
            auto done = [shown, item] {
                if (StationCell* c = shown.get()) {
                    if (Global* global = Global::instance()) setCellSprite(*c, global->CellUnlockedSprite);
                    if (c->spriteRenderer) c->spriteRenderer->setEnabled(true);
                }
                if (GameObject* o = item.get()) o->scene().destroy(o);
            };
            // With no clip, or one without a controller, done() runs at once, so the cell still
            // gets its unlocked sprite and is visible.
            if (auto* controller = clip ? clip->getComponent<ClipController>() : nullptr) {
                ClipExt::whenDoneByDuration(*controller, done);
            } else {
                done();
            }
        }
        co_await waitSeconds(kCellInterval);
        // Popped only after the wait, as OnAnyCell() reads the queue's size to tell whether this
        // routine is running. The queue is checked again because it may have been cleared
        // meanwhile.
        if (!constructingCells.empty()) constructingCells.pop();
    }
    cellsRoutine_ = {};
}

// --- floating texts

void MapView::playIngameReward(GameEntity& entity, const EngNotation& value) {
    if (!entity.hasPosition()) return;
    const Vec3 at = CellPositionUtils::Point2Vector(entity.position().value);
    const Handle<MapView> self(this);
    // The text and the money clip come from separate pools and return on their own, so one can
    // show without the other.
    if (IngameReward* reward = poolRewards.GetActive()) {
        reward->gameObject().setPosition(at);
        if (reward->Text)
            reward->Text->setText(value.ToString() + Utils::createTMPSprite(art::textSprite("money")));
        reward->onDone = [self](IngameReward& r) {
            // The text is switched off even when the view is gone and no pool can take it back.
            r.gameObject().setActive(false);
            if (MapView* view = self.get()) view->poolRewards.Put(&r);
        };
    }
    if (CollectMoney* clip = poolCollectMoney.GetActive()) {
        clip->gameObject().setPosition(at);
        if (clip->Controller) {
            clip->Controller->play("Default");
            const Handle<CollectMoney> item(clip);
            ClipExt::whenDoneByDuration(*clip->Controller, [self, item] {
                if (MapView* view = self.get(); view && item.get()) view->poolCollectMoney.Put(item.get());
            });
        }
    }
    if (SoundPort* s = sound()) s->play2d(sounds::kGetCrystals);
}

void MapView::OnAnyRefillEvent(GameEntity& /*entity*/, const GameEntityRef& target,
                               const EngNotation& price) {
    if (resuming()) return;
    GameEntity* t = target.get();
    BuildingViewProxy* proxy = t ? getBuildingViewProxy(*t, true) : nullptr;
    if (!proxy) return;
    const Handle<MapView> self(this);
    if (RobotRefilled* text = poolRefilled.GetActive()) {
        text->gameObject().setPosition(proxy->gameObject().position());
        if (text->Text)
            text->Text->setText("-" + price.ToString() + Utils::createTMPSprite(art::textSprite("money")));
        text->onDone = [self](RobotRefilled& r) {
            if (MapView* view = self.get()) view->poolRefilled.Put(&r);
        };
    }
    // One refuelling sound at a time, however many robots are refilled together.
    if (SoundPort* s = sound(); s && !s->isPlaying(sounds::kRefuelRobot))
        s->play3d(sounds::kRefuelRobot, &proxy->gameObject(), 0, kSoundDistance);

    // The refiller of the target's station sends a drone.
    if (!t->hasPosition() || !GGlobal::refillerBuildingType || !contexts_) return;
    const GStation* station = t->position().station;
    for (GameEntity* refiller :
         contexts_->game().entityIndexBuildingType().GetEntities(GGlobal::refillerBuildingType)) {
        // Refillers of other stations are passed over, and the first one in the target's station
        // ends the search, so one refill asks for at most one drone.
        if (!refiller->hasPosition() || refiller->position().station != station) continue;
        if (BuildingViewProxy* r = getBuildingViewProxy(*refiller, true))
            r->tryToRequestRefill(proxy->gameObject().position());
        break;
    }
}

// --- changes passed on to the building views

void MapView::OnAnyVisualUpgrade(GameEntity& entity, int32_t level) {
    if (!entity.hasBuildingProto() || !contexts_) return;
    const GBuilding* data = entity.buildingProto().data;
    if (!data || !data->_type) return;
    // The index finds every building of the type, but a type can cover several records. The
    // comparison by record address leaves just the buildings that use the upgraded one.
    for (GameEntity* e : contexts_->game().entityIndexBuildingType().GetEntities(data->_type)) {
        BuildingViewProxy* proxy = getBuildingViewProxy(*e, true);
        if (proxy && proxy->Data() == data) proxy->visualLevelChanged(level);
    }
}

void MapView::OnAnyFuel(GameEntity& entity, float /*secondsLeft*/, bool working) {
    // The fuel system turns a new ship on after its view was made, with no ship event of its
    // own: the sleeping icon must follow the flag.
    BuildingViewProxy* proxy = getBuildingViewProxy(entity, true);
    if (!proxy) return;
    const bool sleeping = proxy->state() == BuildingState::Zzz;
    // Equal flags mean that the icon is wrong: asleep while working, or awake while not. When they
    // differ the view is already right, so the frequent fuel reports cost no update.
    if (sleeping == working) proxy->updateShip();
}

void MapView::OnAnyOfficesStats(EconomicEntity& /*entity*/, const EngNotation& /*productionA*/,
                                const EngNotation& /*productionB*/, const EngNotation& /*productionC*/,
                                const EngNotation& rate) {
    if (!GGlobal::officeBuildingType || !contexts_) return;
    // Both limits are exclusive: 1.3 gives Sparks, 0.5 gives Zzz, and exactly 1.25 or 0.75 still
    // counts as Ok. Every office gets the same state.
    const BuildingState state = rate > 1.25   ? BuildingState::Sparks
                                : rate < 0.75 ? BuildingState::Zzz
                                              : BuildingState::Ok;
    for (GameEntity* e :
         contexts_->game().entityIndexBuildingType().GetEntities(GGlobal::officeBuildingType)) {
        if (BuildingViewProxy* proxy = getBuildingViewProxy(*e, true)) proxy->setState(state);
    }
}

void MapView::OnOverflow(EconomicEntity& /*entity*/, const EngNotation& /*value*/) {
    if (resuming()) return;
    forEachBuildingProxy([](BuildingViewProxy& proxy) { proxy.updateOverflow(); });
}

// --- the marker list

BuildingMarker* MapView::CreateItem(const BuildingMarkerInfo& info) {
    BuildingMarker* marker = poolBuildingMarkers.GetActive();
    if (!marker) return nullptr;
    marker->Init(info.sprite);
    if (marker->sprite) {
        // The pool is shared with showMarker(), which changes alpha and sorting order, so both are
        // set afresh for each marker.
        marker->sprite->setAlpha(1);
        marker->sprite->setSortingOrder(kMarkerSortingOrder);
    }
    marker->UpdateInfo(info);
    return marker;
}

void MapView::UpdateItem(BuildingMarker*& /*item*/, const BuildingMarkerInfo& /*info*/) {}

// The caller's pointer is cleared in every case, so the list keeps no hold on a marker that the
// pool may give to someone else. A marker that is no longer alive does not go back.
void MapView::DeleteItem(BuildingMarker*& item) {
    if (item && item->alive()) poolBuildingMarkers.Put(item);
    item = nullptr;
}

// Compares the address of the info, not its content: two infos with equal values belong to
// different markers, and an info that moves in memory no longer matches its marker.
bool MapView::IsCreatedFrom(BuildingMarker* const& item, const BuildingMarkerInfo& info) {
    return item && item->alive() && item->info == &info;
}

std::unique_ptr<MapView> createMapView(MapLogic& logic, LevelData& mapData, Contexts& contexts, Map& map,
                                       StrategicCameraControl* cameraControl, MapViewScreens screens) {
    return std::make_unique<MapView>(logic, mapData, contexts, map, nullptr, cameraControl,
                                     std::move(screens));
}

}  // namespace vh::presentation
