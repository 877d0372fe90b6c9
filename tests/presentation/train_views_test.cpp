// The level's train on a level entered as the map screen enters it, driven by the player's real
// commands: hidden until built, its wagons by visual level and filled by the x-energy bank, its
// tier's looks, and a trip away and back that the away flag and the trip's timer decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "engine/touch_input.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/train_views.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "support/map_level.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

constexpr double kDt = 0.02;

struct TrainTest : ::testing::Test {
    MapLevel map;
    MapLogic& logic() { return map.level.logic(); }
    EconomicEntity& bank() { return *map.level.contexts().economic().xEnergyBankEntity(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
        map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    }
    TrainBuildingViewProxy* build(const std::string& id) {
        logic().PlayerBuild(GBuilding::get(id), Point(0, 0));
        map.frame();
        GameEntity* train = logic().getTrainEntity();
        return train ? dynamic_cast<TrainBuildingViewProxy*>(getBuildingViewProxy(*train, true)) : nullptr;
    }
    Locomotive& head() { return *TrainMono::instance()->head; }
    std::vector<int> shownFrames() {
        std::vector<int> frames;
        for (Wagon* w : head().Wagons) {
            if (w->gameObject().activeInHierarchy()) frames.push_back(w->swf->currentFrame());
        }
        return frames;
    }
    // The bank at a share of its capacity; its event comes with the next step, the wagons'
    // frames within their 0.2 s.
    void fill(double share) {
        const EngNotation max = bank().energy().maxValue;
        bank().ReplaceEnergy(max * share, max);
        step();
        frames(0.3);
    }
    // Frames of the map with the simulation's steps between them, as the game runs.
    void frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) {
            map.frame(kDt);
            sinceStep_ += kDt;
            if (sinceStep_ >= TimeUtils::DELTA_TIME - 1e-9) {
                sinceStep_ = 0;
                map.level.step();
            }
        }
    }
    void step() { map.level.step(2); }
    void send() {
        map.level.contexts().input().CreateEntity().isInputSell(true);
        step();
    }
    double left() { return EntityService::instance->getTimerLeftSeconds(*logic().getTrainEntity(), 0); }

  private:
    double sinceStep_ = 0;
};

TEST_F(TrainTest, HiddenUntilBuiltThenShownWithTheDriversAndItsWagonsFilledByTheBank) {
    ASSERT_NE(TrainMono::instance(), nullptr);
    EXPECT_FALSE(TrainMono::instance()->gameObject().activeSelf());
    EXPECT_FALSE(map.map->Drivers->activeSelf());
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(map.view->trainBuilding.get(), proxy);
    EXPECT_TRUE(TrainMono::instance()->gameObject().activeSelf());
    EXPECT_TRUE(map.map->Drivers->activeSelf());
    EXPECT_EQ(head().clipController->sequenceName(), "train1_flight");
    EXPECT_EQ(head().Wagons.front()->swf->sequenceName(), "trailer1_filling");
    // The train stands nowhere on the map: its building view neither blocks nor is tapped.
    EXPECT_EQ(proxy->gameObject().getComponentInChildren<PolygonCollider>()->points().size(), 0u);

    const int last = head().Wagons.front()->swf->frameCount() - 1;
    ASSERT_GT(last, 0);
    struct Case {
        double share;
        int frame;
    };
    for (const Case c : {Case{1, last}, Case{0.5, (last + 1) / 2}, Case{0, 0}, Case{1.7, last}}) {
        SCOPED_TRACE(c.share);
        fill(c.share);
        EXPECT_EQ(shownFrames(), std::vector<int>(static_cast<size_t>(proxy->wagonsCount), c.frame));
    }
    // A bank without capacity shows empty wagons and divides nothing.
    fill(1);
    bank().ReplaceEnergy(EngNotation::zero, EngNotation::zero);
    step();
    frames(0.3);
    EXPECT_EQ(shownFrames(), std::vector<int>(static_cast<size_t>(proxy->wagonsCount), 0));
}

TEST_F(TrainTest, WagonsByVisualLevelAndANewTierKeepsTheObject) {
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    GameEntity* proto = EntityService::protoOf(&GBuilding::get("Train1"));
    ASSERT_NE(proto, nullptr);
    // wagon_levels 5, 15, 30: one wagon below all of them, one more from each.
    const std::pair<int, size_t> cases[] = {{0, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 3}, {30, 4}, {400, 4}};
    for (const auto& [level, wagons] : cases) {
        SCOPED_TRACE(level);
        proto->ReplaceVisualUpgrade(level);
        step();
        EXPECT_EQ(proxy->wagonsCount, static_cast<int>(wagons));
        EXPECT_EQ(shownFrames().size(), wagons);
    }

    const GameObject* object = &proxy->gameObject();
    TrainBuildingViewProxy* again = build("Train3");
    EXPECT_EQ(again, proxy);
    EXPECT_EQ(&again->gameObject(), object);
    EXPECT_EQ(proxy->Data(), &GBuilding::get("Train3"));
    EXPECT_EQ(head().clipController->sequenceName(), "train3_flight");
    for (Wagon* w : head().Wagons) EXPECT_EQ(w->swf->sequenceName(), "trailer3_filling");
}

TEST_F(TrainTest, ASentTrainLeavesLoadedComesBackAtEightSecondsAndIsTappedOnTheWay) {
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    fill(1);
    const std::vector<int> loaded = shownFrames();
    GameObject& headObject = head().gameObject();
    const Vec3 station = headObject.position();

    send();
    EXPECT_GT(left(), TrainBuildingViewProxy::kAwaySeconds);
    EXPECT_TRUE(bank().energy().value.isZero()) << "the cargo was sold";
    frames(0.3);
    EXPECT_EQ(shownFrames(), loaded) << "it leaves with its cargo";

    // On its way out the train is still on the map: a tap on it reaches the train's screen alone.
    frames(1.2);
    const Vec3 moving = headObject.position();
    EXPECT_GT(moving.x, station.x);
    EXPECT_LT(moving.y, station.y);
    const int clipFrame = head().clipController->currentFrame();
    EXPECT_NE(clipFrame, 0) << "the locomotive's clip runs as it goes down its track";
    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(12);
    const Vec2 at{moving.x, moving.y + 0.3f};
    camera.setPosition({at.x, at.y, camera.position().z});
    map.asked.clear();
    const Vec2 screen = camera.worldToScreen(at);
    synthetic::fingerDown(0, screen.x, screen.y, {540, 960});
    map.frame(kDt);
    synthetic::fingerUp(0, screen.x, screen.y, {540, 960});
    map.frame(kDt);
    ASSERT_EQ(map.asked.size(), 1u);
    EXPECT_EQ(map.asked.front().rfind("train ", 0), 0u) << map.asked.front();

    // Away: gone off the map, the bank filling meanwhile leaves the wagons as they were.
    frames(10);
    EXPECT_EQ(head().Animator->speed(), 0) << "stopped at the end of its way out";
    EXPECT_GT(headObject.position().x - station.x, 30);
    fill(0.5);
    EXPECT_EQ(shownFrames(), loaded);

    // The away flag follows the timer: 8 s or less left is at the station.
    bool sawAway = false, sawBack = false;
    while (left() > 0.5) {
        frames(TimeUtils::DELTA_TIME);
        const bool away = left() > TrainBuildingViewProxy::kAwaySeconds;
        EXPECT_EQ(proxy->isAway(), away) << left();
        EXPECT_EQ(head().Animator->getBool("away"), away) << left();
        (away ? sawAway : sawBack) = true;
    }
    EXPECT_TRUE(sawAway && sawBack);
    frames(8);
    EXPECT_EQ(headObject.position(), station) << "back at the station";
    EXPECT_EQ(head().Animator->currentState(), "HeadMoveBack2");
    fill(0);
    EXPECT_EQ(shownFrames(), std::vector<int>(loaded.size(), 0))
        << "at the station its wagons follow the bank";
}

TEST_F(TrainTest, DuringACatchUpOnlyAnEmptiedBankChangesTheWagons) {
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    fill(1);
    const std::vector<int> full = shownFrames();
    const EngNotation max = bank().energy().maxValue;
    // Forced steps, as an offline catch-up runs them: the bank's changes come in the resuming flag.
    bank().ReplaceEnergy(max * 0.3, max);
    logic().ForcedTick();
    frames(0.3);
    EXPECT_EQ(shownFrames(), full);
    bank().ReplaceEnergy(EngNotation::zero, max);
    logic().ForcedTick();
    frames(0.3);
    EXPECT_EQ(shownFrames(), std::vector<int>(full.size(), 0));
}

// A view made while the train is away (a record loaded mid-trip) puts it at the end of its way
// out at once, and the trip's end still brings it back.
TEST_F(TrainTest, AViewMadeWhileTheTrainIsAwayStartsAtTheEndOfItsWayOut) {
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    GameObject& headObject = head().gameObject();
    const Vec3 station = headObject.position();
    fill(1);
    send();
    GameEntity& train = *logic().getTrainEntity();
    proxy->destroy();
    map.frame();
    map.view->createBuilding(train);
    ASSERT_NE(getBuildingViewProxy(train, true), nullptr);
    EXPECT_EQ(head().Animator->currentState(), "Sell");
    EXPECT_GT(headObject.position().x - station.x, 30) << "at once, without travelling";
    frames(60);
    EXPECT_EQ(headObject.position(), station);
}

TEST_F(TrainTest, TheProxysListenersLeaveWithIt) {
    TrainBuildingViewProxy* proxy = build("Train1");
    ASSERT_NE(proxy, nullptr);
    GameEntity* train = logic().getTrainEntity();
    ASSERT_TRUE(bank().hasEnergyListener());
    const size_t bankListeners = bank().energyListener().value->size();
    proxy->destroy();
    map.frame();
    EXPECT_FALSE(train->hasAnySellEnergyEventListener());
    EXPECT_FALSE(train->hasGameTimerStoppedListener());
    const size_t after = bank().hasEnergyListener() ? bank().energyListener().value->size() : 0;
    EXPECT_EQ(after, bankListeners - 1);
    EXPECT_FALSE(bank().hasEnergyProductionListener());
    // The bank's next change reaches nobody freed.
    fill(1);
}

}  // namespace
}  // namespace vh::presentation
