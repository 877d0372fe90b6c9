#pragma once
// The application loop. Each frame, in this order:
//   1. SDL events are read: app events (pause, resume, quit) act at once, input is queued;
//   2. fixed steps of the 50 Hz engine clock (FixedStep hooks, once per step);
//   3. input dispatch (input listeners, then Input hooks);
//   4. per-frame updates: HTTP completions (the platform's client is pumped), the dispatcher's
//      queued actions, onStart, onUpdate, routines (the scene's, then the dispatcher host's),
//      then Update hooks (tweens go here);
//   5. late updates: onLateUpdate, then LateUpdate hooks;
//   6. end of frame: pending destroys, end-of-frame actions (the full reload), EndOfFrame hooks;
//   7. render: the scene walk (sprites and labels queue their quads, other drawables draw at
//      once), the queue sorted, culled and drawn through the map and UI cameras, then Render
//      hooks, then the frame is shown.
// A paused engine reads events and does nothing else, so time does not move.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/engine_time.h"
#include "engine/input_events.h"
#include "engine/main_thread_dispatcher.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/templates.h"
#include "engine/text.h"

namespace vh {

enum class FrameStage { FixedStep, Input, Update, LateUpdate, EndOfFrame, Render };

class Engine {
  public:
    explicit Engine(std::unique_ptr<Backend> backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Backend& backend() { return *backend_; }
    EngineTime& time() { return time_; }
    Scene& scene() { return *scene_; }
    Templates& templates() { return templates_; }
    SpriteAtlas& sprites() { return sprites_; }
    // Fonts and inline sprites for labels.
    TextServices& text() { return textServices_; }
    Screen& screen() { return screen_; }
    // The map's world layers draw through the map camera, the interface layers through the UI
    // camera. Until the game places it, the map camera shows the world origin at the centre, one
    // unit per pixel; UI units are pixels of the 1080 x 1920 reference layout, fitted to the target.
    Camera& mapCamera() { return mapCamera_; }
    Camera& uiCamera() { return uiCamera_; }
    RenderQueue& renderQueue() { return queue_; }
    // The main thread's action queue and the host of routines that outlive every scene.
    MainThreadDispatcher& dispatcher() { return dispatcher_; }
    // What the last rendered frame drew.
    const RenderStats& renderStats() const { return renderStats_; }

    using HookId = int;
    HookId addHook(FrameStage stage, std::function<void()> hook);
    void removeHook(HookId id);
    void addInputListener(std::function<void(const InputEvent&)> listener);
    void addAppListener(std::function<void(AppEvent)> listener);
    // Runs once at the end of the current frame, after the pending destroys.
    void runAtEndOfFrame(std::function<void()> action);

    // --- scenes. A scene is a builder that makes its objects; loading one destroys every root
    // object not kept across loads (GameObject::keepAcrossSceneLoads) and runs the builder.
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Asks for the load; it is carried out at the start of the next frame, before any update, so
    // nothing is in the middle of its work when the old objects go. A later request in the same
    // frame replaces an earlier one. False, with an error line, for a scene never registered.
    bool loadScene(std::string_view name);
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // The scene loaded last; empty before the first load.
    const std::string& sceneName() const { return sceneName_; }
    int sceneLoads() const { return sceneLoads_; }

    // --- frame pacing of the window. The target is frames a second; -1 is the platform's
    // default, the idle rate. Off-window backends are never paced (headless runs go flat out).
    static constexpr int kIdleFrameRate = 30;
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }
    int targetFrameRate() const { return targetFrameRate_; }
    // The rate a frame is paced to now: the target, or the idle rate for the default.
    int pacedFrameRate() const { return targetFrameRate_ > 0 ? targetFrameRate_ : kIdleFrameRate; }
    // Seconds one frame is given; 0 where frames are not paced.
    double frameBudgetSeconds() const;
    // The display's refresh rate; 60 when it is unknown or there is no display.
    int displayRefreshRate() const;
    // Whether touches also arrive as mouse input (SDL's default); the game reads touches itself.
    static void setTouchesAsMouse(bool on);

    void pause();
    void resume();
    bool paused() const { return time_.paused(); }
    void quit();
    bool quitRequested() const { return quit_; }

    // One frame that took realSeconds of wall time: update(), then render().
    void runFrame(double realSeconds);
    // Stages 1 to 6.
    void update(double realSeconds);
    // Stage 7.
    void render();
    // Frames against the frame clock until quit (or maxFrames, when not negative). Returns the
    // number of frames run. A window is paced to about 60 frames a second.
    int run(int maxFrames = -1);
    // Seconds from any fixed origin; the default reads SDL's performance counter.
    void setFrameClock(std::function<double()> nowSeconds) { frameClock_ = std::move(nowSeconds); }

    Color clearColor{24, 28, 36, 255};

  private:
    void pumpEvents();
    // The screen follows the target's size; the UI camera keeps the reference layout fitted.
    void syncScreen();
    void fitUiCamera();
    void runHooks(FrameStage stage);
    void handleApp(AppEvent e);
    void carryOutSceneLoad();

    struct Hook {
        HookId id;
        FrameStage stage;
        std::function<void()> fn;
    };

    std::unique_ptr<Backend> backend_;
    Screen screen_;
    Camera mapCamera_;
    Camera uiCamera_;
    RenderQueue queue_;
    RenderStats renderStats_;
    EngineTime time_;
    MainThreadDispatcher dispatcher_{time_};
    SpriteAtlas sprites_;
    FontLibrary fonts_;
    TextServices textServices_{fonts_, sprites_};
    Templates templates_;
    std::unique_ptr<Scene> scene_;
    std::vector<Hook> hooks_;
    HookId nextHook_ = 1;
    std::vector<std::function<void(const InputEvent&)>> inputListeners_;
    std::vector<std::function<void(AppEvent)>> appListeners_;
    std::vector<InputEvent> pendingInput_;
    std::vector<std::function<void()>> endOfFrame_;
    std::function<double()> frameClock_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string pendingScene_;
    std::string sceneName_;
    int sceneLoads_ = 0;
    int targetFrameRate_ = -1;
    bool quit_ = false;
    bool frameRendered_ = false;
};

}  // namespace vh
