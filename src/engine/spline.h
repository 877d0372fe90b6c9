#pragma once
// One segment of a uniform cubic B-spline through four control points, at u in [0, 1]. The
// segment starts at (p0 + 4 p1 + p2) / 6 and ends at (p1 + 4 p2 + p3) / 6, so consecutive segments
// of a control list (indices clamped by the caller at its ends) join smoothly.
#include <algorithm>

#include "values/vec.h"

namespace vh {

template <typename V>
V bsplineSegment(const V& p0, const V& p1, const V& p2, const V& p3, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float w0 = (1 - u) * (1 - u) * (1 - u) / 6.0f;
    const float w1 = (3 * u3 - 6 * u2 + 4) / 6.0f;
    const float w2 = (-3 * u3 + 3 * u2 + 3 * u + 1) / 6.0f;
    const float w3 = u3 / 6.0f;
    return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
}

}  // namespace vh
