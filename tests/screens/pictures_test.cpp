// Pictures of the shared widgets for review: every button colour enabled and disabled, and the
// error dialog, at two phone sizes in both languages. The captions must fit their buttons.
#include <gtest/gtest.h>

#include "data/localization.h"
#include "screens/base_window.h"
#include "screens/overlays.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

using presentation::ButtonColorType;

// Lays out seven button colours in two columns, enabled at x -250 and disabled at x 250, checks
// after each pair that neither caption overflows, then takes a screenshot. The error dialog is
// added and shown after that and gets a second screenshot. Each pairing of size and language
// builds a new harness, so no widgets carry over from one pass to the next. The tag, such as
// 720x1280_en, names the pictures and tells in a failure message which pass it came from.
TEST(Pictures, ButtonsAndTheErrorDialogAtPhoneSizesInBothLanguages) {
    struct Look {
        ButtonColorType color;
        const char* key;
    };
    const Look looks[] = {
        {ButtonColorType::Red, "upgrade"},        {ButtonColorType::Green, "build"},
        {ButtonColorType::Purple, "research"},    {ButtonColorType::SuperGreen, "Selected"},
        {ButtonColorType::Gray, "purchased"},     {ButtonColorType::Yellow, "Select"},
        {ButtonColorType::Blue, "store.WatchAD"},
    };
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            test::ScreenHarness h(BackendKind::Offscreen, size.w, size.h);
            Localization::setLanguage(lang);
            GameObject* root = &h.mainCanvas->gameObject();
            int row = 0;
            for (const Look& look : looks) {
                // y starts at 540 and drops by 180 a row, so the seven looks land at 540, 360,
                // 180, 0, -180, -360 and -540, evenly about the anchor. The step exceeds the
                // button height of 128, which leaves 52 between rows.
                const float y = 540 - 180.0f * static_cast<float>(row++);
                const std::string caption = Localization::Localize(look.key);
                SimpleButton2* on = window_builder::button(h.engine, root, "On", look.color, caption,
                                                           {0.5f, 0.5f}, {440, 128});
                rectOf(on->gameObject()).setAnchoredPosition({-250, y});
                SimpleButton2* off = window_builder::button(h.engine, root, "Off", look.color, caption,
                                                            {0.5f, 0.5f}, {440, 128});
                rectOf(off->gameObject()).setAnchoredPosition({250, y});
                off->setDisabledBy(SimpleButtonFlags::NotEnoughResources);
                h.frame();
                for (SimpleButton2* b : {on, off}) {
                    UiText* label = b->Text[0].get();
                    EXPECT_FALSE(label->overflowing()) << look.key << ": " << caption;
                }
            }
            const auto buttons = h.screenshot("buttons_" + tag);
            // The next line dereferences the result, so an empty one has to end the test here.
            ASSERT_TRUE(buttons);
            EXPECT_TRUE(std::filesystem::exists(*buttons));

            h.addUI<ErrorMessageSimpleUI>("ErrorUI", h.engine);
            ErrorMessageSimpleUI::Show("Error", Localization::Localize("Error.DiskFull"));
            h.frame();
            const auto error = h.screenshot("error_" + tag);
            ASSERT_TRUE(error);
        }
    }
}

}  // namespace
}  // namespace vh
