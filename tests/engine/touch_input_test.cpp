/*
 * Feeds made-up mouse, finger and window events to a TouchInput and checks both ways it reports
 * them: the touches and button state that can be read after a frame, and the stream of
 * PointerInput values sent to its listeners. The tests send events first, call frame() to have
 * them taken in, and only then read the state. Events sent before the same frame() are handled
 * together, which is how the tests build taps and releases that fall within one frame. The
 * fixture's listener records the stream in a vector that the tests compare by kind, pointer id or
 * claim.
 */
#include "engine/touch_input.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace vh {
namespace {

struct TouchFixture : test::EngineFixture {
    TouchInput input{engine};
    const TargetSize target{540, 960};
    std::vector<PointerInput> seen;
    TouchFixture() {
        // Registered before any event is sent, so the record holds the stream from a test's first
        // frame on.
        input.addListener([this](const PointerInput& p) { seen.push_back(p); });
    }
};

TEST_F(TouchFixture, TheLeftMouseButtonIsTouchZeroAndTheOtherButtonsAreNot) {
    synthetic::pointerMove(40, 50);  // hovering: no touch, but the mouse is there
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.mousePosition(), (Vec2{40, 50}));

    synthetic::mouseButtonDown(MouseButton::Left, 100, 200);
    frame();
    // ASSERT rather than EXPECT, because the first element is read next and an empty list must
    // stop the test.
    ASSERT_EQ(input.touchCount(), 1);
    // This reference is read only until the next frame(); the later checks ask for touches()
    // again.
    const Touch& t = input.touches()[0];
    EXPECT_EQ(t.id, 0);
    EXPECT_TRUE(t.fromMouse);
    EXPECT_TRUE(t.beganThisFrame);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vec2{100, 200}));
    EXPECT_TRUE(input.mouseButton(MouseButton::Left));
    EXPECT_TRUE(input.mouseButtonDown(MouseButton::Left));

    synthetic::pointerMove(130, 240);
    synthetic::mouseButtonDown(MouseButton::Right, 130, 240);
    frame();
    ASSERT_EQ(input.touchCount(), 1);  // the right button adds no touch
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_FALSE(input.touches()[0].beganThisFrame);
    // The movement since the last frame: 130 - 100 and 240 - 200.
    EXPECT_EQ(input.touches()[0].delta, (Vec2{30, 40}));
    EXPECT_FALSE(input.mouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(input.mouseButtonDown(MouseButton::Right));

    // A frame without events turns a held touch from Moved to Stationary.
    frame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);

    synthetic::mouseButtonUp(MouseButton::Left, 130, 240);
    synthetic::wheel(2);
    frame();
    ASSERT_EQ(input.touchCount(), 1);  // still seen in the frame it ended
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(input.mouseButtonUp(MouseButton::Left));
    EXPECT_FLOAT_EQ(input.wheelDelta(), 2);
    // Only now does the ended touch leave the list, and the wheel's movement goes back to zero
    // with it.
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FLOAT_EQ(input.wheelDelta(), 0);

    // The pointer stream: ids 0 for the left button, -2 for the right, -1 for the wheel.
    std::vector<std::pair<PointerInput::Kind, int>> kinds;
    for (const PointerInput& p : seen) kinds.emplace_back(p.kind, p.pointerId);
    using K = PointerInput::Kind;
    // The stream keeps the order of the events. The hovering move at the start and the frame
    // without events add nothing to it, and the right button has no Up because this test never
    // releases it.
    const std::vector<std::pair<PointerInput::Kind, int>> expected = {
        {K::Down, 0}, {K::Move, 0}, {K::Down, -2}, {K::Up, 0}, {K::Scroll, -1}};
    EXPECT_EQ(kinds, expected);
}

TEST_F(TouchFixture, FingersKeepTheirIdsAndTheMeanFollowsAllOfThem) {
    // The platform's finger ids 71, 9 and 30 are replaced by 0, 1 and 2 in the order of pressing,
    // not of their size.
    synthetic::fingerDown(71, 100, 100, target);
    synthetic::fingerDown(9, 200, 100, target);
    synthetic::fingerDown(30, 300, 400, target);
    frame();
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touches()[0].id, 0);
    EXPECT_EQ(input.touches()[1].id, 1);
    EXPECT_EQ(input.touches()[2].id, 2);
    const Vec2 mean = input.meanPosition();
    EXPECT_NEAR(mean.x, 200, 1e-3);
    EXPECT_NEAR(mean.y, 200, 1e-3);

    synthetic::fingerUp(9, 200, 100, target);
    synthetic::fingerMove(30, 330, 460, target);
    frame();
    EXPECT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touchById(1)->phase, TouchPhase::Ended);
    // The finger that ended still counts in this frame: (100 + 200 + 330) / 3 = 210.
    EXPECT_NEAR(input.meanPosition().x, 210, 1e-3);

    frame();
    ASSERT_EQ(input.touchCount(), 2);
    // With the ended finger gone the mean is taken over two: (100 + 330) / 2 = 215 across and (100
    // + 460) / 2 = 280 down.
    EXPECT_NEAR(input.meanPosition().x, 215, 1e-3);
    EXPECT_NEAR(input.meanPosition().y, 280, 1e-3);

    // A new finger takes the lowest free id; a mouse press with fingers down takes the next.
    synthetic::fingerDown(5, 50, 50, target);
    // Ids 0 and 2 are still held, so the new finger gets 1 and the mouse gets 3; the mouse is
    // touch 0 only when that id is free.
    synthetic::mouseButtonDown(MouseButton::Left, 60, 60);
    frame();
    ASSERT_NE(input.touchById(1), nullptr);
    EXPECT_FALSE(input.touchById(1)->fromMouse);
    ASSERT_NE(input.touchById(3), nullptr);
    EXPECT_TRUE(input.touchById(3)->fromMouse);
}

TEST_F(TouchFixture, ATapWithinOneFrameIsSeenForThatFrame) {
    synthetic::fingerDown(1, 10, 10, target);
    synthetic::fingerUp(1, 12, 10, target);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    // The phase has already gone on to Ended, so beganThisFrame is the only sign in the touch that
    // the press was new.
    EXPECT_TRUE(input.touches()[0].beganThisFrame);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input.touchCount(), 0);

    // A release and a new press in one frame: the mouse is touch 0 again, and that id means the
    // touch that is down.
    synthetic::mouseButtonDown(MouseButton::Left, 10, 10);
    synthetic::mouseButtonUp(MouseButton::Left, 10, 10);
    synthetic::mouseButtonDown(MouseButton::Left, 30, 30);
    frame();
    // The ended press and the new one are listed side by side, the new one second.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[1].id, 0);
    EXPECT_EQ(input.touchById(0)->phase, TouchPhase::Began);
    EXPECT_EQ(input.touchById(0)->position, (Vec2{30, 30}));
    EXPECT_EQ(seen.back().pointerId, 0);
}

TEST_F(TouchFixture, LosingThePointerCancelsEveryTouchAndHeldButton) {
    const std::function<void(Engine&)> losses[] = {
        [](Engine&) { synthetic::focusLost(); },
        [](Engine&) { synthetic::windowLeave(); },
        [](Engine& e) {
            e.pause();
            e.resume();
        },
    };
    // All rounds share one TouchInput, so each must end with no touch left over or the next one's
    // counts would be wrong.
    for (size_t i = 0; i < std::size(losses); ++i) {
        SCOPED_TRACE(i);
        // Emptied so that the cancels counted below belong to this round alone.
        seen.clear();
        synthetic::fingerDown(4, 10, 10, target);
        synthetic::mouseButtonDown(MouseButton::Left, 20, 20);
        synthetic::mouseButtonDown(MouseButton::Middle, 20, 20);
        frame();
        ASSERT_EQ(input.touchCount(), 2);
        losses[i](engine);
        frame();
        ASSERT_EQ(input.touchCount(), 2);
        EXPECT_EQ(input.touches()[0].phase, TouchPhase::Canceled);
        EXPECT_EQ(input.touches()[1].phase, TouchPhase::Canceled);
        EXPECT_FALSE(input.mouseButton(MouseButton::Middle));
        int cancels = 0;
        for (const PointerInput& p : seen) cancels += p.kind == PointerInput::Kind::Cancel;
        // One each for the finger, the left button and the middle button, although the middle
        // button was never a touch.
        EXPECT_EQ(cancels, 3);

        // The releases that come late belong to nothing.
        synthetic::fingerUp(4, 10, 10, target);
        synthetic::mouseButtonUp(MouseButton::Left, 20, 20);
        synthetic::mouseButtonUp(MouseButton::Middle, 20, 20);
        frame();
        EXPECT_EQ(input.touchCount(), 0);
        // The last entry is still a cancel, so the late releases sent nothing to the listener.
        EXPECT_EQ(seen.back().kind, PointerInput::Kind::Cancel);
    }
}

TEST_F(TouchFixture, ClaimedPressesAreMarked) {
    // The claim is asked with the place of the press: y = 50 is below 100 and claimed, y = 500 is
    // not.
    input.setClaim([](Vec2 p) { return p.y < 100; });
    synthetic::fingerDown(1, 10, 50, target);
    synthetic::fingerDown(2, 10, 500, target);
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_TRUE(input.touchById(0)->claimed);
    EXPECT_FALSE(input.touchById(1)->claimed);
    // A claimed touch stays claimed wherever it moves.
    synthetic::fingerMove(1, 10, 700, target);
    frame();
    EXPECT_TRUE(input.touchById(0)->claimed);
    // The move's own entry in the stream carries the claim too, though y = 700 would not be
    // claimed for a new press.
    EXPECT_TRUE(seen.back().claimed);
}

}  // namespace
}  // namespace vh
