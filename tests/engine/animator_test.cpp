// The animator: events at their marked times, tracks, speed, jumps, transitions and culling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// Leaves events, transitions and the enter speed at their defaults; tests that need them set them
// on the result.
AnimatorState makeState(const char* name, float length, bool loop, std::vector<AnimatorTrack> tracks = {}) {
    AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    s.tracks = std::move(tracks);
    return s;
}

// One handler call, with the index of the advance call during which it ran.
struct Fired {
    int step;
    std::string handler;
    friend bool operator==(const Fired&, const Fired&) = default;
};

// GoogleTest finds this by argument lookup, so a failed comparison prints entries such as
// onEvent2@1.
void PrintTo(const Fired& f, std::ostream* os) {
    *os << f.handler << "@" << f.step;
}

// The steps are the seconds given to successive advance calls, and the step numbers in expected
// are indices into them.
struct EventCase {
    const char* name;
    bool loop;
    float speed;
    std::vector<double> steps;
    std::vector<Fired> expected;
};

class AnimatorEvents : public EngineFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireWhenTheirTimeIsPassed) {
    const EventCase& c = GetParam();
    Animator* animator = scene.create("fx")->addComponent<Animator>();
    AnimatorState state;
    state.name = "show";
    state.length = 1;
    state.loop = c.loop;
    state.events = {{0.5f, "onEvent2"}, {0, "onEvent1"}, {1, "AnimEnded"}};  // any order
    animator->addState(state);
    // Stays at -1 until the loop starts, so a handler run by play itself would be recorded with -1
    // and fail the comparison. The event at time 0 is expected in the first advance.
    int step = -1;
    std::vector<Fired> fired;
    for (const char* h : {"onEvent1", "onEvent2", "AnimEnded"}) {
        // The name is captured by value because h changes with the loop; step is captured by
        // reference so that the handler sees the step now running.
        animator->on(h, [&, h] { fired.push_back({step, h}); });
    }
    animator->setSpeed(c.speed);
    animator->play("show");
    // Reuses the outer step as its counter, since that is the variable the handlers read.
    for (step = 0; step < static_cast<int>(c.steps.size()); ++step) animator->advance(c.steps[step]);
    EXPECT_EQ(fired, c.expected);
}

// In "once" the time is 0.5 after step 1 and 1 after step 3, and the fifth step fires nothing
// more. In "loop" it reaches 1.2 in step 2, which wraps to 0.2, and 0.6 in step 3 passes the
// middle mark again. At half speed a step of 0.5 moves the time by 0.25. At speed 0 the event at
// time 0 still fires, once.
INSTANTIATE_TEST_SUITE_P(
    Animators, AnimatorEvents,
    ::testing::Values(
        EventCase{"once",
                  false,
                  1,
                  {0.25, 0.25, 0.25, 0.25, 0.25},
                  {{0, "onEvent1"}, {1, "onEvent2"}, {3, "AnimEnded"}}},
        // A loop passes its end and its start (the same moment) on the wrap.
        EventCase{"loop",
                  true,
                  1,
                  {0.4, 0.4, 0.4, 0.4},
                  {{0, "onEvent1"}, {1, "onEvent2"}, {2, "AnimEnded"}, {2, "onEvent1"}, {3, "onEvent2"}}},
        EventCase{"half_speed",
                  false,
                  0.5f,
                  {0.5, 0.5, 0.5, 0.5},
                  {{0, "onEvent1"}, {1, "onEvent2"}, {3, "AnimEnded"}}},
        EventCase{"stopped", false, 0, {1, 1}, {{0, "onEvent1"}}},
        EventCase{"one_long_step", false, 1, {5}, {{0, "onEvent1"}, {0, "onEvent2"}, {0, "AnimEnded"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Members are initialised in this order after the base class, so the scene exists before root, and
// root before its child and its animator.
struct AnimatorFixture : EngineFixture {
    GameObject* root = scene.create("train");
    GameObject* head = scene.create("head", root);
    Animator* animator = root->addComponent<Animator>();
};

TEST_F(AnimatorFixture, TracksMoveTheObjectAndItsNamedChildren) {
    AnimatorState pulse;
    pulse.name = "pulse";
    pulse.length = 2;
    // With no target set, the track moves the animator's own object.
    AnimatorTrack self;
    self.scale = {{0, {1, 1, 1}}, {2, {3, 3, 1}}};
    AnimatorTrack child;
    child.target = "HEAD";  // names match without regard to case
    child.position = {{0, {0, 0, 0}}, {1, {4, 2, 0}}};
    child.active = {{0, true}, {1.5f, false}};
    child.alpha = {{0, 1}, {2, 0}};
    child.sprite = {{0, "Sprites/a"}, {1, "Sprites/b"}};
    pulse.tracks = {self, child};
    animator->addState(pulse);
    std::vector<std::string> writes;
    animator->alphaWriter = [&](GameObject& o, float a) {
        writes.push_back(o.name() + " alpha " + std::to_string(a));
    };
    animator->spriteWriter = [&](GameObject& o, const std::string& s) {
        writes.push_back(o.name() + " " + s);
    };

    animator->play("pulse");
    // At 0.5 the scale is a quarter of the way from 1 to 3, which is 1.5, and the child is halfway
    // to (4, 2, 0). Sprites do not blend: the first one holds until the key at 1.
    animator->advance(0.5);
    EXPECT_EQ(root->localScale(), (Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(head->localPosition(), (Vec3{2, 1, 0}));
    EXPECT_EQ(writes.back(), "head Sprites/a");
    animator->advance(0.5);
    // The last two writes are checked by position, so this relies on alpha being written before
    // the sprite within one advance. Alpha falls from 1 to 0 over two seconds and is 0.5 here.
    EXPECT_EQ(writes.back(), "head Sprites/b");
    EXPECT_EQ(writes[writes.size() - 2], "head alpha 0.500000");
    // Brings the time to 1.6, past the key at 1.5 that switches the child off.
    animator->advance(0.6);
    EXPECT_FALSE(head->activeSelf());
    EXPECT_EQ(head->localPosition(), (Vec3{4, 2, 0}));  // after the last key: its value
}

TEST_F(AnimatorFixture, AJumpToTheEndShowsItWithoutEvents) {
    AnimatorState sell;
    sell.name = "Sell";
    sell.length = 1;
    sell.events = {{0, "onEvent1"}, {1, "AnimEnded"}};
    AnimatorTrack t;
    t.position = {{0, {0, 0, 0}}, {1, {0, 5, 0}}};
    sell.tracks = {t};
    AnimatorState idle;
    idle.name = "idle";
    // Added first, so that "Sell" is not the state an animator would enter by itself.
    animator->addState(idle);
    animator->addState(sell);
    int fired = 0;
    animator->on("onEvent1", [&] { ++fired; });
    animator->on("AnimEnded", [&] { ++fired; });
    // The second argument is the normalised start time. The end pose must show at once, before any
    // advance, and neither the mark at 0 nor the one at 1 may fire, then or in the advance that
    // follows.
    animator->play("Sell", 1);
    EXPECT_EQ(root->localPosition(), (Vec3{0, 5, 0}));
    animator->advance(1);
    EXPECT_EQ(animator->currentState(), "Sell");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1);
    EXPECT_EQ(fired, 0);
}

TEST_F(AnimatorFixture, TheAwayFlagSendsTheTrainAndBringsItBack) {
    AnimatorTrack t;
    t.position = {{0, {0, 0, 0}}, {1, {10, 0, 0}}};
    AnimatorState standing = makeState("standing", 1, true);
    // A transition gives the flag, the value it must have and the state to enter.
    standing.transitions = {{"away", true, "departure"}};
    AnimatorState departure = makeState("departure", 1, false, {t});
    departure.transitions = {{"away", false, "return"}};
    AnimatorTrack back;
    back.position = {{0, {10, 0, 0}}, {1, {0, 0, 0}}};
    AnimatorState ret = makeState("return", 1, false, {back});
    ret.transitions = {{"away", true, "departure"}};
    for (auto* s : {&standing, &departure, &ret}) animator->addState(*s);

    frame();  // enters the first state at the start
    EXPECT_EQ(animator->currentState(), "standing");
    animator->setBool("away", true);
    // One and a half seconds is more than the departure's length of 1, and the state does not
    // loop.
    frames(3, 0.5);
    EXPECT_EQ(animator->currentState(), "departure");
    EXPECT_EQ(root->localPosition(), (Vec3{10, 0, 0}));  // and it stays at the end
    animator->setBool("away", false);
    // The change of state and the first quarter second of "return" fall in the same frame: 10 - 10
    // x 0.25 = 7.5.
    frame(0.25);
    EXPECT_EQ(animator->currentState(), "return");
    EXPECT_EQ(root->localPosition(), (Vec3{7.5f, 0, 0}));
}

// A mark that stops the animator at a state's end holds it there; the next state entered by a
// transition starts moving again when it says so, and one without its own speed keeps the stop.
TEST_F(AnimatorFixture, AStateEnteredSetsItsOwnSpeedAfterAMarkStoppedTheLast) {
    AnimatorTrack out, back;
    out.position = {{0, {0, 0, 0}}, {1, {4, 0, 0}}};
    back.position = {{0, {4, 0, 0}}, {1, {0, 0, 0}}};
    AnimatorState leave = makeState("leave", 1, false, {out});
    leave.events = {{1, "stop"}};
    leave.transitions = {{"away", false, "come"}};
    leave.enterSpeed = 1;
    AnimatorState come = makeState("come", 1, false, {back});
    come.events = {{1, "stop"}};
    come.transitions = {{"away", true, "leave"}};
    struct Case {
        const char* name;
        bool comeHasSpeed;
        Vec3 after;  // a quarter second into "come"
    };
    for (const Case c : {Case{"restarted", true, {3, 0, 0}}, Case{"held", false, {4, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so the speed and state left by the one before do not carry
        // over.
        GameObject* o = scene.create("train");
        auto* a = o->addComponent<Animator>();
        // The negative value makes "come" a state without a speed of its own, so it keeps the 0
        // set by the mark.
        come.enterSpeed = c.comeHasSpeed ? 1.0f : -1.0f;
        for (const AnimatorState* s : {&leave, &come}) a->addState(*s);
        a->on("stop", [a] { a->setSpeed(0); });
        a->setBool("away", true);
        a->play("leave");
        // Passes the mark at 1, whose handler sets the speed to 0 and leaves the object on the
        // last key.
        a->advance(1.5);
        EXPECT_FLOAT_EQ(a->speed(), 0);
        a->advance(1);
        EXPECT_EQ(o->localPosition(), (Vec3{4, 0, 0})) << "stopped at the end";
        a->setBool("away", false);
        // The transition is taken even though the speed is 0. With its own speed "come" moves to 4
        // - 4 x 0.25 = 3; without one it stays on its first key, at 4.
        a->advance(0.25);
        EXPECT_EQ(a->currentState(), "come");
        EXPECT_EQ(o->localPosition(), c.after);
    }
}

TEST_F(AnimatorFixture, SpeedOffsetAndCulling) {
    AnimatorTrack t;
    t.position = {{0, {0, 0, 0}}, {1, {1, 0, 0}}};
    AnimatorState zzz = makeState("zzz", 1, true, {t});
    zzz.speedParameter = "speed";
    zzz.offsetParameter = "offset";
    animator->addState(zzz);
    // Enters the state without moving time, before the parameters are set.
    frame(0);
    animator->setFloat("offset", 0.5f);
    animator->setFloat("speed", 2);
    frame(0.1);
    EXPECT_NEAR(root->localPosition().x, 0.7f, 1e-5);  // 0.5 + 2 x 0.1

    bool onCamera = false;
    animator->setCullOffScreen(true);
    // Reads onCamera by reference, so changing the variable later is enough to show the object
    // again.
    animator->setVisibility([&] { return onCamera; });
    // These three frames must be dropped, not saved up: the first visible frame adds just its own
    // 2 x 0.1 and gives 0.9.
    frames(3, 0.1);
    EXPECT_NEAR(root->localPosition().x, 0.7f, 1e-5);
    onCamera = true;
    frame(0.1);
    EXPECT_NEAR(root->localPosition().x, 0.9f, 1e-5);
    // Stops the movement although the "speed" parameter is still 2, so that parameter does not
    // override the animator's own speed.
    animator->setSpeed(0);  // the locomotive's marks stop it
    frames(3, 0.1);
    EXPECT_NEAR(root->localPosition().x, 0.9f, 1e-5);
}

TEST_F(AnimatorFixture, MistakesAreLoggedOnce) {
    // Created before the mistakes are made, so that it catches their messages.
    LogCapture log;
    AnimatorState s = makeState("a", 1, true);
    s.events = {{0.5f, "eventBackReady"}};
    animator->addState(s);
    animator->addState(s);  // repeated name
    animator->play("missing");
    // A failed play leaves the animator without a current state.
    EXPECT_EQ(animator->currentState(), "");
    animator->play("a");
    // Two seconds of a one-second loop pass the mark at 0.5 twice, but its missing handler is
    // reported once. With the repeated name and the unknown state that makes three errors.
    for (int i = 0; i < 4; ++i) animator->advance(0.5);
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    EXPECT_TRUE(log.contains(LogLevel::Error, "eventBackReady"));
}

}  // namespace
}  // namespace vh
