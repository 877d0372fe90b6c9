/*
 * Runs the game's screens inside a test: it sets up a platform, an engine and scripted ads, moves
 * frames and the manual clock together, and turns widget paths and map cells into synthetic input.
 * The constructor prepares the process-wide services, enterMap starts the map state, and the
 * destructor clears what would reach the next test. Because those services are shared, only one
 * harness may be alive at a time. The input helpers run frames after their events, so the game has
 * handled them on return.
 */
#include "support/screen_harness.h"

#include <algorithm>
#include <fstream>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "ecs/scene_link.h"
#include "engine/input_events.h"
#include "platform/ads.h"
#include "platform/destroy_list.h"
#include "platform/shell.h"
#include "presentation/presentation_templates.h"
#include "presentation/strategic_camera_control.h"
#include "screens/building_info.h"
#include "screens/buy_station.h"
#include "screens/layout_helpers.h"
#include "screens/map_hud.h"
#include "screens/map_state.h"
#include "screens/map_window.h"
#include "screens/overlays.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh::test {

namespace {
std::unique_ptr<Platform> testPlatform(const std::filesystem::path& dataDir) {
    auto p = Platform::makeForTests(defaultAssetsDir());
    p->setDataDir(dataDir);
    return p;
}
}  // namespace

void ScriptedAds::install(Engine& engine) {
    AdsService::Host host;
    // Delayed work is dropped: the callback is neither kept nor called, so no timer of the service
    // fires in a test.
    host.invokeWithDelay = [](double, const std::function<void()>&) {};
    host.unscaledTime = [&engine] { return engine.time().unscaledTime(); };
    service_ = std::make_unique<AdsService>(
        mediation, std::move(host),
        [this](const std::string& placement, bool rewarded) {
            // The sink is optional. The lambda holds this, so the object must stay where it is
            // once installed.
            if (sink_) sink_(placement, rewarded);
        },
        AdsService::Units{"key", "rewarded-unit", "interstitial-unit"});
    Ads::install(service_.get());
    Ads::Init();
}

// An advertisement loaded under the old script would outlast it, so the loaded ones are expired
// too.
void ScriptedAds::clearScript() {
    mediation.clearScript();
    mediation.expireLoaded();
}

// Members are built in the order the class declares them, so the data folder must be declared
// before the platform that takes its path.
ScreenHarness::ScreenHarness(BackendKind kind, int width, int height)
    : platform(testPlatform(dataDir.path())), engine(makeBackend({kind, width, height, "screens"})) {
    // Null when the platform's clock is of another kind; then frames move the engine alone, and
    // setAway lets no time pass.
    utc = dynamic_cast<ManualClock*>(&vh::platform().clock());
    opener = dynamic_cast<RecordingAddressOpener*>(&vh::platform().opener());
    analytics = std::make_shared<RecordingAnalytics>();
    vh::platform().analytics().add(analytics);
    Ads::reset();
    ads.install(engine);
    SaveStore::resetForTesting();
    // The packed texts, in English unless a test asks for another language.
    Localization::loadTable();
    Localization::setLanguage("en");
    tweens.install(engine);
    presentation::registerPresentationTemplates(engine);
    mainCanvas = SceneSetup::create(engine)->canvas();
    // What the application object makes of the app's events: a real change of the pause state
    // goes to the pause listeners, and a quit pauses first when the app was running.
    engine.addAppListener([this](AppEvent e) {
        // Listeners hear changes only: Pause, Pause, Resume raises true once and false once. A
        // Quit while paused raises nothing more.
        const auto pause = [this](bool on) {
            if (paused_ == on) return;
            paused_ = on;
            Shell::OnApplicationPaused().raise(on);
        };
        if (e == AppEvent::Pause) pause(true);
        if (e == AppEvent::Resume) pause(false);
        if (e == AppEvent::Quit) pause(true);
    });
}

// The harness's members, the engine among them, are destroyed after this body, so the clean-up
// still has a live scene to work on.
ScreenHarness::~ScreenHarness() {
    // What a full reload forgets, so the next test starts from nothing (a test that gave the map
    // this harness's event system takes it back).
    if (MapHud::eventSystem == &events) MapHud::eventSystem = nullptr;
    // The world map's points stay linked to their level entities; a later harness's object at the
    // same address would find the old link. Dropped before the level goes, as a full reload does:
    // a link releases its entity.
    ecs::SceneLinks::shared().UnlinkAll();
    DestroyList::destroy();
    States::reset();
    SafeZoneAnchor3::clear();
    SceneTransition::reset();
    Ads::reset();
    SaveStore::resetForTesting();
}

void ScreenHarness::frame(double seconds) {
    if (drawFrames) {
        engine.runFrame(seconds);
    } else {
        engine.update(seconds);
    }
    // The clock moves after the engine, so code inside a frame sees the time at which the frame
    // began.
    if (utc) utc->advanceSeconds(seconds);
}

void ScreenHarness::advance(double seconds, double frameSeconds) {
    // The last step is cut to fit: 0.05 s in frames of 0.02 runs 0.02, 0.02 and 0.01. The small
    // floor keeps a rounding remainder from adding a frame. frameSeconds must be above zero, or
    // the loop would not end.
    while (seconds > 1e-9) {
        const double step = std::min(seconds, frameSeconds);
        frame(step);
        seconds -= step;
    }
}

bool ScreenHarness::tap(std::string_view path) {
    Canvas::updateAll(engine.scene());
    return synthetic::tapWidget(engine, path);
}

bool ScreenHarness::press(std::string_view path) {
    Canvas::updateAll(engine.scene());
    GameObject* w = findWidget(engine.scene(), path);
    if (!w) return false;
    const Vec2 p = widgetScreenCentre(engine, *w);
    synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y);
    frame();
    // Kept for release, which lifts the button at this point even if the widget has moved since.
    pressedAt_ = p;
    return true;
}

void ScreenHarness::release() {
    if (!pressedAt_) return;
    synthetic::mouseButtonUp(MouseButton::Left, pressedAt_->x, pressedAt_->y);
    pressedAt_.reset();
    frame();
}

bool ScreenHarness::drag(std::string_view path, Vec2 delta) {
    if (!press(path)) return false;
    const Vec2 from = *pressedAt_;
    constexpr int kSteps = 5;
    // Five moves with a frame after each: a drag of 100 passes through 20, 40, 60 and 80, as a
    // finger would.
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        synthetic::pointerMove(from.x + delta.x * f, from.y + delta.y * f);
        frame();
    }
    // release lifts at the stored point, so that becomes the end of the drag.
    pressedAt_ = Vec2{from.x + delta.x, from.y + delta.y};
    release();
    return true;
}

bool ScreenHarness::wheel(std::string_view path, float steps) {
    Canvas::updateAll(engine.scene());
    GameObject* w = findWidget(engine.scene(), path);
    if (!w) return false;
    const Vec2 p = widgetScreenCentre(engine, *w);
    // The wheel event carries no position, so the pointer is first brought over the widget and
    // given a frame to register.
    synthetic::pointerMove(p.x, p.y);
    frame();
    synthetic::wheel(steps);
    frame();
    return true;
}

MapState* ScreenHarness::enterMap(std::shared_ptr<PlayerSave> save) {
    if (StaticDatabase::instance() == nullptr || GGlobal::config == nullptr) {
        const auto loaded = StaticDatabase::init();
        if (!loaded.ok) return nullptr;
    }
    Scene& scene = engine.scene();
    // A root already being destroyed does not count, so a new one is made beside it.
    const auto made = [&scene](const char* name) {
        for (GameObject* root : scene.roots()) {
            if (root->name() == name && !root->destroying()) return true;
        }
        return false;
    };
    if (!made("MapUI")) scene.create("MapUI")->addComponent<MapUI>(&input);
    if (!made("ResumeGameUI")) scene.create("ResumeGameUI")->addComponent<ResumeGameUI>();
    if (!made("BuildingInfoUI")) scene.create("BuildingInfoUI")->addComponent<BuildingInfoUI>();
    if (!made("BuyStationUI")) scene.create("BuyStationUI")->addComponent<BuyStationUI>();
    // A null save leaves the store's present record in use.
    if (save != nullptr) SaveStore::SetPlayerSave(std::move(save));
    States::Instance().StartFrom("MapState");
    // Until the scene's fade has uncovered the map, which takes taps only then.
    advance(0.6);
    // The map state can exist with no level in it, so logic() decides whether the start worked.
    return logic() != nullptr ? map() : nullptr;
}

MapState* ScreenHarness::map() const {
    // The existence check lets this be called before enterMap; current and depth guard themselves
    // the same way.
    return States::exists() ? States::Instance().FSM::State<MapState>() : nullptr;
}

MapLogic* ScreenHarness::logic() const {
    MapState* m = map();
    return m != nullptr && m->levelRunning() ? &m->session().logic() : nullptr;
}

bool ScreenHarness::tapCell(Point cell) {
    MapWindow* window = MapWindow::instance;
    presentation::StrategicCameraControl* control = window != nullptr ? window->cameraControl.get() : nullptr;
    if (control == nullptr || control->camera == nullptr) return false;
    Camera& camera = *control->camera;
    const Vec3 at = CellPositionUtils::Point2Vector(cell);
    const Vec2 size{static_cast<float>(engine.backend().width()),
                    static_cast<float>(engine.backend().height())};
    // The far edges are outside: at a width of 800, x 799 is on the screen and 800 is not.
    const auto onScreen = [&size](Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    if (!onScreen(camera.worldToScreen(Vec2{at.x, at.y}))) {
        // The move is clamped, so the cell can still end up off the screen; hence the second test
        // below.
        control->updatePositionAndClamp({at.x, at.y, camera.position().z});
    }
    // A camera still moving (an animated move) would carry the cell away under the finger.
    for (int i = 0; i < 100; ++i) {
        const Vec3 before = camera.position();
        frame();
        if (camera.position().x == before.x && camera.position().y == before.y) break;
    }
    const Vec2 screen = camera.worldToScreen(Vec2{at.x, at.y});
    if (!onScreen(screen)) return false;
    tapAt(screen);
    return true;
}

// Down and up get a frame each, so the game sees a press and then a release.
void ScreenHarness::tapAt(Vec2 screen) {
    synthetic::pointerDown(screen.x, screen.y);
    frame();
    synthetic::pointerUp(screen.x, screen.y);
    frame();
}

// The time passes without frames, so the game meets the whole absence at once when it is restored.
void ScreenHarness::setAway(double seconds) {
    minimise();
    if (utc) utc->advanceSeconds(seconds);
    restore();
}

void ScreenHarness::minimise() {
    synthetic::minimise();
    frame();
}

void ScreenHarness::restore() {
    synthetic::restore();
    frame();
}

void ScreenHarness::closeWindow() {
    synthetic::quit();
    frame();
}

FSMState* ScreenHarness::current() const {
    return States::exists() ? States::Instance().currentState() : nullptr;
}

std::string ScreenHarness::currentScreen() const {
    FSMState* s = current();
    return s ? s->ToString() : "";
}

size_t ScreenHarness::depth() const {
    return States::exists() ? States::Instance().stack().size() : 0;
}

std::optional<std::filesystem::path> ScreenHarness::screenshot(const std::string& name) {
    // Draws even when drawFrames is off, and with zero seconds, so the picture does not move the
    // game on.
    engine.runFrame(0);
    std::optional<std::vector<uint8_t>> png = engine.backend().screenshotPng();
    if (!png) return std::nullopt;
    const std::filesystem::path dir = std::filesystem::current_path() / "png";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    // A picture of the same name is overwritten.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return file;
}

}  // namespace vh::test
