#pragma once
// The main thread's dispatcher: the action queue that background threads hand their results to,
// drained once per frame, and one host object for routines that must live as long as the process
// (an upload retried with back-off, advertisement reloads).
//
// The host sits in a scene of its own that no scene load or full reload touches, so its routines
// end only with the engine. It hosts routines only: components added to it get no callbacks.
#include <memory>

#include "engine/routine.h"
#include "engine/scene.h"
#include "platform/action_queue.h"

namespace vh {

class EngineTime;

class MainThreadDispatcher {
  public:
    explicit MainThreadDispatcher(const EngineTime& time);
    MainThreadDispatcher(const MainThreadDispatcher&) = delete;
    MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

    // Thread-safe. A thread keeps the shared queue, so it can never post into a dangling one;
    // what it posts after the engine has gone never runs.
    std::shared_ptr<ActionQueue> queue() const { return queue_; }
    void post(ActionQueue::Action action) { queue_->post(std::move(action)); }

    GameObject& host() { return *host_; }
    // Starts a routine on the host (its first step runs at once).
    RoutineHandle start(Routine routine) { return scene_.routines().start(*host_, std::move(routine)); }
    RoutineScheduler& routines() { return scene_.routines(); }

    // --- called by the engine loop each frame: the queued actions, later the host's routines
    void drain() { queue_->drain(); }
    void runRoutines() { scene_.runRoutines(); }

  private:
    std::shared_ptr<ActionQueue> queue_ = std::make_shared<ActionQueue>();
    Scene scene_;
    GameObject* host_;
};

}  // namespace vh
