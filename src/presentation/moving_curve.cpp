/*
 * Builds a smooth path between two positions from a heading at each end and samples it by a
 * fraction from 0 to 1. The constructor fills in missing headings, FillPath lays six to eight
 * control points, and Interpolate blends four neighbouring ones per sample. The end heading points
 * backwards, from the end towards where the curve comes from.
 */
#include "presentation/moving_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/spline.h"
#include "presentation/gizmo_lines.h"

namespace vh::presentation {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The unsigned angle in degrees between a and b; 0 when either has (almost) no length.
float angle(Vec2 a, Vec2 b) {
    const float lengths = length(a) * length(b);
    if (lengths < 1e-15f) return 0;
    // Rounding can push the ratio just past 1, where acos gives NaN.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian;
}

// The angle from a to b, positive counter-clockwise.
float signedAngle(Vec2 a, Vec2 b) {
    const float cross = a.x * b.y - a.y * b.x;
    return cross >= 0 ? angle(a, b) : -angle(a, b);
}

Vec3 at(Vec2 v) {
    return {v.x, v.y, 0};
}

}  // namespace

void CurveTest::FillPath(std::vector<Vec3>& checkpoints, Vec2 startPos, Vec2 startDir, Vec2 endPos,
                         Vec2 endDir) {
    checkpoints.clear();
    const Vec2 lead = startPos + startDir;  // the point the start heading leads to
    const Vec2 tail = endPos + endDir;      // the point the curve arrives from
    // Mirrors lead about startPos: a uniform cubic B-spline starts at (P0 + 4 P1 + P2) / 6, which
    // is then exactly startPos. The last three points do the same for endPos.
    checkpoints.push_back(at(startPos - startDir));
    checkpoints.push_back(at(startPos));
    const bool sharpStart = angle(startDir, tail - lead) > kSharpDegrees;
    // Which side to turn to is read from the two lead points as seen from the world's origin.
    const float side = signedAngle(lead, tail);
    checkpoints.push_back(at(lead));
    if (sharpStart) {
        // A quarter turn left for a positive side, else right: heading (1, 0) gives (0, 1) or (0,
        // -1).
        const Vec2 beside = side > 0 ? Vec2{-startDir.y, startDir.x} : Vec2{startDir.y, -startDir.x};
        checkpoints.push_back(at(startPos + beside));
    }
    if (angle(endDir, lead - tail) > kSharpDegrees) {
        const Vec2 beside = side <= 0 || endDir.y > 0 ? Vec2{endDir.y, -endDir.x} : Vec2{-endDir.y, endDir.x};
        checkpoints.push_back(at(endPos + beside));
    }
    checkpoints.push_back(at(tail));
    checkpoints.push_back(at(endPos));
    checkpoints.push_back(at(endPos - endDir));
}

Vec2 MovingCurve::GetDir(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const float l = length(d);
    return l > 0 ? d * (1.0f / l) : Vec2{};
}

MovingCurve::MovingCurve(Vec2 startPos, Vec2 startDir, Vec2 endPos, Vec2 endDir) {
    auto none = [](Vec2 v) { return v.x * v.x + v.y * v.y < kZeroHeadingSq; };
    if (none(startDir)) startDir = GetDir(startPos, endPos);
    // Runs from end to start, as the end heading points backwards. With equal positions a missing
    // heading stays zero.
    if (none(endDir)) endDir = GetDir(endPos, startPos);
    CurveTest::FillPath(_checkpoints, startPos, startDir, endPos, endDir);
}

Vec2 MovingCurve::Interpolate(float pos) const {
    const int n = static_cast<int>(_checkpoints.size());
    if (n == 0) return {};
    // Each span needs four points, so six points make three spans.
    const int spans = n - 3;
    if (spans <= 0) return _checkpoints.front().xy();
    // With three spans, pos 0.5 gives k = 1 and u = 0.5, blending points 1 to 4.
    const int k = static_cast<int>(std::floor(static_cast<float>(spans) * pos));
    const float u = (pos - static_cast<float>(k) / static_cast<float>(spans)) * static_cast<float>(spans);
    auto point = [&](int i) -> const Vec3& {
        // At pos 1, k + 3 equals n, one past the last point; the clamp repeats that point.
        return _checkpoints[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    return bsplineSegment(point(k), point(k + 1), point(k + 2), point(k + 3), u).xy();
}

void MovingCurve::OnDrawGizmos(GizmoLines& lines, Color color) const {
    Vec2 previous = Interpolate(0);
    for (int i = 1; i <= kGizmoSegments; ++i) {
        const Vec2 next = Interpolate(static_cast<float>(i) / kGizmoSegments);
        lines.addLine(previous, next, color);
        previous = next;
    }
}

}  // namespace vh::presentation
