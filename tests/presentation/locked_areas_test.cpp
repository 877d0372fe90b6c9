// The areas not open yet on a level entered as the map screen enters it: one region and one sign per
// closed area, none for an open one; the sign's place on odd shapes; the sign that turns green when
// the player can pay; and an area bought in play fading out while the others' prices move on.
#include "presentation/locked_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "engine/sprite_atlas.h"
#include "presentation/map_view.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

constexpr float kH = CellPositionUtils::CELL_HEIGHT_UNITS;

// The cells a box of that size overlaps round a point (edges that only touch do not count).
std::vector<Point> cellsUnder(Vec2 c, Vec2 size) {
    std::vector<Point> out;
    for (int x = -50; x <= 50; ++x)
        for (int y = -50; y <= 50; ++y) {
            const float cx = static_cast<float>(x), cy = static_cast<float>(y) * kH;
            const bool overlaps = std::abs(cx - c.x) < (1 + size.x) / 2 - 0.01f &&
                                  std::abs(cy - c.y) < (kH + size.y) / 2 - 0.01f;
            if (overlaps) out.push_back({x, y});
        }
    return out;
}

std::vector<Point> rows(std::initializer_list<std::pair<int, std::string>> shape) {
    std::vector<Point> cells;
    for (const auto& [y, row] : shape)
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#') cells.push_back({static_cast<int>(x), y});
    return cells;
}

// The same areas come back on later levels: each level names its areas anew, so no area of a
// level bears a name an earlier level gave, and no two areas of one level share one.
TEST(AreaNames, NoLevelRepeatsAnAreaNameOfAnEarlierLevel) {
    ASSERT_TRUE(StaticDatabase::init().ok);
    Localization::loadTable();
    std::map<std::string, std::string> named;  // name -> the level and area that bear it
    for (const GLevel* level : GLevel::items()) {
        const std::unique_ptr<LevelData> layout = LevelData::fromMap(level->id);
        ASSERT_NE(layout, nullptr) << level->id;
        for (const StationInfo& area : layout->stations) {
            ASSERT_NE(area.data, nullptr);
            const std::string name = areaName(level->id, *area.data);
            const std::string where = level->id + "/" + area.data->id;
            EXPECT_EQ(name.find('$'), std::string::npos) << where << ": no text";
            const auto [it, fresh] = named.emplace(name, where);
            EXPECT_TRUE(fresh) << where << " is called \"" << name << "\" as " << it->second << " is";
        }
    }
}

TEST(SignPlace, TheSignStaysOnItsAreaNearItsMiddle) {
    const Vec2 sign{LockedAreas::kSignWidth, LockedAreas::kSignHeight};
    struct Case {
        const char* what;
        std::vector<Point> cells;
        bool fits;  // whether the sign fits on the area at all
        float scale = 1;
    };
    const Case cases[] = {
        {"a block", rows({{1, "######"}, {0, "######"}, {-1, "######"}}), true},
        // Two rows of five and six: the sign sits between them, over both.
        {"a strip of two rows", rows({{4, "#####."}, {3, "######"}}), true},
        // An L whose middle lies off the area: the sign goes into one of its arms.
        {"an L", rows({{3, "##......"}, {2, "##......"}, {1, "##......"}, {0, "########"}, {-1, "########"}}),
         true},
        // A ring whose middle is its hole: the sign goes onto one of its sides.
        {"a ring round a hole",
         rows({{3, "########"},
               {2, "########"},
               {1, "##....##"},
               {0, "##....##"},
               {-1, "########"},
               {-2, "########"}}),
         true},
        // Three columns take the sign at nine tenths, not at its full width.
        {"three columns at full size", rows({{2, "###"}, {1, "###"}, {0, "###"}, {-1, "###"}}), false},
        {"three columns at nine tenths", rows({{2, "###"}, {1, "###"}, {0, "###"}, {-1, "###"}}), true, 0.9f},
        // Too narrow for the sign anywhere: it stands on the cell nearest the middle.
        {"a column", rows({{2, "#"}, {1, "#"}, {0, "#"}, {-1, "#"}}), false, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool fits = false;
        const Vec2 at = signPlace(c.cells, sign * c.scale, &fits);
        EXPECT_EQ(fits, c.fits);
        const std::unordered_set<Point> area(c.cells.begin(), c.cells.end());
        if (c.fits) {
            for (Point p : cellsUnder(at, sign * c.scale))
                EXPECT_TRUE(area.contains(p)) << p.ToString() << " is not the area's";
        } else {
            EXPECT_TRUE(area.contains(CellPositionUtils::Vector2Point({at.x, at.y, 0})));
        }
        // Nearer the middle than the area's far ends.
        Vec2 middle;
        for (Point p : c.cells) middle = middle + Vec2{static_cast<float>(p.x), static_cast<float>(p.y) * kH};
        middle = middle * (1.0f / static_cast<float>(c.cells.size()));
        float farthest = 0;
        for (Point p : c.cells)
            farthest = std::max(farthest, std::hypot(p.x - middle.x, p.y * kH - middle.y));
        EXPECT_LT(std::hypot(at.x - middle.x, at.y - middle.y), farthest);
    }
}

struct LockedAreasTest : ::testing::Test {
    MapLevel map;
    LockedAreas& areas() { return *map.view->lockedAreas(); }
    MapLogic& logic() { return map.level.logic(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
        ASSERT_NE(map.view->lockedAreas(), nullptr);
        map.frame();
    }
    static int activeSigns(const LockedAreas::Area& a) {
        int n = 0;
        for (const GameObject* o : a.root->children())
            if (o->name() == "Sign" && o->activeInHierarchy()) ++n;
        return n;
    }
    const Sprite* art(const char* name) { return &map.engine.sprites().load(name, 416, 160); }
};

TEST_F(LockedAreasTest, EachClosedAreaIsOneRegionWithOneSignAndAnOpenOneShowsNone) {
    ASSERT_EQ(areas().areas().size(), map.level.layout().stations.size());
    int closed = 0;
    for (const LockedAreas::Area& a : areas().areas()) {
        SCOPED_TRACE(a.info->data->id);
        if (logic().IsStationBought(a.info->data)) {
            EXPECT_TRUE(a.open);
            EXPECT_FALSE(a.root->activeInHierarchy());
            continue;
        }
        ++closed;
        ASSERT_TRUE(a.root->activeInHierarchy());
        EXPECT_EQ(activeSigns(a), 1);
        // The region: one tile on every corner of its cells, none twice.
        std::unordered_set<Point> corners;
        for (Point p : a.cells)
            for (Point n : {p, Point{p.x + 1, p.y}, Point{p.x, p.y + 1}, Point{p.x + 1, p.y + 1}})
                corners.insert(n);
        EXPECT_EQ(a.tiles.size(), corners.size());
        for (const SpriteRenderer* t : a.tiles)
            EXPECT_FALSE(t->sprite()->placeholder) << t->gameObject().name();
        // The sign names the area and prices it as its dialog does.
        EXPECT_EQ(a.name->text(), areaName("level1", *a.info->data));
        EXPECT_NE(a.price->text().find(logic().getNextStationPrice(*a.info->data).ToString()),
                  std::string::npos)
            << a.price->text();
        EXPECT_FALSE(a.name->overflowing());
    }
    EXPECT_GE(closed, 4);
}

TEST_F(LockedAreasTest, TheSignTurnsGreenOnceThePlayerCanPayAndGreyAgainWhenNot) {
    const LockedAreas::Area* beta = areas().find(&GStation::get("beta"));
    ASSERT_NE(beta, nullptr);
    const EngNotation price = logic().getNextStationPrice(*beta->info->data);
    struct Step {
        EngNotation money;
        bool ready;
    };
    const Step steps[] = {{price * 0.5, false}, {price, true}, {price * 0.99, false}, {price * 3.0, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.money.ToString());
        map.level.contexts().economic().ReplaceMoney(s.money);
        map.run(LockedAreas::kRefreshSeconds + 0.05);
        EXPECT_EQ(beta->ready, s.ready);
        EXPECT_EQ(beta->board->sprite(),
                  art(s.ready ? "Sprites/map/area_sign_ready" : "Sprites/map/area_sign"));
    }
}

TEST_F(LockedAreasTest, AnAreaBoughtInPlayFadesOutAndTheOthersShowTheirNewPrice) {
    const LockedAreas::Area* beta = areas().find(&GStation::get("beta"));
    const LockedAreas::Area* gamma = areas().find(&GStation::get("gamma"));
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(gamma, nullptr);
    const std::string before = gamma->price->text();
    logic().playerBuyNextStation(EngNotation::zero, *beta->info->data);
    ASSERT_TRUE(logic().IsStationBought(beta->info->data));
    EXPECT_TRUE(beta->open);
    // Half way through the fade both the region and the sign are still there, fainter.
    map.run(LockedAreas::kFadeSeconds / 2);
    EXPECT_TRUE(beta->root->activeInHierarchy());
    EXPECT_LT(beta->board->color().a, 255);
    EXPECT_GT(beta->board->color().a, 0);
    map.run(LockedAreas::kFadeSeconds);
    EXPECT_FALSE(beta->root->activeInHierarchy());
    // One more area open: the next costs more.
    EXPECT_NE(gamma->price->text(), before);
    EXPECT_NE(gamma->price->text().find(logic().getNextStationPrice(*gamma->info->data).ToString()),
              std::string::npos);
    EXPECT_EQ(activeSigns(*gamma), 1);
}

}  // namespace
}  // namespace vh::presentation
