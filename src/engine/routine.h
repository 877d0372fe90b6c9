#pragma once
// Routines: C++20 coroutines that the engine advances once per frame, or after the wait their last
// step asked for. A routine is hosted on a scene object and ends with it (see RoutineScheduler).
//
//     Routine blink(GameObject* icon) {
//         for (int i = 0; i < 3; ++i) {
//             co_await waitSeconds(0.25);
//             ...
//         }
//         co_await other();            // runs another routine to its end, then continues
//     }
//
// Take parameters by value: a routine outlives the call that made it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/handle.h"

namespace vh {

class GameObject;
class EngineTime;

// What a suspended routine waits for.
struct Wait {
    enum class Kind {
        Frame,      // the next frame
        Seconds,    // scaled seconds
        Condition,  // until() turns true, checked once per frame
        Step,       // no wait of its own: the driver decides (the scheduler takes it as a frame)
    };
    Kind kind = Kind::Frame;
    double seconds = 0;
    std::function<bool()> until;

    // Filled in by the driver when the routine suspends.
    uint64_t fromFrame = 0;
    double untilTime = 0;
};

namespace detail {
// Where the innermost running frame of a stack of nested routines sits, and what it waits for.
struct RoutineDriver {
    std::coroutine_handle<> leaf;
    Wait wait;
    bool finished = false;
    bool failed = false;
};

// Routine frames come from per-thread free lists by size (in steps of 64 bytes up to 4 KiB), so
// the routines a map starts all the time (a unit's trip, an effect) allocate nothing once the
// lists hold a frame of their size. Larger frames, and every frame in sanitizer builds (which
// must see each frame's own lifetime), go to the global heap.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineDriver ownDriver;
        detail::RoutineDriver* driver = &ownDriver;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::freeRoutineFrame(frame, size);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    // True once the body has returned (or failed).
    bool done() const;
    // Runs the routine to its next wait. False when it has ended.
    bool advance();
    // The wait of the last step (meaningful while not done).
    Wait& currentWait();
    const Wait& currentWait() const;

    // co_await on a routine runs it nested: it starts at once and the awaiting routine continues
    // when it has ended.
    struct NestedAwaiter {
        Routine& child;
        bool await_ready() const { return !child.h_ || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent);
        void await_resume() const {}
    };
    NestedAwaiter operator co_await() & { return {*this}; }
    NestedAwaiter operator co_await() && { return {*this}; }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Suspends until the condition of the wait holds.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const { return wait.kind == Wait::Kind::Condition && wait.until(); }
    void await_suspend(Routine::Handle h) {
        detail::RoutineDriver* d = h.promise().driver;
        d->wait = std::move(wait);
        d->leaf = h;
    }
    void await_resume() const {}
};

// Waits for the next frame.
inline WaitAwaiter nextFrame() {
    return {Wait{}};
}
// Waits for scaled seconds; a wait of 0 still lasts until the next frame.
inline WaitAwaiter waitSeconds(double seconds) {
    Wait w;
    w.kind = Wait::Kind::Seconds;
    w.seconds = seconds;
    return {std::move(w)};
}
// Goes on at once when the condition already holds, else on the first frame it does.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
    Wait w;
    w.kind = Wait::Kind::Condition;
    w.until = std::move(condition);
    return {std::move(w)};
}
inline WaitAwaiter waitWhile(std::function<bool()> condition) {
    return waitUntil([c = std::move(condition)] { return !c(); });
}
// Hands control back to whoever drives the routine without a wait of its own (a driver running
// several routines step by step continues with another one at once).
inline WaitAwaiter yieldStep() {
    Wait w;
    w.kind = Wait::Kind::Step;
    return {std::move(w)};
}

struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: none
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

// Runs the routines of one scene. Each is bound to a host object: it is cancelled (its frame and
// every nested frame destroyed) when the host is destroyed or leaves the active hierarchy.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const EngineTime& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine's first step at once. An inactive host starts nothing (an error line).
    RoutineHandle start(GameObject& host, Routine routine);
    // Stops a routine; one that stops itself ends at its next wait. Unknown handles are ignored.
    void stop(RoutineHandle handle);
    bool isRunning(RoutineHandle handle) const;
    // Advances every routine whose wait is over; routines started meanwhile wait for the next tick.
    void tick();
    size_t runningCount() const { return running_; }
    void stopAll();

  private:
    struct Entry {
        Routine routine;
        Handle<GameObject> host;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool cancelled = false;
    };
    bool ready(const Wait& wait) const;
    void stamp(Wait& wait) const;
    // Runs one step of a live entry and retires it when it ended or was stopped meanwhile.
    void step(uint32_t index);
    void retire(uint32_t index);

    const EngineTime& time_;
    std::deque<Entry> entries_;  // stable addresses: a step may start routines
    std::vector<uint32_t> free_;
    size_t running_ = 0;
};

// Waits until the routine of that handle has ended or was stopped.
inline WaitAwaiter waitForRoutine(const RoutineScheduler& scheduler, RoutineHandle handle) {
    return waitUntil([&scheduler, handle] { return !scheduler.isRunning(handle); });
}

}  // namespace vh
