// Every screen of the catalogue keeps the layout rules (support/layout_invariants.h) at three
// phone sizes with a notch and a home indicator and in the desktop's landscape window, in English
// and in Russian; the build panel's captions that carry a price keep them with the dearest price of
// the game's data, and the tutorial dialog holds every row's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ads_service.h"
#include "data/localization.h"
#include "data/records.h"
#include "layout_sizes.h"
#include "screens/bus_panel.h"
#include "screens/states.h"
#include "screens/tutorial_overlay.h"
#include "simulation/map_logic.h"
#include "support/layout_invariants.h"
#include "support/screen_catalogue.h"
#include "ui/find.h"
#include "ui/text.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::WindowSize;
const auto& kSizes = test::kLayoutSizes;

// check(h) on a fresh harness at every size, with the size's insets, in each of the languages;
// English again after.
template <typename Check>
void atEverySize(std::initializer_list<const char*> languages, Check check) {
    for (const WindowSize& size : kSizes) {
        for (const char* lang : languages) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + lang);
            test::ScreenHarness h(BackendKind::Null, size.width, size.height);
            test::useLanguage(lang);
            h.engine.screen().setSafeInsets(0, size.top, 0, size.bottom);
            check(h);
        }
    }
    Localization::setLanguage("en");
}

class EveryScreen : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryScreen, KeepsTheLayoutRulesAtEverySizeInBothLanguages) {
    const test::ScreenEntry* entry = test::findScreen(GetParam());
    ASSERT_NE(entry, nullptr);
    atEverySize({"en", "ru"}, [&](test::ScreenHarness& h) {
        if (entry->open(h)) {
            const std::vector<test::LayoutProblem> problems = test::checkLayout(h.engine);
            EXPECT_TRUE(problems.empty()) << test::describe(problems);
        } else {
            ADD_FAILURE() << "did not open";
        }
        // The advertisement service an entry installs is bound to this harness's engine.
        uninstallAdsService();
    });
}

// The dearest cost among the rows.
template <typename Row>
EngNotation dearest() {
    EngNotation most = EngNotation::zero;
    for (const Row* row : Row::items()) most = most.max(row->cost);
    return most;
}

// A cost of the game's data raised for the test and put back after it.
struct RaisedCost {
    EngNotation& cost;
    EngNotation was;
    RaisedCost(EngNotation& c, const EngNotation& to) : cost(c), was(c) { cost = to; }
    ~RaisedCost() { cost = was; }
    RaisedCost(const RaisedCost&) = delete;
    RaisedCost& operator=(const RaisedCost&) = delete;
};

std::string captionOf(test::ScreenHarness& h, const char* button) {
    GameObject* o = findWidget(h.engine.scene(), std::string("BusWindow/") + button);
    UiText* t = o ? o->getComponentInChildren<UiText>() : nullptr;
    return t ? t->text() : "";
}

// The build and research buttons put the verb and the price on one line; the catalogue's level
// shows only its cheap first tiers, so the dearest building and research of the data stand in.
TEST(BuildPanel, PriceCaptionsFitWithTheDearestPrice) {
    atEverySize({"en", "ru"}, [](test::ScreenHarness& h) {
        const test::ScreenEntry* entry = test::findScreen("build_panel");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        // The panel opens on the first miner, built and affordable; the laboratory is still
        // to be researched on this level.
        GResearch* research = GBuilding::get("Research1").research;
        ASSERT_NE(research, nullptr);
        const RaisedCost build(GBuilding::get("Energy1").cost, dearest<GBuilding>());
        const RaisedCost study(research->cost, dearest<GResearch>());
        // A change of the credits writes the build caption again, once the level's step hands
        // the change on.
        h.logic()->contexts().economic().ReplaceMoney(EngNotation(12600, 0));
        h.advance(0.6);
        EXPECT_NE(captionOf(h, "ButtonBuild").find(build.cost.ToString()), std::string::npos);
        std::vector<test::LayoutProblem> problems = test::checkLayout(h.engine);
        EXPECT_TRUE(problems.empty()) << test::describe(problems);
        BusState* panel = States::State<BusState>();
        ASSERT_NE(panel, nullptr);
        panel->selectBuilding(GBuilding::get("Research1"));
        h.frame();
        EXPECT_NE(captionOf(h, "ButtonResearch").find(study.cost.ToString()), std::string::npos);
        problems = test::checkLayout(h.engine);
        EXPECT_TRUE(problems.empty()) << test::describe(problems);
    });
}

// The catalogue shows the first row; every row of the data goes into the same dialog, in both
// languages, at every size (rows with a picture have a narrower text of their own and are left out).
// A row of text alone takes the dialog's height its lines need: the text fits, stays inside the
// dialog over its Next button, and a one-line tip leaves no tall empty box over the map.
TEST(TutorialDialog, HoldsEveryRowsTextAtTheHeightItNeeds) {
    atEverySize({"en"}, [](test::ScreenHarness& h) {
        const test::ScreenEntry* entry = test::findScreen("tutorial_row");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        GameObject* o = findWidget(h.engine.scene(), "TutorialOverlay/Dialog/TextDescription");
        UiText* text = o ? o->getComponent<UiText>() : nullptr;
        ASSERT_NE(text, nullptr);
        TutorialOverlay* overlay = nullptr;
        for (GameObject* up = o; up && !overlay; up = up->parent())
            overlay = up->getComponent<TutorialOverlay>();
        ASSERT_NE(overlay, nullptr);
        RectTransform* dialog = overlay->Dialog.get();
        ASSERT_NE(dialog, nullptr);
        for (const GTutorial* row : GTutorial::items()) {
            if (!row->image.empty()) continue;
            for (const std::string* shown : {&row->text, &row->textEn}) {
                overlay->showContent(*shown, "", row->mode.find('n') != std::string::npos);
                h.frame();
                EXPECT_FALSE(text->overflowing())
                    << row->id << ": \"" << *shown << "\" needs " << text->textSize().y << " of "
                    << text->rectTransform().size().y;
                const UiRect box = dialog->worldBounds();
                const UiRect lines = text->rectTransform().worldBounds();
                EXPECT_LE(dialog->size().y, TutorialOverlay::kDialogHeight) << row->id;
                EXPECT_GE(lines.y, box.y) << row->id << " runs out of the dialog's foot";
                EXPECT_LE(lines.y + lines.height, box.y + box.height) << row->id << " runs over its top";
                if (SimpleButton2* next = overlay->ButtonNext.get();
                    next && next->gameObject().activeSelf()) {
                    const UiRect button = rectOf(next->gameObject()).worldBounds();
                    EXPECT_GE(lines.y, button.y + button.height) << row->id << " runs into Next";
                }
            }
        }
        overlay->showContent("Press Build.", "", false);
        h.frame();
        EXPECT_LT(dialog->size().y, TutorialOverlay::kDialogHeight / 2) << "a one-line tip keeps a tall box";
    });
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryScreen, ::testing::ValuesIn(test::screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vh
