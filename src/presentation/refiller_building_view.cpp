/*
 * Runs each refill as a coroutine that takes one drone from the station to a platform and back.
 * RequestRefill starts coroRefill, which makes the drone, queues it, opens the gate, flies out,
 * charges, queues again for the way home and finally destroys the drone. Several flights can run
 * at once and meet only in dronesQueue, gateOpened and lastAngle. The front of the queue owns the
 * gate, so a drone must be queued before it waits for the gate and must leave through
 * coroCloseGate to let the next one pass.
 */
#include "presentation/refiller_building_view.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/clip_ext.h"
#include "presentation/view_services.h"

namespace vh::presentation {

namespace {

// The gate has one sequence: forward opens it, backward closes it.
constexpr const char* kGateSequence = "Default";
// Played backward, this is also the landing.
constexpr const char* kTakeOff = "refueling_on";
constexpr const char* kFlight = "refueling_flight";
constexpr const char* kCharging = "refueling_charging";
// A drone that goes straight home starts landing this long before it arrives.
constexpr double kLandingLead = 1.0;
// Keeps the wait before landing above zero: 1.001 - 1.0 leaves 0.001 s for a drone that is already
// near home.
constexpr double kShortestWayHome = 1.001;

void play(const Handle<RefillerDroneView>& drone, const char* sequence, bool loop, bool forward) {
    if (RefillerDroneView* d = drone.get(); d && d->swfController)
        ClipExt::PlayAdv(*d->swfController, sequence, loop, forward);
}

Handle<ClipController> clipOf(const Handle<RefillerDroneView>& drone) {
    RefillerDroneView* d = drone.get();
    return d ? d->swfController : Handle<ClipController>();
}

}  // namespace

void RefillerBuildingView::xinit() {
    if (RefillerDroneView* d = refiller.get()) d->gameObject().setActive(false);
}

void RefillerBuildingView::RequestRefill(Vec3 position) {
    startRoutine(coroRefill(position));
}

// A null drone is refused first, so it can't match an empty handle at the front.
bool RefillerBuildingView::isFirstInQueue(const RefillerDroneView* drone) const {
    return drone && !dronesQueue.empty() && dronesQueue.front().get() == drone;
}

TweenHandle RefillerBuildingView::move2position(RefillerDroneView& drone, Vec3 target, bool hover) {
    if (hover) {
        // The step is a tenth of a turn, so successive hovering drones get different points. From
        // angle 0 the first point is about (0.59, 0.31) from the target: sin 0.628 = 0.59 and cos
        // 0.628 - 0.5 = 0.31.
        lastAngle += kHoverStep;
        target = {target.x + std::sin(lastAngle) * kHoverRadius,
                  target.y + std::cos(lastAngle) * kHoverRadius - kHoverDrop, target.z};
    }
    ViewServices* services = ViewServices::current();
    if (!services) return {};
    GameObject* object = &drone.gameObject();
    // The distance is passed as the duration, which gives one unit per second.
    return services->tweens().moveTo(object, target, distance(object->position(), target));
}

// Also ends when the drone is gone, so callers must test the handle again afterwards.
Routine RefillerBuildingView::coroWaitGate(Handle<RefillerDroneView> drone) {
    while (drone && !isFirstInQueue(drone.get())) co_await nextFrame();
}

Routine RefillerBuildingView::coroOpenGate(Handle<RefillerDroneView> drone) {
    co_await coroWaitGate(drone);
    // The gate may still be open from the drone before, in which case it isn't played again.
    if (!drone || gateOpened) co_return;
    if (ClipController* g = gate.get()) {
        ClipExt::PlayAdv(*g, kGateSequence, false, true);
        co_await ClipExt::coroWaitWhileIsPlaying(gate);
    }
    gateOpened = true;
}

Routine RefillerBuildingView::coroCloseGate(Handle<RefillerDroneView> drone) {
    auto it = std::find(dronesQueue.begin(), dronesQueue.end(), drone);
    if (it != dronesQueue.end()) dronesQueue.erase(it);
    // The next drone in line keeps the gate as it is.
    if (!dronesQueue.empty()) co_return;
    // Cleared before the closing clip runs, so a drone that queues meanwhile plays the gate
    // forward again.
    gateOpened = false;
    if (ClipController* g = gate.get()) {
        ClipExt::PlayAdv(*g, kGateSequence, false, false);
        co_await ClipExt::coroWaitWhileIsPlaying(gate);
    }
}

Routine RefillerBuildingView::coroRefill(Vec3 to) {
    to.x -= kChargeShiftX;
    const Vec3 home = gameObject().position();
    ViewServices* services = ViewServices::current();
    if (!services || droneTemplate.empty()) co_return;
    Tweens& tweens = services->tweens();
    GameObject* object = services->engine().templates().instantiateAt(gameObject().scene(), droneTemplate,
                                                                      home, &gameObject());
    if (!object) co_return;
    const Handle<RefillerDroneView> drone = object->getComponent<RefillerDroneView>();
    if (!drone) {
        Log::errorF("template {0} has no drone", droneTemplate);
        gameObject().scene().destroy(object);
        co_return;
    }
    // A copy of the hidden drone: it shows once it has the gate.
    object->setActive(false);
    dronesQueue.push_back(drone);

    // The drone goes only with the station (which ends this routine too); should it go alone,
    // it gives up its places in the line.
    auto lost = [this, &drone] {
        // Called after waits and before the drone is dereferenced, since it may have been
        // destroyed while the routine was suspended.
        if (drone) return false;
        std::erase(dronesQueue, drone);
        return true;
    };

    co_await coroOpenGate(drone);
    if (lost()) co_return;
    drone->gameObject().setActive(true);
    play(drone, kTakeOff, false, true);
    co_await waitSeconds(0.5);
    if (lost()) co_return;
    TweenHandle move = move2position(*drone, to, false);
    // The gate is released while the drone is already on its way, so the next in line need not
    // wait for the flight.
    co_await coroCloseGate(drone);
    co_await ClipExt::coroWaitWhileIsPlaying(clipOf(drone));
    play(drone, kFlight, true, true);
    // A short flight may be over before the gate and the take-off clip are done.
    if (tweens.isActive(move)) co_await waitTween(tweens, move);

    play(drone, kCharging, false, true);
    co_await ClipExt::coroWaitWhileIsPlaying(clipOf(drone));
    if (lost()) co_return;

    // The way back: in line for the gate again.
    dronesQueue.push_back(drone);
    play(drone, kFlight, true, true);
    if (isFirstInQueue(drone.get())) {
        const double way = distance(drone->gameObject().position(), home);
        move2position(*drone, home, false);
        // At one unit per second the distance is also the flight time: 3.5 units wait 2.5 s, then
        // the landing starts 1 s before arrival.
        co_await waitSeconds(std::max(way, kShortestWayHome) - kLandingLead);
        play(drone, kTakeOff, false, false);
    } else {
        // Another drone has the gate: fly to a hover point, stay there until the front of the
        // queue is reached, then go home.
        move = move2position(*drone, home, true);
        co_await waitTween(tweens, move);
        co_await coroWaitGate(drone);
        if (lost()) co_return;
        move = move2position(*drone, home, false);
        play(drone, kTakeOff, false, false);
        co_await waitTween(tweens, move);
    }

    co_await coroOpenGate(drone);
    co_await ClipExt::coroWaitWhileIsPlaying(clipOf(drone));
    co_await coroCloseGate(drone);
    if (RefillerDroneView* d = drone.get()) gameObject().scene().destroy(&d->gameObject());
}

}  // namespace vh::presentation
