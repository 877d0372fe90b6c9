#pragma once
// Scenes of their own for trying one part of the game at a time: a level booted from a hand-made
// save, one screen, one building view, a widget, a path or a flow-field calculation. The game
// never loads them; `--developer --scene NAME` opens one in place of the splash scene.
//
// Most of them boot the game through GameTest: the shell's main start-up, the developer panel, and
// a level run by a level session on the engine's fixed step. The level's record is never written
// to the player's save file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/level_data.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/pointer_events.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/map_state.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/save/player_save.h"
#include "values/astar.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {

class CarouselStore;
class SimpleButton2;

namespace presentation {
class GizmoLines;
class RefillerBuildingView;
}  // namespace presentation

// The shared boot object of the scenes: the shell's main start-up, the developer panel, and one
// level, stepped on the engine's fixed step.
class GameTest {
  public:
    GameTest() = default;
    ~GameTest();
    GameTest(const GameTest&) = delete;
    GameTest& operator=(const GameTest&) = delete;

    static inline std::unique_ptr<GameTest> instance;
    // The record to start from; none: a new game, which then becomes this.
    static inline std::shared_ptr<PlayerSave> save;
    // The layout to run, handed to the level when it starts; none: the one of the record's level
    // ("Maps/<level>"), as the map screen has it.
    static inline std::unique_ptr<LevelData> map;
    // Where taps reach the map layer's colliders; the program hands its own in.
    static inline PointerEvents* raycaster = nullptr;
    // Runs once the level is built, before its first step (listeners that must hear it).
    static inline std::function<void(Contexts&)> beforeFirstStep;

    Contexts* contexts = nullptr;

    // Made and initialised on first use.
    static GameTest& get();
    // Ends the scene: its objects (but those kept across scene loads), the screen stack, the
    // instance with its level, the record and the layout.
    static void reset();

    void init();
    MapLogic& getMapLogic();
    Contexts& getContexts();
    LevelSession& session() { return *session_; }

  private:
    EngineFixedClock clock_;
    std::unique_ptr<LevelSession> session_ = std::make_unique<LevelSession>(clock_);
    Engine::HookId tick_ = 0;
    Engine* engine_ = nullptr;
};

// A level built from the scene: a 20 x 20 station, the buildings the markers stand for, and one
// more building three seconds later.
class SandboxTest : public Component, public IAnyBuildingListener {
  public:
    static constexpr double kFirstBuildingDelay = 3;
    static constexpr Point kFirstBuildingCell{-5, -5};
    static constexpr int kMapMin = -10;
    static constexpr int kMapMax = 9;
    // The cells of the scene's markers.
    static constexpr float kMarkerCellWidth = 1.0f;
    static constexpr float kMarkerRowHeight = 1.1403508f;

    void OnAnyBuilding(GameEntity& entity, const GBuilding* data) override;
    // The views made so far.
    int views() const { return views_; }

  protected:
    void onStart() override;

  private:
    Routine coroFirstBuilding();
    int views_ = 0;
};

// Weights of a flow field towards one goal, on a grid with two wall rows that open and close.
class FlowFieldTest : public Component {
  public:
    static constexpr uint16_t kBlocked = 65000;

    std::vector<uint16_t> costs;
    std::vector<uint16_t> weights;
    std::vector<Point> open;
    Point size;

    void calc();
    void go();
    void change(Point p, bool on);
    // The demo sequence (walls opened and closed between runs). Logs "time <milliseconds>" and
    // returns the weights.
    std::vector<uint16_t> drawSequence();
    // The weight of a cell; kBlocked outside the grid.
    uint16_t weightAt(Point p) const;

  protected:
    void onStart() override { drawSequence(); }

  private:
    bool inside(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }
    size_t index(Point p) const {
        return static_cast<size_t>(p.x) + static_cast<size_t>(size.x) * static_cast<size_t>(p.y);
    }
};

// A curve through two points with two headings, drawn every frame.
class CurveTest : public Component {
  public:
    Handle<GameObject> end;
    Vec2 startDir{0.5f, 0.5f};
    Vec2 endDir{-0.5f, -0.5f};
    float maxAngle = 135;
    Handle<presentation::GizmoLines> renderer;
    float detail = 0.125f;
    std::vector<Vec3> controls;
    std::vector<Vec3> path;

    void Init(Vec2 start, Vec2 endPos);
    // The path as a uniform cubic B-spline through the control points; nothing with fewer than
    // four.
    static std::vector<Vec3> sample(const std::vector<Vec3>& controls, float detail);

    static Vec2 cubicBezierPoint(Vec2 a0, Vec2 a1, Vec2 a2, Vec2 a3, float t);
    static Vec3 cubicBezier(Vec3 a0, Vec3 a1, Vec3 a2, Vec3 a3, float t);
    static Vec2 quadBezierPoint(Vec2 a0, Vec2 a1, Vec2 a2, float t);
    static Vec3 quadBezier(Vec3 a0, Vec3 a1, Vec3 a2, float t);
    static Vec3 center(Vec3 p1, Vec3 p2);

  protected:
    void onUpdate(float dt) override;
};

// The refiller station's view on its own; a click flies a drone to the clicked point.
class RefillerTest : public Component, public PointerHandler {
  public:
    Handle<presentation::RefillerBuildingView> building;
    int flights() const { return flights_; }

    void onPointerClick(const PointerEventData& e) override;

  protected:
    void onStart() override;

  private:
    int flights_ = 0;
};

class CarouselTest : public Component {
  public:
    Handle<CarouselStore> Store;

  protected:
    void onStart() override;
};

// One button per colour; a click disables it.
class ButtonsTest : public Component {
  public:
    std::function<SimpleButton2*(GameObject* parent)> ButtonPrefab;
    ObjectHandle Grid;

  protected:
    void onStart() override;
};

class WorldTest : public Component {
  protected:
    void onStart() override;
};

class StoreTest : public Component {
  protected:
    void onStart() override;
};

// Starts the stack from a state that no screen registers: nothing starts.
class BusTest : public Component {
  public:
    static constexpr const char* kStartState = "BusState2";

  protected:
    void onStart() override;
};

class BuildingsTest : public Component {
  protected:
    void onStart() override;
};

class AStarTest : public Component {
  public:
    AStar astar;
    std::vector<ObjectHandle> raycastResults = std::vector<ObjectHandle>(1);
};

class NewMapTest : public Component {};

class Aaa {};

// --- the scenes

// The names --scene knows, in the order --scene lists them.
const std::vector<std::string>& testSceneNames();
bool isTestScene(std::string_view name);
// Registers the named scene with the engine under its own name; false for an unknown name.
bool registerTestScene(Engine& engine, std::string_view name);

}  // namespace vh
