// The hooks through which screens reach screens and services they do not include: once the game
// has started as the program starts it and its main scene is up, every one is installed, or it
// stands in the table below with the reason it may stay unset. An unset hook fails only with a
// warning line at the moment a player needs it, so this is where it shows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/ads_service.h"
#include "app/consent.h"
#include "app/service_hooks.h"
#include "app/startup_hooks.h"
#include "presentation/auto_move_camera.h"
#include "presentation/map_view.h"
#include "presentation/strategic_camera_control.h"
#include "screens/bus_hooks.h"
#include "screens/hud_hooks.h"
#include "screens/map_extend.h"
#include "screens/map_hooks.h"
#include "screens/map_hud.h"
#include "screens/menu_hooks.h"
#include "screens/stack_hooks.h"
#include "screens/states.h"
#include "screens/store_hooks.h"
#include "simulation/save/save_store.h"
#include "startup_fixture.h"

namespace vh {
namespace {

class HookWiring : public test::StartupFixture {
  protected:
    ~HookWiring() override { uninstallAdsService(); }
};

// Hooks that may be unset after the start, and why.
const std::map<std::string, std::string>& mayStayUnset() {
    static const std::map<std::string, std::string> table = {
        {"startup.versionText", "unset, the splash shows the app's own version"},
        {"startup.consentStep", "used by the splash before the main scene; checked by the consent tests"},
    };
    return table;
}

// Hooks known to stay unset for now, with what that leaves undone; each goes from this table once
// something installs it (the test says so).
const std::map<std::string, std::string>& knownUnset() {
    static const std::map<std::string, std::string> table = {};
    return table;
}

TEST_F(HookWiring, EveryHookTheScreensDeclareIsInstalledOnceTheMainSceneIsUp) {
    // As the program starts: the services wired, then the splash (the consent given before).
    installServiceHooks();
    platform().settings().SetString(std::string(kGdprAcceptVersionKey), platform().app().version);
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    advance(0.5);

    const HudHooks& hud = HudHooks::current();
    const MenuHooks& menu = MenuHooks::current();
    const StartupHooks& startup = startupHooks();
    const std::map<std::string, bool> installed = {
        {"map_hooks::openBuildPanel", bool(map_hooks::openBuildPanel)},
        {"map_hooks::openObstaclePopup", bool(map_hooks::openObstaclePopup)},
        {"map_hooks::openWeedPopup", bool(map_hooks::openWeedPopup)},
        {"map_hooks::getBuildPanelScroll", bool(map_hooks::getBuildPanelScroll)},
        {"map_hooks::setBuildPanelScroll", bool(map_hooks::setBuildPanelScroll)},
        {"map_hooks::closeTasks", bool(map_hooks::closeTasks)},
        {"map_hooks::initNotifications", bool(map_hooks::initNotifications)},
        {"map_hooks::cancelNotifications", bool(map_hooks::cancelNotifications)},
        {"map_hooks::scheduleNotifications", bool(map_hooks::scheduleNotifications)},
        {"bus_hooks::showUpgradeOffer", bool(bus_hooks::showUpgradeOffer)},
        {"bus_hooks::trainHeadPosition", bool(bus_hooks::trainHeadPosition)},
        {"store_hooks::showGoldTab", bool(store_hooks::showGoldTab)},
        {"HudHooks.buildPanel", bool(hud.buildPanel)},
        {"HudHooks.initBuildPanel", bool(hud.initBuildPanel)},
        {"HudHooks.eraseMode", bool(hud.eraseMode)},
        {"HudHooks.economyWarning", bool(hud.economyWarning)},
        {"HudHooks.ascension", bool(hud.ascension)},
        {"HudHooks.levelInfo", bool(hud.levelInfo)},
        {"MenuHooks.sendSaveAndLog", bool(menu.sendSaveAndLog)},
        {"MenuHooks.changeLanguage", bool(menu.changeLanguage)},
        {"MenuHooks.fullReload", bool(menu.fullReload)},
        {"MenuHooks.eventReset", bool(menu.eventReset)},
        {"startup.startLogCapture", bool(startup.startLogCapture)},
        {"startup.setLogCapture", bool(startup.setLogCapture)},
        {"startup.initAnalytics", bool(startup.initAnalytics)},
        {"startup.initLogReporter", bool(startup.initLogReporter)},
        {"startup.loadRemoteData", bool(startup.loadRemoteData)},
        {"startup.loadRemoteConfig", bool(startup.loadRemoteConfig)},
        {"startup.consentStep", bool(startup.consentStep)},
        {"startup.addMainSceneServices", bool(startup.addMainSceneServices)},
        {"startup.versionText", bool(startup.versionText)},
        {"startup.releaseCaches", bool(startup.releaseCaches)},
        {"StatesStarter::initFromMain", bool(StatesStarter::initFromMain)},
        {"MapExtendUI::buildFadeImage", bool(MapExtendUI::buildFadeImage)},
        {"MapView::openStore", bool(presentation::MapView::openStore)},
        {"AutoMoveCamera::goldIconBottom", bool(presentation::AutoMoveCamera::goldIconBottom)},
        {"AutoMoveCamera::buildButtonTop", bool(presentation::AutoMoveCamera::buildButtonTop)},
        {"StrategicCameraControl::activateHighFps",
         bool(presentation::StrategicCameraControl::activateHighFps)},
        {"SaveStore::onWriteFailed", bool(SaveStore::onWriteFailed)},
        {"MapHud::eventSystem", MapHud::eventSystem != nullptr},
        {"stack_hooks::onTransition", bool(stack_hooks::onTransition)},
    };
    for (const auto& [name, set] : installed) {
        SCOPED_TRACE(name);
        if (mayStayUnset().count(name) != 0) continue;
        if (knownUnset().count(name) != 0) {
            if (set) ADD_FAILURE() << name << " is installed now: take it from the table of known ones";
            continue;
        }
        EXPECT_TRUE(set) << name << " is not installed";
    }
    // Every name of the tables is one of the hooks above.
    for (const auto* table : {&mayStayUnset(), &knownUnset()})
        for (const auto& entry : *table) EXPECT_EQ(installed.count(entry.first), 1u) << entry.first;
}

}  // namespace
}  // namespace vh
