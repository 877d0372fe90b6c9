// The map view on a level entered as the map screen enters it: paced construction and removal
// with their markers and clips, one object per building, station and cell looks, the effects'
// pools, the office and fuel icons it passes on, the end of its routines, and taps on the map's
// characters and the train reaching the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "engine/clip_controller.h"
#include "engine/touch_input.h"
#include "presentation/building_marker.h"
#include "presentation/global.h"
#include "presentation/map.h"
#include "presentation/map_view.h"
#include "presentation/obstacle_view.h"
#include "presentation/robot_platform_building_view.h"
#include "presentation/sound_names.h"
#include "presentation/train_views.h"
#include "simulation/entity_service.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

constexpr double kDt = 0.01;

// Every object of the scene, parents before children.
template <typename Fn>
void forEachObject(Scene& scene, Fn fn) {
    std::vector<GameObject*> open(scene.roots().rbegin(), scene.roots().rend());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        fn(*o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) open.push_back(*it);
    }
}

struct MapViewTest : ::testing::Test {
    MapLevel map;
    MapView& view() { return *map.view; }
    GameContext& game() { return map.level.contexts().game(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
        map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    }

    // Free cells of the open stations, bottom row first.
    std::vector<Point> freeCells(size_t n) {
        std::vector<Point> cells;
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Cell())) {
            auto* e = static_cast<GameEntity*>(entity);
            if (!e->hasPosition()) continue;
            const Point p = e->position().value;
            const MapCell* c = map.level.layout().getCell(p, true);
            if (!c || c->authored.type != CellType::Empty) continue;
            if (map.level.logic().GetBuildingEntityAt(p)) continue;
            cells.push_back(p);
        }
        std::sort(cells.begin(), cells.end(),
                  [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        if (cells.size() > n) cells.resize(n);
        return cells;
    }
    // A building through the entity service (rows the new game could not buy yet); its events
    // come with the next step.
    GameEntity* place(const std::string& id, Point at) {
        GBuilding& row = GBuilding::get(id);
        GameEntity* proto = EntityService::protoOf(&row);
        const GStation* station = map.level.logic().GetStationIdAtPosition(at);
        // Fuelled for its whole life, as a bought ship comes.
        const int fuel = static_cast<int>(proto->buildingProto().lifetimeSeconds);
        return map.level.services().entity.createBuilding(row, proto->buildingProto(), station, at, 0, fuel,
                                                          row.size, EngNotation::zero);
    }
    int objectsNamed(const std::string& name) {
        int n = 0;
        forEachObject(map.engine.scene(), [&](GameObject& o) {
            if (o.name() == name && !o.destroying()) ++n;
        });
        return n;
    }
    int activeMarkers(const SpriteAsset& sprite) {
        const Sprite* s = Global::instance()->sprite(sprite);
        int n = 0;
        forEachObject(map.engine.scene(), [&](GameObject& o) {
            auto* m = o.getComponent<BuildingMarker>();
            if (m && o.activeInHierarchy() && m->sprite && m->sprite->sprite() == s) ++n;
        });
        return n;
    }
    size_t soundsNamed(std::string_view name) {
        const std::vector<std::string> names = map.sound.names();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    bool anyBuildingAt(Point p) {
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Building())) {
            auto* e = static_cast<GameEntity*>(entity);
            if (e->hasPosition() && e->position().value == p) return true;
        }
        return false;
    }
};

TEST_F(MapViewTest, FiveBuildingsShowTheirMarkersAtOnceThenGoUpOnePerIntervalEachAfterItsClip) {
    const std::vector<Point> cells = freeCells(5);
    ASSERT_EQ(cells.size(), 5u);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells);
    std::vector<GameEntity*> entities;
    for (Point p : cells) {
        entities.push_back(map.level.logic().GetBuildingEntityAt(p));
        ASSERT_NE(entities.back(), nullptr);
        EXPECT_EQ(getBuildingViewProxy(*entities.back(), true), nullptr);
    }
    EXPECT_EQ(activeMarkers(Global::instance()->BuildSprite), 5);

    // When each clip starts (its sound) and each view comes.
    std::vector<double> clipAt, viewAt(5, -1);
    double t = 0;
    for (; t < 4; t += kDt) {
        map.frame(kDt);
        while (clipAt.size() < soundsNamed(sounds::kBuildingAnimation)) clipAt.push_back(t);
        for (size_t i = 0; i < 5; ++i) {
            if (viewAt[i] < 0 && getBuildingViewProxy(*entities[i], true)) viewAt[i] = t;
        }
    }
    ASSERT_EQ(clipAt.size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(clipAt[i] - clipAt[i - 1], MapView::kBuildInterval, 1.5 * kDt);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(viewAt[i] - clipAt[i], MapView::kViewAfterClip, 1.5 * kDt) << i;
        BuildingViewProxy* proxy = getBuildingViewProxy(*entities[i], true);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(viewOf<BuildingViewProxy>(map.level.layout().getCell(cells[i], false)->buildingViewProxy),
                  proxy);
    }
    // The markers are back in their pool, whole again for their next use.
    EXPECT_EQ(activeMarkers(Global::instance()->BuildSprite), 0);
    EXPECT_EQ(view().poolBuildingMarkers.getSize(), 5);
    EXPECT_EQ(objectsNamed("building_Energy1"), 5);
}

// An erased building ends without a view and without its entity, whenever the erasing comes.
TEST_F(MapViewTest, AnErasedBuildingLeavesNoViewAndNoEntity) {
    struct Case {
        const char* what;
        double after;  // seconds of frames between placing and erasing
        bool destructionClip;
        bool destroySound;
    };
    const Case cases[] = {
        {"still queued", 0, false, false},
        {"while its clip plays", 0.6, true, false},
        {"shown", 2.5, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<Point> cells = freeCells(1);
        ASSERT_EQ(cells.size(), 1u);
        const Point at = cells[0];
        map.sound.clear();
        map.level.logic().PlayerBuild(GBuilding::get("Energy1"), at);
        const GameEntityRef placed(map.level.logic().GetBuildingEntityAt(at));
        ASSERT_TRUE(placed.get()) << c.what;
        map.run(c.after, kDt);
        int clipsSeen = 0;
        map.level.logic().PlayerErase({at});
        for (double t = 0; t < 10; t += kDt) {
            map.frame(kDt);
            forEachObject(map.engine.scene(), [&](GameObject& o) {
                if (o.getComponent<Destructing>() && o.activeInHierarchy()) ++clipsSeen;
            });
        }
        EXPECT_FALSE(placed.get()) << c.what;
        EXPECT_FALSE(anyBuildingAt(at)) << c.what;
        EXPECT_EQ(objectsNamed("building_Energy1"), 0) << c.what;
        EXPECT_FALSE(viewOf<BuildingViewProxy>(map.level.layout().getCell(at, false)->buildingViewProxy))
            << c.what;
        EXPECT_EQ(clipsSeen > 0, c.destructionClip) << c.what;
        EXPECT_EQ(soundsNamed(sounds::kDestroyBuilding), c.destroySound ? 1u : 0u) << c.what;
        EXPECT_EQ(view().constructionQueueSize() + view().destructionQueueSize(), 0u) << c.what;
    }
}

// The usual move to a better tier: a row erased and built straight back. The removals run
// behind the new views, so the last erased cell already shows its new building when its old one
// is taken down; that must take down only the old view.
TEST_F(MapViewTest, ARowErasedAndBuiltStraightBackShowsOnlyTheNewBuildings) {
    const std::vector<Point> cells = freeCells(12);
    ASSERT_GE(cells.size(), 9u) << "enough removals to outlast the first new view";
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells);
    map.run(6, kDt);
    std::vector<GameEntityRef> old;
    for (Point p : cells) {
        GameEntity* e = map.level.logic().GetBuildingEntityAt(p);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(getBuildingViewProxy(*e, true), nullptr);
        old.emplace_back(*e);
    }

    map.level.logic().PlayerErase(cells);
    // Built back from the far end, where the removals end.
    const std::vector<Point> back(cells.rbegin(), cells.rend());
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), back);
    map.run(10, kDt);

    for (const GameEntityRef& ref : old) EXPECT_FALSE(ref.get()) << "the old entities are gone";
    for (Point p : cells) {
        GameEntity* e = map.level.logic().GetBuildingEntityAt(p);
        ASSERT_NE(e, nullptr) << p.ToString();
        BuildingViewProxy* proxy = getBuildingViewProxy(*e, true);
        ASSERT_NE(proxy, nullptr) << "the new building is shown at " << p.ToString();
        EXPECT_EQ(proxy->Entity(), e) << p.ToString();
        EXPECT_EQ(viewOf<BuildingViewProxy>(map.level.layout().getCell(p, false)->buildingViewProxy), proxy)
            << p.ToString();
    }
    // No view of an old building stays behind.
    EXPECT_EQ(objectsNamed("building_Energy1"), static_cast<int>(cells.size()));
}

// Where a drawable of root (or below it) stands in the last frame's draw order: first and last.
std::pair<int, int> drawnSpan(Engine& engine, const GameObject& root) {
    int first = -1, last = -1;
    const std::vector<const Drawable*>& order = engine.renderQueue().lastOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        for (const GameObject* o = &order[i]->gameObject(); o; o = o->parent()) {
            if (o != &root) continue;
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            break;
        }
    }
    return {first, last};
}

// What stands on a building's cell but belongs to the player's eye is drawn over it: a weed that
// grew under it (the player must see it to free the building), and the stock figure of a converter
// over the conveyor that a platform below runs to it.
TEST_F(MapViewTest, AWeedUnderABuildingAndAConvertersFigureAreDrawnOverWhatStandsThere) {
    const std::vector<Point> cells = freeCells(40);
    // A converter with a free cell below it for a platform.
    std::optional<Point> top;
    for (Point p : cells) {
        if (std::find(cells.begin(), cells.end(), Point(p.x, p.y - 1)) != cells.end()) {
            top = p;
            break;
        }
    }
    ASSERT_TRUE(top.has_value());
    const Point below(top->x, top->y - 1);
    GameEntity* converter = place("OreConverter1", *top);
    GameEntity* ship = place("Ship1", below);
    ASSERT_TRUE(converter && ship);
    map.level.step();
    map.run(4, kDt);
    BuildingViewProxy* converterView = getBuildingViewProxy(*converter, true);
    BuildingViewProxy* shipView = getBuildingViewProxy(*ship, true);
    ASSERT_TRUE(converterView && shipView);

    GameEntity& weed = game().CreateEntity();
    weed.AddWeed(1);
    weed.AddPosition(*top, converter->position().station);
    map.level.step();
    // The camera over the pair: what it does not show is not drawn.
    const Vec3 at = CellPositionUtils::Point2Vector(*top);
    map.camera->updatePositionAndClamp({at.x, at.y, map.engine.mapCamera().position().z});
    map.engine.renderQueue().recordOrder = true;
    map.run(0.2, kDt);
    ASSERT_TRUE(weed.hasGameObjectLink() && weed.gameObjectLink().go);

    const auto [weedFirst, weedLast] = drawnSpan(map.engine, *weed.gameObjectLink().go);
    GameObject* body = converterView->view() ? converterView->view()->gameObject().findDeep("body") : nullptr;
    ASSERT_NE(body, nullptr);
    const auto [converterFirst, converterLast] = drawnSpan(map.engine, *body);
    ASSERT_GE(weedFirst, 0) << "the weed is drawn";
    ASSERT_GE(converterFirst, 0);
    EXPECT_GT(weedFirst, converterLast) << "the weed is in front of the building on its cell";

    GameObject* figure = nullptr;
    GameObject* conveyor = nullptr;
    forEachObject(map.engine.scene(), [&](GameObject& o) {
        if (o.name() == "TextCollected" && o.activeInHierarchy()) {
            for (const GameObject* p = &o; p; p = p->parent()) {
                if (p == &converterView->gameObject()) figure = &o;
            }
        }
        if (o.getComponent<ConveyorView>() && o.activeInHierarchy()) conveyor = &o;
    });
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(conveyor, nullptr) << "the platform runs a conveyor to the converter";
    const auto [figureFirst, figureLast] = drawnSpan(map.engine, *figure);
    const auto [conveyorFirst, conveyorLast] = drawnSpan(map.engine, *conveyor);
    ASSERT_GE(figureFirst, 0) << "the figure is drawn";
    ASSERT_GE(conveyorFirst, 0);
    EXPECT_GT(figureFirst, conveyorLast);
}

TEST_F(MapViewTest, AReplacedBuildingKeepsItsOneObjectAndIsQueuedOnce) {
    const Point at = freeCells(1).at(0);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), at);
    GameEntity* e = map.level.logic().GetBuildingEntityAt(at);
    ASSERT_NE(e, nullptr);
    // Reported again while it waits: still one entry.
    e->ReplaceBuilding(e->building().data);
    map.level.step();
    EXPECT_EQ(view().constructionQueueSize(), 1u);
    map.run(3, kDt);
    ASSERT_NE(getBuildingViewProxy(*e, true), nullptr);
    // Reported again once shown: no second object, no second clip.
    const size_t clips = soundsNamed(sounds::kBuildingAnimation);
    e->ReplaceBuilding(e->building().data);
    map.level.step();
    map.run(3, kDt);
    EXPECT_EQ(objectsNamed("building_Energy1"), 1);
    EXPECT_EQ(soundsNamed(sounds::kBuildingAnimation), clips);
    EXPECT_EQ(e->gameObjectLink().go, &getBuildingViewProxy(*e, false)->gameObject());
}

// The look of every cell of a station, by sprite: unlocked, locked, or hidden under its clip.
std::vector<const Sprite*> looksOf(const Station& station) {
    std::vector<const Sprite*> looks;
    for (const StationCell* c : station.cells)
        looks.push_back(c->spriteRenderer->enabled() ? c->spriteRenderer->sprite() : nullptr);
    return looks;
}

TEST_F(MapViewTest, StationsOpenedByTheFirstStepAreUnlockedAtOnceThoseBoughtInPlayCellByCell) {
    Global& g = *Global::instance();
    const Sprite* unlocked = g.sprite(g.CellUnlockedSprite);
    const Sprite* locked = g.sprite(g.CellLockedSprite);
    const Station* opened = nullptr;
    const Station* closed = nullptr;
    const GStation* closedRow = nullptr;
    for (const StationInfo& info : map.level.layout().stations) {
        const Station* s = map.map->getStation(info.data->id);
        ASSERT_NE(s, nullptr);
        if (map.level.logic().IsStationBought(info.data)) {
            if (!opened) opened = s;
        } else if (!closed) {
            closed = s;
            closedRow = info.data;
        }
    }
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(closed, nullptr);
    for (const Sprite* look : looksOf(*opened)) EXPECT_EQ(look, unlocked);
    for (const Sprite* look : looksOf(*closed)) EXPECT_EQ(look, locked);

    map.level.logic().playerBuyNextStation(EngNotation::zero, *closedRow);
    ASSERT_TRUE(map.level.logic().IsStationBought(closedRow));
    // When each cell's clip starts (its sprite hidden under it).
    const size_t n = closed->cells.size();
    ASSERT_GT(n, 2u);
    std::vector<double> hiddenAt(n, -1);
    for (double t = 0; t < 6; t += kDt) {
        map.frame(kDt);
        for (size_t i = 0; i < n; ++i) {
            if (hiddenAt[i] < 0 && !closed->cells[i]->spriteRenderer->enabled()) hiddenAt[i] = t;
        }
    }
    for (size_t i = 1; i < n; ++i)
        EXPECT_NEAR(hiddenAt[i] - hiddenAt[i - 1], MapView::kUnlockCellInterval, 1.5 * kDt);
    for (const Sprite* look : looksOf(*closed)) EXPECT_EQ(look, unlocked);
    // The pool ended with every clip: none is left under a cell (a rock may lie there).
    for (const StationCell* c : closed->cells) {
        for (const GameObject* child : c->gameObject().children())
            EXPECT_NE(child->getComponent<ObstacleView>(), nullptr) << child->name();
    }
}

TEST_F(MapViewTest, ACellBoughtInPlayGetsItsRecordSpriteAndClip) {
    // A cell next to the open map that no station holds.
    Point fresh;
    bool found = false;
    for (const Point p : freeCells(100)) {
        for (const Point q :
             {Point(p.x - 1, p.y), Point(p.x + 1, p.y), Point(p.x, p.y - 1), Point(p.x, p.y + 1)}) {
            if (!found && !map.level.layout().getCell(q, true)) {
                fresh = q;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    GameEntity& cell = game().CreateEntity();
    cell.AddPosition(fresh, map.level.layout().stations.front().data);
    cell.AddCell(true);
    map.level.step();
    MapCell* record = map.level.layout().getCell(fresh, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->x, fresh.x);
    EXPECT_EQ(record->y, fresh.y);
    EXPECT_EQ(record->station, &map.level.layout().stations.front());
    StationCell* sc = stationCellOf(*record);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->pos(), fresh);
    EXPECT_EQ(sc->type, CellType::Empty);
    Global& g = *Global::instance();
    EXPECT_EQ(sc->spriteRenderer->sprite(), g.sprite(g.MapExtendSelected));
    map.frame(kDt);
    // The clip plays over the hidden sprite, then the cell shows unlocked.
    EXPECT_FALSE(sc->spriteRenderer->enabled());
    ASSERT_EQ(sc->gameObject().children().size(), 1u);
    EXPECT_NE(sc->gameObject().children().front()->getComponent<ClipController>(), nullptr);
    map.run(3, kDt);
    EXPECT_TRUE(sc->spriteRenderer->enabled());
    EXPECT_EQ(sc->spriteRenderer->sprite(), g.sprite(g.CellUnlockedSprite));
    EXPECT_EQ(view().constructingCellsSize(), 0u);
    // Reported again: the record stays the one made.
    cell.ReplaceCell(true);
    map.level.step();
    EXPECT_EQ(stationCellOf(*map.level.layout().getCell(fresh, true)), sc);
}

TEST_F(MapViewTest, OfficesShowTheirStateByTheSalesRate) {
    const Point at = freeCells(1).at(0);
    place("Office1", at);
    map.botActive = true;  // views at once
    map.level.step();
    GameEntity* e = map.level.logic().GetBuildingEntityAt(at);
    ASSERT_NE(e, nullptr);
    BuildingViewProxy* proxy = getBuildingViewProxy(*e, false);
    ASSERT_NE(proxy, nullptr);
    EconomicEntity& stats = *map.level.contexts().economic().officesStatsEntity();
    const struct {
        double rate;
        BuildingState want;
    } cases[] = {{0.74, BuildingState::Zzz},
                 {0.75, BuildingState::Ok},
                 {1.25, BuildingState::Ok},
                 {1.26, BuildingState::Sparks},
                 {1.0, BuildingState::Ok}};
    for (const auto& c : cases) {
        view().OnAnyOfficesStats(stats, EngNotation::zero, EngNotation::zero, EngNotation::zero,
                                 EngNotation(c.rate, 0));
        EXPECT_EQ(proxy->state(), c.want) << c.rate;
    }
}

TEST_F(MapViewTest, AShipWakesWhenTheFuelSystemStartsIt) {
    // Views at once, as under the automatic player.
    map.botActive = true;
    const std::vector<Point> cells = freeCells(40);
    // A ship with a free neighbouring cell for its converter.
    Point converterAt, shipAt;
    bool found = false;
    for (Point p : cells) {
        for (Point q : cells) {
            if (!found && q.x == p.x + 1 && q.y == p.y) {
                converterAt = p;
                shipAt = q;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    // The converter first, then the ship bought next to it: its view is made in the command's
    // step, before its fuel has ever worked.
    place("OreConverter1", converterAt);
    map.level.step(4);
    map.level.logic().PlayerBuild(GBuilding::get("Ship1"), shipAt);
    GameEntity* ship = map.level.logic().GetBuildingEntityAt(shipAt);
    ASSERT_NE(ship, nullptr);
    BuildingViewProxy* proxy = getBuildingViewProxy(*ship, false);
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(ship->fuel().working);
    map.level.step(8);
    ASSERT_TRUE(ship->fuel().working);
    EXPECT_NE(proxy->state(), BuildingState::Zzz);
    EXPECT_NE(proxy->state(), BuildingState::OutOfFuel);
}

TEST_F(MapViewTest, FloatingTextsAndTheCollectClipGoBackToTheirPools) {
    const std::vector<Point> cells = freeCells(2);
    map.botActive = true;
    GameEntity* target = place("Ship1", cells[0]);
    GameEntity* miner = place("Energy1", cells[1]);
    map.level.step();
    ASSERT_NE(getBuildingViewProxy(*target, true), nullptr);
    view().playIngameReward(*miner, EngNotation(1500, 0));
    GameEntity& refill = game().CreateEntity();
    view().OnAnyRefillEvent(refill, GameEntityRef(target), EngNotation(20, 0));
    EXPECT_EQ(soundsNamed(sounds::kGetCrystals), 1u);
    EXPECT_EQ(soundsNamed(sounds::kRefuelRobot), 1u);
    // All three are out, none free.
    EXPECT_EQ(
        view().poolRewards.getSize() + view().poolRefilled.getSize() + view().poolCollectMoney.getSize(), 0);
    map.run(3);
    EXPECT_EQ(view().poolRewards.getSize(), 1);
    EXPECT_EQ(view().poolRefilled.getSize(), 1);
    EXPECT_EQ(view().poolCollectMoney.getSize(), 1);
    // Taken again, the same items come back.
    view().playIngameReward(*miner, EngNotation(3, 0));
    EXPECT_EQ(view().poolRewards.getSize(), 0);
    refill.Destroy();
}

// The edit modes' marker list: kept markers stay in place, new infos get markers over their
// cells (a wide building's over the middle of its cells), dropped ones go back to the pool.
TEST_F(MapViewTest, TheMarkerListFollowsItsInfos) {
    Global& g = *Global::instance();
    const Sprite* build = g.sprite(g.BuildSprite);
    const Sprite* build2 = g.sprite(g.Build2Sprite);
    std::vector<BuildingMarkerInfo> infos;
    infos.reserve(4);  // a marker knows its info by address
    infos = {{{0, 0}, {1, 1}, build}, {{2, 0}, {2, 2}, build2}, {{5, 1}, {1, 1}, build}};
    view().UpdateCurrentBuildingMarkers(infos);
    ASSERT_EQ(view().items.size(), 3u);
    const std::vector<BuildingMarker*> first = view().items;
    struct {
        size_t i;
        Vec3 at;
        const Sprite* sprite;
    } const placed[] = {{0, CellPositionUtils::Point2Vector({0, 0}), build},
                        {1, CellPositionUtils::Point2Vector({2, 0}) + Vec3{0.5f, 0.5f, 0}, build2},
                        {2, CellPositionUtils::Point2Vector({5, 1}), build}};
    for (const auto& c : placed) {
        BuildingMarker* m = first[c.i];
        EXPECT_TRUE(m->gameObject().activeInHierarchy()) << c.i;
        EXPECT_EQ(m->sprite->sprite(), c.sprite) << c.i;
        EXPECT_NEAR(m->gameObject().position().x, c.at.x, 1e-5) << c.i;
        EXPECT_NEAR(m->gameObject().position().y, c.at.y, 1e-5) << c.i;
        EXPECT_EQ(m->info, &infos[c.i]) << c.i;
    }
    // One more on the same list: the three stay as they are, one is added.
    infos.push_back({{7, 3}, {1, 1}, build});
    ASSERT_EQ(infos.data(), &*first.front()->info);  // the room reserved: the infos did not move
    view().UpdateCurrentBuildingMarkers(infos);
    ASSERT_EQ(view().items.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(view().items[i], first[i]) << i;
    EXPECT_EQ(view().items[3]->info, &infos[3]);
    // The last two gone from the list: their markers go back to the pool.
    infos.resize(2);
    view().UpdateCurrentBuildingMarkers(infos);
    EXPECT_EQ(view().items, (std::vector<BuildingMarker*>{first[0], first[1]}));
    EXPECT_EQ(view().poolBuildingMarkers.getSize(), 2);
}

// The view ends with entities still queued; they go with the level, and nothing reaches them.
TEST_F(MapViewTest, DeinitWithFullQueuesStopsEverything) {
    const std::vector<Point> cells = freeCells(6);
    ASSERT_EQ(cells.size(), 6u);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), {cells[0], cells[1], cells[2]});
    map.run(3);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), {cells[3], cells[4], cells[5]});
    map.level.logic().PlayerErase({cells[0], cells[1], cells[2]});
    ASSERT_EQ(view().constructionQueueSize(), 3u);
    ASSERT_EQ(view().destructionQueueSize(), 3u);
    const size_t routines = map.engine.scene().routines().runningCount();
    map.view->Deinit();
    // Its two queue routines end with it.
    EXPECT_EQ(map.engine.scene().routines().runningCount(), routines - 2);
    EXPECT_EQ(view().constructionQueueSize() + view().destructionQueueSize(), 0u);
    EXPECT_TRUE(map.view->deinitialized());
    // The session destroys what it flagged, as the level's end would.
    map.level.session().destroyRemoved();
    for (Point p : {cells[3], cells[4], cells[5]}) map.level.logic().GetBuildingEntityAt(p)->Destroy();
    const int before = objectsNamed("building_Energy1");
    map.run(10);
    map.level.step(4);
    EXPECT_EQ(objectsNamed("building_Energy1"), before);
}

// Taps on the map's characters and on the train reach the screens; the store's tab is the seller's.
TEST_F(MapViewTest, TapsOnCharactersAndTheTrainReachTheScreens) {
    static constexpr TargetSize kTarget{540, 960};
    std::vector<int> storeTabs;
    MapView::openStore = [&storeTabs](int tab) { storeTabs.push_back(tab); };
    map.map->Drivers->setActive(true);  // the train's view shows the drivers
    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(12);
    // A tap on the middle of the object's body.
    const auto tapOn = [&](const GameObject& o) {
        const BoxCollider* body = o.getComponent<BoxCollider>();
        const Vec2 offset = body ? body->offset() : Vec2{0, 0};
        const Vec2 at{o.position().x + offset.x, o.position().y + offset.y};
        camera.setPosition({at.x, at.y, camera.position().z});
        map.frame();  // the camera keeps inside the map
        const Vec2 centre = camera.worldToScreen(at);
        synthetic::fingerDown(0, centre.x, centre.y, kTarget);
        map.frame();
        synthetic::fingerUp(0, centre.x, centre.y, kTarget);
        map.frame();
    };
    std::vector<const Npc*> sellers;
    const Npc* driver = nullptr;
    forEachObject(map.engine.scene(), [&](GameObject& o) {
        if (const Npc* npc = o.getComponent<Npc>()) {
            if (npc->type() == NpcType::Driver) {
                driver = npc;
            } else {
                sellers.push_back(npc);
            }
        }
    });
    ASSERT_FALSE(sellers.empty());
    ASSERT_NE(driver, nullptr);
    std::vector<int> wantTabs;
    for (const Npc* seller : sellers) {
        map.asked.clear();
        tapOn(seller->gameObject());
        EXPECT_EQ(map.asked, std::vector<std::string>{"pop to map"});
        wantTabs.push_back(static_cast<int>(seller->type()));
    }
    EXPECT_EQ(storeTabs, wantTabs);

    map.asked.clear();
    tapOn(driver->gameObject());
    EXPECT_EQ(map.asked,
              (std::vector<std::string>{"pop to map", "driver popup " + driver->gameObject().name()}));
    // With the driver's popup up, a tap on a character only closes it.
    map.driverPopupCurrent = true;
    map.asked.clear();
    tapOn(sellers.front()->gameObject());
    EXPECT_EQ(map.asked, std::vector<std::string>{"pop to map"});
    EXPECT_EQ(storeTabs.size(), wantTabs.size());
    map.driverPopupCurrent = false;

    // The train shows once the level has its train building.
    map.level.logic().PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    map.frame();
    ASSERT_NE(TrainMono::instance(), nullptr);
    const GameObject* train = &TrainMono::instance()->head->gameObject();
    ASSERT_TRUE(train->activeInHierarchy());
    map.asked.clear();
    tapOn(*train);
    ASSERT_EQ(map.asked.size(), 1u);
    EXPECT_EQ(map.asked.front().rfind("train ", 0), 0u) << map.asked.front();
    MapView::openStore = nullptr;
}

}  // namespace
}  // namespace vh::presentation
