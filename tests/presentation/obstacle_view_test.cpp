// Rocks and weeds on a level entered as the map screen enters it, driven by the player's real
// commands: the stages a rock plays as it loses hit points, its dots, the way it stops blocking
// at its last hit, and the weeds' looks, removal and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/clip_controller.h"
#include "engine/collider.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/obstacle_view.h"
#include "presentation/sound_names.h"
#include "presentation/weed_view.h"
#include "simulation/map_logic.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

// Tests rocks and weeds on a booted level, where commands go through MapLogic, and a rock's view
// alone, where the hit points are set by hand. A command marks the entity at once, while stages
// and removals play over the frames that follow, so the tests alternate between giving commands
// and running time. Views and entities can disappear during those frames, which is why they are
// held by handles that turn null. The constant is the frame length for watching a rock frame by
// frame.
constexpr double kDt = 0.01;

struct ObstacleLevelTest : ::testing::Test {
    MapLevel map;
    GameContext& game() { return map.level.contexts().game(); }
    MapLogic& logic() { return map.level.logic(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
    }
    // A whole rock of that many hit points on an open station.
    GameEntity* rockOf(int totalHp) {
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Obstacle())) {
            auto* e = static_cast<GameEntity*>(entity);
            // Skips damaged rocks too, so the caller can count on the first stage and on exactly
            // totalHp hits to the end.
            if (!e->hasPosition() || e->obstacle().totalHp != totalHp || e->obstacle().hp != totalHp)
                continue;
            if (logic().IsStationBought(logic().GetStationIdAtPosition(e->position().value))) return e;
        }
        // Null when the open stations have no such rock; callers assert on it before using the
        // result.
        return nullptr;
    }
    // Asks the layout's cell, not the scene, so it returns null as soon as the cell drops its
    // link, even if the view itself still lives.
    ObstacleView* viewAt(Point cell) {
        MapCell* c = map.level.layout().getCell(cell, true);
        return c ? viewOf<ObstacleView>(c->obstacleView) : nullptr;
    }
    // Takes one hit point per call: a rock of 4 is destroyed by the fourth.
    void hit(GameEntity& rock) { logic().PlayerRemoveObstacle(rock, RemoveObstacleType::Ad); }
    size_t soundsNamed(std::string_view name) {
        const std::vector<std::string> names = map.sound.names();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    // A young weed on a free open cell, as the spawn makes one; its view comes with the next step.
    GameEntity& plantWeed() {
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Cell())) {
            auto* cell = static_cast<GameEntity*>(entity);
            // Cells with a rock or a building are passed over, so the weed is alone on its cell.
            if (!cell->hasPosition() || cell->hasObstacle()) continue;
            const Point p = cell->position().value;
            if (logic().GetBuildingEntityAt(p)) continue;
            GameEntity& weed = game().CreateEntity();
            weed.AddWeed(1);
            weed.AddPosition(p, logic().GetStationIdAtPosition(p));
            // Commands run steps of their own ahead of the clock: step until the events came.
            for (int i = 0; i < 4 && !weed.hasGameObjectLink(); ++i) map.level.step();
            return weed;
        }
        ADD_FAILURE() << "no free cell";
        // The failure is already recorded; the empty entity only gives the reference something
        // valid to bind to.
        return game().CreateEntity();
    }
};

// The stages played after a hit, each with the rate scale it played at, until the rock rests or
// is gone.
struct Played {
    std::string stage;
    float rate;
    friend bool operator==(const Played&, const Played&) = default;
};
// Lets a failed comparison print a stage in readable form, such as blocker_dest_2 x6.
std::ostream& operator<<(std::ostream& os, const Played& p) {
    return os << p.stage << " x" << p.rate;
}

TEST_F(ObstacleLevelTest, QuickHitsFastForwardTheStagesLeftBehindAndTheLastHitEndsTheRock) {
    GameEntity* rock = rockOf(4);
    ASSERT_NE(rock, nullptr);
    const Point cell = rock->position().value;
    // A handle, because the rock destroys its own object after the last stage and a plain pointer
    // would then dangle.
    const Handle<ObstacleView> view(viewAt(cell));
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->Swf->sequenceName(), "blocker_dest_1");
    EXPECT_EQ(view->Swf->currentFrame(), 0);
    EXPECT_EQ(view->bar.get(), nullptr) << "a whole rock shows no dots";
    const Point centre = map.view->ppVec2Point(CellPositionUtils::Point2Vector(cell));
    map.frame();
    EXPECT_FALSE(map.view->pathGrid.isFree(centre)) << "walkers go round a rock";

    // Runs frames for the given time or until the view is gone, and lists the stages seen playing.
    // Frames with the same stage and rate as the last entry add nothing, so each stage appears
    // once however long it lasts.
    const auto watch = [&](double seconds) {
        std::vector<Played> played;
        for (double t = 0; t < seconds && view.get(); t += kDt) {
            map.frame(kDt);
            // The frame just run may have destroyed the view, so the handle is read again before
            // use.
            ObstacleView* v = view.get();
            if (!v || !v->Swf->isPlaying()) continue;
            const Played now{std::string(v->Swf->sequenceName()), v->Swf->rateScale()};
            if (played.empty() || !(played.back() == now)) played.push_back(now);
        }
        return played;
    };

    hit(*rock);
    EXPECT_EQ(watch(2), (std::vector<Played>{{"blocker_dest_1", 1}}));
    ASSERT_NE(view.get(), nullptr);
    // The stage number is the points lost plus one: 4 - 3 + 1 = 2.
    EXPECT_EQ(view->Swf->sequenceName(), "blocker_dest_2") << "resting on the stage of 3 points";
    ASSERT_NE(view->bar.get(), nullptr);
    EXPECT_EQ(view->bar->dots.size(), 4u);

    LogCapture log;
    // No frame runs between these hits, so all three land while the rock still rests on stage 2.
    for (int i = 0; i < 3; ++i) hit(*rock);
    EXPECT_TRUE(rock->hasDestroyedObstacle());
    EXPECT_EQ(view->gameObject().getComponent<Collider>(), nullptr) << "no longer tapped nor blocking";
    EXPECT_EQ(viewAt(cell), nullptr) << "the cell forgets the rock at once";
    // Stages 2 and 3 have later hits waiting and run at six times the rate; stage 4 has none
    // behind it and plays at normal speed.
    EXPECT_EQ(watch(3),
              (std::vector<Played>{{"blocker_dest_2", 6}, {"blocker_dest_3", 6}, {"blocker_dest_4", 1}}));
    EXPECT_EQ(view.get(), nullptr) << "the rock took itself away after its last stage";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // One sound per hit, the single one and the three quick ones, even though two stages were
    // rushed.
    EXPECT_EQ(soundsNamed(sounds::kDestroyRock), 4u);
    map.frame();
    EXPECT_TRUE(map.view->pathGrid.isFree(centre)) << "walkers cross the cell once the rock is gone";
}

TEST_F(ObstacleLevelTest, ASmallRockBreaksByItsOwnStageWithOneDot) {
    GameEntity* rock = rockOf(1);
    ASSERT_NE(rock, nullptr);
    const Handle<ObstacleView> view(viewAt(rock->position().value));
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->blockerName, "blocker_mini_dest_");
    EXPECT_EQ(view->Swf->sequenceName(), "blocker_mini_dest_1");
    LogCapture log;
    hit(*rock);
    // The bar appears with the hit itself, before any frame has run.
    ASSERT_NE(view->bar.get(), nullptr);
    EXPECT_EQ(view->bar->dots.size(), 1u);
    EXPECT_TRUE(view->Swf->isPlaying());
    EXPECT_EQ(view->Swf->sequenceName(), "blocker_mini_dest_1");
    map.run(2);
    EXPECT_EQ(view.get(), nullptr);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ObstacleLevelTest, WeedsShowTheirLevelAndGoWithTheirRemovalAndItsSound) {
    struct Case {
        int level;
        const char* idle;
        const char* removal;
        std::string_view sound;
    };
    const Case cases[] = {{1, "weed_mini_idle", "weed_mini_remove", sounds::kPlantMiniDestroy},
                          {2, "weed_idle", "weed_remove", sounds::kPlantDestroy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameEntity& weed = plantWeed();
        ASSERT_TRUE(weed.hasGameObjectLink());
        // The object is destroyed at the end of the removal; the handle shows that, while the
        // plain view pointer may only be used until then.
        const ObjectHandle object(weed.gameObjectLink().go);
        WeedView* view = object->getComponent<WeedView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(object->parent(), map.window->findDeep("pooledItemsTransform"));
        const Vec3 at = CellPositionUtils::Point2Vector(weed.position().value);
        EXPECT_FLOAT_EQ(object->position().x, at.x);
        // Only the size is fixed: the sign may be either, as a weed can be mirrored.
        EXPECT_FLOAT_EQ(std::abs(object->localScale().x), 1);
        // Each weed is planted at level 1, so the second case grows it first and gives the view
        // four steps to follow.
        if (c.level == 2) {
            weed.ReplaceWeed(2);
            map.level.step(4);
            EXPECT_EQ(weed.gameObjectLink().go, object.get()) << "a weed that grows keeps its view";
        }
        EXPECT_EQ(view->Swf->sequenceName(), c.idle);
        EXPECT_TRUE(view->Swf->isPlaying());

        // Clears the sounds of planting and of the case before, so that the count below covers
        // this removal alone.
        map.sound.clear();
        // The entity is destroyed once its removal has played, so from then on only this reference
        // may be asked, not weed.
        const GameEntityRef ref(weed);
        logic().playerRemoveWeed(weed, RemoveObstacleType::RemoveAll);
        ASSERT_TRUE(weed.isRemoved());
        // Long enough for the removal to start, short enough that it is still playing.
        map.run(0.15);
        EXPECT_EQ(view->Swf->sequenceName(), c.removal);
        EXPECT_EQ(soundsNamed(c.sound), 1u);
        EXPECT_NE(ref.get(), nullptr) << "the entity stays while its removal plays";
        map.run(1);
        EXPECT_EQ(ref.get(), nullptr);
        EXPECT_EQ(object.get(), nullptr);
    }

    // A weed whose view is gone (its object dropped) leaves with the next turn of the queue.
    GameEntity& orphan = plantWeed();
    GameObject* o = orphan.gameObjectLink().go;
    // The link is undone first and the object destroyed last, so the entity does not keep a
    // pointer to a dead object.
    map.view->sceneLinks().Unlink(o);
    orphan.RemoveGameObjectLink();
    map.engine.scene().destroyNow(o);
    const GameEntityRef ref(orphan);
    logic().playerRemoveWeed(orphan, RemoveObstacleType::RemoveAll);
    // The same 0.15 s left the weeds above alive; without a view there is no removal to wait for.
    map.run(0.15);
    EXPECT_EQ(ref.get(), nullptr);
}

// The rock's view alone, as a level loads it.
struct ObstacleViewTest : test::ViewFixture {
    // Sets the hit points directly through init, with no entity or level behind the view.
    ObstacleView* make(int totalHp, int hp) {
        GameObject* o = views.engine.templates().instantiate(scene, Global::instance()->forestObstaclePrefab);
        auto* view = o->getComponent<ObstacleView>();
        view->init(totalHp, hp);
        return view;
    }
    static std::vector<bool> shown(const ObstacleBar& bar) {
        std::vector<bool> out;
        for (const SpriteRenderer* d : bar.dots) out.push_back(d->enabled());
        return out;
    }
};

TEST_F(ObstacleViewTest, ALoadedRockShowsItsStageAndItsDotsOnlyWhenDamaged) {
    ObstacleView* whole = make(4, 4);
    EXPECT_EQ(whole->bar.get(), nullptr);
    EXPECT_EQ(whole->Swf->sequenceName(), "blocker_dest_1");

    ObstacleView* damaged = make(4, 2);
    EXPECT_EQ(damaged->Swf->sequenceName(), "blocker_dest_3");
    EXPECT_EQ(damaged->Swf->currentFrame(), 0);
    EXPECT_FALSE(damaged->Swf->isPlaying());
    ASSERT_NE(damaged->bar.get(), nullptr);
    // The first dots stay lit, one per point left: 2 of 4.
    EXPECT_EQ(shown(*damaged->bar), (std::vector<bool>{true, true, false, false}));
}

TEST_F(ObstacleViewTest, TheLostDotBlinksOutAndAtZeroTheBackFades) {
    ObstacleView* view = make(3, 3);
    // A whole rock has no bar, so one is made by hand to start from three lit dots.
    view->createBar(3);
    ObstacleBar& bar = *view->bar;
    bar.UpdateValue(2);
    frames(25, 0.02);  // 0.5 s: blinking
    EXPECT_TRUE(bar.dots[2]->enabled());
    // Together with the 0.5 s before, this makes 1.1 s, just past the 1 s the four blinks take.
    frames(30, 0.02);  // four blinks of 0.25 s are over
    EXPECT_EQ(shown(bar), (std::vector<bool>{true, true, false}));
    bar.UpdateValue(2);  // no change: nothing new
    EXPECT_EQ(views.tweens.activeCount(), 0u);

    bar.UpdateValue(0);
    // Two blinks take 0.5 s of these 0.8 s, and the rest is enough for the back to fade out.
    frames(40, 0.02);  // two blinks, then the back's fade
    EXPECT_EQ(bar.back->color().a, 0);
    // The dot that blinks is the one at the index of the new count: 2 blinked the third, 0 blinks
    // the first. Going from 2 straight to 0 therefore leaves the second enabled.
    EXPECT_EQ(bar.dots[1]->enabled(), true) << "only the dot of the point lost blinks";
    // A count beyond the dots blinks none.
    bar.UpdateValue(7);
    EXPECT_EQ(views.tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace vh::presentation
