// The map's edit modes over a level with its map, driven by mouse taps and held strokes on the
// cells: the draw mode's selection rules, price and confirmation, the extend mode's candidates and
// plates, the erase mode, and the window's help and error texts.
#include "screens/map_extend.h"

#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/localization.h"
#include "presentation/cell_build_error.h"
#include "presentation/global.h"
#include "support/bus_fixture.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::BusFixture;

// The mode's one shared state object: enterDraw fills and pushes it, and the tests read the
// selection back through the same call.
MapDrawBuildingsState& drawMode() {
    return *States::State<MapDrawBuildingsState>();
}

// The state outlives a visit to the mode, so both fields are set again before the push; leaving
// out the cell clears one kept from an earlier entry. The frame afterwards lets the window show
// the mode before a test taps.
void enterDraw(BusFixture& f, const std::string& id, std::optional<Point> cell = std::nullopt) {
    MapDrawBuildingsState& draw = drawMode();
    draw.currentBuilding = &GBuilding::get(id);
    draw.selectedCell = cell;
    States::Instance().Push(&draw);
    f.h.frame();
}
// The price text as the window writes it: the money sprite's tag directly followed by the number,
// with no space.
std::string money(const EngNotation& v) {
    return Utils::createTMPSprite("money") + v.ToString();
}
Color white() {
    return presentation::Global::instance()->font2White.color;
}
Color red() {
    return presentation::Global::instance()->font2RedRed.color;
}
// Counts exact name matches in the sounds logged since the log was last cleared, so a test that
// cares about one tap clears the log before it.
int played(BusFixture& f, const std::string& name) {
    int n = 0;
    for (const std::string& s : f.h.sound.names()) n += s == name;
    return n;
}

// Covers the whole path of a purchase: a tap and a stroke fill one selection, a repeated tap
// shrinks it, and OK turns what is left into buildings and closes the mode.
TEST(DrawMode, TapsAndAHeldStrokeSelectAndOkBuildsThemAll) {
    BusFixture f;
    f.setMoney(1000);
    const std::vector<Point> cells = f.tappableCells();
    ASSERT_GE(cells.size(), 4u);
    const GBuilding& miner = GBuilding::get("Energy1");
    enterDraw(f, "Energy1");
    MapExtendWindow& w = f.editWindow();
    EXPECT_EQ(w.TextDesc->text(), Localization::Localize("build.help"));
    EXPECT_EQ(w.TextPrice->text(), money(EngNotation::zero));
    f.tapMap(cells[0]);
    f.strokeMap({cells[1], cells[2], cells[3]});
    // The selection keeps the order of touching: the tapped cell first, then the stroke's cells
    // along its path.
    EXPECT_EQ(drawMode().draw->getSelected(), (std::vector<Point>{cells[0], cells[1], cells[2], cells[3]}));
    EXPECT_EQ(w.TextPrice->text(), money(miner.cost * 4));
    EXPECT_EQ(w.TextPrice->color(), white());
    // A second tap takes a cell back.
    f.tapMap(cells[3]);
    EXPECT_EQ(drawMode().draw->getSelectedCount(), 3);

    // Read after selecting and before OK, so the difference below is what the confirmation itself
    // took.
    const EngNotation before = f.logic().GetPlayerMoney();
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(played(f, "building_construction"), 1);
    EXPECT_EQ(f.buildingsOf("Energy1"), 3);
    // Paid for three; the step of the command may add a little income.
    const double paid = (before - f.logic().GetPlayerMoney()).toDouble();
    // Income earned during the command's step can only make the payment look smaller. The
    // difference may therefore fall short of three miners' cost by less than 5, but may not exceed
    // it.
    EXPECT_LE(paid, (miner.cost * 3).toDouble());
    EXPECT_GT(paid, (miner.cost * 3).toDouble() - 5);
    EXPECT_TRUE(f.log.contains(LogLevel::Info, "create building at" + cells[0].ToString() + " - Energy1"));
}

// Three ways out of the mode without a building: OK on an empty selection, OK with too little
// money, and Cancel. The first two keep the mode open.
TEST(DrawMode, ShortOfMoneyOrCancelledLeavesNothing) {
    BusFixture f;
    const std::vector<Point> cells = f.tappableCells();
    ASSERT_GE(cells.size(), 2u);
    f.setMoney(100);  // one miner, not two
    enterDraw(f, "Energy1");
    // Nothing selected: OK does nothing and says so.
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    EXPECT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
    EXPECT_TRUE(f.log.contains(LogLevel::Info, "empty markers list for building"));
    f.tapMap(cells[0]);
    f.tapMap(cells[1]);
    EXPECT_EQ(f.editWindow().TextPrice->color(), red());
    // Drops the sounds of the taps so far, so the counts below start at the refused OK.
    f.h.sound.clear();
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    EXPECT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
    EXPECT_EQ(played(f, "not_money"), 1);
    // A refused OK keeps the selection, so the player can take a cell back and try again at a
    // lower price.
    EXPECT_EQ(drawMode().draw->getSelectedCount(), 2);
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonCancel"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(played(f, "block_deletion"), 1);
    EXPECT_EQ(f.buildingsOf("Energy1"), 0);
    // Selecting takes no money, so after Cancel the balance still reads as the 100 set at the
    // start. It is compared as displayed text.
    EXPECT_EQ(f.logic().GetPlayerMoney().ToString(), EngNotation(100, 0).ToString());
    // The next entry starts with nothing selected.
    enterDraw(f, "Energy1");
    EXPECT_EQ(drawMode().draw->getSelectedCount(), 0);
}

TEST(DrawMode, OneRefillerPerStationAndOneEngineersStation) {
    struct Case {
        const char* building;
        bool builtBefore;  // one already stands on the level
        int selected;      // of two taps
    };
    // The last number is how many of the two taps are accepted. A miner has no such limit and gets
    // 2; a first refiller takes one cell and refuses the next, 1; with one already standing both
    // taps are refused, 0.
    const Case cases[] = {
        {"Energy1", false, 2},    {"Refiller1", false, 1}, {"Refiller1", true, 0},
        {"Engineers1", false, 1}, {"Engineers1", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.building) + (c.builtBefore ? " built" : ""));
        BusFixture f;
        f.setMoney(1e6);
        const std::vector<Point> cells = f.tappableCells();
        // Two cells for the taps and a third for the building that already stands, so a refused
        // tap can't be blamed on an occupied cell.
        ASSERT_GE(cells.size(), 3u);
        const GBuilding& b = GBuilding::get(c.building);
        if (c.builtBefore) {
            f.logic().PlayerBuild(b, std::vector<Point>{cells[2]});
            // The build is carried out by the level's step; without it the mode would open on a
            // level that has no such building yet.
            f.step();
            ASSERT_EQ(f.buildingsOf(c.building), 1);
        }
        enterDraw(f, c.building);
        f.tapMap(cells[0]);
        f.tapMap(cells[1]);
        EXPECT_EQ(drawMode().draw->getSelectedCount(), c.selected);
        MapExtendWindow& w = f.editWindow();
        // Fewer than two accepted taps means at least one was refused, and a single refusal is
        // enough to bring up the error text.
        const bool error = c.selected < 2;
        const std::string text = Utils::replaceKey(Localization::Localize("Build.SingleBuilding"), "{}",
                                                   Localization::Localize("building." + b.id));
        // Time for the fade between help and error to finish. The alphas are compared with 0.99
        // and 0.01 rather than exact ends, as they come out of an animation.
        f.h.advance(0.3);
        EXPECT_EQ(w.TextError->alpha() > 0.99f, error);
        if (!error) continue;
        EXPECT_EQ(w.TextError->text(), text);
        EXPECT_LT(w.TextDesc->alpha(), 0.01f);
        // Shown for three seconds, then the help comes back.
        f.h.advance(3.0);
        EXPECT_LT(w.TextError->alpha(), 0.01f);
        EXPECT_GT(w.TextDesc->alpha(), 0.99f);
    }
}

TEST(DrawMode, TwoCellBuildingNeedsItsRightCellAndFlashesWithoutIt) {
    BusFixture f;
    f.setMoney(1e6);
    // A reference into the shared design data, not a copy: widening it here widens the miner for
    // the game code too, which is why the old sizes are kept for restoring.
    GBuilding& miner = GBuilding::get("Energy1");
    const int sizeBefore = miner.sizeX;
    const Point sizeAllBefore = miner.size;
    miner.sizeX = 2;
    miner.size = Point{2, 1};
    // A cell whose right neighbour cannot take a building, and one whose neighbour can.
    std::optional<Point> edge, open;
    // The first match of each sort is kept. For the open cell the right neighbour must also have x
    // below 3: a cell at x = 1 qualifies with its neighbour at 2, one at x = 2 does not.
    for (Point p : f.tappableCells()) {
        const bool right = f.logic().isCellReady4Building(p + Point{1, 0});
        if (!right && !edge) edge = p;
        if (right && !open && p.x + 1 < 3) open = p;
    }
    ASSERT_TRUE(edge && open);
    enterDraw(f, "Energy1");
    f.tapMap(*edge);
    EXPECT_EQ(drawMode().draw->getSelectedCount(), 0);
    // Counts root objects that carry a flash in their subtree, so two flashes under one root would
    // count once.
    int flashes = 0;
    for (GameObject* root : f.h.engine.scene().roots())
        if (root->getComponentInChildren<presentation::CellBuildError>()) ++flashes;
    EXPECT_EQ(flashes, 1);
    f.tapMap(*open);
    // A pair is listed by its left cell alone, although it covers two.
    EXPECT_EQ(drawMode().draw->getSelected(), std::vector<Point>{*open});
    // The right half of a placed pair is the pair: a tap on it takes the pair back.
    f.tapMap(*open + Point{1, 0});
    EXPECT_EQ(drawMode().draw->getSelectedCount(), 0);
    // Later tests in the same process read the same design data and need the miner one cell wide
    // again.
    miner.sizeX = sizeBefore;
    miner.size = sizeAllBefore;
}

TEST(ExtendMode, PlatesPriceAndCandidatesOfTheOpenAreaOnly) {
    BusFixture f;
    // Every area open: the map's edge offers cells, and cells between two areas are refused.
    f.setMoney(1e30);
    // Stations without data and those already bought are passed over. The others are bought at
    // exactly the price the level asks, in layout order.
    for (const StationInfo& s : f.level.layout().stations)
        if (s.data && !f.logic().IsStationBought(s.data))
            f.logic().playerBuyNextStation(f.logic().getNextStationPrice(*s.data), *s.data);
    f.step();
    f.setPlates(0);
    States::Instance().Push(States::State<MapExtendState>());
    f.h.frame();
    MapExtendState& mode = *States::State<MapExtendState>();
    MapExtendWindow& w = f.editWindow();
    EXPECT_EQ(w.TextDesc->text(), Localization::Localize("extend.help"));
    // The text reads selected/owned. Nothing selected against no plates is 0/0, which is
    // affordable and so stays white.
    EXPECT_EQ(w.TextPrice->text(), Utils::createTMPSprite("plate") + "0/0");
    EXPECT_EQ(w.TextPrice->color(), white());

    // Offered: cells of a bought area with no neighbour that another area would take.
    std::vector<Point> offered;
    bool excludedByNeighbour = false;
    // Recomputes the rule from the candidate map, which pairs a cell with its area: a cell is
    // refused when one of its eight neighbours is a candidate of a different area. The mode's own
    // disabled set is then held against this.
    for (const auto& [p, station] : mode.extCells) {
        bool otherNeighbour = false;
        for (Point d : Point::directions8) {
            auto it = mode.extCells.find(p + d);
            otherNeighbour = otherNeighbour || (it != mode.extCells.end() && it->second != station);
        }
        if (mode.disabled.count(p)) {
            // Looks for at least one cell that was bought and ready and yet refused because of its
            // neighbour. Without such a cell the map would never exercise the rule.
            excludedByNeighbour =
                excludedByNeighbour ||
                (otherNeighbour && f.logic().IsStationBought(station) && f.view->isReadyForNewCell(p));
            continue;
        }
        EXPECT_FALSE(otherNeighbour) << p.ToString();
        EXPECT_TRUE(f.logic().IsStationBought(station)) << p.ToString();
        offered.push_back(p);
    }
    ASSERT_FALSE(offered.empty());
    EXPECT_TRUE(excludedByNeighbour);
    EXPECT_EQ(mode.createdMarkers.size(), offered.size());

    // A candidate selected without plates: red, and OK does nothing. (The first one the camera can
    // show under the tap.)
    std::optional<Point> target;
    // The camera is clamped to its limits, so a cell near the edge may not come under the tap. The
    // loop moves on until a tap selects something, and the check after it confirms that it was the
    // intended cell.
    for (Point p : offered) {
        const Vec3 at = CellPositionUtils::Point2Vector(p);
        f.camera->updatePositionAndClamp({at.x, at.y, f.h.engine.mapCamera().position().z});
        f.h.frame();
        f.tapMap(p);
        if (mode.draw->getSelectedCount() == 1) {
            target = p;
            break;
        }
    }
    ASSERT_TRUE(target);
    ASSERT_EQ(mode.draw->getSelected(), std::vector<Point>{*target});
    EXPECT_EQ(w.TextPrice->text(), Utils::createTMPSprite("plate") + "1/0");
    EXPECT_EQ(w.TextPrice->color(), red());
    f.tapMap(*target);  // the same cell again: taken back
    EXPECT_EQ(mode.draw->getSelectedCount(), 0);
    f.tapMap(*target);
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    EXPECT_EQ(f.h.currentScreen(), "MapExtendState");
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonCancel"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_TRUE(mode.createdMarkers.empty());
    for (const Handle<presentation::BuildingMarker>& m : mode.createdMarkers) EXPECT_FALSE(m);

    // With a plate the cell is bought.
    f.setPlates(1);
    // The same state object is entered a second time, with the camera still where the search left
    // it, so the target can be tapped without framing it again.
    States::Instance().Push(&mode);
    f.h.frame();
    f.tapMap(*target);
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    bool cell = false;
    // Several entities can share a position, so all of them are searched for one that is a cell.
    for (GameEntity* e : GetEntitiesWithPosition(f.game(), *target)) cell = cell || e->hasCell();
    EXPECT_TRUE(cell);
    EXPECT_EQ(f.game().plates().value, 0);
}

// The selection works on buildings here: an empty cell adds nothing, and a second tap on the
// building takes it back, so a third is needed before OK.
TEST(EraseMode, TapsSelectTheBuildingAndOkErasesIt) {
    BusFixture f;
    f.setMoney(1e6);
    const std::vector<Point> cells = f.tappableCells();
    ASSERT_GE(cells.size(), 2u);
    f.logic().PlayerBuild(GBuilding::get("Energy1"), std::vector<Point>{cells[0]});
    f.step();
    ASSERT_EQ(f.buildingsOf("Energy1"), 1);
    States::Instance().Push(States::State<MapEraseBuildingsState>());
    f.h.frame();
    MapEraseBuildingsState& mode = *States::State<MapEraseBuildingsState>();
    MapExtendWindow& w = f.editWindow();
    EXPECT_FALSE(w.TextPrice->gameObject().activeInHierarchy());
    EXPECT_EQ(w.TextDesc->text(), Localization::Localize("erase.help"));
    f.tapMap(cells[1]);  // no building there
    EXPECT_EQ(mode.draw->getSelectedCount(), 0);
    f.tapMap(cells[0]);
    EXPECT_EQ(mode.draw->getSelected(), std::vector<Point>{cells[0]});
    f.tapMap(cells[0]);
    EXPECT_EQ(mode.draw->getSelectedCount(), 0);
    f.tapMap(cells[0]);
    ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonOk"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    EXPECT_EQ(f.buildingsOf("Energy1"), 0);
}

TEST(EditWindow, TheBarsDimFadesWithTheModeAndTakesNoTaps) {
    BusFixture f;
    GameObject* dim =
        f.h.engine.scene().create("BuildFadeImage", f.h.mainCanvas ? &f.h.mainCanvas->gameObject() : nullptr);
    auto* image = dim->addComponent<vh::Image>(f.h.engine.sprites());
    image->setAlpha(0);
    // The getter is stored in a static and can outlive this test's scene, so it captures a handle
    // instead of the bare pointer.
    Handle<vh::Image> h(image);
    MapExtendUI::buildFadeImage = [h] { return h.get(); };
    States::Instance().Push(States::State<MapEraseBuildingsState>());
    f.h.advance(0.3);
    EXPECT_GT(image->alpha(), 0.99f);
    // The dim covers the bars while fully visible, so it must stay out of hit testing or it would
    // swallow their taps.
    EXPECT_FALSE(image->raycastTarget());
    States::Pop();
    f.h.advance(0.3);
    EXPECT_LT(image->alpha(), 0.01f);
}

}  // namespace
}  // namespace vh
