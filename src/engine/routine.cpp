/*
 * Runs coroutines step by step and recycles their frames. A stack of nested routines shares the
 * driver of its outermost routine, which records the innermost suspended frame and its wait;
 * advance() resumes that frame, and a nested routine that ends normally passes control straight to
 * its caller. The scheduler keeps routines in reusable slots: start() takes the first step, tick()
 * steps those whose wait is over, and each step ends by stamping the new wait or retiring the
 * slot. Generations tell an old handle from the slot's present routine.
 */
#include "engine/routine.h"

#include <array>
#include <exception>
#include <new>

#include "engine/engine_time.h"
#include "engine/game_object.h"
#include "platform/log.h"

namespace vh {

// Ending normally, a nested routine resumes its caller directly, within the same advance(). For
// the outermost routine, or after a failure, the driver is marked finished and control returns to
// advance(); callers above a failed routine are not resumed, and their frames go when the
// outermost one is destroyed.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && !p.driver->failed) {
        p.driver->leaf = p.continuation;
        return p.continuation;
    }
    p.driver->finished = true;
    p.driver->leaf = {};
    return std::noop_coroutine();
}

namespace detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif

constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 4096;

struct FreeFrame {
    FreeFrame* next;
};

// One list per size step; a frame goes back to the list of its own size. The lists keep what they
// hold until the thread ends.
struct FrameLists {
    std::array<FreeFrame*, kLargest / kStep> heads{};
    ~FrameLists() {
        for (FreeFrame*& head : heads) {
            while (head) {
                FreeFrame* next = head->next;
                ::operator delete(static_cast<void*>(head));
                head = next;
            }
        }
    }
};

FrameLists& lists() {
    thread_local FrameLists l;
    return l;
}

// Sizes 1 to 64 give 0, 65 gives 1 and 4096 gives 63. A size of 0 would wrap round, so callers
// rule it out first.
std::size_t bucketOf(std::size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
    if (!kPoolFrames || size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t bucket = bucketOf(size);
    FreeFrame*& head = lists().heads[bucket];
    if (FreeFrame* f = head) {
        head = f->next;
        return f;
    }
    // The whole step is allocated, 128 bytes for a frame of 100, so that the block can later serve
    // any size of its bucket.
    return ::operator new((bucket + 1) * kStep);
}

// size must be the one given at allocation: it picks the list, and the same test as there decides
// between list and heap.
void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (!kPoolFrames || size == 0 || size > kLargest) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = lists().heads[bucketOf(size)];
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = head;
    head = f;
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends together with every routine waiting on it; the frame goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::errorF("routine failed: {0}", e.what());
    } catch (...) {
        Log::error("routine failed");
    }
    driver->failed = true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = std::exchange(other.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool Routine::done() const {
    // A finished frame is asked first: a nested routine's driver lives in its caller's frame.
    return !h_ || h_.done() || h_.promise().driver->finished;
}

bool Routine::advance() {
    if (done()) return false;
    // The driver can still be read after the resume, since a finished coroutine stays suspended at
    // its end until it is destroyed.
    detail::RoutineDriver& d = *h_.promise().driver;
    std::coroutine_handle<> leaf = d.leaf ? d.leaf : std::coroutine_handle<>(h_);
    d.leaf = {};
    leaf.resume();
    return !d.finished;
}

Wait& Routine::currentWait() {
    return h_.promise().driver->wait;
}
const Wait& Routine::currentWait() const {
    return h_.promise().driver->wait;
}

// The child takes over the parent's driver before it runs, so its waits are recorded where
// advance() and the scheduler look. Returning its handle starts it at once.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) {
    promise_type& c = child.h_.promise();
    c.driver = parent.promise().driver;
    c.continuation = parent;
    c.driver->leaf = child.h_;
    return child.h_;
}

RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

RoutineHandle RoutineScheduler::start(GameObject& host, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    if (!host.activeInHierarchy()) {
        Log::errorF("routine not started: object {0} is inactive", host.name());
        return {};
    }
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.push_back({});
    }
    Entry& e = entries_[index];
    e.routine = std::move(routine);
    e.host = &host;
    e.live = true;
    e.cancelled = false;
    ++running_;
    const RoutineHandle handle{index, e.generation};
    // Listed on the host before the first step, which may already end the routine; the returned
    // handle is then stale.
    host.routines_.push_back(handle);
    step(index);
    return handle;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!isRunning(handle)) return;
    Entry& e = entries_[handle.index];
    // Destroying a coroutine that is not suspended is undefined, so a running one is just marked.
    if (e.running) {
        e.cancelled = true;  // retired once its current step reaches a wait
        return;
    }
    retire(handle.index);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (!handle || handle.index >= entries_.size()) return false;
    const Entry& e = entries_[handle.index];
    return e.live && !e.cancelled && e.generation == handle.generation;
}

void RoutineScheduler::tick() {
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.live || e.cancelled || e.running) continue;
        // The host is checked before the wait, so a condition is not called once its host is gone
        // or inactive.
        GameObject* host = e.host.get();
        if (!host || !host->activeInHierarchy()) {
            retire(static_cast<uint32_t>(i));
            continue;
        }
        if (ready(e.routine.currentWait())) step(static_cast<uint32_t>(i));
    }
}

void RoutineScheduler::stopAll() {
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].live) continue;
        if (entries_[i].running) {
            entries_[i].cancelled = true;
        } else {
            retire(i);
        }
    }
}

bool RoutineScheduler::ready(const Wait& wait) const {
    switch (wait.kind) {
        case Wait::Kind::Frame:
        case Wait::Kind::Step:
            return time_.frameCount() > wait.fromFrame;
        case Wait::Kind::Seconds:
            return time_.frameCount() > wait.fromFrame && time_.time() >= wait.untilTime;
        case Wait::Kind::Condition:
            return wait.until();
    }
    return true;
}

// A wait of 0.25 seconds stamped in frame 7 at time 10 is over from frame 8 on, once the time
// reaches 10.25.
void RoutineScheduler::stamp(Wait& wait) const {
    wait.fromFrame = time_.frameCount();
    wait.untilTime = time_.time() + wait.seconds;
}

void RoutineScheduler::step(uint32_t index) {
    Entry& e = entries_[index];
    e.running = true;
    const bool more = e.routine.advance();
    e.running = false;
    if (!more || e.cancelled) {
        retire(index);
        return;
    }
    stamp(e.routine.currentWait());
}

void RoutineScheduler::retire(uint32_t index) {
    Entry& e = entries_[index];
    if (!e.live) return;
    // Destroying the frames may run destructors that call back into the scheduler, so the entry is
    // released first and the routine destroyed last.
    Routine dead = std::move(e.routine);
    e.live = false;
    e.running = false;
    e.cancelled = false;
    e.host = {};
    // The new generation makes handles to the ended routine stale. 0 is skipped because it marks
    // an empty handle.
    if (++e.generation == 0) e.generation = 1;
    free_.push_back(index);
    --running_;
    // A destructor run here may start a routine that takes this very slot, so e is not touched
    // afterwards.
    dead = Routine();
}

}  // namespace vh
