/*
 * Keeps one scene's colliders in a flat entry list and finds those under a point or circle through
 * a uniform grid. A query first rebuilds a stale grid, then visit() passes on candidates from
 * three places: the touched cells, the list of large entries, and the entries added since the last
 * rebuild. The query's callback then applies the layer mask and the exact shape test. The grid
 * stores entry indices, so between rebuilds entries are only blanked or appended, never shifted. A
 * registry of scene and world pairs lets of() find the world of a scene.
 */
#include "engine/physics_query.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/engine_time.h"
#include "engine/scene.h"
#include "platform/log.h"

namespace vh {

namespace {

// A collider whose bounds span more cells than this (the map's tap area spans all of them) is
// tested on every query instead of being written into each cell.
constexpr double kLargeCells = 64;
// Grids finer than this many cells get coarser cells instead.
constexpr double kMaxGridCells = 1 << 18;
// Colliders added since the last rebuild are tested one by one; past this many the grid is rebuilt.
constexpr size_t kMaxRecent = 64;

std::vector<std::pair<const Scene*, PhysicsWorld*>>& registry() {
    static std::vector<std::pair<const Scene*, PhysicsWorld*>> worlds;
    return worlds;
}

bool finite(const Bounds2& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

// Depth first, parents before children. An inactive object ends the walk for its whole subtree.
void gatherColliders(GameObject* o, std::vector<Collider*>& out) {
    if (!o->activeInHierarchy()) return;
    for (Collider* c : o->getComponents<Collider>()) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    for (GameObject* child : o->children()) gatherColliders(child, out);
}

}  // namespace

// A cell size that is zero, negative or not finite falls back to the default, since every cell
// index is a division by it.
PhysicsWorld::PhysicsWorld(Scene& scene, float cellSize)
    : scene_(&scene), cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : kDefaultCellSize) {
    auto& worlds = registry();
    // of() returns the first match, so the old pair has to go before the new one is appended.
    if (of(scene)) {
        Log::error("a second physics world for one scene replaces the first");
        std::erase_if(worlds, [&](const auto& p) { return p.first == &scene; });
    }
    worlds.emplace_back(&scene, this);
    std::vector<Collider*> found;
    for (GameObject* root : scene.roots()) gatherColliders(root, found);
    for (Collider* c : found) {
        // A collider records a single world and entry index, so it must leave the other world
        // before add() overwrites both.
        if (c->world_) c->world_->remove(c);
        add(c);
    }
}

// Colliders that outlive the world lose their pointer to it here, and of() stops finding it.
PhysicsWorld::~PhysicsWorld() {
    for (Entry& e : entries_) {
        if (e.collider && e.collider->world_ == this) e.collider->world_ = nullptr;
    }
    std::erase_if(registry(), [&](const auto& p) { return p.second == this; });
}

PhysicsWorld* PhysicsWorld::of(const Scene& scene) {
    for (const auto& [s, w] : registry()) {
        if (s == &scene) return w;
    }
    return nullptr;
}

void PhysicsWorld::add(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->entry_ = entries_.size();
    entries_.push_back({c, {}, nextOrder_++, -1});
    ++live_;
}

// The slot is blanked rather than erased, because the grid's cells and other colliders' entry_
// hold indices into the list. The next rebuild drops it.
void PhysicsWorld::remove(Collider* c) {
    if (c->world_ != this) return;
    entries_[c->entry_].collider = nullptr;
    c->world_ = nullptr;
    --live_;
}

// A gridded entry's cells no longer fit its shape, so its slot is blanked and the collider is
// appended as a recent entry. It keeps its order number, so it does not lose its place to
// colliders that joined later, and live_ stays the same.
void PhysicsWorld::moved(Collider* c) {
    if (c->world_ != this || c->entry_ >= gridEntries_) return;  // recent ones are looked at as they are
    Entry& old = entries_[c->entry_];
    const uint64_t order = old.order;
    old.collider = nullptr;
    c->entry_ = entries_.size();
    entries_.push_back({c, {}, order, -1});
}

void PhysicsWorld::syncTransforms() {
    rebuild();
}

// builtFrame_ starts at the largest value, which makes the first query build the grid. Blanked
// recent slots count towards the limit too; the 65th recent entry triggers a rebuild.
void PhysicsWorld::refreshIfStale() {
    if (builtFrame_ != scene_->time().frameCount() || entries_.size() - gridEntries_ > kMaxRecent) rebuild();
}

void PhysicsWorld::rebuild() {
    // Compacting shifts the indices, so entry_ is written anew for each survivor below and the
    // cell lists are refilled from nothing.
    std::erase_if(entries_, [](const Entry& e) { return e.collider == nullptr; });
    large_.clear();
    std::vector<uint32_t>& gridded = gridded_;
    gridded.clear();
    Bounds2 all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    // Judged by size alone, not position. With cells of 2, bounds of 14 by 14 give 8 * 8 = 64 and
    // stay in the grid, while 16 by 16 give 9 * 9 = 81 and count as large.
    auto cellsSpanned = [&](const Bounds2& b) {
        return (std::floor(static_cast<double>(b.maxX - b.minX) / cellSize_) + 1) *
               (std::floor(static_cast<double>(b.maxY - b.minY) / cellSize_) + 1);
    };
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.collider->entry_ = i;
        e.bounds = e.collider->worldBounds();
        const auto index = static_cast<uint32_t>(i);
        // Bounds that are not finite go to the large list as well: they would leave the grid
        // without a usable extent.
        if (!finite(e.bounds) || cellsSpanned(e.bounds) > kLargeCells) {
            large_.push_back(index);
            continue;
        }
        gridded.push_back(index);
        all.minX = std::min(all.minX, e.bounds.minX);
        all.minY = std::min(all.minY, e.bounds.minY);
        all.maxX = std::max(all.maxX, e.bounds.maxX);
        all.maxY = std::max(all.maxY, e.bounds.maxY);
    }
    gridEntries_ = entries_.size();
    builtFrame_ = scene_->time().frameCount();
    stamp_.assign(entries_.size(), 0);
    query_ = 0;
    cellStart_.clear();
    cellEntries_.clear();
    columns_ = rows_ = 0;
    // With columns_ at 0, visit() skips the grid and looks only at large and recent entries.
    if (gridded.empty()) return;

    gridCell_ = cellSize_;
    originX_ = all.minX;
    originY_ = all.minY;
    // Doubling the cell keeps the grid bounded for far-flung colliders. An extent of 4000 by 4000
    // with cells of 2 needs 2001 * 2001 cells; at 8 it needs 501 * 501 = 251001, which fits under
    // 262144.
    auto span = [&](float extent) { return std::floor(static_cast<double>(extent) / gridCell_) + 1; };
    while (span(all.maxX - all.minX) * span(all.maxY - all.minY) > kMaxGridCells) gridCell_ *= 2;
    columns_ = static_cast<int>(span(all.maxX - all.minX));
    rows_ = static_cast<int>(span(all.maxY - all.minY));

    auto cellRange = [&](const Bounds2& b, int& x0, int& y0, int& x1, int& y1) {
        x0 = cellOf(b.minX, originX_, columns_);
        y0 = cellOf(b.minY, originY_, rows_);
        x1 = cellOf(b.maxX, originX_, columns_);
        y1 = cellOf(b.maxY, originY_, rows_);
    };
    const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    cellStart_.assign(cells + 1, 0);
    int x0, y0, x1, y1;
    // First of two passes: each cell's count goes one slot further on, so that the running sum
    // turns counts into start offsets. Counts of 2, 0 and 3 become 0, 2, 2, 5, and cell 2 owns the
    // entries from 2 up to 5.
    for (uint32_t i : gridded) {
        cellRange(entries_[i].bounds, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(y * columns_ + x) + 1];
        }
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellEntries_.resize(cellStart_[cells]);
    std::vector<uint32_t>& fill = fill_;
    // A copy of the starts serves as write positions, since cellStart_ itself must stay intact for
    // the queries. The second pass has to cover the same cells as the first.
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t i : gridded) {
        cellRange(entries_[i].bounds, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const size_t cell =
                    static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
                cellEntries_[fill[cell]++] = i;
            }
        }
    }
}

int PhysicsWorld::cellOf(float v, float origin, int count) const {
    // Clamped as a double first: far-off coordinates do not fit an int.
    const double t = std::floor(static_cast<double>(v - origin) / gridCell_);
    // Written as a negated test so that NaN lands in cell 0 along with negatives. With origin -3,
    // cells of 2 and v 2.5, t is floor(2.75) = 2.
    if (!(t > 0)) return 0;
    return t >= count - 1 ? count - 1 : static_cast<int>(t);
}

bool PhysicsWorld::onMask(Entry& e, LayerMask mask) const {
    const std::string& layer = e.collider->gameObject().layer();
    // Objects may change layer at any time; the cached bit is only a shortcut.
    if (e.layer < 0 || LayerMask::layerName(e.layer) != layer) e.layer = LayerMask::layerIndex(layer);
    return mask.containsIndex(e.layer);
}

template <typename F>
void PhysicsWorld::visit(const Bounds2& b, F&& f) {
    // Stamps start at 0, so 0 is never used as a query number.
    if (++query_ == 0) {  // the stamps wrapped round: start them afresh
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_ = 1;
    }
    // cellOf() clamps to the edge cells, so without this test a query far outside would search the
    // border for nothing.
    if (columns_ > 0 && b.maxX >= originX_ && b.maxY >= originY_ &&
        b.minX <= originX_ + static_cast<float>(columns_) * gridCell_ &&
        b.minY <= originY_ + static_cast<float>(rows_) * gridCell_) {
        const int x0 = cellOf(b.minX, originX_, columns_);
        const int y0 = cellOf(b.minY, originY_, rows_);
        const int x1 = cellOf(b.maxX, originX_, columns_);
        const int y1 = cellOf(b.maxY, originY_, rows_);
        // An entry is listed once per cell, so stamps matter only when several cells are read and
        // a wide collider could turn up twice.
        const bool single = x0 == x1 && y0 == y1;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const size_t cell =
                    static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
                for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const uint32_t i = cellEntries_[k];
                    if (!single) {
                        if (stamp_[i] == query_) continue;
                        stamp_[i] = query_;
                    }
                    Entry& e = entries_[i];
                    if (e.collider && e.bounds.overlaps(b) && !f(e)) return;
                }
            }
        }
    }
    // Large entries skip the bounds test and go straight to the callback.
    for (uint32_t i : large_) {
        Entry& e = entries_[i];
        if (e.collider && !f(e)) return;
    }
    // Recent entries have no bounds filled in until the next rebuild, so they too are left to the
    // callback's exact test.
    for (size_t i = gridEntries_; i < entries_.size(); ++i) {
        if (entries_[i].collider && !f(entries_[i])) return;
    }
}

Collider* PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask) {
    refreshIfStale();
    Collider* best = nullptr;
    uint64_t bestOrder = 0;
    // Candidates come in grid order, not joining order, so the search runs to the end. Comparing
    // the order first spares the mask and shape tests for a collider that could not win.
    visit({point.x, point.y, point.x, point.y}, [&](Entry& e) {
        if ((!best || e.order < bestOrder) && onMask(e, mask) && e.collider->overlapsPoint(point)) {
            best = e.collider;
            bestOrder = e.order;
        }
        return true;
    });
    return best;
}

std::vector<Collider*> PhysicsWorld::overlapPointAll(Vec2 point, LayerMask mask) {
    refreshIfStale();
    std::vector<Candidate> hits;
    visit({point.x, point.y, point.x, point.y}, [&](Entry& e) {
        if (onMask(e, mask) && e.collider->overlapsPoint(point)) hits.push_back({e.collider, e.order});
        return true;
    });
    // Sorted by order number because neither the visit nor the entry list itself follows it once a
    // collider has been re-appended by moved().
    std::sort(hits.begin(), hits.end(),
              [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
    std::vector<Collider*> out;
    out.reserve(hits.size());
    for (const Candidate& h : hits) out.push_back(h.collider);
    return out;
}

bool PhysicsWorld::overlapCircle(Vec2 centre, float radius, LayerMask mask) {
    refreshIfStale();
    // A negative radius counts as its absolute value; otherwise the box would have its minimum
    // above its maximum.
    const float r = std::fabs(radius);
    bool hit = false;
    visit({centre.x - r, centre.y - r, centre.x + r, centre.y + r}, [&](Entry& e) {
        // Overwriting hit on each call works because the visit stops at the first true.
        hit = onMask(e, mask) && e.collider->overlapsCircle(centre, r);
        return !hit;
    });
    return hit;
}

}  // namespace vh
