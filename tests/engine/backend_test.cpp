// Backend choice, drawing on the offscreen target, PNG screenshots and the sprite atlas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/backend.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::ScopedEnv;

struct SelectCase {
    const char* name;
    std::vector<const char*> args;
    const char* backendEnv;
    const char* videoDriver;
    BackendKind expected;
};

class SelectTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectTest, SwitchThenEnvironmentChooseTheBackend) {
    const SelectCase& c = GetParam();
    ScopedEnv backend("VARNHOLT_BACKEND", c.backendEnv);
    ScopedEnv video("SDL_VIDEODRIVER", c.videoDriver);
    LogCapture log;
    std::vector<const char*> argv{"varnholt"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(selectBackend(static_cast<int>(argv.size()), argv.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectTest,
    ::testing::Values(
        SelectCase{"nothingSet", {}, nullptr, nullptr, BackendKind::Window},
        SelectCase{"offscreenDriver", {}, nullptr, "offscreen", BackendKind::Offscreen},
        SelectCase{"dummyDriver", {}, nullptr, "dummy", BackendKind::Offscreen},
        SelectCase{"x11Driver", {}, nullptr, "x11", BackendKind::Window},
        SelectCase{"envBeatsDriver", {}, "null", "offscreen", BackendKind::Null},
        SelectCase{"switchBeatsEnv", {"--backend=window"}, "null", "offscreen", BackendKind::Window},
        SelectCase{"switchWithSpace", {"-v", "--backend", "null"}, nullptr, nullptr, BackendKind::Null},
        SelectCase{"unknownSwitchIgnored", {"--backend=vulkan"}, nullptr, "dummy", BackendKind::Offscreen},
        SelectCase{"unknownEnvIgnored", {}, "gpu", nullptr, BackendKind::Window}),
    [](const auto& info) { return std::string(info.param.name); });

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const std::vector<uint8_t>& png) {
    const auto be32 = [&](size_t at) {
        return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    return {be32(16), be32(20)};
}

struct AtlasFixture : ::testing::Test {
    ScopedPlatform platform;
    SpriteAtlas atlas;
    std::unique_ptr<Backend> target = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
    const Color clear{10, 20, 30, 255};

    void drawAlone(const Sprite& s, Vec2 centre, Vec2 size, Color tint = {}) {
        target->beginFrame(clear);
        target->drawSprite({&s, centre, size, 0, tint});
        target->endFrame();
    }
};

TEST_F(AtlasFixture, TheOffscreenTargetDrawsSpritesWhereTheyAreAsked) {
    ASSERT_EQ(target->kind(), BackendKind::Offscreen);
    const Sprite& crate = atlas.load("Sprites/demo_crate", 32, 32);
    EXPECT_FALSE(crate.placeholder);

    drawAlone(crate, {16, 16}, {32, 32});

    // The crate's corner is rounded off (clear shows through); its middle is the dark cross.
    EXPECT_EQ(target->pixelAt(0, 0), clear);
    const Color middle = target->pixelAt(16, 16).value();
    EXPECT_NE(middle, clear);
    EXPECT_LT(middle.r, 120);
    EXPECT_EQ(target->pixelAt(48, 16), clear);  // nothing outside the sprite
    EXPECT_EQ(target->pixelAt(64, 0), std::nullopt);
    EXPECT_EQ(target->spritesDrawn(), 1u);

    const auto png = target->screenshotPng();
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), 24u);
    EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
    EXPECT_EQ(pngSize(*png), (std::pair<int, int>{64, 48}));
}

TEST_F(AtlasFixture, ANegativeWidthMirrorsTheSprite) {
    const Sprite& leaf = atlas.load("Sprites/demo_leaf", 32, 32);
    drawAlone(leaf, {16, 16}, {32, 32});
    std::vector<Color> plain;
    for (int x = 0; x < 32; ++x) plain.push_back(*target->pixelAt(x, 10));
    drawAlone(leaf, {16, 16}, {-32, 32});
    // The flipping blitter rounds edge pixels a step differently.
    const auto close = [](Color p, Color q) {
        return std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2;
    };
    int differing = 0;
    for (int x = 0; x < 32; ++x) {
        EXPECT_TRUE(close(*target->pixelAt(31 - x, 10), plain[x])) << x;
        differing += close(*target->pixelAt(x, 10), plain[x]) ? 0 : 1;
    }
    EXPECT_GT(differing, 4);  // the leaf is not symmetric, so the test can see a missing flip
}

TEST_F(AtlasFixture, ASpriteIsRasterisedOncePerSize) {
    const Sprite& a = atlas.load("Sprites/demo_gem", 24, 24);
    const Sprite& b = atlas.load("Sprites/demo_gem", 24, 24);
    const Sprite& c = atlas.load("Sprites/demo_gem", 48, 24);
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_EQ(c.rect.w, 48);
    EXPECT_EQ(c.rect.h, 24);
    EXPECT_EQ(atlas.spriteCount(), 2u);
    EXPECT_EQ(atlas.find("Sprites/demo_gem", 48, 24), &c);
    EXPECT_EQ(atlas.find("Sprites/demo_gem", 10, 10), nullptr);
}

TEST_F(AtlasFixture, MissingArtGivesAPlaceholderAndOneWarning) {
    LogCapture log;
    const Sprite& a = atlas.load("Sprites/not_drawn_yet", 16, 16);
    const Sprite& b = atlas.load("Sprites/not_drawn_yet", 32, 32);
    const Sprite& bad = atlas.load("../outside", 8, 8);
    const Sprite& zero = atlas.load("Sprites/demo_gem", 0, 5);

    EXPECT_TRUE(a.placeholder);
    EXPECT_TRUE(b.placeholder);
    EXPECT_TRUE(bad.placeholder);
    EXPECT_EQ(zero.width, 16);
    EXPECT_EQ(log.texts(LogLevel::Warning),
              (std::vector<std::string>{"sprite not found: Sprites/not_drawn_yet",
                                        "sprite not found: ../outside"}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"sprite Sprites/demo_gem asked at a bad size 0x5"});

    // The placeholder is loud: magenta at its rim.
    drawAlone(b, {16, 16}, {32, 32});
    EXPECT_EQ(target->pixelAt(0, 0), (Color{255, 0, 255, 255}));
}

TEST(SpriteAtlas, FullPagesOverflowIntoNewOnesWithoutOverlap) {
    ScopedPlatform platform;
    SpriteAtlas atlas(64);
    std::vector<const Sprite*> sprites;
    for (int size = 10; size < 40; size += 3) sprites.push_back(&atlas.load("Sprites/demo_gear", size, size));
    sprites.push_back(&atlas.load("Sprites/demo_gear", 100, 20));  // larger than a page

    EXPECT_GT(atlas.pageCount(), 2u);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = *sprites[i];
        EXPECT_LE(s.rect.x + s.rect.w, s.page->width());
        EXPECT_LE(s.rect.y + s.rect.h, s.page->height());
        for (size_t j = 0; j < i; ++j) {
            const Sprite& o = *sprites[j];
            if (o.page != s.page) continue;
            const bool apart = s.rect.x >= o.rect.x + o.rect.w || o.rect.x >= s.rect.x + s.rect.w ||
                               s.rect.y >= o.rect.y + o.rect.h || o.rect.y >= s.rect.y + s.rect.h;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST(NullBackend, HasNoPixels) {
    LogCapture log;
    auto b = makeBackend({BackendKind::Null, 10, 10, "test"});
    b->beginFrame({});
    b->endFrame();
    EXPECT_EQ(b->screenshotPng(), std::nullopt);
    EXPECT_EQ(b->pixelAt(1, 1), std::nullopt);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"no screenshot: the null backend has no pixels"});
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

TEST(WindowBackend, OpensAWindowOnAHeadlessVideoDriver) {
    // The dummy driver rather than the offscreen one: that one loads the system's EGL, whose
    // libraries leave allocations behind when they are unloaded.
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv render("SDL_RENDER_DRIVER", "software");
    ScopedPlatform platform;
    LogCapture log;
    SpriteAtlas atlas;
    auto window = makeBackend({BackendKind::Window, 64, 48, "test"});
    ASSERT_EQ(window->kind(), BackendKind::Window);

    window->beginFrame({0, 0, 0, 255});
    window->drawSprite({&atlas.load("Sprites/demo_gem", 32, 32), {32, 24}, {32, 32}, 0, {}});
    // A window's pixels are read before the frame is shown.
    EXPECT_NE(window->pixelAt(32, 24), (Color{0, 0, 0, 255}));
    const auto png = window->screenshotPng();
    window->endFrame();
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(pngSize(*png), (std::pair<int, int>{64, 48}));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vh
