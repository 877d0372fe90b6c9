// The map's walk grid: paths bend around building colliders, go straight where the grid cannot
// help (a blocked destination, a unit outside the map), stop at a walled-in destination's node,
// and see a building's going or moving only once its cells are reset (a removal at the end of the
// frame of its reset); where a new cell may be
// bought; resets at the grid's edge; and the grid of a map narrower than a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/physics_query.h"
#include "engine/scene.h"
#include "platform/log.h"
#include "presentation/map_path_grid.h"
#include "values/cell_position_utils.h"
#include "view_fixture.h"

namespace vh {
void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace vh

namespace vh::presentation {
namespace {

constexpr float H = CellPositionUtils::CELL_HEIGHT_UNITS;

Vec3 cellCentre(Point cell) {
    return CellPositionUtils::Point2Vector(cell, 0, 0);
}

struct PathGridTest : test::ViewFixture {
    LogCapture log;
    PhysicsWorld world{scene};
    MapPathGrid grid;
    LayerMask buildingMask = LayerMask::named({MapPathGrid::kBlockLayer});
    Vec3 savedA = MapPathGrid::targetA;
    Vec3 savedB = MapPathGrid::targetB;

    PathGridTest() {
        // Cells (0, 0) to (10, 10), a little more than their centres: 40 x 40 nodes.
        GameObject* map = scene.create("Map");
        map->setLayer("map");
        auto* area = map->addComponent<BoxCollider>(Vec2{10.4f, 10 * H + 0.4f}, Vec2{5, 5 * H});
        grid.setUp(*area);
    }
    ~PathGridTest() override {
        MapPathGrid::targetA = savedA;
        MapPathGrid::targetB = savedB;
    }

    // A building's blocking shape over the cells from `cell`, `size` cells large.
    GameObject* building(Point cell, Point size = {1, 1}) {
        GameObject* o = scene.create("building_" + cell.ToString());
        o->setLayer(MapPathGrid::kBlockLayer);
        o->setPosition(cellCentre(cell));
        const Vec2 extent{static_cast<float>(size.x), static_cast<float>(size.y) * H};
        const Vec2 middle{(extent.x - 1) / 2, (extent.y - H) / 2};
        o->addComponent<BoxCollider>(extent, middle);
        return o;
    }
    bool blockedAt(Vec3 p) { return world.overlapCircle(p.xy(), MapPathGrid::kBlockRadius, buildingMask); }
    std::vector<Vec3> path(Vec3 src, Vec3 dest) {
        std::vector<Vec3> out;
        grid.findPath(src, dest, out);
        return out;
    }
    // Every point of the path on one row of nodes, its steps one node or one diagonal apart.
    bool straightAlongRow(const std::vector<Vec3>& p) {
        for (size_t i = 1; i < p.size(); ++i) {
            if (p[i].y != p[0].y) return false;
        }
        return p.size() > 2;
    }
};

TEST_F(PathGridTest, TheGridHasFourNodesPerCellFromTheCentreOfTheMinCell) {
    EXPECT_EQ(grid.gridSize(), Point(40, 40));
    EXPECT_FLOAT_EQ(grid.nodeSize().x, 0.25f);
    EXPECT_FLOAT_EQ(grid.nodeSize().y, H / 4);
    EXPECT_EQ(grid.mapBounds.min, Vec3(0, 0, 0));
    const Point node = grid.ppVec2Point(cellCentre({3, 7}));
    EXPECT_EQ(node, Point(12, 28));
    EXPECT_NEAR(grid.ppPoint2Vec(node).y, 7 * H, 1e-5);
    EXPECT_EQ(grid.ppVec2Point({-5, 5, 0}).x, -20);  // off the map: outside the grid
}

TEST_F(PathGridTest, PathsFollowTheBuildingsAsTheGridLastSawThem) {
    const Vec3 src = cellCentre({2, 5});
    const Vec3 dest = cellCentre({8, 5});
    GameObject* wall = building({5, 3}, {1, 5});
    building({1, 0});
    // A ring of buildings round cell (7, 1): its middle nodes are free but cut off.
    for (int y = 0; y <= 2; ++y) {
        for (int x = 6; x <= 8; ++x) {
            if (x != 7 || y != 1) building({x, y});
        }
    }

    struct Case {
        const char* what;
        Vec3 src, dest;
    };
    // Bends round the wall, in steps of one node.
    std::vector<Vec3> p = path(src, dest);
    ASSERT_GT(p.size(), 2u);
    EXPECT_EQ(p.front(), grid.ppPoint2Vec(grid.ppVec2Point(src)));
    EXPECT_EQ(p.back(), grid.ppPoint2Vec(grid.ppVec2Point(dest)));
    float farthest = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(blockedAt(p[i]));
        farthest = std::max(farthest, std::fabs(p[i].y - src.y));
        if (i > 0) {
            EXPECT_LE(std::fabs(p[i].x - p[i - 1].x), 0.25f + 1e-5f);
            EXPECT_LE(std::fabs(p[i].y - p[i - 1].y), H / 4 + 1e-5f);
        }
    }
    EXPECT_GT(farthest, 2.5f * H);  // round an end of the five-cell wall
    // Each node is tested once until it is reset.
    const int64_t tests = grid.blockedTests();
    EXPECT_EQ(path(src, dest), p);
    EXPECT_EQ(grid.blockedTests(), tests);

    const Case straight[] = {
        {"to a point on a building", src, cellCentre({1, 0}) + Vec3{0.1f, 0.1f, 0}},
        {"from a unit outside the map", Vec3{-3, 20, 0}, dest},
        {"from beyond the map's top edge", Vec3{4, 10.9f * H, 0}, dest},
        {"to a point outside the map", src, Vec3{14, 2, 0}},
    };
    for (const Case& c : straight) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(path(c.src, c.dest), (std::vector<Vec3>{c.src, c.dest}));
    }
    // A destination no free way reaches: its own node, alone.
    const Vec3 walledIn = cellCentre({7, 1}) + Vec3{0.05f, 0, 0};
    EXPECT_EQ(path(src, walledIn), std::vector<Vec3>{grid.ppPoint2Vec(grid.ppVec2Point(walledIn))});
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    // The wall goes: the grid keeps its answers until the wall's cells are reset.
    scene.destroyNow(wall);
    EXPECT_FALSE(straightAlongRow(path(src, dest)));
    for (int y = 3; y <= 7; ++y) grid.resetCellRaycastState({5, y});
    EXPECT_TRUE(straightAlongRow(path(src, dest)));

    // A building moved onto the row after the physics world placed its colliders this frame is
    // still found once its cells are reset.
    GameObject* mover = building({4, 9});
    frame();
    EXPECT_FALSE(blockedAt(cellCentre({4, 5})));  // the frame's first query places the colliders
    mover->setPosition(cellCentre({4, 5}));
    grid.resetCellRaycastState({4, 5});
    p = path(src, dest);
    EXPECT_FALSE(straightAlongRow(p));
    for (const Vec3& point : p) EXPECT_FALSE(blockedAt(point));

    // A building taken away goes at the end of the frame: a search in between still meets it, and
    // a search in a later frame passes where it stood.
    frame();
    scene.destroy(mover);
    grid.resetCellRaycastState({4, 5});
    EXPECT_FALSE(straightAlongRow(path(src, dest)));
    frame();
    EXPECT_TRUE(straightAlongRow(path(src, dest)));
}

TEST_F(PathGridTest, ANewCellNeedsDistanceFromTheTargetAndFreeNodesRoundItsCentre) {
    building({5, 2});
    const struct {
        const char* what;
        Point cell;
        float fromMidpoint;
        bool ready;
    } cases[] = {
        {"9.1 units from the target's middle", {5, 5}, 9.1f, true},
        {"8.9 units from it", {5, 5}, 8.9f, false},
        {"on a building", {5, 2}, 9.1f, false},
        {"next to a building", {5, 3}, 9.1f, true},
        {"on the grid's first column", {0, 5}, 9.1f, false},
        {"on the last cell, beyond the grid's last node", {10, 5}, 9.1f, false},
        {"off the map", {-3, 5}, 20.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target segment runs across, its middle fromMidpoint above the cell.
        const Vec3 mid = cellCentre(c.cell) + Vec3{0, c.fromMidpoint, 0};
        MapPathGrid::targetA = mid - Vec3{2, 0, 0};
        MapPathGrid::targetB = mid + Vec3{2, 0, 0};
        EXPECT_EQ(grid.isReadyForNewCell(c.cell), c.ready);
    }
    for (int i = 0; i < 20; ++i) {
        const Vec2 t = MapPathGrid::getTargetPoint();
        EXPECT_FLOAT_EQ(t.y, MapPathGrid::targetA.y);
        EXPECT_GE(t.x, MapPathGrid::targetA.x);
        EXPECT_LE(t.x, MapPathGrid::targetB.x);
    }
}

TEST_F(PathGridTest, AResetForgetsTheFiveByFiveNodesRoundACellThatLieInsideTheGrid) {
    const struct {
        Point cell;
        int x0, x1, y0, y1;  // nodes expected to be forgotten, inclusive
    } cases[] = {
        {{5, 5}, 18, 22, 18, 22},
        {{0, 0}, 0, 2, 0, 2},
        {{10, 10}, 38, 39, 38, 39},
        {{0, 10}, 0, 2, 38, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.ToString());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) grid.isFree({x, y});
        }
        grid.resetCellRaycastState(c.cell);
        int forgotten = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                const bool reset = grid.astar.getNode({x, y})->state == -1;
                EXPECT_EQ(reset, inside) << x << "," << y;
                forgotten += reset ? 1 : 0;
            }
        }
        EXPECT_EQ(forgotten, (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1));
    }
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(PathGridTest, AMapNarrowerThanACellHasOneColumnAndRow) {
    GameObject* o = scene.create("Narrow");
    o->setPosition({3, 2 * H, 0});
    auto* area = o->addComponent<BoxCollider>(Vec2{0.4f, 0.3f});
    MapPathGrid narrow;
    narrow.setUp(*area);
    EXPECT_EQ(narrow.gridSize(), Point(1, 1));
    EXPECT_EQ(narrow.mapBounds.min, cellCentre({3, 2}));
    EXPECT_TRUE(std::isfinite(narrow.nodeSize().x) && narrow.nodeSize().x > 0);
    EXPECT_TRUE(std::isfinite(narrow.nodeSize().y) && narrow.nodeSize().y > 0);
    EXPECT_EQ(narrow.ppVec2Point(cellCentre({3, 2})), Point(0, 0));
    std::vector<Vec3> p;
    narrow.findPath(cellCentre({3, 2}), cellCentre({3, 2}) + Vec3{0.05f, 0, 0}, p);
    EXPECT_EQ(p, std::vector<Vec3>{cellCentre({3, 2})});
}

}  // namespace
}  // namespace vh::presentation
