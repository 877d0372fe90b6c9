/*
 * Drives the game frame by frame: an update takes in events, carries out a requested scene change,
 * advances the clock and runs hooks, routines and scene steps in a fixed order, and a render then
 * draws the result once. Input, scene loads and end-of-frame actions are queued and taken up at
 * set points, so code in mid-frame can ask for them without disturbing what is running. A paused
 * update returns early and leaves nothing to render. Steps that may run game code are wrapped so
 * that an exception is logged and the following steps still run.
 */
#include "engine/engine.h"

#include <SDL.h>

#include <algorithm>
#include <exception>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

namespace {

// Hooks and listeners are game code; one that throws is logged and the frame goes on.
template <typename F>
void guarded(const F& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::errorF("frame step failed: {0}", e.what());
    } catch (...) {
        Log::error("frame step failed");
    }
}

}  // namespace

// The backend must not be null: its size is read at once for the screen.
Engine::Engine(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)),
      screen_(backend_->width(), backend_->height()),
      mapCamera_(screen_),
      uiCamera_(screen_),
      scene_(std::make_unique<Scene>(time_)) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) Log::errorF("events unavailable: {0}", SDL_GetError());
    // Half the pixel height, so one map unit starts out as one pixel. Later size changes refit
    // only the interface camera.
    mapCamera_.setOrthographicSize(static_cast<float>(std::max(1, screen_.height())) / 2);
    fitUiCamera();
    frameClock_ = [] {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    };
}

Engine::~Engine() {
    scene_.reset();  // components may still use the backend or the atlas while they go
    // Drops events still queued, so none of them reaches whoever polls next.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Engine::HookId Engine::addHook(FrameStage stage, std::function<void()> hook) {
    hooks_.push_back({nextHook_, stage, std::move(hook)});
    // Ids only count up, so removing by an old id cannot hit a newer hook.
    return nextHook_++;
}

void Engine::removeHook(HookId id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::addInputListener(std::function<void(const InputEvent&)> listener) {
    inputListeners_.push_back(std::move(listener));
}

void Engine::addAppListener(std::function<void(AppEvent)> listener) {
    appListeners_.push_back(std::move(listener));
}

void Engine::runAtEndOfFrame(std::function<void()> action) {
    endOfFrame_.push_back(std::move(action));
}

void Engine::registerScene(std::string name, SceneBuilder builder) {
    // Registering a known name replaces its builder, so each name occurs once.
    for (auto& [known, b] : scenes_) {
        if (known == name) {
            b = std::move(builder);
            return;
        }
    }
    scenes_.emplace_back(std::move(name), std::move(builder));
}

bool Engine::hasScene(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [name](const auto& s) { return s.first == name; });
}

// Only notes the name; the change happens at the start of the next update that is not paused. A
// later request before then replaces this one.
bool Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        Log::errorF("scene {0} is not registered: nothing loaded", name);
        return false;
    }
    pendingScene_ = std::string(name);
    return true;
}

void Engine::carryOutSceneLoad() {
    // Emptied before the builder runs, so a scene the builder itself requests stays pending for
    // the next update.
    const std::string name = std::exchange(pendingScene_, std::string());
    const auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
    if (it == scenes_.end()) return;
    const SceneBuilder builder = it->second;  // the builder may register scenes
    guarded([&] { scene_->destroyAllButSurvivors(); });
    sceneName_ = name;
    ++sceneLoads_;
    Log::infoF("scene {0} loaded", name);
    guarded([&] { builder(*this); });
}

// 0 means no pacing: without a window, run goes from frame to frame without waiting.
double Engine::frameBudgetSeconds() const {
    if (backend_->kind() != BackendKind::Window) return 0;
    return 1.0 / pacedFrameRate();
}

// Falls back to 60 when there is no window, no video subsystem or no usable rate from the first
// display.
int Engine::displayRefreshRate() const {
    if (backend_->kind() != BackendKind::Window || SDL_WasInit(SDL_INIT_VIDEO) == 0) return 60;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

void Engine::setTouchesAsMouse(bool on) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, on ? "1" : "0");
}

// Takes the same path as a system event, so repeats are dropped and listeners are told alike.
void Engine::pause() {
    handleApp(AppEvent::Pause);
}
void Engine::resume() {
    handleApp(AppEvent::Resume);
}
void Engine::quit() {
    handleApp(AppEvent::Quit);
}

void Engine::handleApp(AppEvent e) {
    if (e == AppEvent::LowMemory) {
        // Low memory changes no state, so each notice is passed on, even a repeated one.
        for (size_t i = 0; i < appListeners_.size(); ++i) guarded([&] { appListeners_[i](e); });
        return;
    }
    // Repeated pause or resume notices (minimise, then background) are delivered once.
    if (e == AppEvent::Pause && time_.paused()) return;
    if (e == AppEvent::Resume && !time_.paused()) return;
    if (e == AppEvent::Quit && quit_) return;
    if (e == AppEvent::Pause) time_.setPaused(true);
    if (e == AppEvent::Resume) time_.setPaused(false);
    if (e == AppEvent::Quit) quit_ = true;
    // Listeners see the app paused already, and may save.
    for (size_t i = 0; i < appListeners_.size(); ++i) guarded([&] { appListeners_[i](e); });
}

void Engine::pumpEvents() {
    SDL_Event e;
    const TargetSize target{backend_->width(), backend_->height()};
    while (SDL_PollEvent(&e)) {
        // App events take effect at once, so a pause found here already stops the current update;
        // input waits in the queue for its turn. Events that are neither are dropped.
        if (auto app = translateAppEvent(e)) {
            handleApp(*app);
        } else if (auto input = translateInput(e, target)) {
            pendingInput_.push_back(*input);
        }
    }
}

void Engine::runHooks(FrameStage stage) {
    // Hooks added meanwhile run from the next frame on.
    const size_t n = hooks_.size();
    // The size is checked again each time because a hook may remove hooks while the loop runs.
    for (size_t i = 0; i < n && i < hooks_.size(); ++i) {
        if (hooks_[i].stage != stage) continue;
        std::function<void()> fn = hooks_[i].fn;  // a hook may remove itself
        guarded(fn);
    }
}

void Engine::fitUiCamera() {
    const float w = static_cast<float>(std::max(1, screen_.width()));
    const float h = static_cast<float>(std::max(1, screen_.height()));
    // A window wider than tall shows a shorter layout, so the interface is as large there as the
    // window's height allows (its panels lay themselves out for the shorter canvas).
    const float referenceHeight = w > h ? 1280.0f : 1920.0f;
    // This is half the visible height; the second term keeps at least 1080 units across. A 1080 by
    // 2400 screen gives max(960, 1200) = 1200, so 2400 units high and 1080 wide. At 1920 by 1080
    // the first term wins with 640.
    uiCamera_.setOrthographicSize(std::max(referenceHeight / 2, 1080.0f / 2 * h / w));
}

void Engine::syncScreen() {
    if (screen_.width() == backend_->width() && screen_.height() == backend_->height()) return;
    screen_.setSize(backend_->width(), backend_->height());
    fitUiCamera();
}

void Engine::update(double realSeconds) {
    frameRendered_ = false;
    pumpEvents();
    syncScreen();
    if (time_.paused()) {
        pendingInput_.clear();  // nobody is looking; nothing of it is meant for later
        frameRendered_ = true;  // and nothing is drawn
        return;
    }
    // Done before the clock and any hook of this frame, so the old scene is never replaced in the
    // middle of its own update.
    if (!pendingScene_.empty()) carryOutSceneLoad();
    const int steps = time_.beginFrame(realSeconds);
    // The number of fixed steps comes from the clock and can differ from frame to frame.
    for (int i = 0; i < steps; ++i) runHooks(FrameStage::FixedStep);

    std::vector<InputEvent> input = std::move(pendingInput_);
    // A moved-from vector has no promised content, so it is cleared explicitly.
    pendingInput_.clear();
    for (const InputEvent& ev : input) {
        for (size_t i = 0; i < inputListeners_.size(); ++i) guarded([&] { inputListeners_[i](ev); });
    }
    runHooks(FrameStage::Input);

    const auto dt = static_cast<float>(time_.deltaTime());
    // Before the routines, so a routine awaiting a request goes on in the frame it completed.
    guarded([&] { platform().http().pump(); });
    guarded([&] { dispatcher_.drain(); });
    guarded([&] { scene_->update(dt); });
    guarded([&] { scene_->runRoutines(); });
    guarded([&] { dispatcher_.runRoutines(); });
    runHooks(FrameStage::Update);

    guarded([&] { scene_->lateUpdate(dt); });
    runHooks(FrameStage::LateUpdate);

    guarded([&] { scene_->endOfFrame(); });
    // The list is taken out first, so an action that queues another adds it to the next frame's
    // list rather than to the one being walked.
    std::vector<std::function<void()>> actions = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& a : actions) guarded(a);
    runHooks(FrameStage::EndOfFrame);
    // What the actions and hooks destroyed goes now as well.
    guarded([&] { scene_->endOfFrame(); });
}

void Engine::render() {
    // A second call without an update in between draws nothing, as does one after a paused update.
    if (frameRendered_) return;
    frameRendered_ = true;
    // The backend's size may have changed since the update.
    syncScreen();
    backend_->beginFrame(clearColor);
    RenderContext context{*backend_, mapCamera_.view(), &queue_};
    // The pass has to be opened before the scene's draw submits to the queue, and the flush after
    // it sends the collected work to the backend. Render hooks follow, still inside the backend's
    // frame.
    queue_.beginPass(mapCamera_, uiCamera_);
    guarded([&] { scene_->draw(context); });
    guarded([&] { renderStats_ = queue_.flush(*backend_, mapCamera_, uiCamera_); });
    runHooks(FrameStage::Render);
    backend_->endFrame();
}

void Engine::runFrame(double realSeconds) {
    update(realSeconds);
    render();
}

// A negative maxFrames sets no limit. Returns the number of frames run, paused ones included.
int Engine::run(int maxFrames) {
    int frames = 0;
    double last = frameClock_();
    while (!quit_ && (maxFrames < 0 || frames < maxFrames)) {
        const double now = frameClock_();
        // Measured from the start of the previous frame, so time slept there counts as well; the
        // first frame gets almost 0.
        runFrame(now - last);
        last = now;
        ++frames;
        if (time_.paused()) {
            SDL_Delay(50);  // nothing runs; only the resume is waited for
        } else if (const double budget = frameBudgetSeconds(); budget > 0) {
            const double spent = frameClock_() - now;
            // Sleeps only for what is left: with a budget of 16.7 ms and 5 ms spent, 11.7 is cut
            // to 11 whole milliseconds.
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
    }
    return frames;
}

}  // namespace vh
