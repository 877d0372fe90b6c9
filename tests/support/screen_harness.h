#pragma once
// A main scene for screen tests: a headless (or offscreen, for pictures) engine on a manual frame
// clock, a manual UTC clock, a temporary data folder, scripted advertisements, a recording address
// opener, analytics and sound, the main canvas, and the UIs a test adds. Input goes the way a
// player's does: through the touch input and the interface's event system, so hit testing,
// windows above, disabled buttons and held presses are all exercised.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ads_service.h"
#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/touch_input.h"
#include "engine/tween.h"
#include "platform/ads_stand_in.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "screens/fsm.h"
#include "simulation/save/player_save.h"
#include "support/test_support.h"
#include "ui/canvas.h"
#include "ui/events.h"
#include "values/point.h"

namespace vh {
class MapLogic;
class MapState;
}  // namespace vh

namespace vh::test {

// The game's advertisement service over the scripted network, installed behind Ads while the
// harness lives, as the shell installs it: each scripted outcome is one advertisement loaded and
// how its show ends; a show with nothing loaded answers "not rewarded" at once. The results go to
// the sink a test gives (a level's Input context), and retries after a failed load never come.
class ScriptedAds {
  public:
    using Sink = std::function<void(const std::string& placement, bool rewarded)>;

    // Installs and starts the service (after Ads::reset()).
    void install(Engine& engine);
    void script(AdOutcome outcome) { mediation.script(outcome); }
    // No advertisement from here on: nothing more is scripted and a loaded one expires.
    void clearScript();
    void setResultSink(Sink sink) { sink_ = std::move(sink); }

    ScriptedAdMediation mediation;

  private:
    Sink sink_;
    std::unique_ptr<AdsService> service_;
};

class ScreenHarness {
  public:
    // The packed localisation table is loaded; the language is "en".
    static constexpr double kFrame = 0.02;

    explicit ScreenHarness(BackendKind kind = BackendKind::Null, int width = 540, int height = 960);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // A UI behaviour on an object of its own in the main scene (its onCreate runs at once).
    template <typename UI, typename... Args>
    UI* addUI(const char* name, Args&&... args) {
        GameObject* o = engine.scene().create(name);
        return o->addComponent<UI>(std::forward<Args>(args)...);
    }

    // --- input through the real event path
    // A press and release at the widget's centre; false when no widget is at the path.
    bool tap(std::string_view path);
    bool press(std::string_view path);
    // Keeps the press down for that long.
    void hold(double seconds) { advance(seconds); }
    void release();
    // Press at the widget, move by delta target pixels in a few steps, release.
    bool drag(std::string_view path, Vec2 delta);
    bool wheel(std::string_view path, float steps);

    // Frames of kFrame (the last one shorter) until seconds have passed; the UTC clock moves too.
    // A test that only waits out minutes of game time may take longer frames (at most the
    // engine's largest step).
    void advance(double seconds, double frameSeconds = kFrame);
    void frame(double seconds = kFrame);

    FSMState* current() const;
    std::string currentScreen() const;
    size_t depth() const;

    // --- the map screen and the app's life
    // Enters the map screen as the game's start does: the design data loaded, the map's UI (its
    // camera on this harness's touches) and the screens its taps and its catch-up open (the
    // welcome-back dialog, the building info, the station dialog) made once, the record (when
    // given) made current and written as the save file, the stack started from the map, and the
    // frames of the scene's fade. Null when no level runs afterwards.
    MapState* enterMap(std::shared_ptr<PlayerSave> save = nullptr);
    MapState* map() const;
    MapLogic* logic() const;
    // A tap on a cell through the map camera's tap path: press and release over the cell's
    // centre (the camera is moved over it first when it is off the screen). False when no map
    // camera is there.
    bool tapCell(Point cell);
    // A press and release at a screen point (target pixels, y down).
    void tapAt(Vec2 screen);
    // The app goes to the background, the UTC clock moves seconds on while no frame runs, and it
    // comes back.
    void setAway(double seconds);
    // The window as the player handles it: minimised and restored are the app's pause and
    // return; a close is the quit, which pauses first when the app was running.
    void minimise();
    void restore();
    void closeWindow();
    bool paused() const { return paused_; }

    // Whether each frame is drawn too. Off, frames only update (an offscreen harness draws a
    // tall window in software, which is most of a frame's time) and the screenshot draws.
    bool drawFrames = true;

    // Renders one frame and writes it to <build>/png/<name>.png; the path, or none without an
    // offscreen backend.
    std::optional<std::filesystem::path> screenshot(const std::string& name);

    TempDir dataDir;
    ScopedPlatform platform;
    ManualClock* utc = nullptr;
    RecordingAddressOpener* opener = nullptr;
    std::shared_ptr<RecordingAnalytics> analytics;
    Engine engine;
    Tweens tweens;
    presentation::RecordingSound sound;
    presentation::ScopedViewServices services{engine, tweens, sound};
    TouchInput input{engine};
    UiEventSystem events{engine, input};
    Canvas* mainCanvas = nullptr;
    ScriptedAds ads;

    // The world's colliders and pointer events for the map layer (the map camera's taps).
    PhysicsWorld world{engine.scene()};
    PointerEvents worldEvents{input, world, presentation::StrategicCameraControl::pointerLayers(),
                              [this](Vec2 s) { return engine.mapCamera().screenToWorld(s); }};

  private:
    std::optional<Vec2> pressedAt_;
    bool paused_ = false;
};

}  // namespace vh::test
