/*
 * Checks grid points in wrapping integer arithmetic, the conversions between cells and world
 * positions, the order in which cells sort, and the text names of station ids. Most tests compare
 * a call with a literal result, several through a table walked by one loop whose failure message
 * names the row. The conversion tests also go from cell to vector and back, so both directions
 * must use the same vertical scale. No test leaves state behind, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "values/cell_position_utils.h"
#include "values/point.h"
#include "values/station_cell.h"

namespace vh {
namespace {

TEST(Point, Arithmetic) {
    struct Case {
        Point got, want;
    };
    // Division truncates toward zero on each axis, so (7, -9) / 2 is (3, -4) and not (3, -5). The
    // last row divides the smallest int by -1, whose true result does not fit an int, and expects
    // it to wrap back to itself.
    const Case cases[] = {
        {Point(1, 2) + Point(3, -4), Point(4, -2)},
        {Point(1, 2) - Point(3, -4), Point(-2, 6)},
        {Point(2, 3) * Point(4, -5), Point(8, -15)},
        {Point(2, 3) * 3, Point(6, 9)},
        {3 * Point(2, 3), Point(6, 9)},
        {Point(7, -9) / 2, Point(3, -4)},
        {Point(7, -9) / Point(-2, 3), Point(-3, -3)},
        {-Point(1, -2), Point(-1, 2)},
        {Point(1, 2).withX(5), Point(5, 2)},
        {Point(1, 2).withY(5), Point(1, 5)},
        {Point(1, 2).withAddedX(5), Point(6, 2)},
        {Point(1, 2).withAddedY(5), Point(1, 7)},
        {Point(1, 2).withAddedXY(-1, -2), Point::zero},
        // Overflow wraps.
        {Point::inf + Point(1, 0), Point(-2147483647 - 1, 2147483647)},
        {Point(-2147483647 - 1, 0) / Point(-1, 1), Point(-2147483647 - 1, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.got.ToString();
}

TEST(Point, DivisionByAZeroComponentThrows) {
    // Integer division by zero is undefined in C++, so the operators must throw instead. One zero
    // component is enough, as the y of the second divisor shows.
    EXPECT_THROW(Point(1, 1) / 0, std::domain_error);
    EXPECT_THROW(Point(1, 1) / Point(1, 0), std::domain_error);
}

TEST(Point, StaticsAndNeighbours) {
    // Code that indexes these arrays depends on their order. The neighbours of {5, 5} further down
    // follow the same order, each being the cell plus one direction.
    EXPECT_EQ(Point::directions,
              (std::array<Point, 4>{Point(-1, 0), Point(0, 1), Point(1, 0), Point(0, -1)}));
    EXPECT_EQ(Point::directions8[4], Point(-1, -1));
    EXPECT_EQ(Point::directions8[7], Point(-1, 1));
    EXPECT_EQ(Point::upVector, Point::up);
    EXPECT_EQ(Point::getPositionFromDirections({5, 5}),
              (std::array<Point, 4>{Point(4, 5), Point(5, 6), Point(6, 5), Point(5, 4)}));
    EXPECT_EQ(Point::inf.ToString(), "{2147483647, 2147483647}");
    EXPECT_EQ(Point(3, -2).ToString(), "{3, -2}");
    EXPECT_EQ(Point(3, 4).toVector2(), (Vec2{3, 4}));
}

TEST(Point, MagnitudeAndMoveTowards) {
    // The length is cut to a whole number: the root of 2 becomes 1. For Point::inf the true length
    // is about 3.04 billion, so the result is held at the largest int.
    EXPECT_EQ(Point(3, 4).magnitudeZZZ(), 5);
    EXPECT_EQ(Point(1, 1).magnitudeZZZ(), 1);
    EXPECT_EQ(Point(60000, 60000).magnitudeZZZ(), 84852);  // the squares exceed 32 bits
    EXPECT_EQ(Point::inf.magnitudeZZZ(), 2147483647);
    struct Case {
        Point from, to;
        int delta;
        Point want;
    };
    // The difference is divided by its whole length before it is multiplied by the step: (-9, 0) /
    // 9 is (-1, 0), and times 4 gives (-4, 0). Equal points have length 0 and must come back
    // unchanged rather than reach a division by zero.
    const Case cases[] = {
        {{0, 0}, {3, 4}, 2, {0, 0}},  // (3, 4) / 5 truncates to (0, 0)
        {{0, 0}, {0, 6}, 2, {0, 2}}, {{0, 0}, {0, 6}, 6, {0, 6}},
        {{2, 2}, {2, 2}, 1, {2, 2}}, {{0, 0}, {-9, 0}, 4, {-4, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Point::MoveTowards(c.from, c.to, c.delta), c.want);
}

TEST(Point, HashedSet) {
    // The repeated {1, 2} collapses, which leaves three. Swapped and negated coordinates must stay
    // distinct.
    std::unordered_set<Point> set{{1, 2}, {2, 1}, {1, 2}, {-1, -2}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.count({2, 1}));
}

TEST(CellPositionUtils, Conversions) {
    // Rows are 1.1403508 units high and columns 1 unit wide, so y is -2 * 1.1403508.
    const Vec3 v = CellPositionUtils::Point2Vector({3, -2});
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, -2.2807016f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(CellPositionUtils::Vector2Point(v, 1, 1.1403508f), Point(3, -2));
    // The offset is in cells and is added before scaling, so y is (1 + 0.5) * 1.1403508.
    const Vec3 off = CellPositionUtils::Point2Vector({1, 1}, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(off.x, 1.5f);
    EXPECT_FLOAT_EQ(off.y, 1.5f * 1.1403508f);

    // Halves go to the even cell.
    const std::pair<float, int> halves[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},
                                            {-0.5f, 0}, {-1.5f, -2}, {0.49f, 0}};
    for (auto [x, want] : halves)
        EXPECT_EQ(CellPositionUtils::Vector2Point({x, 0, 0}, 1, 1.1403508f).x, want) << x;

    // Snapping goes to the nearest cell and back: 1.2 / 1.1403508 is about 1.05, so row 1, whose
    // height is 1.1403508. The incoming z of 7 is dropped.
    const Vec3 snapped = CellPositionUtils::SnapVector({2.3f, 1.2f, 7.0f}, 0, 0);
    EXPECT_FLOAT_EQ(snapped.x, 2.0f);
    EXPECT_FLOAT_EQ(snapped.y, 1.1403508f);
    EXPECT_EQ(snapped.z, 0.0f);
    EXPECT_EQ(CellPositionUtils::Point2VectorAdv({2, 3}, 0.5f, 2.0f), (Vec3{1.0f, 6.0f, 0.0f}));
    // Absurd positions do not overflow the int conversion.
    EXPECT_EQ(CellPositionUtils::Vector2Point({1e30f, -1e30f, 0}).x, 2147483647);
    // 0.0f / 0.0f is NaN, which has no defined conversion to int, so it must be mapped to 0
    // beforehand.
    EXPECT_EQ(CellPositionUtils::Vector2Point({0.0f / 0.0f, 0, 0}).x, 0);
}

TEST(CellPositionUtils, BuildingLocalOffset) {
    EXPECT_EQ(CellPositionUtils::getBuildingLocalOffset(1, 1), (Vec3{0, 0, 0}));
    // A side of two cells shifts by half a unit on its own axis and a side of one does not shift.
    // The vertical half is plain 0.5, without the row scale used above.
    EXPECT_EQ(CellPositionUtils::getBuildingLocalOffset(2, 1), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(CellPositionUtils::getBuildingLocalOffset(2, 2), (Vec3{0.5f, 0.5f, 0}));
}

TEST(CellsSort, TopRowFirstThenLeftToRight) {
    std::vector<StationCell> cells{{0, 0}, {1, 1}, {0, 1}};
    std::sort(cells.begin(), cells.end(), CellsSort{});
    EXPECT_EQ(cells[0].pos(), Point(0, 1));
    EXPECT_EQ(cells[1].pos(), Point(1, 1));
    EXPECT_EQ(cells[2].pos(), Point(0, 0));

    // Far-apart and extreme cells still sort consistently.
    std::vector<StationCell> wide{
        {2000, 0}, {-2000, 0}, {0, 1}, {2147483647, -2147483647 - 1}, {-2147483647 - 1, 5}};
    // Subtracting these coordinates as ints would overflow and could break the strict ordering
    // std::sort requires. A higher y comes first, and a smaller x breaks ties, so (-2000, 0)
    // precedes (2000, 0).
    std::sort(wide.begin(), wide.end(), CellsSort{});
    const std::vector<Point> want{
        {-2147483647 - 1, 5}, {0, 1}, {-2000, 0}, {2000, 0}, {2147483647, -2147483647 - 1}};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(wide[i].pos(), want[i]);
    EXPECT_EQ(CellsSort::Compare({4, 4}, {4, 4}), 0);
}

TEST(StationId, Names) {
    EXPECT_EQ(stationIdName(StationId::alpha2), "alpha2");
    // The numeric value is pinned as well as the name, so renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(StationId::lambda), 100);
    EXPECT_EQ(parseStationId("gamma"), StationId::gamma);
    // Parsing is case-sensitive, and an unknown name gives an empty optional instead of an error.
    EXPECT_EQ(parseStationId("Gamma"), std::nullopt);
}

}  // namespace
}  // namespace vh
