/*
 * Checks a grid path finder on small drawn maps, a long corridor and a random grid. The fixture
 * owns the map and the finder together: the finder asks about a point through a callback that
 * reads the map and counts the question, so a test can judge both the path and the number of
 * questions. A failed search gives back just the destination. On the random grid a separate
 * breadth-first search, which reads the map directly, decides what is reachable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "values/astar.h"

namespace vh {
namespace {

// A grid drawn as text, one string per row, row 0 first (y grows downward in the drawing);
// '#' marks a blocked point. Counts how often the path finder asks for each point.
class GridFixture {
  public:
    // The width comes from the first row, so rows must hold at least one string and all must be
    // equally long; a shorter one would be indexed past its end.
    explicit GridFixture(std::vector<std::string> rows) : rows_(std::move(rows)) {
        // The callback keeps a pointer to this fixture, so the object has to stay where it was
        // built: a copy would go on reading and counting in the original.
        astar.create(Point(static_cast<int>(rows_[0].size()), static_cast<int>(rows_.size())),
                     [this](Point p) {
                         ++asked[p];
                         return rows_[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] == '#';
                     });
    }
    GridFixture(int w, int h)
        : GridFixture(std::vector<std::string>(static_cast<size_t>(h), std::string(w, '.'))) {}

    std::vector<Point> path(Point src, Point dest) {
        std::vector<Point> result{{99, 99}};  // stale content must go
        astar.findPath(src, dest, result);
        return result;
    }
    // Reads the map without touching asked, so a test can look at points and still check the
    // counts.
    bool blocked(Point p) const { return rows_[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] == '#'; }

    AStar astar;
    std::unordered_map<Point, int> asked;

  private:
    std::vector<std::string> rows_;
};

using Path = std::vector<Point>;

TEST(AStar, Paths) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Point src, dest;
        Path want;
    };
    // The wanted path holds both ends. In the wall case the only gap is at x = 3, so the route
    // steps diagonally in and out of (3, 1) and has seven points.
    const Case cases[] = {
        {"straight line", {"....", "....", "...."}, {0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"diagonal", {"...", "...", "..."}, {0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        {"diagonal squeezes between two blocked points", {".#", "#."}, {0, 0}, {1, 1}, {{0, 0}, {1, 1}}},
        // Two detours cost the same; the one queued first (left, from the direction order) wins.
        {"equal detours take the earlier", {"...", ".#.", "..."}, {1, 0}, {1, 2}, {{1, 0}, {0, 1}, {1, 2}}},
        {"around a wall",
         {"....", "###.", "...."},
         {0, 0},
         {0, 2},
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 2}, {1, 2}, {0, 2}}},
        {"blocked destination", {"...", "...", "..#"}, {0, 0}, {2, 2}, {{2, 2}}},
        {"walled off destination", {"..#.", "..#.", "..#."}, {0, 0}, {3, 1}, {{3, 1}}},
        // The source itself is never tested.
        {"blocked source", {"#..", "..."}, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        GridFixture g(c.rows);
        EXPECT_EQ(g.path(c.src, c.dest), c.want) << c.name;
        EXPECT_EQ(g.asked.count(c.src), 0u) << c.name;
    }
}

TEST(AStar, SourceEqualsDestinationAsksNothing) {
    // (0, 0) is blocked here, and the one-point answer still comes back: equal ends are settled
    // before any question about the map.
    GridFixture g({"#.", ".."});
    EXPECT_EQ(g.path({0, 0}, {0, 0}), (Path{{0, 0}}));
    EXPECT_EQ(g.path({1, 1}, {1, 1}), (Path{{1, 1}}));
    EXPECT_TRUE(g.asked.empty());
}

TEST(AStar, UnreachableDestinationExpandsTheWholeRegion) {
    // The wall closes off a region of 3 by 2 points, diagonals included. The search may give up
    // only when all six are closed, and the destination on the far side is never closed.
    GridFixture g({"...#..", "...#..", "####.."});
    EXPECT_EQ(g.path({0, 0}, {5, 0}), (Path{{5, 0}}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const AStar::node* n = g.astar.getNode({x, y});
            ASSERT_NE(n, nullptr);
            EXPECT_TRUE(n->closed) << x << "," << y;
        }
    EXPECT_FALSE(g.astar.getNode({5, 0})->closed);
}

TEST(AStar, BlockedTestIsCachedUntilReset) {
    GridFixture g(5, 5);
    g.path({0, 0}, {4, 4});
    g.path({4, 4}, {0, 0});
    g.path({0, 4}, {4, 0});
    for (const auto& [p, n] : g.asked) EXPECT_EQ(n, 1) << p.ToString();
    EXPECT_TRUE(g.astar.isFree({2, 2}));
    EXPECT_EQ(g.asked[Point(2, 2)], 1);

    g.astar.resetNodeRaycastState({2, 2});
    EXPECT_TRUE(g.astar.isFree({2, 2}));
    EXPECT_EQ(g.asked[Point(2, 2)], 2);
    g.astar.resetNodeRaycastState({1, 1});
    g.path({0, 0}, {2, 2});
    EXPECT_EQ(g.asked[Point(1, 1)], 2);
}

TEST(AStar, LongPathKeepsThePointsNearestTheDestination) {
    GridFixture g(1500, 1);
    LogCapture log;
    const Path p = g.path({0, 0}, {1499, 0});
    // The whole path has 1500 points and the cap is 1001, so the first 499 are dropped, the source
    // among them: 1499 - 499 + 1 = 1001.
    ASSERT_EQ(p.size(), AStar::kMaxResultPoints);
    EXPECT_EQ(p.front(), Point(499, 0));
    EXPECT_EQ(p.back(), Point(1499, 0));
    EXPECT_EQ(log.texts(LogLevel::Warning), std::vector<std::string>{"astar too much points result"});

    log.clear();
    EXPECT_EQ(g.path({0, 0}, {1000, 0}).size(), 1001u);  // exactly at the cap: whole path, no warning
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

// Points outside the grid are the caller's mistake; they must never reach the node array.
TEST(AStar, PointsOutsideTheGrid) {
    GridFixture g(4, 3);
    // (4, 0) and (0, 3) lie one past the edge. (-4, 1) would give the index -4 + 1 * 4 = 0, so a
    // check on such an index alone would let it through; each coordinate has to be tested.
    const Point outside[] = {{-1, 0},     {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-4, 1}, {INT_MIN, INT_MIN},
                             {INT_MAX, 0}};
    for (Point bad : outside) {
        LogCapture log;
        EXPECT_EQ(g.path(bad, {1, 1}), (Path{{1, 1}})) << bad.ToString();
        EXPECT_EQ(g.path({1, 1}, bad), (Path{bad})) << bad.ToString();
        EXPECT_EQ(log.count(LogLevel::Error), 2u) << bad.ToString();
        EXPECT_FALSE(g.astar.isFree(bad));
        EXPECT_EQ(g.astar.getNode(bad), nullptr);
        g.astar.resetNodeRaycastState(bad);
    }
    EXPECT_TRUE(g.asked.empty());

    AStar empty;  // never created
    LogCapture log;
    Path result;
    // Equal ends are no shortcut here: with no grid even (0, 0) is outside, which costs an error
    // line.
    empty.findPath({0, 0}, {0, 0}, result);
    EXPECT_EQ(result, (Path{{0, 0}}));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);

    AStar tooBig;
    tooBig.create({40000, 2}, [](Point) { return false; });
    EXPECT_EQ(tooBig.getSize(), Point::zero);
    EXPECT_FALSE(tooBig.isFree({0, 0}));
}

// Reference answer for reachability: breadth-first search over the same eight neighbours.
bool reachable(const GridFixture& g, Point size, Point src, Point dest) {
    std::vector<char> seen(static_cast<size_t>(size.x * size.y), 0);
    std::deque<Point> queue{src};
    // The source is marked without being tested, as in the finder, so a blocked source can still
    // lead out.
    seen[static_cast<size_t>(src.x + src.y * size.x)] = 1;
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        if (p == dest) return true;
        for (Point d : AStar::dirs) {
            const Point n = p + d;
            if (n.x < 0 || n.y < 0 || n.x >= size.x || n.y >= size.y) continue;
            char& s = seen[static_cast<size_t>(n.x + n.y * size.x)];
            if (s || g.blocked(n)) continue;
            // Marked when queued, not when taken out, so a point enters the queue at most once.
            s = 1;
            queue.push_back(n);
        }
    }
    return false;
}

// Many searches on one grid reuse the nodes: stale state from an earlier search must not leak.
TEST(AStar, RandomGridsGiveValidPathsExactlyWhenReachable) {
    SeededRandom rnd(7);
    const Point size(24, 18);
    std::vector<std::string> rows(static_cast<size_t>(size.y), std::string(static_cast<size_t>(size.x), '.'));
    for (auto& row : rows)
        for (char& c : row)
            if (rnd.value01() < 0.3) c = '#';
    GridFixture g(rows);
    int reached = 0;
    for (int i = 0; i < 300; ++i) {
        const Point src(rnd.range(0, size.x), rnd.range(0, size.y));
        const Point dest(rnd.range(0, size.x), rnd.range(0, size.y));
        const Path p = g.path(src, dest);
        // Equal ends count as reached even on a blocked point; otherwise the destination must be
        // free and connected.
        const bool canReach = src == dest || (!g.blocked(dest) && reachable(g, size, src, dest));
        if (!canReach) {
            EXPECT_EQ(p, (Path{dest})) << src.ToString() << " -> " << dest.ToString();
            continue;
        }
        ++reached;
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.front(), src);
        EXPECT_EQ(p.back(), dest);
        // Starts at 1 because the source may be blocked. Length is not checked, only that each
        // step goes to a free neighbour.
        for (size_t k = 1; k < p.size(); ++k) {
            const Point step = p[k] - p[k - 1];
            EXPECT_TRUE(std::abs(step.x) <= 1 && std::abs(step.y) <= 1 && !(step == Point::zero));
            EXPECT_FALSE(g.blocked(p[k])) << p[k].ToString();
        }
    }
    EXPECT_GT(reached, 50);  // the grid is not so dense that the check above proves nothing
    for (const auto& [pt, n] : g.asked) EXPECT_EQ(n, 1) << pt.ToString();
}

}  // namespace
}  // namespace vh
