#include "app/game_runtime.h"

#include <utility>

#include "app/analytics_tracker.h"
#include "app/game_app.h"
#include "app/main_scene.h"
#include "app/splash.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sdl_mixer_audio_backend.h"
#include "platform/shell.h"
#include "presentation/global.h"
#include "presentation/presentation_templates.h"
#include "presentation/strategic_camera_control.h"
#include "screens/map_hud.h"
#include "screens/overlays.h"
#include "screens/states.h"

namespace vh {

namespace {

std::shared_ptr<AudioBackend> defaultAudio(BackendKind kind) {
    if (kind == BackendKind::Window) {
        if (std::shared_ptr<AudioBackend> device = SdlMixerAudioBackend::open()) return device;
    }
    // Off a window nothing is heard and nobody reads the plays: a long run keeps no log of them.
    auto quiet = std::make_shared<RecordingAudioBackend>();
    quiet->setRecording(false);
    return quiet;
}

}  // namespace

GameRuntime::GameRuntime(std::unique_ptr<Backend> backend, Options options)
    : engine(std::move(backend)), options_(std::move(options)) {
    tweens.install(engine);
    MapHud::eventSystem = &events;
    presentation::registerPresentationTemplates(engine);
    presentation::SoundManager2::attach(
        engine, options_.audio ? options_.audio : defaultAudio(engine.backend().kind()));
    engine.registerScene(kSplashScene, [this](Engine& e) {
        buildSplashScene(
            e, [this] { return skipInput(); }, options_.clipSeconds);
    });
    engine.registerScene(kMainScene, [this](Engine& e) {
        buildMainScene(e, &input);
        if (onMainScene) onMainScene(e);
    });
    engine.addAppListener([this](AppEvent e) { onAppEvent(e); });
    engine.addInputListener([this](const InputEvent& e) {
        if (e.type == InputEvent::Type::KeyDown) keyDownFrame_ = engine.time().frameCount();
    });
    Shell::install({
        .fullReload = [] { GameApp::fullReload(); },
        .activateHighFps =
            [] {
                if (GameApp* app = GameApp::existing()) app->activateHighFps();
            },
        .changeLanguage =
            [](const std::string& lang) {
                GameApp* app = GameApp::instance();
                return app != nullptr && app->changeLanguage(lang);
            },
    });
    StatesStarter::initFromMain = [] { GameApp::initFromMain(); };
    // Every camera move keeps the frame rate up for a while.
    presentation::StrategicCameraControl::activateHighFps = [] { Shell::activateHighFps(); };
    // While the developer panel is there, the session events mark the device.
    AnalyticsTracker::developerMode = [] { return DevMode::isActive(); };
}

GameRuntime::~GameRuntime() {
    // From here the scene goes: nothing may make the asset registry again. (Not at the quit
    // notice: the frame that brings it still runs the views, and they still need the registry.)
    presentation::Global::setApplicationQuitting(true);
    // What lives in statics but points into this engine goes before it.
    StatesStarter::initFromMain = nullptr;
    if (MapHud::eventSystem == &events) MapHud::eventSystem = nullptr;
    presentation::StrategicCameraControl::activateHighFps = nullptr;
    AnalyticsTracker::developerMode = nullptr;
    Shell::uninstall();
    // The scene's views hold the level's entities: they go while the contexts are still there.
    engine.scene().destroyAllButSurvivors();
    DestroyList::destroy();
    States::reset();
    SceneTransition::reset();
    presentation::SoundManager2::detach();
}

void GameRuntime::start() {
    engine.loadScene(kSplashScene);
}

bool GameRuntime::skipInput() {
    return keyDownFrame_ == engine.time().frameCount() || input.touchCount() > 0;
}

void GameRuntime::onAppEvent(AppEvent e) {
    GameApp* app = GameApp::existing();
    switch (e) {
        case AppEvent::Pause:
            if (app != nullptr) app->OnApplicationPause(true);
            break;
        case AppEvent::Resume:
            if (app != nullptr) app->OnApplicationPause(false);
            break;
        case AppEvent::Quit:
            if (app != nullptr) {
                app->OnApplicationQuit();
            } else {
                platform().settings().Save();
                Log::info("application quit");
            }
            break;
        case AppEvent::LowMemory:
            GameApp::onLowMemory();
            break;
    }
}

}  // namespace vh
