// The map as the player first sees it and moves about it, with the real head-up display: the camera
// starts over the player's land (every open cell between the bars) on a new game of every level and
// on a resumed game whose saved view shows none of it, while a saved view that shows some stays as
// the player left it; panned to each edge at every zoom, every cell and every character on the map
// comes out from under the bars; and each area not open yet carries one sign, and a tap anywhere on
// the area, its sign included, opens that area's dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/static_database.h"
#include "engine/physics_query.h"
#include "presentation/locked_areas.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/npc.h"
#include "presentation/strategic_camera_control.h"
#include "screens/buy_station.h"
#include "screens/map_hud.h"
#include "screens/map_window.h"
#include "screens/states.h"
#include "screens/tasks.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh {
namespace {

using presentation::StrategicCameraControl;
using test::ScreenHarness;

// Takes the record of a new game and changes nothing in it but the current level, so enterMap
// starts that level with nothing bought or moved by a player. The tests ask for one record per
// session and do not share it between rounds.
std::shared_ptr<PlayerSave> freshRecord(const std::string& level) {
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = level;
    return save;
}

// Goes through MapWindow::instance, so it may be called only after enterMap has succeeded. The
// reference belongs to the window of the harness now alive: the loops below make a new harness
// each round, so call this again instead of keeping it.
StrategicCameraControl& control() {
    return *MapWindow::instance->cameraControl.get();
}

Vec2 centreOf(Point cell) {
    const Vec3 at = CellPositionUtils::Point2Vector(cell);
    return {at.x, at.y};
}

// Asks the simulation for its cell entities, which stand for the open land, unlike map()->cells,
// which the panning test uses to reach the whole map. Entities without a position are skipped,
// since they have no place to check.
std::vector<Point> openCells(MapLogic& logic) {
    std::vector<Point> cells;
    for (ecs::Entity* e : logic.getGameContext().GetGroup(GameMatcher::Cell())) {
        auto* cell = static_cast<GameEntity*>(e);
        if (cell->hasPosition()) cells.push_back(cell->position().value);
    }
    return cells;
}

struct Size {
    int width, height;
};
// The first two have the same 9:16 shape at two resolutions, the third is landscape. The panning
// test picks entries 0 and 2 by index, one of each shape, so keep that in mind when reordering.
constexpr Size kSizes[] = {{540, 960}, {1080, 1920}, {1280, 720}};
constexpr const char* kLevels[] = {"level0", "level1", "level2"};

// Loads the design data before a test body makes its harness. The check is an EXPECT because
// gtest's fatal ASSERT cannot be used in a constructor, so a failed load is reported but the body
// still runs.
struct MapViewStart : ::testing::Test {
    MapViewStart() {
        const auto loaded = StaticDatabase::init();
        EXPECT_TRUE(loaded.ok) << loaded.error;
    }
};

TEST_F(MapViewStart, ANewGameShowsEveryOpenCellBetweenTheBars) {
    for (const char* level : kLevels) {
        for (const Size& size : kSizes) {
            SCOPED_TRACE(std::string(level) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            ScreenHarness h(BackendKind::Null, size.width, size.height);
            ASSERT_NE(h.enterMap(freshRecord(level)), nullptr);
            const StrategicCameraControl::BarCovers bars = control().barCovers();
            // Bars of no height would make the free rectangle the whole screen, and the test would
            // pass without proving anything about them.
            EXPECT_GT(bars.top, 0);
            EXPECT_GT(bars.bottom, 0);
            const WorldRect free = control().freeRect();
            const std::vector<Point> land = openCells(*h.logic());
            // With no cells the loop below would check nothing and still pass.
            ASSERT_FALSE(land.empty());
            for (Point p : land) EXPECT_TRUE(free.contains(centreOf(p))) << p.ToString();
        }
    }
}

TEST_F(MapViewStart, ASavedViewStaysWhileItShowsTheLandAndStartsOnTheLandWhenItShowsNone) {
    struct Case {
        const char* what;
        ViewSave view;
        bool kept;
    };
    // Zoom alone does not decide what is kept: size 4 appears in a kept case and in a dropped one,
    // and the kept cases go from 4 to 30. What counts is whether the land is in the view.
    const Case cases[] = {
        {"close up on the land", {true, 0.5f, 0.5f, 4, 0}, true},
        {"far out, the land in the middle", {true, 0, 0, 30, 0}, true},
        {"close up on a far corner", {true, -30, 30, 3, 0}, false},
        {"the default view of a headless session on level2's edge", {true, 14, -9, 4, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenHarness h;
        std::shared_ptr<PlayerSave> save = freshRecord("level2");
        save->view = c.view;
        ASSERT_NE(h.enterMap(save), nullptr);
        const Camera& camera = h.engine.mapCamera();
        if (c.kept) {
            EXPECT_FLOAT_EQ(camera.orthographicSize(), c.view.size);
            // The saved centre goes through the camera's own scroll bounds first, because a view
            // the bounds do not allow is moved to the nearest one they do. The zero z is only
            // filler, as x and y alone are compared.
            const Vec3 expected = control()._scrollBounds.clampXY({c.view.x, c.view.y, 0});
            EXPECT_NEAR(camera.position().x, expected.x, 1e-4);
            EXPECT_NEAR(camera.position().y, expected.y, 1e-4);
        } else {
            const WorldRect free = control().freeRect();
            for (Point p : openCells(*h.logic())) EXPECT_TRUE(free.contains(centreOf(p))) << p.ToString();
        }
    }
}

// Brings a world point to the middle of the band between the bars as near as the bounds allow.
void aimAt(Vec2 world) {
    StrategicCameraControl& c = control();
    const WorldRect free = c.freeRect();
    const Vec3 p = c.camera->position();
    // The band's middle is off the camera's centre when the two bars differ in height. With the
    // camera at y 0 and a free band from -6 to 10, the middle is 2, so dy is 2 and a point at y 5
    // needs the camera at y 3. No such shift is made for x.
    const float dy = (free.minY + free.maxY) / 2 - p.y;
    c.updatePositionAndClamp({world.x, world.y - dy, p.z});
}

TEST_F(MapViewStart, EveryCellAndCharacterCanBeBroughtOutFromUnderTheBarsAtEveryZoom) {
    for (const char* level : kLevels) {
        for (const Size& size : {kSizes[0], kSizes[2]}) {
            ScreenHarness h(BackendKind::Null, size.width, size.height);
            ASSERT_NE(h.enterMap(freshRecord(level)), nullptr);
            std::vector<std::pair<std::string, Vec2>> things;
            for (const auto& [pos, cell] : h.logic()->map()->cells)
                things.emplace_back(pos.ToString(), centreOf(pos));
            presentation::Map* map = MapWindow::instance->map;
            // Characters are found among the map's direct children, by component or by layer.
            // Their positions are read once, which holds because no frame runs in the loops below
            // and so nothing walks away.
            for (GameObject* o : map->gameObject().children()) {
                if (o->getComponent<presentation::Npc>() != nullptr || o->layer() == "train")
                    things.emplace_back(o->name(), Vec2{o->position().x, o->position().y});
            }
            for (const float zoom :
                 {StrategicCameraControl::kMinSize, 8.0f, 15.0f, StrategicCameraControl::kMaxSize}) {
                SCOPED_TRACE(std::string(level) + " at " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + ", zoom " + std::to_string(zoom));
                control().camera->setOrthographicSize(zoom);
                // The scroll bounds depend on the zoom. Without this call aimAt would clamp with
                // the bounds of the previous size.
                control().updateBounds();
                for (const auto& [name, at] : things) {
                    aimAt(at);
                    EXPECT_TRUE(control().freeRect().contains(at)) << name;
                }
            }
        }
    }
}

TEST_F(MapViewStart, ATapAnywhereOnAClosedAreaOrOnItsSignOpensThatAreasDialog) {
    ScreenHarness h;
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    h.advance(1);
    presentation::LockedAreas* areas = MapWindow::instance->mapView()->lockedAreas();
    ASSERT_NE(areas, nullptr);
    BuyStationState* dialog = States::State<BuyStationState>();
    ASSERT_NE(dialog, nullptr);
    int closed = 0;
    for (const presentation::LockedAreas::Area& area : areas->areas()) {
        if (h.logic()->IsStationBought(area.info->data)) continue;
        ++closed;
        SCOPED_TRACE(area.info->data->id);
        int signs = 0;
        for (const GameObject* o : area.root->children())
            if (o->name() == "Sign" && o->activeInHierarchy()) ++signs;
        EXPECT_EQ(signs, 1);
        std::vector<std::pair<std::string, Vec2>> spots;
        for (Point p : area.cells) spots.emplace_back(p.ToString(), centreOf(p));
        spots.emplace_back("the sign", Vec2{area.sign->position().x, area.sign->position().y});
        for (const auto& [name, at] : spots) {
            aimAt(at);
            // The point is first brought out from under the bars, where a widget would take the
            // tap instead of the map. The screen point is worked out after the move, since it
            // depends on where the camera stands.
            h.frame();
            ASSERT_EQ(h.currentScreen(), "MapState") << name;
            h.tapAt(h.engine.mapCamera().worldToScreen(at));
            h.frame();
            EXPECT_EQ(h.currentScreen(), "BuyStationState") << name;
            // One dialog state serves all the areas, so the screen's name alone would not tell a
            // wrong area from the right one. The pointers are compared to show that it holds the
            // tapped area's data.
            EXPECT_EQ(dialog->info.data, area.info->data) << name;
            // The next spot needs the map on top again, or the screen check before its tap stops
            // the test.
            States::PopToMapState();
            h.frame();
        }
    }
    // Keeps the test from passing when the loop skipped every area as already bought.
    EXPECT_GE(closed, 4);
}

// The ground around the map answers a tap as an empty cell does: the task panel closes.
TEST_F(MapViewStart, ATapOnTheGroundAroundTheMapClosesTheTaskPanel) {
    ScreenHarness h(BackendKind::Null, 720, 1280);
    ASSERT_NE(h.enterMap(freshRecord("level0")), nullptr);
    h.advance(1);
    // A point between the bars, over no widget, off the map's collider and its characters.
    const StrategicCameraControl::BarCovers bars = control().barCovers();
    PhysicsWorld* world = PhysicsWorld::of(h.engine.scene());
    ASSERT_NE(world, nullptr);
    const LayerMask onTheMap = LayerMask::named({StrategicCameraControl::kLayer, "npc", "train"});
    std::optional<Vec2> ground;
    // Tries a grid of points 20 pixels apart, row by row from below the top bar, and both loops
    // stop at the first hit. With a top bar of 100 the first row is y 120, and x runs from 20 to
    // 680. The limits 1280 and 700 go with the 720x1280 harness above.
    for (float y = bars.top + 20; y < 1280 - bars.bottom - 20 && !ground; y += 20) {
        for (float x = 20; x < 700 && !ground; x += 20) {
            const Vec2 w = h.engine.mapCamera().screenToWorld(Vec2{x, y});
            if (h.events.raycast({x, y}) == nullptr && world->overlapPoint(w, onTheMap) == nullptr)
                ground = Vec2{x, y};
        }
    }
    ASSERT_TRUE(ground.has_value()) << "no ground around the map in view";

    // Whatever its name says, this button opens the panel when it is closed, as the check on
    // opened below shows. The half second gives the panel time to move.
    ASSERT_TRUE(h.tap("Tasks/ButtonClose"));
    h.advance(0.5);
    Tasks* tasks = MapHud::instance()->tasks.get();
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(tasks->opened);
    h.tapAt(*ground);
    h.advance(0.5);
    EXPECT_FALSE(tasks->opened);
    EXPECT_EQ(h.currentScreen(), "MapState");
}

}  // namespace
}  // namespace vh
