/*
 * Feeds synthetic mouse, finger and wheel input into the engine and checks which objects receive
 * which pointer events, and in what order. A press is aimed by querying the physics world layer by
 * layer; the object found then owns that pointer until release or loss. Listeners on the objects
 * append lines to one shared trace, so the order between different objects is checked as well.
 * Each test posts input, runs a frame to have it delivered, and takes the trace, which also
 * empties it for the next step.
 */
#include "engine/pointer_events.h"

#include <gtest/gtest.h>

#include "engine/physics_query.h"
#include "engine_fixture.h"

namespace vh {
namespace {

using test::Trace;

// Turns each callback into one line of tag, event and pointer id, such as "a down 0", or "a end 0
// cancelled" when the pointer was lost. It keeps only a reference to the trace, which therefore
// has to outlive the component.
class Listener : public Component, public PointerHandler {
  public:
    Listener(Trace& trace, std::string tag) : trace_(trace), tag_(std::move(tag)) {}
    void onPointerDown(const PointerEventData& d) override { note("down", d); }
    void onPointerUp(const PointerEventData& d) override { note("up", d); }
    void onPointerClick(const PointerEventData& d) override { note("click", d); }
    void onBeginDrag(const PointerEventData& d) override { note("begin", d); }
    void onDrag(const PointerEventData& d) override { note("drag", d); }
    void onEndDrag(const PointerEventData& d) override { note("end", d); }
    void onScroll(const PointerEventData& d) override { note("scroll", d); }

  private:
    void note(const char* what, const PointerEventData& d) {
        trace_.push_back(tag_ + " " + what + " " + std::to_string(d.pointerId) +
                         (d.cancelled ? " cancelled" : ""));
    }
    Trace& trace_;
    std::string tag_;
};

// Screen points are world points here unless a test converts them; a is a box around (100, 100),
// b one around (300, 100), both on the layer "map".
struct PointerFixture : test::EngineFixture {
    // Members are built in this order: events needs input and world, and the two objects come
    // last.
    PhysicsWorld world{scene};
    TouchInput input{engine};
    // The order of this list is the order of the search: npc is asked before map.
    PointerEvents events{input, world, {"npc", "map"}};
    const TargetSize target{540, 960};
    GameObject* a = place("a", {100, 100}, "map");
    GameObject* b = place("b", {300, 100}, "map");

    // The box is 100 wide and centred on the point, so a covers x 50..150 and b covers x 250..350,
    // both at y 50..150. The gap between them belongs to nothing.
    GameObject* place(const char* name, Vec2 at, const char* layer) {
        GameObject* o = scene.create(name);
        o->setLayer(layer);
        o->setLocalPosition({at.x, at.y, 0});
        o->addComponent<BoxCollider>(Vec2{100, 100});
        o->addComponent<Listener>(trace, name);
        return o;
    }
    Trace take() {
        Trace t = std::move(trace);
        // A moved-from container has no guaranteed content, so it is emptied explicitly before
        // more events are noted.
        trace.clear();
        return t;
    }
};

// Exactly 10 pixels still counts as a click. The distance is measured in a straight line: (6, 8)
// is 10 long and clicks, (7, 8) is about 10.6 and drags, although neither part alone exceeds 10.
TEST_F(PointerFixture, ReleaseWithinTenPixelsIsAClickBeyondItADrag) {
    struct Case {
        int dx, dy;
        Trace expected;
    };
    const Case cases[] = {
        {0, 0, {"a down 0", "a up 0", "a click 0"}},
        {10, 0, {"a down 0", "a up 0", "a click 0"}},
        {6, 8, {"a down 0", "a up 0", "a click 0"}},  // 10 px on the diagonal
        {11, 0, {"a down 0", "a begin 0", "a drag 0", "a up 0", "a end 0"}},
        {7, 8, {"a down 0", "a begin 0", "a drag 0", "a up 0", "a end 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // All the end points stay inside a, so only the distance can make the difference between
        // click and drag.
        synthetic::mouseButtonDown(MouseButton::Left, 90, 90);
        frame();
        synthetic::pointerMove(90.0f + c.dx, 90.0f + c.dy);
        frame();
        synthetic::mouseButtonUp(MouseButton::Left, 90.0f + c.dx, 90.0f + c.dy);
        frame();
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(PointerFixture, ADragThatComesBackIsStillADrag) {
    // The trace shows this finger as pointer 0, so ids are handed out from zero and do not repeat
    // the finger's own number. The second touch below gets 0 again once the first is released.
    synthetic::fingerDown(3, 90, 90, target);
    synthetic::fingerMove(3, 130, 90, target);
    synthetic::fingerMove(3, 90, 90, target);
    synthetic::fingerUp(3, 90, 90, target);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0", "a begin 0", "a drag 0", "a drag 0", "a up 0", "a end 0"}));
    // A release far from the press with no move before it drags there first.
    synthetic::fingerDown(3, 90, 90, target);
    synthetic::fingerUp(3, 120, 90, target);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0", "a begin 0", "a drag 0", "a up 0", "a end 0"}));
}

TEST_F(PointerFixture, ThePressedObjectKeepsThePointerWhereverItGoes) {
    synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
    // The pointer is now over b, yet b gets no event at all: moves and the release go to the
    // object that was pressed.
    synthetic::pointerMove(300, 100);  // over b
    frame();
    EXPECT_EQ(events.pressed(0), a->handle());
    EXPECT_TRUE(events.dragging(0));
    synthetic::mouseButtonUp(MouseButton::Left, 300, 100);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0", "a begin 0", "a drag 0", "a up 0", "a end 0"}));
    EXPECT_TRUE(events.pressed(0).isNone());

    // Something that appears over the press takes no part in it, and the press is no click.
    synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
    frame();
    // The release finds npc on top while the press belongs to a. The up still goes to a, but a
    // click needs both to land on the same object.
    place("npc", {100, 100}, "npc");
    synthetic::mouseButtonUp(MouseButton::Left, 100, 100);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0", "a up 0"}));
}

TEST_F(PointerFixture, EveryFingerHasItsOwnPress) {
    synthetic::fingerDown(1, 100, 100, target);
    synthetic::fingerMove(1, 140, 100, target);
    synthetic::fingerDown(2, 300, 100, target);
    synthetic::fingerUp(2, 300, 100, target);
    // The release is 10 pixels beyond the last move, which produces the extra drag before the up.
    // The second finger's complete tap in between leaves the first finger's drag untouched.
    synthetic::fingerUp(1, 150, 100, target);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0", "a begin 0", "a drag 0", "b down 1", "b up 1", "b click 1",
                             "a drag 0", "a up 0", "a end 0"}));
}

TEST_F(PointerFixture, ALostPointerGetsItsEndDragSoTheNextTapIsNotBlocked) {
    struct Loss {
        const char* name;
        std::function<void(PointerFixture&)> lose;
    };
    const Loss losses[] = {
        {"focus lost", [](PointerFixture&) { synthetic::focusLost(); }},
        {"window left", [](PointerFixture&) { synthetic::windowLeave(); }},
        {"minimised",
         [](PointerFixture& f) {
             // A frame has to pass while minimised, so that the loss is seen before the window
             // returns. The pause below works the same way.
             synthetic::minimise();
             f.frame();
             synthetic::restore();
         }},
        {"paused by the game",
         [](PointerFixture& f) {
             f.engine.pause();
             f.frame();
             f.engine.resume();
         }},
        {"target deactivated", [](PointerFixture& f) { f.a->setActive(false); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
        synthetic::pointerMove(130, 100);
        frame();
        ASSERT_EQ(take(), (Trace{"a down 0", "a begin 0", "a drag 0"}));
        loss.lose(*this);
        // A move after the loss must not continue the drag, so no further drag line may appear.
        synthetic::pointerMove(140, 100);
        frame();
        // A cancelled drag ends before its up, the reverse of a normal release, where the up comes
        // first. A deactivated target is still told.
        EXPECT_EQ(take(), (Trace{"a end 0 cancelled", "a up 0 cancelled"}));
        // Only the last case switches a off, but the tap below needs it active in every round.
        a->setActive(true);
        // The real release arrives late and belongs to nothing; the next tap is a tap.
        synthetic::mouseButtonUp(MouseButton::Left, 140, 100);
        synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
        synthetic::mouseButtonUp(MouseButton::Left, 100, 100);
        frame();
        EXPECT_EQ(take(), (Trace{"a down 0", "a up 0", "a click 0"}));
    }
}

TEST_F(PointerFixture, DestroyedTargetsAreDroppedAndNothingIsDeliveredToThem) {
    synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
    frame();
    // Unlike a deactivated target, a destroyed one gets no cancelled end or up: its press is
    // simply forgotten.
    scene.destroy(a);
    synthetic::pointerMove(150, 100);
    synthetic::mouseButtonUp(MouseButton::Left, 150, 100);
    frame();
    EXPECT_EQ(take(), (Trace{"a down 0"}));
}

TEST_F(PointerFixture, LayersAreAskedInOrderAndTheFirstHitDecides) {
    // It lies exactly over a and was created later, so winning here shows that layer order
    // outranks creation order.
    GameObject* npc = place("npc", {100, 100}, "npc");
    synthetic::mouseButtonDown(MouseButton::Left, 100, 100);
    synthetic::mouseButtonUp(MouseButton::Left, 100, 100);
    frame();
    EXPECT_EQ(take(), (Trace{"npc down 0", "npc up 0", "npc click 0"}));

    // A hit object without a listener hands the events to its nearest parent with one, and
    // covers what lies beneath when there is none.
    GameObject* part = scene.create("part", npc);
    part->setLayer("npc");
    part->setLocalPosition({-100, 0, 0});  // at (0, 100), clear of a
    part->addComponent<CircleCollider>(10.0f);
    // With neither a listener nor a parent, the rock swallows the second tap: b beneath it hears
    // nothing, and the trace holds only the tap on the part.
    GameObject* rock = scene.create("rock");
    rock->setLayer("npc");
    rock->setLocalPosition({300, 100, 0});  // over b
    rock->addComponent<CircleCollider>(10.0f);
    world.syncTransforms();
    synthetic::mouseButtonDown(MouseButton::Left, 0, 100);
    synthetic::mouseButtonUp(MouseButton::Left, 0, 100);
    synthetic::mouseButtonDown(MouseButton::Left, 300, 100);
    synthetic::mouseButtonUp(MouseButton::Left, 300, 100);
    frame();
    EXPECT_EQ(take(), (Trace{"npc down 0", "npc up 0", "npc click 0"}));
}

TEST_F(PointerFixture, ScrollGoesToWhatIsUnderTheMouseAndOtherButtonsHaveTheirIds) {
    // The wheel call carries no position, so the last mouse move decides who receives the scroll.
    synthetic::pointerMove(300, 100);
    synthetic::wheel(-1);
    synthetic::mouseButtonDown(MouseButton::Right, 300, 100);
    synthetic::mouseButtonUp(MouseButton::Right, 300, 100);
    synthetic::pointerMove(500, 500);
    synthetic::wheel(1);  // over nothing
    frame();
    // The numbers are pointer ids, not wheel amounts: -1 marks the scroll and -2 the right button.
    EXPECT_EQ(take(), (Trace{"b scroll -1", "b down -2", "b up -2", "b click -2"}));
}

TEST_F(PointerFixture, ScreenPointsGoThroughTheConversion) {
    // The world seen at half size, moved right by 100: screen (400, 200) is world (300, 100).
    events.setScreenToWorld([](Vec2 s) { return Vec2{s.x / 2 + 100, s.y / 2}; });
    // Taken as a world point without conversion, (400, 200) would lie outside both boxes.
    synthetic::mouseButtonDown(MouseButton::Left, 400, 200);
    synthetic::mouseButtonUp(MouseButton::Left, 400, 200);
    frame();
    EXPECT_EQ(take(), (Trace{"b down 0", "b up 0", "b click 0"}));
}

TEST_F(PointerFixture, PressesTheInterfaceClaimsNeverReachTheWorld) {
    // The claim is decided at the press, at x 300. The finger then moves to x 100, outside the
    // claimed area and over a, but stays claimed to the end. The wheel at x 300 is held back as
    // well.
    input.setClaim([](Vec2 p) { return p.x > 250; });
    synthetic::fingerDown(1, 300, 100, target);
    synthetic::fingerMove(1, 100, 100, target);  // moving onto a does not hand the touch over
    synthetic::fingerUp(1, 100, 100, target);
    synthetic::pointerMove(300, 100);
    synthetic::wheel(1);
    frame();
    EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace vh
