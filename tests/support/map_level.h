#pragma once
// A level entered as the map screen enters it, with its views: the saved level starts, and after
// level creation, before the catch-up and the resuming step, the level's template is built, the map
// camera made and the map view bound; then the view's init2 draws the ground. Removed entities are
// left to the view. The engine is headless (or offscreen, for pictures), with the game's tweens, a
// recording sound port, the presentation's templates, a physics world and touch input for the
// camera's taps. The screens above the view are stand-ins that write what they were asked into
// `asked`.
//
// Header-only: the presentation's tests and benchmarks include it.
#include <memory>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/touch_input.h"
#include "engine/tween.h"
#include "presentation/level_template.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/npc.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/view_services.h"
#include "support/saved_level.h"
#include "ui/events.h"
#include "values/cell_position_utils.h"

namespace vh::test {

class MapLevel {
  public:
    static constexpr const char* kTrainTemplate = "train/train";
    // The zoom a record without a saved view starts at.
    static constexpr float kStartSize = 8;

    explicit MapLevel(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : engine(makeBackend({kind, width, height, "map"})) {
        tweens.install(engine);
        presentation::registerPresentationTemplates(engine);
    }
    ~MapLevel() { leave(); }
    MapLevel(const MapLevel&) = delete;
    MapLevel& operator=(const MapLevel&) = delete;

    void bootNewGame(const std::string& levelId) {
        prepare();
        level.bootNewGame(levelId);
        entered();
    }
    void bootFromRecord(std::shared_ptr<PlayerSave> save) {
        prepare();
        level.bootFromRecord(std::move(save));
        entered();
    }
    // The map screen is left: the view ends, then its objects go.
    void leave() {
        if (view) view->Deinit();
        view.reset();
        for (GameObject* o : {root, cameraObject, window}) {
            if (o && o->alive()) engine.scene().destroyNow(o);
        }
        root = cameraObject = window = nullptr;
        map = nullptr;
        camera = nullptr;
    }

    void frame(double seconds = 0.02) { engine.runFrame(seconds); }
    void frames(int n, double seconds = 0.02) {
        for (int i = 0; i < n; ++i) frame(seconds);
    }
    // Frames of dt until seconds have passed.
    void run(double seconds, double dt = 0.02) {
        for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
    }

    SavedLevel level;
    Engine engine;
    Tweens tweens;
    presentation::RecordingSound sound;
    presentation::ScopedViewServices services{engine, tweens, sound};
    PhysicsWorld world{engine.scene()};
    TouchInput input{engine};
    PointerEvents events{input, world, presentation::StrategicCameraControl::pointerLayers(),
                         [this](Vec2 s) { return engine.mapCamera().screenToWorld(s); }};
    UiEventSystem ui{engine, input};

    GameObject* root = nullptr;  // the level's template
    GameObject* cameraObject = nullptr;
    GameObject* window = nullptr;  // the map window's stand-in: the view's routine host
    presentation::Map* map = nullptr;
    presentation::StrategicCameraControl* camera = nullptr;
    std::unique_ptr<presentation::MapView> view;

    // Run once the view is bound, before the level's first step (where the map window sets up
    // its display).
    std::function<void()> onEntered;

    // The screens' stand-ins.
    std::vector<std::string> asked;
    bool driverPopupCurrent = false;
    bool botActive = false;

  private:
    void prepare() {
        leave();
        level.startOptions.viewsDestroyRemoved = true;
        level.startOptions.beforeFirstStep = [this] { enter(level.session().save()->shared.currentLevel3); };
    }
    void enter(const std::string& levelId) {
        Scene& scene = engine.scene();
        root = presentation::buildLevelTemplate(engine, levelId, &level.layout());
        if (!root) return;
        map = root->getComponent<presentation::Map>();
        camera =
            presentation::createStrategicCameraControl(engine, &input, *root->getComponent<BoxCollider>());
        cameraObject = &camera->gameObject();
        window = scene.create("MapWindow");
        presentation::MapViewScreens screens;
        screens.routineHost = window;
        screens.pooledItems = scene.create("pooledItemsTransform", window);
        screens.PopToMapState = [this] { asked.push_back("pop to map"); };
        screens.isDriverPopupCurrent = [this] { return driverPopupCurrent; };
        screens.pushDriverPopup = [this](presentation::Npc& npc) {
            asked.push_back("driver popup " + npc.gameObject().name());
        };
        screens.OnTrainClick = [this](Point cell) { asked.push_back("train " + cell.ToString()); };
        screens.isBotActive = [this] { return botActive; };
        view = presentation::createMapView(level.logic(), level.layout(), level.contexts(), *map, camera,
                                           std::move(screens));
        if (onEntered) onEntered();
    }
    void entered() {
        if (!view) return;
        view->init2();
        // The camera starts over the first cell of the map, as on a record without a saved view.
        engine.mapCamera().setOrthographicSize(kStartSize);
        camera->updateBounds();
        for (ecs::Entity* entity : level.contexts().game().GetGroup(GameMatcher::Cell())) {
            auto* cell = static_cast<GameEntity*>(entity);
            if (!cell->hasPosition()) continue;
            const Vec3 at = CellPositionUtils::Point2Vector(cell->position().value);
            Camera& c = engine.mapCamera();
            camera->updatePositionAndClamp({at.x, at.y, c.position().z});
            break;
        }
    }
};

}  // namespace vh::test
