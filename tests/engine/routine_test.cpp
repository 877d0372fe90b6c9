// Routines: their waits, nesting, stopping, and their end with the host.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>

#include "engine/stoppable_coroutine.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;
using test::Trace;

// Sets a flag when the frame that holds it is destroyed, to see that cancelled routines free
// their frames (and every nested frame) rather than leaving them suspended.
struct FrameGuard {
    // Points to a flag outside the routine, which must still exist when the frame is destroyed.
    bool* destroyed;
    // Destroying a suspended coroutine runs the destructors of the locals alive at that point, so
    // the flag is set even when the routine never reached its end.
    ~FrameGuard() { *destroyed = true; }
};

struct WaitCase {
    const char* name;
    // A factory rather than a finished awaiter: the routine calls it at its co_await, so the wait
    // is created inside the running routine.
    std::function<WaitAwaiter()> wait;
    double frameSeconds;
    double timeScale;
    int framesUntilDone;  // frames after the start until the code after the wait ran
};

class WaitTest : public EngineFixture, public ::testing::WithParamInterface<WaitCase> {};

// The callable is taken by value because the routine outlives the call that created it. The copy
// lives in the coroutine frame, where a reference to a temporary would dangle after the first
// wait.
Routine waitThenMark(std::function<WaitAwaiter()> wait, bool* done) {
    co_await wait();
    *done = true;
}

TEST_P(WaitTest, EachWaitLastsAsLongAsItSays) {
    const WaitCase& c = GetParam();
    engine.time().setTimeScale(c.timeScale);
    GameObject* host = scene.create("host");
    bool done = false;
    // The first step runs inside this call, so a wait whose condition is already met sets done
    // before any frame has run.
    host->startRoutine(waitThenMark(c.wait, &done));

    int frames = 0;
    // The limit keeps a wait that never ends from hanging the test; the count then stands at 100
    // and the comparison below fails.
    while (!done && frames < 100) {
        frame(c.frameSeconds);
        ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilDone);
    // The routine must be gone from the scheduler by the end of the frame in which it finished.
    EXPECT_EQ(scene.routines().runningCount(), 0u);
}

// Frame counts follow from the scaled time. Half a second at 0.25 per frame takes 2 frames; at
// time scale 0.5 each frame adds only 0.125, so it takes 4. In the capped case three frames of a
// third of a second make up the full second. The last two cases expect 0 because their conditions
// already let the routine pass when it reaches them.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTest,
    ::testing::Values(
        WaitCase{"nextFrame", [] { return nextFrame(); }, 0.25, 1, 1},
        WaitCase{"seconds", [] { return waitSeconds(0.5); }, 0.25, 1, 2},
        WaitCase{"secondsAreScaled", [] { return waitSeconds(0.5); }, 0.25, 0.5, 4},
        WaitCase{"zeroSecondsIsAFrame", [] { return waitSeconds(0); }, 0.25, 1, 1},
        // A long frame counts for a third of a second only.
        WaitCase{"cappedFrames", [] { return waitSeconds(1.0); }, 5.0, 1, 3},
        WaitCase{"conditionThatHolds", [] { return waitUntil([] { return true; }); }, 0.25, 1, 0},
        WaitCase{"whileThatDoesNotHold", [] { return waitWhile([] { return false; }); }, 0.25, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, AConditionIsCheckedOncePerFrame) {
    GameObject* host = scene.create("host");
    int checks = 0;
    bool open = false;
    bool done = false;
    // Both lambdas capture the test's locals by reference, so checks and open can be watched and
    // changed from outside while the routine is suspended.
    host->startRoutine(waitThenMark(
        [&] {
            return waitUntil([&] {
                ++checks;
                return open;
            });
        },
        &done));
    frames(3);
    // Changed between frames, so the routine sees it only at the check in the next frame, which is
    // the fourth.
    open = true;
    frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(checks, 1 + 4);  // once when it was reached, then once each frame
}

Routine inner(Trace& t) {
    t.push_back("inner starts");
    co_await nextFrame();
    t.push_back("inner ends");
}

// Awaiting a routine runs its first step at once, and when it ends the awaiting routine goes on in
// that same step. Only nextFrame puts a frame between two lines of the trace.
Routine outer(Trace& t) {
    t.push_back("outer starts");
    co_await inner(t);
    t.push_back("outer goes on");
    co_await nextFrame();
    t.push_back("outer ends");
}

TEST_F(EngineFixture, ANestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    Trace& t = trace;
    GameObject* host = scene.create("host");
    const RoutineHandle h = host->startRoutine(outer(t));
    EXPECT_EQ(t, (Trace{"outer starts", "inner starts"}));  // the first step runs at once
    frame();
    // One frame carries both the end of the inner routine and the next step of the outer one,
    // which then stops at its own nextFrame.
    EXPECT_EQ(t, (Trace{"outer starts", "inner starts", "inner ends", "outer goes on"}));
    // The handle stands for the outermost routine, so it stays running after the nested one has
    // ended.
    EXPECT_TRUE(scene.routines().isRunning(h));
    frame();
    EXPECT_EQ(t.back(), "outer ends");
    EXPECT_FALSE(scene.routines().isRunning(h));
}

Routine guardedForever(bool* outerGone, bool* innerGone, int* steps);

// Never ends by itself. It counts one step when it starts and one for each frame it is resumed in,
// so steps shows exactly how long it was kept going.
Routine guardedInner(bool* innerGone, int* steps) {
    FrameGuard g{innerGone};
    for (;;) {
        ++*steps;
        co_await nextFrame();
    }
}

// The guard is made before the nested routine is awaited, so after the first step both frames are
// suspended with a live guard in each.
Routine guardedForever(bool* outerGone, bool* innerGone, int* steps) {
    FrameGuard g{outerGone};
    co_await guardedInner(innerGone, steps);
}

struct CancelCase {
    const char* name;
    // Receives everything a case might act on; each case uses only the arguments it needs.
    std::function<void(Scene&, GameObject* host, GameObject* hostParent, RoutineHandle)> cancel;
};

class CancelTest : public EngineFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, TheRoutineAndItsNestedFramesEnd) {
    GameObject* parent = scene.create("parent");
    GameObject* host = scene.create("host", parent);
    bool outerGone = false, innerGone = false;
    int steps = 0;
    const RoutineHandle h = host->startRoutine(guardedForever(&outerGone, &innerGone, &steps));
    frame();
    // One step from the start and one from the frame. It is asserted so that the cancellation
    // below really acts on a routine that is running.
    ASSERT_EQ(steps, 2);

    GetParam().cancel(scene, host, parent, h);
    // Destruction at the frame end needs the first frame to take effect; the second would show a
    // step taken after that.
    frames(2);

    EXPECT_TRUE(outerGone);
    EXPECT_TRUE(innerGone);
    EXPECT_FALSE(scene.routines().isRunning(h));
    EXPECT_EQ(scene.routines().runningCount(), 0u);
    // A frame marked for the end of the frame was still advanced in that frame; none after.
    EXPECT_LE(steps, 3);
}

// The parent cases never touch the host itself: destroying or deactivating an ancestor must end
// the routines of the objects below it too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CancelTest,
    ::testing::Values(CancelCase{"stopByHandle", [](Scene& s, GameObject*, GameObject*,
                                                    RoutineHandle h) { s.routines().stop(h); }},
                      CancelCase{"hostDestroyedNow", [](Scene& s, GameObject* host, GameObject*,
                                                        RoutineHandle) { s.destroyNow(host); }},
                      CancelCase{"hostDestroyedAtFrameEnd", [](Scene& s, GameObject* host, GameObject*,
                                                               RoutineHandle) { s.destroy(host); }},
                      CancelCase{"parentDestroyed", [](Scene& s, GameObject*, GameObject* p,
                                                       RoutineHandle) { s.destroyNow(p); }},
                      CancelCase{"hostDeactivated", [](Scene&, GameObject* host, GameObject*,
                                                       RoutineHandle) { host->setActive(false); }},
                      CancelCase{"parentDeactivated", [](Scene&, GameObject*, GameObject* p,
                                                         RoutineHandle) { p->setActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Deactivation ends routines instead of pausing them, so steps stays at the 1 from the start
// although the host is active again for three frames.
TEST_F(EngineFixture, ADeactivatedHostDoesNotPickItsRoutinesUpAgain) {
    GameObject* host = scene.create("host");
    bool outerGone = false, innerGone = false;
    int steps = 0;
    host->startRoutine(guardedForever(&outerGone, &innerGone, &steps));
    host->setActive(false);
    host->setActive(true);
    frames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(outerGone);
}

// Takes a pointer to the handle because the handle exists only once startRoutine has returned. The
// first step runs before that, so the wait must come before *self is read.
Routine stopsItself(Scene* scene, RoutineHandle* self, Trace* t) {
    co_await nextFrame();
    scene->routines().stop(*self);
    t->push_back("after stop");  // the current step still runs to its wait
    co_await nextFrame();
    t->push_back("never");
}

// The step that destroys the host still runs on to its next wait, which is why the line after
// destroyNow reaches the trace.
Routine destroysItsHost(GameObject* host, Trace* t) {
    co_await nextFrame();
    host->scene().destroyNow(host);
    t->push_back(host->alive() ? "host alive" : "host gone");
    co_await nextFrame();
    t->push_back("never");
}

TEST_F(EngineFixture, ARoutineMayStopItselfOrDestroyItsHost) {
    Trace& t = trace;
    GameObject* a = scene.create("a");
    RoutineHandle self;
    self = a->startRoutine(stopsItself(&scene, &self, &t));
    GameObject* b = scene.create("b");
    b->startRoutine(destroysItsHost(b, &t));

    // Both routines act in the first frame; the other two give a routine that was wrongly kept
    // alive the chance to write "never".
    frames(3);

    EXPECT_EQ(t, (Trace{"after stop", "host gone"}));
    EXPECT_EQ(scene.routines().runningCount(), 0u);
}

// Waits before throwing, so the exception comes up while the scheduler resumes the routine in a
// frame and not inside startRoutine.
Routine fails() {
    co_await nextFrame();
    throw std::runtime_error("boom");
}

Routine waitsOnFailure(Trace* t) {
    co_await fails();
    t->push_back("never");
}

TEST_F(EngineFixture, AFailingRoutineEndsWithAnErrorLineAndTakesItsCallersAlong) {
    // Captures the log from before the routine starts, so the error line of the failure is among
    // the texts compared below.
    LogCapture log;
    Trace& t = trace;
    GameObject* host = scene.create("host");
    const RoutineHandle h = host->startRoutine(waitsOnFailure(&t));
    frames(2);
    EXPECT_FALSE(scene.routines().isRunning(h));
    EXPECT_TRUE(t.empty());
    // Compares the whole list: the failure passes through two routines but must be logged once.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"routine failed: boom"});
}

TEST_F(EngineFixture, AnInactiveHostStartsNoRoutine) {
    LogCapture log;
    GameObject* host = scene.create("host");
    host->setActive(false);
    bool done = false;
    const RoutineHandle h = host->startRoutine(waitThenMark([] { return nextFrame(); }, &done));
    // One frame is as long as the wait lasts, so a routine started in spite of the inactive host
    // would have set done by now.
    frame();
    EXPECT_FALSE(h);
    EXPECT_FALSE(done);
    EXPECT_TRUE(log.contains(LogLevel::Error, "routine not started: object host is inactive"));
}

// --- StoppableCoroutine

Routine stackedInner(Trace* t, bool* gone) {
    // Shows when the frame of the nested routine is freed, which the stop test compares with the
    // life of the job.
    FrameGuard g{gone};
    t->push_back("i1");
    co_await nextFrame();
    t->push_back("i2");
    co_await waitSeconds(0.5);
    t->push_back("i3");
}

// Takes the address of the job pointer because the routine is created before the job that runs it.
// The pointer is read only after the first wait, when it has been filled in.
Routine stackedOuter(StoppableCoroutine** job, Trace* t, bool* innerGone) {
    t->push_back("o1");
    co_await nextFrame();
    t->push_back("o2");
    // Goes through StartNested of the same job, not a plain co_await of the routine, so that the
    // nested routine becomes part of the stack that Stop ends.
    co_await (*job)->StartNested(stackedInner(t, innerGone));
    t->push_back("o3");
}

struct StoppableFixture : EngineFixture {
    // Not owned, and null until start() sets it. The routine reads it through its address, so it
    // must be set before the first frame.
    StoppableCoroutine* job = nullptr;
    bool innerGone = false;
    GameObject* owner = scene.create("owner");
    // The job is created first and its pointer stored afterwards. That order works because the
    // constructor runs no step of the routine. The caller owns the result, and job must not be
    // used once that is gone.
    std::unique_ptr<StoppableCoroutine> start() {
        auto j = std::make_unique<StoppableCoroutine>(*owner, stackedOuter(&job, &trace, &innerGone));
        job = j.get();
        return j;
    }
    // Runs n frames of a quarter second and returns what each one wrote, one trace per frame.
    // Clearing first drops anything recorded earlier, and a frame without output gives an empty
    // trace.
    std::vector<Trace> byFrame(int n) {
        std::vector<Trace> out;
        for (int i = 0; i < n; ++i) {
            trace.clear();
            frame(0.25);
            out.push_back(trace);
        }
        return out;
    }
};

TEST_F(StoppableFixture, NestedRoutinesRunOnTheStackInTurn) {
    auto j = start();
    EXPECT_TRUE(trace.empty());  // the wrapper waits one frame first
    // The nested routine takes over in the step that started it, and the outer one goes on in
    // the step the nested one ended; the nested wait of half a second lasts two frames.
    EXPECT_EQ(byFrame(5), (std::vector<Trace>{{"o1"}, {"o2", "i1"}, {"i2"}, {}, {"i3", "o3"}}));
    EXPECT_FALSE(j->isRunning());
    // A StoppableCoroutine that ran to its end does not count as terminated; here only Stop sets
    // that.
    EXPECT_FALSE(j->terminated());
}

TEST_F(StoppableFixture, StopEndsTheWholeStack) {
    auto j = start();
    // After two frames the nested routine has written "i1" and is suspended at its first wait,
    // with the outer one waiting below it.
    byFrame(2);
    j->Stop();
    // Expects four empty traces: neither routine on the stack takes another step.
    EXPECT_EQ(byFrame(4), (std::vector<Trace>(4)));
    EXPECT_TRUE(j->terminated());
    EXPECT_FALSE(j->isRunning());
    // Destroying the job must free the frame of the nested routine, which was stopped in the
    // middle of its wait.
    j.reset();
    EXPECT_TRUE(innerGone);  // the stack's frames go with the job
}

Routine stopsTheJob(StoppableCoroutine** job, Trace* t) {
    co_await nextFrame();
    t->push_back("stopping");
    (*job)->Stop();
    co_await nextFrame();
    t->push_back("never");
}

// Starts the nested routine in its very first step, so it depends on the job waiting a frame
// before that step: only then does *job point to the job.
Routine outerOfStopper(StoppableCoroutine** job, Trace* t) {
    co_await (*job)->StartNested(stopsTheJob(job, t));
    t->push_back("never");
}

TEST_F(EngineFixture, AStackedRoutineMayStopItsOwnJob) {
    StoppableCoroutine* job = nullptr;
    GameObject* owner = scene.create("owner");
    StoppableCoroutine j(*owner, outerOfStopper(&job, &trace));
    job = &j;
    // The first frame starts both routines, the second reaches the Stop call, and the rest would
    // bring out a "never" from either of them.
    frames(5);
    EXPECT_EQ(trace, (Trace{"stopping"}));
    EXPECT_TRUE(j.terminated());
    EXPECT_EQ(scene.routines().runningCount(), 0u);
}

TEST_F(StoppableFixture, DestroyingTheOwnerEndsTheJob) {
    auto j = start();
    byFrame(2);
    scene.destroyNow(owner);
    EXPECT_EQ(byFrame(3), (std::vector<Trace>(3)));
    // The job outlives its owner here, and it must report that it ended although nobody called
    // Stop.
    EXPECT_FALSE(j->isRunning());
    j->Stop();  // a stop after the owner went is harmless
}

// --- StoppableCoroutine2

Routine countTo(int* n, int upTo) {
    // Counts before each wait, so the first count falls in the starting step. With upTo 3 the
    // count is 3 after two frames, and the routine ends in the third.
    for (int i = 0; i < upTo; ++i) {
        ++*n;
        co_await nextFrame();
    }
}

Routine waitsForJob(RoutineScheduler* s, RoutineHandle h, bool* released) {
    co_await waitForRoutine(*s, h);
    *released = true;
}

struct Stoppable2Case {
    const char* name;
    int stopAfterFrames;  // -1: never
    // Stopped after one frame, the count is 2: one from the start and one from that frame. Left
    // alone it reaches 3.
    int finalCount;
};

class Stoppable2Test : public EngineFixture, public ::testing::WithParamInterface<Stoppable2Case> {};

TEST_P(Stoppable2Test, ItsWaitersGoOnOnceItEndedOrWasStopped) {
    const Stoppable2Case& c = GetParam();
    GameObject* owner = scene.create("owner");
    int n = 0;
    StoppableCoroutine2 job(*owner, countTo(&n, 3));
    // Unlike StoppableCoroutine, this job takes its first step inside the constructor.
    EXPECT_EQ(n, 1);  // started at once
    bool released = false;
    // The waiter runs on another object and knows the job only by the handle from WaitFor, so its
    // release depends on that routine ending, not on its own host.
    scene.create("other")->startRoutine(waitsForJob(&scene.routines(), job.WaitFor(), &released));

    // Six frames cover the three that countTo needs and leave room for the waiter to be released
    // and finish.
    for (int f = 1; f <= 6; ++f) {
        frame();
        // Frames are numbered from 1 here, so -1 matches none and the job runs to its end.
        if (f == c.stopAfterFrames) {
            // Checked just before the stop, to show that the waiter was still held and that the
            // stop is what lets it go.
            EXPECT_FALSE(released);
            job.Stop();
        }
    }
    EXPECT_EQ(n, c.finalCount);
    // True in both cases: StoppableCoroutine2 also counts as terminated after a normal end, where
    // StoppableCoroutine does not.
    EXPECT_TRUE(job.terminated());
    EXPECT_TRUE(released);
    EXPECT_EQ(scene.routines().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Stoppable2Test,
                         ::testing::Values(Stoppable2Case{"runsToItsEnd", -1, 3},
                                           Stoppable2Case{"stoppedHalfway", 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// Frames of different sizes, started and ended in an order unlike their starts, each keep their
// own locals: a frame reused from the free lists is never one still in use.
template <size_t N>
Routine holdBytes(unsigned char seed, int frames, int* checked) {
    // The array is used on both sides of the waits, so it has to live in the coroutine frame, and
    // N thereby sets how large that frame is.
    std::array<unsigned char, N> bytes{};
    // Each routine writes its own run of values, wrapping at 256, so bytes written by another
    // routine would show up as a mismatch.
    for (size_t i = 0; i < N; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
    // With frames at 0 there is no wait at all: the routine ends inside startRoutine and its frame
    // can be reused for the next one.
    for (int f = 0; f < frames; ++f) co_await nextFrame();
    for (size_t i = 0; i < N; ++i)
        if (bytes[i] != static_cast<unsigned char>(seed + i)) co_return;
    // Reached only if every byte survived; a mismatch returns early and leaves checked behind
    // started.
    ++*checked;
}

TEST_F(EngineFixture, RoutineFramesOfMixedSizesKeepTheirOwnLocalsWhileFramesAreReused) {
    GameObject* host = scene.create("host");
    int checked = 0, started = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 12; ++i) {
            // i stays below 16, so the 48 routines get different seeds, from 0 to 59.
            const auto seed = static_cast<unsigned char>(round * 16 + i);
            // Spreads the waits over 0 to 4 frames out of step with the starts. In round 0 the
            // first six routines wait 0, 2, 4, 1, 3 and 0 frames.
            const int frames = (i * 7 + round) % 5;
            // Cycles through three sizes, so neighbouring starts ask for small, medium and large
            // frames in turn.
            switch (i % 3) {
                case 0:
                    host->startRoutine(holdBytes<24>(seed, frames, &checked));
                    break;
                case 1:
                    host->startRoutine(holdBytes<300>(seed, frames, &checked));
                    break;
                default:
                    host->startRoutine(holdBytes<5000>(seed, frames, &checked));
                    break;
            }
            ++started;
        }
        // Only two frames pass per round, so routines waiting 3 or 4 frames are still suspended
        // while the next round starts new ones in frames already given back.
        frame();
        frame();
    }
    // The longest wait of the last round has two frames left at this point, so six are enough for
    // every routine to finish before the counts are compared.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(checked, started);
}

}  // namespace
}  // namespace vh
