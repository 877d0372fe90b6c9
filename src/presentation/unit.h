#pragma once
// The small characters that walk over the map: the miner of each miner building, the robot of
// each robot platform and the workers of the engineers' station. A unit walks along paths of the
// map's walk grid and steps its clip's frames itself: by the distance covered while it walks (the
// front sequence going down, the back one going up, mirrored to face the way it goes) and at a
// fixed rate while it stands. Its clip controller stays stopped.
//
// Each kind runs an endless schedule of routines on its object; a unit has at most one straight
// move at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/stoppable_coroutine.h"
#include "engine/tween.h"
#include "model/game_entity.h"
#include "presentation/sound_port.h"
#include "values/vec.h"

namespace vh::presentation {

class Unit : public Component {
  public:
    // Frames of the walking sequences per world unit walked, and of the idle one per second.
    static constexpr float kFramesPerUnit = 130;
    static constexpr float kIdleFramesPerSecond = 60;
    // Seconds a straight move of one world unit takes at speed factor 1.
    static constexpr float kSecondsPerUnit = 4;

    // The unit's clip; the first clip controller on the unit or below it when left empty.
    Handle<ClipController> clip;
    float frame = 0;
    Vec3 lastPos{};
    TweenHandle tweenLocalMove;
    int visualLevel = 0;
    int tier = 0;
    // Home: the unit's world position when init ran.
    Vec3 src{};
    // Called whenever the idle sequence starts or wraps around.
    std::function<void()> onIdleStarted;
    // True in the frame in which the idle sequence wrapped around.
    bool idleLoopFinished = false;
    // A unit covers moveSpeed / kSecondsPerUnit world units per second.
    float moveSpeed = 1;
    GameEntityRef buildingEntity;
    std::string animationFront, animationBack, animationIdle;
    // The current path; kept between trips so a walk reuses its memory.
    std::vector<Vec3> path;

    // Called by the building view right after it made the unit.
    void init(GameEntity& entity, int level, int buildingTier);
    void upgrade(int level);

    // The clip driver, once per frame (the engine calls it through onUpdate).
    void drive(float dt);

    // A straight move of the unit's world position to target at the unit's speed.
    Routine coroLocalMove(Vec3 target);
    // Along the walk grid's path from where the unit stands to dest.
    Routine coroMove(Vec3 dest);
    // To the lower right corner of the home cell.
    Routine coroLeaveBase();
    // Back to that corner along the grid, then straight home.
    Routine coro2base();

    // The lower right corner of the home cell.
    Vec3 baseCorner() const;
    // Stops the straight move in progress, if any.
    void killLocalMove();

    virtual void xinit() {}
    virtual void xupgraded() {}

  protected:
    void onCreate() override;
    void onUpdate(float dt) override { drive(dt); }

    // A uniform random number in [from, to] from the platform's source.
    static float randomRange(float from, float to);
    // Starts the straight move towards target (an error line when one still ran).
    void startLocalMove(Vec3 target);
    bool localMoveRunning() const;
    // Starts a routine on the unit's object.
    RoutineHandle startOn(Routine routine);

  private:
    // The sequence last set on the clip, so a missing one is not asked for again every frame.
    std::string shown_;
};

// The miner of a miner building: out to the map's target segment, a wait there, back home
// loaded, one pass of unloading, and again.
class MinerUnit : public Unit {
  public:
    void xinit() override;
    void xupgraded() override;
    Routine coroWaitIdleLoopFinished();
    // The names of the current visual level: loaded or empty-handed.
    void setWalkingNames(bool loaded);
    std::string levelSuffix() const;

  private:
    Routine coro();
    // The sequence of unloading at the current visual level.
    const std::string& unloadingName();
    void refreshNames();

    struct Names {
        std::string level, front, back, idle, frontFull, backFull, unloading;
    } names_;
};

// A worker of the engineers' station: wanders near the station, or walks to an obstacle and
// works there until it is sent back.
class WorkerUnit : public Unit {
  public:
    GameEntityRef target;
    Vec3 targetPos{};
    bool onBase = false;
    std::unique_ptr<StoppableCoroutine> walkingCoroutine;
    std::unique_ptr<StoppableCoroutine> workingCoroutine;
    Handle<SoundSource> sound;

    void xinit() override;
    void xupgraded() override;
    // Back to wandering near home; nothing when it already wanders.
    void walk();
    // To work on the obstacle standing at position.
    void go(GameEntity& obstacle, Vec3 position);
    // The speed factor for a walk of that many world units.
    static float speedForDistance(float distance);

    bool isWandering() const;
    bool isWorking() const;

  protected:
    void onDestroy() override;

  private:
    Routine coroWalk();
    Routine coroWork();
    Routine workAt(float dx);
    void stopJob(std::unique_ptr<StoppableCoroutine>& job);
};

}  // namespace vh::presentation
