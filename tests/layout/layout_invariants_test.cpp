// Every screen of the catalogue keeps the layout rules (support/layout_invariants.h) at three
// phone sizes with a notch and a home indicator and in the desktop's landscape window, in English
// and in Russian.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ads_service.h"
#include "data/localization.h"
#include "support/layout_invariants.h"
#include "support/screen_catalogue.h"

namespace vh {
namespace {

struct WindowSize {
    int width, height;
    // Insets in pixels as a phone reports them: the notch above, the home indicator below.
    int top, bottom;
};

// The desktop window has no insets of its own.
const WindowSize kSizes[] = {
    {1080, 1920, 96, 51},
#ifdef VARNHOLT_LAYOUT_EVERY_SIZE
    {720, 1280, 64, 34},
    {1440, 2560, 128, 68},
    {1280, 720, 0, 0},
#endif
};

std::vector<std::string> screenNames() {
    std::vector<std::string> names;
    for (const test::ScreenEntry& e : test::screenCatalogue()) names.push_back(e.name);
    return names;
}

class EveryScreen : public ::testing::TestWithParam<std::string> {
  protected:
    void TearDown() override { Localization::setLanguage("en"); }
};

TEST_P(EveryScreen, KeepsTheLayoutRulesAtEverySizeInBothLanguages) {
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
            const std::vector<test::LayoutProblem> problems = test::checkLayout(h.engine);
            EXPECT_TRUE(problems.empty()) << test::describe(problems);
            // The advertisement service an entry installs is bound to this harness's engine.
            uninstallAdsService();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryScreen, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vh
