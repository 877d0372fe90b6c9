#pragma once
// A stack of nested routines that runs on an owner object and can be stopped as a whole.
//
//     StoppableCoroutine job(*owner, outer(&job));
//     Routine outer(StoppableCoroutine* job) {
//         co_await job->StartNested(inner());   // inner runs on the stack, then outer goes on
//     }
//     job.Stop();                               // ends outer and inner at their current step
//
// The wrapper first waits one frame, then advances the routine on top of the stack once per step
// and waits what that step asked for. A routine that ends is taken off, and the one below goes
// on. Stop() takes effect at the wrapper's next step. Destroying this object does not stop the
// routine; routines on the stack should refer to it by pointer, never hold a copy.
#include <deque>
#include <memory>

#include "engine/game_object.h"
#include "engine/routine.h"

namespace vh {

class StoppableCoroutine {
  public:
    StoppableCoroutine(GameObject& owner, Routine initialCoroutine);

    void Stop();
    // A routine whose first step puts the given one on top of the stack.
    Routine StartNested(Routine routine);

    bool terminated() const { return state_->terminated; }
    // The engine's handle of the wrapper routine.
    RoutineHandle wrapper() const { return state_->wrapper; }
    bool isRunning() const;

  private:
    struct NestableCoroutine {
        std::deque<Routine> all;  // the last one runs; a deque keeps the others in place meanwhile
    };
    struct State {
        ObjectHandle monoParent;
        RoutineHandle wrapper;
        NestableCoroutine nestableCoroutine;
        bool terminated = false;
    };

    static Routine Run(std::shared_ptr<State> state);
    static Routine Push(std::weak_ptr<State> state, Routine routine);

    std::shared_ptr<State> state_;
};

// One routine on an owner that can be stopped, and waited for by other routines:
//
//     StoppableCoroutine2 job(*owner, work());
//     co_await waitForRoutine(owner->scene().routines(), job.WaitFor());
//
// The routine starts at once. Destroying this object does not stop it.
class StoppableCoroutine2 {
  public:
    StoppableCoroutine2(GameObject& owner, Routine routine);

    void Stop();
    // Starts, on the owner, a routine that waits frame by frame until this one ended or was
    // stopped, and gives its handle.
    RoutineHandle WaitFor();

    bool terminated() const { return state_->terminated; }

  private:
    struct State {
        ObjectHandle mb;
        RoutineHandle nested;
        Routine payload;
        bool terminated = false;
    };

    static Routine Wrap(std::shared_ptr<State> state);
    static Routine WaitUntilTerminated(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace vh
