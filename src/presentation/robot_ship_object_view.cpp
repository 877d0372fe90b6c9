/*
 * Drives the robot through an endless round: unload on the pad, wait until it may leave, move to a
 * map point, stay there, come back. xinit starts coro, which ends only when the building entity or
 * its fuel is gone. The animation names are rebuilt from the tier on each upgrade.
 */
#include "presentation/robot_ship_object_view.h"

#include <algorithm>

#include "engine/clip.h"
#include "platform/log.h"
#include "presentation/map_view.h"
#include "presentation/sound_names.h"
#include "presentation/view_services.h"

namespace vh::presentation {

std::string RobotShipObjectView::tierSuffix() const {
    // Tiers above kTiers use the art of the last one.
    return twoDigits(std::min(tier, kTiers));
}

void RobotShipObjectView::xinit() {
    startOn(coro());
}

void RobotShipObjectView::xupgraded() {
    const std::string tt = tierSuffix();
    animationFront = "robot_front_goes_" + tt;
    animationBack = "robot_back_goes_" + tt;
    animationIdle = "robot_idle_" + tt;
}

// The ship must be fuelled, working, unblocked and linked to at least one building.
bool RobotShipObjectView::mayLeave() const {
    const GameEntity* e = buildingEntity.get();
    if (!e || !e->hasFuel() || !e->fuel().working || e->isBlocked()) return false;
    if (!e->hasLinkedBuildings()) return false;
    const auto& linked = e->linkedBuildings().entities;
    return linked && !linked->empty();
}

Routine RobotShipObjectView::coro() {
    {
        GameEntity* e = buildingEntity.get();
        if (!e) co_return;
        // Platforms that aren't new begin after a random delay, which spreads out their robots'
        // departures.
        if (!e->isNew()) co_await waitSeconds(randomRange(20, 60));
    }
    for (;;) {
        if (coroOnBase) co_await coroOnBase();
        GameEntity* e = buildingEntity.get();
        if (!e) co_return;
        if (!e->hasFuel()) {
            Log::error("!buildingEntity.hasFuel1");
            co_return;
        }
        while (!mayLeave()) {
            co_await waitSeconds(kRetestSeconds);
            // Fetched again after each wait, since the entity may have gone meanwhile.
            e = buildingEntity.get();
            if (!e) co_return;
            if (!e->hasFuel()) {
                Log::error("!buildingEntity.hasFuel2");
                co_return;
            }
        }
        co_await coroLeaveBase();
        const Vec2 t = MapView::getTargetPoint();
        co_await coroMove({t.x, t.y, 0});
        co_await waitSeconds(randomRange(40, 80));
        co_await coro2base();
        if (ViewServices* services = ViewServices::current())
            services->sound().play3d(sounds::kUnloadingRobots, &gameObject(), 0, MapView::kSoundDistance);
    }
}

}  // namespace vh::presentation
