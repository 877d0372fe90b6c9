#pragma once
// The build panel and the edit modes over a level with its map (header-only: the screens' tests
// and benchmarks include it): the screen harness (touch input
// through the interface first, then the map camera), a stand-in map screen at the root of the
// stack, the level's template, camera and map view made in the harness's scene as the map screen
// makes them, and the panel's and the edit modes' UIs. Cells are tapped and drawn with the mouse
// at their place on the screen.
#include <memory>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/input_events.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "presentation/level_template.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/strategic_camera_control.h"
#include "screens/bus_hooks.h"
#include "screens/bus_panel.h"
#include "screens/map_extend.h"
#include "screens/states.h"
#include "simulation/map_logic.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh::test {

class BusMapState : public GameState<> {};

struct BusFixture {
    explicit BusFixture(const std::string& levelId = "level1", BackendKind kind = BackendKind::Null,
                        int width = 540, int height = 960)
        : h(kind, width, height) {
        level.startOptions.viewsDestroyRemoved = true;
        level.startOptions.beforeFirstStep = [this] { enterMap(); };
        level.bootNewGame(levelId);
        afterBoot();
        bus = h.addUI<BusUI>("BusUI");
        edit = h.addUI<MapExtendUI>("MapExtendUI");
        States::Instance().AddState(std::make_unique<BusMapState>());
        States::Instance().StartFrom("BusMapState");
        BusWindow::ScrollY = 0;
        h.frame();
        log.clear();
    }
    ~BusFixture() {
        bus_hooks::showUpgradeOffer = nullptr;
        bus_hooks::trainHeadPosition = nullptr;
        MapExtendUI::buildFadeImage = nullptr;
        // The screens' listener carriers live in the level's contexts: they go first.
        States::reset();
        if (view) view->Deinit();
        view.reset();
        // The level's objects (the template, the building views) go while the level still runs,
        // as the scene that held them goes before the level's contexts in the game.
        Scene& scene = h.engine.scene();
        const std::vector<GameObject*> roots = scene.roots();
        for (GameObject* o : roots) {
            const bool levelObject =
                o == mapRoot || o->name() == "MapWindow" || o->name().starts_with("building_");
            if (levelObject && o->alive()) scene.destroyNow(o);
        }
        mapRoot = nullptr;
    }

    BusState& state() { return *States::State<BusState>(); }
    BusWindow& window() { return *bus->window.get(); }
    BusBuildingInfo& info() { return *window().buildingInfo.get(); }
    MapExtendWindow& editWindow() { return *edit->window.get(); }
    MapLogic& logic() { return level.logic(); }
    GameContext& game() { return level.contexts().game(); }
    EconomicContext& economic() { return level.contexts().economic(); }

    void open() {
        state().init();
        States::Instance().Push(&state());
        h.frame();
    }
    void openAt(Point p) {
        BusState::openAt(p);
        h.frame();
    }
    // The values are set, then one step of the level delivers their events.
    void setMoney(double credits) {
        economic().ReplaceMoney(EngNotation(credits, 0));
        step();
    }
    void setPlates(int n) {
        game().ReplacePlates(n);
        step();
    }
    void step() {
        level.step();
        h.frame();
    }
    // Scrolls the list to the cell of a building.
    bool showCell(const std::string& id) {
        Canvas::updateAll(h.engine.scene());
        GameObject* content = &window().scrollRect->content()->gameObject();
        GameObject* cell = content->findDeep("building:" + id);
        if (!cell) return false;
        window().scrollRect->snapTo(*cell);
        h.frame();
        return true;
    }
    // Taps the cell of a building in the panel's list.
    bool tapCell(const std::string& id) { return h.tap("ScrollRect/building:" + id); }

    // --- the map
    Vec2 cellScreen(Point p) {
        const Vec3 w = CellPositionUtils::Point2Vector(p);
        return h.engine.mapCamera().worldToScreen(Vec2{w.x, w.y});
    }
    void tapMap(Point p) {
        const Vec2 s = cellScreen(p);
        synthetic::mouseButtonDown(MouseButton::Left, s.x, s.y);
        h.frame();
        synthetic::mouseButtonUp(MouseButton::Left, s.x, s.y);
        h.frame();
    }
    // The mouse held on the first cell past the long press, moved over the others, then released.
    void strokeMap(const std::vector<Point>& cells) {
        Vec2 s = cellScreen(cells.front());
        synthetic::mouseButtonDown(MouseButton::Left, s.x, s.y);
        h.frame();
        h.advance(0.4);
        for (size_t i = 1; i < cells.size(); ++i) {
            s = cellScreen(cells[i]);
            synthetic::pointerMove(s.x, s.y);
            h.frame();
        }
        synthetic::mouseButtonUp(MouseButton::Left, s.x, s.y);
        h.frame();
        h.frame();
    }
    // Free cells of open areas, in row order.
    std::vector<Point> freeCells() {
        std::vector<Point> out;
        for (GameEntity* cell : logic().getFreeCellsList()) {
            const Point p = cell->position().value;
            if (logic().IsStationBought(cell->position().station) && logic().isCellReady4Building(p))
                out.push_back(p);
        }
        std::sort(out.begin(), out.end(), PointLess{});
        return out;
    }
    // Free cells in the upper half of the screen, clear of the edit window and the bottom bar.
    std::vector<Point> tappableCells() {
        std::vector<Point> out;
        const float height = static_cast<float>(h.engine.screen().height());
        const float width = static_cast<float>(h.engine.screen().width());
        for (Point p : freeCells()) {
            const Vec2 s = cellScreen(p);
            if (s.y > height * 0.08f && s.y < height * 0.5f && s.x > width * 0.05f && s.x < width * 0.95f)
                out.push_back(p);
        }
        return out;
    }
    int buildingsOf(const std::string& id) {
        int n = 0;
        for (ecs::Entity* raw : game().GetGroup(GameMatcher::Building())) {
            auto* e = static_cast<GameEntity*>(raw);
            if (!e->isRemoved() && e->building().data && e->building().data->id == id) ++n;
        }
        return n;
    }

    ScreenHarness h;
    ScopedPlatform levelPlatform;
    PhysicsWorld world{h.engine.scene()};
    PointerEvents pointer{h.input, world, presentation::StrategicCameraControl::pointerLayers(),
                          [this](Vec2 s) { return h.engine.mapCamera().screenToWorld(s); }};
    SavedLevel level;
    LogCapture log;
    BusUI* bus = nullptr;
    MapExtendUI* edit = nullptr;
    GameObject* mapRoot = nullptr;
    presentation::StrategicCameraControl* camera = nullptr;
    std::unique_ptr<presentation::MapView> view;

  private:
    void enterMap() {
        Scene& scene = h.engine.scene();
        const std::string levelId = level.session().save()->shared.currentLevel3;
        mapRoot = presentation::buildLevelTemplate(h.engine, levelId, &level.layout());
        if (!mapRoot) return;
        auto* map = mapRoot->getComponent<presentation::Map>();
        camera = presentation::createStrategicCameraControl(h.engine, &h.input,
                                                            *mapRoot->getComponent<BoxCollider>());
        GameObject* host = scene.create("MapWindow");
        presentation::MapViewScreens screens;
        screens.routineHost = host;
        screens.pooledItems = scene.create("pooledItemsTransform", host);
        screens.PopToMapState = [] {};
        screens.isDriverPopupCurrent = [] { return false; };
        screens.pushDriverPopup = [](presentation::Npc&) {};
        screens.OnTrainClick = [](Point) {};
        screens.isBotActive = [] { return false; };
        view = presentation::createMapView(level.logic(), level.layout(), level.contexts(), *map, camera,
                                           std::move(screens));
    }
    void afterBoot() {
        if (!view) return;
        view->init2();
        Camera& c = h.engine.mapCamera();
        c.setOrthographicSize(6);
        camera->updateBounds();
        std::vector<Point> cells = freeCells();
        if (!cells.empty()) {
            const Vec3 at = CellPositionUtils::Point2Vector(cells.front());
            camera->updatePositionAndClamp({at.x + 1.5f, at.y - 1.5f, c.position().z});
        }
    }
};

}  // namespace vh::test
