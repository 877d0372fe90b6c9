#pragma once
// The walk grid of the map: four nodes per cell along each axis over the map's area. Units walk
// along paths found on it, and it decides where new cells may be bought. A node is blocked when a
// building's collider (layer "building") covers it; the test is a small circle query, run the
// first time a node is needed and kept until the cells around it are reset as buildings come and
// go. Searches reuse one result buffer, so a search on a warmed-up grid allocates nothing.
//
// The map view owns one and builds it from the level's map collider.
#include <cstdint>
#include <vector>

#include "engine/layer_mask.h"
#include "values/astar.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {
class BoxCollider;
class Scene;
}  // namespace vh

namespace vh::presentation {

// The map's area with its min and max corners on cell centres.
struct MapBounds {
    Vec3 min;
    Vec3 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

class MapPathGrid {
  public:
    static constexpr int kNodesPerCell = 4;
    static constexpr float kBlockRadius = 0.05f;
    static constexpr const char* kBlockLayer = "building";
    // A cell closer than this to the middle of the target segment may not be bought.
    static constexpr float kTargetClearance = 9.0f;
    static constexpr size_t kPathCapacity = 100;
    // Nodes forgotten around a cell's centre node when its building comes or goes: 5 x 5.
    static constexpr int kResetReach = 2;

    // The two ends of the level's target segment (z 0), set by the map view from the level.
    static Vec3 targetA;
    static Vec3 targetB;
    // A random point of the target segment (x and y), from the platform's random source.
    static Vec2 getTargetPoint();

    MapPathGrid();
    MapPathGrid(const MapPathGrid&) = delete;
    MapPathGrid& operator=(const MapPathGrid&) = delete;

    // Builds the grid over the map collider's world bounds; blocked tests ask the physics world
    // of the collider's scene. A collider narrower than a cell still gives one column and row.
    void setUp(const BoxCollider& mapCollider);
    // The same over a box given in world units (its corners are snapped to cell centres).
    void setUp(const Scene& scene, Vec2 boundsMin, Vec2 boundsMax, float z);

    // The node under world point p (outside the grid when p is outside the map's area).
    Point ppVec2Point(Vec3 p) const;
    // The world position of node p.
    Vec3 ppPoint2Vec(Point p) const;

    // Fills path with world points from src towards dest. A destination node that is blocked
    // or outside the grid, and a source node outside the grid (a unit coming back from beyond
    // the map's area), give the straight line [src, dest]. A destination that no free way reaches
    // gives the one point of its node.
    void findPath(Vec3 src, Vec3 dest, std::vector<Vec3>& path);
    // Forgets the blocked state of the 5 x 5 nodes around the node of the cell's centre (those
    // inside the grid), so they are tested again when next needed.
    void resetCellRaycastState(Point cellPos);
    // Whether cell pos may be bought: not within kTargetClearance of the target segment's
    // midpoint, and the 3 x 3 nodes around its centre node free.
    bool isReadyForNewCell(Point pos);

    bool isFree(Point node);
    Point gridSize() const { return astar.getSize(); }
    Vec2 nodeSize() const { return {nodeWidth_, nodeHeight_}; }
    // Blocked tests run since the grid was built.
    int64_t blockedTests() const { return blockedTests_; }

    MapBounds mapBounds;
    AStar astar;
    std::vector<Point> astarPath;

  private:
    bool raycast(Point node);
    void retestNodesOfResetFrame();

    const Scene* scene_ = nullptr;
    LayerMask buildings_;
    float nodeWidth_ = 0.25f;
    float nodeHeight_ = 0.25f;
    // Set when cells were reset: their buildings may have moved since the physics world last
    // placed its colliders this frame, so the next blocked test brings it up to date first.
    bool syncBeforeTest_ = false;
    // A building taken away goes at the end of the frame, its collider with it: nodes found
    // blocked in the frame of a reset are tested again in a later frame, or a removed building
    // would block them until its cells were next reset.
    uint64_t resetFrame_ = ~0ull;
    std::vector<Point> retest_;
    int64_t blockedTests_ = 0;
};

}  // namespace vh::presentation
