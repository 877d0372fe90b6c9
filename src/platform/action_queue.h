#pragma once
// Actions handed to the main thread. Any thread may post; the main thread drains the queue once
// per frame. This is the one way a background thread gives back a result: everything the action
// touches is then touched on the main thread only.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace vh {

class ActionQueue {
  public:
    using Action = std::function<void()>;

    // Thread-safe.
    void post(Action action);
    // Main thread: runs the actions posted before the call, in posting order. Actions they post
    // run at the next drain. One that throws is logged and the others still run.
    void drain();
    // Thread-safe; a snapshot.
    bool empty() const { return !waiting_.load(std::memory_order_acquire); }

  private:
    mutable std::mutex mutex_;
    std::vector<Action> actions_;
    // Lets an idle frame skip the lock.
    std::atomic<bool> waiting_{false};
};

}  // namespace vh
