// The cell painter driven through the map camera by synthetic touches, with a stand-in edit mode:
// taps toggle cells, a held stroke takes its mode from its first usable cell and keeps it until the
// touch ends, markers come from the pool at the painter's order and size and go back on exit.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "camera_fixture.h"
#include "engine/sprite_atlas.h"
#include "engine/sprite_renderer.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/building_marker.h"
#include "presentation/global.h"
#include "presentation/map_draw.h"
#include "presentation/pools.h"
#include "presentation/sound_names.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

struct MapDrawTest : test::CameraFixture {
    LogCapture log;
    Global& g = *Global::instance();
    int markersMade = 0;
    PoolMono<BuildingMarker> pool{[this]() -> BuildingMarker* {
        ++markersMade;
        GameObject* o = views.engine.templates().instantiate(scene, g.buildingMarkerPrefab);
        return o ? o->getComponent<BuildingMarker>() : nullptr;
    }};
    const Sprite* sprite = nullptr;
    std::optional<MapDraw> painter;
    // The stand-in mode: cells in `ignored` are not for it, cells in `refused` it will not take.
    std::set<std::pair<int, int>> ignored, refused;
    std::vector<std::string> asked;
    int changes = 0;

    MapDrawTest() {
        makeMap();
        sprite = g.sprite(g.BuildSprite);
        painter.emplace(control, &pool);
        painter->mapPositionAction = [this](Point p) -> std::optional<Point> {
            if (ignored.count({p.x, p.y})) return std::nullopt;
            return p;
        };
        painter->onDrawAction = [this](Point p) {
            asked.push_back(p.ToString());
            if (refused.count({p.x, p.y})) return;
            painter->draw(p, cellWorld(p), sprite);
        };
        painter->onChangeAction = [this] { ++changes; };
        painter->enter();
        frame();
    }

    static Vec2 cellWorld(Point p) { return CellPositionUtils::Point2Vector(p, 0, 0).xy(); }
    Vec2 cellScreen(Point p) { return screenOf(cellWorld(p)); }
    void tapCell(Point p) { tap(cellScreen(p)); }
    // A touch held on the first cell past the long press, moved over the others, then lifted.
    void stroke(const std::vector<Point>& cells) {
        fingerDown(0, cellScreen(cells.front()));
        frame();
        frames(15);
        for (size_t i = 1; i < cells.size(); ++i) {
            fingerMove(0, cellScreen(cells[i]));
            frame();
        }
        fingerUp(0, cellScreen(cells.back()));
        frame();
        frame();
    }
    void select(const std::vector<Point>& cells) {
        for (Point p : cells) painter->draw(p, cellWorld(p), sprite);
    }
    std::vector<std::string> selectedCells() const {
        std::vector<std::string> out;
        for (Point p : painter->getSelected()) out.push_back(p.ToString());
        return out;
    }
    int sounds(std::string_view name) const {
        int n = 0;
        for (const auto& s : views.sound.played()) n += s.name == name ? 1 : 0;
        return n;
    }
};

TEST_F(MapDrawTest, ATapDeselectsASelectedCellAndOffersAnyOtherToTheMode) {
    EXPECT_EQ(changes, 1);  // entering reports the empty selection
    tapCell({2, 3});
    EXPECT_EQ(asked, std::vector<std::string>{"{2, 3}"});
    ASSERT_TRUE(painter->isSelected({2, 3}));
    BuildingMarker* marker = painter->selected.front().second.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->gameObject().activeInHierarchy());
    EXPECT_EQ(marker->gameObject().position(), CellPositionUtils::Point2Vector({2, 3}, 0, 0));
    EXPECT_EQ(marker->sprite->sortingOrder(), MapDraw::kMarkerSortingOrder);
    EXPECT_EQ(marker->sprite->sprite(), sprite);
    EXPECT_EQ(sounds(sounds::kTab), 1);
    EXPECT_EQ(changes, 2);

    tapCell({2, 3});
    EXPECT_FALSE(painter->isSelected({2, 3}));
    EXPECT_EQ(asked.size(), 1u);  // deselecting does not ask the mode
    EXPECT_FALSE(marker->gameObject().activeSelf());
    EXPECT_EQ(pool.getSize(), 1);
    EXPECT_EQ(sounds(sounds::kBlockDeletion), 1);
    EXPECT_EQ(changes, 3);

    // A refused cell stays free; an ignored one does not reach the mode at all.
    refused.insert({-2, 1});
    ignored.insert({-1, 1});
    tapCell({-2, 1});
    tapCell({-1, 1});
    EXPECT_EQ(asked, (std::vector<std::string>{"{2, 3}", "{-2, 1}"}));
    EXPECT_EQ(painter->getSelectedCount(), 0);
    EXPECT_EQ(changes, 3);
    // A second draw of a selected cell adds nothing.
    select({{1, 1}, {1, 1}});
    EXPECT_EQ(painter->getSelectedCount(), 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MapDrawTest, AStrokeKeepsTheModeOfItsFirstUsableCellUntilTheTouchEnds) {
    const struct {
        const char* what;
        std::vector<Point> before;  // selected when the stroke starts
        std::vector<Point> over;
        std::vector<std::string> after;
    } cases[] = {
        {"from a free cell over a selected one: selects, deselects none",
         {{0, 2}},
         {{-2, 2}, {-1, 2}, {0, 2}, {1, 2}},
         {"{0, 2}", "{-2, 2}", "{-1, 2}", "{1, 2}"}},
        {"from a selected cell over free ones: deselects, selects none",
         {{-2, 2}, {0, 2}, {2, 2}},
         {{-2, 2}, {-1, 2}, {0, 2}, {1, 2}},
         {"{2, 2}"}},
        {"from an ignored cell: the first usable one decides", {{0, -1}}, {{-2, -1}, {0, -1}, {1, -1}}, {}},
    };
    ignored.insert({-2, -1});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        painter->exit();
        painter->selected.clear();
        painter->enter();
        select(c.before);
        views.sound.clear();
        stroke(c.over);
        EXPECT_EQ(selectedCells(), c.after);
        EXPECT_EQ(sounds(sounds::kDrawingMode), 1);
        EXPECT_EQ(painter->erasing, MapDraw::kNoStroke);
    }
}

TEST_F(MapDrawTest, AStrokeThatEndsOnAnIgnoredCellStillEnds) {
    ignored.insert({2, -2});
    select({{-1, -2}});
    stroke({{0, -2}, {1, -2}, {2, -2}});  // drawing, lifted over a cell the mode ignores
    EXPECT_EQ(painter->erasing, MapDraw::kNoStroke);
    EXPECT_EQ(selectedCells(), (std::vector<std::string>{"{-1, -2}", "{0, -2}", "{1, -2}"}));
    // So the next stroke takes its own mode: from a selected cell, it erases.
    stroke({{-1, -2}, {0, -2}});
    EXPECT_EQ(selectedCells(), std::vector<std::string>{"{1, -2}"});
}

TEST_F(MapDrawTest, ExitReturnsEveryMarkerKeepsTheTableAndHearsNoMoreTouches) {
    stroke({{-2, 0}, {-1, 0}, {0, 0}, {0, 1}});
    ASSERT_EQ(painter->getSelectedCount(), 4);
    std::vector<Handle<BuildingMarker>> markers;
    for (const auto& s : painter->selected) markers.push_back(s.second);
    painter->exit();
    EXPECT_EQ(pool.getSize(), 4);
    for (const auto& m : markers) EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_EQ(painter->getSelectedCount(), 4);
    EXPECT_TRUE(control->onCellClick.empty());
    EXPECT_TRUE(control->onCellDraw.empty());
    asked.clear();
    tapCell({1, -3});
    stroke({{1, -2}, {1, -1}});
    EXPECT_TRUE(asked.empty());

    // The next painter takes the same markers back, whatever their last users left on them.
    markers.front()->sprite->setSortingOrder(0);
    markers.front()->sprite->setAlpha(0.3f);
    markers.front()->sprite->setSize({2, 1});
    MapDraw next(control, &pool);
    next.onDrawAction = [&](Point p) { next.draw(p, cellWorld(p), sprite); };
    next.enter();
    tapCell({2, 2});
    ASSERT_EQ(next.getSelectedCount(), 1);
    BuildingMarker* reused = next.selected.front().second.get();
    EXPECT_EQ(reused, markers.front().get());
    EXPECT_EQ(markersMade, 4);
    EXPECT_EQ(reused->sprite->sortingOrder(), MapDraw::kMarkerSortingOrder);
    EXPECT_EQ(reused->sprite->color().a, 255);
    EXPECT_FLOAT_EQ(reused->sprite->size().x, 1.0f);
}

}  // namespace
}  // namespace vh::presentation
