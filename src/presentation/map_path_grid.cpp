/*
 * Turns the map's area into a grid of nodes and answers which nodes are free and which way leads
 * between two world points. setUp() must run first: it fixes the node size and gives the A* grid
 * raycast() as the test for a blocked node. The path and free-node queries first call
 * retestNodesOfResetFrame(), which drops results taken too early after a reset, then ask the A*
 * grid. A reset only forgets results; the tests run again when a node is next needed.
 */
#include "presentation/map_path_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/collider.h"
#include "engine/engine_time.h"
#include "engine/physics_query.h"
#include "engine/scene.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

Vec3 MapPathGrid::targetA{0, 10, 0};
Vec3 MapPathGrid::targetB{0, 10, 0};

Vec2 MapPathGrid::getTargetPoint() {
    // Interpolates between the two ends: 0 gives targetA, 0.5 the midpoint that
    // isReadyForNewCell() measures from.
    const auto r = static_cast<float>(platform().random().value01());
    const Vec3 p = targetA + (targetB - targetA) * r;
    return p.xy();
}

MapPathGrid::MapPathGrid() {
    astarPath.reserve(kPathCapacity);
}

void MapPathGrid::setUp(const BoxCollider& mapCollider) {
    const Bounds2 b = mapCollider.worldBounds();
    setUp(mapCollider.gameObject().scene(), {b.minX, b.minY}, {b.maxX, b.maxY},
          mapCollider.gameObject().position().z);
}

void MapPathGrid::setUp(const Scene& scene, Vec2 boundsMin, Vec2 boundsMax, float z) {
    scene_ = &scene;
    buildings_ = LayerMask::named({kBlockLayer});
    syncBeforeTest_ = false;
    blockedTests_ = 0;
    // In practice no frame count reaches this value, so a fresh grid takes no frame for that of a
    // reset.
    resetFrame_ = ~0ull;
    retest_.clear();

    using C = CellPositionUtils;
    const Point cmin =
        C::Vector2Point({boundsMin.x, boundsMin.y, z}, C::CELL_WIDTH_UNITS, C::CELL_HEIGHT_UNITS);
    const Point cmax =
        C::Vector2Point({boundsMax.x, boundsMax.y, z}, C::CELL_WIDTH_UNITS, C::CELL_HEIGHT_UNITS);
    mapBounds.min = C::Point2Vector(cmin, 0, 0);
    mapBounds.max = C::Point2Vector(cmax, 0, 0);
    mapBounds.min.z = mapBounds.max.z = z;

    // A map narrower than a cell still has one column (and one row) of nodes.
    const int columns = std::max(1, (cmax.x - cmin.x) * kNodesPerCell);
    const int rows = std::max(1, (cmax.y - cmin.y) * kNodesPerCell);
    const float w = mapBounds.width() / static_cast<float>(columns);
    const float h = mapBounds.height() / static_cast<float>(rows);
    // Corners that snap to the same cell column give a width of 0; falling back to a quarter of a
    // cell keeps ppVec2Point() from working with a zero node size.
    nodeWidth_ = w > 0 ? w : C::CELL_WIDTH_UNITS / kNodesPerCell;
    nodeHeight_ = h > 0 ? h : C::CELL_HEIGHT_UNITS / kNodesPerCell;

    // The callback keeps a pointer to this grid, so the object must stay in place while astar is
    // in use.
    astar.create({columns, rows}, [this](Point node) { return raycast(node); });
}

Point MapPathGrid::ppVec2Point(Vec3 p) const {
    return CellPositionUtils::Vector2Point({p.x - mapBounds.min.x, p.y - mapBounds.min.y, 0}, nodeWidth_,
                                           nodeHeight_);
}

Vec3 MapPathGrid::ppPoint2Vec(Point p) const {
    return {mapBounds.min.x + static_cast<float>(p.x) * nodeWidth_,
            mapBounds.min.y + static_cast<float>(p.y) * nodeHeight_, mapBounds.min.z};
}

bool MapPathGrid::raycast(Point node) {
    PhysicsWorld* world = scene_ ? PhysicsWorld::of(*scene_) : nullptr;
    if (!world) return false;  // nothing can stand in the way without colliders
    const uint64_t frame = scene_->time().frameCount();
    if (syncBeforeTest_) {
        world->syncTransforms();
        syncBeforeTest_ = false;
    }
    ++blockedTests_;
    const bool blocked = world->overlapCircle(ppPoint2Vec(node).xy(), kBlockRadius, buildings_);
    if (blocked && frame == resetFrame_) retest_.push_back(node);
    return blocked;
}

void MapPathGrid::retestNodesOfResetFrame() {
    // Within the reset frame the list has to wait, as a test would meet the same colliders. A
    // further reset moves resetFrame_ on, and the wait with it.
    if (retest_.empty() || !scene_ || scene_->time().frameCount() == resetFrame_) return;
    for (const Point p : retest_) astar.resetNodeRaycastState(p);
    retest_.clear();
}

bool MapPathGrid::isFree(Point node) {
    retestNodesOfResetFrame();
    return astar.isFree(node);
}

void MapPathGrid::findPath(Vec3 src, Vec3 dest, std::vector<Vec3>& path) {
    retestNodesOfResetFrame();
    path.clear();
    const Point from = ppVec2Point(src);
    const Point to = ppVec2Point(dest);
    // The grid search takes only nodes inside the grid; a unit standing outside it walks straight.
    if (!astar.contains(from) || !astar.isFree(to)) {
        path.push_back(src);
        path.push_back(dest);
        return;
    }
    // The points are made from nodes, so path holds node positions, not src and dest themselves.
    astar.findPath(from, to, astarPath);
    for (const Point node : astarPath) path.push_back(ppPoint2Vec(node));
}

void MapPathGrid::resetCellRaycastState(Point cellPos) {
    const Point centre = ppVec2Point(CellPositionUtils::Point2Vector(cellPos, 0, 0));
    // Cell centres normally lie four nodes apart, so a reach of 2 gets halfway to the neighbouring
    // centre on each side.
    for (int dy = -kResetReach; dy <= kResetReach; ++dy) {
        for (int dx = -kResetReach; dx <= kResetReach; ++dx) {
            const Point node = centre.withAddedXY(dx, dy);
            if (astar.contains(node)) astar.resetNodeRaycastState(node);
        }
    }
    syncBeforeTest_ = true;
    if (scene_) resetFrame_ = scene_->time().frameCount();
}

bool MapPathGrid::isReadyForNewCell(Point pos) {
    retestNodesOfResetFrame();
    const Vec3 w = CellPositionUtils::Point2Vector(pos, 0, 0);
    const Vec3 mid = (targetA + targetB) * 0.5f;
    const float dx = w.x - mid.x;
    const float dy = w.y - mid.y;
    // With the midpoint at (0, 10), a cell at (0, 2) is 8 away and refused; one exactly 9 away
    // goes on to the node test.
    if (std::sqrt(dx * dx + dy * dy) < kTargetClearance) return false;
    const Point centre = ppVec2Point(w);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            if (!astar.isFree(centre.withAddedXY(x, y))) return false;
        }
    }
    return true;
}

}  // namespace vh::presentation
