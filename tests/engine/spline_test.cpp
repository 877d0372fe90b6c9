// The uniform cubic B-spline segment at its ends and middle.
#include <gtest/gtest.h>

#include "engine/spline.h"

namespace vh {
namespace {

TEST(Spline, SegmentValues) {
    const Vec3 p0{0, 0, 0}, p1{6, 0, 0}, p2{6, 12, 0}, p3{0, 12, 6};
    const struct {
        float u;
        Vec3 expected;
    } cases[] = {
        {0, {5, 2, 0}},              // (p0 + 4 p1 + p2) / 6
        {0.5f, {5.75f, 6, 0.125f}},  // (p0 + 23 p1 + 23 p2 + p3) / 48
        {1, {5, 10, 1}},             // (p1 + 4 p2 + p3) / 6
        {-1, {5, 2, 0}},             // clamped
        {2, {5, 10, 1}},
    };
    for (const auto& c : cases) {
        const Vec3 v = bsplineSegment(p0, p1, p2, p3, c.u);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.u;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.u;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5) << c.u;
    }
    // Clamped ends (the same point four times) stay on that point.
    const Vec2 q{2, 3};
    EXPECT_NEAR(bsplineSegment(q, q, q, q, 0.3f).x, 2, 1e-6);
    EXPECT_NEAR(bsplineSegment(q, q, q, q, 0.3f).y, 3, 1e-6);
}

}  // namespace
}  // namespace vh
