// The robot platform's view on a headless level: one conveyor per linked building, turned towards
// it, made and deleted as the links change; the robot on its pad; the fuel bar by the fuel left;
// the conveyors running while the robot is home; the pad of the tier.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/records.h"
#include "presentation/robot_platform_building_view.h"
#include "presentation/robot_ship_object_view.h"

namespace vh::presentation {
namespace {

using test::BuildingLevel;

struct RobotPlatformTest : ::testing::Test {
    BuildingLevel world;
    const Point at{5, 5};

    RobotPlatformBuildingView* platform(Point cell, const std::string& id = "Ship1") {
        GameEntity* e = world.level.build(id, cell, 0, 100);
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        world.level.step();
        BuildingViewProxy* proxy = getBuildingViewProxy(*e, false);
        return proxy ? dynamic_cast<RobotPlatformBuildingView*>(proxy->view()) : nullptr;
    }
    GameEntity* converter(Point cell) {
        GameEntity* e = world.level.build("OreConverter1", cell);
        world.level.step();
        return e;
    }
    // The conveyors by the entity each is made for.
    static std::map<GameEntity*, ConveyorView*> conveyors(RobotPlatformBuildingView& view) {
        std::map<GameEntity*, ConveyorView*> out;
        for (const Handle<ConveyorView>& c : view.conveyers.Items()) {
            EXPECT_TRUE(c);
            if (c) out[c->entity.get()] = c.get();
        }
        return out;
    }
    static void link(GameEntity& platform, const std::vector<GameEntity*>& to) {
        auto list = std::make_shared<std::vector<GameEntityRef>>();
        for (GameEntity* e : to) list->push_back(GameEntityRef(e));
        platform.ReplaceLinkedBuildings(list);
    }
};

TEST_F(RobotPlatformTest, OneConveyorTowardsEachLinkedBuildingTurnedItsWay) {
    RobotPlatformBuildingView* view = platform(at);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->conveyers.Items().empty());

    // Converters on the four sides link themselves; a diagonal one is linked by hand. x goes
    // first: the diagonal ones take the conveyor of their horizontal side.
    struct Case {
        const char* what;
        Point cell;
        bool bySide;
        Vec3 offset;
        float rotation;
    };
    const Case cases[] = {
        {"right", {6, 5}, true, {0.3f, 0, 0}, 180},
        {"below", {5, 4}, true, {0, -0.4f, 0}, 90},
        {"left", {4, 5}, true, {-0.3f, 0, 0}, 0},
        {"above", {5, 6}, true, {0, 0.4f, 0}, 270},
        {"up and right", {6, 6}, false, {0.3f, 0, 0}, 180},
        {"down and left", {4, 4}, false, {-0.3f, 0, 0}, 0},
    };
    std::vector<GameEntity*> linked;
    GameEntity& ship = *view->entity();
    for (const Case& c : cases) {
        GameEntity* e = converter(c.cell);
        ASSERT_NE(e, nullptr) << c.what;
        linked.push_back(e);
        if (!c.bySide) {
            link(ship, linked);
            world.level.step();
        }
        const auto made = conveyors(*view);
        ASSERT_EQ(made.size(), linked.size()) << c.what;
        ASSERT_TRUE(made.count(e)) << c.what;
        const GameObject& o = made.at(e)->gameObject();
        EXPECT_NEAR(o.localPosition().x, c.offset.x, 1e-6) << c.what;
        EXPECT_NEAR(o.localPosition().y, c.offset.y, 1e-6) << c.what;
        EXPECT_EQ(o.localRotation(), c.rotation) << c.what;
        EXPECT_EQ(o.parent(), &view->gameObject()) << c.what;
    }

    // Dropping links deletes exactly their conveyors; the others stay as they are.
    const auto before = conveyors(*view);
    link(ship, {linked[0], linked[2], linked[4]});
    world.level.step();
    const auto after = conveyors(*view);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(after.at(linked[i]), before.at(linked[i])) << i;
    for (size_t i : {1u, 3u, 5u}) {
        ConveyorView* gone = before.at(linked[i]);
        EXPECT_TRUE(gone->gameObject().destroying()) << i;
        EXPECT_EQ(gone->entity.get(), nullptr) << i;
    }
    link(ship, {});
    world.level.step();
    EXPECT_TRUE(view->conveyers.Items().empty());
}

// A platform with nothing linked has no conveyors, and its robot never leaves the pad.
TEST_F(RobotPlatformTest, WithoutLinksNoConveyorsAndTheRobotStays) {
    RobotPlatformBuildingView* view = platform(at);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->unit);
    const Vec3 home = view->unit->gameObject().position();
    EXPECT_NEAR(home.x, view->gameObject().position().x, 1e-6);
    for (int i = 0; i < 100 * 50; ++i) {
        world.views.frame(0.02);
        ASSERT_NEAR(view->unit->gameObject().position().x, home.x, 1e-6) << i;
        ASSERT_NEAR(view->unit->gameObject().position().y, home.y, 1e-6) << i;
    }
    EXPECT_TRUE(view->conveyers.Items().empty());
}

// The conveyors run while the robot is home, then end their pass and stand.
TEST_F(RobotPlatformTest, TheConveyorsRunWhileTheRobotIsHome) {
    RobotPlatformBuildingView* view = platform(at);
    ASSERT_NE(view, nullptr);
    converter({4, 5});
    converter({6, 5});
    ASSERT_EQ(view->conveyers.Items().size(), 2u);
    const RoutineHandle run = view->startRoutine(view->coroUnitOnBase());
    for (const Handle<ConveyorView>& c : view->conveyers.Items()) {
        EXPECT_TRUE(c->clipController->isPlaying());
        EXPECT_EQ(c->clipController->sequenceName(), "conveyor");
        EXPECT_EQ(c->clipController->loopMode(), LoopMode::Loop);
    }
    world.views.frames(9 * 50);
    for (const Handle<ConveyorView>& c : view->conveyers.Items()) EXPECT_TRUE(c->clipController->isPlaying());
    world.views.frames(22 * 50);
    EXPECT_FALSE(view->scene().routines().isRunning(run));
    for (const Handle<ConveyorView>& c : view->conveyers.Items())
        EXPECT_FALSE(c->clipController->isPlaying());
}

TEST_F(RobotPlatformTest, TheFuelBarShowsTheShareOfTheLifetimeLeft) {
    RobotPlatformBuildingView* view = platform(at);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->fuel);
    GameObject& foreground = *view->fuel->foreground;
    const float full = view->fuel->scale;
    EXPECT_GT(full, 0);
    GameEntity& proto = world.level.proto("Ship1");
    const BuildingProtoComponent p = proto.buildingProto();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float lifetime;
        float secondsLeft;
        float share;
    };
    const Case cases[] = {
        {"empty", p.lifetimeSeconds, 0, 0},
        {"half", p.lifetimeSeconds, p.lifetimeSeconds / 2, 0.5f},
        {"full", p.lifetimeSeconds, p.lifetimeSeconds, 1},
        {"above the lifetime draws longer than full", p.lifetimeSeconds, p.lifetimeSeconds * 1.2f, 1.2f},
        {"no lifetime", 0, 50, 0},
        {"a broken lifetime", nan, 50, 0},
    };
    GameEntity& ship = *view->entity();
    for (const Case& c : cases) {
        proto.ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, c.lifetime, p.production,
                                   p.warehouse, p.isAvailable);
        ship.ReplaceFuel(c.secondsLeft, ship.fuel().working);
        world.views.frame();
        EXPECT_NEAR(foreground.localScale().x, full * c.share, 1e-5) << c.what;
        EXPECT_EQ(foreground.localScale().y, 1) << c.what;
    }
    proto.ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, p.lifetimeSeconds, p.production,
                               p.warehouse, p.isAvailable);
}

// Tiers beyond the pads drawn (data sent later may add some) show the last pad.
TEST_F(RobotPlatformTest, ATierBeyondThePadsShowsTheLast) {
    Global& g = *Global::instance();
    const std::vector<SpriteAsset> all = g.robotPlatformSprites;
    g.robotPlatformSprites.resize(3);
    struct Case {
        const char* id;
        size_t pad;
    };
    const Case cases[] = {{"Ship2", 1}, {"Ship3", 2}, {"Ship9", 2}};
    int column = 1;
    for (const Case& c : cases) {
        RobotPlatformBuildingView* view = platform({column, 1}, c.id);
        column += 2;
        ASSERT_NE(view, nullptr) << c.id;
        EXPECT_EQ(view->sprite->sprite(), g.sprite(g.robotPlatformSprites[c.pad])) << c.id;
    }
    g.robotPlatformSprites = all;
}

// The view stops listening when it goes: later link changes reach no one.
TEST_F(RobotPlatformTest, TheLinkListenerLeavesWithTheView) {
    RobotPlatformBuildingView* view = platform(at);
    ASSERT_NE(view, nullptr);
    GameEntity& ship = *view->entity();
    ASSERT_TRUE(ship.hasLinkedBuildingsListener());
    EXPECT_EQ(ship.linkedBuildingsListener().value->size(), 1u);
    getBuildingViewProxy(ship, false)->destroy();
    world.views.frame();
    EXPECT_FALSE(ship.hasLinkedBuildingsListener() && !ship.linkedBuildingsListener().value->empty());
    converter({4, 5});  // links the ship; its event finds no listener
    EXPECT_EQ(ship.linkedBuildings().entities->size(), 1u);
}

}  // namespace
}  // namespace vh::presentation
