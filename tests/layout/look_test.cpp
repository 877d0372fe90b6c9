// What a player sees on the world map, the level info and its completed panel, and the building
// info, at every size of the gallery in both languages: every level's site and name inside the
// map's frame, no way on offered over open goals, a completed panel alone over the map with every
// reward whole, a building info panel without an empty band, and a warning whose button opens the
// build panel on the kind it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/localization.h"
#include "layout_sizes.h"
#include "screens/building_info.h"
#include "screens/bus_panel.h"
#include "screens/level_info.h"
#include "screens/states.h"
#include "screens/tasks.h"
#include "screens/world_map.h"
#include "support/screen_catalogue.h"
#include "ui/canvas.h"
#include "ui/find.h"
#include "ui/text.h"

namespace vh {
namespace {

using Size = test::WindowSize;
const auto& kGallerySizes = test::kLayoutSizes;

// Runs the check once for each pairing of size and language, each time on a harness of its own
// that is gone before the next pairing starts. The check may hold ASSERT macros: a fatal failure
// returns from the check alone, so the remaining pairings still run. The trace puts the pairing in
// front of each failure, as "1080x1920 ru" for a window of that size in Russian.
template <typename Check>
void atEverySize(Check check) {
    for (const Size& size : kGallerySizes) {
        for (const char* lang : {"en", "ru"}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + lang);
            test::ScreenHarness h(BackendKind::Null, size.width, size.height);
            test::useLanguage(lang);
            check(h);
        }
    }
    // The language is set through a static call and outlives the harnesses, so it goes back to
    // English here; otherwise the tests that run later in the same process would start in Russian,
    // the last language of the loop.
    Localization::setLanguage("en");
}

// An axis-aligned rectangle in the canvas's world coordinates, y up, so top is the larger number
// and "below" means a smaller one. The comparisons in the tests below depend on that direction.
struct Box {
    float left, bottom, right, top;
};

// The bounds start as the first corner and grow over all four, so the result doesn't depend on the
// order of the corners, and a turned or mirrored rectangle still gives left <= right and bottom <=
// top. The corners are those of the last layout, which is why the tests call Canvas::updateAll
// before measuring.
Box boxOf(const GameObject& o) {
    const std::array<Vec2, 4> c = rectOf(const_cast<GameObject&>(o)).worldCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// Inside, to a pixel's rounding.
bool inside(const Box& inner, const Box& outer) {
    // The slack applies to each side separately: with an outer left edge at 100, an inner one at
    // 99.6 passes and one at 99.4 fails.
    constexpr float e = 0.5f;
    return inner.left >= outer.left - e && inner.right <= outer.right + e &&
           inner.bottom >= outer.bottom - e && inner.top <= outer.top + e;
}

std::string describe(const Box& b) {
    return "[" + std::to_string(b.left) + ", " + std::to_string(b.bottom) + " .. " + std::to_string(b.right) +
           ", " + std::to_string(b.top) + "]";
}

// The main canvas's own rectangle stands for the whole screen when a panel or frame is tested for
// lying on it.
GameObject& screenOf(test::ScreenHarness& h) {
    return h.mainCanvas->gameObject();
}

TEST(WorldMapLook, EveryLevelsSiteAndNameLieInsideTheFrameOnTheScreen) {
    atEverySize([](test::ScreenHarness& h) {
        ASSERT_TRUE(test::startGame(h, "level1"));
        // The bottom bar's map button, as a finger presses it.
        ASSERT_TRUE(h.tap("SharedBottomUI/ButtonMap"));
        // The tap only starts the change of screen; time has to pass before the world state is
        // current and its window can be asked for.
        h.advance(0.6);
        ASSERT_EQ(h.currentScreen(), "WorldState");
        WorldWindow* w = States::State<WorldState>()->ui->window.get();
        ASSERT_NE(w, nullptr);
        // Places the widgets before the first measurement; boxes read earlier could still hold
        // positions from before the screen opened.
        Canvas::updateAll(h.engine.scene());
        const Box frame = boxOf(w->ScrollRect->gameObject());
        EXPECT_TRUE(inside(frame, boxOf(screenOf(h)))) << describe(frame);
        // An empty list would let the loops below pass without checking a single point.
        ASSERT_FALSE(w->Points.empty());
        for (const Handle<WorldPoint>& p : w->Points) {
            SCOPED_TRACE(p->gameObject().name());
            for (const GameObject* part : {&p->BlueBackImage->gameObject(), &p->NameText->gameObject()}) {
                const Box b = boxOf(*part);
                EXPECT_TRUE(inside(b, frame))
                    << part->name() << " " << describe(b) << " in " << describe(frame);
            }
            EXPECT_FALSE(p->NameText->text().empty());
            // A name that still contains the localization key's text means the key itself is being
            // shown instead of a translation.
            EXPECT_EQ(p->NameText->text().find("world.level"), std::string::npos) << p->NameText->text();
            // A display: nothing on a point answers a finger.
            EXPECT_FALSE(p->Button->isInteractable());
        }
        // The pin stands over the current level's site, which shows no padlock.
        for (const Handle<WorldPoint>& p : w->Points) {
            OtherEntity* level = p->levelEntity.get();
            ASSERT_NE(level, nullptr);
            if (!level->isCurrentMapLevel()) continue;
            EXPECT_FALSE(p->LockedImage->gameObject().activeInHierarchy());
            const Box pin = boxOf(w->YouAreHereRect->gameObject());
            const Box site = boxOf(p->BlueBackImage->gameObject());
            // The pin's lower edge has to lie above the middle of the site: for a site from 100 to
            // 180 the middle is 140, so a pin starting at 141 passes and one at 140 does not.
            EXPECT_GT(pin.bottom, (site.bottom + site.top) / 2);
            EXPECT_TRUE(inside(pin, frame)) << describe(pin);
        }
    });
}

// The rows of the level info window's goals: every one completed, or how many are open.
int openGoals(LevelInfoWindow& w) {
    // Reads each tick's own active flag, not its visibility in the hierarchy, so a hidden parent
    // doesn't make a met goal look open. Children without a TaskItem are passed over, and a list
    // with no rows gives 0, which the caller takes as all goals met.
    int open = 0;
    for (GameObject* c : w.TasksList->gameObject().children())
        if (auto* row = c->getComponent<TaskItem>())
            if (!row->CompletedImage->gameObject().activeSelf()) ++open;
    return open;
}

TEST(LevelInfoLook, TheWayOnIsOfferedOnlyOverMetGoals) {
    for (const char* name : {"level_info", "level_info_completed"}) {
        SCOPED_TRACE(name);
        test::ScreenHarness h(BackendKind::Null, 1080, 1920);
        const test::ScreenEntry* entry = test::findScreen(name);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        LevelInfoWindow& w = *States::State<LevelInfoState>()->ui->window.get();
        const bool next = w.ButtonNextLevel->gameObject().activeInHierarchy();
        // Ties the button to the goals actually listed, whichever of the two screens is open.
        EXPECT_EQ(next, openGoals(w) == 0) << openGoals(w) << " goals open";
        // Fixes which screen is the completed one. Without this, two screens both showing open
        // goals and no button would satisfy the line above.
        EXPECT_EQ(next, std::string(name) == "level_info_completed");
    }
}

// One under another in a portrait window; in a landscape one, too short for that, side by side.
TEST(LevelInfoLook, GoalsAndRewardsStandApartInsideThePanel) {
    atEverySize([](test::ScreenHarness& h) {
        const test::ScreenEntry* entry = test::findScreen("level_info");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        LevelInfoWindow& w = *States::State<LevelInfoState>()->ui->window.get();
        Canvas::updateAll(h.engine.scene());
        const Box panel = boxOf(w.dialog->gameObject());
        const Box goals = boxOf(w.TasksList->gameObject());
        const Box caption = boxOf(w.TextRewards->gameObject());
        const Box frame = boxOf(w.RewardsCanvasGroup->gameObject());
        GameObject* band = w.dialog->gameObject().findDeep("TitleBand");
        GameObject* goalsCaption = w.dialog->gameObject().findDeep("TextGoals");
        ASSERT_TRUE(band && goalsCaption);
        // With y up, the caption is under the title band when its top is no higher than the band's
        // bottom; the half unit again forgives rounding.
        EXPECT_LE(boxOf(*goalsCaption).top, boxOf(*band).bottom + 0.5f)
            << "the goals' caption runs into the title";
        EXPECT_GE(boxOf(*goalsCaption).bottom + 0.5f, goals.top) << "the goals run into their caption";
        EXPECT_TRUE(inside(goals, panel));
        EXPECT_TRUE(inside(frame, panel)) << describe(frame) << " in " << describe(panel);
        // A square window counts as portrait here and is held to the stacked arrangement.
        const bool landscape = h.engine.screen().width() > h.engine.screen().height();
        if (landscape) {
            EXPECT_GE(caption.left + 0.5f, goals.right) << "the caption runs into the goals";
            EXPECT_GE(frame.left + 0.5f, goals.right) << "the rewards run into the goals";
        } else {
            // Together with the check of the frame against the caption below, this gives the
            // portrait order from top to bottom: goals, caption, rewards. In landscape that later
            // check still applies, since the caption stays above its rewards there too.
            EXPECT_LE(caption.top, goals.bottom + 0.5f) << "the caption runs into the goals";
        }
        EXPECT_LE(frame.top, caption.bottom + 0.5f) << "the rewards run into their caption";
        // The list lying inside the panel says nothing about its rows, which can be taller
        // together than the list, so each row is measured as well.
        for (GameObject* c : w.TasksList->gameObject().children())
            EXPECT_TRUE(inside(boxOf(*c), goals)) << "a goal row spills out of the list";
    });
}

TEST(LevelCompletedLook, ThePanelStandsAloneWithEveryRewardWholeAndCaptioned) {
    atEverySize([](test::ScreenHarness& h) {
        const test::ScreenEntry* entry = test::findScreen("level_completed");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        LevelCompleted* panel = LevelCompleted::instance();
        ASSERT_NE(panel, nullptr);
        LevelInfoWindow& info = *States::State<LevelInfoState>()->ui->window.get();
        // Nothing of the level info shows through: its goals, its button, its panel.
        EXPECT_FALSE(info.dialog->gameObject().activeInHierarchy());
        EXPECT_TRUE(panel->TextRewards->gameObject().activeInHierarchy());
        EXPECT_FALSE(panel->TextRewards->text().empty());
        Canvas::updateAll(h.engine.scene());
        const Box whole = boxOf(panel->Panel->gameObject());
        EXPECT_TRUE(inside(whole, boxOf(screenOf(h)))) << describe(whole);
        const Box holder = boxOf(panel->RewardsHolder->gameObject());
        EXPECT_TRUE(inside(holder, whole));
        int items = 0;
        // The rewards are taken from the level info window's grid but measured against the
        // completed panel's holder, so this holds only when the grid's items are laid out within
        // that panel.
        for (GameObject* c : info.ItemsGrid->gameObject().children()) {
            ++items;
            const Box b = boxOf(*c);
            EXPECT_TRUE(inside(b, holder))
                << c->name() << " " << items << " cut off: " << describe(b) << " in " << describe(holder);
        }
        // Shows that the loop above had rewards to measure.
        EXPECT_GT(items, 0);
        EXPECT_TRUE(panel->ButtonNext->gameObject().activeInHierarchy());
        EXPECT_TRUE(inside(boxOf(panel->ButtonNext->gameObject()), whole));
    });
}

TEST(BuildingInfoLook, ThePanelEndsWhereItsLinesAndWarningEnd) {
    for (const char* name : {"building_info", "building_info_red"}) {
        SCOPED_TRACE(name);
        atEverySize([name](test::ScreenHarness& h) {
            const test::ScreenEntry* entry = test::findScreen(name);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(entry->open(h));
            BuildingInfoWindow& w = *States::State<BuildingInfoState>()->ui->window.get();
            Canvas::updateAll(h.engine.scene());
            const Box panel = boxOf(w.dialog->gameObject());
            // The lowest thing drawn on the panel: the warning, or the second line without one.
            BuildingWarning& warning = *w.warningDialog.get();
            // The choice follows the warning's state at this size and language, so the same
            // measurement serves both screens.
            const Box last =
                warning.isShown() ? boxOf(warning.gameObject()) : boxOf(w.descText2->gameObject());
            // The height left between the lowest content and the panel's bottom edge. On a panel
            // 1000 high, 60 passes and 100 is already too much, as the limit is a strict tenth. A
            // negative value means the content hangs out below the panel, which the second
            // expectation rejects without any rounding slack.
            const float empty = last.bottom - panel.bottom;
            EXPECT_LT(empty, 0.1f * (panel.top - panel.bottom)) << "empty band of " << empty;
            EXPECT_GE(empty, 0.0f);
        });
    }
}

TEST(BuildingInfoLook, AnOverloadedOfficeOffersTheBuildPanelOnOffices) {
    test::ScreenHarness h(BackendKind::Null, 1080, 1920);
    const test::ScreenEntry* entry = test::findScreen("building_info_red");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->open(h));
    BuildingInfoWindow& w = *States::State<BuildingInfoState>()->ui->window.get();
    ASSERT_TRUE(w.warningDialog->isShown());
    // Settles what the warning offers before the tap, so that a wrong kind selected in the build
    // panel later points to the handover between the screens and not to the warning.
    ASSERT_EQ(w.warningDialog->offered(), BuildingType::Office);
    ASSERT_TRUE(h.tap("BuildingInfoWindow/Panel/Warning/ButtonAction"));
    h.advance(0.6);
    EXPECT_EQ(h.currentScreen(), "BusState");
    BusState* bus = States::State<BusState>();
    ASSERT_NE(bus, nullptr);
    // The selection and its record are asserted one after the other because the last line reads
    // through both; a null in either ends the test here instead of crashing it.
    ASSERT_NE(bus->selectedItem.get(), nullptr);
    ASSERT_NE(bus->selectedItem->data, nullptr);
    EXPECT_EQ(bus->selectedItem->data->type, BuildingType::Office);
}

}  // namespace
}  // namespace vh
