// Art given back under memory pressure: the pages lose their pixels and the backend its copies,
// every sprite stays where it was, and the next frame draws the same picture byte for byte, the
// pages it needs rasterised again as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/atlas_release.h"
#include "engine/engine.h"
#include "engine/sprite_atlas.h"
#include "engine/sprite_renderer.h"
#include "platform/platform.h"
#include "sprite_pixels.h"

namespace vh {
namespace {

struct Ask {
    std::string name;
    int width, height;
    SpriteVariant variant;
};

// In a 128-pixel atlas each of these fills a page of its own, so every kind of sprite sits on a
// page that can be given back: art, art at a second size, a placeholder, and variants of art on
// another page and of art on their own.
const std::vector<Ask>& asks() {
    static const std::vector<Ask> list = {
        {"Sprites/money", 100, 100, SpriteVariant::Normal},
        {"Sprites/demo_crate", 100, 80, SpriteVariant::Normal},
        {"Sprites/money", 100, 100, SpriteVariant::Greyscale},
        {"Sprites/no_such_art", 90, 90, SpriteVariant::Normal},
        {"Sprites/demo_gem", 40, 40, SpriteVariant::Normal},
        {"Sprites/demo_gem", 40, 40, SpriteVariant::Darkened},
        {"Sprites/demo_gear", 110, 110, SpriteVariant::Normal},
    };
    return list;
}

std::vector<const Sprite*> loadAll(SpriteAtlas& atlas) {
    std::vector<const Sprite*> sprites;
    for (const Ask& a : asks()) sprites.push_back(&atlas.load(a.name, a.width, a.height, a.variant));
    return sprites;
}

using test::expectSamePixels;

GameObject* show(Engine& engine, const Sprite& sprite, Vec2 at, Vec2 size) {
    GameObject* o = engine.scene().create(sprite.name);
    o->setPosition({at.x, at.y, 0});
    o->addComponent<SpriteRenderer>(&sprite, size);
    return o;
}

std::vector<uint8_t> picture(Engine& engine) {
    engine.runFrame(0);
    return engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
}

TEST(AtlasRelease, PagesGivenBackAreMadeAgainAsTheyWereWithEverySpriteInItsPlace) {
    ScopedPlatform platform;
    SpriteAtlas atlas(128), kept(128);
    const std::vector<const Sprite*> sprites = loadAll(atlas);
    loadAll(kept);
    ASSERT_EQ(atlas.pageCount(), asks().size() - 1);  // the gem's variant shares the gem's page
    std::vector<Sprite> before;
    for (const Sprite* s : sprites) before.push_back(*s);
    const size_t bytes = atlas.pixelBytes();

    const SpriteAtlas::Release released = atlas.releaseExcept({sprites[1]->page});
    // All but the page kept and the page being filled.
    EXPECT_EQ(released.pages, atlas.pageCount() - 2);
    EXPECT_EQ(released.bytes, released.pages * 128 * 128 * 4);
    EXPECT_EQ(atlas.pixelBytes(), bytes - released.bytes);
    EXPECT_TRUE(sprites[1]->page->resident());
    EXPECT_TRUE(atlas.page(atlas.pageCount() - 1).resident());
    EXPECT_FALSE(sprites[0]->page->resident());
    EXPECT_EQ(atlas.releaseExcept({}).pages, 1u);  // given back once; now the kept one too
    EXPECT_EQ(atlas.pixelBytes(), size_t{128} * 128 * 4);

    for (size_t i = 0; i < sprites.size(); ++i) {
        SCOPED_TRACE(asks()[i].name);
        const Sprite& s = *sprites[i];
        EXPECT_EQ(s.page, before[i].page);
        EXPECT_EQ(s.rect.x, before[i].rect.x);
        EXPECT_EQ(s.rect.y, before[i].rect.y);
        EXPECT_EQ(s.placeholder, before[i].placeholder);
        expectSamePixels(s, kept.load(asks()[i].name, asks()[i].width, asks()[i].height, asks()[i].variant));
    }
    EXPECT_EQ(atlas.pixelBytes(), bytes);
    // A variant asked for the first time after its art was given back is made from the same pixels.
    const Sprite& dark = kept.load("Sprites/demo_crate", 100, 80, SpriteVariant::Darkened);
    atlas.releaseExcept({});
    expectSamePixels(atlas.load("Sprites/demo_crate", 100, 80, SpriteVariant::Darkened), dark);
}

TEST(AtlasRelease, TheNextFrameDrawsTheSamePictureFromPagesMadeAgain) {
    ScopedPlatform platform;
    Engine engine(makeBackend({BackendKind::Offscreen, 240, 240, "test"}));
    SpriteAtlas atlas(128);
    const std::vector<const Sprite*> sprites = loadAll(atlas);
    // Mirrored, turned and tinted: the software target reads a mirrored quad's art from the page.
    GameObject* firstDrawn = show(engine, *sprites[0], {-60, 60}, {90, 90});
    show(engine, *sprites[1], {60, 60}, {90, 72})->setLocalScale({-1, 1, 1});
    show(engine, *sprites[2], {-60, -60}, {80, 80})->setLocalRotation(20);
    show(engine, *sprites[3], {60, -60}, {70, 70});
    show(engine, *sprites[5], {0, 0}, {50, 50})
        ->getComponent<SpriteRenderer>()
        ->setColor({200, 255, 120, 180});
    const std::vector<uint8_t> first = picture(engine);
    ASSERT_FALSE(first.empty());
    const size_t textures = engine.backend().textureCount();
    EXPECT_EQ(picture(engine), first);

    const SpriteAtlas::Release released = atlas.releaseExcept({});
    EXPECT_EQ(released.pages, atlas.pageCount() - 1);
    // The target still holds the last frame, which a frame like it keeps; one without the first
    // sprite, then one with it, draws every quad again.
    EXPECT_EQ(picture(engine), first);
    firstDrawn->setActive(false);
    EXPECT_NE(picture(engine), first);
    firstDrawn->setActive(true);
    EXPECT_EQ(picture(engine), first);
    // Every page drawn is back, uploaded again.
    for (const Sprite* s : sprites) EXPECT_TRUE(s->page->resident()) << s->name;
    EXPECT_EQ(engine.backend().textureCount(), textures);
    EXPECT_EQ(picture(engine), first);
}

TEST(AtlasRelease, TheEngineGivesBackOnlyWhatItsSceneDoesNotDraw) {
    ScopedPlatform platform;
    Engine engine(makeBackend({BackendKind::Offscreen, 200, 200, "test"}));
    SpriteAtlas& atlas = engine.sprites();
    // Each a page of its own in the engine's atlas.
    const Sprite& hidden = atlas.load("Sprites/demo_gem", 600, 600);
    const Sprite& away = atlas.load("Sprites/money", 600, 600);
    const Sprite& shown = atlas.load("Sprites/demo_crate", 600, 600);
    ASSERT_EQ(atlas.pageCount(), 3u);
    GameObject* hiddenObject = show(engine, hidden, {-40, 0}, {80, 80});
    show(engine, away, {5000, 0}, {80, 80});  // off screen, but in the scene: scrolling brings it back
    show(engine, shown, {40, 0}, {80, 80});
    const std::vector<uint8_t> withAll = picture(engine);
    hiddenObject->setActive(false);
    const std::vector<uint8_t> withoutHidden = picture(engine);
    ASSERT_NE(withAll, withoutHidden);
    ASSERT_EQ(engine.backend().textureCount(), 2u);

    const size_t bytes = atlas.pixelBytes();
    const SpriteAtlas::Release released = releaseUndrawnArt(engine);
    EXPECT_EQ(released.pages, 1u);
    EXPECT_EQ(atlas.pixelBytes(), bytes - released.bytes);
    EXPECT_FALSE(hidden.page->resident());
    EXPECT_TRUE(away.page->resident());
    EXPECT_EQ(picture(engine), withoutHidden);
    EXPECT_EQ(engine.backend().textureCount(), 1u);  // the hidden page's copy went with its pixels

    hiddenObject->setActive(true);
    EXPECT_EQ(picture(engine), withAll);
    EXPECT_TRUE(hidden.page->resident());
}

}  // namespace
}  // namespace vh
