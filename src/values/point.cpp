/*
 * Integer grid arithmetic: division by components, the four neighbours of a cell, a whole-number
 * length and a step towards a target that relies on that length.
 */
#include "values/point.h"

#include <cmath>
#include <stdexcept>

namespace vh {

Point operator/(Point a, Point b) {
    // One zero component is enough to throw, before either division runs.
    if (b.x == 0 || b.y == 0) throw std::domain_error("point division by zero " + b.ToString());
    // In 64 bits, so that INT_MIN / -1 wraps instead of trapping.
    return {Point::wrap(int64_t{a.x} / b.x), Point::wrap(int64_t{a.y} / b.y)};
}

std::array<Point, 4> Point::getPositionFromDirections(Point pos) {
    return {pos + left, pos + up, pos + right, pos + down};
}

int Point::magnitudeZZZ() const {
    const int64_t sq = int64_t{x} * x + int64_t{y} * y;
    const double root = std::sqrt(static_cast<double>(sq));
    // The length is truncated, so (1, 1) gives 1; long diagonals can exceed an int and are capped.
    return root >= 2147483647.0 ? 2147483647 : static_cast<int>(root);
}

Point Point::MoveTowards(Point current, Point target, int maxDistanceDelta) {
    const Point d = target - current;
    const int n = d.magnitudeZZZ();
    // Returning on a zero length also keeps the division below from having a zero divisor.
    if (n == 0 || maxDistanceDelta >= n) return target;
    return current + (d / n) * maxDistanceDelta;
}

std::string Point::ToString() const {
    return "{" + std::to_string(x) + ", " + std::to_string(y) + "}";
}

}  // namespace vh
