// Art asked for ahead: rasterised on worker threads, it must come out of the atlas exactly as a
// plain load would make it, in the same places, and art that is never taken must not leak.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite_atlas.h"
#include "engine/sprite_renderer.h"
#include "engine_fixture.h"
#include "platform/platform.h"
#include "sprite_pixels.h"

namespace vh {
namespace {

struct Ask {
    std::string name;
    int width, height;
};

const std::vector<Ask>& asks() {
    static const std::vector<Ask> list = {
        {"Sprites/money", 32, 32},
        {"Sprites/demo_crate", 64, 48},
        {"Sprites/demo_gem", 200, 120},  // a second page of its own in a small atlas
        {"Sprites/money", 20, 20},       // the same art at another size
    };
    return list;
}

using test::expectSamePixels;

TEST(SpritePrefetch, GivesTheArtAPlainLoadGivesInTheSamePlaces) {
    ScopedPlatform platform;
    SpriteAtlas plain(128), ahead(128);
    for (const Ask& a : asks()) ahead.prefetch(a.name, a.width, a.height);
    ahead.prefetch("Sprites/money", 32, 32);  // asked twice: one job
    EXPECT_EQ(ahead.pendingCount(), asks().size());
    for (const Ask& a : asks()) {
        const Sprite& p = plain.load(a.name, a.width, a.height);
        const Sprite& q = ahead.load(a.name, a.width, a.height);
        EXPECT_FALSE(q.placeholder) << a.name;
        EXPECT_EQ(q.rect.x, p.rect.x) << a.name;
        EXPECT_EQ(q.rect.y, p.rect.y) << a.name;
        expectSamePixels(p, q);
    }
    EXPECT_EQ(ahead.pendingCount(), 0u);
    EXPECT_EQ(ahead.pageCount(), plain.pageCount());
    // Loaded art is not asked for again.
    ahead.prefetch("Sprites/money", 32, 32);
    EXPECT_EQ(ahead.pendingCount(), 0u);
}

TEST(SpritePrefetch, MissingArtAndBadSizesStartNothingAndArtNeverTakenGoesWithTheAtlas) {
    ScopedPlatform platform;
    {
        SpriteAtlas atlas;
        atlas.prefetch("Sprites/no_such_art", 32, 32);
        atlas.prefetch("Sprites/money", 0, 32);
        atlas.prefetch("../outside", 32, 32);
        EXPECT_EQ(atlas.pendingCount(), 0u);
        EXPECT_TRUE(atlas.load("Sprites/no_such_art", 32, 32).placeholder);
        // Left pending: the atlas waits for the worker and frees its image (the leak checker of
        // the sanitizer build would see it otherwise).
        atlas.prefetch("Sprites/demo_leaf", 64, 64);
        EXPECT_EQ(atlas.pendingCount(), 1u);
    }
}

using SpriteAhead = test::EngineFixture;

// A renderer given its art ahead shows nothing until its first draw takes it.
TEST_F(SpriteAhead, IsTakenAtTheFirstDraw) {
    auto* tile = scene.create("tile")->addComponent<SpriteRenderer>(nullptr, Vec2{2, 2});
    tile->setSpriteAhead(engine.sprites(), "Sprites/demo_crate", 64, 64);
    EXPECT_EQ(tile->sprite(), nullptr);
    EXPECT_EQ(engine.sprites().pendingCount(), 1u);
    engine.runFrame(1.0 / 60);
    ASSERT_NE(tile->sprite(), nullptr);
    EXPECT_EQ(tile->sprite(), engine.sprites().find("Sprites/demo_crate", 64, 64));
    EXPECT_EQ(engine.sprites().pendingCount(), 0u);
    // A sprite set later replaces art still on its way.
    auto* other = scene.create("other")->addComponent<SpriteRenderer>(nullptr, Vec2{1, 1});
    other->setSpriteAhead(engine.sprites(), "Sprites/demo_gem", 32, 32);
    other->setSprite(tile->sprite());
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(other->sprite(), tile->sprite());
}

}  // namespace
}  // namespace vh
