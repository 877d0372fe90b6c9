// Receivers of marked animation moments: each one answers the name its animation calls, as the
// animator reaches the mark. ApplyAnimationOffset sets the cycle parameters once and goes.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/scene.h"
#include "platform/random.h"
#include "presentation/animation_receivers.h"
#include "presentation/effects.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// An animator whose only state calls handler at 0.1 s.
Animator* markedAnimator(GameObject& o, const char* handler) {
    auto* animator = o.addComponent<Animator>();
    AnimatorState s;
    s.name = "once";
    // The state is twice as long as the time of the mark, so the mark lies well inside it and not
    // on its end.
    s.length = 0.2f;
    s.events.push_back({0.1f, handler});
    animator->addState(std::move(s));
    return animator;
}

struct ReceiverCase {
    const char* handler;
    // Adds the receiver and makes it count into fired; returns what must stay alive afterwards.
    std::function<void(GameObject&, int& fired)> add;
    // True where the receiver takes its whole game object with it once the mark has fired; the
    // test then expects the handle to be empty.
    bool destroysItsObject;
};

// Every case is checked at three moments: before the mark, just after it, and well past the end of
// the state. That catches a receiver that fires early, not at all, or more than once.
TEST(AnimationReceivers, EachIsFiredByItsMarkOnTheAnimator) {
    const ReceiverCase cases[] = {
        {"onEvent1",
         [](GameObject& o, int& fired) {
             auto* r = o.addComponent<AnimatorEvent>();
             // The comparison binds tighter than +=, so this adds 1 when the event passes the
             // receiver itself and 0 for any other sender, which then fails the count.
             r->event1Action = [&fired, r](AnimatorEvent& e) { fired += &e == r; };
             // Both events live on one component, so a mark for the first that also reached the
             // second would fail here.
             r->event2Action = [](AnimatorEvent&) { ADD_FAILURE() << "event 2 fired"; };
         },
         false},
        {"onEvent2",
         [](GameObject& o, int& fired) {
             auto* r = o.addComponent<AnimatorEvent>();
             r->event2Action = [&fired](AnimatorEvent&) { ++fired; };
         },
         false},
        {"AnimEnded",
         [](GameObject& o, int& fired) {
             auto* r = o.addComponent<AnimationCallback>();
             r->Init({std::any(7)});
             r->OnAnimEnded = [&fired] { ++fired; };
         },
         true},
        {"eventAnimationDone",
         [](GameObject& o, int& fired) {
             auto* r = o.addComponent<RobotRefilled>();
             r->onDone = [&fired, r](RobotRefilled& e) { fired += &e == r; };
         },
         false},
        {"eventAnimationDone",
         [](GameObject& o, int& fired) {
             auto* r = o.addComponent<IngameReward>();
             r->onDone = [&fired, r](IngameReward& e) { fired += &e == r; };
         },
         false},
    };
    for (const ReceiverCase& c : cases) {
        SCOPED_TRACE(c.handler);
        // A fresh platform and scene for each case keep one receiver's animator out of the next.
        // The platform is declared before the views and so outlives them.
        ScopedPlatform platform;
        test::Views views;
        Scene& scene = views.scene;
        int fired = 0;
        // Built as a template is: the receiver finds the animator when the object is complete.
        scene.beginBuild();
        GameObject* o = scene.create("receiver");
        // The receiver goes on before its animator exists. That works because the build is still
        // open and the lookup waits for endBuild.
        c.add(*o, fired);
        markedAnimator(*o, c.handler);
        scene.endBuild();
        // Some receivers destroy their object, so from here on its life is read through the handle
        // and not through o.
        const ObjectHandle handle = o;
        views.frames(3);  // 0.04 s: before the mark
        EXPECT_EQ(fired, 0);
        views.frames(5);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(handle.isNone(), c.destroysItsObject);
        // These frames run past the end of the 0.2 s state, so a second call of the mark would
        // show in the count.
        views.frames(20);
        EXPECT_EQ(fired, 1);
    }
}

TEST(AnimationReceivers, AnAnimatorEventGivenAnAnimatorListensThere) {
    ScopedPlatform platform;
    test::Views views;
    GameObject* flash = views.scene.create("flash");
    Animator* animator = markedAnimator(*flash, "onEvent1");
    // Set before it is created, on another object.
    views.scene.beginBuild();
    GameObject* other = views.scene.create("other");
    auto* r = other->addComponent<AnimatorEvent>();
    // The object other has no animator of its own, so the event can reach r only through this
    // field. It is set before endBuild, when the receiver looks for its animator.
    r->Animator = animator;
    int fired = 0;
    r->event1Action = [&](AnimatorEvent&) { ++fired; };
    views.scene.endBuild();
    views.frames(10);
    EXPECT_EQ(fired, 1);
}

// Removal comes after endBuild, when the receiver has already found its animator. The animator
// stays on the object and still passes its mark, so a call left behind would raise fired.
TEST(AnimationReceivers, AReceiverThatIsGoneIsNotCalled) {
    ScopedPlatform platform;
    test::Views views;
    views.scene.beginBuild();
    GameObject* o = views.scene.create("receiver");
    auto* r = o->addComponent<RobotRefilled>();
    int fired = 0;
    r->onDone = [&](RobotRefilled&) { ++fired; };
    markedAnimator(*o, "eventAnimationDone");
    views.scene.endBuild();
    o->removeComponent(r);
    views.frames(10);
    EXPECT_EQ(fired, 0);
}

// Several seeds give several draws, and the checks hold for the ranges, not for exact values:
// offset from 0 to 1 and speed from 1 to 2, ends included.
TEST(ApplyAnimationOffset, SetsOffsetAndSpeedInRangeThenRemovesItself) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        // Not named platform as in the other tests, because a local of that name would hide the
        // platform() function called on the next line.
        ScopedPlatform scoped;
        // The seeded source has to be in place before the component is added and the frame runs,
        // or the values would not follow from the seed.
        platform().setRandom(std::make_shared<SeededRandom>(seed));
        test::Views views;
        GameObject* o = views.scene.create("decoration");
        auto* animator = o->addComponent<Animator>();
        o->addComponent<ApplyAnimationOffset>();
        views.frame();
        const float offset = animator->getFloat("offset");
        const float speed = animator->getFloat("speed");
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, 1);
        EXPECT_GE(speed, 1);
        EXPECT_LE(speed, 2);
        EXPECT_EQ(o->getComponent<ApplyAnimationOffset>(), nullptr);
        views.frames(3);
        // Exact equality is meant: with the component gone nothing should draw again, so the
        // offset must be the very same float after more frames.
        EXPECT_EQ(animator->getFloat("offset"), offset);
    }
}

}  // namespace
}  // namespace vh::presentation
