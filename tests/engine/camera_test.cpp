// Orthographic cameras: conversions both ways, viewports, what they show, the safe area.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace vh {
namespace {

struct ConversionCase {
    const char* title;
    Vec3 position;
    float size;
    ViewportRect viewport;
    Vec3 world;
    Vec3 screen;  // pixels from the top-left, y down; z is the depth in front of the camera
};

// A 200 x 100 screen throughout.
const ConversionCase kConversions[] = {
    {"centre of a full viewport", {0, 0, 0}, 5, {}, {0, 0, 0}, {100, 50, 0}},
    {"y up in the world is up on the screen", {0, 0, 0}, 5, {}, {2, 3, 0}, {120, 20, 0}},
    {"camera moved, depth from its z", {10, -4, -62.5f}, 5, {}, {10, -4, 0}, {100, 50, 62.5f}},
    {"half the size doubles the scale", {0, 0, 0}, 2.5f, {}, {1, -1, 7}, {120, 70, 7}},
    {"viewport in the right half", {0, 0, 0}, 5, {0.5f, 0, 0.5f, 1}, {0, 0, 0}, {150, 50, 0}},
    {"viewport in the bottom quarter", {0, 0, 0}, 1, {0, 0.75f, 1, 0.25f}, {1, 1, 0}, {112.5f, 75, 0}},
    {"screen corner", {0, 0, 0}, 5, {}, {-10, 5, 0}, {0, 0, 0}},
};

class CameraConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CameraConversion, BothWays) {
    const ConversionCase& c = GetParam();
    Screen screen(200, 100);
    Camera camera(screen);
    camera.setPosition(c.position);
    camera.setOrthographicSize(c.size);
    camera.setViewport(c.viewport);

    const Vec3 s = camera.worldToScreen(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-4);
    EXPECT_NEAR(s.y, c.screen.y, 1e-4);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    const Vec3 w = camera.screenToWorld(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
    // The 2D forms and the view matrix agree with the 3D ones.
    const Vec2 s2 = camera.worldToScreen(c.world.xy());
    EXPECT_NEAR(s2.x, s.x, 1e-4);
    EXPECT_NEAR(s2.y, s.y, 1e-4);
    const Vec2 w2 = camera.screenToWorld(c.screen.xy());
    EXPECT_NEAR(w2.x, w.x, 1e-3);
    EXPECT_NEAR(w2.y, w.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraConversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Camera, AspectAndVisibleRectFollowViewportAndScreen) {
    Screen screen(200, 100);
    Camera camera(screen);
    camera.setPosition({3, 4, 0});
    camera.setOrthographicSize(5);
    EXPECT_FLOAT_EQ(camera.aspect(), 2);
    WorldRect r = camera.visibleRect();
    EXPECT_FLOAT_EQ(r.minX, -7);
    EXPECT_FLOAT_EQ(r.maxX, 13);
    EXPECT_FLOAT_EQ(r.minY, -1);
    EXPECT_FLOAT_EQ(r.maxY, 9);

    camera.setViewport({0, 0, 0.25f, 1});  // 50 x 100 pixels
    EXPECT_FLOAT_EQ(camera.aspect(), 0.5f);
    screen.setSize(400, 100);  // a resized window widens the same viewport
    EXPECT_FLOAT_EQ(camera.aspect(), 1);
    r = camera.visibleRect();
    EXPECT_FLOAT_EQ(r.maxX - r.minX, 10);
}

TEST(Camera, RefusesSizesThatWouldDivideByZero) {
    LogCapture log;
    Screen screen(200, 100);
    Camera camera(screen);
    camera.setOrthographicSize(3);
    camera.setOrthographicSize(0);
    camera.setOrthographicSize(-1);
    camera.setViewport({0, 0, 0, 1});
    EXPECT_FLOAT_EQ(camera.orthographicSize(), 3);
    EXPECT_FLOAT_EQ(camera.viewport().w, 1);
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
}

TEST(Screen, SafeAreaIsTheWholeScreenUnlessOverridden) {
    Screen screen(540, 960);
    EXPECT_EQ(screen.safeArea().h, 960);
    screen.setSafeInsets(0, 88, 0, 34);
    const PixelRect inset = screen.safeArea();
    EXPECT_EQ(inset.y, 88);
    EXPECT_EQ(inset.h, 960 - 88 - 34);
    EXPECT_EQ(inset.w, 540);
    // An override larger than the screen is clipped to it.
    screen.setSafeAreaOverride(PixelRect{-10, 900, 600, 200});
    const PixelRect clipped = screen.safeArea();
    EXPECT_EQ(clipped.x, 0);
    EXPECT_EQ(clipped.w, 540);
    EXPECT_EQ(clipped.y, 900);
    EXPECT_EQ(clipped.h, 60);
    screen.setSafeAreaOverride(std::nullopt);
    EXPECT_EQ(screen.safeArea().y, 0);
}

// The bars move in by the insets as fractions of the height times the canvas's reference
// pixels per unit: the bottom bar by the bottom inset, the top bar by the top one.
TEST(Screen, SafeOffsetsTakeEachEdgesOwnInset) {
    Screen screen(540, 960);
    EXPECT_EQ(screen.SafeBottomOffset(1920), 0.0f);
    EXPECT_EQ(screen.SafeTopOffset(1920), 0.0f);
    screen.setSafeInsets(0, 96, 0, 48);
    EXPECT_FLOAT_EQ(screen.SafeTopOffset(1920), 96.0f / 960 * 1920);
    EXPECT_FLOAT_EQ(screen.SafeBottomOffset(1920), 48.0f / 960 * 1920);
    EXPECT_EQ(screen.ScreenHeight(1920), 1920.0f);
}

}  // namespace
}  // namespace vh
