#pragma once
// The running game: the engine on one back-end with the tweens, the sound service, touch input and
// the interface's event system; the two scenes registered; the shell's actions installed for the
// layers below; the app's pause, resume, quit and low-memory notices handed to the application
// object. start() loads the splash scene, whose first frame begins the start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/touch_input.h"
#include "engine/tween.h"
#include "platform/audio_backend.h"
#include "presentation/sound_manager.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "ui/events.h"

namespace vh {

class GameRuntime {
  public:
    static constexpr const char* kSplashScene = "splash";
    static constexpr const char* kMainScene = "Main";

    struct Options {
        // None: SDL_mixer for a window (a recorder when it cannot open), a recorder on the other
        // back-ends.
        std::shared_ptr<AudioBackend> audio;
        // How long the intro clip runs; none: its own length in a window, no time elsewhere.
        std::optional<double> clipSeconds;
    };

    explicit GameRuntime(std::unique_ptr<Backend> backend) : GameRuntime(std::move(backend), Options()) {}
    GameRuntime(std::unique_ptr<Backend> backend, Options options);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    void start();
    // Frames until the app quits (or maxFrames, when not negative); returns how many ran.
    int run(int maxFrames = -1) { return engine.run(maxFrames); }

    // A key went down in this frame, or a touch is present: what skips the intro clip.
    bool skipInput();

    // Runs after the main scene is built, at every load of it (the developer tools).
    std::function<void(Engine&)> onMainScene;

    Engine engine;
    Tweens tweens;
    presentation::SoundManagerPort sound;
    presentation::ScopedViewServices services{engine, tweens, sound};
    TouchInput input{engine};
    UiEventSystem events{engine, input};
    // The world's colliders and its pointer events for the map layer, through which taps reach
    // the map camera.
    PhysicsWorld world{engine.scene()};
    PointerEvents worldEvents{input, world, presentation::StrategicCameraControl::pointerLayers(),
                              [this](Vec2 s) { return engine.mapCamera().screenToWorld(s); }};

  private:
    void onAppEvent(AppEvent e);

    Options options_;
    uint64_t keyDownFrame_ = UINT64_MAX;
};

}  // namespace vh
