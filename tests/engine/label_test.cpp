// Labels: layout (wrapping, alignment, overflow, fixed digits, inline sprites), the image cache,
// colours in the image, and link hit testing.
#include <gtest/gtest.h>

#include "engine/sprite_atlas.h"
#include "engine/text.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// Lays text out without an engine or a label. The order of the members matters: font refers into
// fonts, so fonts must be built before it and destroyed after it, and both live inside the
// platform's lifetime.
struct TextFixture : ::testing::Test {
    ScopedPlatform platform;
    FontLibrary fonts;
    const Font& font = *fonts.get(20);

    RichText parsed;  // the pieces of a layout point into it
    // Replaces parsed, so the pieces of an earlier result must not be read after another call.
    // Comparing plain numbers of two results, such as textWidth, is fine.
    TextLayout lay(std::string_view text, TextLayoutOptions o = {}) {
        parsed = parseRichText(text);
        return layoutText(parsed, font, o);
    }
};

struct WrapCase {
    const char* title;
    const char* text;
    // The width includes a space after each word, so a box of 2 holds "word word" with one space
    // to spare, and a third word must go to the next line.
    int words;  // the box is this many widths of "word " wide (0: no box)
    bool wrap;
    int boxLines;  // the box is this many lines high (0: as high as the text)
    int lines;
    bool overflowing;
};

const WrapCase kWrapCases[] = {
    {"fits on one line", "word word", 3, true, 0, 1, false},
    {"wraps at spaces", "word word word word word", 2, true, 0, 3, false},
    {"a word wider than the box keeps its line", "wordwordwordword word", 2, true, 0, 2, true},
    {"explicit line breaks", "word\nword\n\nword", 0, true, 0, 4, false},
    {"no wrapping: too wide", "word word word", 2, false, 0, 1, true},
    {"wrapped but too high", "word word word word word", 2, true, 2, 3, true},
    {"wrapped and high enough", "word word word word", 2, true, 2, 2, false},
    {"styles inside a word do not break it", "wo<#ff0000>rd</color>word word", 2, true, 0, 2, false},
};

class LabelWrap : public TextFixture, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LabelWrap, Lines) {
    const WrapCase& c = GetParam();
    TextLayoutOptions o;
    // Zero words or zero box lines give a size of 0, which the layout takes as no limit in that
    // direction.
    o.boxWidth = c.words * font.width("word ");
    o.boxHeight = c.boxLines * font.lineHeight();
    o.wrap = c.wrap;
    const TextLayout l = lay(c.text, o);
    EXPECT_EQ(l.lines, c.lines) << c.text;
    EXPECT_EQ(l.overflowing, c.overflowing) << c.text;
    // All lines count here, also those below the box: three line heights for the text that
    // overflows a box of two.
    EXPECT_EQ(l.textHeight, c.lines * font.lineHeight());
    // The right edge is checked just where a box exists and the text is expected to fit; an
    // overflowing line is allowed to run past it.
    if (!c.overflowing && o.boxWidth > 0) {
        for (const TextPiece& p : l.pieces) EXPECT_LE(p.box.x + p.box.w, o.boxWidth) << p.text;
    }
    // A wrapped line starts at the left edge: the space it broke at is not drawn.
    for (const TextPiece& p : l.pieces) {
        if (p.box.x == 0) {
            EXPECT_NE(p.text[0], ' ') << c.text;
        }
    }
}

// Named by index because test names may hold only letters, digits and underscores, while the
// titles contain spaces and punctuation. The title's text shows up through the messages of the
// checks instead.
INSTANTIATE_TEST_SUITE_P(Cases, LabelWrap, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(TextFixture, AlignmentPlacesTheLineInTheBox) {
    const int w = font.width("Mine");
    struct Case {
        TextAlign align;
        VerticalAlign vertical;
        int x, y;
    };
    // Centring halves the free room in whole pixels: a text 61 wide in the box of 200 would start
    // at (200 - 61) / 2 = 69. Right and bottom use all of the free room.
    const Case cases[] = {
        {TextAlign::Left, VerticalAlign::Top, 0, 0},
        {TextAlign::Center, VerticalAlign::Middle, (200 - w) / 2, (100 - font.lineHeight()) / 2},
        {TextAlign::Right, VerticalAlign::Bottom, 200 - w, 100 - font.lineHeight()},
    };
    for (const Case& c : cases) {
        TextLayoutOptions o;
        o.boxWidth = 200;
        o.boxHeight = 100;
        o.align = c.align;
        o.verticalAlign = c.vertical;
        const TextLayout l = lay("Mine", o);
        ASSERT_EQ(l.pieces.size(), 1u);
        EXPECT_EQ(l.pieces[0].box.x, c.x);
        EXPECT_EQ(l.pieces[0].box.y, c.y);
        // With a box the image takes the box's size, however small the text in it is.
        EXPECT_EQ(l.width, 200);
        EXPECT_EQ(l.height, 100);
    }
    // Without a box the image is the text.
    const TextLayout loose = lay("Mine\nMine Mine");
    // The longer of the two lines sets the width.
    EXPECT_EQ(loose.width, font.width("Mine Mine"));
    EXPECT_EQ(loose.height, 2 * font.lineHeight());
}

TEST_F(TextFixture, FixedDigitsGiveNumbersOneWidth) {
    TextLayoutOptions fixed;
    fixed.fixedDigits = true;
    // Both numbers have five digits, with the comma and the point in the same places, so they come
    // out equally wide once the digits share one advance.
    EXPECT_EQ(lay("1,111.1", fixed).textWidth, lay("8,088.4", fixed).textWidth);
    EXPECT_EQ(lay("11", fixed).textWidth, 2 * font.digitAdvance());
    // Each digit is centred in its room.
    const TextLayout l = lay("1", fixed);
    ASSERT_EQ(l.pieces.size(), 1u);
    // The box still starts at the left edge; just the drawing position moves. If the shared
    // advance were 12 pixels and the "1" took 7, it would be drawn 2 pixels in.
    EXPECT_EQ(l.pieces[0].drawX, (font.digitAdvance() - font.advanceOf(U'1')) / 2);
    // Letters are untouched.
    EXPECT_EQ(lay("Ab", fixed).textWidth, lay("Ab").textWidth);
}

TEST_F(TextFixture, InlineSpritesTakeASquareOfTheLine) {
    // The layout is given text, font and options but no atlas, so the room for a sprite cannot
    // depend on the sprite's own size. It is a square as high as the font's ascent, and the text
    // after it starts at its right edge.
    const TextLayout l = lay("5<sprite name=\"money\">x");
    ASSERT_EQ(l.pieces.size(), 3u);
    const TextPiece& icon = l.pieces[1];
    EXPECT_EQ(icon.run->kind, RichRun::Kind::Sprite);
    EXPECT_EQ(icon.box.w, font.ascent());
    EXPECT_EQ(icon.box.h, font.ascent());
    EXPECT_EQ(icon.box.x, font.width("5"));
    EXPECT_EQ(l.pieces[2].box.x, font.width("5") + font.ascent());
    EXPECT_EQ(l.textWidth, font.width("5") + font.ascent() + font.width("x"));
}

TEST_F(TextFixture, MalformedTagsAreMeasuredAsText) {
    // Both the unsupported tag and the colour with two hex digits keep all their characters, so
    // the width is that of the raw string.
    EXPECT_EQ(lay("<b>Gold</b>").textWidth, font.width("<b>Gold</b>"));
    EXPECT_EQ(lay("<#ff>x").textWidth, font.width("<#ff>x"));
}

// A label laid out again reuses its lists: each layout must equal a fresh one, whatever the
// text before it held (more lines, links, fixed digits, nothing at all).
TEST_F(TextFixture, ALayoutIntoReusedListsEqualsAFreshOne) {
    struct Step {
        std::string text;
        TextLayoutOptions options;
    };
    TextLayoutOptions wrapped;
    wrapped.boxWidth = 90;
    TextLayoutOptions digits;
    digits.fixedDigits = true;
    // The order matters: every step leaves something the next one must clear. The first leaves a
    // link and several lines, the second runs with fixed digits, the third must come out empty,
    // and the last two fill the lists again after that.
    const std::vector<Step> steps = {
        {"three words wrapped over lines <link=\"a\">here</link>", wrapped},
        {"1.25E+12 credits", digits},
        {"", {}},
        {"<#ff0000>red</#> and plain", {}},
        {"one", wrapped},
    };
    RichText reusedText;
    TextLayout reused;
    for (const Step& step : steps) {
        // Parsing comes first because the layout's pieces point into the parsed text. Between
        // these two calls the pieces in reused still belong to the previous step and must not be
        // read.
        parseRichText(step.text, reusedText);
        layoutText(reusedText, font, step.options, reused);
        // Kept in a variable of its own, since the pieces of fresh point into it and are read
        // until the end of the loop body.
        const RichText freshText = parseRichText(step.text);
        const TextLayout fresh = layoutText(freshText, font, step.options);
        ASSERT_EQ(reusedText.runs.size(), freshText.runs.size()) << step.text;
        EXPECT_EQ(reusedText.links, freshText.links) << step.text;
        // Stops the test on a difference, because the loop below indexes both lists with one size.
        ASSERT_EQ(reused.pieces.size(), fresh.pieces.size()) << step.text;
        for (size_t i = 0; i < fresh.pieces.size(); ++i) {
            EXPECT_EQ(reused.pieces[i].text, fresh.pieces[i].text) << step.text;
            EXPECT_EQ(reused.pieces[i].box.x, fresh.pieces[i].box.x) << step.text;
            EXPECT_EQ(reused.pieces[i].box.y, fresh.pieces[i].box.y) << step.text;
            EXPECT_EQ(reused.pieces[i].drawX, fresh.pieces[i].drawX) << step.text;
        }
        EXPECT_EQ(reused.links.size(), fresh.links.size()) << step.text;
        EXPECT_EQ(reused.lines, fresh.lines) << step.text;
        EXPECT_EQ(reused.width, fresh.width) << step.text;
        EXPECT_EQ(reused.height, fresh.height) << step.text;
        EXPECT_EQ(reused.textWidth, fresh.textWidth) << step.text;
        EXPECT_EQ(reused.overflowing, fresh.overflowing) << step.text;
    }
}

TEST_F(TextFixture, CyrillicIsMeasured) {
    const int w = font.width("Золото");
    // Three more letters must add width, so letters outside ASCII are measured as glyphs and not
    // dropped.
    EXPECT_GT(w, font.width("Зол"));
    EXPECT_EQ(lay("Золото").textWidth, w);
}

TEST(FontLibrary, MissingFontIsOneErrorAndNoText) {
    // Captures before the library exists, so the error is caught whether the constructor or the
    // first get reports it. Asking for a second size must not report it again.
    LogCapture log;
    FontLibrary fonts("/nonexistent/font.ttf");
    EXPECT_EQ(fonts.get(12), nullptr);
    EXPECT_EQ(fonts.get(14), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

struct LabelFixture : EngineFixture {
    // Makes a label on an object of its own, which the scene owns. The size of 20 matches the font
    // that the link test asks the library for when it works out the expected widths.
    Label* label(std::string text, Vec3 at = {}) {
        GameObject* o = scene.create("label");
        o->setPosition(at);
        auto* l = o->addComponent<Label>(engine.text(), std::move(text));
        l->setFontSize(20);
        l->setSortingLayer("fly");
        return l;
    }
};

TEST_F(LabelFixture, TheImageIsRedrawnOnlyWhenItsLookChanges) {
    Label* l = label("Gold 10");
    frame();
    EXPECT_EQ(l->renderCount(), 1);
    struct Step {
        const char* what;
        std::function<void()> change;
        int renders;
    };
    // The steps build on each other and renders is the total so far, so a step put in the middle
    // shifts the numbers after it. Alpha, whether set directly or through the colour, is applied
    // when the image is drawn and so costs no new image.
    const Step steps[] = {
        {"same text", [&] { l->setText("Gold 10"); }, 1},
        {"alpha only", [&] { l->setAlpha(0.5f); }, 1},
        {"same colour, other alpha",
         [&] {
             l->setColor({255, 255, 255, 40});
         },
         1},
        {"new text", [&] { l->setText("Gold 11"); }, 2},
        {"colour", [&] { l->applyPreset(text_presets::kGold); }, 3},
        {"box", [&] { l->setBox(300, 0); }, 4},
        {"alignment", [&] { l->setAlignment(TextAlign::Right); }, 5},
        {"fixed digits", [&] { l->setFixedDigits(true); }, 6},
        {"nothing", [] {}, 6},
    };
    for (const Step& s : steps) {
        s.change();
        frame();
        EXPECT_EQ(l->renderCount(), s.renders) << s.what;
    }
    EXPECT_EQ(engine.renderStats().drawn, 1u);
    // A hidden label draws nothing and redraws nothing.
    l->setText("Gold 12");
    // The text has changed as well, but nothing is redrawn while the label is invisible: the count
    // stays at 6.
    l->setAlpha(0);
    frame();
    EXPECT_EQ(l->renderCount(), 6);
    EXPECT_EQ(engine.renderStats().drawn, 0u);
}

// Where in the image the colour of most opaque pixels is, left half against right half.
TEST_F(LabelFixture, ColourTagsColourTheirRuns) {
    // Neither tag is closed, so the second one takes over from the first. With the same four
    // letters in both colours and no box around them, the colours meet in the middle of the image.
    Label* l = label("<#ff0000>MMMM<#0000ff>MMMM");
    frame();
    ASSERT_NE(l->image(), nullptr);
    const AtlasPage& image = *l->image();
    long red[2] = {}, blue[2] = {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto p = image.rgbaAt(x, y);
            // Leaves out the soft edges of the letters, so the counts rest on nearly opaque
            // pixels.
            if (p[3] < 200) continue;
            const int half = x < image.width() / 2 ? 0 : 1;
            if (p[0] > 200 && p[2] < 50) ++red[half];
            if (p[2] > 200 && p[0] < 50) ++blue[half];
        }
    }
    EXPECT_GT(red[0], 50);
    EXPECT_EQ(red[1], 0);
    EXPECT_GT(blue[1], 50);
    EXPECT_EQ(blue[0], 0);
}

TEST_F(LabelFixture, LinksAreHitWhereTheyAreDrawn) {
    // A label 0.01 world units per pixel, scaled twice, at (3, -2), its pivot at the bottom-left.
    Label* l = label(
        "Read the <u><link=\"https://example.org/terms\">terms of use</link></u> and "
        "<link=\"https://example.org/privacy\">privacy</link>.",
        {3, -2, 0});
    // With the scale of 2 below, one image pixel covers 0.02 world units.
    l->setUnitsPerPixel(0.01f);
    l->setPivot({0, 0});
    l->gameObject().setLocalScale({2, 2, 1});
    // No frame has run yet, so the label must be able to lay itself out on request and not just
    // when it is drawn.
    const TextLayout& layout = l->layout();
    ASSERT_EQ(layout.links.size(), 2u);
    const Font& font = *engine.text().fonts.get(20);
    // "terms of use" is one box, spaces included.
    EXPECT_EQ(layout.links[0].box.w,
              font.width("terms") + font.width("of") + font.width("use") + 2 * font.width(" "));

    // Turns the y axis round, since the pivot puts the image's bottom edge at -2. In an image 24
    // pixels high, pixel (50, 10) lies at x = 3 + 0.02 * 50 = 4 and y = -2 + 0.02 * 14 = -1.72.
    auto worldOf = [&](float px, float py) {
        // Image pixels (y down) to world, the way the label is placed.
        return Vec2{3 + 2 * 0.01f * px, -2 + 2 * 0.01f * (layout.height - py)};
    };
    struct Probe {
        float px, py;
        std::optional<std::string> link;
    };
    const PixelRect terms = layout.links[0].box, privacy = layout.links[1].box;
    // The points lie at least 2 pixels inside a link or 3 pixels outside it, so rounding on the
    // way to world units and back cannot decide the result.
    const Probe probes[] = {
        {terms.x + 2.0f, terms.y + terms.h / 2.0f, "https://example.org/terms"},
        {terms.x + terms.w - 2.0f, terms.y + 2.0f, "https://example.org/terms"},
        {privacy.x + privacy.w / 2.0f, privacy.y + privacy.h / 2.0f, "https://example.org/privacy"},
        {terms.x - 3.0f, terms.y + terms.h / 2.0f, std::nullopt},        // "the"
        {privacy.x + privacy.w + 3.0f, privacy.y + 2.0f, std::nullopt},  // "."
        {terms.x + 2.0f, terms.y + terms.h + 5.0f, std::nullopt},        // below the line
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(l->linkAt(worldOf(p.px, p.py)), p.link) << p.px << "," << p.py;
    }
    // Through a camera, from a screen point.
    Camera& camera = engine.mapCamera();
    camera.setPosition({3, -2, -10});
    camera.setOrthographicSize(4);
    // The point goes to the screen and must come back through the same camera to the same link.
    const Vec2 onScreen = camera.worldToScreen(worldOf(privacy.x + 4.0f, privacy.y + 4.0f));
    EXPECT_EQ(l->linkAtScreen(onScreen, camera), "https://example.org/privacy");
}

TEST(LabelTextures, OldImagesLeaveTheDevice) {
    ScopedPlatform platform;
    Engine engine(makeBackend({BackendKind::Offscreen, 200, 200, "labels"}));
    GameObject* o = engine.scene().create("counter");
    auto* label = o->addComponent<Label>(engine.text(), "");
    label->setSortingLayer("hud");
    // A number that grows: every few frames the image changes size and so becomes a new page.
    for (int i = 0; i < 60; ++i) {
        // Frames 0 to 2 show one digit and frames 57 to 59 show twenty: 20 different texts in 60
        // frames, hence 20 renders.
        label->setText(std::string(static_cast<size_t>(i / 3 + 1), '8'));
        engine.runFrame(0.02);
    }
    EXPECT_EQ(label->renderCount(), 20);
    // The atlas page and the label's current image, and at most the one it replaced this frame.
    EXPECT_LE(engine.backend().textureCount(), 3u);
    engine.scene().destroyNow(o);
    // Destroying the label is followed by a frame before the count is read, which gives the engine
    // its chance to release the image. At most the atlas page may remain after it.
    engine.runFrame(0.02);
    EXPECT_LE(engine.backend().textureCount(), 1u);
}

TEST_F(LabelFixture, UnknownInlineSpriteShowsThePlaceholderAndWarnsOnce) {
    LogCapture log;
    Label* a = label("<sprite name=\"nope\"> 1");
    Label* b = label("<sprite name=\"nope\"> 2");
    frame();
    EXPECT_EQ(a->renderCount(), 1);
    EXPECT_EQ(b->renderCount(), 1);
    // Two labels ask for the same unknown name and share one warning, which shows the name with
    // its folder in front. The missing sprite does not keep either label from being drawn.
    EXPECT_EQ(log.texts(LogLevel::Warning), std::vector<std::string>{"sprite not found: Sprites/nope"});
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace vh
