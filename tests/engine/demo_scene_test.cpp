// The demo scene on the offscreen target: it renders, and renders the same bytes every time.
#include "engine/support/demo_scene.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

struct DemoRun {
    std::vector<uint8_t> png;
    size_t objects = 0;
    int pooled = 0, recycled = 0, rebuilt = 0;
    uint64_t drawnLastFrame = 0;
    std::vector<std::string> warnings, errors;
};

DemoRun runDemo(int frames) {
    LogCapture log;
    Engine engine(makeBackend({BackendKind::Offscreen, 540, 960, "demo"}));
    DemoScene demo(engine, 400);
    for (int i = 0; i < frames - 1; ++i) engine.runFrame(1.0 / 50);
    const uint64_t before = engine.backend().spritesDrawn();
    engine.runFrame(1.0 / 50);
    DemoRun run;
    run.png = engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    // Kept in the build tree, next to the test program, for a person to look at.
    saveScreenshot(engine.backend(), test::pictureDir() / "demo_scene.png");
    run.objects = engine.scene().objectCount();
    run.pooled = demo.pooled();
    run.recycled = demo.recycled();
    run.rebuilt = demo.rebuilt();
    run.drawnLastFrame = engine.backend().spritesDrawn() - before;
    run.warnings = log.texts(LogLevel::Warning);
    run.errors = log.errors();
    return run;
}

TEST(DemoScene, RendersTheSameBytesOnEveryRun) {
    ScopedPlatform platform;
    const DemoRun first = runDemo(60);
    const DemoRun second = runDemo(60);

    ASSERT_GT(first.png.size(), 1000u);
    EXPECT_EQ(first.png, second.png);

    // 60 frames of 0.02 s are 1.2 s: 11 recycling steps ran, and objects came and went.
    EXPECT_EQ(first.recycled, 11);
    EXPECT_EQ(first.rebuilt, 3);
    EXPECT_GT(first.pooled, 0);
    EXPECT_EQ(first.objects, second.objects);
    // 400 sprites and the placeholder, less those in the pool; destroyed ones were replaced.
    EXPECT_EQ(first.drawnLastFrame, 401u - first.pooled);
    // Only the missing art warns, and once.
    EXPECT_EQ(first.warnings, std::vector<std::string>{"sprite not found: Sprites/demo_missing"});
    EXPECT_TRUE(first.errors.empty());
}

}  // namespace
}  // namespace vh
