/*
 * Finds walking paths with an A* search over a grid of nodes stored row by row. create must size
 * the grid first; until then every point counts as outside. findPath takes the queued node with
 * the lowest f, queues its free neighbours with a link back to it, and finally follows those links
 * from the destination. Search values are renewed per search through searchID_, while blocked
 * results stay cached across searches.
 */
#include "values/astar.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"

namespace vh {

// The order matters: findPath charges the straight cost for indices below 4 and the diagonal cost
// for the rest.
const std::array<Point, 8> AStar::dirs{Point::left,   Point::up,    Point::right, Point::down,
                                       Point{-1, -1}, Point{-1, 1}, Point{1, 1},  Point{1, -1}};

AStar::AStar() {
    open_.reserve(100);
}

void AStar::create(Point size, Raycast getRaycast) {
    getRaycast_ = std::move(getRaycast);
    nodes_.clear();
    size_ = Point::zero;
    if (size.x < 0 || size.y < 0 || size.x > INT16_MAX || size.y > INT16_MAX) {
        Log::errorF("astar size out of range {0}", size);
        return;
    }
    // Set before the loop because getIndex multiplies by the width: with width 10, point (3, 2) is
    // node 23.
    size_ = size;
    nodes_.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y));
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            node& n = nodes_[static_cast<size_t>(getIndex(x, y))];
            n.x = static_cast<int16_t>(x);
            n.y = static_cast<int16_t>(y);
        }
    Log::infoF("created astar {0}", size);
}

const AStar::node* AStar::getNode(Point p) const {
    if (!contains(p)) {
        Log::errorF("astar node outside grid {0} size {1}", p, size_);
        return nullptr;
    }
    return &nodes_[static_cast<size_t>(getIndex(p))];
}

// Asks the callback at most once per node until its state is reset. Without a callback every node
// is free.
bool AStar::isBlocked(node& n) {
    if (n.state == -1) {
        n.state = 1;
        if (getRaycast_ && getRaycast_(Point(n.x, n.y))) n.state = 2;
    }
    return n.state == 2;
}

bool AStar::isFree(Point p) {
    if (!contains(p)) return false;
    return !isBlocked(nodes_[static_cast<size_t>(getIndex(p))]);
}

void AStar::resetNodeRaycastState(Point p) {
    if (!contains(p)) {
        Log::errorF("astar reset outside grid {0} size {1}", p, size_);
        return;
    }
    nodes_[static_cast<size_t>(getIndex(p))].state = -1;
}

// Must run before a node's g or flags are read in a search, or values from an earlier one would
// count. It leaves parent alone, which findPath writes itself.
void AStar::resetForSearch(node& n) const {
    if (n.searchID == searchID_) return;
    n.g = n.h = n.f = 0;
    n.closed = n.visited = false;
    n.searchID = searchID_;
}

void AStar::insertIntoOpen(int index) {
    // First position from the front whose f is lower or equal: among equal f the earlier entry
    // stays nearer the end and is taken first.
    const int32_t f = nodes_[static_cast<size_t>(index)].f;
    auto it = std::partition_point(open_.begin(), open_.end(), [f](const OpenEntry& e) { return e.f > f; });
    open_.insert(it, OpenEntry{f, index});
}

void AStar::findPath(Point src, Point dest, std::vector<Point>& result) {
    result.clear();
    if (!contains(src) || !contains(dest)) {
        Log::errorF("astar path outside grid {0} -> {1} size {2}", src, dest, size_);
        // Even on failure the result is not empty: it ends with dest on every way out of this
        // method.
        result.push_back(dest);
        return;
    }
    ++searchID_;
    const int srcIndex = getIndex(src);
    const int destIndex = getIndex(dest);
    node& destNode = nodes_[static_cast<size_t>(destIndex)];
    node& srcNode = nodes_[static_cast<size_t>(srcIndex)];
    resetForSearch(destNode);
    resetForSearch(srcNode);
    if (src == dest) {
        result.push_back(src);
        return;
    }
    // A parent left from an earlier search would be followed by the walk back below if this search
    // never reached the destination.
    destNode.parent = -1;
    srcNode.parent = -1;
    open_.clear();
    open_.push_back(OpenEntry{srcNode.f, srcIndex});

    while (!open_.empty()) {
        const OpenEntry entry = open_.back();
        open_.pop_back();
        const int currentIndex = entry.index;
        node& current = nodes_[static_cast<size_t>(currentIndex)];
        // An entry left behind when its node was queued again at a lower f.
        if (current.closed || entry.f != current.f) continue;
        current.closed = true;
        if (currentIndex == destIndex) break;

        for (size_t d = 0; d < dirs.size(); ++d) {
            const Point p(current.x + dirs[d].x, current.y + dirs[d].y);
            if (!contains(p)) continue;
            const int nIndex = getIndex(p);
            node& n = nodes_[static_cast<size_t>(nIndex)];
            resetForSearch(n);
            if (n.closed) continue;
            // The start is never tested, so a path can leave a blocked point. A blocked
            // destination is never queued, which leaves [dest] as the result.
            if (isBlocked(n)) continue;
            const int32_t cost = current.g + (d < 4 ? kStraightCost : kDiagonalCost);
            // Only a strictly cheaper way is queued again. As h is fixed for a node within a
            // search, its f then drops too, which is how the old entry is recognised.
            if (n.visited && cost >= n.g) continue;
            n.visited = true;
            n.parent = currentIndex;
            n.g = cost;
            // Going from (0, 0) to (3, 2), the neighbour (1, 1) gets g 144, h 300 and f 444, while
            // (1, 0) gets 100, 400 and 500, so the diagonal one is taken first.
            n.h = (std::abs(dest.x - p.x) + std::abs(dest.y - p.y)) * kStraightCost;
            n.f = n.g + n.h;
            insertIntoOpen(nIndex);
        }
    }

    for (int index = destIndex;;) {
        const node& n = nodes_[static_cast<size_t>(index)];
        result.emplace_back(n.x, n.y);
        if (n.parent == -1) break;
        // Tested after the parent, so a path of exactly 1001 points ends without a warning. A
        // longer one loses its first points and no longer begins at src.
        if (result.size() == kMaxResultPoints) {
            Log::warning("astar too much points result");
            break;
        }
        index = n.parent;
    }
    std::reverse(result.begin(), result.end());
}

}  // namespace vh
