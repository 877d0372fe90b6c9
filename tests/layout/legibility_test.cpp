// Every screen of the catalogue is legible: its labels stand out from what they are drawn on at
// every size in both languages, and none is drawn under 14 pixels in the desktop's landscape window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ads_service.h"
#include "data/localization.h"
#include "layout_sizes.h"
#include "legibility.h"
#include "support/screen_catalogue.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {
namespace {

TEST(ContrastRatio, FollowsTheLuminanceFormula) {
    struct Case {
        Color a, b;
        double ratio;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, {0, 0, 0, 255}, 21.0},
        {{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},  // either order
        {{119, 119, 119, 255}, {255, 255, 255, 255}, 4.48},
        {{255, 255, 255, 255}, {92, 196, 106, 255}, 2.20},  // white on the old green button
        {{40, 40, 40, 255}, {40, 40, 40, 255}, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(test::contrastRatio(c.a, c.b), c.ratio, 0.01);
}

// A label on a plain backdrop, half covered by a translucent veil, inside a canvas of its own.
struct LabelOnBackdrop {
    test::ScreenHarness h{BackendKind::Null, 1080, 1920};
    UiText* text = nullptr;
    Image* back = nullptr;

    LabelOnBackdrop(Color backColor, Color textColor, float fontSize) {
        GameObject* root = h.engine.scene().create("Root");
        root->addComponent<Canvas>(h.engine.uiCamera());
        GameObject* b = h.engine.scene().create("Back", root);
        rectOf(*b).place({0.5f, 0.5f}, {800, 300});
        back = b->addComponent<Image>(h.engine.sprites());
        back->setColor(backColor);
        GameObject* l = h.engine.scene().create("Label", b);
        rectOf(*l).place({0.5f, 0.5f}, {760, 260});
        text = l->addComponent<UiText>(h.engine.text(), "Upgrade");
        text->setFontSize(fontSize);
        text->setColor(textColor);
        text->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    }

    std::vector<test::LegibilityProblem> contrast() {
        test::drawRecorded(h.engine);
        return test::checkContrast(h.engine);
    }
};

TEST(ContrastCheck, JudgesTheLabelAgainstTheColourUnderIt) {
    struct Case {
        const char* what;
        Color back, text;
        float fontSize;
        bool readable;
    };
    const Case cases[] = {
        {"white on green", {92, 196, 106, 255}, {255, 255, 255, 255}, 40, false},
        {"ink on green", {92, 196, 106, 255}, {42, 36, 56, 255}, 40, true},
        {"white on dark green", {30, 110, 50, 255}, {255, 255, 255, 255}, 40, true},
        // 3.3:1 is enough for large text only.
        {"small grey on white", {255, 255, 255, 255}, {140, 140, 140, 255}, 40, false},
        {"large grey on white", {255, 255, 255, 255}, {140, 140, 140, 255}, 80, true},
        // A faded label mixes with its backdrop.
        {"faded ink on white", {255, 255, 255, 255}, {0, 0, 0, 60}, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelOnBackdrop f(c.back, c.text, c.fontSize);
        const std::vector<test::LegibilityProblem> problems = f.contrast();
        EXPECT_EQ(problems.empty(), c.readable) << test::describe(problems);
    }
}

TEST(ContrastCheck, ReadsTheColourFromTheArt) {
    // The green button's art, tinted white: its own face colour decides.
    LabelOnBackdrop f({255, 255, 255, 255}, {255, 255, 255, 255}, 40);
    f.back->setSprite("Sprites/ui/button_green", 320, 128);
    f.back->setType(ImageType::Sliced);
    f.back->setBorders({40, 40, 40, 40});
    f.text->setColor({255, 255, 255, 255});
    const bool whiteReads = f.contrast().empty();
    f.text->setColor({42, 36, 56, 255});
    const bool inkReads = f.contrast().empty();
    // One of the two reads on any face; which one says what the art's face is.
    EXPECT_NE(whiteReads, inkReads);
}

TEST(ContrastCheck, LeavesLabelsOverTheMapAlone) {
    LabelOnBackdrop f({0, 0, 0, 0}, {255, 255, 255, 255}, 40);
    EXPECT_TRUE(f.contrast().empty());
}

TEST(TextSizeCheck, MeasuresTheDrawnGlyphs) {
    LabelOnBackdrop f({255, 255, 255, 255}, {0, 0, 0, 255}, 40);
    test::drawRecorded(f.h.engine);
    EXPECT_TRUE(test::checkTextSize(f.h.engine, 14).empty());
    // A widget scaled down shrinks its text with it.
    f.text->gameObject().setLocalScale({0.2f, 0.2f, 1});
    test::drawRecorded(f.h.engine);
    EXPECT_FALSE(test::checkTextSize(f.h.engine, 14).empty());
}

using test::WindowSize;
const auto& kSizes = test::kLayoutSizes;

// The smallest text a player reads in the desktop window.
constexpr int kLandscapeMinTextPixels = 14;

class EveryScreenReads : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryScreenReads, WithContrastAndInALargeEnoughSize) {
    const test::ScreenEntry* entry = test::findScreen(GetParam());
    ASSERT_NE(entry, nullptr);
    for (const WindowSize& size : kSizes) {
        for (const char* lang : {"en", "ru"}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + lang);
            test::ScreenHarness h(BackendKind::Null, size.width, size.height);
            test::useLanguage(lang);
            h.engine.screen().setSafeInsets(0, size.top, 0, size.bottom);
            if (!entry->open(h)) {
                ADD_FAILURE() << "did not open";
                uninstallAdsService();
                continue;
            }
            test::drawRecorded(h.engine);
            const std::vector<test::LegibilityProblem> contrast = test::checkContrast(h.engine);
            EXPECT_TRUE(contrast.empty()) << "contrast:\n" << test::describe(contrast);
            if (size.width > size.height) {
                const std::vector<test::LegibilityProblem> small =
                    test::checkTextSize(h.engine, kLandscapeMinTextPixels);
                EXPECT_TRUE(small.empty()) << "text size:\n" << test::describe(small);
            }
            uninstallAdsService();
        }
    }
    Localization::setLanguage("en");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryScreenReads, ::testing::ValuesIn(test::screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vh
