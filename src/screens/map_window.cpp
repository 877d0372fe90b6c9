#include "screens/map_window.h"

#include "engine/collider.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "screens/layout_helpers.h"
#include "screens/level_info.h"
#include "screens/map_hooks.h"
#include "screens/map_hud.h"
#include "screens/map_state.h"
#include "screens/offer_popups.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "screens/tasks.h"
#include "screens/tutorial_overlay.h"
#include "simulation/map_logic.h"

namespace vh {

MapWindow* MapWindow::instance = nullptr;
MapUI* MapUI::instance = nullptr;

// --- MapWindow

MapWindow* MapWindow::create(Engine& engine, GameObject* parent) {
    GameObject* o = engine.scene().create(kName, parent);
    return o->addComponent<MapWindow>();
}

bool MapWindow::init1(GameObject* root, MapLogic& logic, Contexts& contexts, StaticDatabase* db) {
    mapRoot = root;
    map = root != nullptr ? root->getComponent<presentation::Map>() : nullptr;
    instance = this;
    _contexts = &contexts;
    _logic = &logic;
    BoxCollider* area = root != nullptr ? root->getComponent<BoxCollider>() : nullptr;
    if (map == nullptr || area == nullptr || logic.map() == nullptr) {
        Log::error("map window: the level template has no map");
        return false;
    }
    Engine& engine = presentation::ViewServices::current()->engine();

    // The camera control and the map view.
    presentation::StrategicCameraControl* camera =
        presentation::createStrategicCameraControl(engine, touchInput, *area);
    cameraControl = camera;
    pooledItemsTransform = engine.scene().create("pooledItemsTransform");
    presentation::MapViewScreens screens;
    screens.routineHost = &gameObject();
    screens.pooledItems = pooledItemsTransform;
    screens.PopToMapState = [] { States::PopToMapState(); };
    DriverPopupState::bindMapView(screens);
    screens.OnTrainClick = [](Point pos) {
        if (MapState* state = MapState::instance()) state->OnTrainClick(pos);
    };
    _mapView = presentation::createMapView(logic, *logic.map(), contexts, *map, camera, std::move(screens));
    States::Instance().mapView = _mapView.get();

    // Taps on the map's collider reach the map screen's routing.
    clickListener_ = camera->onCellClick.add([this](Point pos) { OnMapClick(pos); });
    // The ground around it closes the task panel and the popups as an empty cell does.
    outsideClickListener_ = camera->onOutsideClick.add([this](Point pos) { OnMapClick(pos); });

    initHud(logic, contexts, db);
    return true;
}

MapWindow::~MapWindow() = default;

MapHud* MapWindow::hud() const {
    return hud_.get();
}

void MapWindow::initHud(MapLogic& logic, Contexts& contexts, StaticDatabase*) {
    Engine& engine = presentation::ViewServices::current()->engine();
    if (!hud_) {
        SceneSetup* setup = SceneSetup::instance();
        if (!setup || !setup->canvas()) {
            Log::warning("map window: no main canvas for the head-up display");
            return;
        }
        hud_ = MapHud::create(engine, &setup->canvas()->gameObject());
    }
    MapHud* hud = hud_.get();
    hud->init1(logic, contexts);
    // The map's UI may have been shown before this entry made the display.
    if (MapUI::instance && MapUI::instance->isActive()) hud->Show();
    // A tap on the map and the start of a tutorial thread close the task panel.
    map_hooks::closeTasks = [] {
        if (MapHud* h = MapHud::instance())
            if (Tasks* t = h->tasks.get()) t->close();
    };
    // The tutorial of this entry: its runner, the trigger's sources and the overlay's routing.
    tutorial_.reset();
    if (TutorialOverlay* overlay = hud->tutorialOverlay.get(); overlay && MapHud::eventSystem)
        tutorial_ = std::make_unique<TutorialDriver>(engine, logic, *overlay, *MapHud::eventSystem,
                                                     cameraControl.get());
    else
        Log::warning("map window: no event system for the tutorial overlay");
}

void MapWindow::deinitHud() {
    tutorial_.reset();
    if (MapHud* hud = hud_.get()) hud->Deinit();
}

void MapWindow::init2() {
    if (_mapView) _mapView->init2();
}

void MapWindow::OnMapClick(Point pos) {
    if (_state != nullptr) _state->Click(pos);
}

void MapWindow::Deinit() {
    deinitHud();
    if (presentation::StrategicCameraControl* camera = cameraControl.get()) {
        camera->onCellClick.remove(clickListener_);
        camera->onOutsideClick.remove(outsideClickListener_);
    }
    clickListener_ = 0;
    outsideClickListener_ = 0;
    if (_mapView) _mapView->Deinit();
    if (States::exists()) States::Instance().mapView = nullptr;
    _mapView.reset();
    Scene& scene = gameObject().scene();
    if (presentation::StrategicCameraControl* camera = cameraControl.get())
        scene.destroyNow(&camera->gameObject());
    for (GameObject* o : {pooledItemsTransform, mapRoot}) {
        if (o != nullptr && o->alive()) scene.destroyNow(o);
    }
    cameraControl = {};
    pooledItemsTransform = nullptr;
    mapRoot = nullptr;
    map = nullptr;
    _contexts = nullptr;
    _logic = nullptr;
    if (instance == this) instance = nullptr;
}

void MapWindow::onDestroy() {
    tutorial_.reset();
    // A full reload takes the scene with the level's objects; the view's registrations go first.
    if (_mapView) _mapView->Deinit();
    if (States::exists() && States::Instance().mapView == _mapView.get())
        States::Instance().mapView = nullptr;
    _mapView.reset();
    if (instance == this) instance = nullptr;
}

// --- MapUI

void MapUI::onCreate() {
    instance = this;
    Engine& engine = presentation::ViewServices::current()->engine();
    // The level template places the train from "train/train"; where no train views registered
    // it, the train is its body alone, on the layer the camera's taps look for.
    if (!engine.templates().has(kTrainTemplate)) {
        engine.templates().add(kTrainTemplate, [](GameObject& root) {
            root.setLayer("train");
            root.addComponent<BoxCollider>(Vec2{3, 1.2f}, Vec2{0, 0});
        });
    }
    window = MapWindow::create(engine, &gameObject());
    if (MapWindow* w = liveWindow()) w->touchInput = input_;
    onWindowCreated();
    // The level-completed panel, above the windows and hidden until a level is completed.
    LevelCompleted::create(engine, &gameObject());
    SceneTransition::fadeOut();
    States::Instance().RegisterState(std::make_unique<MapState>());
}

void MapUI::onDestroy() {
    if (instance == this) instance = nullptr;
}

void MapUI::Show() {
    IStateGUIWithWindow<MapWindow>::Show();
    if (MapWindow* w = liveWindow()) {
        w->Show(GetState<MapState>());
        if (MapHud* hud = w->hud()) hud->Show();
    }
}

void MapUI::Hide() {
    IStateGUIWithWindow<MapWindow>::Hide();
    if (MapWindow* w = liveWindow()) w->Hide();
}

}  // namespace vh
