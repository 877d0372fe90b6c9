// The map view's walk grid on level1 entered as the map screen enters it: it spans the map's area,
// and the view's making and taking down of building views reaches it, so paths bend round a new
// building and go straight again once it is erased.
#include <gtest/gtest.h>

#include <vector>

#include "data/records.h"
#include "engine/collider.h"
#include "presentation/map_view.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

Vec3 cellAt(Point p) {
    return CellPositionUtils::Point2Vector(p, 0, 0);
}

bool straight(const std::vector<Vec3>& path) {
    for (const Vec3& p : path) {
        if (p.y != path.front().y) return false;
    }
    return path.size() > 2;
}

TEST(MapViewPaths, TheGridSpansTheMapAndFollowsBuildingsAsTheViewPutsThemUpAndTakesThemDown) {
    vh::test::MapLevel map;
    map.bootNewGame("level1");
    ASSERT_NE(map.view, nullptr);
    map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    MapView& view = *map.view;

    const Bounds2 area = map.root->getComponent<BoxCollider>()->worldBounds();
    const Point cmin = CellPositionUtils::Vector2Point({area.minX, area.minY, 0});
    const Point cmax = CellPositionUtils::Vector2Point({area.maxX, area.maxY, 0});
    EXPECT_EQ(view.pathGrid.gridSize(), (cmax - cmin) * MapPathGrid::kNodesPerCell);
    EXPECT_EQ(view.ppPoint2Vec({0, 0}), cellAt(cmin));
    // The target segment comes from the map's target edge.
    const EdgeCollider& edge = *map.map->target.get();
    const Vec3 edgeAt = edge.gameObject().position();
    EXPECT_EQ(MapView::targetA, (Vec3{edge.points()[0].x + edgeAt.x, edge.points()[0].y + edgeAt.y, 0}));
    EXPECT_EQ(MapPathGrid::targetB, MapView::targetB);

    const Vec3 from = cellAt({-2, 0});
    const Vec3 to = cellAt({1, 0});
    std::vector<Vec3> path;
    view.findPath(from, to, path);
    EXPECT_TRUE(straight(path));

    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), std::vector<Point>{{-1, 0}, {0, 0}});
    map.run(3);
    view.findPath(from, to, path);
    EXPECT_FALSE(straight(path));
    EXPECT_FALSE(view.isReadyForNewCell({0, 0}));

    map.level.logic().PlayerErase({{-1, 0}, {0, 0}});
    map.run(3);
    ASSERT_EQ(map.level.logic().GetBuildingEntityAt({0, 0}), nullptr);
    view.findPath(from, to, path);
    EXPECT_TRUE(straight(path));
}

}  // namespace
}  // namespace vh::presentation
