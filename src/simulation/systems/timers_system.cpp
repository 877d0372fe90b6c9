/*
 * Moves the clock on by one step and ends the timers it has reached in the game, economic and
 * other contexts. Execute writes the new time first, then hands one shared limit to expire for
 * each context, and asks for a stats sync if something ended. Cleanup takes the TimerStopped marks
 * off again, so systems that react to them must run between the two calls.
 */
#include "simulation/systems/timers_system.h"

#include <limits>

#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace vh {

// Each Soonest watches the group reference bound before it, so the groups must stay declared ahead
// of the Soonest members in the class.
TimersSystem::TimersSystem(Contexts& contexts, Services& services)
    : contexts_(contexts),
      services_(services),
      gameTimers_(contexts.game().GetGroup(GameMatcher::Timer())),
      economicTimers_(contexts.economic().GetGroup(EconomicMatcher::Timer())),
      otherTimers_(contexts.other().GetGroup(OtherMatcher::Timer())),
      gameStopped_(contexts.game().GetGroup(GameMatcher::TimerStopped())),
      economicStopped_(contexts.economic().GetGroup(EconomicMatcher::TimerStopped())),
      otherStopped_(contexts.other().GetGroup(OtherMatcher::TimerStopped())),
      gameSoonest_(gameTimers_),
      economicSoonest_(economicTimers_),
      otherSoonest_(otherTimers_) {}

template <class E>
bool TimersSystem::expire(ecs::Group& timers, Soonest& soonest, double limit) {
    if (timers.count() == 0) return false;
    // Most steps expire nothing: the soonest expiry tells, looked for again only after the group
    // changed, and the snapshot is taken only when some timer is due.
    if (soonest.watch.needsRun(0.0)) {
        double at = std::numeric_limits<double>::infinity();
        for (ecs::Entity* raw : timers) {
            const double expires = static_cast<E*>(raw)->timer().expiresAtTime;
            if (expires < at) at = expires;
        }
        soonest.at = at;
    }
    if (!(limit >= soonest.at)) return false;
    bool any = false;
    // A snapshot: expiring removes the entity from the group being walked. Nothing an expiry
    // reaches runs this system again, so the one buffer serves every walk.
    timers.GetEntities(snapshot_);
    for (ecs::Entity* raw : snapshot_) {
        auto* e = static_cast<E*>(raw);
        // What an earlier expiry in this walk set off may have disabled this entity or taken its
        // timer.
        if (!e->isEnabled() || !e->hasTimer()) continue;
        if (limit >= e->timer().expiresAtTime) {
            e->isTimerStopped(true);
            e->RemoveTimer();
            any = true;
        }
    }
    return any;
}

void TimersSystem::Execute() {
    GameContext& game = contexts_.game();
    const CurrentTimeComponent now = game.currentTime();
    const double delta = TimeUtils::DELTA_TIME;
    const double s = now.timeSeconds + delta;
    game.ReplaceCurrentTime(s, now.totalSeconds + delta, now.offlineSeconds, now.time);
    // Summed steps can land a hair short of an expiry. With a step of 0.5 and the clock at 9.5,
    // the limit is 10.001, so a timer for 10.0 ends now rather than a step later.
    const double limit = s + kTolerance;
    bool any = expire<GameEntity>(gameTimers_, gameSoonest_, limit);
    // expire stands left of the || so that it runs even when an earlier context already had an
    // expiry.
    any = expire<EconomicEntity>(economicTimers_, economicSoonest_, limit) || any;
    any = expire<OtherEntity>(otherTimers_, otherSoonest_, limit) || any;
    if (any) services_.economic.setNeedSyncStats();
}

template <class E>
void TimersSystem::clearStopped(ecs::Group& stopped) {
    if (stopped.count() == 0) return;
    // Clearing the mark changes the group, so the walk goes over a copy.
    stopped.GetEntities(snapshot_);
    for (ecs::Entity* raw : snapshot_) {
        auto* e = static_cast<E*>(raw);
        if (e->isEnabled()) e->isTimerStopped(false);
    }
}

void TimersSystem::Cleanup() {
    clearStopped<GameEntity>(gameStopped_);
    clearStopped<EconomicEntity>(economicStopped_);
    clearStopped<OtherEntity>(otherStopped_);
}

}  // namespace vh
