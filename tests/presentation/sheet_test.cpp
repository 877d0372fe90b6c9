// The presentation's art on one offscreen page (540 x 960): every icon and inline sprite, the
// button looks with their label colours, the six markers and the error flash, and one frame of
// every effect. It must render the same bytes every time, with every sprite and sequence found;
// the PNG is kept in the build tree for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/clip_controller.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/support/picture_dir.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/animation_receivers.h"
#include "presentation/effects.h"
#include "presentation/global.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// Lays out the presentation's art on one page and checks that it renders repeatably. The test
// calls renderSheet twice; each call starts a fresh log capture, random source and set of views,
// has a Sheet fill the scene, runs 15 frames and takes the PNG. Sheet puts interface art in the
// upper half through the "hud" layer and map art in the lower half through the map camera. Sprites
// placed directly are also recorded, so that a missing one shows up as a flag and not just as a
// changed picture.
struct Sheet {
    explicit Sheet(test::Views& v) : views(v) {}
    // Must stay declared ahead of engine and scene: members initialise in declaration order, and
    // those two bind to parts of it.
    test::Views& views;
    Engine& engine = views.engine;
    Scene& scene = views.scene;
    Global& g = *Global::instance();
    // Filled by place alone, null results included; sprites that come in through templates are not
    // listed here.
    std::vector<const Sprite*> loaded;

    SpriteRenderer* place(const SpriteAsset& asset, const char* layer, Vec2 at, Vec2 size) {
        const Sprite* s = g.sprite(asset);
        loaded.push_back(s);
        GameObject* o = scene.create(asset.name);
        o->setPosition({at.x, at.y, 0});
        auto* r = o->addComponent<SpriteRenderer>(s, size);
        r->setSortingLayer(layer);
        return r;
    }

    // The text shares the "hud" layer with the button sprites, so order 1 lifts it above them. The
    // units per pixel are the inverse of the interface camera's pixels per unit: at 0.5 pixels per
    // unit, one pixel is 2 units.
    Label* uiLabel(const std::string& text, Vec2 at, const TextLook& look) {
        GameObject* o = scene.create("label");
        o->setPosition({at.x, at.y, 0});
        auto* l = o->addComponent<Label>(engine.text(), text);
        l->setSortingLayer("hud");
        l->setSortingOrder(1);
        l->setFontSize(24);
        l->setUnitsPerPixel(1 / engine.uiCamera().pixelsPerUnit());
        look.applyTo(*l);
        return l;
    }

    // A clip effect resting on one frame of a sequence.
    void clipFrame(const std::string& prefab, const char* sequence, int frame, Vec2 at) {
        // The prefab must carry a ClipController, as the pointer is used unchecked. The sequence
        // is chosen before the frame because the frame number counts within that sequence.
        GameObject* o = engine.templates().instantiateAt(scene, prefab, {at.x, at.y, 0});
        auto* clip = o->getComponent<ClipController>();
        clip->setSequence(sequence);
        clip->setCurrentFrame(frame);
    }

    void build() {
        // Interface half, in reference pixels: icons, inline sprites, buttons.
        const SpriteAsset icons[] = {g.moneyIcon,
                                     g.scienceIcon,
                                     g.energyIcon,
                                     g.iconOre,
                                     g.iconWarehouse,
                                     g.timeIcon,
                                     g.iconWorker,
                                     g.toWagonIcon,
                                     g.toEnergyBoxIcon,
                                     {"Sprites/money", 64, 64},
                                     {"Sprites/crystals", 64, 64}};
        for (size_t i = 0; i < std::size(icons); ++i) {
            // Six columns from -440 to 440. Icon 7 lands at x -264 in the second row; a thirteenth
            // icon (index 12) would cover index 6, since there are only two rows.
            const float x = -440.0f + 176.0f * static_cast<float>(i % 6);
            const float y = i < 6 ? 840.0f : 680.0f;
            // Art under 96 pixels wide gets the smaller square, so the two 64-pixel inline sprites
            // are drawn at 96.
            const float side = icons[i].width >= 96 ? 128.0f : 96.0f;
            place(icons[i], "hud", {x, y}, {side, side});
        }
        const std::pair<const ButtonColor*, const char*> buttons[] = {
            {&g.ButtonRed, "Red"},          {&g.ButtonGreen, "Green"}, {&g.ButtonPurple, "Purple"},
            {&g.ButtonSuperGreen, "Super"}, {&g.ButtonGray, "Gray"},   {&g.ButtonYellow, "Yellow"},
            {&g.ButtonBlue, "Blue 1 250"}};
        for (size_t i = 0; i < std::size(buttons); ++i) {
            // Two columns, with i / 2 as whole-number division giving the row: index 6 sits alone
            // on the left at y = 500 - 160 * 3 = 20. Rows 160 apart leave 32 between buttons 128
            // high.
            const Vec2 at{i % 2 == 0 ? -250.0f : 250.0f, 500.0f - 160.0f * static_cast<float>(i / 2)};
            place(buttons[i].first->sprite, "hud", at, {320, 128});
            uiLabel(buttons[i].second, {at.x, at.y + 6}, buttons[i].first->font);
        }

        // Map half, 64 pixels per world unit: markers, the flash, one frame of each effect.
        Camera& map = engine.mapCamera();
        // Half the visible height: 960 / (2 * 7.5) gives the 64 pixels per unit. The page then
        // spans about 4.2 units either side of the centre and ends at y -7.5, which bounds the
        // positions below.
        map.setOrthographicSize(7.5f);
        map.setPosition({0, 0, -50});
        const float cw = 1, ch = 1.1403508f;
        const SpriteAsset* singles[] = {&g.MapExtend, &g.MapExtendSelected, &g.BuildSprite, &g.EraseSprite};
        for (size_t i = 0; i < std::size(singles); ++i) {
            // Centres run -3.3, -1.95, -0.6 and 0.75, leaving 0.35 between markers one unit wide.
            place(*singles[i], "markers", {-3.3f + 1.35f * static_cast<float>(i), -0.9f}, {cw, ch});
        }
        place(g.Build2Sprite, "markers", {-2.6f, -2.35f}, {2 * cw, ch});
        place(g.Erase2Sprite, "markers", {0.0f, -2.35f}, {2 * cw, ch});
        engine.templates().instantiateAt(scene, g.CellBuildErrorPrefab, {2.45f, -2.35f, 0});

        clipFrame(g.constructingPrefab, "Default", 14, {-3.2f, -4.0f});
        clipFrame(g.constructingPrefab2x, "Default", 20, {-0.7f, -4.0f});
        clipFrame(g.destructingPrefab, "Default", 8, {1.7f, -4.0f});
        clipFrame(g.CollectMoneyPrefab, "Default", 11, {3.4f, -4.0f});
        clipFrame(g.destructingPrefab2x, "Default", 10, {-2.6f, -5.5f});
        // One prefab serves both level changes; only the sequence name tells them apart.
        clipFrame(g.neibLevelChangedPrefab, "fx_level_up", 10, {0.2f, -5.5f});
        clipFrame(g.neibLevelChangedPrefab, "fx_level_down", 10, {1.8f, -5.5f});
        auto* reward = engine.templates()
                           .instantiateAt(scene, g.IngameRewardPrefab, {-2.2f, -7.0f, 0})
                           ->getComponent<IngameReward>();
        // The tag makes the label draw the money sprite inside its text, so this covers inline
        // sprites as well as the font.
        reward->Text->setText("+1.25K<sprite name=\"money\">");
        auto* refill = engine.templates()
                           .instantiateAt(scene, g.robotRefilledPrefab, {1.6f, -7.0f, 0})
                           ->getComponent<RobotRefilled>();
        refill->Text->setText("+60 s");
    }
};

struct Render {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
    bool placeholder = false;
};

Render renderSheet() {
    // Created before the views so that messages logged while they are set up are caught too.
    LogCapture log;
    // Animation offsets and particles draw from the random source: each render starts it afresh.
    platform().setRandom(std::make_shared<SeededRandom>(7));
    test::Views views(BackendKind::Offscreen);
    Sheet sheet(views);
    sheet.build();
    views.frames(15);  // the texts half way up, the flash lit
    Render r;
    // A failed screenshot becomes an empty PNG, which the test's size check rejects before two
    // empty results could compare equal.
    r.png = views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    // Both renders write to the same name, so the second one's picture is what remains.
    saveScreenshot(views.engine.backend(), vh::test::pictureDir() / "presentation_sheet.png");
    // A null sprite counts as a placeholder, and once set the flag stays set.
    for (const Sprite* s : sheet.loaded) r.placeholder = r.placeholder || !s || s->placeholder;
    r.warnings = log.texts(LogLevel::Warning);
    r.errors = log.errors();
    return r;
}

TEST(PresentationSheet, RendersEveryIconMarkerButtonAndEffectTheSameEveryRun) {
    ScopedPlatform platform;
    const Render first = renderSheet();
    const Render second = renderSheet();
    // ASSERT ends the test here, so the byte comparison runs only on pictures of real size.
    ASSERT_GT(first.png.size(), 20000u);
    EXPECT_EQ(first.png, second.png);
    EXPECT_FALSE(first.placeholder);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
}

}  // namespace
}  // namespace vh::presentation
