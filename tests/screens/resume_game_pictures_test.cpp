// Pictures of the welcome-back dialog after two hours away, with grown weeds and one multiplier
// used, at three phone sizes in both languages. Every text must fit its box.
#include <gtest/gtest.h>

#include <string>

#include "data/localization.h"
#include "resume_game_fixture.h"

namespace vh {
namespace {

// Every pass builds its own fixture, so a multiplier spent in one pass cannot show as used in the
// next.
TEST(WelcomeBackPictures, AfterTwoHoursAtPhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            test::WelcomeFixture f(BackendKind::Offscreen, size.w, size.h);
            Localization::setLanguage(lang);
            // The gold has to be there before the tap on Button3x, or the purchase is not paid and
            // the check of usedIncomeX below stops the test.
            f.level.contexts().game().ReplaceGold(100);
            for (int level : {1, 1, 2}) f.level.contexts().game().CreateEntity().AddWeed(level);
            // 2 * 3600 + 17 * 60 is 8220 seconds, so the duration line has both hours and minutes
            // to fit.
            ASSERT_TRUE(f.awayFor(2 * 3600 + 17 * 60).showWelcomeBack);
            ASSERT_TRUE(f.h.tap("ResumeGameWindow/Button3x"));
            // The tap leaves a command; this step applies it, and the second of advance after it
            // lets the dialog show the result before its labels are measured.
            f.step();
            f.h.advance(1);
            ResumeGameWindow& w = f.window();
            ASSERT_TRUE(f.economic().lastStats().usedIncomeX);
            for (UiText* t :
                 {w.dialog->TextTitle.get(), w.TextDuration.get(), w.TextCredits.get(), w.TextSicence.get(),
                  w.TextWeed1.get(), w.TextOffers.get(), w.ButtonContinue->Text[0].get(),
                  w.Button2x->getButton()->Text[1].get(), w.Button3x->getButton()->Text[1].get(),
                  w.ButtonWeeds->getButton()->Text[0].get(), w.ButtonWeeds->getButton()->Text[1].get()})
                EXPECT_FALSE(t->overflowing()) << t->text();
            ASSERT_TRUE(f.h.screenshot("welcome_back_" + tag));
        }
    }
    // The language is global and outlives the fixtures; the last pass leaves "ru", which later
    // tests in the same process would inherit.
    Localization::setLanguage("en");
}

}  // namespace
}  // namespace vh
