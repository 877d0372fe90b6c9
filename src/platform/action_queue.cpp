/*
 * Moves the posted actions out under the lock and runs them after releasing it, so an action can
 * itself post without deadlocking on the mutex.
 */
#include "platform/action_queue.h"

#include <exception>

#include "platform/log.h"

namespace vh {

void ActionQueue::post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
    waiting_.store(true, std::memory_order_release);
}

void ActionQueue::drain() {
    if (!waiting_.load(std::memory_order_acquire)) return;
    std::vector<Action> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(actions_);
        // Cleared under the same lock as the swap; cleared later, it could hide an action posted
        // meanwhile.
        waiting_.store(false, std::memory_order_release);
    }
    for (Action& a : batch) {
        try {
            a();
        } catch (const std::exception& e) {
            Log::errorF("main-thread action failed: {0}", e.what());
        } catch (...) {
            Log::error("main-thread action failed");
        }
    }
}

}  // namespace vh
