// The walking units and the small building views: the clip driver's frames by distance and by
// idle time and its facing, the miner's schedule (leaving, unloading), the worker's speeds, the
// robot that waits for a linked building, the engineers' station keeping and sending its workers,
// the converter's stock marker and label, and the battery's looks by visual level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/obstacle_view.h"
#include "presentation/robot_ship_object_view.h"
#include "presentation/small_building_views.h"
#include "presentation/unit.h"
#include "simulation/entity_service.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

// One frame lasts 0.02 s, so fifty frames make a second. The frame counts and wrap positions
// expected below are worked out from this step and change with it.
constexpr double kDt = 0.02;

// Visits each object before its children, using an explicit stack instead of recursion. Roots and
// children are pushed in reverse, so they are popped in scene order. The children are read after
// fn returns, so fn may add children, which are then visited too, but it must not free the object
// it is given.
template <typename Fn>
void forEachObject(Scene& scene, Fn fn) {
    std::vector<GameObject*> open(scene.roots().rbegin(), scene.roots().rend());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        fn(*o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) open.push_back(*it);
    }
}

// Collects at most one component per object. An object already marked for destruction is left out,
// but the return leaves only the lambda, so its children are still walked and count unless they
// are marked themselves.
template <typename T>
std::vector<T*> live(Scene& scene) {
    std::vector<T*> found;
    forEachObject(scene, [&](GameObject& o) {
        if (o.destroying()) return;
        if (T* c = o.getComponent<T>()) found.push_back(c);
    });
    return found;
}

// --- the clip driver, on a unit of its own with long sequences

constexpr const char* kLongClip = R"({
  "frameRate": 30,
  "parts": [{"name": "body", "sprite": "Sprites/units/unit_shadow"}],
  "sequences": [
    {"name": "front", "frames": 1000, "parts": {"body": {}}},
    {"name": "back", "frames": 1000, "parts": {"body": {}}},
    {"name": "idle", "frames": 90, "parts": {"body": {}}}
  ]
})";

// Drives a bare Unit through the clip above. The walking sequences have 1000 frames so that the
// longest walk here, 65 frames, never wraps and can be compared directly. The idle has 90, short
// enough to wrap within a test.
struct DriverTest : test::ViewFixture {
    Unit* unit = nullptr;
    ClipController* clip = nullptr;

    void SetUp() override {
        auto parsed = Clip::parse(kLongClip, "test");
        ASSERT_TRUE(parsed);
        GameObject* o = scene.create("unit");
        clip = o->addComponent<ClipController>(std::make_shared<const Clip>(std::move(*parsed)));
        unit = o->addComponent<Unit>();
        // The clip and the three sequence names are set by hand before the first frame, because no
        // template fills them in here and the driver chooses among them as frames run.
        unit->clip = clip;
        unit->animationFront = "front";
        unit->animationBack = "back";
        unit->animationIdle = "idle";
        frame(kDt);
    }
    // Moves the unit by step before each of n frames.
    void walk(Vec3 step, int n) {
        for (int i = 0; i < n; ++i) {
            GameObject& o = unit->gameObject();
            o.setLocalPosition(o.localPosition() + step);
            frame(kDt);
        }
    }
};

// Each case walks one or more legs from a fresh start, then checks which sequence shows, how many
// frames it has stepped, and which way the unit faces through the sign of its x scale.
TEST_F(DriverTest, WalkingStepsFramesByDistanceAndFacesOnlyOnSidewaysMoves) {
    struct Leg {
        Vec3 step;
        int frames;
    };
    struct Case {
        const char* what;
        std::vector<Leg> legs;
        const char* sequence;
        float frame;  // frames stepped since the sequence was set
        float facing;
    };
    // A unit of distance steps 130 frames: fifty moves of 0.01 cover 0.5, which gives 65. Turning
    // keeps the count, so 0.1 right and 0.1 left give 26. Changing sequence restarts it: in the
    // nearly upward case the first leg plays "front", and only the 40 moves of about 0.01004 in
    // "back" count, about 52.2 frames. Their sideways part of 0.0009 is too small to turn the
    // unit.
    const Case cases[] = {
        {"half a unit to the right", {{{0.01f, 0, 0}, 50}}, "front", 65, 1},
        {"half a unit up and to the left", {{{-0.006f, 0.008f, 0}, 50}}, "back", 65, -1},
        {"left, then straight down keeps facing left",
         {{{-0.01f, 0, 0}, 10}, {{0, -0.01f, 0}, 40}},
         "front",
         65,
         -1},
        {"left, then nearly straight up keeps facing left",
         {{{-0.01f, 0, 0}, 10}, {{0.0009f, 0.01f, 0}, 40}},
         "back",
         40 * 0.0100404f * 130,
         -1},
        {"right, then left turns", {{{0.01f, 0, 0}, 10}, {{-0.01f, 0, 0}, 10}}, "front", 26, -1},
    };
    for (const Case& c : cases) {
        unit->gameObject().setLocalPosition({});
        frames(2, kDt);  // back at the origin, then standing: the walk starts its sequence afresh
        ASSERT_EQ(clip->sequenceName(), "idle") << c.what;
        // The jump back to the origin is itself a move and can turn the unit: after the first case
        // it goes left from x = 0.5. The scale is put back so that each case starts facing right.
        unit->gameObject().setLocalScale({1, 1, 1});
        for (const Leg& leg : c.legs) walk(leg.step, leg.frames);
        EXPECT_EQ(clip->sequenceName(), c.sequence) << c.what;
        EXPECT_NEAR(unit->frame, c.frame, 0.05f) << c.what;
        // The unit keeps a fractional frame and the clip shows its whole part, so slow moves add
        // up instead of being rounded away.
        EXPECT_EQ(clip->currentFrame(), static_cast<int>(unit->frame)) << c.what;
        EXPECT_EQ(unit->gameObject().localScale().x, c.facing) << c.what;
        // The clip must not be playing on its own, or it would advance by time on top of the
        // frames the unit sets by distance.
        EXPECT_FALSE(clip->isPlaying()) << c.what;
    }
}

// The idle callback runs when the idle begins and again at each wrap, which is why the count is 1
// after stopping and 2 after the loop.
TEST_F(DriverTest, StandingStepsSixtyFramesASecondAndMarksEachWrap) {
    int started = 0;
    unit->onIdleStarted = [&] { ++started; };
    walk({0.01f, 0, 0}, 5);
    frame(kDt);  // stops: idle from frame 0
    EXPECT_EQ(clip->sequenceName(), "idle");
    EXPECT_EQ(started, 1);
    std::vector<int> wrapsAt;
    for (int i = 1; i <= 100; ++i) {
        frame(kDt);
        if (unit->idleLoopFinished) wrapsAt.push_back(i);
        if (i == 50) {
            EXPECT_NEAR(clip->currentFrame(), 60, 1) << "one second";
        }
    }
    // 90 frames at 60 a second: a wrap every 1.5 s, only in its own frame.
    ASSERT_EQ(wrapsAt.size(), 1u);
    // Each frame of 0.02 s steps 1.2 idle frames, so 90 are used up after 75 frames. A hundred
    // frames step 120, short of the 180 a second wrap would need, so exactly one is expected.
    EXPECT_NEAR(wrapsAt[0], 75, 1);
    EXPECT_EQ(started, 2);
}

// With no frames to step, the idle can neither advance nor wrap. The single error line shows that
// the missing name is not looked up again in each frame the unit stands.
TEST_F(DriverTest, AMissingSequenceStepsNothingAndIsAskedForOnce) {
    LogCapture log;
    int started = 0;
    unit->onIdleStarted = [&] { ++started; };
    unit->animationIdle = "no_such_idle";
    walk({0.01f, 0, 0}, 2);
    frame(kDt);
    // This is 2.4 s, longer than the 1.5 s in which a 90-frame idle would have wrapped, so a false
    // wrap would have time to show.
    frames(120, kDt);
    EXPECT_EQ(clip->frameCount(), 0);
    EXPECT_EQ(started, 1) << "started once, never wrapped";
    EXPECT_FALSE(unit->idleLoopFinished);
    EXPECT_EQ(log.errors().size(), 1u);
}

// --- units on level1 with the map view

struct UnitsTest : ::testing::Test {
    MapLevel map;
    GameContext& game() { return map.level.contexts().game(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
        // Large stocks of money and science, so that the builds and upgrades in these tests are
        // not turned down for their price.
        map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
        map.level.contexts().economic().ReplaceScience(EngNotation(1, 30));
    }

    // Returns up to n cells that the layout marks empty and that hold no building now. It may
    // return fewer, so callers check the size before indexing. A later call skips cells built on
    // in the meantime, which is how a test gets a second, different cell.
    std::vector<Point> freeCells(size_t n) {
        std::vector<Point> cells;
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Cell())) {
            auto* e = static_cast<GameEntity*>(entity);
            if (!e->hasPosition()) continue;
            const Point p = e->position().value;
            const MapCell* c = map.level.layout().getCell(p, true);
            if (!c || c->authored.type != CellType::Empty) continue;
            if (map.level.logic().GetBuildingEntityAt(p)) continue;
            cells.push_back(p);
        }
        // Sorting by row and then column makes the choice independent of the order in which the
        // entity group hands out its cells, so a test uses the same cells each run.
        std::sort(cells.begin(), cells.end(),
                  [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        if (cells.size() > n) cells.resize(n);
        return cells;
    }
    // Through the entity service, as a level loaded from a record has its buildings: not new.
    GameEntity* place(const std::string& id, Point at) {
        GBuilding& row = GBuilding::get(id);
        GameEntity* proto = EntityService::protoOf(&row);
        const GStation* station = map.level.logic().GetStationIdAtPosition(at);
        // The building starts with its whole lifetime as fuel. The cast drops any fraction of a
        // second.
        const int fuel = static_cast<int>(proto->buildingProto().lifetimeSeconds);
        GameEntity* e = map.level.services().entity.createBuilding(row, proto->buildingProto(), station, at,
                                                                   0, fuel, row.size, EngNotation::zero);
        map.level.step();
        return e;
    }
    // Frames until the building at the cell has its view.
    BuildingViewProxy* proxyAt(Point at, double within = 5) {
        for (double t = 0; t < within; t += kDt) {
            GameEntity* e = map.level.logic().GetBuildingEntityAt(at);
            BuildingViewProxy* proxy = e ? getBuildingViewProxy(*e, true) : nullptr;
            if (proxy && proxy->view()) return proxy;
            map.frame(kDt);
        }
        return nullptr;
    }
    // The level's rocks that the binder gave a view.
    std::vector<GameEntity*> obstacles() {
        std::vector<GameEntity*> found;
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Obstacle())) {
            auto* e = static_cast<GameEntity*>(entity);
            if (e->hasPosition() && map.view->findObstacle(*e)) found.push_back(e);
        }
        return found;
    }
};

TEST_F(UnitsTest, AMinerOfAPlacedBuildingLeavesAtOnceOneOfAnEarlierSessionWaitsTenToThirtySeconds) {
    struct Case {
        const char* what;
        bool byPlayer;
        double earliest, latest;
    };
    const Case cases[] = {{"from an earlier session", false, 10, 30}, {"placed by the player", true, 0, 0.1}};
    const std::vector<Point> cells = freeCells(2);
    ASSERT_EQ(cells.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        if (c.byPlayer) {
            map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[i]);
        } else {
            place("Energy1", cells[i]);
        }
        BuildingViewProxy* proxy = proxyAt(cells[i]);
        ASSERT_NE(proxy, nullptr) << c.what;
        auto* view = dynamic_cast<MinerBuildingView*>(proxy->view());
        ASSERT_NE(view, nullptr) << c.what;
        MinerUnit* miner = view->unit.get();
        ASSERT_NE(miner, nullptr) << c.what;
        EXPECT_EQ(miner->animationIdle, "miner_idle_01") << c.what;
        // Home is the miner's src, not its present place. A miner that set off while its view was
        // being awaited is therefore seen as away in the first measured frame.
        const Vec3 home = miner->src;
        // Stays at -1 if the miner does not leave within 40 s, which fails the lower bound of
        // either case. The 40 s leave room beyond the longest wait of 30 s.
        double left = -1;
        for (double t = 0; t < 40 && left < 0; t += kDt) {
            map.frame(kDt);
            if (distance(miner->gameObject().position(), home) > 1e-3f) left = t;
        }
        EXPECT_GE(left, c.earliest) << c.what;
        EXPECT_LE(left, c.latest) << c.what;
        // Out to the lower right corner of its cell first.
        EXPECT_LT(miner->gameObject().position().x - home.x, 0.51f) << c.what;
    }
}

// Follows one round trip by noting each change of sequence, then checks the order of names, the
// length of the unloading pass and where it took place.
TEST_F(UnitsTest, AMinerComesBackLoadedAndPlaysTheWholeUnloadingPassBeforeTurningEmptyHanded) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[0]);
    BuildingViewProxy* proxy = proxyAt(cells[0]);
    ASSERT_NE(proxy, nullptr);
    MinerUnit* miner = dynamic_cast<MinerBuildingView*>(proxy->view())->unit.get();
    ASSERT_NE(miner, nullptr);
    ClipController* clip = miner->clip.get();
    ASSERT_NE(clip, nullptr);

    std::vector<std::string> order;  // the sequences in the order they showed
    int lastUnloadingFrame = -1;
    double unloadingFrom = -1, unloadingTo = -1;
    float farthest = 0;
    for (double t = 0; t < 200 && unloadingTo < 0; t += kDt) {
        map.frame(kDt);
        farthest = std::max(farthest, distance(miner->gameObject().position(), miner->src));
        const std::string name(clip->sequenceName());
        // Only changes are noted, so a sequence that shows for many frames takes one entry and
        // neighbouring entries differ.
        if (order.empty() || order.back() != name) order.push_back(name);
        if (name == "miner_unloading_01") {
            if (unloadingFrom < 0) unloadingFrom = t;
            lastUnloadingFrame = std::max(lastUnloadingFrame, clip->currentFrame());
        } else if (unloadingFrom >= 0) {
            // The first frame that shows another name after unloading ends the loop. That name is
            // already in the list, so it is the last entry.
            unloadingTo = t;
        }
    }
    ASSERT_GE(unloadingTo, 0) << "no unloading within 200 s";
    EXPECT_GT(farthest, 2) << "went out to the target";
    auto at = [&](const std::string& name) { return std::find(order.begin(), order.end(), name); };
    // Out empty-handed, back loaded, then the unloading pass, then empty-handed again.
    ASSERT_NE(at("miner_front_goes_01"), order.end());
    const bool loaded =
        at("miner_front_goes_full_01") != order.end() || at("miner_back_goes_full_01") != order.end();
    EXPECT_TRUE(loaded);
    const auto unloading = at("miner_unloading_01");
    ASSERT_NE(unloading, order.end());
    // Guards the dereference below: the entry after the unloading pass must exist before its name
    // is read.
    ASSERT_NE(unloading + 1, order.end());
    EXPECT_EQ(*(unloading + 1), "miner_idle_01");
    std::string seen;
    for (const std::string& name : order) seen += name + " ";
    EXPECT_NE((unloading - 1)->find("_full_"), std::string::npos) << "came home loaded: " << seen;
    // Never standing between the steps of a walk.
    EXPECT_EQ(std::count(order.begin(), order.end(), "miner_idle_01"), 2) << seen;
    EXPECT_EQ(lastUnloadingFrame, 89) << "every frame of the pass";
    // Ninety frames at 60 a second take 1.5 s. The tolerance is three frames of the test's clock.
    EXPECT_NEAR(unloadingTo - unloadingFrom, 1.5, 3 * kDt);
    EXPECT_LT(distance(miner->gameObject().position(), miner->src), 1e-3f) << "unloads at home";
}

// Checks the pace a worker takes for the distance it is sent. It is not simply proportional: 30
// units away is three times as far as 10, but is walked 3.5 times as fast.
TEST_F(UnitsTest, AWorkerWalksFasterTheFartherItIsSent) {
    struct Case {
        float away;
        float unitsPerSecond;
    };
    const Case cases[] = {{70, 3.25f}, {10, 0.5f}, {30, 1.75f}};
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    GameEntity* building = place("Energy1", cells[0]);
    ASSERT_NE(building, nullptr);
    for (const Case& c : cases) {
        GameObject* o = map.engine.templates().instantiate(map.engine.scene(), "units/worker");
        auto* worker = o->getComponent<WorkerUnit>();
        ASSERT_NE(worker, nullptr);
        o->setPosition(CellPositionUtils::Point2Vector(cells[0], 0, 0));
        worker->init(*building, 1, 1);
        map.frames(3, kDt);
        EXPECT_TRUE(worker->isWandering());
        // Read after the wandering frames, so the goal lies exactly the case's distance from where
        // the worker stands when it is sent.
        const Vec3 from = o->position();
        worker->go(*building, from + Vec3{c.away, 0, 0});
        EXPECT_FALSE(worker->isWandering());
        EXPECT_TRUE(worker->isWorking());
        // Ten frames let the worker get under way before the measurement. Together with the
        // measured second that is 1.2 s, about 3.9 units at the fastest pace and 0.6 at the
        // slowest, far short of the goals, so arriving cannot cut the walk short.
        map.frames(10, kDt);
        // One second of walking, measured along the way it takes.
        float walked = 0;
        Vec3 last = o->position();
        for (int i = 0; i < 50; ++i) {
            map.frame(kDt);
            // Adds up the path frame by frame, because the way may bend and the straight distance
            // from start to end would then come out too short.
            walked += distance(o->position(), last);
            last = o->position();
        }
        EXPECT_NEAR(walked, c.unitsPerSecond, 0.02f) << c.away;
        // Each case gets its own worker, and the frame after the destroy lets the old one go
        // before the next is made.
        map.engine.scene().destroy(o);
        map.frame(kDt);
    }
}

TEST_F(UnitsTest, ARobotLeavesOnlyWhenItsPlatformIsFuelledAndLinkedAndRetestsEveryThreeSeconds) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Ship1"), cells[0]);
    GameEntity* platformEntity = map.level.logic().GetBuildingEntityAt(cells[0]);
    ASSERT_NE(platformEntity, nullptr);
    ASSERT_TRUE(platformEntity->hasFuel());
    GameObject* o = map.engine.templates().instantiate(map.engine.scene(), "units/robot");
    auto* robot = o->getComponent<RobotShipObjectView>();
    ASSERT_NE(robot, nullptr);
    o->setPosition(CellPositionUtils::Point2Vector(cells[0], 0, 0));
    int onBase = 0;
    // Counts how often the schedule runs its on-base step. The co_return makes the lambda a
    // coroutine and, with nothing awaited, ends it at once.
    robot->coroOnBase = [&onBase]() -> Routine {
        ++onBase;
        co_return;
    };
    robot->init(*platformEntity, 1, 16);
    EXPECT_EQ(robot->animationFront, "robot_front_goes_14") << "tiers past the art show the last one";
    const Vec3 home = o->position();
    // Forty seconds cover about thirteen retests. The count of 1 below shows that a failed test
    // does not run the on-base step again.
    map.run(40, kDt);
    EXPECT_LT(distance(o->position(), home), 1e-4f) << "no linked building: stays";
    EXPECT_EQ(onBase, 1);

    // A linked building and fuel: it goes at the next test, at most 3 s later.
    GameEntity* converter = place("OreConverter1", cells[0] + Point(1, 0));
    ASSERT_NE(converter, nullptr);
    platformEntity->ReplaceLinkedBuildings(
        std::make_shared<std::vector<GameEntityRef>>(1, GameEntityRef(converter)));
    platformEntity->ReplaceFuel(platformEntity->fuel().secondsLeft + 1000, true);
    double left = -1;
    for (double t = 0; t < 5 && left < 0; t += kDt) {
        // Keeps at least 100 s of fuel in each frame, so that the platform cannot run dry while
        // the robot waits for its next test.
        platformEntity->ReplaceFuel(std::max(platformEntity->fuel().secondsLeft, 100.0f), true);
        map.frame(kDt);
        if (distance(o->position(), home) > 1e-4f) left = t;
    }
    EXPECT_GE(left, 0) << "left within 5 s";
    // Three seconds for the retest, plus a margin of two and a half frames.
    EXPECT_LE(left, 3.05);
}

TEST_F(UnitsTest, ARobotOfAPlatformWithoutFuelDataEndsItsScheduleWithAnErrorLine) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[0]);
    GameEntity* notAPlatform = map.level.logic().GetBuildingEntityAt(cells[0]);
    ASSERT_NE(notAPlatform, nullptr);
    ASSERT_FALSE(notAPlatform->hasFuel());
    // Captured only after the build, so that the count below covers the robot and not the placing
    // of its building.
    LogCapture log;
    GameObject* o = map.engine.templates().instantiate(map.engine.scene(), "units/robot");
    auto* robot = o->getComponent<RobotShipObjectView>();
    robot->init(*notAPlatform, 1, 1);
    map.run(10, kDt);
    const std::vector<std::string> errors = log.errors();
    // Ten seconds would hold three retests, so a single line shows that the schedule ended and did
    // not try again.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "!buildingEntity.hasFuel1"), 1);
    EXPECT_LT(distance(o->position(), robot->src), 1e-4f);
}

TEST_F(UnitsTest, TheEngineersStationKeepsOneWorkerPerEngineerAndSendsOnlyFreeOnes) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Engineers1"), cells[0]);
    auto* station = dynamic_cast<EngineersBuildingViewProxy*>(proxyAt(cells[0]));
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(map.level.logic().GetMaxEngineers(), 2);
    // Workers are counted both in the scene and in the station's list, so one that exists outside
    // the list, or is listed but gone, makes the two differ.
    EXPECT_EQ(live<WorkerUnit>(map.engine.scene()).size(), 2u);
    EXPECT_EQ(station->workers.size(), 2u);

    // An upgrade that raises the limit adds a worker at once.
    map.level.logic().PlayerBuyUpgrade(GUpgrade::get("Engineers1_production"));
    map.level.step();
    ASSERT_EQ(map.level.logic().GetMaxEngineers(), 3);
    EXPECT_EQ(live<WorkerUnit>(map.engine.scene()).size(), 3u);

    // More jobs than workers: the extra one is refused and moves nobody.
    const std::vector<GameEntity*> rocks = obstacles();
    ASSERT_GE(rocks.size(), 1u);
    GameEntity& extra = *place("Energy1", freeCells(1)[0]);
    {
        LogCapture log;
        // All three jobs name the same rock, which occupies all three workers. The next request
        // then finds none free and only logs its line.
        for (int i = 0; i < 3; ++i)
            station->sendEngineer(*rocks[0], map.view->findObstacle(*rocks[0])->gameObject());
        EXPECT_TRUE(log.errors().empty());
        station->sendEngineer(extra, station->gameObject());
        EXPECT_EQ(log.errors(), std::vector<std::string>{"All workers are busi"});
    }
    for (const Handle<WorkerUnit>& w : station->workers) {
        ASSERT_TRUE(w.get());
        // Each target is still the rock, so the refused request did not take a worker off its job.
        EXPECT_EQ(w->target.get(), rocks[0]);
        EXPECT_TRUE(w->isWorking());
    }

    // Finished: the worker on it wanders again; the others keep working.
    station->finish(*rocks[0]);
    int wandering = 0;
    for (const Handle<WorkerUnit>& w : station->workers) wandering += w->isWandering() ? 1 : 0;
    EXPECT_EQ(wandering, 1);

    // The station erased: its workers go with it, and so does its upgrade listener.
    map.level.logic().PlayerErase({cells[0]});
    map.run(5, kDt);
    EXPECT_TRUE(live<WorkerUnit>(map.engine.scene()).empty());
    EXPECT_TRUE(live<EngineersBuildingViewProxy>(map.engine.scene()).empty());
    map.level.logic().PlayerBuyUpgrade(GUpgrade::get("Engineers1_production"));
    map.level.step();
    // A listener left behind would answer the upgrade by adding a worker, and these frames give it
    // time to appear.
    map.frames(3, kDt);
    EXPECT_TRUE(live<WorkerUnit>(map.engine.scene()).empty());
}

// Destroys the view while the building lives on, the reverse of erasing the building. The proxy
// has to take its listener off the entity as it goes, since the entity will still report upgrades.
TEST_F(UnitsTest, AProxyDestroyedBeforeItsEntityLeavesNoUpgradeListenerBehind) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Engineers1"), cells[0]);
    auto* station = dynamic_cast<EngineersBuildingViewProxy*>(proxyAt(cells[0]));
    ASSERT_NE(station, nullptr);
    // Taken before the destroy, because the station pointer must not be used once the frames below
    // have run.
    GameEntityRef entity(station->Entity());
    ASSERT_TRUE(entity.get()->hasAnyUpgradeListener());
    station->destroy();
    map.frames(2, kDt);
    ASSERT_TRUE(entity.get());
    EXPECT_FALSE(entity.get()->hasAnyUpgradeListener());
    EXPECT_TRUE(live<WorkerUnit>(map.engine.scene()).empty());
    // An upgrade now reaches no freed proxy.
    map.level.logic().PlayerBuyUpgrade(GUpgrade::get("Engineers1_production"));
    map.level.step();
    map.frames(2, kDt);
    EXPECT_TRUE(live<WorkerUnit>(map.engine.scene()).empty());
}

TEST_F(UnitsTest, AnEngineerSentToARockBringsAWorkerThereWhoWandersAgainWhenItComesBack) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    map.level.logic().PlayerBuild(GBuilding::get("Engineers1"), cells[0]);
    auto* station = dynamic_cast<EngineersBuildingViewProxy*>(proxyAt(cells[0]));
    ASSERT_NE(station, nullptr);
    const std::vector<GameEntity*> rocks = obstacles();
    ASSERT_FALSE(rocks.empty());
    GameEntity* rock = rocks[0];
    // The place is copied before the job starts, so that the distances below do not depend on the
    // rock's view still being there.
    const Vec3 rockAt = map.view->findObstacle(*rock)->gameObject().position();
    map.level.logic().PlayerRemoveObstacle(*rock, RemoveObstacleType::Worker);
    map.level.step();
    WorkerUnit* sent = nullptr;
    for (const Handle<WorkerUnit>& w : station->workers) {
        if (w->target.get() == rock) sent = w.get();
    }
    ASSERT_NE(sent, nullptr);
    // It walks to the rock and works beside it until the engineer's time is up.
    float closest = 1e9f;
    GameEntityRef rockRef(rock);
    // The prototype's lifetime is how long an engineer's job lasts. The loop allows 5 s more and
    // ends early once the worker has lost its target.
    const double lifetime =
        EntityService::protoOf(&GBuilding::get("Engineers1"))->buildingProto().lifetimeSeconds;
    int n = 0;
    for (double t = 0; t < lifetime + 5 && sent->target.get(); t += kDt) {
        map.frame(kDt);
        // The simulation's steps, half a second apart.
        if (++n % 25 == 0) map.level.step();
        closest = std::min(closest, distance(sent->gameObject().position(), rockAt));
    }
    EXPECT_LT(closest, 1.2f);
    EXPECT_FALSE(sent->target.get());
    EXPECT_TRUE(sent->isWandering());
    EXPECT_FALSE(sent->isWorking());
}

TEST_F(UnitsTest, TheConverterMarkerFollowsTheStockShareOfItsWarehouse) {
    const std::vector<Point> cells = freeCells(1);
    ASSERT_EQ(cells.size(), 1u);
    GameEntity* converter = place("OreConverter1", cells[0]);
    ASSERT_NE(converter, nullptr);
    auto* proxy = dynamic_cast<FactoryBuildingViewProxy*>(proxyAt(cells[0]));
    ASSERT_NE(proxy, nullptr);
    auto* view = dynamic_cast<FactoryBuildingView*>(proxy->view());
    ASSERT_NE(view, nullptr);
    GameEntity& proto = *EntityService::protoOf(&GBuilding::get("OreConverter1"));
    // A copy, not a reference, because each case replaces this component on the prototype and the
    // other fields have to be passed back unchanged.
    const BuildingProtoComponent p = proto.buildingProto();
    struct Case {
        const char* what;
        EngNotation warehouse;
        double share;
        bool shown;
        float speed;
    };
    const EngNotation w(5, 3);
    // The stock is a share of w even where the warehouse is zero, so the last case has stock but
    // no capacity and must give speed 0. The speed follows the share, also while the marker is
    // hidden (0.09), and stops at 1 when three times the capacity is stored.
    const Case cases[] = {
        {"empty", w, 0, false, 0},    {"below a tenth", w, 0.09, false, 0.09f},
        {"half", w, 0.5, true, 0.5f}, {"full", w, 1, true, 1},
        {"over full", w, 3, true, 1}, {"no warehouse", EngNotation::zero, 0.5, false, 0},
    };
    for (const Case& c : cases) {
        proto.ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, p.lifetimeSeconds,
                                   p.production, c.warehouse, p.isAvailable);
        const EngNotation collected = w * c.share;
        converter->ReplaceCollectedBuildingEnergy(collected);
        LogCapture log;
        map.frames(3, kDt);
        EXPECT_EQ(view->FullEnergy->activeSelf(), c.shown) << c.what;
        EXPECT_NEAR(proxy->markerSpeed(), c.speed, 1e-3f) << c.what;
        if (c.shown) {
            EXPECT_NEAR(view->FullEnergyAnimator->speed(), c.speed, 1e-3f) << c.what;
        }
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.errors().empty()) << c.what << ": " << log.errors().front();
        // The label shows the real amount: with three times the capacity it reads three times w,
        // although the marker's speed is capped.
        EXPECT_EQ(view->TextCollected->text(), Utils::createTMPSprite("crystals") + collected.ToString())
            << c.what;
    }
}

TEST_F(UnitsTest, TheConverterMarkerBobsBetweenItsPlaceAndHalfAUnitUp) {
    const std::vector<Point> cells = freeCells(1);
    GameEntity* converter = place("OreConverter1", cells[0]);
    ASSERT_NE(converter, nullptr);
    auto* proxy = dynamic_cast<FactoryBuildingViewProxy*>(proxyAt(cells[0]));
    ASSERT_NE(proxy, nullptr);
    auto* view = dynamic_cast<FactoryBuildingView*>(proxy->view());
    const BuildingProtoComponent& p =
        EntityService::protoOf(&GBuilding::get("OreConverter1"))->buildingProto();
    // A stock equal to the warehouse gives a share of 1, so the marker is shown and bobs at full
    // speed.
    converter->ReplaceCollectedBuildingEnergy(p.warehouse);
    // Both start beyond any real height, so the first frame sets them. Frames only sample the
    // movement and can miss its very ends, hence the tolerance of 0.02.
    float low = 1e9f, high = -1e9f;
    for (double t = 0; t < 3; t += kDt) {
        map.frame(kDt);
        low = std::min(low, view->FullEnergy->localPosition().y);
        high = std::max(high, view->FullEnergy->localPosition().y);
    }
    EXPECT_NEAR(high, FactoryBuildingView::kBobTop, 0.02f);
    EXPECT_NEAR(low, 0.35f, 0.02f) << "back to where the template placed it";
}

// --- the looks of research and batteries by tier and visual level

TEST(SmallBuildingViews, BatteriesAndLabsPlayTheSequenceOfTheirTierAndVisualLevel) {
    ScopedPlatform platform;
    test::BuildingLevel world;
    struct Case {
        const char* id;
        int visualLevel;
        const char* sequence;
    };
    // Each battery tier has two looks, changing at level 300: tier 3 shows 2 * 3 - 1 = 5 below it
    // and 6 from it on, and tier 1 shows 2. The research look fits one stage for every five
    // levels: (21 - 1) / 5 + 1 = 5.
    const Case cases[] = {
        {"Battery3", 1, "ore_warehouse_up05"},          {"Battery3", 299, "ore_warehouse_up05"},
        {"Battery3", 300, "ore_warehouse_up06"},        {"Battery1", 300, "ore_warehouse_up02"},
        {"Research2", 1, "building_research_02_up_01"}, {"Research2", 21, "building_research_02_up_05"},
    };
    int x = 1;
    for (const Case& c : cases) {
        BuildingViewProxy* proxy = world.place(c.id, {x, 2});
        // Moves two cells along the row, so that each building gets a place of its own.
        x += 2;
        ASSERT_NE(proxy, nullptr) << c.id;
        // The level is handed straight to the proxy, so the look can be checked at 300 without
        // buying the upgrades that lead there.
        proxy->visualLevelChanged(c.visualLevel);
        ClipController* clip = proxy->view()->mainClip.get();
        ASSERT_NE(clip, nullptr) << c.id;
        EXPECT_EQ(clip->sequenceName(), c.sequence) << c.id << " at " << c.visualLevel;
    }
}

}  // namespace
}  // namespace vh::presentation
