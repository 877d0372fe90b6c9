// Pictures of the building info with a red and with a yellow warning, and of the station dialog
// with a gold discount, at three phone sizes in both languages. Every text must fit its box.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/localization.h"
#include "popup_fixture.h"

namespace vh {
namespace {

// Writes energy figures, and later money, into the level's economic context, opens a popup over
// them, checks its texts for overflow and takes a screenshot. One fixture per size serves both
// languages, so the order matters: the language is set before a popup opens, the figures go in
// before it too, and each popup is popped before the next one opens. The office placed at the
// start is the building behind both warnings.
TEST(PopupPictures, WarningsAndADiscountAtPhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        test::PopupFixture f(BackendKind::Offscreen, size.w, size.h);
        GameEntity* office = f.place("Office1");
        ASSERT_TRUE(office);
        office->ReplaceBuildingNeighbour(2, true, true, false, false);
        EconomicContext& economic = f.economic();
        economic.energyBankEntity()->ReplaceEnergy(EngNotation(100, 0), EngNotation(500, 0));
        GConfig& config = const_cast<GConfig&>(*GGlobal::config);
        const bool goldBefore = config.singleStationPurchaseGold;
        config.singleStationPurchaseGold = true;
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            Localization::setLanguage(lang);
            struct Look {
                const char* name;
                double made;  // energy made a second against the offices' 1000
            };
            for (const Look look : {Look{"red", 2500}, Look{"yellow", 400}}) {
                // The last figure is the energy made divided by the offices' 1000: 2500 gives 2.5
                // for the red look and 400 gives 0.4 for the yellow one.
                economic.ReplaceOfficesStats(EngNotation::zero, EngNotation(1000, 0),
                                             EngNotation(look.made, 0), EngNotation(look.made / 1000, 0));
                BuildingInfoState::open(*office);
                f.fixedStep();
                BuildingInfoWindow& w = f.infoWindow();
                ASSERT_TRUE(w.warningDialog->isShown());
                // The name is a C string, so it is wrapped in std::string to compare characters
                // and not pointers. The red look must report false here.
                EXPECT_EQ(w.warningDialog->isYellow(), std::string(look.name) == "yellow");
                for (UiText* t : {w.descText.get(), w.descText2.get(), w.warningDialog->textDescription.get(),
                                  w.warningDialog->dialog->TextTitle.get(), w.dialog->TextTitle.get()})
                    EXPECT_FALSE(t->overflowing()) << t->text();
                ASSERT_TRUE(f.h.screenshot(std::string("info_") + look.name + "_" + tag));
                States::Pop();
            }

            // The area's credits price next to savings of the same size: the deepest discount.
            const StationInfo* area = nullptr;
            // The first match wins, since a set area fails the test for later stations. The null
            // check on data has to come before the calls that use it.
            for (const StationInfo& s : f.level.layout().stations)
                if (!area && s.data && !f.level.logic().IsStationBought(s.data) && s.data->goldPrice > 0)
                    area = &s;
            ASSERT_TRUE(area);
            const EngNotation price = f.level.logic().getNextStationPrice(*area->data);
            economic.ReplaceMaxMoney(price, EngNotation::zero, price, EngNotation::zero);
            economic.ReplaceMoney(price * 2);
            BuyStationState::open(*area);
            f.h.frame();
            BuyStationWindow& w = f.stationWindow();
            // Without an active discount image, the overflow check on the discount text below
            // would prove nothing about a discount.
            ASSERT_TRUE(w.DiscountImage->activeSelf());
            for (UiText* t :
                 {w.dialog->TextTitle.get(), w.TooltipText.get(), w.DiscountText.get(),
                  w.CreditsButton->getButton()->Text[0].get(), w.GoldButton->getButton()->Text[0].get()})
                EXPECT_FALSE(t->overflowing()) << t->text();
            ASSERT_TRUE(f.h.screenshot("station_discount_" + tag));
            States::Pop();
        }
        config.singleStationPurchaseGold = goldBefore;
        // The language is set through a static call and outlives the fixture. The loop ends on ru,
        // so en is put back before the next size builds its level.
        Localization::setLanguage("en");
    }
}

}  // namespace
}  // namespace vh
