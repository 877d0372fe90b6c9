#pragma once
// Overlap queries over the colliders of one scene, with a uniform grid as broad phase.
//
// The world keeps every active and enabled collider of its scene (colliders join and leave by
// themselves as they are enabled and disabled). The grid is rebuilt from the colliders' world
// bounds at the first query of each frame; colliders added or reshaped since are checked one by
// one until then. A collider that moves within a frame is still looked for where it stood at the
// frame's first query: call syncTransforms() after moving things and querying in the same frame.
// Narrow-phase tests always use the transform as it is now.
//
// One world per scene at a time; it must not outlive its scene's frame loop. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/layer_mask.h"

namespace vh {

class Scene;

class PhysicsWorld {
  public:
    static constexpr float kDefaultCellSize = 2.0f;

    // Takes in the scene's colliders that are already active.
    explicit PhysicsWorld(Scene& scene, float cellSize = kDefaultCellSize);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of that scene, null when none was made.
    static PhysicsWorld* of(const Scene& scene);

    // The first collider on a layer of the mask whose shape holds the point: the one that joined
    // the world earliest when several do. Null when none does.
    Collider* overlapPoint(Vec2 point, LayerMask mask);
    // Whether any collider on a layer of the mask touches the circle.
    bool overlapCircle(Vec2 centre, float radius, LayerMask mask);
    // Every collider on the mask under the point, earliest first.
    std::vector<Collider*> overlapPointAll(Vec2 point, LayerMask mask);

    // Rebuilds the grid from where every collider is now.
    void syncTransforms();

    size_t colliderCount() const { return live_; }
    float cellSize() const { return cellSize_; }

  private:
    friend class Collider;

    struct Entry {
        Collider* collider = nullptr;  // null once it left
        Bounds2 bounds;
        uint64_t order = 0;
        int layer = -1;
    };
    struct Candidate {
        Collider* collider;
        uint64_t order;
    };

    void add(Collider* c);
    void remove(Collider* c);
    void moved(Collider* c);
    void refreshIfStale();
    void rebuild();
    // Calls f(entry) for every entry that may hold bounds b; f returns false to stop early.
    template <typename F>
    void visit(const Bounds2& b, F&& f);
    bool onMask(Entry& e, LayerMask mask) const;
    int cellOf(float v, float origin, int count) const;

    Scene* scene_;
    float cellSize_;
    std::vector<Entry> entries_;
    size_t gridEntries_ = 0;  // entries_[0, gridEntries_) are in the grid, the rest are recent
    size_t live_ = 0;
    uint64_t nextOrder_ = 1;
    uint64_t builtFrame_ = ~0ull;
    // The grid: cells of cellSize_ from (originX_, originY_), their entry lists one after another.
    float originX_ = 0, originY_ = 0, gridCell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<uint32_t> cellStart_;  // columns_ * rows_ + 1
    std::vector<uint32_t> cellEntries_;
    std::vector<uint32_t> large_;  // entries too large for the grid, checked on every query
    std::vector<uint32_t> stamp_;  // per entry: the query that last visited it
    // The rebuild's working lists, kept so that a rebuild in every frame reuses their room.
    std::vector<uint32_t> gridded_;
    std::vector<uint32_t> fill_;
    uint32_t query_ = 0;
};

}  // namespace vh
