// The developer's test scenes: the flow field's weights around its walls, the curve's samples, the
// shared boot object, and each scene loaded on the game's runtime as --scene loads it.
#include "devtools/test_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_runtime.h"
#include "data/level_data.h"
#include "devtools/dev_panel.h"
#include "engine/backend.h"
#include "engine/input_events.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "presentation/building_view_proxy.h"
#include "presentation/moving_curve.h"
#include "presentation/refiller_building_view.h"
#include "presentation/small_building_views.h"
#include "screens/simple_button.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/world_map.h"
#include "simulation/save/save_store.h"
#include "support/test_support.h"
#include "ui/find.h"

namespace vh {
namespace {

// --- the flow field

class FlowField : public ::testing::Test {
  protected:
    FlowFieldTest field;
    uint16_t at(int x, int y) const { return field.weightAt({x, y}); }
    // The lowest weight of the rows from y0 to y1.
    uint16_t lowest(int y0, int y1) const {
        // Starts at the blocked weight, so the result stays kBlocked unless a cell in rows y0 to
        // y1, both included, was reached.
        uint16_t low = FlowFieldTest::kBlocked;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < field.size.x; ++x) low = std::min(low, at(x, y));
        return low;
    }
};

TEST_F(FlowField, WeightsGrowFromTheGoalAlongItsRow) {
    field.calc();
    // The goal is (14, 99), and a step to the next column or row adds 1. There are no diagonal
    // steps: (29, 15) weighs 84 + 15 = 99, where diagonals would make it 84.
    EXPECT_EQ(at(14, 99), 0);
    EXPECT_EQ(at(13, 99), 1);
    EXPECT_EQ(at(15, 99), 1);
    EXPECT_EQ(at(12, 99), 2);
    EXPECT_EQ(at(16, 99), 2);
    EXPECT_EQ(at(14, 98), 1);
    // The open side reaches the wall row's near neighbour: 84 rows and 15 columns away.
    EXPECT_EQ(at(29, 15), 84 + 15);
    EXPECT_TRUE(field.open.empty());
}

TEST_F(FlowField, NothingBeyondAClosedWallRowUntilAGapOpens) {
    field.calc();
    // Rows 10 and 14 are walls and the goal lies on the far side of both, so nothing in rows 0 to
    // 14 gets a weight.
    EXPECT_EQ(lowest(0, 14), FlowFieldTest::kBlocked);

    // A gap in the far wall alone leaves the near wall closed.
    field.change({15, 10}, false);
    // change takes the cell out of the wall, and go then carries the weights on from there without
    // another calc.
    field.go();
    EXPECT_EQ(lowest(0, 14), FlowFieldTest::kBlocked);

    // The near wall opens at (5, 14): the rows between fill, and through (15, 10) the rows beyond.
    field.change({5, 14}, false);
    field.go();
    // The weights come in from the goal's side. If (5, 15) weighs w, the gap at (5, 14) has w + 1
    // and (5, 13) behind it has w + 2.
    EXPECT_EQ(at(5, 14), at(5, 15) + 1);
    EXPECT_EQ(at(5, 13), at(5, 14) + 1);
    EXPECT_EQ(at(15, 10), at(15, 11) + 1);
    EXPECT_EQ(at(15, 9), at(15, 10) + 1);
    EXPECT_LT(lowest(0, 9), FlowFieldTest::kBlocked);
    // The other wall cells stay walls.
    EXPECT_EQ(at(4, 14), FlowFieldTest::kBlocked);
    EXPECT_EQ(at(14, 10), FlowFieldTest::kBlocked);
}

TEST_F(FlowField, TheDemoSequenceEndsWithOnlyItsLastGapOpen) {
    LogCapture log;
    const std::vector<uint16_t> weights = field.drawSequence();
    // 30 columns by 100 rows make 3000 cells, one weight for each.
    ASSERT_EQ(weights.size(), 3000u);
    EXPECT_TRUE(log.contains(LogLevel::Info, "time "));
    // In the near wall (5, 14) and (15, 14) are blocked at the end, and (19, 14) takes its weight
    // from the cell at y 15. The far wall's gap at (15, 10) is open as well.
    EXPECT_EQ(at(5, 14), FlowFieldTest::kBlocked);
    EXPECT_EQ(at(15, 14), FlowFieldTest::kBlocked);
    EXPECT_EQ(at(19, 14), at(19, 15) + 1);
    EXPECT_EQ(at(15, 10), at(15, 11) + 1);
}

TEST_F(FlowField, ChangingBorderCellsReadsNothingOutsideTheGrid) {
    field.calc();
    // The weights after calc are the yardstick: clearing a cell that is not a wall and spreading
    // again must give the same grid.
    const std::vector<uint16_t> before = field.weights;
    // Corners and edges: their neighbour lists hold cells outside the grid.
    for (const Point p :
         {Point{0, 0}, Point{29, 0}, Point{0, 99}, Point{29, 99}, Point{0, 50}, Point{29, 50}}) {
        field.change(p, false);
        field.go();
    }
    EXPECT_TRUE(field.open.empty());
    EXPECT_EQ(field.weights, before);
    // A cell off the grid changes nothing.
    field.change({-1, 100}, true);
    field.go();
    EXPECT_EQ(field.weights, before);
}

// --- the curve

TEST(CurveSampling, FourControlPointsGiveOneSegmentOfNineSamplesAndThreeGiveNone) {
    const std::vector<Vec3> four = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    // Four control points span one segment, and steps of 0.125 give 1 / 0.125 = 8 samples after
    // the starting one.
    const std::vector<Vec3> samples = CurveTest::sample(four, 0.125f);
    ASSERT_EQ(samples.size(), 1u + 8u);
    // The spline's ends over one segment: (p0 + 4 p1 + p2) / 6 and (p1 + 4 p2 + p3) / 6.
    EXPECT_NEAR(samples.front().x, (0 + 4 * 1 + 2) / 6.0f, 1e-5f);
    // With these points the curve starts at (1, 1/6) and ends at (2, 5/6), so it does not pass
    // through the inner points (1, 0) and (2, 1).
    EXPECT_NEAR(samples.front().y, (0 + 0 + 1) / 6.0f, 1e-5f);
    EXPECT_NEAR(samples.back().x, (1 + 4 * 2 + 3) / 6.0f, 1e-5f);
    EXPECT_NEAR(samples.back().y, (0 + 4 + 1) / 6.0f, 1e-5f);

    // A segment needs four points, so three or none give no samples. A step of 0 would never reach
    // the segment's end and gives none either.
    EXPECT_TRUE(CurveTest::sample({four[0], four[1], four[2]}, 0.125f).empty());
    EXPECT_TRUE(CurveTest::sample({}, 0.125f).empty());
    EXPECT_TRUE(CurveTest::sample(four, 0).empty());
}

TEST(CurveSampling, AFilledPathRunsFromTheStartToTheEnd) {
    struct Case {
        Vec2 end, startDir, endDir;
    };
    for (const Case& c :
         {Case{{1, 1}, {0.5f, 0.5f}, {-0.5f, -0.5f}}, Case{{1.2f, -0.2f}, {0.5f, 0.5f}, {-0.5f, -0.5f}},
          Case{{-2, 0}, {1, 0}, {-1, 0}}}) {
        CurveTest curve;
        curve.Init({0, 0}, c.end);
        // Each control point after the third adds a segment of 8 samples: six points make three
        // segments and 1 + 8 * 3 = 25 samples.
        ASSERT_GE(curve.controls.size(), 6u);
        ASSERT_EQ(curve.path.size(), 1 + 8 * (curve.controls.size() - 3));
        EXPECT_NEAR(curve.path.front().x, 0, 1e-3f);
        EXPECT_NEAR(curve.path.front().y, 0, 1e-3f);
        EXPECT_NEAR(curve.path.back().x, c.end.x, 1e-3f);
        EXPECT_NEAR(curve.path.back().y, c.end.y, 1e-3f);
    }
}

TEST(CurveSampling, BezierHelpers) {
    const Vec2 a{0, 0}, b{1, 2}, c{3, 2}, d{4, 0};
    // At one half the weights are 1, 3, 3 and 1 over 8: x is (0 + 3 + 9 + 4) / 8 = 2 and y is (0 +
    // 6 + 6 + 0) / 8 = 1.5.
    const Vec2 mid = CurveTest::cubicBezierPoint(a, b, c, d, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 2.0f);
    EXPECT_FLOAT_EQ(mid.y, 1.5f);
    EXPECT_EQ(CurveTest::cubicBezierPoint(a, b, c, d, 0), a);
    EXPECT_EQ(CurveTest::cubicBezierPoint(a, b, c, d, 1), d);
    const Vec3 m3 = CurveTest::cubicBezier({0, 0, 0}, {1, 2, 4}, {3, 2, 4}, {4, 0, 0}, 0.5f);
    EXPECT_FLOAT_EQ(m3.z, 3.0f);
    // With three points the weights are 1, 2 and 1 over 4: x is (0 + 2 + 3) / 4 = 1.25 and y is (0
    // + 4 + 2) / 4 = 1.5.
    const Vec2 q = CurveTest::quadBezierPoint(a, b, c, 0.5f);
    EXPECT_FLOAT_EQ(q.x, 1.25f);
    EXPECT_FLOAT_EQ(q.y, 1.5f);
    EXPECT_FLOAT_EQ(CurveTest::quadBezier({0, 0, 0}, {1, 2, 2}, {3, 2, 0}, 0.5f).z, 1.0f);
    EXPECT_EQ(CurveTest::center({0, 0, 0}, {2, 4, -6}), (Vec3{1, 2, -3}));
}

// --- the scenes on the game's runtime

class Scenes : public ::testing::Test {
  protected:
    // Settings and saves go to a temporary folder, and state kept for the whole process is
    // cleared, so that a test does not see what an earlier one left. The platform is in place
    // before a test makes its GameRuntime.
    Scenes() : log(false, LogLevel::Info) {
        auto p = Platform::makeForTests(defaultAssetsDir());
        p->setDataDir(dataDir.path());
        p->setSettings(std::make_shared<SettingsStore>(dataDir / "settings.json", realFileOps()));
        scoped = std::make_unique<ScopedPlatform>(std::move(p));
        GameApp::forgetProcessForTesting();
        Dev::LogTracer::clearForTesting();
    }
    ~Scenes() override {
        // The game is closed here, before the members go, so that the platform and the folder are
        // still there while it shuts down.
        close();
        Dev::LogTracer::clearForTesting();
    }
    // As the program ends a scene: the scene's level while the engine is there, then the game.
    void close() {
        // The raycaster points at the game's own worldEvents and would dangle once the game is
        // freed, so it is cleared before the runtime goes. With no game open this only clears the
        // static state.
        GameTest::reset();
        GameTest::raycaster = nullptr;
        if (game != nullptr && !game->engine.quitRequested()) game->engine.quit();
        game.reset();
        GameApp::forgetProcessForTesting();
    }

    // The scene loaded as --scene loads it, then seconds of frames.
    void open(const std::string& name, double seconds = 0.5, BackendKind kind = BackendKind::Null) {
        // Closing first lets one test open several scenes in turn, as the one for World and Store
        // does.
        close();
        game = std::make_unique<GameRuntime>(makeBackend({kind, 540, 960, "scenes"}));
        // A failed ASSERT in a helper leaves only the helper; the test itself goes on.
        ASSERT_TRUE(registerTestScene(game->engine, name));
        GameTest::raycaster = &game->worldEvents;
        ASSERT_TRUE(game->engine.loadScene(name));
        frames(seconds);
    }
    void frames(double seconds) {
        // At least one frame runs for any time above 0, and frames(kFrame) is exactly one: t is 0,
        // then 0.02, which is not below 0.02.
        for (double t = 0; t < seconds; t += kFrame) game->engine.runFrame(kFrame);
    }
    // A root object by name, or a path below one.
    GameObject* find(std::string_view path) {
        // Without a slash, slash is npos and substr takes the whole path as the root's name. A
        // missing root gives null.
        const size_t slash = path.find('/');
        GameObject* root = game->engine.scene().find(path.substr(0, slash));
        return root == nullptr || slash == std::string_view::npos ? root
                                                                  : findPath(root, path.substr(slash + 1));
    }
    // The press and release of a pointer at a screen point (target pixels, y down).
    void click(Vec2 at) {
        synthetic::pointerDown(at.x, at.y);
        frames(kFrame);
        synthetic::pointerUp(at.x, at.y);
        frames(kFrame);
    }

    static constexpr double kFrame = 0.02;
    // Members are destroyed from the last to the first, so the game goes before the platform it
    // runs on and the folder goes last.
    test::TempDir dataDir;
    std::unique_ptr<ScopedPlatform> scoped;
    LogCapture log;
    std::unique_ptr<GameRuntime> game;
};

TEST_F(Scenes, EveryNameIsKnownAndOthersAreNot) {
    game = std::make_unique<GameRuntime>(makeBackend({BackendKind::Null, 540, 960, "scenes"}));
    for (const std::string& name : testSceneNames()) {
        EXPECT_TRUE(isTestScene(name));
        EXPECT_TRUE(registerTestScene(game->engine, name));
        EXPECT_TRUE(game->engine.hasScene(name));
    }
    for (const char* other : {"", "sandbox", "splash", "Main", "World "}) {
        EXPECT_FALSE(isTestScene(other)) << other;
        EXPECT_FALSE(registerTestScene(game->engine, other)) << other;
    }
}

TEST_F(Scenes, GameTestBootsOnceWithOneLevelOnTheSavesLevelMap) {
    open("Aaa");
    GameTest& first = GameTest::get();
    MapLogic* logic = MapLogic::instance;
    ASSERT_NE(logic, nullptr);
    GameTest& second = GameTest::get();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&second.getMapLogic(), logic);
    EXPECT_EQ(MapLogic::instance, logic);
    EXPECT_EQ(&second.getContexts(), &logic->contexts());
    EXPECT_NE(DevPanelController::instance(), nullptr);

    // A new game's record, on the cell map of its own level.
    ASSERT_NE(GameTest::save, nullptr);
    const std::unique_ptr<LevelData> expected = LevelData::fromMap(GameTest::save->shared.currentLevel3);
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(first.session().layout(), nullptr);
    EXPECT_EQ(first.session().layout()->cells.size(), expected->cells.size());
    EXPECT_EQ(first.session().layout()->stations.size(), expected->stations.size());
    // The level steps on the engine's fixed step, and its saves never reach the save file.
    const double before = logic->contexts().game().currentTime().totalSeconds;
    frames(1);
    EXPECT_GT(logic->contexts().game().currentTime().totalSeconds, before);
    logic->saveGameNow();
    EXPECT_FALSE(std::filesystem::exists(SaveStore::savePath()));
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Scenes, WorldAndStoreOpenTheirScreensOverTheSavesLevel) {
    open("World");
    ASSERT_NE(States::Current(), nullptr);
    EXPECT_EQ(States::Current(), States::State<WorldState>());
    ASSERT_NE(GameTest::instance, nullptr);
    EXPECT_EQ(GameTest::instance->session().layout()->stations.size(),
              LevelData::fromMap(GameTest::save->shared.currentLevel3)->stations.size());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_FALSE(log.contains(LogLevel::Warning, "not found"));
    // One point per level, the record's own level lit.
    WorldWindow* window = find("WorldUI")->getComponent<WorldUI>()->window.get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Points.size(), GLevel::items().size());
    int lit = 0;
    for (const Handle<WorldPoint>& p : window->Points) {
        ASSERT_NE(p->levelEntity.get(), nullptr);
        lit += p->GreenBackImage->gameObject().activeSelf() ? 1 : 0;
    }
    EXPECT_GE(lit, 1);
    open("Store");
    EXPECT_EQ(States::Current(), States::State<StoreState>());
    EXPECT_NE(GameTest::instance->session().layout(), nullptr);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Scenes, BusStartsNoScreenAndSaysWhy) {
    open("Bus");
    EXPECT_NE(GameTest::instance, nullptr);
    EXPECT_TRUE(States::exists() && States::Instance().isStarted());
    EXPECT_EQ(States::Current(), nullptr);
    EXPECT_EQ(log.texts(LogLevel::Warning), std::vector<std::string>{"no screen BusState2 to start from"});
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Scenes, SandboxBuildsItsMarkersAndOneMoreBuildingAfterThreeSeconds) {
    // One second is well short of the three after which the extra building comes, so the checks
    // below see only what the markers gave.
    open("Sandbox", 1);
    auto* sandbox = find("SandboxTest")->getComponent<SandboxTest>();
    ASSERT_NE(sandbox, nullptr);
    MapLogic* logic = MapLogic::instance;
    ASSERT_NE(logic, nullptr);
    // The markers are gone; their buildings stand on the cells under them, each with a view.
    EXPECT_EQ(find("marker_Energy1"), nullptr);
    ASSERT_NE(logic->GetBuildingEntityAt({-3, 2}), nullptr);
    EXPECT_NE(logic->GetBuildingEntityAt({3, -1}), nullptr);
    const int markers = sandbox->views();
    EXPECT_EQ(markers, 8);
    EXPECT_EQ(logic->GetBuildingEntityAt(SandboxTest::kFirstBuildingCell), nullptr);

    // 1 + 2.2 = 3.2 seconds have passed after this, just beyond the three.
    frames(2.2);
    GameEntity* built = logic->GetBuildingEntityAt(SandboxTest::kFirstBuildingCell);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(sandbox->views(), markers + 1);
    // The view proxies by kind.
    int engineers = 0;
    for (GameObject* o : sandbox->gameObject().children())
        engineers += o->getComponent<presentation::EngineersBuildingViewProxy>() != nullptr ? 1 : 0;
    EXPECT_EQ(engineers, 1);
    // Another second shows that the building is added once and not again and again.
    frames(1);
    EXPECT_EQ(sandbox->views(), markers + 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Scenes, ButtonsComeInColourOrderAndAClickDisablesOne) {
    open("Buttons");
    GameObject* grid = find("SceneSetup/Grid");
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> names;
    for (GameObject* o : grid->children()) names.push_back(o->name());
    // The order matters as well as the names, because the buttons are picked by index below: 2 is
    // Purple and 3 is SuperGreen.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Red", "Green", "Purple", "SuperGreen", "Gray", "Yellow", "Blue"}));
    auto* purple = grid->children()[2]->getComponent<SimpleButton2>();
    ASSERT_NE(purple, nullptr);
    EXPECT_EQ(purple->Color, presentation::ButtonColorType::Purple);
    ASSERT_TRUE(purple->isEnabled());
    ASSERT_TRUE(synthetic::tapWidget(game->engine, "SceneSetup/Grid/Purple"));
    EXPECT_FALSE(purple->isEnabled());
    // The neighbour stays enabled, so the click reached one button and not the whole grid.
    EXPECT_TRUE(grid->children()[3]->getComponent<SimpleButton2>()->isEnabled());
}

TEST_F(Scenes, RefillerFliesADroneToEachClick) {
    open("Refiller", 0.5, BackendKind::Offscreen);
    auto* test = find("RefillerTest")->getComponent<RefillerTest>();
    ASSERT_NE(test, nullptr);
    ASSERT_NE(test->building.get(), nullptr);
    click({400, 300});
    EXPECT_EQ(test->flights(), 1);
    // click runs only two frames, 0.04 seconds in all, so the drone is expected to be still in the
    // queue.
    EXPECT_FALSE(test->building->dronesQueue.empty());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(Scenes, CarouselHoldsTheWholeStoreTable) {
    open("Carousel");
    auto* test = find("SceneSetup/CarouselTest")->getComponent<CarouselTest>();
    ASSERT_NE(test, nullptr);
    ASSERT_NE(test->Store.get(), nullptr);
    int withIcon = 0;
    // Rows without an icon get no item, so they are left out of the expected count. The check
    // above 0 keeps an empty table from passing.
    for (const GStore* s : GStore::items()) withIcon += s->icon.empty() ? 0 : 1;
    EXPECT_EQ(test->Store->itemCount(), withIcon);
    EXPECT_GT(withIcon, 0);
}

}  // namespace
}  // namespace vh
