// The first level's tutorial threads that go through the build panel and the edit modes, played
// by real taps on the widgets their rows name and the map cells they point at. The bottom bar's
// buttons are the map screen's; here their pushes stand in for them.
#include <gtest/gtest.h>

#include <cctype>

#include "data/design_data.h"
#include "simulation/entity_links.h"
#include "simulation/tutorial.h"
#include "support/bus_fixture.h"

namespace vh {
namespace {

// Plays the thread's rows; "!cell" rows without a place tap the next of spareCells.
void play(test::BusFixture& f, const std::string& thread, std::vector<Point> spareCells = {}) {
    const GTutorial* first = nullptr;
    const GTutorial* last = nullptr;
    ASSERT_TRUE(Tutorial::getTutorialStartEnd(thread, first, last)) << thread;
    const auto& rows = GTutorial::items();
    for (size_t i = static_cast<size_t>(first->_indexInArray); i < rows.size(); ++i) {
        const GTutorial& row = *rows[i];
        SCOPED_TRACE(row.id + " " + row.target);
        // The design data's targets are held in lower case; widget names match in any case.
        std::string t = row.target;
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (t == "sharedbottomui/buttonbuild") {
            f.open();
        } else if (t == "sharedbottomui/buttonerase") {
            States::Instance().Push(States::State<MapEraseBuildingsState>());
            f.h.frame();
        } else if (t.rfind("!cell", 0) == 0) {
            std::optional<TutorialFunc> func = Tutorial::parseFunc(t);
            ASSERT_TRUE(func);
            Point p;
            if (func->args.size() == 2) {
                p = Point{std::stoi(func->args[0]), std::stoi(func->args[1])};
            } else {
                ASSERT_FALSE(spareCells.empty());
                p = spareCells.front();
                spareCells.erase(spareCells.begin());
            }
            // On the map a free cell opens the panel for it; in an edit mode it is selected.
            if (f.h.currentScreen() == "BusMapState") {
                f.openAt(p);
            } else {
                const Vec3 at = CellPositionUtils::Point2Vector(p);
                // The cell above the edit window.
                f.camera->updatePositionAndClamp({at.x, at.y - 1.5f, f.h.engine.mapCamera().position().z});
                f.h.frame();
                f.tapMap(p);
            }
        } else if (!t.empty()) {
            if (t.rfind("building:", 0) == 0) {
                ASSERT_TRUE(f.showCell(t.substr(9)));
            }
            ASSERT_TRUE(f.h.tap(t)) << "no widget";
            f.h.advance(0.3);
        }
        if (&row == last) break;
    }
    f.h.frame();
}

int levelOf(const char* upgrade) {
    auto* e = linkedEntity<GameEntity>(GUpgrade::get(upgrade).upgradeEntity);
    return e && e->hasUpgrade() ? e->upgrade().level : 0;
}

TEST(BusTutorial, TheFirstLevelsThreadsPlayThroughThePanelAndTheEditModes) {
    test::BusFixture f("level0");
    f.setMoney(1e12);
    play(f, "begin");
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(f.buildingsOf("Energy1"), 1);

    play(f, "upgrade");
    EXPECT_EQ(levelOf("Energy1_production"), 1);
    States::Pop();
    f.h.frame();

    play(f, "first_research");
    EXPECT_TRUE(f.logic().HasResearch(GResearch::get("Research1")));
    States::Pop();
    f.h.frame();

    // The factory and its ships need their researches, and the area the station thread opens.
    f.logic().PlayerCheatResearchAll();
    for (const StationInfo& s : f.level.layout().stations)
        if (s.data && !f.logic().IsStationBought(s.data))
            f.logic().playerBuyNextStation(f.logic().getNextStationPrice(*s.data), *s.data);
    f.step();
    f.open();
    play(f, "factory");
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(f.buildingsOf("OreConverter1"), 1);
    EXPECT_GE(f.buildingsOf("Ship1"), 1);

    // Three miners to take down, in the rows the camera shows above the edit window.
    std::vector<Point> miners;
    for (Point p : f.freeCells()) {
        if (miners.size() == 3) break;
        if (p.y < 0) continue;
        f.logic().PlayerBuild(GBuilding::get("Energy1"), std::vector<Point>{p});
        miners.push_back(p);
    }
    f.step();
    const int before = f.buildingsOf("Energy1");
    play(f, "erase", miners);
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(f.buildingsOf("Energy1"), before - 3);
}

}  // namespace
}  // namespace vh
