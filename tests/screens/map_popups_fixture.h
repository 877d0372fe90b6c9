#pragma once
// The map popups over a level booted from a new game: the screen harness (touch input, offscreen
// pictures), a map screen at the root of the stack, every popup's UI and the store's, scripted
// advertisements whose results reach the level, and the level on a platform of its own. The level
// steps only when a test asks for it, so what a test sets in the contexts stays until then.
#include <memory>
#include <string>
#include <string_view>

#include "data/localization.h"
#include "model/contexts.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "simulation/systems/ad_reward_system.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh::test {

class MapPopupsRootState : public GameState<> {};

struct MapPopupsFixture {
    explicit MapPopupsFixture(const std::string& levelId = "level1", BackendKind kind = BackendKind::Null,
                              int width = 540, int height = 960)
        : h(kind, width, height) {
        level.bootNewGame(levelId);
        obstacles = h.addUI<ObstaclesPopupUI>("ObstaclesPopupUI");
        weeds = h.addUI<WeedPopupUI>("WeedPopupUI");
        driver = h.addUI<DriverPopupUI>("DriverPopupUI");
        watchAd = h.addUI<WatchAdUI>("WatchAdUI");
        warning = h.addUI<EconomyWarningUI>("EconomyWarningUI");
        ascension = h.addUI<AscensionUI>("AscensionUI");
        store = h.addUI<StoreUI>("StoreUI");
        States::Instance().AddState(std::make_unique<MapPopupsRootState>());
        States::Instance().StartFrom("MapPopupsRootState");
        h.ads.setResultSink([this](const std::string& placement, bool rewarded) {
            postAdViewResult(level.contexts().input(), placement, rewarded);
        });
        log.clear();
    }
    // The screens' listener carriers live in the level's contexts: the stack goes first.
    ~MapPopupsFixture() { States::reset(); }

    GameContext& game() { return level.contexts().game(); }
    EconomicContext& economic() { return level.contexts().economic(); }

    // The first cell holding a rock of at least that many hit points.
    GameEntity* rock(int minHp = 1) {
        for (ecs::Entity* raw : game().GetGroup(GameMatcher::Obstacle())) {
            auto* e = static_cast<GameEntity*>(raw);
            if (e->hasPosition() && e->hasCell() && e->obstacle().hp >= minHp) return e;
        }
        return nullptr;
    }
    // A grown weed on the first free cell.
    GameEntity* weed() {
        for (GameEntity* cell : level.logic().getFreeCellsList()) {
            if (!cell->hasPosition()) continue;
            GameEntity& w = game().CreateEntity();
            w.AddWeed(3);
            w.AddPosition(cell->position().value, cell->position().station);
            return &w;
        }
        return nullptr;
    }
    // Removal commands waiting in the level.
    size_t removals() {
        size_t n = 0;
        for (InputEntity* e : level.contexts().input().GetEntities())
            n += e->hasInputRemoveObstacle() || e->hasInputRemoveWeed() ? 1 : 0;
        return n;
    }

    // The map camera over the cell, which then shows low on the screen: a popup above it is
    // wholly in view.
    void frameCell(const GameEntity& e) {
        Camera& camera = h.engine.mapCamera();
        const Vec3 p = CellPositionUtils::Point2Vector(e.position().value);
        camera.setPosition({p.x, p.y + 0.7f * camera.orthographicSize(), camera.position().z});
    }

    bool tap(std::string_view path) { return h.tap(path); }
    GameObject* widget(std::string_view path) { return findWidget(h.engine.scene(), path); }
    SimpleButton2* button(std::string_view path) {
        GameObject* o = widget(path);
        return o ? o->getComponent<SimpleButton2>() : nullptr;
    }
    std::string text1(std::string_view path) {
        SimpleButton2* b = button(path);
        return b && !b->Text.empty() ? b->Text[0]->text() : "";
    }
    // The level's scheduled steps, then a frame that shows what they changed. Two: a command that
    // ran its own step at once has moved the schedule on by one.
    void step() {
        level.step(2);
        h.frame();
    }

    ObstaclesPopupWindow& obstacleWindow() { return *obstacles->window.get(); }
    WeedPopupWindow& weedWindow() { return *weeds->window.get(); }
    DriverPopupWindow& driverWindow() { return *driver->window.get(); }
    WatchAdWindow& watchAdWindow() { return *watchAd->window.get(); }
    EconomyWarningWindow& warningWindow() { return *warning->window.get(); }
    AscensionWindow& ascensionWindow() { return *ascension->window.get(); }

    ScreenHarness h;
    ScopedPlatform levelPlatform;  // the level's clocks, apart from the harness's
    SavedLevel level;
    LogCapture log;
    ObstaclesPopupUI* obstacles = nullptr;
    WeedPopupUI* weeds = nullptr;
    DriverPopupUI* driver = nullptr;
    WatchAdUI* watchAd = nullptr;
    EconomyWarningUI* warning = nullptr;
    AscensionUI* ascension = nullptr;
    StoreUI* store = nullptr;
};

}  // namespace vh::test
