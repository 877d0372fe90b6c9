#include "screens/map_state.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/level_template.h"
#include "presentation/map_view.h"
#include "presentation/sound_manager.h"
#include "presentation/sound_names.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "screens/building_info.h"
#include "screens/buy_station.h"
#include "screens/layout_helpers.h"
#include "screens/map_hooks.h"
#include "screens/map_window.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "simulation/entity_service.h"
#include "simulation/save/save_game_system.h"
#include "simulation/save/save_store.h"
#include "simulation/tutorial.h"
#include "values/cell_position_utils.h"

namespace vh {

namespace {

MapState* live = nullptr;

constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;

// Screens over the map in which a map tap means nothing: the edit modes take the map's touches
// themselves.
bool isEditMode(const std::string& name) {
    return name == "MapDrawBuildingsState" || name == "MapEraseBuildingsState" || name == "MapExtendState";
}

// Popups that a tap on the map closes.
bool isClosedByMapTap(const std::string& name) {
    static const char* const kNames[] = {"BusState",         "ObstaclesPopupState", "WeedPopupState",
                                         "DriverPopupState", "EconomyWarningState", "BuildingInfoState",
                                         "BuyStationState"};
    for (const char* n : kNames) {
        if (name == n) return true;
    }
    return false;
}

presentation::ViewServices* views() {
    return presentation::ViewServices::current();
}

// The level id the map screen plays for a record: its own when the design data knows it, else
// the default level, else the first row.
std::string playableLevel(const std::string& id) {
    if (GLevel::items().empty() || GLevel::find(id) != nullptr) return id;
    std::string fallback = GLevel::find(MapState::kDefaultLevel) != nullptr
                               ? std::string(MapState::kDefaultLevel)
                               : GLevel::items().front()->id;
    Log::warning("map: unknown level " + id + ", playing " + fallback);
    return fallback;
}

}  // namespace

MapState::MapState() : session_(std::make_unique<LevelSession>(clock_)) {
    live = this;
}

MapState::~MapState() {
    // The stack's tear-down has run the exit; this covers a state that was never torn down.
    leaveLevel();
    if (live == this) live = nullptr;
}

MapState* MapState::instance() {
    return live;
}

// --- entry

void MapState::firstEntry() {
    Ads::Init();
    map_hooks::run(map_hooks::initNotifications, "Notifications");
    map_hooks::run(map_hooks::cancelNotifications, "Notifications");
    // The file name first: a record that came from another file is not this game's.
    const std::string before = SaveStore::SAVE_PATH;
    SaveStore::useCustomSavePath();
    if (SaveStore::SAVE_PATH != before && SaveStore::getLastSave() != nullptr) {
        Log::info("map: save file is now " + SaveStore::SAVE_PATH + ", the record of " + before +
                  " is not used");
        SaveStore::forgetRecord();
    }
}

void MapState::OnEntered() {
    GameState<MapUI>::OnEntered();
    initialize([this] { firstEntry(); });
    if (presentation::ViewServices* v = views()) clock_.attach(&v->engine().time());
    if (!startLevel()) {
        Log::error("map: no level to play");
        return;
    }
    Log::info("mapstate initialized");
}

bool MapState::startLevel() {
    std::shared_ptr<PlayerSave> save = SaveStore::Save();
    if (save == nullptr) return false;
    save->shared.currentLevel3 = playableLevel(save->shared.currentLevel3);

    bool viewsReady = false;
    LevelSession::StartOptions options;
    options.viewsDestroyRemoved = true;
    options.beforeFirstStep = [this, &viewsReady] {
        MapLogic& logic = session_->logic();
        LevelData& layout = *session_->layout();
        // Cells the tutorial's rows point at must be on the map.
        if (logic.isTutorialLevel()) {
            if (const GTutorial* first = GTutorial::items().empty() ? nullptr : GTutorial::items().front()) {
                const std::vector<Point> cells = Tutorial::collectCells(first, GTutorial::items().back());
                for (const Point& p : cells) layout.getCell(p, false);
            }
        }
        MapWindow* window = ui != nullptr ? ui->window.get() : nullptr;
        presentation::ViewServices* v = views();
        if (window == nullptr || v == nullptr) {
            Log::error("map: no map window");
            return;
        }
        const std::string& levelId = session_->save()->shared.currentLevel3;
        GameObject* root = presentation::buildLevelTemplate(v->engine(), levelId, &layout);
        if (root == nullptr ||
            !window->init1(root, logic, session_->contexts(), StaticDatabase::instance())) {
            if (root != nullptr && root->alive()) v->engine().scene().destroyNow(root);
            return;
        }
        viewsReady = true;
        window->Show(this);
        Ads::AddListener(this);
        adsListening_ = true;
        SafeZoneAnchor3::UpdateInstances();
        {
            std::vector<std::string> tracks;
            tracks.reserve(presentation::sounds::kMusicTracks.size());
            for (std::string_view t : presentation::sounds::kMusicTracks) tracks.emplace_back(t);
            presentation::SoundManager2::PlayMusicSequence(std::move(tracks));
        }
        OtherContext& other = logic.getOtherContext();
        if (OtherEntity* tutorial = other.tutorialEntity()) tutorial->AddTutorialListener(this);
        _analyticsListener.Init(session_->contexts(), logic);
        analyticsOn_ = true;
        pauseListener_ =
            Shell::OnApplicationPaused().subscribe([this](bool paused) { OnApplicationPaused(paused); });
        logic.resumeGame = [this] { resumeGame(false, true); };
        SaveGameService::viewSource = [] {
            ViewSave view;
            MapWindow* w = MapWindow::instance;
            presentation::StrategicCameraControl* camera = w != nullptr ? w->cameraControl.get() : nullptr;
            if (camera != nullptr && camera->camera != nullptr) {
                view.x = camera->camera->position().x;
                view.y = camera->camera->position().y;
                view.size = camera->camera->orthographicSize();
            }
            if (map_hooks::getBuildPanelScroll) view.busY = map_hooks::getBuildPanelScroll();
            return view;
        };
        placeCamera();
        resumeGame(false, true);
    };

    const bool started = session_->start(save, options);
    if (!started || !viewsReady) {
        // The level's map is missing or broken: the record is set aside and the first level
        // starts in its place.
        leaveLevel();
        const std::string level = save->shared.currentLevel3;
        std::shared_ptr<PlayerSave> fresh =
            SaveStore::startOverOnFirstLevel("its level " + level + " cannot be built");
        if (fresh == nullptr || fresh->shared.currentLevel3 == level) return false;
        viewsReady = false;
        if (!session_->start(fresh, options) || !viewsReady) {
            leaveLevel();
            return false;
        }
    }
    if (MapWindow* window = MapWindow::instance) window->init2();
    return true;
}

namespace {

// The player's land: the box round the middles of every open cell, with none open none.
std::optional<WorldRect> openLand(GameContext& game) {
    std::optional<WorldRect> box;
    for (ecs::Entity* entity : game.GetGroup(GameMatcher::Cell())) {
        auto* cell = static_cast<GameEntity*>(entity);
        if (!cell->hasPosition()) continue;
        const Vec3 at = CellPositionUtils::Point2Vector(cell->position().value);
        if (!box) box = WorldRect{at.x, at.y, at.x, at.y};
        box->minX = std::min(box->minX, at.x);
        box->minY = std::min(box->minY, at.y);
        box->maxX = std::max(box->maxX, at.x);
        box->maxY = std::max(box->maxY, at.y);
    }
    return box;
}

// Whether the part of the view between the bars shows the middle of an open cell.
bool showsOpenLand(const presentation::StrategicCameraControl& control, GameContext& game) {
    const WorldRect free = control.freeRect();
    for (ecs::Entity* entity : game.GetGroup(GameMatcher::Cell())) {
        auto* cell = static_cast<GameEntity*>(entity);
        if (!cell->hasPosition()) continue;
        const Vec3 at = CellPositionUtils::Point2Vector(cell->position().value);
        if (free.contains({at.x, at.y})) return true;
    }
    return false;
}

}  // namespace

void MapState::placeCamera() {
    MapWindow* window = MapWindow::instance;
    presentation::StrategicCameraControl* control = window != nullptr ? window->cameraControl.get() : nullptr;
    if (control == nullptr || control->camera == nullptr) return;
    Camera& camera = *control->camera;
    GameContext& game = session_->contexts().game();
    const ViewSave& view = session_->save()->view;
    const float z = camera.position().z;
    if (view.initialized) {
        const bool usable = std::isfinite(view.x) && std::isfinite(view.y) && std::isfinite(view.size) &&
                            std::isfinite(view.busY);
        if (usable) {
            const float size = std::clamp(view.size, presentation::StrategicCameraControl::kMinSize,
                                          presentation::StrategicCameraControl::kMaxSize);
            camera.setOrthographicSize(size);
            control->updateBounds();
            control->updatePositionAndClamp({view.x, view.y, z});
            if (map_hooks::setBuildPanelScroll) map_hooks::setBuildPanelScroll(view.busY);
            // The player's own view, as long as it shows some of the player's land: a view that
            // shows none (left over from a start that did not show it) starts on the land.
            if (showsOpenLand(*control, game)) return;
            Log::info("map: the saved view shows none of the player's land, starting on it");
        } else {
            Log::error("map: saved view is not usable, using the start view");
        }
    }
    // The start view: every open cell in the middle of the part the bars leave free, at the zoom
    // of a record without a view or further out where the land needs it.
    const std::optional<WorldRect> land = openLand(game);
    if (!land) {
        camera.setOrthographicSize(ViewSave{}.size);
        control->updateBounds();
        return;
    }
    const float margin = presentation::kFrameMargin + presentation::style::kCellWidth / 2;
    const float marginY = presentation::kFrameMargin + presentation::style::kCellHeight / 2;
    control->frame({land->minX - margin, land->minY - marginY, land->maxX + margin, land->maxY + marginY},
                   ViewSave{}.size);
}

// --- exit

void MapState::xExit() {
    leaveLevel();
    GameState<MapUI>::xExit();
}

void MapState::leaveLevel() {
    Shell::OnApplicationPaused().unsubscribe(pauseListener_);
    pauseListener_ = 0;
    if (analyticsOn_) _analyticsListener.Deinit();
    analyticsOn_ = false;
    if (adsListening_) Ads::RemoveListener(this);
    adsListening_ = false;
    if (MapWindow* window = MapWindow::instance) window->Deinit();
    SaveGameService::viewSource = nullptr;
    lastClickedCollectEntity = {};
    if (session_ != nullptr) {
        if (session_->running()) session_->logic().resumeGame = nullptr;
        session_->stop();
    }
}

// --- catch-up, pause and return

CatchUpReport MapState::resumeGame(bool /*create*/, bool showDialog) {
    if (!session_->running()) return {};
    MapLogic& logic = session_->logic();
    // A welcome-back dialog still open from the last return shows both absences together.
    const CatchUpReport report = OfflineCatchUp::resumeGame(
        logic, showDialog,
        [] {
            if (MapWindow* window = MapWindow::instance) {
                if (presentation::MapView* view = window->mapView()) view->postResume();
            }
        },
        ResumeGameState::isOpen());
    lastCatchUp_ = report;
    if (report.showWelcomeBack) ResumeGameState::open();
    return report;
}

void MapState::OnApplicationPaused(bool paused) {
    Log::infoF("OnApplicationPaused {0}", paused);
    if (!session_->running()) return;
    MapLogic& logic = session_->logic();
    if (!paused) {
        map_hooks::run(map_hooks::cancelNotifications, "Notifications");
        resumeGame(false, true);
        return;
    }
    map_hooks::run(map_hooks::scheduleNotifications, "Notifications");
    // While the welcome-back dialog is open anywhere in the stack its snapshot stays, so the
    // gains of both absences add up.
    if (!ResumeGameState::isOpen()) {
        EconomicContext& economic = logic.getEconomicContext();
        const EngNotation science = economic.hasScience() ? economic.science().value : EngNotation::zero;
        const EngNotation money = economic.hasMoney() ? economic.money().value : EngNotation::zero;
        economic.ReplaceLastStats(science, money, 0, true, false, false);
    }
    logic.saveGameNow();
}

void MapState::xTick() {
    if (!session_->running() || GGlobal::config == nullptr) return;
    MapLogic& logic = session_->logic();
    // A running tutorial thread drops every save; asking would only run extra steps.
    if (Tutorial::isRunning(logic.getOtherContext())) return;
    GameContext& game = logic.getGameContext();
    if (!game.hasCurrentTime()) return;
    const int64_t now = platform().clock().utcTicks();
    if (now < autosaveNotBefore_) return;
    const int64_t interval = GGlobal::config->autoSaveGameMinutes * kTicksPerMinute;
    const int64_t savedAt = game.currentTime().time.ticks;
    if (savedAt + interval >= now) return;
    logic.saveGameNow();
    // A save that did not happen leaves the time; the next try waits a full interval.
    if (game.hasCurrentTime() && game.currentTime().time.ticks == savedAt)
        autosaveNotBefore_ = now + interval;
}

void MapState::xresume() {
    presentation::ViewServices* v = views();
    if (v == nullptr) return;
    // Asked at the end of the frame: a panel that hands over to a mode (the build panel to place
    // mode) returns to the map and opens the mode in one go, and no advertisement may come
    // between them. By then the map is on top only when the player really is back on it.
    v->engine().runAtEndOfFrame([] {
        auto* map = States::State<MapState>();
        if (map != nullptr && States::Current() == map) map->showInterstitialWhenDue();
    });
}

void MapState::showInterstitialWhenDue() {
    if (!session_->running() || GGlobal::config == nullptr) return;
    OtherContext& other = session_->logic().getOtherContext();
    if (Tutorial::isRunning(other) || other.isInterstitialDisabled()) return;
    presentation::ViewServices* v = views();
    const double now = v != nullptr ? v->engine().time().unscaledTime() : 0.0;
    if (!(now > Ads::lastInterstitialTime + GGlobal::config->adInterstitialPeriodMinutes * 60.0)) return;
    if (DevMode::isActive()) {
        Ads::lastInterstitialTime = now;
        Log::info("showInterstitial disabled for developer");
        return;
    }
    Analytics::Custom("interstitial");
    Ads::showInterstitial("map");
}

void MapState::OnTutorial(OtherEntity&, const std::shared_ptr<std::vector<std::string>>&,
                          const std::optional<std::string>& active) {
    if (active.has_value() && map_hooks::closeTasks) map_hooks::closeTasks();
}

// --- taps

void MapState::Click(Point pos) {
    if (!session_->running()) return;
    OnEntityClick(session_->logic().GetClickedEntityAt(pos), pos);
}

void MapState::OnTrainClick(Point pos) {
    if (!session_->running()) return;
    OnEntityClick(session_->logic().getTrainEntity(), pos);
}

void MapState::OnEntityClick(GameEntity* entity, Point pos) {
    if (!session_->running()) return;
    if (map_hooks::closeTasks) map_hooks::closeTasks();
    GameState<>* current = States::Current();
    const std::string name = current != nullptr ? current->ToString() : std::string();
    if (isEditMode(name)) return;
    if (isClosedByMapTap(name)) {
        States::Instance().popThis(current);
        return;
    }
    MapLogic& logic = session_->logic();
    const bool mapCurrent = current == this;
    if (entity != nullptr) {
        GameEntityRef held(*entity);
        if (entity->isOutOfFuel()) {
            entity->isPlayerWantRefill(true);
            // As every command's step: the regular loop skips it, so simulated time stays level
            // with real time.
            logic.runCommandSteps(1);
            entity = held.get();
            if (entity == nullptr || !entity->isOutOfFuel()) return;
        }
        if (entity->hasCollectedBuildingEnergy()) {
            const EngNotation& collected = entity->collectedBuildingEnergy().collected;
            bool full = false;
            if (entity->hasBuilding() && entity->building().data != nullptr) {
                if (GameEntity* proto = EntityService::protoOf(entity->building().data);
                    proto != nullptr && proto->hasBuildingProto()) {
                    // A building without a warehouse is never full: otherwise even an empty
                    // one would collect nothing on every tap and its info would never open.
                    const EngNotation& warehouse = proto->buildingProto().warehouse;
                    full = !warehouse.isZero() && !collected.isZero() && collected >= warehouse * 0.1;
                }
            }
            const bool again = lastClickedCollectEntity.get() == entity;
            if ((!collected.isZero() && !again) || full) {
                lastClickedCollectEntity = held;
                const EngNotation amount = collected;
                if (MapWindow* window = MapWindow::instance) {
                    if (presentation::MapView* view = window->mapView())
                        view->playIngameReward(*entity, amount);
                }
                logic.playerCollectBuildingReward(pos);
                return;
            }
        }
        if (lastClickedCollectEntity.get() == entity) lastClickedCollectEntity = {};
        if (entity->hasWeed() && !entity->isRemoved()) {
            if (entity->weed().level == 1) {
                logic.playerRemoveWeedMini(*entity);
            } else {
                map_hooks::run(map_hooks::openWeedPopup, "WeedPopupState", *entity);
            }
            return;
        }
        if (mapCurrent && entity->hasBuilding()) BuildingInfoState::open(*entity);
        return;
    }
    if (!mapCurrent) return;
    LevelData* layout = session_->layout();
    MapCell* cell = layout != nullptr ? layout->getCell(pos, true) : nullptr;
    if (cell == nullptr || cell->station == nullptr) return;
    if (!logic.IsStationBought(cell->station->data)) {
        BuyStationState::open(*cell->station);
        return;
    }
    GameEntity* cellEntity = logic.GetCell(pos);
    if (cellEntity != nullptr && cellEntity->hasObstacle()) {
        if (Tutorial::isCompletedOrActive(logic.getOtherContext(), "tools"))
            map_hooks::run(map_hooks::openObstaclePopup, "ObstaclesPopupState", *cellEntity);
        return;
    }
    States::PopToMapState();
    map_hooks::run(map_hooks::openBuildPanel, "BusState", pos);
}

}  // namespace vh
