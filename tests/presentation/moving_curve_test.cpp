// Curves between two poses: how many control points a turn needs and on which side they lie,
// that the curve runs from the start position to the end position, and its debug drawing.
#include <gtest/gtest.h>

#include <vector>

#include "presentation/gizmo_lines.h"
#include "presentation/moving_curve.h"

namespace vh::presentation {
namespace {

// Checks the curve as raw control points from FillPath, as a finished MovingCurve and as gizmo
// segments. In the table a plain path has six points, and an end whose heading points away from
// the other end adds one more. The end's heading is given looking back at the start, so {-1, 0} at
// the right-hand end is the plain case and {1, 0} the turn.
TEST(MovingCurve, TurningBackAtAnEndAddsThatEndsSidePointAndTheCurveJoinsThePoses) {
    const struct {
        const char* what;
        Vec2 startPos, startDir, endPos, endDir;
        size_t points;
        std::vector<Vec3> sidePoints;  // after the start's lead point, in order
    } cases[] = {
        {"heading straight at the end", {0, 0}, {1, 0}, {10, 0}, {-1, 0}, 6, {}},
        {"starting away from the end", {0, 0}, {-1, 0}, {10, 0}, {-1, 0}, 7, {{0, -1, 0}}},
        {"arriving from beyond the end", {0, 0}, {1, 0}, {10, 0}, {1, 0}, 7, {{10, -1, 0}}},
        {"both", {0, 0}, {-1, 0}, {10, 0}, {1, 0}, 8, {{0, -1, 0}, {10, 1, 0}}},
        {"slanted, well short of a turn", {2, 3}, {0.6f, 0.8f}, {8, 9}, {-0.8f, -0.6f}, 6, {}},
        {"turning back up the y axis", {0, 2}, {0, -1}, {0, 10}, {0, 1}, 8, {{-1, 2, 0}, {1, 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // FillPath must drop this leftover point: if it stayed, the first case would count 7
        // points instead of 6.
        std::vector<Vec3> points{{99, 99, 99}};
        CurveTest::FillPath(points, c.startPos, c.startDir, c.endPos, c.endDir);
        ASSERT_EQ(points.size(), c.points);
        // The poses are not the outermost points: of the 7 points in the second case, the start is
        // at index 1 and the end at index 5.
        EXPECT_EQ(points[1], Vec3(c.startPos.x, c.startPos.y, 0));
        EXPECT_EQ(points[points.size() - 2], Vec3(c.endPos.x, c.endPos.y, 0));
        // When both ends turn, points 3 and 4 are the side points, each one unit off its end and
        // on opposite sides of the line.
        for (size_t i = 0; i < c.sidePoints.size(); ++i) {
            EXPECT_NEAR(points[3 + i].x, c.sidePoints[i].x, 1e-6);
            EXPECT_NEAR(points[3 + i].y, c.sidePoints[i].y, 1e-6);
        }

        const MovingCurve curve(c.startPos, c.startDir, c.endPos, c.endDir);
        EXPECT_EQ(curve.checkpoints(), points);
        const Vec2 start = curve.Interpolate(0);
        const Vec2 end = curve.Interpolate(1);
        EXPECT_NEAR(start.x, c.startPos.x, 1e-5);
        EXPECT_NEAR(start.y, c.startPos.y, 1e-5);
        EXPECT_NEAR(end.x, c.endPos.x, 1e-5);
        EXPECT_NEAR(end.y, c.endPos.y, 1e-5);
    }
}

TEST(MovingCurve, AMissingHeadingPointsAtTheOtherEnd) {
    // The way from {1, 1} to {4, 5} is {3, 4} with length 5, which gives {0.6, 0.8} at the start
    // and its opposite at the end.
    const MovingCurve missing({1, 1}, {0, 0}, {4, 5}, {0, 0});
    const MovingCurve given({1, 1}, {0.6f, 0.8f}, {4, 5}, {-0.6f, -0.8f});
    EXPECT_EQ(missing.checkpoints(), given.checkpoints());
    // Both poses on one point: no heading to find, and no crash.
    const MovingCurve still({2, 2}, {0, 0}, {2, 2}, {0, 0});
    EXPECT_EQ(still.Interpolate(0.5f), Vec2(2, 2));
}

TEST(MovingCurve, ItsGizmoIsAHundredJoinedSegmentsFromStartToEnd) {
    const MovingCurve curve({0, 0}, {-1, 0}, {6, 2}, {0, 1});
    GizmoLines lines;
    curve.OnDrawGizmos(lines, Color{255, 0, 0, 255});
    const auto& s = lines.segments();
    ASSERT_EQ(s.size(), 100u);
    EXPECT_EQ(s.front().a, curve.Interpolate(0));
    EXPECT_EQ(s.back().b, curve.Interpolate(1));
    for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].a, s[i - 1].b);
    EXPECT_EQ(s[50].color, (Color{255, 0, 0, 255}));
}

}  // namespace
}  // namespace vh::presentation
