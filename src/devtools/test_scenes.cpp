/*
 * Builds small scenes by name: registerTestScene takes a build function from one table, and the
 * engine runs it to create the objects, the camera view and a test component whose onStart or
 * onUpdate does the work. Scenes with a level go through GameTest, whose first get() boots the
 * game and starts a level from the static save, map and beforeFirstStep, so a scene must fill
 * those in before that call. From then on a fixed-step hook ticks the level session, and the
 * sandbox hears of new buildings as a listener. GameTest::reset() drops the level and these
 * statics again. The curve and flow-field scenes only calculate and need no level.
 */
#include "devtools/test_scenes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "app/game_app.h"
#include "data/design_data.h"
#include "data/records.h"
#include "devtools/dev_panel.h"
#include "engine/collider.h"
#include "engine/routine.h"
#include "engine/templates.h"
#include "nlohmann/json.hpp"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/building_view_proxy.h"
#include "presentation/button_color.h"
#include "presentation/gizmo_lines.h"
#include "presentation/global.h"
#include "presentation/map.h"
#include "presentation/moving_curve.h"
#include "presentation/refiller_building_view.h"
#include "presentation/small_building_views.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "screens/base_window.h"
#include "screens/bus_panel.h"
#include "screens/layout_helpers.h"
#include "screens/simple_button.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/store_widgets.h"
#include "screens/world_map.h"
#include "simulation/entity_service.h"
#include "simulation/save/save_store.h"
#include "simulation/services.h"
#include "ui/layout.h"
#include "ui/rect.h"
#include "ui/scene_utils.h"
#include "values/cell_position_utils.h"

namespace vh {

namespace {

// Null as long as there are no view services, so callers have to check the result.
Engine* currentEngine() {
    presentation::ViewServices* services = presentation::ViewServices::current();
    return services != nullptr ? &services->engine() : nullptr;
}

}  // namespace

// --- GameTest

GameTest& GameTest::get() {
    if (instance == nullptr) {
        // The instance is stored before init() runs, so a call to get() from inside the start-up
        // finds this object instead of making a second one.
        instance = std::make_unique<GameTest>();
        instance->init();
    }
    return *instance;
}

void GameTest::reset() {
    // The scene's views listen to the level's entities, and the screens' listener entities live
    // in its contexts: the scene's objects and the stack go first.
    if (instance != nullptr && instance->engine_ != nullptr)
        instance->engine_->scene().destroyAllButSurvivors();
    if (States::exists()) States::reset();
    instance.reset();
    save.reset();
    map.reset();
    // The sandbox's callback holds a raw pointer to its component, which is already destroyed
    // here. Left in place, it would be called when the next scene starts its level.
    beforeFirstStep = nullptr;
}

GameTest::~GameTest() {
    // The hook's lambda holds this object, so it must leave the engine before the session goes. A
    // tick_ of 0 means that no hook was added.
    if (engine_ != nullptr && tick_ != 0) engine_->removeHook(tick_);
    session_->stop();
}

// Order matters: the engine is looked up only after the shell's start-up, and the clock and the
// step hook are in place before getMapLogic() starts the level. Without an engine the level still
// starts, but nothing here steps it on its own.
void GameTest::init() {
    GameApp::initFromMain();
    engine_ = currentEngine();
    if (engine_ != nullptr) {
        DevPanelController::createShow(*engine_);
        clock_.attach(&engine_->time());
        tick_ = engine_->addHook(FrameStage::FixedStep, [this] { session_->tick(); });
    }
    // Taps on the map layer reach its 2D colliders through the map camera.
    if (raycaster != nullptr) raycaster->setLayers(presentation::StrategicCameraControl::pointerLayers());
    getMapLogic();
}

// Returns the running level's logic, or starts a level first if there is none. When
// MapLogic::instance is already set, the static save, map and beforeFirstStep are not looked at. A
// failed start is only logged, and the session's logic is returned all the same.
MapLogic& GameTest::getMapLogic() {
    if (MapLogic::instance != nullptr) return *MapLogic::instance;
    if (save == nullptr) save = SaveStore::createNewGame(nullptr, false);
    // Set before the start, because the beforeFirstStep wrapper below dereferences it while the
    // session is starting.
    contexts = &session_->contexts();
    // A scene's level is never written over the player's save file.
    session_->logic().saveHandler = [](const std::shared_ptr<PlayerSave>&) {};
    LevelSession::StartOptions options;
    options.beforeFirstStep = [this] {
        if (beforeFirstStep) beforeFirstStep(*contexts);
    };
    // Without a layout of its own the level runs on the record's level map, as the map screen's.
    const bool started =
        map != nullptr ? session_->start(save, std::move(map), options) : session_->start(save, options);
    if (!started) Log::error("game test: the level did not start");
    return session_->logic();
}

// Calls getMapLogic() first so that a level exists, then sets contexts again on each call, since
// the early return there leaves the pointer untouched.
Contexts& GameTest::getContexts() {
    MapLogic& logic = getMapLogic();
    // The level of another owner (a map screen's) when one was running already.
    contexts = logic.hasContexts() ? &logic.contexts() : &session_->contexts();
    return *contexts;
}

// --- SandboxTest

void SandboxTest::onStart() {
    GameApp::initFromSplash();
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    LevelMap layout;
    LevelMap::Station station;
    // The record's own first station is preferred, so that the layout and the record name the same
    // one. The first design row is the fallback; with neither, the id keeps its default.
    if (!save->map.stations.empty()) {
        station.id = save->map.stations.front().id;
    } else if (!GStation::items().empty()) {
        station.id = GStation::items().front()->id;
    }
    // Both bounds are inclusive: -10 to 9 gives 20 cells a side, 400 in all, added row by row.
    for (int y = kMapMin; y <= kMapMax; ++y) {
        for (int x = kMapMin; x <= kMapMax; ++x) station.cells.push_back({x, y, CellType::Empty});
    }
    layout.stations.push_back(std::move(station));

    // The markers become buildings of the record.
    Scene& scene = gameObject().scene();
    // A copy of the list, because scene.destroy() is called while it is being walked. Only root
    // objects are looked at, so a marker placed under a parent would be missed.
    const std::vector<GameObject*> roots = scene.roots();
    for (GameObject* o : roots) {
        const presentation::MapElement* marker = o->getComponent<presentation::MapElement>();
        if (marker == nullptr) continue;
        const Point cell = CellPositionUtils::Vector2Point(o->position(), kMarkerCellWidth, kMarkerRowHeight);
        save->map.buildings.push_back(
            {.id = marker->id, .pos = cell, .secondsLeft = 0, .fuelSecondsLeft = 0, .collected = {}});
        scene.destroy(o);
    }
    // These three must be set before GameTest::get() below, which starts the level and uses them
    // up. The listener is added before the first step so that the record's own buildings are
    // reported to it too.
    GameTest::save = save;
    GameTest::map = LevelData::build(layout, "sandbox");
    GameTest::beforeFirstStep = [this](Contexts& contexts) {
        contexts.game().CreateEntity().AddAnyBuildingListener(this);
    };
    GameTest::get().getMapLogic().ForcedTick();
    startRoutine(coroFirstBuilding());
}

// Runs once, three seconds after the start, and puts one more building into the running level.
// OnAnyBuilding then makes its view, as it does for the markers' buildings.
Routine SandboxTest::coroFirstBuilding() {
    co_await waitSeconds(kFirstBuildingDelay);
    // The first row that can be built: rows without a prototype (ground pieces) cannot.
    const GBuilding* data = nullptr;
    GameEntity* proto = nullptr;
    for (const GBuilding* row : GBuilding::items()) {
        proto = EntityService::protoOf(row);
        if (proto != nullptr && proto->hasBuildingProto()) {
            data = row;
            break;
        }
    }
    // The test is on data, not proto: after a fruitless search proto may still point at the last
    // row's entity, which has no building prototype. The station check protects the front() call
    // below.
    if (data == nullptr || GStation::items().empty()) {
        Log::warning("sandbox: no building row to build");
        co_return;
    }
    MapLogic& logic = GameTest::get().getMapLogic();
    const int lifetime = static_cast<int>(proto->buildingProto().lifetimeSeconds);
    logic.services().entity.createBuilding(*data, proto->buildingProto(), GStation::items().front(),
                                           kFirstBuildingCell, lifetime, lifetime, data->size, EngNotation());
    // Steps the level at once, so the new building does not wait for the next fixed step.
    logic.ForcedTick();
}

// Makes a view for a building the level reports, as a child of this object. The children double as
// the list of buildings already shown, compared by entity address, so views_ counts views and not
// reports.
void SandboxTest::OnAnyBuilding(GameEntity& entity, const GBuilding* data) {
    if (data == nullptr) return;
    // A building reported again (a new record) keeps its one view.
    for (GameObject* o : gameObject().children()) {
        const auto* proxy = o->getComponent<presentation::BuildingViewProxy>();
        if (proxy != nullptr && proxy->Entity() == &entity) return;
    }
    GameObject* object = gameObject().scene().create("building_" + data->id, &gameObject());
    presentation::BuildingViewProxy* proxy = nullptr;
    // Two building types have a proxy class of their own; the others share the plain one. Each is
    // set up by the same init() call below.
    switch (data->type) {
        case BuildingType::Engineers:
            proxy = object->addComponent<presentation::EngineersBuildingViewProxy>();
            break;
        case BuildingType::OreConverter:
            proxy = object->addComponent<presentation::FactoryBuildingViewProxy>();
            break;
        default:
            proxy = object->addComponent<presentation::BuildingViewProxy>();
            break;
    }
    proxy->init(*data, entity);
    ++views_;
}

// --- FlowFieldTest

void FlowFieldTest::calc() {
    size = {30, 100};
    const size_t cells = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    costs.assign(cells, 1);
    weights.assign(cells, kBlocked);
    const Point goal{14, 99};
    weights[index(goal)] = 0;
    open = {goal};
    for (int x = 0; x < size.x; ++x) {
        costs[index({x, 10})] = kBlocked;
        costs[index({x, 14})] = kBlocked;
    }
    go();
}

// Spreads weights from the open cells until none can be lowered. The list is used as a stack, so a
// cell may first get a weight from a long way round and be pushed again when a shorter one turns
// up. It ends because a cell is pushed only when its weight drops, and weights never rise here.
void FlowFieldTest::go() {
    while (!open.empty()) {
        const Point p = open.back();
        open.pop_back();
        // change() adds the neighbours of a border cell as they are.
        if (!inside(p)) continue;
        for (const Point d : Point::directions) {
            const Point n = p + d;
            if (!inside(n)) continue;
            // Added as int, since two blocked values make 130000, too much for uint16_t. A wall is
            // never entered: even from the goal 0 + 65000 is not below the 65000 it already holds.
            // A stored result is therefore below 65000 and fits the cast.
            const int through = static_cast<int>(weights[index(p)]) + costs[index(n)];
            if (weights[index(n)] > through) {
                weights[index(n)] = static_cast<uint16_t>(through);
                open.push_back(n);
            }
        }
    }
}

// Opens or closes one cell but calculates nothing; the next go() does that, so several changes can
// share one run. The neighbours are queued because an opened cell still has the blocked weight and
// can only get a new one from a neighbour that is processed again.
void FlowFieldTest::change(Point p, bool on) {
    open.push_back({p.x - 1, p.y});
    open.push_back({p.x + 1, p.y});
    open.push_back({p.x, p.y + 1});
    open.push_back({p.x, p.y - 1});
    if (!inside(p)) return;
    costs[index(p)] = on ? kBlocked : 1;
    // Needed when closing, because go() only lowers weights and would leave the cell's old one
    // standing.
    if (on) weights[index(p)] = kBlocked;
}

std::vector<uint16_t> FlowFieldTest::drawSequence() {
    const auto began = std::chrono::steady_clock::now();
    calc();
    change({15, 10}, false);
    change({5, 14}, false);
    go();
    change({5, 14}, true);
    change({15, 14}, false);
    go();
    change({15, 14}, true);
    change({19, 14}, false);
    go();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - began;
    Log::info("time " + std::to_string(elapsed.count()));
    return weights;
}

// The check against the vector's size covers a call made before calc() has filled the weights.
uint16_t FlowFieldTest::weightAt(Point p) const {
    return inside(p) && index(p) < weights.size() ? weights[index(p)] : kBlocked;
}

// --- CurveTest

namespace {

// The point at t of the uniform cubic B-spline segment over four control points.
Vec3 bSpline(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    // The four factors add up to 6 for any t, hence the final division. At t = 0 they are 1, 4, 1,
    // 0 and at t = 1 they are 0, 1, 4, 1, so a segment ends exactly where the next one, shifted by
    // one control point, begins. The curve passes near its control points, not through them.
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float b0 = (1 - t) * (1 - t) * (1 - t);
    const float b1 = 3 * t3 - 6 * t2 + 4;
    const float b2 = -3 * t3 + 3 * t2 + 3 * t + 1;
    return (p0 * b0 + p1 * b1 + p2 * b2 + p3 * t3) * (1.0f / 6.0f);
}

}  // namespace

void CurveTest::Init(Vec2 start, Vec2 endPos) {
    presentation::CurveTest::FillPath(controls, start, startDir, endPos, endDir);
    path = sample(controls, detail);
}

std::vector<Vec3> CurveTest::sample(const std::vector<Vec3>& controls, float detail) {
    std::vector<Vec3> out;
    // The first sample reads four points; a list filled by hand may hold fewer.
    if (controls.size() < 4 || !(detail > 0)) return out;
    out.push_back(bSpline(controls[0], controls[1], controls[2], controls[3], 0));
    // Each window of four neighbouring points gives one segment. Its t = 0 is skipped, because the
    // segment before already ended there; only the very first point is added above. With a detail
    // of 0.125, k runs from 1 to 8, so four controls give 1 + 8 = 9 points and five give 17. A
    // detail above 1 leaves just the first point.
    for (size_t i = 1; i + 2 < controls.size(); ++i) {
        for (int k = 1; static_cast<float>(k - 1) * detail <= 1 - detail; ++k) {
            out.push_back(bSpline(controls[i - 1], controls[i], controls[i + 1], controls[i + 2],
                                  static_cast<float>(k) * detail));
        }
    }
    return out;
}

// Weighs the points with the Bernstein factors, which add up to 1: t = 0 gives a0, t = 1 gives a3,
// and t = 0.5 gives 1/8, 3/8, 3/8, 1/8.
Vec2 CurveTest::cubicBezierPoint(Vec2 a0, Vec2 a1, Vec2 a2, Vec2 a3, float t) {
    const float u = 1 - t;
    return a0 * (u * u * u) + a1 * (3 * u * u * t) + a2 * (3 * u * t * t) + a3 * (t * t * t);
}

Vec3 CurveTest::cubicBezier(Vec3 a0, Vec3 a1, Vec3 a2, Vec3 a3, float t) {
    const float u = 1 - t;
    return a0 * (u * u * u) + a1 * (3 * u * u * t) + a2 * (3 * u * t * t) + a3 * (t * t * t);
}

// As the cubic form with three points: t = 0.5 weighs them 1/4, 1/2, 1/4.
Vec2 CurveTest::quadBezierPoint(Vec2 a0, Vec2 a1, Vec2 a2, float t) {
    const float u = 1 - t;
    return a0 * (u * u) + a1 * (2 * u * t) + a2 * (t * t);
}

Vec3 CurveTest::quadBezier(Vec3 a0, Vec3 a1, Vec3 a2, float t) {
    const float u = 1 - t;
    return a0 * (u * u) + a1 * (2 * u * t) + a2 * (t * t);
}

Vec3 CurveTest::center(Vec3 p1, Vec3 p2) {
    return (p1 + p2) * 0.5f;
}

// Recalculates the whole path each frame, so moving the end object reshapes the curve at once.
// Without an end object the curve runs to {1, 1}; without a renderer the path is still updated but
// not drawn.
void CurveTest::onUpdate(float /*dt*/) {
    Vec2 endPos{1, 1};
    if (GameObject* e = end.get()) endPos = {e->position().x, e->position().y};
    Init({0, 0}, endPos);
    presentation::GizmoLines* lines = renderer.get();
    if (lines == nullptr) return;
    lines->clear();
    std::vector<Vec2> points;
    points.reserve(path.size());
    for (const Vec3& p : path) points.push_back({p.x, p.y});
    lines->addPolyline(points, Color{30, 200, 255, 255});
}

// --- RefillerTest

void RefillerTest::onStart() {
    Contexts& contexts = GameTest::get().getContexts();
    GameEntity& entity = contexts.game().CreateEntity();
    entity.AddVisualUpgrade(1);
    const GBuilding* row = GBuilding::find("refiller1");
    presentation::RefillerBuildingView* view = building.get();
    if (row == nullptr || view == nullptr) {
        Log::error("refiller test: no refiller1 row or view");
        return;
    }
    view->init(*row, entity);
}

void RefillerTest::onPointerClick(const PointerEventData& e) {
    presentation::RefillerBuildingView* view = building.get();
    if (view == nullptr) return;
    view->RequestRefill({e.worldPosition.x, e.worldPosition.y, 0});
    // Counts the requests handed to the view; a click without a view is not counted.
    ++flights_;
}

// --- widget and screen scenes

void CarouselTest::onStart() {
    if (CarouselStore* store = Store.get()) {
        std::vector<const GStore*> all(GStore::items().begin(), GStore::items().end());
        store->init(all);
    }
}

void ButtonsTest::onStart() {
    GameObject* grid = Grid.get();
    if (grid == nullptr || !ButtonPrefab) return;
    // Clears out the placeholder that the scene builder put into the grid.
    utils::DestroyChildren(grid, true);
    using presentation::ButtonColorType;
    for (const ButtonColorType type :
         {ButtonColorType::Red, ButtonColorType::Green, ButtonColorType::Purple, ButtonColorType::SuperGreen,
          ButtonColorType::Gray, ButtonColorType::Yellow, ButtonColorType::Blue}) {
        SimpleButton2* button = ButtonPrefab(grid);
        if (button == nullptr) continue;
        button->gameObject().setName(presentation::buttonColorTypeName(type));
        button->setColor(type);
        button->setText1(presentation::buttonColorTypeName(type));
        // The listener keeps a handle and not the raw pointer, so a click that arrives after the
        // button is destroyed does nothing.
        Handle<SimpleButton2> self(button);
        button->addClickListener([self] {
            if (SimpleButton2* b = self.get()) b->SetEnabled1(false);
        });
    }
}

// The level is up before WorldState is pushed, as get() already starts it; getMapLogic() then just
// returns the running one.
void WorldTest::onStart() {
    GameTest::get().getMapLogic();
    States::Push<WorldState>();
}

void StoreTest::onStart() {
    GameTest::get();
    States::Push<StoreState>();
}

void BusTest::onStart() {
    GameTest::get();
    States::Instance().StartFrom(kStartState);
}

void BuildingsTest::onStart() {
    Services services;
    presentation::Global::instance();
}

// --- the scenes

namespace {

struct SceneEntry {
    const char* name;
    void (*build)(Engine& engine);
};

// The main canvas of the screens and widgets.
GameObject* canvasRoot(Engine& engine) {
    SceneSetup* setup = SceneSetup::create(engine);
    return &setup->gameObject();
}

void lookAtMap(Engine& engine, Vec2 centre, float halfHeight) {
    engine.mapCamera().setPosition({centre.x, centre.y, -10});
    engine.mapCamera().setOrthographicSize(halfHeight);
}

struct Marker {
    std::string id;
    Vec3 position;
};

// The committed markers of the sandbox: building ids at world positions.
std::vector<Marker> sandboxMarkers() {
    // No resource simply means no markers, without an error. Text that cannot be parsed or has no
    // marker array is logged and gives an empty list too, while a single bad marker is skipped and
    // the rest are kept.
    std::vector<Marker> out;
    const std::optional<std::string> text = platform().resources().readText("DEV/SandboxMarkers");
    if (!text) return out;
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value.
    // The contains() checks must come before each [] below, because reading a missing key of a
    // const object is undefined.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("markers") || !doc["markers"].is_array()) {
        Log::error("DEV/SandboxMarkers: not a list of markers");
        return out;
    }
    for (const nlohmann::json& m : doc["markers"]) {
        if (!m.is_object() || !m.contains("id") || !m["id"].is_string() || !m.contains("x") ||
            !m["x"].is_number() || !m.contains("y") || !m["y"].is_number()) {
            Log::error("DEV/SandboxMarkers: a marker without id, x and y");
            continue;
        }
        out.push_back({m["id"].get<std::string>(), {m["x"].get<float>(), m["y"].get<float>(), 0}});
    }
    return out;
}

// The markers are only placed here; SandboxTest::onStart turns them into buildings and removes
// them, so they have to be root objects with a MapElement.
void buildSandbox(Engine& engine) {
    Scene& scene = engine.scene();
    for (const Marker& m : sandboxMarkers()) {
        GameObject* o = scene.create("marker_" + m.id);
        o->setPosition(m.position);
        o->addComponent<presentation::MapElement>()->id = m.id;
    }
    // The station's cells as thin outlines (nothing else draws the ground here).
    auto* grid = scene.create("MapBackGrid")->addComponent<presentation::GizmoLines>(0.02f);
    const Color line{90, 100, 120, 255};
    const float h = CellPositionUtils::CELL_HEIGHT_UNITS;
    const float x0 = SandboxTest::kMapMin - 0.5f;
    const float x1 = SandboxTest::kMapMax + 0.5f;
    const float y0 = (SandboxTest::kMapMin - 0.5f) * h;
    const float y1 = (SandboxTest::kMapMax + 0.5f) * h;
    // Cells are centred on whole numbers, so their edges lie half a cell off. 20 cells need 21
    // lines each way, hence the + 1: i runs from -10 to 10 and the x edges from -10.5 to 9.5.
    for (int i = SandboxTest::kMapMin; i <= SandboxTest::kMapMax + 1; ++i) {
        grid->addLine({i - 0.5f, y0}, {i - 0.5f, y1}, line);
        grid->addLine({x0, (i - 0.5f) * h}, {x1, (i - 0.5f) * h}, line);
    }
    lookAtMap(engine, {-1.0f, -1.8f}, 8.0f);
    scene.create("SandboxTest")->addComponent<SandboxTest>();
}

void buildFlowField(Engine& engine) {
    engine.scene().create("FlowFieldTest")->addComponent<FlowFieldTest>();
}

void buildCurve(Engine& engine) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("CurveTest");
    auto* lines = o->addComponent<presentation::GizmoLines>(0.02f);
    auto* curve = o->addComponent<CurveTest>();
    curve->renderer = lines;
    // An end beside the start's heading, so that the curve bends.
    GameObject* end = scene.create("End");
    end->setPosition({1.2f, -0.2f, 0});
    curve->end = end;
    lookAtMap(engine, {0.5f, 0.2f}, 1.4f);
}

void buildRefiller(Engine& engine) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("RefillerTest");
    o->setLayer(presentation::StrategicCameraControl::kLayer);
    // Clicks anywhere in sight reach the behaviour.
    o->addComponent<BoxCollider>(Vec2{100, 100});
    auto* test = o->addComponent<RefillerTest>();
    std::string prefab = "buildings/refiller1_1";
    // Falls back to the fixed prefab name when the row, its assets or a prefab for level 1 cannot
    // be found. Level 1 matches the visual upgrade that RefillerTest gives its entity.
    if (const GBuilding* row = GBuilding::find("refiller1"); row != nullptr && row->assetsNew != nullptr) {
        if (std::optional<std::string> p = row->assetsNew->getPrefab(1)) prefab = *p;
    }
    // If the prefab cannot be made, the handle stays empty and RefillerTest::onStart logs the
    // error.
    if (GameObject* view = engine.templates().instantiateAt(scene, prefab, {0, 0, 0}, nullptr)) {
        view->setLayer("building");
        test->building = view->getComponent<presentation::RefillerBuildingView>();
    }
    lookAtMap(engine, {0, 0.5f}, 4);
}

void buildCarousel(Engine& engine) {
    GameApp::initFromSplash();
    GameObject* root = canvasRoot(engine);
    auto* test = root->scene().create("CarouselTest", root)->addComponent<CarouselTest>();
    // Set after addComponent, so this relies on onStart running later; it would otherwise find an
    // empty handle and show nothing.
    test->Store = store_builder::carousel(engine, root, "Store");
}

void buildButtons(Engine& engine) {
    GameApp::initFromSplash();
    GameObject* root = canvasRoot(engine);
    Scene& scene = engine.scene();
    GameObject* grid = scene.create("Grid", root);
    RectTransform& r = rectOf(*grid);
    r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // Tall enough for the seven buttons: 7 * 150 + 6 * 40 = 1290 of 1400.
    r.setSizeDelta({600, 1400});
    auto* layout = grid->addComponent<VerticalLayoutGroup>();
    layout->setSpacing(40);
    GameObject* placeholder = scene.create("Placeholder", grid);
    rectOf(*placeholder).setSizeDelta({600, 150});
    auto* test = scene.create("ButtonsTest", root)->addComponent<ButtonsTest>();
    test->Grid = grid;
    // Stands in for a prefab: the text and colour given here are placeholders that ButtonsTest
    // replaces for each button. The engine is held by reference and must outlive the component.
    test->ButtonPrefab = [&engine](GameObject* parent) {
        return window_builder::button(engine, parent, "Button", presentation::ButtonColorType::Green,
                                      "Button", {0.5f, 0.5f}, {600, 150});
    };
}

void buildWorld(Engine& engine) {
    // The screens build from the design data and texts.
    GameApp::initFromSplash();
    // Called for the canvas it creates; the returned root is not needed here.
    canvasRoot(engine);
    engine.scene().create("WorldUI")->addComponent<WorldUI>();
    engine.scene().create("WorldTest")->addComponent<WorldTest>();
}

void buildStore(Engine& engine) {
    // The screens build from the design data and texts.
    GameApp::initFromSplash();
    canvasRoot(engine);
    engine.scene().create("StoreUI")->addComponent<StoreUI>();
    engine.scene().create("StoreTest")->addComponent<StoreTest>();
}

void buildBus(Engine& engine) {
    // The screens build from the design data and texts.
    GameApp::initFromSplash();
    canvasRoot(engine);
    engine.scene().create("BusUI")->addComponent<BusUI>();
    engine.scene().create("BusTest")->addComponent<BusTest>();
}

void buildBuildings(Engine& engine) {
    engine.scene().create("BuildingsTest")->addComponent<BuildingsTest>();
}

void buildAStar(Engine& engine) {
    engine.scene().create("AStarTest")->addComponent<AStarTest>();
}

void buildNewMap(Engine& engine) {
    engine.scene().create("NewMapTest")->addComponent<NewMapTest>();
}

void buildEmpty(Engine& /*engine*/) {}

// The one table behind the names, the lookup and the registration; a new scene needs only an entry
// here. Its order is the order in which the names are listed.
const std::vector<SceneEntry>& scenes() {
    static const std::vector<SceneEntry> list = {
        {"Sandbox", buildSandbox},     {"FlowField", buildFlowField}, {"Curve", buildCurve},
        {"Refiller", buildRefiller},   {"Carousel", buildCarousel},   {"Buttons", buildButtons},
        {"World", buildWorld},         {"Store", buildStore},         {"Bus", buildBus},
        {"Buildings", buildBuildings}, {"AStar", buildAStar},         {"NewMap", buildNewMap},
        {"Aaa", buildEmpty},
    };
    return list;
}

}  // namespace

const std::vector<std::string>& testSceneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SceneEntry& s : scenes()) out.emplace_back(s.name);
        return out;
    }();
    return names;
}

bool isTestScene(std::string_view name) {
    const std::vector<std::string>& names = testSceneNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Only registers the build function; nothing of the scene is created until the engine loads it.
bool registerTestScene(Engine& engine, std::string_view name) {
    for (const SceneEntry& s : scenes()) {
        if (name == s.name) {
            engine.registerScene(s.name, s.build);
            return true;
        }
    }
    return false;
}

}  // namespace vh
