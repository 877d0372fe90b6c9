// A test window of the toolkit rendered offscreen at the desktop size and at the reference size
// (PNGs for review, a few pixels checked), and targets that change size under a running engine.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {
namespace {

using test::ScopedEnv;

struct Window {
    ScopedPlatform platform;
    Engine engine;
    GameObject* root;
    Canvas* canvas;

    Window(int w, int h, BackendKind kind = BackendKind::Offscreen)
        : engine(makeBackend({kind, w, h, "test"})) {
        root = engine.scene().create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
    }
    GameObject* node(const char* name, GameObject* parent, Vec2 size, Vec2 at = {0, 0}) {
        GameObject* o = engine.scene().create(name, parent ? parent : root);
        rectOf(*o).place({0.5f, 0.5f}, size, at);
        return o;
    }
    Image* image(const char* name, GameObject* parent, Vec2 size, Vec2 at = {0, 0}) {
        return node(name, parent, size, at)->addComponent<Image>(engine.sprites());
    }
    Image* sliced(const char* name, GameObject* parent, const char* art, Vec2 artSize, float rim, Vec2 size,
                  Vec2 at = {0, 0}) {
        Image* img = image(name, parent, size, at);
        img->setSprite(art, static_cast<int>(artSize.x), static_cast<int>(artSize.y));
        img->setType(ImageType::Sliced);
        img->setBorders({rim, rim, rim, rim});
        return img;
    }
    UiText* label(const char* name, GameObject* parent, std::string text, float fontSize, Vec2 size,
                  Vec2 at = {0, 0}) {
        UiText* t = node(name, parent, size, at)->addComponent<UiText>(engine.text(), std::move(text));
        t->setFontSize(fontSize);
        t->setAlignment(TextAlign::Center, VerticalAlign::Middle);
        return t;
    }
    // A button as the screens make one: sliced art with a centred label on it.
    void button(const char* name, GameObject* panel, const char* text, ImageLook look, float alpha, float y) {
        Image* face = sliced(name, panel, "Sprites/ui/button", {96, 96}, 32, {620, 140}, {0, y});
        face->setLook(look);
        UiText* t = label("Label", &face->gameObject(), text, 54, {600, 130});
        t->rectTransform().stretch();
        t->setAlpha(alpha);
    }

    // Target pixels of a canvas point (canvas units from its centre).
    Color pixel(Vec2 canvasPoint) {
        const Vec2 p = canvas->worldToScreen(rectOf(*root).worldBounds().center() + canvasPoint);
        return engine.backend()
            .pixelAt(static_cast<int>(p.x), static_cast<int>(p.y))
            .value_or(Color{0, 0, 0, 0});
    }
};

constexpr Color kPanelFace{36, 49, 73, 255};  // the panel art's inner colour

// The supplies window: a sliced panel with a title in English and Russian, an energy bar about
// 60 % full, three buttons (normal, pressed, locked) and a clipped strip.
void buildSuppliesWindow(Window& w) {
    Image* background = w.image("Background", nullptr, {0, 0});
    background->rectTransform().stretch();
    background->setColor({24, 28, 36, 255});

    Image* panelImage = w.sliced("Panel", nullptr, "Sprites/ui/panel", {96, 96}, 32, {920, 1400});
    GameObject* panel = &panelImage->gameObject();

    w.label("Title", panel, "Colony supplies", 72, {840, 100}, {0, 590});
    UiText* ru =
        w.label("TitleRu", panel, "Запасы колонии: руда, энергия и золото", 44, {800, 120}, {0, 480});
    ru->applyPreset(text_presets::kGold);

    w.sliced("EnergyTrack", panel, "Sprites/ui/bar_track", {64, 48}, 16, {760, 64}, {0, 330});
    Image* fill = w.image("EnergyFill", panel, {744, 48}, {0, 330});
    fill->setSprite("Sprites/ui/bar_fill", 64, 32);
    fill->setType(ImageType::Filled);
    fill->setFillAmount(0.6f);
    UiText* energy =
        w.label("Energy", panel, "<sprite name=\"money\"> 1 250  <#5cc454>+15/s</color>  Энергия 60 %", 44,
                {760, 70}, {0, 250});
    energy->setFixedDigits(true);

    w.button("Build", panel, "Build", ImageLook::Normal, 1.0f, 90);
    w.button("Upgrade", panel, "Upgrade · Улучшить", ImageLook::Darkened, 0.8f, -80);
    w.button("Locked", panel, "Locked · Закрыто", ImageLook::Greyscale, 0.55f, -250);

    GameObject* strip = w.node("Strip", panel, {760, 140}, {0, -470});
    strip->addComponent<RectMask>();
    Image* content = w.image("Content", strip, {800, 120}, {60, 0});  // runs 80 units past the strip
    content->setColor({226, 64, 52, 255});
    UiText* cut = w.label("ContentText", &content->gameObject(), "Cut at the strip's edge · обрезано по краю",
                          44, {1200, 100}, {200, 0});
    cut->setAlignment(TextAlign::Left, VerticalAlign::Middle);
    cut->setWrap(false);
}

TEST(UiRender, TheSuppliesWindowAtTwoWindowSizes) {
    const std::filesystem::path dir = test::pictureDir();
    const char* review = std::getenv("VARNHOLT_PNG_DIR");
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(width);
        Window w(width, height);
        buildSuppliesWindow(w);
        w.engine.runFrame(0.02);

        const std::string name =
            "ui_supplies_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        ASSERT_TRUE(saveScreenshot(w.engine.backend(), dir / name));
        EXPECT_GT(std::filesystem::file_size(dir / name), 1000u);
        if (review)
            std::filesystem::copy_file(dir / name, std::filesystem::path(review) / name,
                                       std::filesystem::copy_options::overwrite_existing);

        EXPECT_EQ(w.pixel({-300, -640}), kPanelFace);
        EXPECT_EQ(w.pixel({0, 800}), (Color{24, 28, 36, 255}));  // above the panel
        // The bar's fill ends at 60 % of its 744 units: -372 + 446.4.
        const Color filled = w.pixel({64, 318}), empty = w.pixel({84, 318});
        EXPECT_GT(filled.r, 200);
        EXPECT_GT(filled.g, 120);
        EXPECT_LT(empty.r, 60);
        // The strip cuts its content at 380; past it the panel shows.
        EXPECT_EQ(w.pixel({370, -525}), (Color{226, 64, 52, 255}));
        EXPECT_EQ(w.pixel({400, -525}), kPanelFace);
        EXPECT_EQ(w.pixel({400, -470}), kPanelFace);  // the text's line, past the edge
        // The locked button is grey, the normal one the close plate's slate blue.
        const Color locked = w.pixel({-250, -290}), normal = w.pixel({-250, 50});
        EXPECT_EQ(locked.r, locked.g);
        EXPECT_GT(normal.b, normal.r + 20);
    }
}

TEST(UiRender, AResizedTargetMovesTheAnchoredCornersInOneFrame) {
    // A badge pinned to the bottom-right corner and a bar along the top: after the target
    // changes size (and shape) one frame puts them at the new edges, on the null backend and on
    // the offscreen target, whose pixels follow.
    for (BackendKind kind : {BackendKind::Null, BackendKind::Offscreen}) {
        SCOPED_TRACE(backendName(kind));
        Window w(540, 960, kind);
        Image* badge = w.image("Badge", nullptr, {0, 0});
        badge->rectTransform().place({1, 0}, {120, 120}, {-20, 20});
        badge->setColor({255, 0, 0, 255});
        Image* bar = w.image("Bar", nullptr, {0, 0});
        bar->rectTransform().setAnchors({0, 1}, {1, 1});
        bar->rectTransform().setPivot({0.5f, 1});
        bar->rectTransform().setSizeDelta({0, 100});
        w.engine.runFrame(0.02);

        for (auto [width, height] : {std::pair{1080, 1920}, std::pair{900, 900}, std::pair{300, 700}}) {
            w.engine.backend().resize(width, height);
            w.engine.runFrame(0.02);
            const float k = w.canvas->scaleFactor();
            const Camera& cam = w.engine.uiCamera();
            const Vec2 corner = cam.worldToScreen(badge->rectTransform().worldCorners()[3]);
            EXPECT_NEAR(corner.x, width - 20 * k, 0.01f);
            EXPECT_NEAR(corner.y, height - 20 * k, 0.01f);
            const Vec2 barRight = cam.worldToScreen(bar->rectTransform().worldCorners()[3]);
            EXPECT_NEAR(barRight.x, static_cast<float>(width), 0.01f);
            EXPECT_NEAR(barRight.y, 100 * k, 0.01f);
            if (kind == BackendKind::Offscreen) {
                EXPECT_EQ(w.engine.backend().pixelAt(static_cast<int>(corner.x) - 2,
                                                     static_cast<int>(corner.y) - 2),
                          (Color{255, 0, 0, 255}));
                EXPECT_EQ(w.engine.backend().pixelAt(width - 1, height - 1), w.engine.clearColor);
            }
        }
    }
}

TEST(UiRender, AWindowTheUserResizesGivesTheLayoutItsSize) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ScopedEnv render("SDL_RENDER_DRIVER", "software");
    Window w(540, 960, BackendKind::Window);
    ASSERT_EQ(w.engine.backend().kind(), BackendKind::Window);
    // The only window there is; the user drags it to a new size.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 4096 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 720, 900);
    w.engine.runFrame(0.02);
    EXPECT_EQ(w.engine.backend().width(), 720);
    EXPECT_EQ(w.engine.backend().height(), 900);
    EXPECT_EQ(w.engine.screen().width(), 720);
    EXPECT_NEAR(w.canvas->size().x, 1920.0f * 720 / 900, 0.5f);  // wider than the reference
    EXPECT_EQ(w.engine.backend().pixelAt(719, 899), w.engine.clearColor);

    // Asked by the program, the window takes the size as well.
    w.engine.backend().resize(400, 800);
    w.engine.runFrame(0.02);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    EXPECT_EQ(std::pair(ww, wh), std::pair(400, 800));
    EXPECT_EQ(w.engine.screen().height(), 800);
}

}  // namespace
}  // namespace vh
