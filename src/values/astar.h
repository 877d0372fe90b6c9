#pragma once
// Walking paths on a rectangular grid of points for the units that move about the map. The owner
// sizes the grid once, supplies the blocked test (an expensive collision query, cached per point
// until the owner says the point changed) and asks for paths. Nodes live as long as the grid and are
// reset lazily by search number, so a search touches only the nodes it reaches.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "values/point.h"

namespace vh {

class AStar {
  public:
    struct node {
        int16_t x = 0;
        int16_t y = 0;
        int32_t f = 0;         // g + h, the key of the open list
        int32_t g = 0;         // cost of the best known way from the start
        int32_t h = 0;         // estimate from here to the destination
        int32_t searchID = 0;  // the search that last reset g, h, f, closed and visited
        bool closed = false;
        bool visited = false;  // has a parent and an entry in the open list
        int32_t state = -1;    // cached blocked test: -1 not asked yet, 1 free, 2 blocked
        int32_t parent = -1;   // index of the predecessor, -1 for none
    };

    using Raycast = std::function<bool(Point)>;  // true when the point is blocked

    // The largest number of points a path holds; longer ones keep the part ending at the
    // destination.
    static constexpr size_t kMaxResultPoints = 1001;
    static constexpr int kStraightCost = 100;
    static constexpr int kDiagonalCost = 144;
    // Neighbour offsets: the four straight ones first, then the diagonals.
    static const std::array<Point, 8> dirs;

    AStar();

    // Keeps the callback and creates size.x * size.y nodes. Each side must lie in 0 .. 32767 (the
    // nodes hold 16-bit coordinates); another size is logged and leaves an empty grid.
    void create(Point size, Raycast getRaycast);

    int getIndex(Point p) const { return p.x + p.y * size_.x; }
    int getIndex(int x, int y) const { return x + y * size_.x; }
    Point getSize() const { return size_; }
    bool contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < size_.x && p.y < size_.y; }
    // The node of p; nullptr (with an error line) outside the grid.
    const node* getNode(Point p) const;

    // False outside the grid (without asking the callback); otherwise the cached blocked test.
    bool isFree(Point p);
    // Forgets the cached blocked test of p, so that the next use asks the callback again.
    void resetNodeRaycastState(Point p);

    // Fills result with the path from src to dest, both included, in walking order; [dest] when
    // dest cannot be reached, and also (with an error line) when src or dest lies outside the grid.
    void findPath(Point src, Point dest, std::vector<Point>& result);

  private:
    bool isBlocked(node& n);
    void resetForSearch(node& n) const;
    void insertIntoOpen(int index);

    std::vector<node> nodes_;
    Point size_;
    // Node indices in descending order of f: the lowest f is taken from the end. A node queued
    // again at a lower f leaves its old entry behind, recognised by its stale f when it comes up,
    // instead of searching the list for it; the order of the live entries is the same either way.
    struct OpenEntry {
        int32_t f;
        int32_t index;
    };
    std::vector<OpenEntry> open_;
    int32_t searchID_ = 0;
    Raycast getRaycast_;
};

}  // namespace vh
