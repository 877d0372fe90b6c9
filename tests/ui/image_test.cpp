// Interface images: the quads of simple, sliced and filled images as the queue draws them, looks,
// group alpha, and clipping by masks (geometry on the null backend, pixels on the offscreen one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/image.h"

namespace vh {
namespace {

constexpr const char* kPanel = "Sprites/ui/panel";  // 96 x 96 art

struct Ui {
    ScopedPlatform platform;
    Engine engine;
    GameObject* root;
    Canvas* canvas;

    explicit Ui(int w, int h, BackendKind kind = BackendKind::Null)
        : engine(makeBackend({kind, w, h, "test"})) {
        root = engine.scene().create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
        engine.renderQueue().recordOrder = true;
        engine.clearColor = {0, 0, 0, 255};
    }
    GameObject* node(const char* name, GameObject* parent = nullptr) {
        GameObject* o = engine.scene().create(name, parent ? parent : root);
        rectOf(*o);
        return o;
    }
    Image* image(const char* name, Vec2 size, GameObject* parent = nullptr, Vec2 at = {0, 0}) {
        GameObject* o = node(name, parent);
        rectOf(*o).place({0.5f, 0.5f}, size, at);
        return o->addComponent<Image>(engine.sprites());
    }
    void frame() { engine.runFrame(0.02); }
    const std::vector<DrawnQuad>& quads() { return engine.renderQueue().lastQuads(); }
    // The quads of one drawable, bottom row first, each row left to right (quads of one
    // drawable share a sort key, so the queue keeps no order among them).
    std::vector<DrawnQuad> quadsOf(const Drawable* d) {
        std::vector<DrawnQuad> out;
        for (const DrawnQuad& q : quads())
            if (q.owner == d) out.push_back(q);
        std::sort(out.begin(), out.end(), [](const DrawnQuad& a, const DrawnQuad& b) {
            const float ay = std::round(a.corners[0].position.y), by = std::round(b.corners[0].position.y);
            if (ay != by) return ay > by;
            return a.corners[0].position.x < b.corners[0].position.x;
        });
        return out;
    }
    // Target pixels of a point given in canvas units from the canvas's centre.
    Vec2 screen(Vec2 canvasPoint) const {
        return canvas->worldToScreen(rectOf(*root).worldBounds().center() + canvasPoint);
    }
};

void expectNear(Vec2 a, Vec2 b, float eps = 0.01f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// The screen box of a quad (corners are top-left, top-right, bottom-right, bottom-left).
struct Box {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
};
Box boxOf(const DrawnQuad& q) {
    return {q.corners[0].position, q.corners[2].position, q.corners[0].uv, q.corners[2].uv};
}

TEST(UiImage, SlicedImagesKeepTheirCornersAtEveryDensity) {
    // A 400 x 200 panel with 32-pixel rims: the corners are 32 canvas units whatever the
    // rectangle, and they show the 32 raster rows and columns of the art's corners, which the
    // atlas holds at the target's density (96 sprite pixels at half scale are 48 raster pixels).
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Ui ui(c.w, c.h);
        Image* img = ui.image("Panel", {400, 200});
        img->setSprite(kPanel, 96, 96);
        img->setType(ImageType::Sliced);
        img->setBorders({32, 32, 32, 32});
        ui.frame();
        const auto qs = ui.quadsOf(img);
        ASSERT_EQ(qs.size(), 9u);
        ASSERT_NE(img->drawnSprite(), nullptr);
        EXPECT_EQ(img->drawnSprite()->width, static_cast<int>(96 * c.scale));

        const Sprite& s = *img->drawnSprite();
        const float pw = static_cast<float>(s.page->width()), ph = static_cast<float>(s.page->height());
        const float rim = 32 * c.scale;  // raster pixels of the rim
        const Box bottomLeft = boxOf(qs[0]), centre = boxOf(qs[4]), topRight = boxOf(qs[8]);
        // The outer edges exactly; an inner edge lies on the pixel boundary nearest to it, and
        // the two pieces on either side share it.
        constexpr float kInner = 0.51f;
        EXPECT_NEAR(bottomLeft.min.x, ui.screen({-200, 0}).x, 0.01f);
        EXPECT_NEAR(bottomLeft.max.y, ui.screen({0, -100}).y, 0.01f);
        EXPECT_NEAR(topRight.min.y, ui.screen({0, 100}).y, 0.01f);
        EXPECT_NEAR(topRight.max.x, ui.screen({200, 0}).x, 0.01f);
        expectNear(bottomLeft.min, ui.screen({-200, -100 + 32}), kInner);
        expectNear(bottomLeft.max, ui.screen({-200 + 32, -100}), kInner);
        expectNear(topRight.min, ui.screen({200 - 32, 100}), kInner);
        expectNear(topRight.max, ui.screen({200, 100 - 32}), kInner);
        expectNear(centre.min, ui.screen({-200 + 32, 100 - 32}), kInner);
        expectNear(centre.max, ui.screen({200 - 32, -100 + 32}), kInner);
        // Neighbouring pieces meet on the same edge.
        EXPECT_EQ(boxOf(qs[0]).max.x, boxOf(qs[1]).min.x);
        EXPECT_EQ(boxOf(qs[3]).max.y, boxOf(qs[0]).min.y);
        // Texture: the bottom-left corner is the art's last rim rows and first rim columns.
        expectNear(bottomLeft.uvMin, {s.rect.x / pw, (s.rect.y + s.rect.h - rim) / ph}, 1e-5f);
        expectNear(bottomLeft.uvMax, {(s.rect.x + rim) / pw, (s.rect.y + s.rect.h) / ph}, 1e-5f);
        expectNear(topRight.uvMin, {(s.rect.x + s.rect.w - rim) / pw, s.rect.y / ph}, 1e-5f);
        expectNear(centre.uvMax, {(s.rect.x + s.rect.w - rim) / pw, (s.rect.y + s.rect.h - rim) / ph}, 1e-5f);
    }
}

TEST(UiImage, SlicedRimsWiderThanTheRectangleShrinkTogether) {
    Ui ui(1080, 1920);
    Image* img = ui.image("Thin", {40, 200});
    img->setSprite(kPanel, 96, 96);
    img->setType(ImageType::Sliced);
    img->setBorders({32, 32, 32, 32});
    ui.frame();
    // The columns meet in the middle: no centre column, and nothing drawn outside the rectangle.
    const auto qs = ui.quadsOf(img);
    ASSERT_EQ(qs.size(), 6u);
    for (const DrawnQuad& q : qs) {
        const Box b = boxOf(q);
        EXPECT_GE(b.min.x, ui.screen({-20, 0}).x - 0.01f);
        EXPECT_LE(b.max.x, ui.screen({20, 0}).x + 0.01f);
    }
    // They meet in the middle, on the pixel boundary nearest to it.
    EXPECT_NEAR(boxOf(qs[0]).max.x, ui.screen({0, -100}).x, 0.51f);
    EXPECT_NEAR(boxOf(qs[0]).max.y, ui.screen({0, -100}).y, 0.01f);
}

TEST(UiImage, SlicedPiecesLeaveNoPixelBetweenThemAtAFractionalScale) {
    // The landscape window draws the reference layout at 0.375: the pieces' shared edges and the
    // panel's own edges fall inside pixels, at positions that differ with the panel's width and
    // place. Every pixel inside the panel's outline, across its middle row and column, is the
    // art's and none the black behind it.
    Ui ui(1280, 720, BackendKind::Offscreen);
    Image* img = ui.image("Card", {900, 300});
    img->setSprite("Sprites/ui/store_back", 300, 300);
    img->setType(ImageType::Sliced);
    img->setBorders({64, 64, 64, 64});
    struct Case {
        Vec2 size, at;
    };
    const Case cases[] = {{{939.4f, 300}, {0, 0}},
                          {{939.4f, 300}, {1.85f, 0}},
                          {{903.4f, 313.3f}, {0.6f, 1.1f}},
                          {{919.7f, 297.1f}, {2.6f, 2.2f}},
                          {{880, 281.9f}, {0.37f, 0.74f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.x);
        rectOf(img->gameObject()).place({0.5f, 0.5f}, c.size, c.at);
        ui.frame();
        const Vec2 lo = ui.screen(c.at - c.size * 0.5f), hi = ui.screen(c.at + c.size * 0.5f);
        const Vec2 mid = ui.screen(c.at);
        // Two pixels in from each edge: the outline's own antialiased rim is left out.
        int holes = 0;
        for (int x = static_cast<int>(lo.x) + 2; x < static_cast<int>(hi.x) - 2; ++x)
            if (ui.engine.backend().pixelAt(x, static_cast<int>(mid.y)) == Color{0, 0, 0, 255}) ++holes;
        for (int y = static_cast<int>(std::min(lo.y, hi.y)) + 2;
             y < static_cast<int>(std::max(lo.y, hi.y)) - 2; ++y)
            if (ui.engine.backend().pixelAt(static_cast<int>(mid.x), y) == Color{0, 0, 0, 255}) ++holes;
        EXPECT_EQ(holes, 0);
    }
}

TEST(UiImage, FilledImagesShowTheirArtFromTheLeft) {
    struct Case {
        float set;
        float expected;
        size_t quads;
    } cases[] = {{0.0f, 0.0f, 0}, {0.6f, 0.6f, 1}, {1.0f, 1.0f, 1},
                 {1.5f, 1.0f, 1}, {NAN, 0.0f, 0},  {-2.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Ui ui(1080, 1920);
        Image* img = ui.image("Bar", {500, 40});
        img->setSprite("Sprites/ui/bar_fill", 64, 32);
        img->setType(ImageType::Filled);
        img->setFillAmount(c.set);
        EXPECT_FLOAT_EQ(img->fillAmount(), c.expected);
        ui.frame();
        const auto qs = ui.quadsOf(img);
        ASSERT_EQ(qs.size(), c.quads);
        if (qs.empty()) continue;
        const Box b = boxOf(qs[0]);
        expectNear(b.min, ui.screen({-250, 20}));
        expectNear(b.max, ui.screen({-250 + 500 * c.expected, -20}));
        const Sprite& s = *img->drawnSprite();
        const float pw = static_cast<float>(s.page->width());
        EXPECT_NEAR(b.uvMin.x, s.rect.x / pw, 1e-5f);
        EXPECT_NEAR(b.uvMax.x, (s.rect.x + std::round(s.rect.w * c.expected)) / pw, 1e-5f);
    }
}

TEST(UiImage, PlainRectanglesTakeTheLookAndEveryGroupAlpha) {
    // No art: a rectangle of the colour. Its alpha is multiplied by the groups above it, and
    // the looks turn the colour grey or dark as they do the art.
    struct Case {
        ImageLook look;
        Color expected;
    } cases[] = {
        {ImageLook::Normal, {200, 100, 50, 51}},
        {ImageLook::Greyscale, {124, 124, 124, 51}},  // (77*200 + 150*100 + 29*50 + 128) >> 8
        {ImageLook::Darkened, {90, 45, 22, 51}},      // * 115 / 255
    };
    for (const Case& c : cases) {
        Ui ui(1080, 1920);
        GameObject* outer = ui.node("Outer");
        outer->addComponent<CanvasGroup>()->setAlpha(0.5f);
        GameObject* inner = ui.node("Inner", outer);
        inner->addComponent<CanvasGroup>()->setAlpha(0.5f);
        Image* img = ui.image("Plain", {100, 100}, inner);
        img->setColor({200, 100, 50, 204});
        img->setLook(c.look);
        ui.frame();
        const auto qs = ui.quadsOf(img);
        ASSERT_EQ(qs.size(), 1u);
        EXPECT_EQ(qs[0].corners[0].color, c.expected);
        EXPECT_EQ(qs[0].corners[2].color, c.expected);
    }
}

TEST(UiImage, LooksDrawTheArtsVariants) {
    Ui ui(1080, 1920, BackendKind::Offscreen);
    struct Case {
        ImageLook look;
        float x;
    } cases[] = {{ImageLook::Normal, -300}, {ImageLook::Greyscale, 0}, {ImageLook::Darkened, 300}};
    for (const Case& c : cases) {
        Image* img = ui.image("Button", {200, 200}, nullptr, {c.x, 0});
        img->setSprite("Sprites/ui/button", 96, 96);
        img->setLook(c.look);
    }
    ui.frame();
    auto at = [&](float x) {
        const Vec2 p = ui.screen({x, -40});  // on the button's face, below its highlight
        return *ui.engine.backend().pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const Color normal = at(-300), grey = at(0), dark = at(300);
    EXPECT_GT(normal.b, normal.r + 20);  // the art is slate blue
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    EXPECT_GT(grey.r, 60);
    EXPECT_NEAR(dark.g, normal.g * 115 / 255, 2);
    EXPECT_NEAR(dark.r, normal.r * 115 / 255, 2);
}

TEST(UiImage, MissingArtShowsThePlaceholderAndWarnsOnce) {
    Ui ui(1080, 1920);
    LogCapture log;
    Image* a = ui.image("A", {100, 100});
    Image* b = ui.image("B", {100, 100});
    a->setSprite("Sprites/ui/no_such_art", 64, 64);
    b->setSprite("Sprites/ui/no_such_art", 64, 64);
    ui.frame();
    ui.frame();
    ASSERT_NE(a->drawnSprite(), nullptr);
    EXPECT_TRUE(a->drawnSprite()->placeholder);
    EXPECT_EQ(ui.quadsOf(b).size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST(UiImage, NativeSizeIsTheArtsSizeWhateverTheAnchors) {
    Ui ui(540, 960);
    Image* img = ui.image("Icon", {10, 10});
    img->setNativeSize();  // no art: nothing changes
    expectNear(img->rectTransform().size(), {10, 10});
    img->setSprite(kPanel, 96, 80);
    img->rectTransform().stretch(100, 100, 100, 100);
    img->setNativeSize();
    expectNear(img->rectTransform().size(), {96, 80});
    ui.frame();
    // Drawn at the target's density: 96 x 80 sprite pixels at half scale.
    EXPECT_EQ(img->drawnSprite()->width, 48);
    EXPECT_EQ(img->drawnSprite()->height, 40);
}

TEST(UiImage, PrewarmRastersHiddenImagesAtTheDensityTheDrawUses) {
    Ui ui(540, 960);
    GameObject* hidden = ui.node("Hidden");
    Image* img = ui.image("Icon", {10, 10}, ui.node("Deeper", hidden));
    img->setSprite(kPanel, 96, 80);
    hidden->setActive(false);
    prewarmImages(*ui.root);
    // Half the reference density, before any draw.
    const Sprite* raster = ui.engine.sprites().find(kPanel, 48, 40);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(ui.engine.sprites().find(kPanel, 96, 80), nullptr);
    hidden->setActive(true);
    ui.frame();
    EXPECT_EQ(img->drawnSprite(), raster);
}

TEST(UiImage, NestedMasksCutTheirContentToWhereTheyMeet) {
    Ui ui(1080, 1920);
    GameObject* outer = ui.node("Outer");
    rectOf(*outer).place({0.5f, 0.5f}, {400, 400});
    outer->addComponent<RectMask>();
    GameObject* inner = ui.node("Inner", outer);
    rectOf(*inner).place({0.5f, 0.5f}, {400, 400}, {200, 100});  // overlaps the outer's top-right
    inner->addComponent<RectMask>();
    Image* content = ui.image("Content", {1000, 1000}, inner);
    Image* free = ui.image("Free", {50, 50});
    ui.frame();

    const Vec2 lo = ui.screen({0, 200}), hi = ui.screen({200, -100});
    const auto clip = ui_draw::clipOf(*content);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(*clip, (ClipRect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                               static_cast<int>(hi.y - lo.y)}));
    ASSERT_EQ(ui.quadsOf(content).size(), 1u);
    EXPECT_EQ(ui.quadsOf(content)[0].clip, clip);
    EXPECT_FALSE(ui.quadsOf(free)[0].clip.has_value());

    // Masks that do not meet leave nothing to draw; a disabled mask cuts nothing.
    rectOf(*inner).setAnchoredPosition({1000, 0});
    ui.frame();
    EXPECT_TRUE(ui_draw::clipOf(*content)->empty());
    EXPECT_TRUE(ui.quadsOf(content).empty());
    inner->getComponent<RectMask>()->setEnabled(false);
    rectOf(*inner).setAnchoredPosition({0, 0});
    ui.frame();
    ASSERT_EQ(ui.quadsOf(content).size(), 1u);
    EXPECT_EQ(ui.quadsOf(content)[0].clip, ui_draw::clipOf(*outer, ui.engine.uiCamera()));
}

TEST(UiImage, AMaskKeepsThePixelsOutsideItClear) {
    // A red image half outside a mask, and a green one after it with no mask: the mask holds
    // only for what is below it, and the backend is left without a clip for what follows.
    Ui ui(540, 960, BackendKind::Offscreen);
    GameObject* view = ui.node("Viewport");
    rectOf(*view).place({0.5f, 0.5f}, {400, 400});
    view->addComponent<RectMask>();
    Image* red = ui.image("Red", {400, 200}, view, {200, 0});  // its right half is outside
    red->setColor({255, 0, 0, 255});
    Image* green = ui.image("Green", {100, 100}, nullptr, {0, -500});
    green->setColor({0, 255, 0, 255});
    ui.frame();
    auto pixel = [&](Vec2 canvasPoint) {
        const Vec2 p = ui.screen(canvasPoint);
        return *ui.engine.backend().pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_EQ(pixel({100, 0}), (Color{255, 0, 0, 255}));
    EXPECT_EQ(pixel({196, 0}), (Color{255, 0, 0, 255}));
    EXPECT_EQ(pixel({204, 0}), (Color{0, 0, 0, 255}));
    EXPECT_EQ(pixel({350, 0}), (Color{0, 0, 0, 255}));
    EXPECT_EQ(pixel({0, -500}), (Color{0, 255, 0, 255}));
    EXPECT_FALSE(ui.engine.backend().clip().has_value());
}

TEST(UiImage, TheNullBackendCountsClipChangesPerBatch) {
    // Two masked images in a row share one clip; an unmasked one after them clears it.
    Ui ui(1080, 1920);
    GameObject* view = ui.node("Viewport");
    rectOf(*view).place({0.5f, 0.5f}, {400, 400});
    view->addComponent<RectMask>();
    ui.image("A", {100, 100}, view);
    ui.image("B", {100, 100}, view, {50, 0});
    ui.image("C", {100, 100}, nullptr, {0, 400});
    const uint64_t before = ui.engine.backend().clipChanges();
    ui.frame();
    EXPECT_EQ(ui.engine.backend().clipChanges() - before, 2u);  // set, then cleared
    EXPECT_EQ(ui.engine.renderStats().batches, 2u);
}

}  // namespace
}  // namespace vh
