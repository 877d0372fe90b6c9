#pragma once
// The order in which the map searches walk a square ring of cells (all cells at Chebyshev
// distance r from a centre). The searches differ only in how they walk the side columns.
#include "values/point.h"

namespace vh {

enum class RingWalk {
    // Placement searches: top and bottom rows, then the columns without their corners, right
    // before left.
    Placement,
    // Obstacle searches: the rows, then the whole columns (corners again), right before left.
    Obstacle,
    // Battery searches: the rows, then the columns from one above the bottom corner up to the top
    // corner, right before left.
    Warehouse,
    // Building searches: the rows, then the whole columns, left before right.
    Building,
};

// Calls test(cell) in the walk's order until it returns true; returns whether it did. r = 0 tests
// the centre alone.
template <class F>
bool walkRing(Point c, int r, RingWalk walk, F&& test) {
    if (r <= 0) return test(c);
    for (int i = c.x - r; i <= c.x + r; ++i) {
        if (test(Point(i, c.y + r))) return true;
        if (test(Point(i, c.y - r))) return true;
    }
    int from = c.y - r;
    int to = c.y + r;
    if (walk == RingWalk::Placement) {
        ++from;
        --to;
    } else if (walk == RingWalk::Warehouse) {
        ++from;
    }
    for (int j = from; j <= to; ++j) {
        const Point first = walk == RingWalk::Building ? Point(c.x - r, j) : Point(c.x + r, j);
        const Point second = walk == RingWalk::Building ? Point(c.x + r, j) : Point(c.x - r, j);
        if (test(first)) return true;
        if (test(second)) return true;
    }
    return false;
}

}  // namespace vh
