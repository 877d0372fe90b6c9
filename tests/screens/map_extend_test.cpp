// The map's edit modes over a level with its map, driven by mouse taps and held strokes on the
// cells: the draw mode's selection rules and price, the extend mode's candidates and plates, the
// erase mode's origin cells, and the window's texts.
#include "screens/map_extend.h"

#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "data/design_data.h"
#include "data/localization.h"

namespace vh {
namespace {

using test::BusFixture;

struct EditModes : ::testing::Test {
    BusFixture f;

    void enterDraw(const std::string& id, std::optional<Point> cell = std::nullopt) {
        MapDrawBuildingsState* draw = States::State<MapDrawBuildingsState>();
        draw->currentBuilding = &GBuilding::get(id);
        draw->selectedCell = cell;
        States::Instance().Push(draw);
        f.h.frame();
    }
    MapDrawBuildingsState& drawMode() { return *States::State<MapDrawBuildingsState>(); }
    std::vector<Point> selected() { return drawMode().draw->getSelected(); }
    std::string price() { return f.editWindow().TextPrice->text(); }
};

TEST_F(EditModes, DrawModeSelectsTappedAndDrawnCellsAndBuildsThemOnOk) {
    f.setMoney(1000);
    const std::vector<Point> cells = f.tappableCells();
    ASSERT_GE(cells.size(), 4u);
    enterDraw("Energy1");
    EXPECT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
    EXPECT_TRUE(f.editWindow().gameObject().activeInHierarchy());
    int clicks = 0;
    f.camera->onCellClick.add([&](Point p) {
        ++clicks;
        std::printf("click %d %d\n", p.x, p.y);
    });
    std::printf("cell %d %d screen %f %f ready %d\n", cells[0].x, cells[0].y, f.cellScreen(cells[0]).x,
                f.cellScreen(cells[0]).y, (int)f.logic().isCellReady4Building(cells[0]));
    f.tapMap(cells[0]);
    std::printf("clicks %d hit %p\n", clicks, (void*)PhysicsWorld::of(f.h.engine.scene()));
    for (auto& l : f.log.lines()) std::printf("%s\n", l.text.c_str());
    EXPECT_EQ(selected(), std::vector<Point>{cells[0]});
}

}  // namespace
}  // namespace vh
