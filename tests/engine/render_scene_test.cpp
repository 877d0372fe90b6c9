// A scene on the offscreen target with something in every sorting layer: sprites turned, scaled
// and mirrored, locked tiles in grey and dark, houses as sort groups, English and Russian labels
// with inline icons, a wrapped paragraph with a link. It must render the same bytes every run;
// the PNG is kept in the build tree for a person to look at.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/support/picture_dir.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

struct SceneBuilder {
    Engine& engine;
    Scene& scene = engine.scene();

    SpriteRenderer* sprite(const char* art, const char* layer, Vec2 at, Vec2 size,
                           GameObject* parent = nullptr, SpriteVariant variant = SpriteVariant::Normal) {
        GameObject* o = scene.create(art, parent);
        o->setPosition({at.x, at.y, 0});
        const Sprite& s = engine.sprites().load(std::string("Sprites/") + art, 64, 64, variant);
        auto* r = o->addComponent<SpriteRenderer>(&s, size);
        r->setSortingLayer(layer);
        return r;
    }

    Label* label(const char* text, const char* layer, Vec2 at, int pixels, const Camera& camera, Vec2 pivot) {
        GameObject* o = scene.create("label");
        o->setPosition({at.x, at.y, 0});
        auto* l = o->addComponent<Label>(engine.text(), text);
        l->setSortingLayer(layer);
        l->setFontSize(pixels);
        l->setUnitsPerPixel(1 / camera.pixelsPerUnit());
        l->setPivot(pivot);
        return l;
    }

    void build() {
        Camera& map = engine.mapCamera();
        map.setOrthographicSize(8);  // 9 x 16 world units on 540 x 960
        map.setPosition({0, -1, -50});
        const Camera& ui = engine.uiCamera();  // reference pixels, 1080 x 1920 around the origin

        sprite("ground_tile", "background", {0, 0}, {30, 30})->setColor({60, 80, 110, 255});
        // A 5 x 5 field; the right column is locked (grey), the top row is deeper (dark).
        for (int y = -2; y <= 2; ++y) {
            for (int x = -2; x <= 2; ++x) {
                const SpriteVariant v = y == 2   ? SpriteVariant::Darkened
                                        : x == 2 ? SpriteVariant::Greyscale
                                                 : SpriteVariant::Normal;
                auto* tile =
                    sprite("ground_tile", "ground", {x * 1.5f, y * 1.5f - 1}, {1.5f, 1.5f}, nullptr, v);
                tile->setSortingOrder(x == 0 && y == 0 ? -1000 : (x + 2) * 5 + y + 2);
            }
        }
        // Build markers, half transparent.
        sprite("demo_crate", "markers", {-1.5f, -2.5f}, {1.2f, 1.2f})->setAlpha(0.5f);
        sprite("demo_crate", "markers", {0, -2.5f}, {1.2f, 1.2f})->setAlpha(0.5f);

        // Houses: each a sort group, so its crystals never slip behind the house standing in front.
        const float houses[][2] = {{-1.5f, 0.5f}, {-0.75f, -0.3f}, {0.75f, 0.2f}};
        for (const auto& h : houses) {
            GameObject* house = scene.create("house");
            house->setPosition({h[0], h[1], 0});
            house->addComponent<SortGroup>();
            sprite("house", "objects", {h[0], h[1]}, {2, 2}, house)->setPivot({0.5f, 0.1f});
            auto* gem = sprite("crystals", "objects", {h[0] + 0.6f, h[1] - 0.1f}, {0.9f, 0.9f}, house);
            gem->setSortingOrder(1);
        }
        // A turned gear and a mirrored, stretched leaf among them.
        sprite("demo_gear", "objects", {1.9f, -1.6f}, {1.2f, 1.2f})->gameObject().setLocalRotation(30);
        GameObject& leaf = sprite("demo_leaf", "objects", {-2.6f, -1.8f}, {1, 1})->gameObject();
        leaf.setLocalScale({-1.6f, 0.8f, 1});
        leaf.setLocalRotation(-20);

        // Effects and flyers above the map.
        SpriteRenderer* spark = sprite("demo_gem", "fx", {0.2f, 1.6f}, {0.8f, 0.8f});
        spark->gameObject().setLocalRotation(45);
        spark->setColor({255, 255, 255, 170});
        SpriteRenderer* drone = sprite("demo_gear", "fly", {2.4f, 2.6f}, {1, 1});
        drone->gameObject().setLocalScale({1.5f, 1.5f, 1});
        drone->gameObject().setLocalRotation(-15);
        drone->setColor({255, 200, 140, 255});
        label("+25<sprite name=\"money\">", "fly", {-0.9f, 2.2f}, 30, map, {0.5f, 0})
            ->applyPreset(text_presets::kGold);
        // Far outside the view: culled.
        sprite("demo_crate", "objects", {40, 0}, {1, 1});
        sprite("demo_crate", "fly", {0, -40}, {1, 1});

        // The HUD through the UI camera.
        sprite("panel", "hud", {0, 860}, {1060, 180})->setColor({30, 34, 48, 220});
        label("Gold: 1,250 <sprite name=\"money\"> <#8ff0ff>+12</color>/s", "hud", {-510, 930}, 30, ui,
              {0, 1});
        label("Кристаллы: 48 <sprite name=\"crystals\"> · Энергия 7", "hud", {-510, 860}, 30, ui, {0, 1})
            ->applyPreset(text_presets::kGreen);
        Label* digits = label("0123456789", "hud", {510, 930}, 26, ui, {1, 1});
        digits->setFixedDigits(true);
        digits->applyPreset(text_presets::kRed);
        // A window with a wrapped paragraph, a link and text that is not a tag.
        sprite("panel", "windows", {0, -620}, {1000, 460})->setColor({235, 228, 210, 235});
        Label* body = label(
            "Read the <u><link=\"https://example.org/terms\">terms of use</link></u> before you "
            "build. <#c2452d>Red</color> stays red, <b>this</b> stays as written, and "
            "<sprite name=\"crystals\"> crystals sit in the line. Прочтите условия.",
            "windows", {0, -620}, 30, ui, {0.5f, 0.5f});
        body->setBox(440, 200);
        body->setAlignment(TextAlign::Center, VerticalAlign::Middle);
        body->applyPreset(text_presets::kDark);
        sprite("money", "dialogs", {430, -420}, {90, 90})->gameObject().setLocalRotation(12);
        sprite("demo_gem", "fade", {-430, -420}, {90, 90})->setAlpha(0.6f);
    }
};

struct Render {
    std::vector<uint8_t> png;
    RenderStats stats;
    std::vector<std::string> warnings, errors;
    std::array<uint8_t, 4> greyTile{}, darkTile{}, tile{};
};

Render renderScene() {
    LogCapture log;
    Engine engine(makeBackend({BackendKind::Offscreen, 540, 960, "scene"}));
    SceneBuilder{engine}.build();
    engine.runFrame(1.0 / 50);
    engine.runFrame(1.0 / 50);
    Render r;
    r.png = engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(engine.backend(), test::pictureDir() / "render_scene.png");
    r.stats = engine.renderStats();
    auto px = [&](Vec2 world) {
        const Vec2 s = engine.mapCamera().worldToScreen(world);
        const Color c =
            engine.backend().pixelAt(static_cast<int>(s.x), static_cast<int>(s.y)).value_or(Color{});
        return std::array<uint8_t, 4>{c.r, c.g, c.b, c.a};
    };
    // Tile centres away from their specks: a plain locked tile, a deeper one, and a normal one.
    r.greyTile = px({3.0f + 0.5f, -4.0f + 0.4f});
    r.darkTile = px({-3.0f + 0.5f, 2.0f + 0.4f});
    r.tile = px({-3.0f + 0.5f, -4.0f + 0.4f});
    r.warnings = log.texts(LogLevel::Warning);
    r.errors = log.errors();
    return r;
}

TEST(RenderScene, RendersEveryLayerTheSameEveryRun) {
    ScopedPlatform platform;
    const Render first = renderScene();
    const Render second = renderScene();
    ASSERT_GT(first.png.size(), 10000u);
    EXPECT_EQ(first.png, second.png);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty());

    // Sprites: the background, 25 tiles, 2 markers, 6 house parts, gear and leaf, spark and drone,
    // 2 far away, 4 in the interface; then 5 labels.
    EXPECT_EQ(first.stats.submitted, 1u + 25 + 2 + 6 + 2 + 2 + 2 + 4 + 5);
    EXPECT_EQ(first.stats.culled, 2u);
    // Art shares one atlas page; each label is a texture of its own.
    EXPECT_LE(first.stats.textureSwitches, 2u * 5 + 1);

    EXPECT_EQ(first.tile, (std::array<uint8_t, 4>{127, 163, 86, 255}));
    const auto& g = first.greyTile;
    EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]) << int(g[0]) << " " << int(g[1]) << " " << int(g[2]);
    EXPECT_LT(first.darkTile[1], first.tile[1] / 2);
}

}  // namespace
}  // namespace vh
