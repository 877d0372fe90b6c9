#pragma once
// Smooth paths from a start pose (position and heading) to an end pose as the control points of
// a uniform cubic B-spline, for the developer scenes that try out curved moves. The end heading
// points from the end position back towards the side the curve arrives from. The first and last
// control points lie outside the drawn curve; they make it start at the start position heading
// along the start heading and end at the end position.
#include <vector>

#include "engine/backend.h"
#include "values/vec.h"

namespace vh::presentation {

class GizmoLines;

struct CurveTest {
    // Beyond this angle (degrees) between a heading and the way to the other end's lead point the
    // curve turns back and gets a side point.
    static constexpr float kSharpDegrees = 135.0f;

    // Clears checkpoints and fills it with 6, 7 or 8 control points (z 0).
    static void FillPath(std::vector<Vec3>& checkpoints, Vec2 startPos, Vec2 startDir, Vec2 endPos,
                         Vec2 endDir);
};

class MovingCurve {
  public:
    static constexpr int kGizmoSegments = 100;
    // Headings shorter than this (squared) count as none.
    static constexpr float kZeroHeadingSq = 9.9999994e-11f;

    // A missing heading (zero) becomes the unit vector towards the other end.
    MovingCurve(Vec2 startPos, Vec2 startDir, Vec2 endPos, Vec2 endDir);

    // The unit vector from `from` towards `to`; zero when they coincide.
    static Vec2 GetDir(Vec2 from, Vec2 to);

    // The point at pos in [0, 1] along the curve: 0 the start position, 1 the end position.
    Vec2 Interpolate(float pos) const;
    // Adds the curve sampled at 0, 0.01 ... 1 to lines as kGizmoSegments segments in one colour.
    void OnDrawGizmos(GizmoLines& lines, Color color) const;

    const std::vector<Vec3>& checkpoints() const { return _checkpoints; }

  private:
    std::vector<Vec3> _checkpoints;
    float _length = 0;  // kept with the curve; nothing reads it yet
};

}  // namespace vh::presentation
