// The map camera: pans and zooms from fingers, mouse buttons and the wheel, the view kept on the
// map, the routing of taps, held-touch drawing, animated moves and the popup follower.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "camera_fixture.h"
#include "engine/templates.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "presentation/auto_move_camera.h"
#include "presentation/npc.h"
#include "simulation/tutorial.h"
#include "support/level_harness.h"
#include "ui/canvas.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using test::CameraFixture;

// Tolerance for world coordinates and sizes that went through a float conversion between screen
// and world.
constexpr float kNear = 1e-3f;

// The z expected of the camera after a zoom, linear in the orthographic size: 3 gives -62.5, and
// 45 gives 42 / -42 * 87.5 - 62.5 = -150. A size of 3.33 lies at about -63.19.
float depthAt(float size) {
    return (size - 3) / -42 * 87.5f - 62.5f;
}

// The start x of -30 lies far outside the map, which spans -10 to 10, while y 2 lies inside it, so
// one start shows both a coordinate that is pulled in and one that is kept.
TEST_F(CameraFixture, InitKeepsTheStartInsideTheMapAndSaysTheCameraCellIsNotWorkedOut) {
    LogCapture log;
    makeMap({20, 20}, {0, 0}, 5, {-30, 2, -50});
    // Said at every start, so only for --verbose.
    EXPECT_TRUE(log.texts(LogLevel::Warning).empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "GetCameraCellPosition not impl"));
    EXPECT_EQ(StrategicCameraControl::instance(), control);
    EXPECT_EQ(control->gameObject().name(), "StrategicCameraControl");
    EXPECT_EQ(control->gameObject().layer(), "map");
    EXPECT_FLOAT_EQ(control->gameObject().position().z, StrategicCameraControl::Z);
    // Half the view is 2.8125 wide: the centre may go 10 - 2.8125 to either side.
    EXPECT_NEAR(camera.position().x, -7.1875f, kNear);
    // With size 5 half the view is 5 high, so y may go from -5 to 5 and the 2 is left as it was.
    EXPECT_FLOAT_EQ(camera.position().y, 2);
    EXPECT_FLOAT_EQ(control->origin.x, -30);  // where the camera was asked to start
    // The answer is the fixed cell {0, 0}, although the camera stands at x -7.19 by now. The last
    // part of FocusMovesEndOnTheirTarget relies on this.
    EXPECT_EQ(control->GetCameraCellPosition(), (Point{0, 0}));

    // The controller is reached through a static instance, which has to be empty after this call
    // or the next start would find the controller of a scene that is gone.
    DestroyList::destroy();
    EXPECT_EQ(StrategicCameraControl::instance(), nullptr);
}

TEST_F(CameraFixture, DragsMoveTheMapWithThePointer) {
    struct Case {
        const char* what;
        std::function<void(Vec2)> down, move, up;
    };
    // The three ways to drag share one set of coordinates and checks. The finger functions need
    // the fixture for its target size; the mouse functions take the pixels as they are.
    const Case cases[] = {
        {"finger", [this](Vec2 p) { fingerDown(0, p); }, [this](Vec2 p) { fingerMove(0, p); },
         [this](Vec2 p) { fingerUp(0, p); }},
        {"left button", [](Vec2 p) { synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y); },
         [](Vec2 p) { synthetic::pointerMove(p.x, p.y); },
         [](Vec2 p) { synthetic::mouseButtonUp(MouseButton::Left, p.x, p.y); }},
        {"right button", [](Vec2 p) { synthetic::mouseButtonDown(MouseButton::Right, p.x, p.y); },
         [](Vec2 p) { synthetic::pointerMove(p.x, p.y); },
         [](Vec2 p) { synthetic::mouseButtonUp(MouseButton::Right, p.x, p.y); }},
    };
    makeMap();
    int highFps = 0;
    // The hook is static but holds a reference to the local counter, so it must be reset before
    // the test returns; a later pan would otherwise write to a dead variable.
    StrategicCameraControl::activateHighFps = [&highFps] { ++highFps; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setPosition({0, 0, -50});
        c.down({270, 480});
        frame();
        c.move({300, 470});  // past the drag threshold: the drag begins here
        frame();
        // The reference is taken once the drag has begun, not at the press. At size 5 a world unit
        // is 960 / 10 = 96 pixels, so the moves below shift the camera by less than 2 units and
        // stay clear of the map's limits, where the point could no longer follow the pointer.
        const Vec2 grabbed = worldAt({300, 470});
        highFps = 0;
        for (Vec2 p : {Vec2{340, 520}, Vec2{200, 640}, Vec2{120, 300}}) {
            c.move(p);
            frame();
            EXPECT_NEAR(worldAt(p).x, grabbed.x, kNear);
            EXPECT_NEAR(worldAt(p).y, grabbed.y, kNear);
        }
        // The counter was cleared after the drag began, so it needs at least one request from each
        // of the three moves.
        EXPECT_GE(highFps, 3);
        c.up({120, 300});
        frame();
        EXPECT_EQ(control->dragCounter, 0);
    }
    StrategicCameraControl::activateHighFps = nullptr;
}

TEST_F(CameraFixture, APinchZoomsAboutItsCentre) {
    makeMap();
    fingerDown(0, {150, 300});
    fingerDown(1, {250, 300});
    frame();
    fingerMove(0, {130, 300});  // both begin their drags: spread 70 about (200, 300)
    fingerMove(1, {270, 300});
    frame();
    // The frame in which the drags begin only sets the reference spread; the size changes from the
    // next move on.
    EXPECT_FLOAT_EQ(camera.orthographicSize(), 5);
    const Vec2 under = worldAt({200, 300});
    fingerMove(0, {95, 300});  // spread 105
    fingerMove(1, {305, 300});
    frame();
    // The size scales by old spread over new: 5 * 70 / 105 = 3.33, still above the closest size of
    // 3, so no limit hides the ratio. The fingers move evenly about (200, 300), so the world point
    // there has to stay put.
    EXPECT_NEAR(camera.orthographicSize(), 5 * 70.0f / 105.0f, kNear);
    EXPECT_NEAR(camera.position().z, depthAt(camera.orthographicSize()), kNear);
    EXPECT_NEAR(worldAt({200, 300}).x, under.x, kNear);
    EXPECT_NEAR(worldAt({200, 300}).y, under.y, kNear);
}

// With both fingers on one point the spread is 0, and a ratio of spreads would give infinity or
// not a number, which would then stay in the camera's size and position.
TEST_F(CameraFixture, TwoFingersOnOnePointLeaveTheCameraFinite) {
    makeMap();
    fingerDown(0, {270, 480});
    fingerDown(1, {270, 480});
    frame();
    for (Vec2 p : {Vec2{300, 480}, Vec2{330, 500}}) {  // moving together, spread 0
        fingerMove(0, p);
        fingerMove(1, p);
        frame();
    }
    EXPECT_FLOAT_EQ(camera.orthographicSize(), 5);
    EXPECT_TRUE(std::isfinite(camera.position().x) && std::isfinite(camera.position().y));
    // Once they part, the pinch takes its reference from there and zooms again.
    fingerMove(0, {300, 500});
    fingerMove(1, {360, 500});
    frame();
    // The move before gave a spread of 30 about (330, 500) and this one gives 45, so the size
    // becomes 5 * 30 / 45 = 3.33. Had the zero spread remained the reference, the result would be
    // different.
    fingerMove(0, {285, 500});
    fingerMove(1, {375, 500});
    frame();
    EXPECT_NEAR(camera.orthographicSize(), 5 * 30.0f / 45.0f, kNear);
}

TEST_F(CameraFixture, WheelStepsKeepTheWorldPointUnderThePointer) {
    makeMap();
    for (Vec2 at : {Vec2{270, 480}, Vec2{40, 60}, Vec2{500, 900}, Vec2{400, 200}}) {
        SCOPED_TRACE(at.x);
        camera.setOrthographicSize(5);
        camera.setPosition({0, 0, -50});
        // The wheel event carries no position of its own here, so the pointer is put in place a
        // frame earlier; the zoom is about that point.
        synthetic::pointerMove(at.x, at.y);
        frame();
        const Vec2 under = worldAt(at);
        synthetic::wheel(1);  // in
        frame();
        EXPECT_NEAR(camera.orthographicSize(), 5 / 1.1f, kNear);
        EXPECT_NEAR(worldAt(at).x, under.x, kNear);
        EXPECT_NEAR(worldAt(at).y, under.y, kNear);
        synthetic::wheel(-1);  // out
        frame();
        // A step in divides the size by 1.1 and a step out by 0.9. These are not inverses, so the
        // pair ends at about 5.05 instead of 5.
        EXPECT_NEAR(camera.orthographicSize(), 5 / 1.1f / 0.9f, kNear);
        EXPECT_NEAR(worldAt(at).x, under.x, kNear);
        EXPECT_NEAR(worldAt(at).y, under.y, kNear);
    }
}

TEST_F(CameraFixture, WheelStepsStopAtTheClosestAndTheFarthestView) {
    struct Case {
        float size, wheel, z;
    };
    makeMap();
    // Unlimited, the step in would give 3 / 1.1 = 2.73 and the step out 45 / 0.9 = 50. The size
    // has to stay at the limit, with the z that depthAt gives for it.
    for (const Case c : {Case{3, 1, -62.5f}, Case{45, -1, -150}}) {
        SCOPED_TRACE(c.size);
        camera.setOrthographicSize(c.size);
        synthetic::pointerMove(270, 480);  // over the map also when all of it shows
        frame();
        synthetic::wheel(c.wheel);
        frame();
        EXPECT_FLOAT_EQ(camera.orthographicSize(), c.size);
        EXPECT_FLOAT_EQ(camera.position().z, c.z);
    }
}

TEST_F(CameraFixture, AMapSmallerThanTheViewStaysCentredWhateverTheDrag) {
    // At size 5 the view is 5.625 by 10, larger than this map both ways, so the camera goes to the
    // map's centre although it was asked to start at (0, 0).
    makeMap({4, 4}, {1, 2});
    EXPECT_FLOAT_EQ(camera.position().x, 1);
    EXPECT_FLOAT_EQ(camera.position().y, 2);
    fingerDown(0, {270, 480});
    frame();
    for (Vec2 p : {Vec2{300, 500}, Vec2{400, 700}, Vec2{20, 30}}) {
        fingerMove(0, p);
        frame();
        EXPECT_FLOAT_EQ(camera.position().x, 1);
        EXPECT_FLOAT_EQ(camera.position().y, 2);
    }
    fingerUp(0, {20, 30});
    frame();
    // A map narrower than the view but taller: only x is held.
    scene.destroyNow(&control->gameObject());
    // The view is 10 high and the map 40, so y may go from 2 - 15 to 2 + 15, while x has no room
    // and stays at 1.
    makeMap({4, 40}, {1, 2});
    fingerDown(0, {270, 480});
    frame();
    fingerMove(0, {300, 300});
    frame();
    fingerMove(0, {350, 200});
    frame();
    EXPECT_FLOAT_EQ(camera.position().x, 1);
    EXPECT_NE(camera.position().y, 2);
}

// The map with one character and a train on it, and the tap handlers writing to the trace. makeMap
// has to come before listen, which uses the controller that makeMap creates.
struct TapFixture : CameraFixture {
    Npc* seller = nullptr;
    GameObject* train = nullptr;
    void SetUp() override {
        makeMap();
        listen();
        // A seller standing on cell (1, 0), the train over the cells of row -3.
        GameObject* o = views.engine.templates().instantiateAt(scene, Npc::kSellerTemplate,
                                                               CellPositionUtils::Point2Vector({1, 0}));
        seller = o->getComponent<Npc>();
        seller->setType(NpcType::Seller2);
        train = scene.create("Train");
        train->setLayer("train");
        train->setPosition({-2, -3.4f, 0});
        // The box spans x -3.5 to -0.5 and y -3.8 to -3, so a tap at (-2.5, -3.3) falls on it.
        train->addComponent<BoxCollider>(Vec2{3, 0.8f});
    }
};

TEST_F(TapFixture, ATapReachesTheCharacterOrTheTrainOrTheCellBeneath) {
    struct Case {
        const char* what;
        Vec2 world;
        bool trainHandler;
        std::vector<std::string> heard;
    };
    // Each tap reaches at most one listener: the seller and the train hide the cell beneath them,
    // and a train without a handler still takes the tap instead of passing it on to the cell.
    const Case cases[] = {
        {"the seller over a cell", {1, 0.6f}, true, {"seller Seller2"}},
        {"the train", {-2.5f, -3.3f}, true, {"train {-2, -3}"}},
        {"the train without a handler", {-2.5f, -3.3f}, false, {}},
        // Rows are 1.1403508 high: 3.92 is in row 3.
        {"a bare cell", {2, 3.92f}, true, {"cell {2, 3}"}},
        {"a bare cell left of the seller", {0.4f, 0.3f}, true, {"cell {0, 0}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        // listen assigns the seller and train handlers but adds a cell listener, so without this
        // clear a cell tap would be traced once for every earlier call.
        control->onCellClick.clear();
        listen();
        // This has to follow listen, which sets the handler again.
        if (!c.trainHandler) control->OnTrainClick = nullptr;
        tap(screenOf(c.world));
        EXPECT_EQ(trace, c.heard);
    }
    // Off the map nothing is hit.
    scene.destroyNow(&control->gameObject());
    makeMap({2, 2});
    listen();
    trace.clear();
    // The new map spans -1 to 1 both ways, and this pixel shows about (2.4, 3.96), well outside
    // it.
    tap({500, 100});
    EXPECT_TRUE(trace.empty());
}

TEST_F(TapFixture, ADragThatBeginsOverTheSellerPansAndReachesNobody) {
    const Vec2 start = screenOf({1, 0.6f});
    fingerDown(0, start);
    frame();
    fingerMove(0, start + Vec2{40, 0});
    frame();
    // Taken after the first move, which only has to begin the drag, so that the difference below
    // comes from the second move. The map follows the finger, so the release is over the point
    // where the drag began; only the drag keeps it from counting as a tap.
    const Vec3 before = camera.position();
    fingerMove(0, start + Vec2{100, 30});
    frame();
    fingerUp(0, start + Vec2{100, 30});
    frame();
    EXPECT_NE(camera.position().x, before.x);
    EXPECT_TRUE(trace.empty());
}

TEST_F(TapFixture, ATapDuringADragIsIgnoredAndALostDragBlocksNothing) {
    // A right-button pan under way: the finger's tap is not taken.
    synthetic::mouseButtonDown(MouseButton::Right, 100, 100);
    frame();
    synthetic::pointerMove(140, 120);
    frame();
    ASSERT_EQ(control->dragCounter, 1);
    tap(screenOf({2, 3.92f}));
    EXPECT_TRUE(trace.empty());
    synthetic::mouseButtonUp(MouseButton::Right, 140, 120);
    frame();
    // The position is worked out anew because the pan has moved the camera, and the old pixel
    // would show another cell.
    tap(screenOf({2, 3.92f}));
    EXPECT_EQ(trace, std::vector<std::string>{"cell {2, 3}"});

    // The window loses focus in the middle of a finger's drag: the drag ends with it.
    trace.clear();
    fingerDown(0, {300, 600});
    frame();
    fingerMove(0, {340, 640});
    frame();
    ASSERT_EQ(control->dragCounter, 1);
    // No finger-up is sent. If the drag stayed counted, later taps would be ignored as taps during
    // a drag.
    synthetic::focusLost();
    frame();
    EXPECT_EQ(control->dragCounter, 0);
    tap(screenOf({2, 3.92f}));
    EXPECT_EQ(trace, std::vector<std::string>{"cell {2, 3}"});
}

TEST_F(TapFixture, AHeldTouchDrawsTheCellsBeneathAndAShortOneIsATap) {
    listenToDrawing();
    struct Case {
        const char* what;
        int heldFrames;  // of 0.02 s after the press
        std::vector<Vec2> movesOver;
        std::vector<std::string> heard;
    };
    // The switch from tap to drawing lies between 0.2 s and 0.3 s of holding. A hold that draws
    // gives no cell click at its end, and the call without a cell comes after the release in
    // either case.
    const Case cases[] = {
        {"0.2 s", 10, {}, {"cell {2, 3}", "draw none"}},
        {"0.3 s", 15, {}, {"draw {2, 3}", "draw none"}},
        {"0.3 s, then over two more cells",
         15,
         {{3, 3.92f}, {4, 3.6f}},
         {"draw {2, 3}", "draw {3, 3}", "draw {4, 3}", "draw none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 press = screenOf({2, 3.92f});
        // Whatever the previous case still reports in this frame is dropped by the clear below, so
        // the trace holds this touch alone.
        frame();
        trace.clear();
        fingerDown(0, press);
        frame();
        frames(c.heldFrames);
        const Vec3 camera0 = camera.position();
        Vec2 last = press;
        for (Vec2 w : c.movesOver) {
            last = screenOf(w);
            fingerMove(0, last);
            frame();
        }
        // One cell sideways is 96 pixels, far more than the 40 that begin a pan in the tests
        // above, so an unchanged camera shows that drawing takes the place of the drag.
        EXPECT_EQ(camera.position(), camera0);  // drawing does not pan
        fingerUp(0, last);
        frame();
        frame();
        EXPECT_EQ(trace, c.heard);
        EXPECT_FALSE(control->drawing);
    }
}

TEST_F(TapFixture, AHoldThatBeganOnAnInterfaceButtonDrawsNothing) {
    listenToDrawing();
    const Vec2 press = screenOf({2, 3.92f});
    GameObject* hud = scene.create("Hud");
    hud->addComponent<Canvas>(views.engine.uiCamera());
    GameObject* ok = scene.create("Ok", hud);
    ok->addComponent<test::PressArea>();
    rectOf(*ok).stretch();  // over the whole screen, so over the press point
    // The frame lets the interface take in the new button before the press arrives.
    frame();
    trace.clear();
    fingerDown(0, press);
    frame();
    // This is 0.4 s, longer than the hold that draws on the bare map, so only the button explains
    // that no cell is drawn.
    frames(20);
    fingerUp(0, press);
    frame();
    frame();
    EXPECT_EQ(trace, std::vector<std::string>{"draw none"});
}

TEST_F(CameraFixture, FocusMovesEndOnTheirTarget) {
    makeMap({30, 30});
    vh::test::LevelHarness level;  // the tutorial's thread runner follows its level's record
    OtherEntity& record =
        level.contexts.other().SetTutorial(std::make_shared<std::vector<std::string>>(), std::nullopt);
    Tutorial tutorial(level.logic);
    struct Case {
        const char* what;
        bool tutorialRuns;
        std::function<void()> start;
        double seconds;
        Vec2 end;       // world, where the camera stands at the end
        float screenY;  // where the target cell shows (target pixels from the top), negative: not asked
        bool clamped = false;  // held at the map's edge before the end
    };
    const Vec3 cell = CellPositionUtils::Point2Vector({3, 4});
    // A focused cell normally shows at 480, the middle of the screen. While a tutorial runs it
    // shows at 320, which is 160 pixels higher, so the camera stands 160 / 96 = 1.67 units below
    // the cell. The point at x 40 lies past the map: the camera stops at 15 - 2.8125 = 12.1875,
    // possibly well before the time is up.
    const Case cases[] = {
        {"a cell", false,
         [&] {
             control->focusAt({3, 4}, 0.5f);
         },
         0.5, cell.xy(), 480},
        {"a cell while a tutorial runs",
         true,
         [&] {
             control->focusAt({3, 4}, 0.5f);
         },
         0.5,
         {cell.x, cell.y - 160.0f / 96.0f},
         320},
        {"a world point",
         false,
         [&] {
             control->focusAtWorldPos({-2, 1.5f, 7});
         },
         0.5,
         {-2, 1.5f},
         -1},
        {"a world point past the map's edge",
         false,
         [&] {
             control->focusAtWorldPos({40, 0, 0});
         },
         0.5,
         {15 - 2.8125f, 0},
         -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setPosition({0, 0, -50});
        if (c.tutorialRuns) tutorial.OnTutorialStartedEvent(record, "begin");
        ASSERT_EQ(tutorial.isActive(), c.tutorialRuns);
        c.start();
        frames(20);  // 0.4 s: not there yet
        if (!c.clamped) {
            EXPECT_GT(std::hypot(camera.position().x - c.end.x, camera.position().y - c.end.y), 0.01f);
        }
        // Together 26 frames of 0.02 s, or 0.52 s, just past the 0.5 s of the move.
        frames(6);
        EXPECT_NEAR(camera.position().x, c.end.x, kNear);
        EXPECT_NEAR(camera.position().y, c.end.y, kNear);
        // The move is in x and y only; the z of a world target, such as the 7 above, does not
        // reach the camera.
        EXPECT_FLOAT_EQ(camera.position().z, control->origin.z);
        if (c.screenY >= 0) {
            EXPECT_NEAR(screenOf(cell.xy()).y, c.screenY, 0.01f);
        }
        // Ends the tutorial before the next case, which asserts that none is active.
        tutorial.stopThread();
    }
    // The cell the camera takes itself to stand on.
    camera.setPosition({1, 1, -50});
    // GetCameraCellPosition answers {0, 0} wherever the camera is, so a focus on that cell counts
    // as already reached and the camera stays at (1, 1).
    control->focusAt({0, 0}, 0.5f);
    frames(30);
    EXPECT_EQ(camera.position(), (Vec3{1, 1, -50}));
}

// A popup on an interface canvas with the follower that keeps it over a world point and pans the
// map camera to bring it onto the screen. Tests drive the follower by hand through follow.
struct PopupFixture : CameraFixture {
    GameObject* popup = nullptr;
    std::unique_ptr<AutoMoveCamera> follower;
    void SetUp() override {
        makeMap();
        GameObject* windows = scene.create("Windows");
        windows->addComponent<Canvas>(views.engine.uiCamera());
        popup = scene.create("Popup", windows);
        rectOf(*popup).place({0.5f, 0.5f}, {300, 200});  // 150 x 100 target pixels
        Canvas::updateAll(scene);
        follower = std::make_unique<AutoMoveCamera>(views.engine);
        follower->init(rectOf(*popup));
    }
    void TearDown() override {
        // Both functions are static and outlive the test, so they are cleared for the tests that
        // expect no vertical bounds.
        AutoMoveCamera::goldIconBottom = nullptr;
        AutoMoveCamera::buildButtonTop = nullptr;
    }
    // The popup's edges on the screen: left, top, right, bottom.
    std::array<float, 4> edges() {
        // World y grows upwards and screen y downwards, so the top edge comes from the rectangle's
        // maximum and the bottom edge from its minimum.
        const UiRect r = rectOf(*popup).worldBounds();
        const Vec2 a = views.engine.uiCamera().worldToScreen(r.min());
        const Vec2 b = views.engine.uiCamera().worldToScreen(r.max());
        return {a.x, b.y, b.x, a.y};
    }
    // The popup's updates until the pan disarms; how many it took.
    int follow(Vec3 target) {
        // Gives up after 200 frames, or 4 s. The -1 then fails both kinds of check, the one for
        // exactly 1 update and the one for more than 1.
        for (int i = 1; i <= 200; ++i) {
            frame();
            follower->update2(target);
            if (!follower->moving) return i;
        }
        return -1;
    }
};

TEST_F(PopupFixture, APopupFollowsItsPointAndPansOnlyWhileItCanGetOntoTheScreen) {
    struct Case {
        const char* what;
        Vec3 cameraAt;
        Vec3 target;
        bool moves;
    };
    // With the camera at 0, x -2.7 shows at 270 - 259.2 = 10.8 pixels and 2.6 at 519.6, both too
    // close to an edge for a popup 150 wide. In the last case the point shows at pixel 0, but the
    // camera is already at its limit of -7.1875, so the pan must give up at once.
    const Case cases[] = {
        {"fits", {0, 0, -50}, {1, 1, 0}, false},
        {"past the left edge", {0, 0, -50}, {-2.7f, 0, 0}, true},
        {"past the right edge", {0, 0, -50}, {2.6f, 0, 0}, true},
        {"at the map's left edge, the camera held there", {-7.1875f, 0, -50}, {-10, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setPosition(c.cameraAt);
        // Arms the pan again, since the previous case ended with it disarmed.
        follower->init(rectOf(*popup));
        const int updates = follow(c.target);
        if (c.moves) {
            EXPECT_GT(updates, 1);
        } else {
            EXPECT_EQ(updates, 1);
            EXPECT_EQ(camera.position(), c.cameraAt);
        }
        // The popup sits on its point, and on the screen when it could get there.
        const Vec2 pivot = views.engine.uiCamera().worldToScreen(popup->position().xy());
        EXPECT_NEAR(pivot.x, screenOf(c.target.xy()).x, 0.01f);
        EXPECT_NEAR(pivot.y, screenOf(c.target.xy()).y, 0.01f);
        const auto [left, top, right, bottom] = edges();
        // At the map's edge the popup may stay partly off the screen, so the edges are asked for
        // only where the camera could move.
        if (c.moves) {
            EXPECT_GE(left, 0);
            EXPECT_LE(right, 540);
        }
        (void)top;
        (void)bottom;
    }
}

TEST_F(PopupFixture, APopupBelowTheBuildButtonRisesAndOneAboveTheGoldIconSinks) {
    AutoMoveCamera::goldIconBottom = [] { return 120.0f; };
    AutoMoveCamera::buildButtonTop = [] { return 800.0f; };
    struct Case {
        const char* what;
        Vec3 target;
        float cameraDy;  // the sign the camera's y moves by
    };
    // At 96 pixels a unit, y -3.3 shows at 796.8 and y 4.2 at 76.8, so a popup 100 high there
    // crosses the bounds of 800 and 120. Moving the camera down raises the popup on the screen,
    // and moving it up lowers the popup.
    const Case cases[] = {
        {"under the build button", {0, -3.3f, 0}, -1},
        {"over the gold icon", {0, 4.2f, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setPosition({0, 0, -50});
        follower->init(rectOf(*popup));
        EXPECT_GT(follow(c.target), 1);
        // The product is positive only when the camera moved in the expected direction, whatever
        // the distance.
        EXPECT_GT(camera.position().y * c.cameraDy, 0);
        const auto [left, top, right, bottom] = edges();
        EXPECT_GE(top, 120);
        EXPECT_LE(bottom, 800);
        (void)left;
        (void)right;
    }
}

}  // namespace
}  // namespace vh::presentation
