#pragma once
// 2D affine maps of the scene plane: x' = a x + c y + tx, y' = b x + d y + ty.
#include <cmath>

#include "values/vec.h"

namespace vh {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Translate * rotate (degrees, counter-clockwise) * scale.
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }

    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float determinant() const { return a * d - b * c; }

    // Identity when the map is singular (a zero scale): nothing sensible can be undone then.
    Affine2 inverse() const {
        const float det = determinant();
        if (det == 0) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }

    // Splits into translation, rotation and scale. A mirroring map comes out mirrored in x (the
    // game mirrors art by x scale -1), not as a 180-degree turn mirrored in y.
    void decompose(Vec2& t, float& degrees, Vec2& s) const {
        t = {tx, ty};
        float sx = std::sqrt(a * a + b * b);
        if (determinant() < 0) sx = -sx;
        if (sx == 0) {
            degrees = 0;
            s = {0, std::sqrt(c * c + d * d)};
            return;
        }
        degrees = std::atan2(b / sx, a / sx) * 180.0f / 3.14159265358979f;
        s = {sx, determinant() / sx};
    }
};

}  // namespace vh
