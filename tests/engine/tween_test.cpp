// Tweens against a manual clock: timing, loops, sequences, kills, the target's end and the rule
// that the later tween on a property wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// Stands in for anything with a colour and a fill amount (sprites, images, bars).
class Tinted : public Component {
  public:
    Color color() const { return colour_; }
    void setColor(Color c) {
        colour_ = c;
        ++writes;
    }
    float fillAmount() const { return fill_; }
    void setFillAmount(float f) { fill_ = f; }
    int writes = 0;

  private:
    // Opaque white, so a fade of the alpha starts from 255 unless a test sets another colour
    // first.
    Color colour_{255, 255, 255, 255};
    float fill_ = 0;
};

// One row of the timing table. expectedX is read with the index of each step, so it needs at least
// as many entries as steps.
struct TimingCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    double duration;
    double delay;
    // 1 plays the tween once, -1 repeats it without end.
    int loops;
    LoopType loopType;
    Ease curve;
    std::vector<double> steps;     // dt of each update
    std::vector<float> expectedX;  // x after each update
    int completesAfter;            // index of the update that completes, -1: none
};

// Runs without an engine: the test hands each step straight to Tweens::update. The scene is built
// from the time, so the time has to be declared before it.
class TweenTiming : public ::testing::TestWithParam<TimingCase> {
  protected:
    ScopedPlatform platform;
    EngineTime time;
    Scene scene{time};
};

TEST_P(TweenTiming, ValuesFollowTheClockAndCompletionComesOnce) {
    const TimingCase& c = GetParam();
    Tweens tweens;
    GameObject* o = scene.create("o");
    int completions = 0;
    int completedAt = -1;
    // Declared outside the loop because the completion callback reads it by reference to note
    // which update it ran in.
    int stepIndex = 0;
    // The object starts at 0 and moves to 10, so an expected x is ten times the eased progress.
    tweens.localMoveTo(o, {10, 0, 0}, c.duration)
        .delay(c.delay)
        .loops(c.loops, c.loopType)
        .ease(c.curve)
        .onComplete([&] {
            ++completions;
            completedAt = stepIndex;
        });
    for (; stepIndex < static_cast<int>(c.steps.size()); ++stepIndex) {
        tweens.update(c.steps[stepIndex]);
        EXPECT_NEAR(o->localPosition().x, c.expectedX[stepIndex], 1e-4) << "after update " << stepIndex;
    }
    EXPECT_EQ(completedAt, c.completesAfter);
    // Rows such as "linear" go on updating after the end, so a second completion would show here.
    EXPECT_EQ(completions, c.completesAfter >= 0 ? 1 : 0);
    EXPECT_EQ(tweens.activeCount(), c.completesAfter >= 0 ? 0u : 1u);
}

// Each row can be checked by adding up its steps. In "delay", 0.25 + 0.5 = 0.75 s is 0.25 s past
// the delay, which gives 2.5. In "restart_loops", 1.25 s is 0.25 s into the second pass, again
// 2.5. In "yoyo_for_ever", 2.75 s and 102.75 s both fall three quarters through a forward pass, so
// x is 7.5 each time, and the single step of 100 s must cross all the passes between.
INSTANTIATE_TEST_SUITE_P(
    Tweens, TweenTiming,
    ::testing::Values(
        TimingCase{"linear",
                   1,
                   0,
                   1,
                   LoopType::Restart,
                   Ease::Linear,
                   {0.25, 0.25, 0.25, 0.25, 0.25},
                   {2.5, 5, 7.5, 10, 10},
                   3},
        TimingCase{"default_eases_out", 1, 0, 1, LoopType::Restart, kDefaultEase, {0.5, 0.5}, {7.5, 10}, 1},
        // The delay's overshoot counts towards the tween.
        TimingCase{"delay", 1, 0.5, 1, LoopType::Restart, Ease::Linear, {0.25, 0.5, 0.75}, {0, 2.5, 10}, 2},
        TimingCase{"one_long_step", 1, 0, 1, LoopType::Restart, Ease::Linear, {5}, {10}, 0},
        TimingCase{"zero_duration", 0, 0, 1, LoopType::Restart, Ease::Linear, {0.01}, {10}, 0},
        TimingCase{"restart_loops",
                   1,
                   0,
                   2,
                   LoopType::Restart,
                   Ease::Linear,
                   {0.5, 0.75, 0.5, 0.25},
                   {5, 2.5, 7.5, 10},
                   3},
        // Four passes of a blink: there, back, there, back; it ends where it started.
        TimingCase{
            "yoyo_four", 1, 0, 4, LoopType::Yoyo, Ease::Linear, {0.5, 1, 1, 1, 0.5}, {5, 5, 5, 5, 0}, 4},
        TimingCase{"yoyo_for_ever",
                   1,
                   0,
                   -1,
                   LoopType::Yoyo,
                   Ease::Linear,
                   {0.5, 1, 1.25, 100},
                   {5, 5, 7.5, 7.5},
                   -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Tweens driven by update() by hand; tests of the engine's frames install them.
struct TweenFixture : EngineFixture {
    // Tests that loop over several cases share this one object, so a tween left over from one case
    // would count in the next.
    Tweens tweens;
};

TEST_F(TweenFixture, ATweenMadeDuringAFrameTakesItsFirstStepInTheNext) {
    tweens.install(engine);
    GameObject* o = scene.create("o");
    frame();
    // Made between two frames, so the next frame is its first step: 0.05 of 0.1 s puts x half way.
    tweens.localMoveTo(o, {1, 0, 0}, 0.1).ease(Ease::Linear);
    frame(0.05);
    EXPECT_NEAR(o->localPosition().x, 0.5f, 1e-5);
    frame(0.05);
    EXPECT_FALSE(tweens.activeCount());
}

TEST_F(TweenFixture, TimeScaleAndWorldMovesApply) {
    tweens.install(engine);
    GameObject* parent = scene.create("parent");
    parent->setLocalPosition({100, 0, 0});
    GameObject* o = scene.create("o", parent);
    engine.time().setTimeScale(2);
    // The target is a world position. The parent stands at x = 100, so the object travels from 100
    // to 110 in the world and from 0 to 10 locally.
    tweens.moveTo(o, {110, 4, 0}, 1).ease(Ease::Linear);
    // At time scale 2 this frame is worth 0.5 s, half of the tween: x is 105 in the world and 5
    // locally, y is 2.
    frame(0.25);
    EXPECT_NEAR(o->position().x, 105, 1e-4);
    EXPECT_NEAR(o->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(o->localPosition().y, 2, 1e-4);
}

// All it needs comes in as parameters, which a coroutine copies into its own frame and keeps while
// it is suspended. The flag is written through a pointer, so it must outlive the routine.
Routine awaitTween(Tweens* tweens, TweenHandle h, bool* resumed) {
    co_await waitTween(*tweens, h);
    *resumed = true;
}

TEST_F(TweenFixture, ARoutineWaitsForCompletionOrKill) {
    tweens.install(engine);
    GameObject* host = scene.create("host");
    struct Case {
        bool killIt;
        int framesUntilResumed;
    };
    // Tweens run after routines, so the routine sees the end one frame later.
    for (const Case c : {Case{false, 6}, Case{true, 2}}) {
        bool resumed = false;
        TweenHandle h = tweens.delayedCall(0.09, [] {});
        host->startRoutine(awaitTween(&tweens, h, &resumed));
        int frames = 0;
        // The limit makes a routine that never resumes fail the check below instead of hanging the
        // test.
        while (!resumed && frames < 20) {
            if (c.killIt && frames == 1) tweens.kill(h);
            frame(0.02);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilResumed) << "kill " << c.killIt;
    }
}

TEST_F(TweenFixture, KillsStopWithoutCompletingAndHitOnlyWhatTheyName) {
    GameObject* a = scene.create("a");
    GameObject* b = scene.create("b");
    auto* bar = b->addComponent<Tinted>();
    int completions = 0;
    // Every tween here reports to the same counter, so any completion that a kill should have
    // prevented changes the total.
    auto done = [&] { ++completions; };
    const TweenHandle moveA = tweens.localMoveTo(a, {1, 0, 0}, 1).ease(Ease::Linear).onComplete(done);
    tweens.scaleTo(a, {2, 2, 2}, 1).onComplete(done);
    tweens.fillTo(bar, 1, 1).id("EnergyProgress").onComplete(done);
    // One id contains the other, so a kill by id that matched only part of the text would hit too
    // many tweens.
    tweens.fillTo(bar, 1, 1).id("XEnergyProgress").onComplete(done);
    // A call has no target, so here only its id groups it with the fill above.
    tweens.delayedCall(1, done).id("XEnergyProgress");
    tweens.localMoveTo(b, {1, 0, 0}, 1).onComplete(done);
    tweens.update(0.5);

    tweens.kill(moveA);
    EXPECT_FALSE(tweens.isActive(moveA));
    EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-5);  // stays where it stood
    tweens.kill(moveA);                             // a second kill is harmless
    // Only the scale is left on this object, since its move was killed by handle; the next call
    // finds nothing and returns 0.
    EXPECT_EQ(tweens.killTarget(a), 1);
    EXPECT_EQ(tweens.killTarget(a), 0);
    EXPECT_EQ(tweens.killId("XEnergyProgress"), 2);
    EXPECT_EQ(tweens.killId("nothing"), 0);
    EXPECT_EQ(tweens.activeCount(), 2u);
    // 1.5 s in all, past the end of every tween, so whatever is still alive completes here.
    tweens.update(1);
    EXPECT_EQ(completions, 2);  // the fill with its other id and b's move

    // Killed before its first update, so the count must stay at 2.
    tweens.localMoveTo(b, {2, 0, 0}, 1).onComplete(done);
    tweens.killAll();
    tweens.update(1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, TheIndexStaysTrueThroughInterleavedKills) {
    // Targets and ids shared in every mix, killed in a scrambled order; each kill must find
    // exactly the tweens still alive under that key.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 7; ++i) objects.push_back(scene.create("o"));
    struct Made {
        TweenHandle handle;
        int object;
        int id;
    };
    std::vector<Made> made;
    // The tweens last 10 s and update() is never called, so only kills can end them.
    for (int i = 0; i < 200; ++i) {
        // 5 shares no factor with 7, nor 3 with 4, so every pairing of object and id comes up
        // within 28 tweens. For i = 9 the object is 45 % 7 = 3 and the id 27 % 4 = 3.
        const int object = (i * 5) % 7;
        const int id = (i * 3) % 4;
        made.push_back(
            {tweens.floatTo(objects[object], 0, 1, 10, nullptr).id("id" + std::to_string(id)), object, id});
    }
    // A fixed seed repeats the same kills in every run, so a failing round can be reproduced.
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        // Unsigned arithmetic wraps round by definition, which this generator relies on.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so they are shifted out before
        // the remainder is taken.
        return (state >> 8) % n;
    };
    for (int round = 0; round < 60; ++round) {
        // 0 kills one tween by its handle, 1 all tweens of an object, 2 all tweens with an id.
        const uint32_t pick = next(3);
        // The range follows the kind of kill: the first 200 handles, the 7 objects or the 4 ids.
        // Tweens added later are never picked by handle but do count for the other two kinds.
        const uint32_t which = pick == 0 ? next(200) : pick == 1 ? next(7) : next(4);
        int expected = 0;
        // The answer is counted from the list before the kill, as the handles of killed tweens no
        // longer say which they were alive with.
        for (const Made& m : made) {
            if (!tweens.isActive(m.handle)) continue;
            if ((pick == 0 && &m == &made[which]) || (pick == 1 && m.object == int(which)) ||
                (pick == 2 && m.id == int(which))) {
                ++expected;
            }
        }
        int killed = 0;
        if (pick == 0) {
            // The count for a single handle is read before the kill; that the kill worked shows in
            // later rounds and in the final total.
            killed = tweens.isActive(made[which].handle) ? 1 : 0;
            tweens.kill(made[which].handle);
        } else if (pick == 1) {
            killed = tweens.killTarget(objects[which]);
        } else {
            killed = tweens.killId("id" + std::to_string(which));
        }
        EXPECT_EQ(killed, expected) << "round " << round;
        if (round % 10 == 0) {  // newcomers take freed slots and join the lists
            // Growing the vector may move its elements, which does no harm because no reference
            // into it is kept from one round to the next.
            made.push_back({tweens.floatTo(objects[round % 7], 0, 1, 10, nullptr).id("id1"), round % 7, 1});
        }
    }
    // A handle to a killed tween must stay inactive even when a newcomer has taken its slot, or
    // this sum would exceed the active count.
    size_t alive = 0;
    for (const Made& m : made) alive += tweens.isActive(m.handle) ? 1 : 0;
    EXPECT_EQ(tweens.activeCount(), alive);
}

TEST_F(TweenFixture, CallbacksMayKillAndMakeTweens) {
    GameObject* o = scene.create("o");
    int laterCompletions = 0;
    TweenHandle victim = tweens.localMoveTo(o, {5, 0, 0}, 1).onComplete([&] { ++laterCompletions; });
    tweens.delayedCall(0.1, [&] {
        tweens.kill(victim);
        tweens.delayedCall(0.1, [&] { ++laterCompletions; });
    });
    // A tween that kills itself on its first update writes once and never completes.
    TweenHandle self;
    // The handle is captured by reference because it gets its value only after the whole chain has
    // returned; the callback first runs in the update below.
    self = tweens.floatTo(o, 0, 1, 1, [&](float) {}).onUpdate([&] { tweens.kill(self); }).onComplete([&] {
        ++laterCompletions;
    });
    tweens.update(0.1);
    EXPECT_FALSE(tweens.isActive(victim));
    EXPECT_FALSE(tweens.isActive(self));
    // The one left is the call made inside the callback, which does not run in the update that
    // created it.
    EXPECT_EQ(tweens.activeCount(), 1u);
    tweens.update(0.1);
    // Only that inner call completed; the two killed tweens added nothing.
    EXPECT_EQ(laterCompletions, 1);
}

TEST_F(TweenFixture, ACallbackStaysWithItsOwnTweenWhateverItDoes) {
    // onUpdate runs on every update, also when it gives its tween a new one (which then takes
    // over) or none; one that kills its tween and makes another in the freed record is not
    // inherited by it.
    GameObject* o = scene.create("o");
    int plain = 0, replaced = 0, replacement = 0, dropped = 0, killer = 0, heir = 0;
    tweens.floatTo(o, 0, 1, 1, nullptr).onUpdate([&] { ++plain; });
    TweenRef swapping = tweens.floatTo(o, 0, 1, 1, nullptr);
    // The callback holds its own copy of the reference to its tween and replaces itself while it
    // is running. The new one starts with the next update, so three updates give one run of the
    // old and two of the new.
    swapping.onUpdate([&, swapping]() mutable {
        ++replaced;
        swapping.onUpdate([&] { ++replacement; });
    });
    TweenRef dropping = tweens.floatTo(o, 0, 1, 1, nullptr);
    dropping.onUpdate([&, dropping]() mutable {
        ++dropped;
        // An empty callback removes the present one, so this runs in the first update only.
        dropping.onUpdate(nullptr);
    });
    TweenHandle doomed, made;
    // Captured by reference for the same reason as in the test above: the handle is assigned after
    // onUpdate has been set.
    doomed = tweens.floatTo(o, 0, 1, 1, nullptr).onUpdate([&] {
        ++killer;
        tweens.kill(doomed);
        made = tweens.floatTo(o, 0, 1, 1, [&](float) { ++heir; });
    });
    for (int i = 0; i < 3; ++i) tweens.update(0.1);
    // Without this the test could pass by the new tween landing in another record, where there is
    // nothing to inherit.
    EXPECT_EQ(made.index, doomed.index);  // the new tween did take the freed record
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(replacement, 2);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(killer, 1);
    // The tween was made during the first update and is stepped in the second and third.
    EXPECT_EQ(heir, 2);  // its own value callback ran, the killer's onUpdate never again
}

TEST_F(TweenFixture, ARecordTakenOverAfterASequencePlaysOnlyItsOwnSteps) {
    GameObject* o = scene.create("o");
    std::vector<std::string> order;
    for (const char* round : {"first", "second"}) {
        auto seq = tweens.sequence();
        seq.append(tweens.delayedCall(0.1, [&, round] { order.push_back(std::string(round) + " a"); }));
        // Only the first sequence has this step. If the second took over the record with old steps
        // still in it, there would be an extra entry in the order.
        if (std::string(round) == "first")
            seq.append(tweens.delayedCall(0.1, [&, round] { order.push_back(std::string(round) + " b"); }));
        seq.append(tweens.localMoveTo(o, {1, 0, 0}, 0.1).ease(Ease::Linear));
        seq.onComplete([&, round] { order.push_back(std::string(round) + " done"); });
        // 0.5 s, enough for the longer sequence of three steps of 0.1 s.
        for (int i = 0; i < 5; ++i) tweens.update(0.1);
        // Puts the object back so that the second round's move has a distance to cover again.
        o->setLocalPosition({});
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"first a", "first b", "first done", "second a", "second done"}));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, DestroyingTheTargetKillsItsTweens) {
    tweens.install(engine);
    struct Case {
        const char* name;
        bool now;
        bool componentTarget;
    };
    for (const Case c :
         {Case{"end of frame", false, false}, Case{"now", true, false}, Case{"component", true, true}}) {
        GameObject* o = scene.create("o");
        auto* tint = o->addComponent<Tinted>();
        int completions = 0;
        if (c.componentTarget) {
            // The tween's target is the component, but what gets destroyed is the object that owns
            // it.
            tweens.alphaTo(tint, 0, 0.1).onComplete([&] { ++completions; });
        } else {
            tweens.localMoveTo(o, {1, 0, 0}, 0.1).onComplete([&] { ++completions; });
        }
        frame();
        // destroyNow takes effect at once, destroy at the end of the frame; either way the tween
        // must be gone without completing.
        c.now ? scene.destroyNow(o) : scene.destroy(o);
        frames(10);
        EXPECT_EQ(completions, 0) << c.name;
        EXPECT_EQ(tweens.activeCount(), 0u) << c.name;
    }
}

TEST_F(TweenFixture, TheLaterTweenOnAPropertyWinsAndTheEarlierStillCompletes) {
    // Two fades on one marker that overlap: out from 1/16 s to 3/16 s, in from 2/16 s to 4/16 s.
    GameObject* o = scene.create("marker");
    auto* tint = o->addComponent<Tinted>();
    std::vector<std::string> done;
    tweens.alphaTo(tint, 0, 0.125).delay(0.0625).ease(Ease::Linear).onComplete([&] {
        done.push_back("out");
    });
    tweens.alphaTo(tint, 1, 0.125).delay(0.125).ease(Ease::Linear).onComplete([&] { done.push_back("in"); });
    // The later fade starts from where the earlier one left the marker (half way, 128) and from
    // then on alone decides the alpha; the earlier one still completes on time.
    const struct {
        double at;
        int alpha;
        size_t completed;
    } expected[] = {{0.0625, 255, 0}, {0.125, 128, 0}, {0.15625, 160, 0}, {0.1875, 192, 1}, {0.25, 255, 2}};
    // The table lists times since the start while update() takes steps, so the difference is
    // passed. All the times are exact binary fractions, so the steps land precisely on the ends of
    // the tweens.
    double now = 0;
    for (const auto& e : expected) {
        tweens.update(e.at - now);
        now = e.at;
        // Half of 255 rounds to 128. From there the later fade covers 127 in 0.125 s: a quarter
        // gives 159.75, shown as 160, and half gives 191.5, shown as 192. At 0.1875 s the earlier
        // fade completes without writing its 0.
        EXPECT_EQ(tint->color().a, e.alpha) << "at " << e.at;
        EXPECT_EQ(done.size(), e.completed) << "at " << e.at;
    }
    EXPECT_EQ(done, (std::vector<std::string>{"out", "in"}));
}

TEST_F(TweenFixture, ColourAndFillTweens) {
    GameObject* o = scene.create("o");
    auto* tint = o->addComponent<Tinted>();
    tint->setColor({255, 0, 0, 255});
    // Two passes of 0.3 s, there and back. After 0.15 s green, blue and alpha are half way at
    // 127.5, rounded to 128; after 0.6 s the starting colour is back.
    tweens.colorTo(tint, {255, 255, 255, 0}, 0.3).ease(Ease::Linear).loops(2, LoopType::Yoyo);
    // Runs beside the colour tween on the same component: they drive different properties, so
    // neither displaces the other.
    tweens.fillTo(tint, 0.5f, 1).ease(Ease::Linear);
    tweens.update(0.15);
    EXPECT_EQ(tint->color(), (Color{255, 128, 128, 128}));
    EXPECT_NEAR(tint->fillAmount(), 0.075f, 1e-5);
    tweens.update(0.45);
    EXPECT_EQ(tint->color(), (Color{255, 0, 0, 255}));
}

TEST_F(TweenFixture, FloatTweensHandEachValueToTheirCallback) {
    std::vector<float> seen;
    // No target is needed when the value goes to a callback. The starting value 3 is not handed
    // over; the first call already brings the value after the first step.
    tweens.floatTo(nullptr, 3, 7, 1, [&](float v) { seen.push_back(v); }).ease(Ease::Linear);
    for (int i = 0; i < 4; ++i) tweens.update(0.25);
    EXPECT_EQ(seen, (std::vector<float>{4, 5, 6, 7}));
}

TEST_F(TweenFixture, SequencesPlayTheirStepsInTurnAndLoop) {
    // The marker bob: up 1 in 0.5 s, down in 0.5 s, for ever.
    GameObject* marker = scene.create("marker");
    int ups = 0;
    auto bob = tweens.sequence();
    bob.append(tweens.localMoveY(marker, 1, 0.5).ease(Ease::Linear).onComplete([&] { ++ups; }));
    bob.append(tweens.localMoveY(marker, 0, 0.5).ease(Ease::Linear));
    bob.loops(-1);
    // The appended tweens are part of the sequence and are not counted on their own.
    EXPECT_EQ(tweens.activeCount(), 1u);
    const struct {
        double dt;
        float y;
        int ups;
    } steps[] = {{0.25, 0.5f, 0}, {0.25, 1, 1}, {0.25, 0.5f, 1},
                 {0.5, 0.5f, 1},  {0.75, 0, 2}, {0.1, 0.2f, 2}};
    // Time left over at the end of a step or a pass carries on into the next. The fourth update
    // reaches 1.25 s, a quarter second into the second pass, so y is 0.5 on the way up. The fifth
    // reaches 2 s and passes the top at 1.5 s, so the up step's callback must run although no
    // update stops there.
    for (const auto& s : steps) {
        tweens.update(s.dt);
        EXPECT_NEAR(marker->localPosition().y, s.y, 1e-4);
        EXPECT_EQ(ups, s.ups);
    }
    // Killing the target's tweens stops the whole sequence.
    EXPECT_EQ(tweens.killTarget(marker), 1);
    EXPECT_FALSE(tweens.isActive(bob));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, AFiniteSequenceCompletesOnceAfterItsSteps) {
    GameObject* o = scene.create("o");
    std::vector<std::string> order;
    auto seq = tweens.sequence();
    seq.append(
        tweens.localMoveTo(o, {1, 0, 0}, 0.2).ease(Ease::Linear).onComplete([&] { order.push_back("a"); }));
    seq.append(tweens.delayedCall(0.3, [&] { order.push_back("b"); }));
    seq.onComplete([&] { order.push_back("sequence"); });
    // 0.2 s finishes the move and the other 0.2 s goes to the call, which needs 0.3 s and so runs
    // in the next update.
    tweens.update(0.4);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    tweens.update(0.1);
    // The last step's callback comes before the sequence's own.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "sequence"}));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, RefusedRequestsAreLoggedAndChangeNothing) {
    LogCapture log;
    GameObject* o = scene.create("o");
    const TweenHandle started = tweens.localMoveTo(o, {1, 0, 0}, 1);
    // Starts the tween, which is what makes it unfit to be appended to a sequence.
    tweens.update(0.1);
    auto seq = tweens.sequence();
    seq.append(started);  // already running
    seq.append(TweenHandle{});
    // A refused request still returns something that can be asked for its handle, and that handle
    // tests false.
    EXPECT_FALSE(tweens.moveTo(nullptr, {}, 1).handle());
    scene.destroyNow(o);
    Tinted* gone = nullptr;
    {
        GameObject* p = scene.create("p");
        gone = p->addComponent<Tinted>();
        scene.destroyNow(p);
    }
    EXPECT_FALSE(tweens.fillTo(gone, 1, 1).handle());
    // One error for each refusal: the running tween, the empty handle, the missing target and the
    // destroyed component.
    EXPECT_EQ(log.count(LogLevel::Error), 4);
}

}  // namespace
}  // namespace vh
