/*
 * Two- and three-component value types for points and offsets, with componentwise arithmetic;
 * distance subtracts its arguments and passes the difference to length.
 */
#pragma once
// Single-precision vectors of the engine's world space.
#include <cmath>

namespace vh {

struct Vec2 {
    float x = 0;
    float y = 0;
    // Exact, member by member: values that differ by a rounding error are unequal, and a NaN
    // component makes a vector unequal to itself.
    friend bool operator==(const Vec2&, const Vec2&) = default;
    Vec2 operator+(const Vec2& b) const { return {x + b.x, y + b.y}; }
    Vec2 operator-(const Vec2& b) const { return {x - b.x, y - b.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(const Vec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vec3 operator-(const Vec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    Vec2 xy() const { return {x, y}; }
};

inline float length(Vec2 v) {
    // 3 and 4 give 5; hypot also avoids overflow in the intermediate squares.
    return std::hypot(v.x, v.y);
}
inline float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float distance(Vec2 a, Vec2 b) {
    return length(a - b);
}
inline float distance(Vec3 a, Vec3 b) {
    return length(a - b);
}

}  // namespace vh
