// The frame loop: stage order, the engine clock, pause and quit, input through SDL's queue.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;
using test::Trace;

constexpr int32_t kEscape = 27;  // SDL's key code for the Escape key

// Writes its callbacks into the same trace as the hooks, so one list shows how the component
// stages and the hooks interleave. It keeps a raw pointer: the trace must outlive the component,
// which holds for the fixture's trace because it is declared before the engine.
struct Probe : Drawable {
    Trace* t;
    explicit Probe(Trace* trace) : t(trace) {}
    void onStart() override { t->push_back("start"); }
    // Runs in both frames. In the second one find has nothing left to return, and the expected
    // trace of that frame holds no further "destroy".
    void onUpdate(float) override {
        t->push_back("update");
        // Marked now, gone at the end of the frame, before it would be drawn.
        scene().destroy(scene().find("doomed"));
    }
    void onLateUpdate(float) override { t->push_back("late"); }
    void draw(RenderContext&) override { t->push_back("draw"); }
};

struct Doomed : Component {
    Trace* t;
    explicit Doomed(Trace* trace) : t(trace) {}
    void onDestroy() override { t->push_back("destroy"); }
};

// Suspends before its first entry, so starting it logs nothing and the first "routine" appears
// when the coming frame resumes it. The endless loop then gives one entry per frame.
Routine probeRoutine(Trace* t) {
    for (;;) {
        co_await nextFrame();
        t->push_back("routine");
    }
}

TEST_F(EngineFixture, AFrameRunsItsStagesInOrder) {
    Trace& t = trace;
    GameObject* o = scene.create("probe");
    o->addComponent<Probe>(&t);
    scene.create("doomed")->addComponent<Doomed>(&t);
    o->startRoutine(probeRoutine(&t));
    // The name is captured by value and t by reference, because the hooks run long after this
    // lambda has returned. The names are string literals, so the copied pointers stay valid.
    const auto hook = [&](FrameStage stage, const char* name) {
        engine.addHook(stage, [&t, name] { t.push_back(name); });
    };
    // Registered in reverse to show that the stage decides, not the order of registration.
    hook(FrameStage::Render, "render hook");
    hook(FrameStage::EndOfFrame, "end hook");
    hook(FrameStage::LateUpdate, "late hook");
    hook(FrameStage::Update, "update hook");
    hook(FrameStage::Input, "input hook");
    hook(FrameStage::FixedStep, "fixed step");
    // The listener and the Input hook are different things: queued events reach the listeners
    // first, then the hook runs, even in a frame without events.
    engine.addInputListener([&t](const InputEvent&) { t.push_back("input"); });
    // Runs once and is then forgotten: "end action" is in the first frame's trace and not in the
    // second's.
    engine.runAtEndOfFrame([&t] { t.push_back("end action"); });
    synthetic::pointerDown(10, 10);

    frame(0.05);  // two and a half fixed steps

    EXPECT_EQ(t, (Trace{"fixed step", "fixed step", "input", "input hook", "start", "update", "routine",
                        "update hook", "late", "late hook", "destroy", "end action", "end hook", "draw",
                        "render hook"}));

    t.clear();
    frame(0.01);  // the half step left over completes one
    // What happened once is absent here: the pointer event, the start, the destroy and the end
    // action. The first frame used 0.04 of its 0.05 seconds, and the 0.01 kept plus this 0.01
    // makes the single fixed step.
    EXPECT_EQ(t, (Trace{"fixed step", "input hook", "update", "routine", "update hook", "late", "late hook",
                        "end hook", "draw", "render hook"}));
}

struct ClockCase {
    const char* name;
    std::vector<double> frames;  // real seconds of each frame
    double timeScale;
    uint64_t fixedSteps;
    // Scaled seconds, the ones the fixed steps are cut from. halfSpeed: two frames of 0.04 at
    // scale 0.5 give 0.04 here, hence 2 steps, while unscaledTime reaches 0.08.
    double time;
    // Real seconds, but after the cap: a frame of 10 seconds adds a third of a second here too.
    double unscaledTime;
};

class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, TheEngineClockAdvancesInFixedStepsWithACapPerFrame) {
    const ClockCase& c = GetParam();
    EngineTime time;
    time.setTimeScale(c.timeScale);
    uint64_t steps = 0;
    // beginFrame returns the number of fixed steps due in that frame, so the sum must agree with
    // the clock's own count below.
    for (double f : c.frames) steps += static_cast<uint64_t>(time.beginFrame(f));
    EXPECT_EQ(steps, c.fixedSteps);
    EXPECT_EQ(time.fixedStepCount(), c.fixedSteps);
    EXPECT_NEAR(time.time(), c.time, 1e-9);
    EXPECT_NEAR(time.unscaledTime(), c.unscaledTime, 1e-9);
    // Fixed time moves in whole steps and lags behind time() while a remainder is held:
    // capThenCarry ends at 17 * 0.02 = 0.34 against a time of about 0.3408.
    EXPECT_NEAR(time.fixedTime(), c.fixedSteps * 0.02, 1e-12);
}

// remainderCarries: 0.03 gives one step and keeps 0.01, then 0.04 gives two more. capThenCarry: a
// third of a second gives 16 steps (0.32) and keeps about 0.0133, and 0.0075 more passes 0.02 for
// the 17th. Negative and NaN frame times count as zero instead of spoiling the sums.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTest,
    ::testing::Values(ClockCase{"exactSteps", {0.02, 0.02, 0.02}, 1, 3, 0.06, 0.06},
                      ClockCase{"remainderCarries", {0.03, 0.03}, 1, 3, 0.06, 0.06},
                      // A 10-second stall counts as a third of a second: 16 steps, the rest carried over.
                      ClockCase{"longFrameIsCapped", {10.0}, 1, 16, 1.0 / 3, 1.0 / 3},
                      ClockCase{"capThenCarry", {10.0, 0.0075}, 1, 17, 1.0 / 3 + 0.0075, 1.0 / 3 + 0.0075},
                      ClockCase{"halfSpeed", {0.04, 0.04}, 0.5, 2, 0.04, 0.08},
                      ClockCase{"stopped", {0.1, 0.1}, 0, 0, 0, 0.2},
                      ClockCase{
                          "badFrameTimes", {-1.0, std::numeric_limits<double>::quiet_NaN()}, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, NothingMovesWhileTheAppIsPaused) {
    std::vector<AppEvent> events;
    engine.addAppListener([&](AppEvent e) { events.push_back(e); });
    int fixed = 0, rendered = 0, updates = 0;
    engine.addHook(FrameStage::FixedStep, [&] { ++fixed; });
    engine.addHook(FrameStage::Render, [&] { ++rendered; });
    engine.addHook(FrameStage::Update, [&] { ++updates; });
    frame(0.1);
    ASSERT_EQ(fixed, 5);

    synthetic::minimise();
    synthetic::minimise();  // told twice, paused once
    // Even the first of these frames, right after the minimise, adds no step and no time. The
    // pause therefore takes effect before the clock advances, not at the input stage, which comes
    // after the fixed steps.
    frames(10, 0.3);
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(fixed, 5);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(rendered, 1);
    EXPECT_NEAR(engine.time().time(), 0.1, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime(), 0.1, 1e-9);
    // Paused frames are not counted either, so eleven calls of frame leave the count at 1.
    EXPECT_EQ(engine.time().frameCount(), 1u);

    // Input given while paused is dropped, not delivered after the resume.
    int inputs = 0;
    engine.addInputListener([&](const InputEvent&) { ++inputs; });
    synthetic::pointerDown(1, 1);
    frame();
    synthetic::restore();
    // The restore takes effect at the start of this frame, so its whole 0.1 seconds count: five
    // more steps and a time of 0.2. The three seconds spent paused are not made up.
    frame(0.1);
    EXPECT_FALSE(engine.paused());
    EXPECT_EQ(fixed, 10);
    EXPECT_EQ(inputs, 0);
    EXPECT_NEAR(engine.time().time(), 0.2, 1e-9);

    synthetic::quit();
    EXPECT_EQ(engine.run(), 1);  // the frame that read the quit
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(events, (std::vector<AppEvent>{AppEvent::Pause, AppEvent::Resume, AppEvent::Quit}));
}

TEST_F(EngineFixture, RunTakesFrameTimesFromTheFrameClock) {
    // Starts far from zero to show that the clock's readings matter by their differences: the
    // first reading is not taken as a frame time.
    double now = 100;
    engine.setFrameClock([&] { return now; });
    int frames = 0;
    engine.addHook(FrameStage::Update, [&] {
        // Moves the clock after the frame has read it, so the advance made in the fifth frame is
        // never measured: 4 * 0.04 = 0.16 seconds, or 8 fixed steps.
        now += 0.04;  // each frame takes 40 ms
        if (++frames == 5) engine.quit();
    });
    EXPECT_EQ(engine.run(), 5);
    // The first frame starts the clock; four frames of 40 ms follow.
    EXPECT_NEAR(engine.time().time(), 0.16, 1e-9);
    EXPECT_EQ(engine.time().fixedStepCount(), 8u);
}

TEST_F(EngineFixture, SyntheticInputArrivesInOrderAtTheInputStage) {
    std::vector<InputEvent> got;
    engine.addInputListener([&](const InputEvent& e) { got.push_back(e); });
    synthetic::pointerDown(100, 200);
    synthetic::pointerMove(110, 205);
    synthetic::pointerUp(120, 210);
    synthetic::wheel(-2);
    synthetic::key(kEscape, true);
    synthetic::key(kEscape, false);
    // The synthetic calls queue their events, and listeners hear nothing until a frame reaches its
    // input stage.
    EXPECT_TRUE(got.empty());

    frame();

    using T = InputEvent::Type;
    // Fields that mean nothing for a type stay zero: the wheel event carries -2 but no position,
    // the key events a key code and nothing else.
    const std::vector<InputEvent> expected{
        {T::PointerDown, 0, 100, 200, 0, 0}, {T::PointerMove, 0, 110, 205, 0, 0},
        {T::PointerUp, 0, 120, 210, 0, 0},   {T::Wheel, 0, 0, 0, -2, 0},
        {T::KeyDown, 0, 0, 0, 0, kEscape},   {T::KeyUp, 0, 0, 0, 0, kEscape}};
    EXPECT_EQ(got, expected);
    frame();
    EXPECT_EQ(got.size(), expected.size());  // each event once
}

TEST_F(EngineFixture, AFailingHookIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    bool later = false;
    engine.addHook(FrameStage::Update, [] { throw std::runtime_error("bad hook"); });
    engine.addHook(FrameStage::LateUpdate, [&] { later = true; });
    frame();
    EXPECT_TRUE(later);
    // The whole list is compared, so the exception must be reported exactly once, with its own
    // text after the prefix.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"frame step failed: bad hook"});
}

}  // namespace
}  // namespace vh
