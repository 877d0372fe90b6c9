/*
 * Builds the main scene in a fixed order: the canvas, the notification hooks, the screens'
 * objects, the registered builders, the optional services hook and last the object that starts the
 * screen stack. buildMainScene drives it all and needs the registered builders in their list
 * before it runs. That list belongs to the process and not to a scene, so a second build runs the
 * same builders again.
 */
#include "app/main_scene.h"

#include "app/notifications.h"
#include "app/startup_hooks.h"
#include "screens/building_info.h"
#include "screens/bus_panel.h"
#include "screens/buy_station.h"
#include "screens/layout_helpers.h"
#include "screens/level_info.h"
#include "screens/map_extend.h"
#include "screens/map_hooks.h"
#include "screens/map_window.h"
#include "screens/menu_window.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "screens/overlays.h"
#include "screens/rate_game_window.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/world_map.h"

namespace vh {

// The list is constructed at the first call, so code that registers during static initialization
// still finds it ready. Callers get the list itself and not a copy.
std::vector<std::function<void(Engine&)>>& mainSceneContent() {
    static std::vector<std::function<void(Engine&)>> content;
    return content;
}

void addScreenUIs(Engine& engine, TouchInput* input) {
    Scene& scene = engine.scene();
    // The update window, which a content server's minimum version opens, and the error dialog,
    // which a failed save opens.
    scene.create("UpdateGameSimpleUI")->addComponent<UpdateGameSimpleUI>(engine);
    scene.create("ErrorMessageSimpleUI")->addComponent<ErrorMessageSimpleUI>(engine);
    // The screens: the map first, since the stack starts from it, then every screen opened
    // over it.
    scene.create("MapUI")->addComponent<MapUI>(input);
    scene.create("ResumeGameUI")->addComponent<ResumeGameUI>();
    scene.create("BuildingInfoUI")->addComponent<BuildingInfoUI>();
    scene.create("BuyStationUI")->addComponent<BuyStationUI>();
    scene.create("BusUI")->addComponent<BusUI>();
    scene.create("MapExtendUI")->addComponent<MapExtendUI>();
    scene.create("StoreUI")->addComponent<StoreUI>();
    scene.create("MenuUI")->addComponent<MenuUI>(engine);
    scene.create("RateGameUI")->addComponent<RateGameUI>(engine);
    scene.create("WorldUI")->addComponent<WorldUI>();
    scene.create("LevelInfoUI")->addComponent<LevelInfoUI>();
    scene.create("ObstaclesPopupUI")->addComponent<ObstaclesPopupUI>();
    scene.create("WeedPopupUI")->addComponent<WeedPopupUI>();
    scene.create("DriverPopupUI")->addComponent<DriverPopupUI>();
    scene.create("WatchAdUI")->addComponent<WatchAdUI>();
    scene.create("EconomyWarningUI")->addComponent<EconomyWarningUI>();
    scene.create("AscensionUI")->addComponent<AscensionUI>();
}

// The lambdas capture nothing, so they stay valid after the scene is gone, and installing them
// again just overwrites equal hooks.
void installNotificationHooks() {
    map_hooks::initNotifications = [] { Notifications::init(); };
    map_hooks::cancelNotifications = [] { Notifications::cancelAll(); };
    map_hooks::scheduleNotifications = [] { Notifications::schedule(); };
}

void buildMainScene(Engine& engine, TouchInput* input) {
    SceneSetup::create(engine);
    installNotificationHooks();
    addScreenUIs(engine, input);
    for (const auto& build : mainSceneContent()) build(engine);
    // This hook is optional; when it is unset the test is false and the scene is built without
    // those services.
    if (const auto& services = startupHooks().addMainSceneServices) services(engine);
    // Must stay last: the stack it starts needs the map and the other screens to exist already.
    engine.scene().create("StatesStarter")->addComponent<StatesStarter>();
}

}  // namespace vh
