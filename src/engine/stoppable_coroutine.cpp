#include "engine/stoppable_coroutine.h"

#include "engine/scene.h"

namespace vh {

StoppableCoroutine::StoppableCoroutine(GameObject& owner, Routine initialCoroutine)
    : state_(std::make_shared<State>()) {
    state_->monoParent = &owner;
    state_->nestableCoroutine.all.push_back(std::move(initialCoroutine));
    state_->wrapper = owner.startRoutine(Run(state_));
}

void StoppableCoroutine::Stop() {
    state_->terminated = true;
    if (GameObject* owner = state_->monoParent.get()) owner->stopRoutine(state_->wrapper);
}

bool StoppableCoroutine::isRunning() const {
    GameObject* owner = state_->monoParent.get();
    return owner && owner->scene().routines().isRunning(state_->wrapper);
}

Routine StoppableCoroutine::StartNested(Routine routine) {
    return Push(state_, std::move(routine));
}

Routine StoppableCoroutine::Push(std::weak_ptr<State> state, Routine routine) {
    // Held weakly: this frame sits inside a frame of the stack, which the state owns.
    if (auto s = state.lock()) s->nestableCoroutine.all.push_back(std::move(routine));
    co_await yieldStep();
}

Routine StoppableCoroutine::Run(std::shared_ptr<State> state) {
    co_await nextFrame();
    std::deque<Routine>& all = state->nestableCoroutine.all;
    bool advanceTop = true;
    while (!state->terminated && !all.empty()) {
        // The deque keeps this reference valid while the step pushes a nested routine.
        Routine& top = all.back();
        if (advanceTop && !top.advance()) {
            all.pop_back();
            // The routine below goes on from the value it last gave, without a step of its own.
            advanceTop = false;
            continue;
        }
        advanceTop = true;
        Wait wait = top.currentWait();
        if (wait.kind == Wait::Kind::Step) continue;
        co_await WaitAwaiter{std::move(wait)};
    }
}

StoppableCoroutine2::StoppableCoroutine2(GameObject& owner, Routine routine)
    : state_(std::make_shared<State>()) {
    state_->mb = &owner;
    state_->payload = std::move(routine);
    state_->nested = owner.startRoutine(Wrap(state_));
    // An owner that cannot run it leaves nothing to wait for.
    if (!state_->nested) state_->terminated = true;
}

void StoppableCoroutine2::Stop() {
    state_->terminated = true;
    if (GameObject* owner = state_->mb.get()) owner->stopRoutine(state_->nested);
}

RoutineHandle StoppableCoroutine2::WaitFor() {
    GameObject* owner = state_->mb.get();
    return owner ? owner->startRoutine(WaitUntilTerminated(state_)) : RoutineHandle{};
}

Routine StoppableCoroutine2::Wrap(std::shared_ptr<State> state) {
    while (!state->terminated && state->payload.advance()) {
        Wait wait = state->payload.currentWait();
        co_await WaitAwaiter{std::move(wait)};
    }
    state->terminated = true;
}

Routine StoppableCoroutine2::WaitUntilTerminated(std::shared_ptr<State> state) {
    while (!state->terminated) co_await nextFrame();
}

}  // namespace vh
