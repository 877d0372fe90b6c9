#include "app/service_hooks.h"

#include "app/ads_service.h"
#include "app/analytics_tracker.h"
#include "app/attribution_object_script.h"
#include "app/consent.h"
#include "app/game_app.h"
#include "app/log_upload.h"
#include "app/own_analytics.h"
#include "app/remote_content.h"
#include "app/splash.h"
#include "app/startup_hooks.h"
#include "engine/atlas_release.h"
#include "platform/analytics.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "presentation/view_services.h"
#include "screens/menu_window.h"

namespace vh {

namespace {

// The engine the game runs on; none outside a running game.
Engine* runningEngine() {
    presentation::ViewServices* services = presentation::ViewServices::current();
    return services != nullptr ? &services->engine() : nullptr;
}

// The consent window is a root object of the splash scene, on a canvas of its own above the
// splash's, and goes with the scene when the main one loads.
Routine consentStep(Splash& splash) {
    GDPRWindow* window = GDPRWindow::create(splash.engine());
    splash.GdprWindow = &window->gameObject();
    co_await coroGdprShow(window);
}

}  // namespace

void installServiceHooks() {
    StartupHooks& hooks = startupHooks();
    hooks.startLogCapture = [] { Dev::LogTracer::start(); };
    hooks.setLogCapture = [](bool on) {
        if (on) {
            resumeLogCapture();
        } else {
            pauseLogCapture();
        }
    };
    // The publisher's game start was reported with the SDKs, before the capture started.
    hooks.initAnalytics = [] {
        Engine* engine = runningEngine();
        if (engine == nullptr) return;
        Analytics::Init(makeAnalyticsBackends(*engine));
        AttributionObjectScript::create(*engine, platform().appConfig());
        // The advertisement service sends its events through analytics.
        installAdsService(*engine);
    };
    hooks.initLogReporter = [] {
        if (Engine* engine = runningEngine()) installLogUpload(*engine);
    };
    hooks.loadRemoteData = [] {
        if (GameApp* app = GameApp::existing()) RemoteContent::loadRemoteData(app->gameObject());
    };
    hooks.loadRemoteConfig = [] {
        if (GameApp* app = GameApp::existing())
            RemoteContent::loadRemoteConfig(app->gameObject(), app->platformConfig);
    };
    hooks.consentStep = consentStep;
    hooks.versionText = [] { return MenuState::getVersion(); };
    hooks.addMainSceneServices = [](Engine& engine) {
        engine.scene().create("AnalyticsTracker")->addComponent<AnalyticsTracker>();
    };
    // Art is what can be made again: the pages nothing draws now are rasterised again when drawn.
    hooks.releaseCaches = [] {
        if (Engine* engine = runningEngine()) releaseUndrawnArt(*engine);
    };
}

}  // namespace vh
