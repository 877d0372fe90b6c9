// The map popups' advertisement buttons over the game's advertisement service and the scripted
// network, on level1: the button lights up in the frame after an advertisement loads, and only a
// rewarded show removes anything; a failed display or a close leaves nothing waiting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/ads_service.h"
#include "platform/ads.h"
#include "platform/ads_stand_in.h"
#include "platform/log.h"
#include "screens/obstacle_popups.h"
#include "screens/states.h"
#include "simulation/systems/ad_reward_system.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh {
namespace {

using Mediation = ScriptedAdMediation;

// An empty state for the state machine to start from; it is found by its name, so the text
// "RootState" must match the class name.
class RootState : public GameState<> {};

// Joins a booted level, the popup screens and an ads service over scripted mediation. A finished
// show reaches the level as an input entity, which the level's systems handle when it is stepped.
struct PopupAds {
    PopupAds() {
        level.bootNewGame("level1");
        h.addUI<ObstaclesPopupUI>("ObstaclesPopupUI");
        h.addUI<WeedPopupUI>("WeedPopupUI");
        States::Instance().AddState(std::make_unique<RootState>());
        States::Instance().StartFrom("RootState");
        AdsService::Host host;
        // Delayed actions are collected and not run, so a test decides when the retry after a
        // failed load happens.
        host.invokeWithDelay = [this](double, std::function<void()> action) {
            delayed.push_back(std::move(action));
        };
        host.unscaledTime = [] { return 100.0; };
        service = std::make_unique<AdsService>(
            mediation, std::move(host),
            [this](const std::string& placement, bool rewarded) {
                // Called with the result of a show; it only posts to the input context, so the map
                // does not change before the next step.
                postAdViewResult(level.contexts().input(), placement, rewarded);
            },
            AdsService::Units{"key", "rv-unit", "it-unit"});
        Ads::install(service.get());
    }
    // Runs before the members are destroyed, so the global Ads entry is cleared while the service
    // it points to still exists.
    ~PopupAds() {
        States::reset();
        Ads::install(nullptr);
    }

    // Asks for at least 2 hit points so that a rock which loses one is still there to be read
    // afterwards. Null when the level has no such rock.
    GameEntity* rock() {
        for (ecs::Entity* raw : level.contexts().game().GetGroup(GameMatcher::Obstacle())) {
            auto* e = static_cast<GameEntity*>(raw);
            if (e->hasCell() && e->hasPosition() && e->obstacle().hp >= 2) return e;
        }
        return nullptr;
    }
    // Puts the camera above the cell by 0.7 of its orthographic size and keeps its depth: at size
    // 5 the camera is 3.5 units higher than the cell.
    void openOver(const GameEntity& e) {
        Camera& camera = h.engine.mapCamera();
        const Vec3 p = CellPositionUtils::Point2Vector(e.position().value);
        camera.setPosition({p.x, p.y + 0.7f * camera.orthographicSize(), camera.position().z});
    }
    // Null both when the widget is not found and when it has no button component.
    SimpleButton2* button(std::string_view path) {
        GameObject* o = findWidget(h.engine.scene(), path);
        return o ? o->getComponent<SimpleButton2>() : nullptr;
    }
    // Counts the commands that still wait for a rewarded show; one left over could be granted by a
    // later, unrelated advertisement.
    size_t waiting() {
        size_t n = 0;
        for (InputEntity* e : level.contexts().input().GetEntities())
            n += e->hasInputWatchRewardedAd() ? 1 : 0;
        return n;
    }

    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    LogCapture log;
    // Declared before the service that is built on it, so it is destroyed after the service.
    Mediation mediation;
    std::vector<std::function<void()>> delayed;
    std::unique_ptr<AdsService> service;
};

TEST(PopupAds, TheButtonLightsUpOnceAnAdvertisementLoads) {
    PopupAds f;
    // Both replies are scripted before Ads::Init(), which starts the first load: that one fails,
    // and the second reply is kept for the retry.
    f.mediation.scriptLoad(AdKind::Rewarded, Mediation::failed("NO_FILL", "nothing to show"));
    f.mediation.scriptLoad(AdKind::Rewarded, Mediation::loaded());
    Ads::Init();
    GameEntity* rock = f.rock();
    ASSERT_TRUE(rock);
    f.openOver(*rock);
    ObstaclesPopupState::open(rock->position().value);
    f.h.frame();
    SimpleButton2* ad = f.button("ObstaclesPopupWindow/ButtonAd");
    ASSERT_TRUE(ad);
    // Flag3 is the reason for being disabled that stands while no advertisement is loaded.
    EXPECT_TRUE(ad->hasDisabledFlag(SimpleButtonFlags::Flag3));
    f.h.tap("ObstaclesPopupWindow/ButtonAd");
    EXPECT_EQ(f.waiting(), 0u) << "no command waits for an advertisement that is not there";
    // The retry after the failed load gets an advertisement; the next frame shows it.
    ASSERT_EQ(f.delayed.size(), 1u);
    // The load succeeds inside this call, yet the flag stays until a frame has refreshed the
    // button.
    f.delayed.front()();
    EXPECT_TRUE(ad->hasDisabledFlag(SimpleButtonFlags::Flag3));
    f.h.frame();
    EXPECT_FALSE(ad->hasDisabledFlag(SimpleButtonFlags::Flag3));
}

TEST(PopupAds, OnlyARewardedShowRemovesAndNothingIsLeftWaiting) {
    struct Case {
        const char* name;
        const char* button;
        Mediation::Show show;
        bool removes;
    };
    const Case cases[] = {
        {"rock, rewarded", "ObstaclesPopupWindow/ButtonAd", Mediation::shows(Mediation::Ending::Reward),
         true},
        {"rock, closed", "ObstaclesPopupWindow/ButtonAd", Mediation::shows(Mediation::Ending::Close), false},
        {"rock, display failure", "ObstaclesPopupWindow/ButtonAd",
         Mediation::displayFails("INTERNAL", "broke"), false},
        {"weed, rewarded", "WeedPopupWindow/ButtonAd", Mediation::shows(Mediation::Ending::Reward), true},
        {"weed, closed", "WeedPopupWindow/ButtonAd", Mediation::shows(Mediation::Ending::Close), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupAds f;
        f.mediation.scriptLoad(AdKind::Rewarded, Mediation::loaded());
        f.mediation.scriptShow(AdKind::Rewarded, c.show);
        Ads::Init();
        // The button's path also tells which popup the case is about.
        const bool weed = std::string(c.button).starts_with("Weed");
        GameEntity* rock = f.rock();
        ASSERT_TRUE(rock);
        int hp = rock->obstacle().hp;
        // A rewarded weed may be gone after the step, so it is watched through a reference that
        // can turn null and not through a plain pointer.
        GameEntityRef weedRef;
        if (weed) {
            // The weed is planted on a free cell, so the level must have at least one.
            GameEntity* cell = f.level.logic().getFreeCellsList().front();
            GameEntity& w = f.level.contexts().game().CreateEntity();
            w.AddWeed(3);
            w.AddPosition(cell->position().value, cell->position().station);
            weedRef = GameEntityRef(w);
            f.openOver(w);
            WeedPopupState::open(w);
        } else {
            f.openOver(*rock);
            ObstaclesPopupState::open(rock->position().value);
        }
        f.h.frame();
        ASSERT_FALSE(f.button(c.button)->hasDisabledFlag(SimpleButtonFlags::Flag3));
        ASSERT_TRUE(f.h.tap(c.button));
        // The tap and the show leave only input entities; stepping the level is what applies them.
        f.level.step(2);
        f.h.frame();
        if (weed) {
            EXPECT_EQ(!weedRef.get() || weedRef.get()->isRemoved(), c.removes);
        } else {
            // A reward takes one hit point, so a rock of 2 ends at 1; after a close or a failed
            // display it keeps 2.
            EXPECT_EQ(rock->obstacle().hp, hp - (c.removes ? 1 : 0));
        }
        EXPECT_EQ(f.waiting(), 0u) << "nothing is left for the next advertisement to grant";
    }
}

}  // namespace
}  // namespace vh
