// Scroll views: the content follows drags one to one, glides on and stops, springs back inside its
// bounds, takes wheel steps without leaving them, reports and takes normalised positions (also
// when it is shorter than its viewport), snaps rows into sight after a layout pass, clips hits to
// the viewport, and clones empty.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"
#include "input_fixture.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/layout.h"
#include "ui/rect.h"
#include "ui/scroll.h"

namespace vh {
namespace {

// Exercises a ScrollView through two fixtures: ScrollScene calls its drag, wheel, snap and
// position methods directly and advances time with step(), while ScrollInput sends synthetic mouse
// events and runs whole frames. Both build 15 rows of 200, so the content is 3000 tall in a 1000
// viewport, and its anchored y runs from 0 at the top to 2000 at the bottom. The normalised
// vertical position runs the other way, from 1 at the top to 0 at the bottom. Many tests are
// tables of cases that build a fresh scene for each case, so no movement carries over.
constexpr float kRowHeight = 200;
constexpr float kViewHeight = 1000;
constexpr float kViewWidth = 800;

// Draws nothing, but being a Graphic it can still be the target of a raycast, which is what the
// clipping tests need from a row.
class Row : public Graphic {
  public:
    void draw(RenderContext&) override {}
};

// A vertical scroll view of 800 x 1000 canvas units in the middle of a canvas, with `rows` rows of
// 200 stacked from the content's top (content 200 * rows tall). Physics is stepped by hand.
struct ScrollScene {
    // Members are built in this order and destroyed in reverse: the engine is created while the
    // platform exists, and scene is a reference into the engine, so neither may move above what it
    // depends on.
    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    Scene& scene = engine.scene();
    Canvas* canvas;
    ScrollView* view;
    RectTransform* content;
    std::vector<GameObject*> rows;

    // Rows and content height are set by hand, so tests can read positions without running a
    // layout pass first. With 15 rows the height is 3000; with 0 the content starts empty and the
    // test sizes or fills it itself.
    explicit ScrollScene(int rowCount = 15) {
        GameObject* root = scene.create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
        GameObject* panel = scene.create("Panel", root);
        rectOf(*panel).place({0.5f, 0.5f}, {kViewWidth, kViewHeight});
        view = buildVerticalScrollView(*scene.create("List", panel));
        // This copy of the pointer outlives the view's own link: after setContent(nullptr) the
        // scene can still read where the content stands.
        content = view->content();
        for (int i = 0; i < rowCount; ++i) addRow();
        content->setSizeDelta({0, kRowHeight * static_cast<float>(rowCount)});
    }
    // Anchors the row at the top centre of the content and offsets it by the number of rows
    // already there, so row 7 starts 1400 below the top. The name and the offset both read
    // rows.size(), so the push has to come after them.
    GameObject* addRow() {
        GameObject* row = scene.create("Row" + std::to_string(rows.size()), &content->gameObject());
        rectOf(*row).place({0.5f, 1}, {700, kRowHeight}, {0, -kRowHeight * static_cast<float>(rows.size())});
        row->addComponent<Row>();
        rows.push_back(row);
        return row;
    }
    // Grows as the content moves up, that is, as the list scrolls down.
    float y() const { return content->anchoredPosition().y; }
    // The viewport's centre in canvas units.
    Vec2 centre() const { return view->viewport()->worldBounds().center(); }
    // Leaves the drag open and steps no time: a test that wants the release calls endDrag itself,
    // and one that wants motion calls step. The centre can be read twice because the viewport
    // stays put while the content moves.
    void drag(Vec2 by) {
        view->beginDrag(centre());
        view->dragTo(centre() + by);
    }
    // At the default 0.02 seconds a step, 50 steps make one second.
    void steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) view->step(dt);
    }
};

TEST(ScrollDrag, TheContentFollowsThePointerWithinWhatItsMovementAllows) {
    // Content 3000 tall in a 1000 viewport, resting at its top (anchored y 0). Pulling down at
    // the top edge is past the bounds.
    const float damped = -(1 - 1 / (300 * 0.55f / kViewHeight + 1)) * kViewHeight;
    // For the damped case the pull of 300 gives 300 * 0.55 / 1000 = 0.165, then 1 - 1 / 1.165 =
    // 0.1416, so the content moves only about 141.6 units past the edge instead of 300. The other
    // cases follow from the bounds 0 to 2000: a pull of 2500 clamps to 2000, and the free view
    // takes the full -300.
    struct Case {
        const char* what;
        ScrollView::MovementType type;
        Vec2 by;
        float y;
    } cases[] = {
        {"up inside the bounds, one to one", ScrollView::MovementType::Elastic, {0, 300}, 300},
        {"sideways part ignored by a vertical view", ScrollView::MovementType::Elastic, {250, 300}, 300},
        {"past the top edge, damped", ScrollView::MovementType::Elastic, {0, -300}, damped},
        {"past the top edge, clamped", ScrollView::MovementType::Clamped, {0, -300}, 0},
        {"past the bottom edge, clamped", ScrollView::MovementType::Clamped, {0, 2500}, 2000},
        {"past the top edge, free", ScrollView::MovementType::Unrestricted, {0, -300}, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s;
        s.view->setMovementType(c.type);
        // No step follows, so the position checked is what dragTo itself applied, before any
        // spring could act on it.
        s.drag(c.by);
        EXPECT_NEAR(s.y(), c.y, 0.01f);
        EXPECT_FLOAT_EQ(s.content->anchoredPosition().x, 0);
    }
}

// With the content 1200 wider than the viewport and 2000 taller, both parts of the drag end inside
// the bounds, so neither is damped and each axis must match the pointer exactly.
TEST(ScrollDrag, AFreeViewMovesOnBothAxes) {
    ScrollScene s;
    s.view->setHorizontal(true);
    s.content->setSizeDelta({1200, 3000});  // 2000 wide over the 800 viewport
    s.drag({-300, 400});
    EXPECT_NEAR(s.content->anchoredPosition().x, -300, 0.01f);
    EXPECT_NEAR(s.y(), 400, 0.01f);
}

TEST(ScrollInertia, AThrowGlidesOnSlowsByTheRateEverySecondAndStops) {
    ScrollScene s(60);  // 12000 tall: room to glide
    s.content->setSizeDelta({0, 12000});
    s.view->beginDrag(s.centre());
    // dragTo takes where the pointer is, not how far it moved since the last call, so each target
    // is measured from the start of the drag. A step after each one gives the view the elapsed
    // time it needs to work out a speed.
    for (int i = 1; i <= 15; ++i) {  // 20 units a frame: 1000 units a second
        s.view->dragTo(s.centre() + Vec2{0, 20.0f * static_cast<float>(i)});
        s.view->step(0.02f);
    }
    s.view->endDrag();
    // Read right after the release, before any glide has slowed it. The measured speed may lag a
    // little behind the pointer's 1000, hence the lower limit of 900, but it must not exceed it.
    const float thrown = s.view->velocity().y;
    EXPECT_GT(thrown, 900);
    EXPECT_LE(thrown, 1000.01f);

    const float released = s.y();
    // After exactly one second the speed should have been multiplied by the deceleration rate
    // once, whatever the number of frames in that second.
    s.steps(50);  // one second
    EXPECT_NEAR(s.view->velocity().y, thrown * ScrollView::kDefaultDecelerationRate, thrown * 0.01f);
    EXPECT_GT(s.y(), released + 300);

    // Ten more seconds. Multiplying by a rate alone would only approach zero, so the exact
    // comparison below checks that the view cuts a small remaining speed off, and the ten steps
    // after it that the content then stands completely still.
    s.steps(500);
    EXPECT_EQ(s.view->velocity().y, 0);
    const float rest = s.y();
    s.steps(10);
    EXPECT_EQ(s.y(), rest);
    // What a speed v decaying at rate r covers: v / ln(1 / r), give or take the frames.
    EXPECT_NEAR(rest - released, thrown / std::log(1 / ScrollView::kDefaultDecelerationRate), 25);
}

// The pointer moves 40 units every 0.02 seconds, which is 2000 units a second, so a release that
// kept that speed would fail the limit of 10 by far.
TEST(ScrollInertia, OnlyTheLastFramesCountAndNoInertiaMeansNoGlide) {
    struct Case {
        const char* what;
        bool inertia;
        int stillFrames;  // frames the pointer rests before the release
        float maxSpeed;
    } cases[] = {
        {"fast, then held still", true, 25, 10},
        {"inertia off", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s;
        s.view->setInertia(c.inertia);
        s.view->beginDrag(s.centre());
        Vec2 at = s.centre();
        for (int i = 0; i < 10; ++i) {
            at = at + Vec2{0, 40};
            s.view->dragTo(at);
            s.view->step(0.02f);
        }
        // The drag is still open here: time passes without a dragTo, for half a second in the
        // first case, and the speed has to die down before endDrag reads it.
        for (int i = 0; i < c.stillFrames; ++i) s.view->step(0.02f);
        s.view->endDrag();
        EXPECT_LE(std::fabs(s.view->velocity().y), c.maxSpeed);
        const float released = s.y();
        s.steps(50);
        // maxSpeed doubles as the distance allowed in the following second, since a glide that
        // starts at 10 units a second and slows cannot cover more than 10. With inertia off it is
        // 0, so the content may not move at all.
        EXPECT_NEAR(s.y(), released, c.maxSpeed);
    }
}

// The pulls go 300 past the top and 400 past the bottom, but the view damps them, so the start of
// the spring is measured from where the content really ended up.
TEST(ScrollElasticity, ContentPulledPastAnEdgeSpringsBackWithoutOvershoot) {
    struct Case {
        const char* what;
        float pull;
        float edge;
    } cases[] = {
        {"past the top", -300, 0},
        {"past the bottom", 2400, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s;
        s.drag({0, c.pull});
        s.view->endDrag();
        const float start = std::fabs(s.y() - c.edge);
        // Guards the checks below: content that hardly left the bounds would pass them without any
        // spring.
        ASSERT_GT(start, 50);
        s.view->step(0.02f);
        EXPECT_GT(std::fabs(s.y() - c.edge), start * 0.5f) << "one frame does not jump back";
        float worst = 0;  // the largest step beyond the edge on the far side
        for (int i = 0; i < 25; ++i) {
            s.view->step(0.02f);
            // Overshoot has opposite signs at the two ends. Content pulled past the top has a
            // negative y, so anything above 0 is too far; content pulled past the bottom is above
            // 2000, so anything below 2000 is.
            worst = std::max(worst, c.pull < 0 ? s.y() - c.edge : c.edge - s.y());
        }
        EXPECT_LE(worst, 0.001f);
        EXPECT_NEAR(s.y(), c.edge, 0.001f);  // half a second: back on the edge
        EXPECT_EQ(s.view->velocity().y, 0);
    }
}

// The drag takes the content from 1900 to 1950 at 500 units a second, leaving 50 units to the
// edge, so the glide runs into the end. Four seconds later it must rest exactly on 2000 with no
// speed left.
TEST(ScrollElasticity, AThrowAgainstTheEndStopsInsideTheBounds) {
    ScrollScene s;
    s.content->setAnchoredPosition({0, 1900});
    s.view->beginDrag(s.centre());
    for (int i = 1; i <= 5; ++i) {
        s.view->dragTo(s.centre() + Vec2{0, 10.0f * static_cast<float>(i)});
        s.view->step(0.02f);
    }
    s.view->endDrag();
    s.steps(200);
    EXPECT_FLOAT_EQ(s.y(), 2000);
    EXPECT_EQ(s.view->velocity().y, 0);
}

// One step is worth 100 units, and a positive count lowers y: 500 with 2 steps gives 300. Starting
// at 1850, 3 steps down would reach 2150, which is held at 2000.
TEST(ScrollWheel, AStepMovesAFixedDistanceAndNeverPastAnEdge) {
    struct Case {
        const char* what;
        float start;
        float steps;
        float y;
    } cases[] = {
        {"towards the user scrolls down the list", 0, -1, 100},
        {"away from the user scrolls up", 500, 2, 300},
        {"at the top, away stays", 0, 1, 0},
        {"near the bottom, clamped", 1850, -3, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s;
        s.content->setAnchoredPosition({0, c.start});
        s.view->scrollSteps(c.steps);
        EXPECT_FLOAT_EQ(s.y(), c.y);
        // The view is elastic by default, so content left even slightly out of bounds, or with
        // some speed, would drift during these steps.
        s.steps(30);
        EXPECT_FLOAT_EQ(s.y(), c.y) << "a wheel step leaves nothing to spring back";
    }
}

// With the vertical axis off, a positive step goes to x and moves the content right by the same
// 100 units, from -500 to -400. The content is still taller than the viewport, so y staying at 0
// shows that the switch matters and not a lack of room.
TEST(ScrollWheel, ARowOnlyViewTakesTheWheelSideways) {
    ScrollScene s;
    s.view->setVertical(false);
    s.view->setHorizontal(true);
    s.content->setSizeDelta({1200, 3000});
    s.content->setAnchoredPosition({-500, 0});
    s.view->scrollSteps(1);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().x, -400);
    EXPECT_FLOAT_EQ(s.y(), 0);
}

// The content has 2000 units to travel, so a position v puts y at (1 - v) * 2000; 0.25 gives 1500.
// The values jump back and forth so that each one is reached from a different place.
TEST(ScrollPosition, NormalisedPositionsRoundTripAndMatchTheContentPlace) {
    ScrollScene s;
    EXPECT_FLOAT_EQ(s.view->verticalNormalizedPosition(), 1) << "resting at the top";
    for (float v : {0.0f, 0.25f, 0.5f, 1.0f, 0.75f}) {
        s.view->setVerticalNormalizedPosition(v);
        EXPECT_NEAR(s.y(), (1 - v) * 2000, 0.01f) << v;
        EXPECT_NEAR(s.view->verticalNormalizedPosition(), v, 1e-5f) << v;
    }
    // Horizontally 0 is the left edge.
    s.content->setSizeDelta({1200, 3000});
    s.view->setHorizontalNormalizedPosition(0);
    EXPECT_NEAR(s.content->worldBounds().x, s.view->viewport()->worldBounds().x, 0.01f);
    // Sets both axes in one call: 1 across brings the right edges of content and viewport
    // together, and 0.5 down is the middle.
    s.view->setNormalizedPosition({1, 0.5f});
    EXPECT_NEAR(s.content->worldBounds().max().x, s.view->viewport()->worldBounds().max().x, 0.01f);
    EXPECT_NEAR(s.view->normalizedPosition().x, 1, 1e-5f);
    EXPECT_NEAR(s.view->normalizedPosition().y, 0.5f, 1e-5f);
}

// There is nothing to scroll when the content is no taller than the viewport, so the position
// formula would divide by zero or by a negative range. The view has to answer with a plain 0 or 1,
// and setting a position must leave the content where it was.
TEST(ScrollPosition, ContentThatFitsReportsAnEndAndIgnoresPositions) {
    struct Case {
        const char* what;
        float height;
    } cases[] = {{"shorter than the viewport", 600}, {"as tall as the viewport", kViewHeight}, {"empty", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s(0);
        s.content->setSizeDelta({0, c.height});
        const float before = s.y();
        for (float v : {0.0f, 0.3f, 1.0f}) {
            s.view->setVerticalNormalizedPosition(v);
            const float got = s.view->verticalNormalizedPosition();
            EXPECT_FALSE(std::isnan(got));
            EXPECT_TRUE(got == 0 || got == 1) << got;
            EXPECT_EQ(s.y(), before);
        }
        // Such content can still be pulled while the finger is down; 30 steps after the release it
        // must be back where it started.
        s.drag({0, 300});
        s.view->endDrag();
        s.steps(30);
        EXPECT_NEAR(s.y(), before, 0.001f) << "springs back to where it rests";
    }
    ScrollScene s(0);
    s.content->setSizeDelta({0, 600});
    EXPECT_EQ(s.view->verticalNormalizedPosition(), 1) << "a short column pinned to the top";
}

// The view is sent to the top between saving and restoring, so the restored value has to move the
// content and cannot match by simply never having changed.
TEST(ScrollPosition, ALocalYRestoredFromASaveGivesBackTheSamePosition) {
    ScrollScene s;
    s.view->setVerticalNormalizedPosition(0.25f);
    const float saved = s.view->contentLocalY();
    s.view->setVerticalNormalizedPosition(1);
    s.view->setContentLocalY(saved);
    EXPECT_FLOAT_EQ(s.view->contentLocalY(), saved);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 0.25f, 1e-5f);
    s.canvas->updateLayout();  // the layout pass keeps it
    EXPECT_FLOAT_EQ(s.view->contentLocalY(), saved);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 0.25f, 1e-5f);
}

// A NaN or infinite value is refused with one error each, and the content stays at 1000, the
// middle set before the capture began.
TEST(ScrollPosition, BadValuesAndAMissingContentAreLoggedAndChangeNothing) {
    ScrollScene s;
    s.view->setVerticalNormalizedPosition(0.5f);
    LogCapture log;
    s.view->setVerticalNormalizedPosition(std::nanf(""));
    s.view->setContentLocalY(INFINITY);
    EXPECT_FLOAT_EQ(s.y(), 1000);
    EXPECT_EQ(log.count(LogLevel::Error), 2);

    // With no content to move, the calls are refused and logged, and the position reads 0. The
    // error count runs on from the 2 above, so this group accounts for 3 more. The content's
    // rectangle itself stays untouched at 1000.
    s.view->setContent(nullptr);
    s.view->setNormalizedPosition({0, 0});
    s.view->snapTo(*s.rows[3]);
    EXPECT_EQ(s.view->verticalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(s.y(), 1000);
    EXPECT_EQ(log.count(LogLevel::Error), 5);
}

TEST(ScrollEvents, ListenersHearEveryMoveOnceAndOnlyMoves) {
    ScrollScene s;
    std::vector<float> heard;
    const int id = s.view->addValueChangedListener([&](Vec2 p) { heard.push_back(p.y); });

    s.view->setVerticalNormalizedPosition(0.5f);
    s.view->setVerticalNormalizedPosition(0.5f);  // no move
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 0.5f, 1e-5f);

    heard.clear();
    // From y 1000 the drag goes to 1200, which reads as 1 - 1200 / 2000 = 0.4. The drag and the
    // step after it must together give one call, not one each.
    s.drag({0, 200});
    s.view->step(0.02f);
    ASSERT_EQ(heard.size(), 1u) << "the drag's move, once";
    EXPECT_NEAR(heard[0], 0.4f, 1e-5f);

    // A glide is heard every frame it moves, and not at all once it stands.
    for (int i = 1; i <= 5; ++i) {
        // The drag begun above is still open, so the offsets continue from its 200 and go up to
        // 300; starting again from 20 would pull the list back.
        s.view->dragTo(s.centre() + Vec2{0, 200 + 20.0f * static_cast<float>(i)});
        s.view->step(0.02f);
    }
    s.view->endDrag();
    // Drops the calls made while dragging, so that the count covers only the glide.
    heard.clear();
    int moving = 0;
    for (int i = 0; i < 400; ++i) {
        const float before = s.y();
        s.view->step(0.02f);
        if (s.y() != before) ++moving;
    }
    // Without this lower limit a list that never glided would match zero calls with zero moves and
    // pass.
    EXPECT_GT(moving, 10);
    EXPECT_EQ(static_cast<int>(heard.size()), moving);

    // A rectangle moved from outside is heard at the next step.
    heard.clear();
    // Goes round the view and changes the rectangle directly. The view has no way to report this
    // at once; it notices the changed position when it steps.
    s.content->setAnchoredY(0);
    EXPECT_TRUE(heard.empty());
    s.view->step(0.02f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FLOAT_EQ(heard[0], 1);

    s.view->removeValueChangedListener(id);
    s.view->setVerticalNormalizedPosition(0);
    EXPECT_EQ(heard.size(), 1u);
}

// Centring lines up the two middles: row 7 needs 1500 - 500 = 1000. Start alignment needs the
// row's own top, 7 * 200 = 1400. Both results are then held within 0 to 2000, so row 14 ends at
// 2000 either way.
TEST(ScrollSnap, ARowIsBroughtIntoSightWithinTheContentBounds) {
    // Rows are 200 tall from the content's top; the viewport shows 1000.
    struct Case {
        int row;
        ScrollView::SnapAlign align;
        float y;
    } cases[] = {
        {7, ScrollView::SnapAlign::Center, 1000},   // centre -1500 to the viewport's centre -500
        {7, ScrollView::SnapAlign::Start, 1400},    // its top at the viewport's top
        {0, ScrollView::SnapAlign::Center, 0},      // would need -400: clamped to the top
        {14, ScrollView::SnapAlign::Center, 2000},  // would need 2400: clamped to the bottom
        {14, ScrollView::SnapAlign::Start, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ScrollScene s;
        // Starts away from every expected result, so no case passes without moving.
        s.content->setAnchoredY(600);
        s.view->snapTo(*s.rows[static_cast<size_t>(c.row)], c.align);
        EXPECT_NEAR(s.y(), c.y, 0.01f);
        // Whatever the alignment or the clamping, the whole row has to lie inside the viewport.
        const UiRect row = rectOf(*s.rows[static_cast<size_t>(c.row)]).worldBounds();
        const UiRect view = s.view->viewport()->worldBounds();
        EXPECT_GE(row.y, view.y - 0.01f);
        EXPECT_LE(row.y + row.height, view.y + view.height + 0.01f);
    }
}

TEST(ScrollSnap, RowsAddedThisFrameAreMeasuredAfterTheLayoutPass) {
    ScrollScene s(0);  // the builder's column and size fitter line the rows up
    std::vector<GameObject*> added;
    for (int i = 0; i < 12; ++i) {
        GameObject* row = s.scene.create("Added" + std::to_string(i), &s.content->gameObject());
        // Not placed yet: every row at the same spot, the content still empty.
        rectOf(*row).setSizeDelta({700, kRowHeight});
        added.push_back(row);
    }
    // No layout pass has been requested before this call, so snapTo has to bring the layout up to
    // date itself. Row 10 starts at 2000, but 12 rows are 2400 tall and allow only 1400; measured
    // too early, the empty content would have given no room to scroll.
    s.view->snapTo(*added[10], ScrollView::SnapAlign::Start);
    EXPECT_NEAR(s.y(), 1400, 0.01f) << "the content is 2400 tall once laid out";

    LogCapture log;
    GameObject* outside = s.scene.create("Elsewhere", &s.canvas->gameObject());
    rectOf(*outside);
    s.view->snapTo(*outside);
    EXPECT_TRUE(log.contains(LogLevel::Error, "snap target is not in the scroll content"));
    EXPECT_NEAR(s.y(), 1400, 0.01f);
}

TEST(ScrollClip, RowsOutsideTheViewportAreNotHit) {
    ScrollScene s;
    s.content->setAnchoredY(300);  // rows 1.5 to 6.5 show
    struct Case {
        int row;
        bool hit;
    } cases[] = {{0, false}, {1, true}, {4, true}, {6, true}, {7, false}, {12, false}};
    // The viewport shows depths 300 to 1300 of the content. Row 1 covers 200 to 400 and row 6
    // covers 1200 to 1400, so their centres lie exactly on the viewport's edges, where the answer
    // could go either way. They are probed 20 units from their visible ends instead, at depths 380
    // and 1220.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GameObject* row = s.rows[static_cast<size_t>(c.row)];
        const UiRect bounds = rectOf(*row).worldBounds();
        // A point well inside the row (the lower part of row 1, the upper of row 6, show).
        const Vec2 inside = c.row == 1   ? Vec2{bounds.center().x, bounds.y + 20}
                            : c.row == 6 ? Vec2{bounds.center().x, bounds.max().y - 20}
                                         : bounds.center();
        EXPECT_EQ(row->getComponent<Row>()->raycast(inside), c.hit);
    }
}

// The settings are changed first so that the copy can be told apart from a view built with other
// values, and the clone goes under a different parent of the same size.
TEST(ScrollClone, ACloneHasTheTemplatesPartsAndSettingsAndNoRows) {
    ScrollScene s;
    s.view->setMovementType(ScrollView::MovementType::Clamped);
    s.view->setElasticity(0.3f);
    s.view->setWheelStep(40);
    s.view->setInertia(false);
    s.view->setVerticalNormalizedPosition(1);
    GameObject* tab = s.scene.create("Tab2", &s.canvas->gameObject());
    rectOf(*tab).place({0.5f, 0.5f}, {kViewWidth, kViewHeight});

    ScrollView* copy = cloneScrollView(*s.view, tab);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject().parent(), tab);
    EXPECT_EQ(copy->gameObject().name(), "List");
    EXPECT_EQ(copy->movementType(), ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(copy->elasticity(), 0.3f);
    EXPECT_FLOAT_EQ(copy->wheelStep(), 40);
    EXPECT_FALSE(copy->inertia());
    EXPECT_FALSE(copy->horizontal());
    EXPECT_TRUE(copy->vertical());

    ASSERT_NE(copy->viewport(), nullptr);
    // The copy needs parts of its own: a shared viewport or content would make the two lists
    // scroll together.
    EXPECT_NE(copy->viewport(), s.view->viewport());
    EXPECT_EQ(copy->viewport()->gameObject().name(), scroll_names::kViewport);
    EXPECT_NE(copy->viewport()->gameObject().getComponent<RectMask>(), nullptr);
    EXPECT_NE(copy->viewport()->gameObject().getComponent<ScrollHitArea>(), nullptr);
    ASSERT_NE(copy->content(), nullptr);
    EXPECT_EQ(copy->content()->gameObject().parent(), &copy->viewport()->gameObject());
    EXPECT_EQ(copy->content()->gameObject().childCount(), 0u);
    EXPECT_EQ(copy->content()->anchorMin(), s.content->anchorMin());
    EXPECT_EQ(copy->content()->anchorMax(), s.content->anchorMax());
    EXPECT_EQ(copy->content()->pivot(), s.content->pivot());
    EXPECT_EQ(s.content->gameObject().childCount(), 15u) << "the template keeps its rows";

    EXPECT_NE(copy->content()->gameObject().getComponent<VerticalLayoutGroup>(), nullptr);
    EXPECT_NE(copy->content()->gameObject().getComponent<ContentSizeFitter>(), nullptr);

    // Rows of its own line up and grow its content as in the template.
    for (int i = 0; i < 10; ++i) {
        // The width of 10 is deliberately wrong, so the 800 found after the pass shows that the
        // copied layout group stretches its rows.
        rectOf(*s.scene.create("Offer", &copy->content()->gameObject())).setSizeDelta({10, kRowHeight});
    }
    s.canvas->updateLayout();
    EXPECT_NEAR(copy->content()->height(), 2000, 0.01f);
    EXPECT_NEAR(rectOf(*copy->content()->gameObject().child(0)).width(), kViewWidth, 0.01f);
    // Ten rows are 2000 tall, leaving 1000 to scroll, so the bottom is at y 1000. The template
    // staying at 0 shows that the two move independently.
    copy->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(copy->content()->anchoredPosition().y, 1000, 0.01f);
    EXPECT_NEAR(s.y(), 0, 0.01f);

    LogCapture log;
    // Added directly instead of through the builder, this view has no content, and cloning it
    // gives null and an error.
    ScrollView* bare = s.scene.create("Bare", tab)->addComponent<ScrollView>();
    EXPECT_EQ(cloneScrollView(*bare, tab), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "scroll view template has no content"));
}

TEST(ScrollTween, TheStoreTabGoesToTheTopAndAGrabStopsIt) {
    ScrollScene s;
    Tweens tweens;
    tweens.install(s.engine);
    s.view->setVerticalNormalizedPosition(0);
    s.view->tweenVerticalTo(tweens, 1, 0.2);
    // Twelve frames of 0.02 make 0.24 seconds, a little more than the tween's 0.2, so it has
    // finished.
    for (int i = 0; i < 12; ++i) s.engine.runFrame(0.02);
    EXPECT_NEAR(s.view->verticalNormalizedPosition(), 1, 1e-4f);
    EXPECT_NEAR(s.y(), 0, 0.05f);

    s.view->setVerticalNormalizedPosition(0);
    s.view->tweenVerticalTo(tweens, 1, 0.2);
    // Stops after 0.08 of the 0.2 seconds; the wide limits leave room for any easing curve while
    // still showing that the tween is under way.
    for (int i = 0; i < 4; ++i) s.engine.runFrame(0.02);
    const float midway = s.view->verticalNormalizedPosition();
    EXPECT_GT(midway, 0.05f);
    EXPECT_LT(midway, 0.95f);
    // The pointer never moves after this, so any change in the frames that follow, which are
    // enough to finish the tween, would come from a tween that kept running.
    s.view->beginDrag(s.centre());  // the player takes the list
    const float held = s.y();
    for (int i = 0; i < 12; ++i) s.engine.runFrame(0.02);
    EXPECT_FLOAT_EQ(s.y(), held);
    s.view->endDrag();
}

// Through the real input path: synthetic mouse events, frames, the interface's event system. The
// canvas is 1080 x 1920 on a 540 x 960 target, so a pixel is two canvas units.
struct ScrollInput : ::testing::Test, test::UiScene {
    ScrollView* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<GameObject*> rows;
    Button* button = nullptr;
    int clicks = 0;

    // Rows get a size but no place here. They all start on the same spot until the frame at the
    // end runs the layout pass, and screen points taken from them before that would be wrong.
    ScrollInput() {
        GameObject* panel = widget("Panel", &hud->gameObject(), {0, 0}, {kViewWidth, kViewHeight}, false);
        view = buildVerticalScrollView(*scene.create("List", panel));
        content = view->content();
        for (int i = 0; i < 15; ++i) {
            GameObject* row = scene.create("Row" + std::to_string(i), &content->gameObject());
            rectOf(*row).setSizeDelta({700, kRowHeight});
            row->addComponent<Row>();
            rows.push_back(row);
        }
        // The button sits on the same object as the row's graphic, so a press on row 2 can become
        // either a click or a drag of the list around it.
        button = rows[2]->addComponent<Button>();
        button->addListener([this] { ++clicks; });
        frame();  // the layout pass lines the rows up
    }
    float y() const { return content->anchoredPosition().y; }
    Vec2 screenOf(GameObject* o) { return at(o); }
};

TEST_F(ScrollInput, ADragMovesTheContentOneToOneAndAThrowGlidesToAStop) {
    ASSERT_NEAR(content->height(), 3000, 0.01f);
    const Vec2 p = screenOf(rows[3]);
    press(p);
    // The baseline is taken after the threshold has been crossed, so the 100 pixels that follow
    // can be compared exactly with the 200 units of movement.
    moveTo(p + Vec2{0, -20});  // past the threshold: the drag begins here
    const float begun = y();
    moveTo(p + Vec2{0, -120});
    EXPECT_NEAR(y() - begun, 200, 0.01f) << "100 pixels up move the content 200 units up";
    // Ends at -195, the same point as the release, so the release adds no jump of its own to the
    // throw.
    for (int i = 1; i <= 5; ++i) moveTo(p + Vec2{0, -120.0f - 15.0f * static_cast<float>(i)});
    release(p + Vec2{0, -195});
    const float released = y();
    EXPECT_GT(view->velocity().y, 500);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_GT(y(), released + 50) << "it glides on after the release";
    for (int i = 0; i < 400; ++i) frame();
    EXPECT_EQ(view->velocity().y, 0);
    EXPECT_GE(y(), 0);
    EXPECT_LE(y(), 2000);
}

TEST_F(ScrollInput, AWheelStepOverTheListMovesItAndOverNothingDoesNot) {
    const Vec2 over = screenOf(rows[1]);
    moveTo(over);
    synthetic::wheel(-1);
    frame();
    EXPECT_FLOAT_EQ(y(), ScrollView::kDefaultWheelStep);
    // Three steps up from one step down would go above the top by two.
    synthetic::wheel(3);  // back up: clamped at the top
    frame();
    EXPECT_FLOAT_EQ(y(), 0);
    // The list stands at the top and the wheel turns downwards, the direction in which it could
    // still move; turning up would prove nothing.
    moveTo({5, 5});  // the corner of the screen, outside the list
    synthetic::wheel(-1);
    frame();
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollInput, ADragBegunOnAButtonScrollsAndTheButtonDoesNotClick) {
    const Vec2 p = screenOf(rows[2]);
    press(p);
    EXPECT_TRUE(button->isPressed());
    moveTo(p + Vec2{0, -40});
    moveTo(p + Vec2{0, -90});
    EXPECT_FALSE(button->isPressed()) << "the drag took the press from the button";
    release(p + Vec2{0, -90});
    EXPECT_GT(y(), 100);
    EXPECT_EQ(clicks, 0);

    // Once the list stands again, a tap on the button clicks and moves nothing.
    for (int i = 0; i < 400; ++i) frame();
    // Back at the top, row 2 is in sight again. Its screen point is worked out afresh for the tap
    // because the drag had moved it.
    view->setVerticalNormalizedPosition(1);
    const float still = y();
    tapAt(screenOf(rows[2]));
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(y(), still);
}

TEST_F(ScrollInput, RowsScrolledOutOfTheViewportAreNotHitAndDoNotScroll) {
    // Rows 0 to 4 show; row 6 lies below the viewport, where the screen shows nothing of it.
    const Vec2 hidden = screenOf(rows[6]);
    // A visible row is checked first, to show that the raycast does find rows, before the hidden
    // one is expected to be missed.
    EXPECT_EQ(ui.raycast(screenOf(rows[1])), rows[1]->getComponent<Row>());
    Graphic* hit = ui.raycast(hidden);
    // Something else may lie at that point, so only a hit on row 6 itself is ruled out.
    EXPECT_TRUE(hit == nullptr || &hit->gameObject() != rows[6]);
    press(hidden);
    moveTo(hidden + Vec2{0, -100});
    release(hidden + Vec2{0, -100});
    EXPECT_FLOAT_EQ(y(), 0);
}

}  // namespace
}  // namespace vh
