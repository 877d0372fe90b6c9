// Pictures of the build panel (a researchable cell and a locked one selected) and of each edit
// mode over the map, at three phone sizes in both languages. Every text of the panel's info block
// must fit its box.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/localization.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "support/bus_fixture.h"

namespace vh {
namespace {

// Renders the build panel and the draw, extend and erase modes offscreen and saves a screenshot of
// each, for every pairing of three sizes and two languages. One fixture serves both languages of a
// size, so each pass has to pop every screen it pushed before the next one opens the panel.
// Screens are pushed straight onto the state stack instead of being reached through buttons. The
// pictures are only saved here; the checks are on the current screen, the text fit and each
// screenshot call succeeding.
TEST(BusPictures, PanelAndEditModesAtPhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        test::BusFixture f("level1", BackendKind::Offscreen, size.w, size.h);
        f.setMoney(5000);
        f.setPlates(2);
        for (const char* lang : {"en", "ru"}) {
            // Ends every picture's name, as in "bus_research_720x1280_en", so no size or language
            // overwrites another's.
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            Localization::setLanguage(lang);
            f.open();
            ASSERT_EQ(f.h.currentScreen(), "BusState");
            // The first building that can be researched now, then one further away.
            const GBuilding* researchable = nullptr;
            const GBuilding* locked = nullptr;
            // The null checks keep the first match of each kind in items() order; buildings
            // already unlocked or without research are passed over.
            for (const GBuilding* b : GBuilding::items()) {
                const GameEntity* proto = EntityService::protoOf(b);
                if (!proto || proto->buildingProto().isUnlocked || !b->research) continue;
                if (!researchable && GExt::getResearchDeep(*b) == 1) researchable = b;
                if (!locked && GExt::getResearchDeep(*b) == 2) locked = b;
            }
            // Both pointers are dereferenced below, so the test stops here if the level lacks
            // either kind.
            ASSERT_TRUE(researchable && locked);
            for (const GBuilding* b : {researchable, locked}) {
                f.state().selectBuilding(*b);
                f.h.advance(0.3);
                BusBuildingInfo& info = f.info();
                // An expectation, not an assertion, so a text that overflows is reported and the
                // pictures are still taken.
                for (UiText* t : {info.TitleText.get(), info.DescText.get()})
                    EXPECT_FALSE(t->overflowing()) << t->text();
                ASSERT_TRUE(f.h.screenshot(std::string("bus_") +
                                           (b == researchable ? "research_" : "locked_") + tag));
            }
            // Back to the first building, with its upgrades.
            f.state().selectBuilding(*GBuildingType::items().front()->buildings.front());
            f.h.advance(0.3);
            ASSERT_TRUE(f.h.screenshot("bus_upgrades_" + tag));
            States::Pop();
            f.h.frame();

            const std::vector<Point> cells = f.tappableCells();
            ASSERT_GE(cells.size(), 2u);
            // The mode's building is set before the push, since no Build button is pressed here to
            // choose it.
            States::State<MapDrawBuildingsState>()->currentBuilding = &GBuilding::get("Energy1");
            States::Instance().Push(States::State<MapDrawBuildingsState>());
            f.h.frame();
            f.tapMap(cells[0]);
            f.tapMap(cells[1]);
            f.h.advance(0.3);
            ASSERT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
            ASSERT_TRUE(f.h.screenshot("edit_draw_" + tag));
            States::Pop();
            f.h.frame();

            States::Instance().Push(States::State<MapExtendState>());
            f.h.advance(0.3);
            ASSERT_TRUE(f.h.screenshot("edit_extend_" + tag));
            States::Pop();
            f.h.frame();

            States::Instance().Push(States::State<MapEraseBuildingsState>());
            f.h.advance(0.3);
            ASSERT_TRUE(f.h.screenshot("edit_erase_" + tag));
            States::Pop();
            f.h.frame();
        }
        // The language is set through a static call and outlives the fixture, so English is put
        // back for whatever runs next.
        Localization::setLanguage("en");
    }
}

}  // namespace
}  // namespace vh
