// Backend choice, drawing on the offscreen target, PNG screenshots and the sprite atlas.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/noisy_page.h"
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

using test::NoisyPage;

// A rectangle on the pixel grid from the art's (u, v, w, h) texels to the screen's (x, y, w, h),
// mirrored across or down when asked.
struct GridQuad {
    SDL_Rect from, to;
    bool across = false, down = false;
    Color tint{};
    std::array<QuadVertex, 4> corners() const {
        float u0 = from.x / 64.0f, u1 = (from.x + from.w) / 64.0f;
        float v0 = from.y / 64.0f, v1 = (from.y + from.h) / 64.0f;
        if (across) std::swap(u0, u1);
        if (down) std::swap(v0, v1);
        const auto x0 = static_cast<float>(to.x), x1 = static_cast<float>(to.x + to.w);
        const auto y0 = static_cast<float>(to.y), y1 = static_cast<float>(to.y + to.h);
        return {{{{x0, y0}, tint, {u0, v0}},
                 {{x1, y0}, tint, {u1, v0}},
                 {{x1, y1}, tint, {u1, v1}},
                 {{x0, y1}, tint, {u0, v1}}}};
    }
};

std::vector<uint8_t> pixelsOf(Backend& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const Color c = b.pixelAt(x, y).value();
            out.insert(out.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return out;
}

// Quads on the pixel grid are drawn by hand on the offscreen target; their pixels must be the ones
// SDL's own copy gives on an RGBA32 software target, whatever the mirroring, scale, tint or clip,
// and, unmirrored, the ones it gives on an ARGB8888 target (what the offscreen target draws on).
TEST(OffscreenTarget, QuadsGiveThePixelsOfSdlsOwnCopy) {
    ScopedPlatform platform;
    NoisyPage art(7);
    const Color clear{40, 90, 160, 200};
    struct Case {
        const char* name;
        GridQuad quad;
        std::optional<ClipRect> clip;
    };
    const Case cases[] = {
        {"plain", {{3, 5, 20, 17}, {4, 6, 20, 17}}, std::nullopt},
        {"scaledDown", {{0, 0, 40, 44}, {-3, 2, 23, 19}}, std::nullopt},
        {"across", {{3, 5, 20, 17}, {4, 6, 20, 17}, true}, std::nullopt},
        {"down", {{1, 9, 30, 12}, {20, 3, 30, 12}, false, true}, std::nullopt},
        {"bothScaledUp", {{5, 2, 13, 11}, {10, 4, 41, 37}, true, true}, std::nullopt},
        {"acrossScaledDown", {{0, 0, 44, 40}, {30, -5, 21, 33}, true}, std::nullopt},
        {"acrossTinted", {{2, 2, 30, 30}, {7, 3, 37, 29}, true, false, {255, 140, 60, 255}}, std::nullopt},
        {"downFaded", {{2, 2, 30, 30}, {7, 3, 29, 37}, false, true, {255, 255, 255, 90}}, std::nullopt},
        {"bothTintedAndFaded",
         {{9, 4, 25, 31}, {1, 1, 50, 40}, true, true, {30, 200, 255, 160}},
         std::nullopt},
        {"acrossClipped", {{0, 0, 40, 40}, {5, 5, 40, 40}, true}, ClipRect{12, 9, 20, 17}},
        {"acrossOffTheEdge", {{0, 0, 40, 40}, {40, 30, 40, 40}, true}, std::nullopt},
        {"plainClipped", {{3, 5, 30, 27}, {4, 6, 30, 27}}, ClipRect{10, 9, 13, 30}},
        {"plainOffTheEdge", {{3, 5, 30, 27}, {-7, 30, 30, 27}}, std::nullopt},
        {"plainTinted", {{3, 5, 20, 17}, {4, 6, 20, 17}, false, false, {90, 255, 200, 255}}, std::nullopt},
        {"plainFaded", {{3, 5, 20, 17}, {4, 6, 20, 17}, false, false, {255, 255, 255, 120}}, std::nullopt},
        {"scaledDownInside", {{0, 0, 44, 40}, {5, 3, 23, 19}}, std::nullopt},
        {"scaledUpInside", {{5, 2, 13, 11}, {2, 4, 41, 37}}, std::nullopt},
        {"scaledUnevenlyInside", {{1, 3, 61, 7}, {0, 0, 64, 48}}, std::nullopt},
        {"scaledTintedAndFadedInside",
         {{9, 4, 25, 31}, {1, 1, 50, 40}, false, false, {30, 200, 255, 160}},
         std::nullopt},
        {"scaledInsideTheClip", {{0, 0, 44, 40}, {5, 3, 23, 19}}, ClipRect{4, 2, 30, 30}},
        {"scaledCutByTheClip", {{0, 0, 44, 40}, {5, 3, 23, 19}}, ClipRect{12, 7, 30, 30}},
        {"scaledOffTheEdge", {{0, 0, 40, 44}, {-3, 2, 23, 19}}, std::nullopt},
        {"scaledTintedOffTheEdge",
         {{0, 0, 40, 44}, {50, 40, 23, 19}, false, false, {200, 100, 50, 200}},
         std::nullopt},
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Case& c : cases) {
            if (format == SDL_PIXELFORMAT_ARGB8888 && (c.quad.across || c.quad.down)) continue;
            const std::string name =
                std::string(c.name) + (format == SDL_PIXELFORMAT_RGBA32 ? " rgba" : " argb");
            auto target = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
            const std::array<QuadVertex, 4> quad = c.quad.corners();
            target->beginFrame(clear);
            target->setClip(c.clip);
            target->drawQuads(art.page, quad.data(), 1);
            target->endFrame();

            SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, format);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(want);
            SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, 64, 64);
            SDL_Surface* texels = SDL_ConvertSurfaceFormat(art.page.surface(), format, 0);
            SDL_UpdateTexture(t, nullptr, texels->pixels, texels->pitch);
            SDL_FreeSurface(texels);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, c.quad.tint.r, c.quad.tint.g, c.quad.tint.b);
            SDL_SetTextureAlphaMod(t, c.quad.tint.a);
            SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
            SDL_RenderClear(r);
            if (c.clip) {
                const SDL_Rect clipRect{c.clip->x, c.clip->y, c.clip->w, c.clip->h};
                SDL_RenderSetClipRect(r, &clipRect);
            }
            const int flip =
                (c.quad.across ? SDL_FLIP_HORIZONTAL : 0) | (c.quad.down ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyEx(r, t, &c.quad.from, &c.quad.to, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            SDL_RenderPresent(r);
            std::vector<uint8_t> expected(64 * 48 * 4);
            SDL_ConvertPixels(64, 48, format, want->pixels, want->pitch, SDL_PIXELFORMAT_RGBA32,
                              expected.data(), 64 * 4);
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(want);
            EXPECT_EQ(pixelsOf(*target), expected) << name;
        }
    }
}

// The offscreen target keeps the pixels of the first batches that repeat the last frame's; every
// frame must still look as it would drawn on a fresh target, whatever changed since the last.
TEST(OffscreenTarget, AFrameLooksAsOneDrawnAfreshWhateverChangedSinceTheLast) {
    ScopedPlatform platform;
    NoisyPage ground(3), things(11);
    struct Batch {
        AtlasPage* page;
        std::vector<GridQuad> quads;
        std::optional<ClipRect> clip;
    };
    struct Frame {
        const char* name;
        Color clear;
        std::vector<Batch> batches;
        bool repaintThings = false;  // new pixels on the second page, same quads
    };
    const Batch floor{
        &ground.page, {{{0, 0, 32, 32}, {0, 0, 40, 30}}, {{32, 0, 32, 32}, {40, 0, 30, 30}}}, {}};
    const Batch crate{&things.page, {{{0, 0, 16, 16}, {10, 10, 16, 16}, true}}, {}};
    const Batch movedCrate{&things.page, {{{0, 0, 16, 16}, {12, 10, 16, 16}, true}}, {}};
    const Batch panel{&ground.page, {{{5, 5, 20, 10}, {2, 30, 60, 15}}}, ClipRect{0, 32, 40, 16}};
    const Batch widePanel{&ground.page, {{{5, 5, 20, 10}, {2, 30, 60, 15}}}, ClipRect{0, 32, 64, 16}};
    const Batch tintedFloor{
        &ground.page, {{{0, 0, 32, 32}, {0, 0, 40, 30}, false, false, {200, 255, 255, 255}}}, {}};
    // Scaled art cut by the target's edge, where SDL's own copy rounds the part that shows.
    const Batch edgeCrate{&things.page, {{{0, 0, 16, 16}, {52, 38, 13, 12}}}, {}};
    const Batch movedEdgeCrate{&things.page, {{{0, 0, 16, 16}, {53, 38, 13, 12}}}, {}};
    const Color dusk{20, 20, 40, 255}, night{5, 5, 10, 255};
    const Frame frames[] = {
        {"first", dusk, {floor, crate, panel}},
        {"same", dusk, {floor, crate, panel}},
        {"sameAgain", dusk, {floor, crate, panel}},
        {"lastChanged", dusk, {floor, crate, widePanel}},
        {"middleChanged", dusk, {floor, movedCrate, widePanel}},
        {"firstChanged", dusk, {tintedFloor, movedCrate, widePanel}},
        {"backToTheStart", dusk, {floor, crate, panel}},
        {"fewer", dusk, {floor, crate}},
        {"more", dusk, {floor, crate, panel, movedCrate}},
        {"otherClear", night, {floor, crate, panel, movedCrate}},
        {"artRepainted", night, {floor, crate, panel, movedCrate}, true},
        {"nothing", night, {}},
        {"nothingAgain", night, {}},
        {"afterNothing", night, {floor, crate}},
        {"atTheEdge", night, {floor, crate, edgeCrate}},
        {"movedAtTheEdge", night, {floor, crate, movedEdgeCrate}},
        {"movedBesideTheEdge", night, {floor, movedCrate, movedEdgeCrate}},
    };
    auto kept = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
    unsigned seed = 11;
    const auto draw = [](Backend& b, const Frame& f) {
        b.beginFrame(f.clear);
        for (const Batch& batch : f.batches) {
            std::vector<QuadVertex> corners;
            for (const GridQuad& q : batch.quads) {
                const auto c = q.corners();
                corners.insert(corners.end(), c.begin(), c.end());
            }
            b.setClip(batch.clip);
            b.drawQuads(*batch.page, corners.data(), batch.quads.size());
        }
        b.endFrame();
    };
    for (const Frame& f : frames) {
        if (f.repaintThings) things.paint(seed += 17);
        draw(*kept, f);
        auto fresh = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
        draw(*fresh, f);
        EXPECT_EQ(pixelsOf(*kept), pixelsOf(*fresh)) << f.name;
    }
}

// Under a piece that changes every other frame (art at half the frame rate) and one that changes
// every frame, the floor's pixels are kept from frame to frame rather than drawn again every other
// frame; once the piece stops changing, it is kept with the floor.
TEST(OffscreenTarget, TheKeptPixelsSettleUnderArtThatChangesEveryOtherFrame) {
    ScopedPlatform platform;
    NoisyPage ground(3), things(11);
    std::vector<QuadVertex> floor;
    for (int i = 0; i < 4; ++i) {
        const auto c = GridQuad{{16 * i, 0, 16, 32}, {16 * i, 0, 16, 48}}.corners();
        floor.insert(floor.end(), c.begin(), c.end());
    }
    const auto draw = [&](Backend& b, int frame, bool animated) {
        const int step = animated ? (frame / 2) % 2 : 0;
        const auto piece = GridQuad{{0, 0, 16, 16}, {10 + 3 * step, 10, 16, 16}}.corners();
        // Large enough that drawing only where it moved does not pay.
        const auto clock = GridQuad{{0, 0, 40, 40}, {frame % 20, 4, 40, 40}, true}.corners();
        b.beginFrame({20, 20, 40, 255});
        b.drawQuads(ground.page, floor.data(), 4);
        b.drawQuads(things.page, piece.data(), 1);
        b.drawQuads(things.page, clock.data(), 1);
        b.endFrame();
    };
    auto kept = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
    const auto quadsOver = [&](int from, int to, bool animated) {
        const uint64_t before = kept->quadsRasterised();
        for (int f = from; f < to; ++f) {
            draw(*kept, f, animated);
            auto fresh = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
            draw(*fresh, f, animated);
            EXPECT_EQ(pixelsOf(*kept), pixelsOf(*fresh)) << "frame " << f;
        }
        return kept->quadsRasterised() - before;
    };
    quadsOver(0, 40, true);
    // The piece and the clock, every frame; never the floor.
    EXPECT_EQ(quadsOver(40, 100, true), 60u * 2);
    quadsOver(100, 170, false);
    EXPECT_EQ(quadsOver(170, 180, false), 10u);
}

// A piece moving between a floor and a cover of many quads each: a frame draws the piece and the
// quads of both that reach where it was and is, cut to there, and looks as one drawn afresh.
TEST(OffscreenTarget, AFrameThatChangesInOnePlaceIsDrawnOnlyThere) {
    ScopedPlatform platform;
    NoisyPage ground(5), things(13);
    std::vector<QuadVertex> floor;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Scaled, as map art is, and one tinted.
            const Color tint = x == 2 && y == 1 ? Color{180, 255, 220, 255} : Color{};
            const auto c =
                GridQuad{{8 * x, 8 * y, 12, 12}, {16 * x, 16 * y, 16, 16}, false, false, tint}.corners();
            floor.insert(floor.end(), c.begin(), c.end());
        }
    }
    std::vector<QuadVertex> cover;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const auto c = GridQuad{{16 + 4 * x, 4 * y, 16, 16}, {16 * x, 16 * y, 16, 16}}.corners();
            cover.insert(cover.end(), c.begin(), c.end());
        }
    }
    const auto draw = [&](Backend& b, int frame) {
        const auto piece = GridQuad{{0, 0, 10, 10}, {4 + frame, 20, 10, 10}, frame % 2 == 1}.corners();
        b.beginFrame({20, 20, 40, 255});
        b.drawQuads(ground.page, floor.data(), 12);
        b.drawQuads(things.page, piece.data(), 1);
        b.drawQuads(things.page, cover.data(), 12);
        b.endFrame();
    };
    auto kept = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
    for (int f = 0; f < 30; ++f) {
        const uint64_t before = kept->quadsRasterised();
        draw(*kept, f);
        auto fresh = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
        draw(*fresh, f);
        EXPECT_EQ(pixelsOf(*kept), pixelsOf(*fresh)) << "frame " << f;
        // The piece and at most four quads of the floor and of the cover each.
        if (f > 0) {
            EXPECT_LE(kept->quadsRasterised() - before, 9u) << "frame " << f;
        }
    }
}

// Art opaque in every texel but, when asked, one clear texel.
struct OpaquePage {
    AtlasPage page{64, 64};
    explicit OpaquePage(std::optional<SDL_Point> hole = std::nullopt) {
        SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        auto* p = static_cast<uint8_t*>(art->pixels);
        unsigned seed = 29;
        for (int i = 0; i < 64 * 64; ++i, p += 4) {
            seed = seed * 1103515245u + 12345u;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(seed >> (8 + 5 * k));
            p[3] = 255;
        }
        if (hole) static_cast<uint8_t*>(art->pixels)[(hole->y * 64 + hole->x) * 4 + 3] = 0;
        page.blit(art, {0, 0, 64, 64});
        SDL_FreeSurface(art);
    }
};

// A piece moving under a cover that ends every frame: where the cover hides it whole, the frame
// draws nothing; where the cover lets any of it through (a clear texel, a fade), the frame shows
// it, and every frame looks as one drawn afresh.
TEST(OffscreenTarget, APieceMovingUnderAnOpaqueCoverDrawsNothing) {
    ScopedPlatform platform;
    NoisyPage ground(5), things(13);
    const OpaquePage solid, holed(SDL_Point{10, 12});
    struct Case {
        const char* name;
        const AtlasPage* cover;
        GridQuad quad;
        bool hides;
        std::optional<ClipRect> clip;
    };
    const Case cases[] = {
        {"opaque", &solid.page, {{0, 0, 32, 32}, {16, 8, 32, 32}}, true, std::nullopt},
        {"opaqueScaled", &solid.page, {{0, 0, 16, 16}, {16, 8, 32, 32}}, true, std::nullopt},
        {"opaqueTinted",
         &solid.page,
         {{0, 0, 32, 32}, {16, 8, 32, 32}, true, false, {90, 200, 255, 255}},
         true,
         std::nullopt},
        // The clear texel lands on the piece's way.
        {"oneClearTexel", &holed.page, {{0, 0, 32, 32}, {16, 8, 32, 32}}, false, std::nullopt},
        {"faded",
         &solid.page,
         {{0, 0, 32, 32}, {16, 8, 32, 32}, false, false, {255, 255, 255, 254}},
         false,
         std::nullopt},
        // Cut by its clip down to less than a cell: it is not taken as a cover.
        {"coverNarrowerThanACell",
         &solid.page,
         {{0, 0, 32, 32}, {16, 8, 32, 32}},
         false,
         ClipRect{20, 8, 12, 32}},
    };
    const auto floor = GridQuad{{0, 0, 40, 40}, {0, 0, 64, 48}}.corners();
    for (const Case& c : cases) {
        const auto cover = c.quad.corners();
        const auto draw = [&](Backend& b, int frame) {
            const auto piece = GridQuad{{0, 0, 8, 8}, {22 + frame, 18, 8, 8}}.corners();
            b.beginFrame({20, 20, 40, 255});
            b.drawQuads(ground.page, floor.data(), 1);
            b.drawQuads(things.page, piece.data(), 1);
            b.setClip(c.clip);
            b.drawQuads(*c.cover, cover.data(), 1);
            b.setClip(std::nullopt);
            b.endFrame();
        };
        auto kept = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
        for (int f = 0; f < 6; ++f) {
            const uint64_t before = kept->quadsRasterised();
            draw(*kept, f);
            auto fresh = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
            draw(*fresh, f);
            EXPECT_EQ(pixelsOf(*kept), pixelsOf(*fresh)) << c.name << " frame " << f;
            if (f > 0) {
                const bool drew = kept->quadsRasterised() > before;
                EXPECT_EQ(drew, !c.hides) << c.name << " frame " << f;
            }
        }
    }
}

// Art scaled across the target's edge over a piece that moves under it: the places drawn again cut
// through the art, and each pixel must still take the texel and the blend the whole copy gives it.
TEST(OffscreenTarget, AChangedPlaceThatCutsArtAcrossTheEdgeDrawsItAsAWholeCopyWould) {
    ScopedPlatform platform;
    NoisyPage ground(3), things(11);
    const GridQuad overs[] = {
        {{0, 0, 40, 44}, {30, 20, 45, 40}},
        {{0, 0, 40, 44}, {-9, 20, 45, 40}},
        {{0, 0, 40, 44}, {30, 20, 45, 40}, false, false, {200, 120, 80, 255}},
        {{0, 0, 40, 44}, {30, 20, 45, 40}, true, true},
        {{0, 0, 40, 44}, {20, 30, 45, 31}, false, false, {255, 255, 255, 150}},
        {{3, 5, 30, 27}, {40, 30, 30, 27}, true},
    };
    for (const GridQuad& over : overs) {
        const auto art = over.corners();
        const auto draw = [&](Backend& b, int frame) {
            const auto piece = GridQuad{{0, 0, 6, 6}, {12 + 3 * frame, 26 + frame, 6, 6}}.corners();
            b.beginFrame({20, 20, 40, 255});
            b.drawQuads(things.page, piece.data(), 1);
            b.drawQuads(ground.page, art.data(), 1);
            b.endFrame();
        };
        auto kept = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
        for (int f = 0; f < 14; ++f) {
            draw(*kept, f);
            auto fresh = makeBackend({BackendKind::Offscreen, 64, 48, "test"});
            draw(*fresh, f);
            EXPECT_EQ(pixelsOf(*kept), pixelsOf(*fresh)) << over.to.x << "," << over.to.y << " frame " << f;
        }
    }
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
    LogCapture log(false, LogLevel::Warning);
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

// A window neither draws nor presents a frame that repeats the last one, and goes on showing that
// one; anything new in the frame, the window shown again or a new size has it drawn whole. So
// whether it draws on its own surface or with SDL's renderer for it.
class WindowDrawing : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowDrawing, AFrameThatRepeatsTheLastIsNotDrawnAgain) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv render("SDL_RENDER_DRIVER", "software");
    ScopedEnv forced("VARNHOLT_WINDOW_RENDERER", GetParam());
    ScopedPlatform platform;
    LogCapture log(false, LogLevel::Warning);
    NoisyPage art(5);
    auto window = makeBackend({BackendKind::Window, 64, 48, "test"});
    ASSERT_EQ(window->kind(), BackendKind::Window);
    Uint32 windowId = 0;
    for (Uint32 id = 1; id < 256 && windowId == 0; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr) windowId = id;
    }
    ASSERT_NE(windowId, 0u);
    const auto expose = [&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = windowId;
        SDL_PushEvent(&e);
        SDL_FlushEvent(SDL_WINDOWEVENT);
    };
    const GridQuad crate{{0, 0, 20, 20}, {4, 4, 20, 20}}, moved{{0, 0, 20, 20}, {6, 4, 20, 20}};
    const Color dusk{20, 20, 40, 255}, night{5, 5, 10, 255};
    struct Step {
        const char* name;
        const GridQuad* quad;  // none: an empty frame
        Color clear;
        std::function<void()> before;
        bool shown;
    };
    const Step steps[] = {
        {"first", &crate, dusk, {}, true},
        {"same", &crate, dusk, {}, false},
        {"sameAgain", &crate, dusk, {}, false},
        {"moved", &moved, dusk, {}, true},
        {"movedAgain", &moved, dusk, {}, false},
        {"otherClear", &moved, night, {}, true},
        {"artRepainted", &moved, night, [&] { art.paint(9); }, true},
        {"exposed", &moved, night, expose, true},
        {"afterExposed", &moved, night, {}, false},
        {"resized", &moved, night, [&] { window->resize(64, 48); }, true},
        {"empty", nullptr, night, {}, true},
        {"emptyAgain", nullptr, night, {}, false},
        {"afterEmpty", &moved, night, {}, true},
    };
    const auto draw = [&](const Step& s) {
        window->beginFrame(s.clear);
        if (s.quad) {
            const auto corners = s.quad->corners();
            window->drawQuads(art.page, corners.data(), 1);
        }
    };
    for (const Step& s : steps) {
        if (s.before) s.before();
        const uint64_t before = window->framesShown();
        draw(s);
        window->endFrame();
        EXPECT_EQ(window->framesShown() - before, s.shown ? 1u : 0u) << s.name;
    }
    // A repeated frame read before it is shown (a screenshot) has every pixel of the frame, though
    // the buffer it is drawn in held other pixels.
    draw(steps[0]);
    const std::vector<uint8_t> drawn = pixelsOf(*window);
    window->endFrame();
    SDL_Surface* buffer = SDL_GetWindowSurface(SDL_GetWindowFromID(windowId));
    ASSERT_NE(buffer, nullptr);
    SDL_FillRect(buffer, nullptr, SDL_MapRGB(buffer->format, 200, 10, 10));
    const uint64_t before = window->framesShown();
    draw(steps[0]);
    EXPECT_EQ(pixelsOf(*window), drawn);
    window->endFrame();
    EXPECT_EQ(window->framesShown() - before, 1u);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowDrawing, ::testing::Values("software", "accelerated"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vh
