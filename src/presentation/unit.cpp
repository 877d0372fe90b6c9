/*
 * Walks small characters over the map by endless routines and draws them from the motion that
 * results. The routines start tweens on the object, while drive compares positions each frame and
 * picks the sequence and frame to show. The two sides meet in a few fields: routines set the
 * sequence names and onIdleStarted, drive answers with idleLoopFinished, and tweenLocalMove tells
 * both whether a straight move is under way. A unit needs init before anything else, since it
 * records the home position that the trips are measured from.
 */
#include "presentation/unit.h"

#include <cmath>
#include <numbers>

#include "data/building_catalogue.h"
#include "engine/clip.h"
#include "engine/scene.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/map_view.h"
#include "presentation/sound_names.h"
#include "presentation/view_services.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"

namespace vh::presentation {

namespace {

// Null without view services; startLocalMove then places the unit at its goal directly.
Tweens* tweens() {
    ViewServices* services = ViewServices::current();
    return services ? &services->tweens() : nullptr;
}

Vec3 targetPoint() {
    const Vec2 p = MapView::getTargetPoint();
    return {p.x, p.y, 0};
}

Handle<SoundSource> play3d(std::string_view name, const GameObject* at, float delay) {
    ViewServices* services = ViewServices::current();
    if (!services) return {};
    return services->sound().play3d(name, at, delay, MapView::kSoundDistance);
}

}  // namespace

// --- Unit

void Unit::onCreate() {
    lastPos = gameObject().localPosition();
    path.reserve(64);
    // The sequence names change with the load and the level on every trip; with room for the
    // longest from the start, copying one in never grows a string.
    constexpr size_t kNameRoom = 48;
    for (std::string* name : {&animationFront, &animationBack, &animationIdle, &shown_})
        name->reserve(kNameRoom);
}

void Unit::init(GameEntity& entity, int level, int buildingTier) {
    buildingEntity = &entity;
    // Taken before xinit, because the schedules started there use src as home.
    src = gameObject().position();
    lastPos = gameObject().localPosition();
    tier = buildingTier;
    // Runs before visualLevel and the sequence names are set, so a schedule it starts must not
    // rely on them in its first step.
    xinit();
    visualLevel = level;
    xupgraded();
}

void Unit::upgrade(int level) {
    visualLevel = level;
    xupgraded();
}

// Movement since the last counted position selects the walking branch, standing still the idle
// one. Routines therefore never touch the clip; they change the names, and the change shows here.
void Unit::drive(float dt) {
    if (!clip) clip = gameObject().getComponentInChildren<ClipController>();
    ClipController* c = clip.get();
    if (!c) return;
    GameObject& self = gameObject();
    const Vec3 pos = self.localPosition();
    const Vec3 d = pos - lastPos;
    const float moved2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // The limit is on the squared distance, so it stands for about 0.0003 units. Smaller shifts
    // leave lastPos alone and add up.
    if (moved2 > 1e-7f) {
        const float moved = std::sqrt(moved2);
        const Vec3 u = d * (1 / moved);
        const std::string& walking = u.y > 0 ? animationBack : animationFront;
        if (shown_ != walking) {
            shown_ = walking;
            c->setSequence(walking);
            frame = 0;
        }
        // A nearly vertical walk keeps the facing it had, so the unit does not flip back and forth
        // on tiny sideways parts.
        if (std::fabs(u.x) > 0.1f) self.setLocalScale({u.x < 0 ? -1.0f : 1.0f, 1, 1});
        const int count = c->frameCount();
        if (count > 0) {
            // At moveSpeed 1 a unit covers 0.25 units a second, which gives 130 * 0.25 = 32.5
            // frames a second; faster units step faster in proportion.
            frame += moved * kFramesPerUnit;
            if (frame >= static_cast<float>(count)) frame = 0;
            c->setCurrentFrame(static_cast<int>(frame));
        }
        lastPos = pos;
        return;
    }
    // A straight move runs, or ended and its routine has not seen it yet (it runs after this and
    // may go on with the next move at once): the unit stays in its stride.
    if (tweenLocalMove) return;
    // The test is by name, so giving animationIdle another value while the unit stands restarts
    // the loop here, clears idleLoopFinished and calls onIdleStarted.
    if (shown_ != animationIdle) {
        shown_ = animationIdle;
        idleLoopFinished = false;
        c->setSequence(animationIdle);
        frame = 0;
        c->setCurrentFrame(0);
        if (onIdleStarted) onIdleStarted();
        return;
    }
    const int count = c->frameCount();
    if (count <= 0) {
        // Nothing to step: the sequence is missing (its name logged an error when it was set).
        idleLoopFinished = false;
        return;
    }
    frame += dt * kIdleFramesPerSecond;
    if (frame >= static_cast<float>(count)) {
        // Called on each wrap as well as at the start, which is how a sound can be tied to every
        // pass of the loop.
        if (onIdleStarted) onIdleStarted();
        frame = 0;
        idleLoopFinished = true;
    } else {
        idleLoopFinished = false;
    }
    c->setCurrentFrame(static_cast<int>(frame));
}

float Unit::randomRange(float from, float to) {
    return from + (to - from) * static_cast<float>(platform().random().value01());
}

bool Unit::localMoveRunning() const {
    const Tweens* t = tweens();
    // The handle can still be set after its tween has ended, so the tween system is asked too.
    return tweenLocalMove && t && t->isActive(tweenLocalMove);
}

void Unit::killLocalMove() {
    if (Tweens* t = tweens(); t && tweenLocalMove) t->kill(tweenLocalMove);
    tweenLocalMove = {};
}

void Unit::startLocalMove(Vec3 target) {
    if (localMoveRunning()) {
        Log::error("tweenlocalmove");
        killLocalMove();
    }
    Tweens* t = tweens();
    if (!t) {
        gameObject().setPosition(target);
        return;
    }
    const float distance = length(target - gameObject().position());
    // The duration is fixed at the start: 2 units at speed 2 take 2 * 4 / 2 = 4 seconds, and a
    // later change of moveSpeed affects only the next move. A speed of zero or less gives a
    // duration of 0 instead of a division by zero.
    const double seconds = moveSpeed > 0 ? distance * kSecondsPerUnit / moveSpeed : 0;
    tweenLocalMove = t->moveTo(&gameObject(), target, seconds).ease(Ease::Linear);
}

Routine Unit::coroLocalMove(Vec3 target) {
    startLocalMove(target);
    // Identifies this routine's own move. If another call kills or replaces it, the wait ends, and
    // the check afterwards leaves the newer handle untouched.
    const TweenHandle mine = tweenLocalMove;
    while (mine && tweenLocalMove == mine && localMoveRunning()) co_await nextFrame();
    if (tweenLocalMove == mine) tweenLocalMove = {};
}

Routine Unit::coroMove(Vec3 dest) {
    // The path is a member, so only one coroMove may run on a unit at a time; a second would
    // overwrite the steps the first is walking.
    path.clear();
    if (MapView* view = MapView::instance) {
        view->findPath(gameObject().position(), dest, path);
    } else {
        // Without a map view the unit goes straight to the goal.
        path.push_back(dest);
    }
    // The steps stay in this frame rather than in nested routines: a walk allocates nothing.
    for (size_t i = 0; i < path.size(); ++i) {
        // The path starts where the unit stands; a move of nothing would only cost frames.
        if (length(path[i] - gameObject().position()) < 1e-4f) continue;
        startLocalMove(path[i]);
        const TweenHandle mine = tweenLocalMove;
        while (mine && tweenLocalMove == mine && localMoveRunning()) co_await nextFrame();
        // Clearing the ended handle lets drive fall back to the idle sequence once no further step
        // follows.
        if (tweenLocalMove == mine) tweenLocalMove = {};
    }
}

Vec3 Unit::baseCorner() const {
    return CellPositionUtils::SnapVector(src, 0.5f, -0.5f);
}

Routine Unit::coroLeaveBase() {
    co_await coroLocalMove(baseCorner());
}

Routine Unit::coro2base() {
    co_await coroMove(baseCorner());
    co_await coroLocalMove(src);
}

RoutineHandle Unit::startOn(Routine routine) {
    return gameObject().startRoutine(std::move(routine));
}

// --- MinerUnit

std::string MinerUnit::levelSuffix() const {
    return NewBuildingData::visualLevel2String01(visualLevel, 6);
}

void MinerUnit::refreshNames() {
    const std::string xx = levelSuffix();
    if (xx != names_.level) {
        // Made once per visual level; a trip then only copies them into the names in use, whose
        // memory is already large enough.
        names_.level = xx;
        names_.front = "miner_front_goes_" + xx;
        names_.back = "miner_back_goes_" + xx;
        names_.idle = "miner_idle_" + xx;
        names_.frontFull = "miner_front_goes_full_" + xx;
        names_.backFull = "miner_back_goes_full_" + xx;
        names_.unloading = "miner_unloading_" + xx;
    }
}

void MinerUnit::setWalkingNames(bool loaded) {
    refreshNames();
    // The loaded set leaves animationIdle alone: the schedule replaces it with the unloading
    // sequence on arrival, and the empty-handed set restores it afterwards.
    if (loaded) {
        animationFront = names_.frontFull;
        animationBack = names_.backFull;
    } else {
        animationFront = names_.front;
        animationBack = names_.back;
        animationIdle = names_.idle;
    }
}

const std::string& MinerUnit::unloadingName() {
    refreshNames();
    return names_.unloading;
}

void MinerUnit::xinit() {
    startOn(coro());
}

void MinerUnit::xupgraded() {
    setWalkingNames(false);
}

// Has to look every frame, because drive clears the flag again on the next standing frame that
// does not wrap.
Routine MinerUnit::coroWaitIdleLoopFinished() {
    while (!idleLoopFinished) co_await nextFrame();
}

Routine MinerUnit::coro() {
    {
        GameEntity* e = buildingEntity.get();
        if (!e) co_return;
        // The miner of a new building sets out without this delay.
        if (!e->isNew()) co_await waitSeconds(randomRange(10, 30));
    }
    for (;;) {
        // The entity is fetched again after each wait, since it may have gone meanwhile; the loop
        // then ends and the trip goes on. Blocking is checked only here, before leaving, so a trip
        // already begun is completed.
        for (GameEntity* e = buildingEntity.get(); e && e->isBlocked(); e = buildingEntity.get())
            co_await waitSeconds(3);
        co_await coroLeaveBase();
        co_await coroMove(targetPoint());
        co_await waitSeconds(randomRange(10, 33));
        setWalkingNames(true);
        co_await coro2base();
        // Unloading is shown as the idle sequence, so drive plays it as soon as the miner stands.
        animationIdle = unloadingName();
        onIdleStarted = [] {};
        // Gives drive a turn to notice the new name and clear idleLoopFinished; a flag left over
        // from an earlier loop would otherwise end the wait at once.
        co_await nextFrame();
        co_await coroWaitIdleLoopFinished();
        setWalkingNames(false);
        co_await waitSeconds(randomRange(10, 30));
    }
}

// --- WorkerUnit

float WorkerUnit::speedForDistance(float distance) {
    if (distance > 65) return 13;
    if (distance > 55) return 11;
    if (distance > 45) return 9;
    if (distance > 25) return 7;
    if (distance > 15) return 4;
    return 2;
}

void WorkerUnit::xinit() {
    walk();
}

void WorkerUnit::xupgraded() {
    animationFront = "worker_front_goes";
    animationBack = "worker_back_goes";
    animationIdle = "worker_idle";
}

bool WorkerUnit::isWandering() const {
    return walkingCoroutine && walkingCoroutine->isRunning();
}

bool WorkerUnit::isWorking() const {
    return workingCoroutine && workingCoroutine->isRunning();
}

void WorkerUnit::stopJob(std::unique_ptr<StoppableCoroutine>& job) {
    if (!job) return;
    job->Stop();
    job.reset();
    // The tween runs apart from the routine that started it, so without this the worker would
    // glide on after its job was stopped.
    killLocalMove();
}

void WorkerUnit::onDestroy() {
    if (SoundSource* s = sound.get()) s->stop();
}

void WorkerUnit::walk() {
    // Set even when the worker already wanders, so the next move uses the wandering speed.
    moveSpeed = 2;
    if (isWandering()) return;
    stopJob(workingCoroutine);
    if (SoundSource* s = sound.get()) s->stop();
    target = nullptr;
    walkingCoroutine = std::make_unique<StoppableCoroutine>(gameObject(), coroWalk());
}

Routine WorkerUnit::coroWalk() {
    co_await nextFrame();
    // Removes the hook set by coroWork, which would otherwise play a clatter on every idle loop.
    onIdleStarted = nullptr;
    animationIdle = "worker_idle";
    for (;;) {
        const float angle = randomRange(0, 2 * std::numbers::pi_v<float>);
        const float radius = randomRange(0.5f, 2.5f);
        // Each goal is measured from src and not from where the worker stands, so the wandering
        // does not drift away from home.
        co_await coroMove(src + Utils::CreateRotatedVector3(angle, radius));
        co_await waitSeconds(randomRange(1, 10));
    }
}

void WorkerUnit::go(GameEntity& obstacle, Vec3 position) {
    // Target and position are stored before the job is made, since coroWork reads targetPos.
    // Stopping both jobs first also lets a working worker be sent to another obstacle.
    target = &obstacle;
    targetPos = position;
    stopJob(walkingCoroutine);
    stopJob(workingCoroutine);
    workingCoroutine = std::make_unique<StoppableCoroutine>(gameObject(), coroWork());
}

// The sign of dx also sets the facing, because drive mirrors the unit by its direction of travel;
// a step of 0.01 mostly serves to turn it. After the random wait it holds until the loop wraps, so
// the work sequence is not cut off midway.
Routine WorkerUnit::workAt(float dx) {
    co_await coroLocalMove(gameObject().position() + Vec3{dx, 0, 0});
    co_await waitSeconds(randomRange(1, 5));
    while (!idleLoopFinished) co_await nextFrame();
    if (SoundSource* s = sound.get()) s->stop();
}

Routine WorkerUnit::coroWork() {
    co_await nextFrame();
    moveSpeed = speedForDistance(length(targetPos - gameObject().position()));
    // Half a cell to the left and half a cell height (1.1403508 / 2) down, then 0.1 up: an
    // obstacle at (3, 2) is worked on from about (2.5, 1.53).
    co_await coroMove({targetPos.x - 0.5f, targetPos.y - 0.5701754f + 0.1f, 0});
    moveSpeed = 1;
    const Vec3 p = gameObject().position();
    for (;;) {
        // As the idle name, the work sequence plays whenever the worker stands between steps, and
        // the hook below fires on every pass of it.
        animationIdle = "worker_work";
        Handle<GameObject> self = &gameObject();
        onIdleStarted = [this, self] {
            // The hook holds a handle to the object, so it does nothing once the object is gone.
            if (!self) return;
            const int n = platform().random().range(0, 4);
            sound = play3d(sounds::kClatterStone[static_cast<size_t>(n)], self.get(), 0.2f);
        };
        co_await workAt(0.01f);
        co_await workAt(0.4f);
        co_await coroLocalMove(gameObject().position() + Vec3{0.5f, 0, 0});
        co_await workAt(-0.05f);
        co_await workAt(-0.5f);
        co_await coroLocalMove(gameObject().position() + Vec3{-0.5f, 0, 0});
        co_await workAt(0.05f);
        // The steps of a round add up to -0.09, so without this return the worker would creep left
        // a little each time.
        co_await coroLocalMove(p);
    }
}

}  // namespace vh::presentation
