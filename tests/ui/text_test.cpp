// Interface text: drawn at the target's density, laid out in the widget's rectangle, redrawn only
// when what shapes it changes, alpha applied when drawn, links found in canvas units.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {
namespace {

// Runs UiText on a null backend of a chosen pixel size and reads back its layout, its rendered
// image and the quad it submitted. Each test makes a Ui, adds texts under its canvas and, where
// drawing matters, runs frames before looking a quad up by its owner. Layout queries need no
// frame, since they answer for the current text, style and rectangle. Several tests repeat the
// same widget at 540 x 960 and 1080 x 1920, where one canvas unit is half a pixel and one pixel.
struct Ui {
    ScopedPlatform platform;
    Engine engine;
    GameObject* root;
    Canvas* canvas;

    explicit Ui(int w, int h) : engine(makeBackend({BackendKind::Null, w, h, "test"})) {
        root = engine.scene().create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
        engine.renderQueue().recordOrder = true;
    }
    // Centres the widget in its parent, or in the canvas when none is given. The rectangle is
    // sized before the text component is added.
    UiText* text(const char* name, Vec2 size, std::string content, GameObject* parent = nullptr) {
        GameObject* o = engine.scene().create(name, parent ? parent : root);
        rectOf(*o).place({0.5f, 0.5f}, size);
        return o->addComponent<UiText>(engine.text(), std::move(content));
    }
    void frame() { engine.runFrame(0.02); }
    // Gives the first quad the drawable submitted in the last frame, or null if it submitted none.
    // Tests ask again after each frame instead of keeping an old result.
    const DrawnQuad* quadOf(const Drawable* d) {
        for (const DrawnQuad& q : engine.renderQueue().lastQuads())
            if (q.owner == d) return &q;
        return nullptr;
    }
};

TEST(UiText, TextIsDrawnAtTheTargetsPixelsAtEveryCanvasScale) {
    // The same widget at half and full reference size: the font and the image scale with the
    // target, and the image covers the same canvas units, hung from the rectangle's top-left.
    struct Case {
        int w, h;
        int fontPixels;
    } cases[] = {{540, 960, 20}, {1080, 1920, 40}};
    // Kept outside the loop because each pass has its own Ui; the two pixel heights are compared
    // after both are gone.
    int heights[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        Ui ui(c.w, c.h);
        UiText* t = ui.text("Title", {600, 100}, "Colony supplies");
        t->setFontSize(40);
        ui.frame();
        EXPECT_EQ(t->pixelSize(), c.fontPixels);
        ASSERT_NE(t->image(), nullptr);
        // The factor is 0.5 for the small target and 1 for the large one, so the 600 x 100
        // rectangle needs an image of 300 x 50 or 600 x 100 pixels.
        const float k = ui.canvas->scaleFactor();
        EXPECT_EQ(t->image()->width(), static_cast<int>(600 * k));
        EXPECT_EQ(t->image()->height(), static_cast<int>(100 * k));
        heights[i] = t->layout().textHeight;
        const DrawnQuad* q = ui.quadOf(t);
        ASSERT_NE(q, nullptr);
        const Vec2 topLeft = ui.canvas->worldToScreen(t->rectTransform().worldCorners()[1]);
        EXPECT_NEAR(q->corners[0].position.x, topLeft.x, 0.01f);
        EXPECT_NEAR(q->corners[0].position.y, topLeft.y, 0.01f);
        EXPECT_NEAR(q->corners[2].position.x - q->corners[0].position.x, 600 * k, 0.01f);
        // In canvas units the text takes the same room at both scales.
        EXPECT_NEAR(t->textSize().y, 47, 3);
    }
    // Glyph heights are rounded to whole pixels at each size, so the double is allowed to be off
    // by 2.
    EXPECT_NEAR(heights[1], 2 * heights[0], 2);
}

// Two frames are run before and after the resize: the first may render the text, and the second
// has to reuse that image. The width grows from 300 to 600 pixels although the widget itself was
// not touched.
TEST(UiText, AResizeLaysTheTextOutAgainOnce) {
    Ui ui(540, 960);
    UiText* t = ui.text("Label", {600, 100}, "Energy");
    ui.frame();
    ui.frame();
    EXPECT_EQ(t->renderCount(), 1);
    ui.engine.backend().resize(1080, 1920);
    ui.frame();
    ui.frame();
    EXPECT_EQ(t->renderCount(), 2);
    EXPECT_EQ(t->image()->width(), 600);
}

TEST(UiText, OnlyWhatShapesTheImageRedrawsIt) {
    Ui ui(1080, 1920);
    UiText* t = ui.text("Counter", {400, 80}, "1 250");
    ui.frame();
    ASSERT_EQ(t->renderCount(), 1);
    // The counts are running totals, and each step works on what the earlier ones left behind, so
    // the order matters: applying the preset a second time costs nothing only because it is
    // already in force.
    struct Step {
        const char* what;
        std::function<void()> change;
        int renders;
    } steps[] = {
        {"same text", [&] { t->setText("1 250"); }, 1},
        {"alpha", [&] { t->setAlpha(0.5f); }, 1},
        {"group alpha", [&] { t->gameObject().addComponent<CanvasGroup>()->setAlpha(0.5f); }, 1},
        {"new text", [&] { t->setText("1 260"); }, 2},
        {"preset", [&] { t->applyPreset(text_presets::kGold); }, 3},
        {"same preset", [&] { t->applyPreset(text_presets::kGold); }, 3},
        {"font size", [&] { t->setFontSize(50); }, 4},
        {"rectangle",
         [&] {
             t->rectTransform().setSizeDelta({500, 80});
         },
         5},
    };
    // The two alpha steps stay in effect to the end and multiply: 0.5 * 0.5 * 255 = 63.75, which
    // gives the 64 in the quad's colour.
    for (const Step& s : steps) {
        s.change();
        ui.frame();
        EXPECT_EQ(t->renderCount(), s.renders) << s.what;
    }
    // Alpha reaches the quad, own and the groups' together; the preset kept the alpha.
    EXPECT_EQ(ui.quadOf(t)->corners[0].color, (Color{255, 255, 255, 64}));
    // Fully transparent text submits no quad at all, instead of one with zero alpha.
    t->setAlpha(0);
    ui.frame();
    EXPECT_EQ(ui.quadOf(t), nullptr);
}

TEST(UiText, LayoutFollowsTheRectangle) {
    Ui ui(1080, 1920);
    // Wrapping to the width, and the overflow query when the lines do not fit the height.
    UiText* para = ui.text("Para", {300, 100}, "Miners dig ore, converters make energy, trains sell it");
    EXPECT_GT(para->layout().lines, 2);
    EXPECT_TRUE(para->overflowing());
    // No frame is run in this test; changing the rectangle alone must make the next query lay the
    // text out again.
    para->rectTransform().setSizeDelta({300, 600});
    EXPECT_FALSE(para->overflowing());
    // Unwrapped, the sentence is one line that fits the height easily, so the overflow reported
    // now comes from the 300 width.
    para->setWrap(false);
    EXPECT_EQ(para->layout().lines, 1);
    EXPECT_TRUE(para->overflowing());

    // Alignment places the text in the rectangle; pixels are the target's.
    UiText* right = ui.text("Right", {500, 100}, "Запасы");
    right->setAlignment(TextAlign::Right, VerticalAlign::Bottom);
    // At this target size the scale is 1, so the last piece has to end exactly at the rectangle's
    // 500 and 100.
    const TextLayout& l = right->layout();
    ASSERT_FALSE(l.pieces.empty());
    const PixelRect& last = l.pieces.back().box;
    EXPECT_EQ(last.x + last.w, 500);
    EXPECT_EQ(last.y + last.h, 100);

    // Fixed digits: changing numbers keep their width.
    UiText* n = ui.text("Number", {500, 100}, "111");
    // In a proportional font 1 is usually narrower than 8, so equal widths show that the digits
    // share one cell width.
    n->setFixedDigits(true);
    const float ones = n->textSize().x;
    n->setText("888");
    EXPECT_FLOAT_EQ(n->textSize().x, ones);
}

TEST(UiText, RichTextColoursRunsAndShowsInlineSprites) {
    Ui ui(1080, 1920);
    UiText* t = ui.text("Cost", {600, 100}, "<sprite name=\"money\"> <#ff0000>120</color>");
    t->setFontSize(60);
    ui.frame();
    const TextLayout& l = t->layout();
    ASSERT_GE(l.pieces.size(), 2u);
    EXPECT_EQ(l.pieces.front().run->kind, RichRun::Kind::Sprite);
    const AtlasPage* img = t->image();
    ASSERT_NE(img, nullptr);
    // Somewhere in the number's room the glyphs are pure red; the coin is not magenta.
    const PixelRect num = l.pieces.back().box;
    // Glyph edges are blended with their surroundings, so one fully opaque, pure red pixel
    // anywhere in the box is enough, and the search stops there.
    bool red = false;
    for (int y = num.y; y < num.y + num.h && !red; ++y)
        for (int x = num.x; x < num.x + num.w && !red; ++x) {
            const auto p = img->rgbaAt(x, y);
            red = p[3] == 255 && p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_TRUE(red);
    const PixelRect coin = l.pieces.front().box;
    const auto c = img->rgbaAt(coin.x + coin.w / 2, coin.y + coin.h / 2);
    EXPECT_EQ(c[3], 255);
    EXPECT_FALSE(c[0] == 255 && c[1] == 0 && c[2] == 255);
}

TEST(UiText, LinksAreFoundInCanvasUnitsAtEveryScale) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Ui ui(w, h);
        UiText* t =
            ui.text("Consent", {800, 100}, "Read the <link=\"https://example.org/terms\">terms</link>");
        t->setAlignment(TextAlign::Left, VerticalAlign::Middle);
        const UiRect b = t->rectTransform().worldBounds();
        const float k = ui.canvas->scaleFactor();
        const auto& links = t->layout().links;
        ASSERT_EQ(links.size(), 1u);
        const PixelRect box = links[0].box;
        // The link's box is in image pixels counted down from the top-left, while canvas y grows
        // upwards. Its centre is therefore divided by the scale, then added to the left edge and
        // subtracted from the top edge.
        const Vec2 inside{b.x + (box.x + box.w / 2.0f) / k, b.y + b.height - (box.y + box.h / 2.0f) / k};
        EXPECT_EQ(t->linkAt(inside), std::optional<std::string>("https://example.org/terms"));
        // Same height, but 2 units from the left edge, where the left-aligned line begins with
        // plain words.
        EXPECT_EQ(t->linkAt({b.x + 2, inside.y}), std::nullopt);
    }
}

TEST(UiText, AMaskCutsTheText) {
    Ui ui(1080, 1920);
    GameObject* view = ui.engine.scene().create("View", ui.root);
    rectOf(*view).place({0.5f, 0.5f}, {200, 200});
    view->addComponent<RectMask>();
    UiText* t = ui.text("Long", {800, 100}, "A long line of text", view);
    ui.frame();
    const DrawnQuad* q = ui.quadOf(t);
    ASSERT_NE(q, nullptr);
    // The text is 800 wide behind a 200 wide mask. Its quad is still submitted and carries the
    // mask's rectangle as its clip.
    EXPECT_EQ(q->clip, ui_draw::clipOf(*view, ui.engine.uiCamera()));
}

}  // namespace
}  // namespace vh
