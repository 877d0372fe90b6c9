#pragma once
// A grid cell address, or an offset between cells (a direction, a building's size).
// Arithmetic wraps on 32-bit overflow.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "values/vec.h"

namespace vh {

struct Point {
    int x = 0;
    int y = 0;

    constexpr Point() = default;
    constexpr Point(int px, int py) : x(px), y(py) {}

    static const Point zero, left, right, up, down, inf;
    // The same values under the names some callers use.
    static const Point zeroVector, leftVector, rightVector, upVector, downVector, infVector;
    // left, up, right, down.
    static const std::array<Point, 4> directions;
    // The four directions, then the diagonals (-1, -1), (1, -1), (1, 1), (-1, 1).
    static const std::array<Point, 8> directions8;

    friend constexpr Point operator+(Point a, Point b) {
        return {wrap(int64_t{a.x} + b.x), wrap(int64_t{a.y} + b.y)};
    }
    friend constexpr Point operator-(Point a, Point b) {
        return {wrap(int64_t{a.x} - b.x), wrap(int64_t{a.y} - b.y)};
    }
    friend constexpr Point operator*(Point a, Point b) {
        return {wrap(int64_t{a.x} * b.x), wrap(int64_t{a.y} * b.y)};
    }
    friend constexpr Point operator*(Point a, int d) {
        return {wrap(int64_t{a.x} * d), wrap(int64_t{a.y} * d)};
    }
    friend constexpr Point operator*(int d, Point a) { return a * d; }
    // Component-wise integer division truncating toward zero; a zero divisor throws
    // std::domain_error.
    friend Point operator/(Point a, Point b);
    friend Point operator/(Point a, int d) { return a / Point(d, d); }
    constexpr Point operator-() const { return {wrap(-int64_t{x}), wrap(-int64_t{y})}; }
    Point& operator+=(Point b) { return *this = *this + b; }
    Point& operator-=(Point b) { return *this = *this - b; }

    friend constexpr bool operator==(Point a, Point b) = default;
    bool Equals(Point b) const { return *this == b; }

    constexpr Point withX(int v) const { return {v, y}; }
    constexpr Point withY(int v) const { return {x, v}; }
    constexpr Point withAddedX(int v) const { return *this + Point(v, 0); }
    constexpr Point withAddedY(int v) const { return *this + Point(0, v); }
    constexpr Point withAddedXY(int dx, int dy) const { return *this + Point(dx, dy); }
    Vec2 toVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    // The four neighbours of pos in the order of `directions`.
    static std::array<Point, 4> getPositionFromDirections(Point pos);
    // sqrt(x * x + y * y) truncated toward zero.
    int magnitudeZZZ() const;
    // target when the distance is 0 or within maxDistanceDelta; else current + (d / n) * delta,
    // with the direction divided in integers (so short steps can stay where they are).
    static Point MoveTowards(Point current, Point target, int maxDistanceDelta);

    // "{3, -2}".
    std::string ToString() const;

    size_t hash() const {
        return std::hash<uint64_t>{}((uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y));
    }

  private:
    static constexpr int wrap(int64_t v) {
        return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }
};

inline constexpr Point Point::zero{0, 0};
inline constexpr Point Point::left{-1, 0};
inline constexpr Point Point::right{1, 0};
inline constexpr Point Point::up{0, 1};
inline constexpr Point Point::down{0, -1};
inline constexpr Point Point::inf{2147483647, 2147483647};
inline constexpr Point Point::zeroVector = Point::zero;
inline constexpr Point Point::leftVector = Point::left;
inline constexpr Point Point::rightVector = Point::right;
inline constexpr Point Point::upVector = Point::up;
inline constexpr Point Point::downVector = Point::down;
inline constexpr Point Point::infVector = Point::inf;
inline constexpr std::array<Point, 4> Point::directions{Point::left, Point::up, Point::right, Point::down};
inline constexpr std::array<Point, 8> Point::directions8{Point::left, Point::up,     Point::right,
                                                         Point::down, Point{-1, -1}, Point{1, -1},
                                                         Point{1, 1}, Point{-1, 1}};

}  // namespace vh

template <>
struct std::hash<vh::Point> {
    size_t operator()(const vh::Point& p) const noexcept { return p.hash(); }
};
