#include "app/game_app.h"
#include "platform/ads.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include "app/analytics_tracker.h"
#include "app/startup_hooks.h"
#include "data/design_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "ecs/retired.h"
#include "ecs/scene_link.h"
#include "engine/tween.h"
#include "model/contexts.h"
#include "platform/analytics.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_format.h"
#include "presentation/global.h"
#include "presentation/sound_manager.h"
#include "presentation/view_services.h"
#include "screens/layout_helpers.h"
#include "simulation/map_logic.h"
#include "values/split_tests.h"

namespace vh {

namespace {

Handle<GameApp>& slot() {
    static Handle<GameApp> app;
    return app;
}

// The contexts a full reload discarded wait here until nothing holds them.
ecs::Retired& retired() {
    static ecs::Retired r;
    return r;
}

template <typename F, typename... Args>
void callHook(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

std::optional<int64_t> parseTicks(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    return value;
}

Routine delayed(double seconds, std::function<void()> action) {
    co_await waitSeconds(seconds);
    if (action) action();
}

}  // namespace

StartupHooks& startupHooks() {
    static StartupHooks hooks;
    return hooks;
}

GameApp* GameApp::existing() {
    GameApp* app = slot().get();
    return app != nullptr && !app->gameObject().destroying() ? app : nullptr;
}

GameApp* GameApp::instance() {
    if (GameApp* app = existing()) return app;
    // The teardown of a full reload must not bring up a new shell half way through.
    if (Shell::restarting()) return nullptr;
    initFromMain();
    return existing();
}

void GameApp::initFromSplash() {
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (!_initializedCore) {
        _initializedCore = true;
        SdkStandIns& sdk = SdkStandIns::instance();
        sdk.initGameAnalytics();
        sdk.reportGameStart();
        callHook(startupHooks().startLogCapture);
        Engine::setTouchesAsMouse(false);
        Log::info("init core");
        sdk.initAdNetwork();
        if (sdk.socialInitialized()) {
            sdk.activateSocialApp();
        } else {
            sdk.initSocial([] { SdkStandIns::instance().activateSocialApp(); });
        }
        if (services != nullptr) services->tweens().setCapacity(kTweenCapacity, kSequenceCapacity);
        callHook(startupHooks().initAnalytics);
        callHook(startupHooks().initLogReporter);
    }
    if (existing() != nullptr || services == nullptr) return;
    GameObject* object = services->engine().scene().create(kObjectName);
    object->keepAcrossSceneLoads();
    GameApp* app = object->addComponent<GameApp>();
    slot() = app;
    app->_initFromSplash();
}

void GameApp::initFromMain() {
    initFromSplash();
    if (GameApp* app = existing()) app->_initMain();
}

void GameApp::_initFromSplash() {
    Log::info("Game._init");  // the table's load logs "Loading Data/local"
    if (const Localization::LoadResult texts = Localization::loadTable(); !texts.ok)
        Log::errorF("the game's texts did not load: {0}", texts.error);
    Platform& p = platform();
    language = Localization::resolveLanguage(p.settings(), p.app());
    Localization::setLanguage(language);

    if (const StaticDatabase::InitResult data = StaticDatabase::init(); !data.ok)
        Log::errorF("the design data did not load: {0}", data.error);
    DevMode::setStatus("using config: " +
                       (GGlobal::config != nullptr ? GGlobal::config->hello : std::string()));
    db = StaticDatabase::instance();

    SettingsStore& settings = p.settings();
    if (const std::optional<int64_t> stored = parseTicks(settings.GetString(INSTALL_DATETIME2))) {
        firstStartDateTime = *stored;
    } else {
        firstStartDateTime = p.clock().localTicks();
        settings.SetString(INSTALL_DATETIME2, std::to_string(firstStartDateTime));
    }

    presentation::SoundManager2::init();
    if (GameObject* host = presentation::SoundManager2::host()) host->keepAcrossSceneLoads();
}

void GameApp::_initMain() {
    if (initializedFromMain) return;
    initializedFromMain = true;
    Log::info("Game._initMain");
    StaticDatabase::init();
    Platform& p = platform();
    SettingsStore& settings = p.settings();
    const bool firstLaunch = settings.GetInt(FIRST_LAUNCH, 1) == 1;
    // The same pairs as every new session: the platform, "dev" on the developer's devices, the version.
    if (firstLaunch) AnalyticsTracker::sendSessionEvent("first_launch");
    SplitTests::init(firstLaunch, GGlobal::config != nullptr && GGlobal::config->splitTestSingleLevel);
    settings.SetInt(FIRST_LAUNCH, 0);
    settings.Save();

    deepLinkHandler_ = [](std::string_view address) { Log::info("onDeepLink " + deepLinkForLog(address)); };
    lowMemoryHandler_ = [] {
        if (!onLowMemoryErrorReported) {
            onLowMemoryErrorReported = true;
            Log::error("onLowMemory");
        }
        releaseUnusedAssets();
    };
    if (startDeepLink_) {
        const std::string address = std::exchange(startDeepLink_, std::nullopt).value_or("");
        deepLinkHandler_(address);
    }
}

bool GameApp::changeLanguage(const std::string& lang) {
    if (lang == language) return false;
    language = lang;
    // At once: the full reload that follows builds every window before the start-up runs again,
    // and each window takes its texts when it is built.
    Localization::setLanguage(lang);
    SettingsStore& settings = platform().settings();
    settings.SetString(LANG, lang);
    settings.Save();
    return true;
}

void GameApp::activateHighFps() {
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (services == nullptr) return;
    Engine& engine = services->engine();
    if (!isHighFpsEnabled) engine.setTargetFrameRate(std::min(engine.displayRefreshRate(), kHighFpsCap));
    isHighFpsEnabled = true;
    highFpsActivationTime = engine.time().unscaledTime();
}

void GameApp::onUpdate(float /*dt*/) {
    if (!isHighFpsEnabled) return;
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (services == nullptr) return;
    Engine& engine = services->engine();
    if (highFpsActivationTime + kHighFpsSeconds < engine.time().unscaledTime()) {
        engine.setTargetFrameRate(-1);
        isHighFpsEnabled = false;
    }
}

RoutineHandle GameApp::invokeWithDelay(double seconds, std::function<void()> action) {
    return startRoutine(delayed(seconds, std::move(action)));
}

void GameApp::stopInvoke(RoutineHandle handle) {
    stopRoutine(handle);
}

void GameApp::loadRemoteData() {
    callHook(startupHooks().loadRemoteData);
}

void GameApp::loadRemoteConfig() {
    callHook(startupHooks().loadRemoteConfig);
}

void GameApp::OnApplicationPause(bool pausedNow) {
    if (pausedNow == paused) return;
    paused = pausedNow;
    Analytics::Custom(paused ? "game_pause" : "game_resume");
    OnApplicationPaused().raise(paused);
    // The tracker's session clock stops and starts with the app; on a pause it stores its state,
    // which the flush below then writes.
    if (AnalyticsTracker::instance != nullptr) AnalyticsTracker::instance->OnApplicationPause(paused);
    if (paused) {
        // Whatever the listeners stored must be on disk before the system may end the process.
        platform().settings().Save();
    } else {
        loadRemoteConfig();
    }
}

void GameApp::OnApplicationQuit() {
    if (isQuitting) return;
    // A desktop window closes without going to the background first: the map screen saves on
    // the pause, so it gets one.
    if (!paused) OnApplicationPause(true);
    platform().settings().Save();
    Log::info("application quit");
    isQuitting = true;
    // The registry stays for the rest of this frame: its views are still at work (the ground's
    // redraw, a building coming up). The runtime's teardown closes it to new uses.
}

void GameApp::onLowMemory() {
    if (GameApp* app = existing(); app != nullptr && app->lowMemoryHandler_) app->lowMemoryHandler_();
}

void GameApp::releaseUnusedAssets() {
    retired().freeUnreferenced();
    callHook(startupHooks().releaseCaches);
}

std::string GameApp::deepLinkForLog(std::string_view address) {
    return printableText(address, kDeepLinkLogBytes);
}

void GameApp::fullReload() {
    if (Shell::restarting()) return;
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (services == nullptr) return;
    callHook(startupHooks().setLogCapture, false);
    Log::info("fullReload request");
    Shell::setRestarting(true);
    // After every update of this frame, so that no view or system is in the middle of its work
    // when the contexts go.
    services->engine().runAtEndOfFrame([] { carryOutFullReload(); });
}

void GameApp::carryOutFullReload() {
    Log::info("fullReload...");
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (services == nullptr) {
        Shell::setRestarting(false);
        return;
    }
    Engine& engine = services->engine();
    services->tweens().killAll();
    ecs::SceneLinks::shared().UnlinkAll();
    GameApp* app = slot().get();
    if (app != nullptr) {
        app->deepLinkHandler_ = nullptr;
        app->lowMemoryHandler_ = nullptr;
        slot() = {};
        if (!app->gameObject().destroying()) engine.scene().destroyNow(&app->gameObject());
    }
    presentation::SoundManager2::destroy();
    if (SceneSetup* setup = SceneSetup::instance()) engine.scene().destroyNow(&setup->gameObject());
    if (MapLogic::instance != nullptr) MapLogic::instance->Deinit();
    // Discarded, not reset: views and states still holding entities find them alive until the old
    // scene is gone.
    retired().retire(std::shared_ptr<Contexts>(Contexts::releaseSharedInstance()));
    SafeZoneAnchor3::clear();
    DestroyList::destroy();
    engine.loadScene("Main");
    // The old scene goes at the start of the next frame; what it held can be freed after that.
    engine.runAtEndOfFrame([] { releaseUnusedAssets(); });
    Shell::setRestarting(false);
    callHook(startupHooks().setLogCapture, true);
}

void GameApp::onDestroy() {
    if (slot().get() == this) slot() = {};
}

void GameApp::resetForTesting() {
    slot() = {};
    _initializedCore = false;
    onLowMemoryErrorReported = false;
    startDeepLink_.reset();
    Shell::setRestarting(false);
    Shell::uninstall();
    DevMode::setActive(false);
    DevMode::setStatus("");
    SdkStandIns::instance().reset();
    retired().freeUnreferenced();
}

void GameApp::forgetProcessForTesting() {
    DestroyList::destroy();
    States::reset();
    resetForTesting();
    SaveStore::resetForTesting();
    SplitTests::resetForTesting();
    Ads::reset();
    presentation::Global::setApplicationQuitting(false);
    Contexts::releaseSharedInstance();
    startupHooks() = {};
}

}  // namespace vh
