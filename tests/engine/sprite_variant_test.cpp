// Greyscale and darkened variants: made once from the normal art, alpha kept, colours mapped.
#include <gtest/gtest.h>

#include "engine/sprite_atlas.h"
#include "platform/platform.h"

namespace vh {
namespace {

TEST(SpriteVariants, AreMadeOnceFromTheNormalArt) {
    ScopedPlatform platform;
    SpriteAtlas atlas;
    const Sprite& normal = atlas.load("Sprites/money", 32, 32);
    const Sprite& grey = atlas.load("Sprites/money", 32, 32, SpriteVariant::Greyscale);
    const Sprite& dark = atlas.variantOf(normal, SpriteVariant::Darkened);
    EXPECT_EQ(&grey, &atlas.variantOf(normal, SpriteVariant::Greyscale));
    EXPECT_EQ(&atlas.variantOf(grey, SpriteVariant::Darkened), &grey);  // no variant of a variant
    EXPECT_EQ(&atlas.variantOf(normal, SpriteVariant::Normal), &normal);
    EXPECT_EQ(atlas.spriteCount(), 3u);
    EXPECT_EQ(grey.variant, SpriteVariant::Greyscale);
    EXPECT_EQ(grey.width, 32);

    int coloured = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const auto n = normal.page->rgbaAt(normal.rect.x + x, normal.rect.y + y);
            const auto g = grey.page->rgbaAt(grey.rect.x + x, grey.rect.y + y);
            const auto d = dark.page->rgbaAt(dark.rect.x + x, dark.rect.y + y);
            ASSERT_EQ(g[3], n[3]);
            ASSERT_EQ(d[3], n[3]);
            if (n[3] == 0) continue;
            EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]);
            for (int k = 0; k < 3; ++k) EXPECT_LE(d[k], n[k] / 2 + 1);
            if (n[0] != n[2]) ++coloured;
        }
    }
    EXPECT_GT(coloured, 100);  // the coin is gold, so grey really changed it
}

}  // namespace
}  // namespace vh
