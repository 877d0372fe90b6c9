// The level template and its behaviours, and the ground tiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "data/building_catalogue.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/static_database.h"
#include "engine/clip_controller.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/map.h"
#include "presentation/map_field.h"
#include "values/cell_position_utils.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// The packed design data, published for the test's lifetime.
struct PackedData {
    // Builds the design data from the packed text and a freshly initialised building catalogue,
    // then publishes it globally, so code that reads the current design data sees the packed set
    // while this object lives.
    PackedData() {
        const std::optional<std::string> text = platform().resources().readText("Data/data");
        auto catalogue = std::make_shared<BuildingsDB>();
        catalogue->Init();
        data = StaticDatabase::build(*text, false, catalogue);
        // Taken before publishing: the other way round, saved would hold the packed data and the
        // destructor would leave it in place for later tests.
        saved = DesignData::currentShared();
        DesignData::publish(data);
    }
    ~PackedData() { DesignData::publish(saved); }
    std::shared_ptr<DesignData> data, saved;
};

// Keeps the order of the node's sprites, so comparing the result also checks the order in which
// the tiles were added.
std::vector<std::string> namesOf(const MapFieldCell& node) {
    std::vector<std::string> out;
    for (const SpriteRenderer* r : node.sprites) out.push_back(r->gameObject().name());
    return out;
}

// The scene owns the field; this pointer only follows it. A test that destroys the field must
// point it at another one, because TearDown dereferences it.
struct MapFieldTest : test::ViewFixture {
    MapField* field = nullptr;
    // Each test starts on fresh contexts.
    void SetUp() override {
        Contexts::releaseSharedInstance();
        field = scene.create("MapField")->addComponent<MapField>();
        // Set by hand because init() is not called here; tests that need the skin listener call it
        // themselves.
        field->atlas = "Sprites/skins/skin_0/";
    }
    void TearDown() override {
        scene.destroyNow(&field->gameObject());
        Contexts::releaseSharedInstance();
    }
};

// A built cell touches four nodes: its own, the one above, the one above right and the one to the
// right. A tile's digits say which cells round the node are built: left, the node's own, lower
// left, below. For cells (5, 5) and (6, 5), node (6, 5) has its left and own cells built, hence
// "1100". Two cells that meet only at a corner give two tiles instead of one: (5, 5) and (6, 6)
// are lower left and own of node (6, 6), drawn as "0111" and "1110". The "center" tile comes
// first, where the node's own cell is built.
TEST_F(MapFieldTest, NodesAroundBuiltCellsDrawTheirTiles) {
    struct Case {
        const char* what;
        std::vector<Point> built;
        std::vector<std::pair<Point, std::vector<std::string>>> nodes;
    };
    const Case cases[] = {
        {"single cell",
         {{5, 5}},
         {{{5, 5}, {"center", "0100"}}, {{5, 6}, {"0001"}}, {{6, 6}, {"0010"}}, {{6, 5}, {"1000"}}}},
        {"side by side", {{5, 5}, {6, 5}}, {{{6, 5}, {"center", "1100"}}}},
        {"diagonal", {{5, 5}, {6, 6}}, {{{6, 6}, {"center", "0111", "1110"}}}},
        {"diagonal the other way", {{6, 5}, {5, 6}}, {{{6, 6}, {"1101", "1011"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sprites, the nodes pointing at them and the pool are replaced together; a node or
        // pool kept from the previous case could still hand out destroyed renderers.
        scene.destroyChildren(&field->gameObject(), true);
        field->map.clear();
        field->pool = std::make_unique<PoolMono<SpriteRenderer>>(
            [this] { return scene.create("tile", &field->gameObject())->addComponent<SpriteRenderer>(); });
        for (Point p : c.built) field->putBuilding(p, true);
        field->fillAll();
        EXPECT_TRUE(field->dirtyList.empty());
        for (const auto& [p, names] : c.nodes) {
            // Checked before the lookup below, since operator[] would insert an empty node for a
            // missing point.
            ASSERT_TRUE(field->map.count(p)) << p.ToString();
            EXPECT_EQ(namesOf(field->map[p]), names) << p.ToString();
        }
    }
}

TEST_F(MapFieldTest, TilesSitAtTheirOffsetsAndEdgeOrdersWrapAfterAThousand) {
    // 251 lone cells give 1004 edge tiles, one per node, in the order the nodes were marked.
    std::vector<Point> nodes;
    // Cells three apart share no nodes, as each reaches only one column right and one row up. That
    // gives 251 * 4 = 1004 nodes with one edge tile each.
    for (int i = 0; i < 251; ++i) {
        const Point p{(i % 20) * 3, (i / 20) * 3};
        field->putBuilding(p, true);
        // Must match the order in which putBuilding marks a cell's nodes, as the sorting orders
        // checked below are handed out in that order.
        nodes.insert(nodes.end(), {p, {p.x, p.y + 1}, {p.x + 1, p.y + 1}, {p.x + 1, p.y}});
    }
    field->fillAll();
    // Gives the node's first tile other than the centre one, or null if it has none.
    auto edgeOf = [&](Point p) {
        for (SpriteRenderer* r : field->map[p].sprites)
            if (r->gameObject().name() != "center") return r;
        return static_cast<SpriteRenderer*>(nullptr);
    };
    // Orders run from 0 to 1000 inclusive. Index 1000 is the first node of the last cell (1000 / 4
    // = 250) and index 1001 the node above it, where the count starts again. Centre tiles have
    // their own fixed order and use up no number.
    EXPECT_EQ(edgeOf(nodes[0])->sortingOrder(), 0);
    EXPECT_EQ(edgeOf(nodes[1000])->sortingOrder(), 1000);
    EXPECT_EQ(edgeOf(nodes[1001])->sortingOrder(), 0);  // the 1002nd
    EXPECT_EQ(field->map[nodes[0]].sprites.front()->sortingOrder(), MapField::kCenterOrder);

    // "0010" of cell (0, 0) lies one cell left and one row down of its node (1, 1).
    const Vec3 at = edgeOf({1, 1})->gameObject().position();
    // A float comparison with zero leaves practically no tolerance, so the node's position and the
    // tile's offset have to cancel out: 1 - 1 across and 1.14 - 1.14 up.
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, 0);
    const Vec3 d = edgeOf({0, 1})->gameObject().position();  // "0001" at (0, -1.14) from (0, 1)
    EXPECT_FLOAT_EQ(d.y, 0);
}

TEST_F(MapFieldTest, ASkinChangeRedrawsEveryNodeTwentyPerSecondWithCrossFades) {
    // The skin is set before init(), which registers the field's listener on the current skin's
    // entity.
    Contexts::sharedInstance().economic().SetCurrentSkin("skin_0");
    field->init();
    for (Point p : {Point{0, 0}, Point{1, 0}, Point{4, 4}, Point{9, 0}, Point{12, 3}, Point{20, 20}})
        field->putBuilding(p, true);
    field->fillAll();
    const size_t nodes = field->map.size();
    // The first two cells share two nodes and make six; the other four cells add four each, 22 in
    // total. More than 20 are needed so that some are still waiting after one second of redraws.
    ASSERT_GE(nodes, 21u);
    const SpriteRenderer* before = field->map.begin()->second.sprites.front();

    // Calls the listener directly. It only switches the atlas and queues the nodes; the redraws
    // follow one by one as frames pass.
    field->OnAnyCurrentSkin(*Contexts::sharedInstance().economic().currentSkinEntity(), "skin_1");
    EXPECT_EQ(field->atlas, "Sprites/skins/skin_1/");
    EXPECT_EQ(field->dirtyList.size(), nodes);
    // 20 steps of 0.05 s at 20 redraws per second come to one node per step.
    frames(20, 0.05);  // one second
    EXPECT_EQ(field->dirtyList.size(), nodes - 20);
    frames(nodes, 0.05);
    EXPECT_TRUE(field->dirtyList.empty());

    // One redraw: the old tiles fade out over 0.35 s while the new ones fade in over 0.25 s.
    field->putBuilding({40, 40}, true);
    field->fillAll();
    MapFieldCell& node = field->map[{40, 40}];
    // A copy, because the redraw puts the new tiles into node.sprites and the old ones could not
    // be found there afterwards.
    const std::vector<SpriteRenderer*> old = node.sprites;
    field->OnAnyCurrentSkin(*Contexts::sharedInstance().economic().currentSkinEntity(), "skin_2");
    while (field->dirtyList.front() != Point{40, 40}) field->redrawNext();
    field->redrawNext();
    // On an even ramp the old tiles would be near 255 * (1 - 0.2 / 0.35), about 109, and the new
    // ones near 255 * 0.2 / 0.25 = 204. The bounds below leave room round both.
    frames(10, 0.02);  // 0.2 s
    for (SpriteRenderer* r : old) {
        EXPECT_TRUE(r->gameObject().activeSelf());
        EXPECT_LT(r->color().a, 255);
        EXPECT_GT(r->color().a, 0);
    }
    for (SpriteRenderer* r : node.sprites) EXPECT_GT(r->color().a, 150);
    // Brings the total to 0.4 s, past the 0.35 s fade-out.
    frames(10, 0.02);
    for (SpriteRenderer* r : old) EXPECT_FALSE(r->gameObject().activeSelf());  // back in the pool
    (void)before;
}

TEST_F(MapFieldTest, ADestroyedFieldLeavesNoListenerAndSurvivesDiscardedContexts) {
    Contexts::sharedInstance().economic().SetCurrentSkin("skin_0");
    field->init();
    EconomicEntity* skin = Contexts::sharedInstance().economic().currentSkinEntity();
    ASSERT_TRUE(skin->hasAnyCurrentSkinListener());
    scene.destroyNow(&field->gameObject());
    // Gives TearDown a field to destroy. It is not initialised, so it adds no listener that would
    // upset the next check.
    field = scene.create("MapField")->addComponent<MapField>();
    EXPECT_FALSE(skin->hasAnyCurrentSkinListener());

    // A full reload frees the contexts before the scene goes.
    MapField* second = scene.create("MapField")->addComponent<MapField>();
    second->init();
    // Frees the entity that second is still registered on, so destroying the field afterwards must
    // not reach for it.
    Contexts::releaseSharedInstance().reset();
    scene.destroyNow(&second->gameObject());
}

TEST_F(MapFieldTest, CellClipsPlayOnceWhenShownAndEndBeforeTheUnlockWait) {
    const Global& g = *Global::instance();
    for (const std::string* name : {&g.CellConstructingPrefab, &g.CellUnlockingPrefab}) {
        SCOPED_TRACE(*name);
        GameObject* o = views.engine.templates().instantiate(scene, *name);
        ASSERT_NE(o, nullptr);
        auto* clip = o->getComponent<ClipController>();
        EXPECT_TRUE(clip->isPlaying());
        // The lower bound rules out an empty clip; the upper one keeps it shorter than the 3 s
        // wait.
        EXPECT_GT(clip->duration(), 0.5);
        EXPECT_LT(clip->duration(), 3.0);
        frames(150);  // the unlock routine's 3 s
        EXPECT_FALSE(clip->isPlaying());
        // No play call is made in between: becoming active has to restart the clip by itself, even
        // after it has run to its end.
        o->setActive(false);
        o->setActive(true);  // taken from the pool again
        EXPECT_TRUE(clip->isPlaying());
    }
}

struct LevelTemplateTest : test::ViewFixture {
    // As a member of the derived fixture it is built after the base and destroyed before it, so
    // the previous design data is back before the views go.
    PackedData data;
};

TEST_F(LevelTemplateTest, EveryPackedLevelBuildsWithCellsInOrderAndLinkedRecords) {
    for (const char* id : {"level0", "level1", "level2"}) {
        SCOPED_TRACE(id);
        // Captured anew for each level, so an error is reported against the level that caused it.
        LogCapture log;
        std::unique_ptr<LevelData> level = LevelData::fromMap(id);
        ASSERT_NE(level, nullptr);
        GameObject* root = buildLevelTemplate(views.engine, id, level.get());
        ASSERT_NE(root, nullptr) << (log.errors().empty() ? "" : log.errors().front());
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        Map* map = Map::instance();
        ASSERT_EQ(map, root->getComponent<Map>());
        EXPECT_EQ(map->stations.size(), level->stations.size());
        ASSERT_TRUE(map->target);
        EXPECT_GE(map->target->points().size(), 2u);
        EXPECT_TRUE(map->Drivers);
        EXPECT_NE(root->getComponent<BoxCollider>(), nullptr);
        for (const Station* s : map->stations) {
            EXPECT_TRUE(std::is_sorted(s->cells.begin(), s->cells.end(),
                                       [](const StationCell* a, const StationCell* b) {
                                           // A negative result means the first cell comes earlier,
                                           // which gives is_sorted the strict order it needs.
                                           return CellsSort::Compare({a->x, a->y}, {b->x, b->y}) < 0;
                                       }));
            for (const StationCell* c : s->cells) {
                EXPECT_EQ(c->spriteRenderer->sortingLayer(), "ground");
                // Follows the link back: the level's record at the cell's position must lead to
                // this very view.
                EXPECT_EQ(stationCellOf(*level->getCell(c->pos(), false)), c);
            }
        }
        // The backdrop's tiles cover its whole size and overlap their neighbours.
        const std::optional<LevelScene> sceneData =
            LevelScene::parse(*vh::platform().resources().readText(std::string("Maps/") + id), nullptr);
        ASSERT_TRUE(sceneData);
        const GameObject* background = root->findDeep("Background");
        ASSERT_NE(background, nullptr);
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        // Gathers the outer edges of the tiles. Positions are tile centres, so each tile reaches
        // half its size to either side.
        for (const GameObject* tile : background->children()) {
            const auto* r = tile->getComponent<SpriteRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->sortingLayer(), "background");
            // A tile drawn larger than the tile spacing overlaps the next one, so no seam shows
            // between them.
            EXPECT_GT(r->size().x, sceneData->backgroundTile.x);
            EXPECT_GT(r->size().y, sceneData->backgroundTile.y);
            left = std::min(left, tile->position().x - r->size().x / 2);
            right = std::max(right, tile->position().x + r->size().x / 2);
            bottom = std::min(bottom, tile->position().y - r->size().y / 2);
            top = std::max(top, tile->position().y + r->size().y / 2);
        }
        const Vec2 at = sceneData->backgroundPosition,
                   half{sceneData->backgroundSize.x / 2, sceneData->backgroundSize.y / 2};
        EXPECT_LE(left, at.x - half.x);
        EXPECT_GE(right, at.x + half.x);
        EXPECT_LE(bottom, at.y - half.y);
        EXPECT_GE(top, at.y + half.y);
        // Destroyed while level still exists, so its records can be asked afterwards whether they
        // have let go of their views.
        scene.destroyNow(root);
        EXPECT_EQ(Map::instance(), nullptr);
        // The records read as none once the views are gone.
        EXPECT_EQ(stationCellOf(level->cells.begin()->second), nullptr);
    }
}

TEST_F(LevelTemplateTest, GetStationIgnoresCaseAndAnUnknownIdLogsAndGivesNone) {
    std::unique_ptr<LevelData> level = LevelData::fromMap("level0");
    buildLevelTemplate(views.engine, "level0", level.get());
    Map* map = Map::instance();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getStation("ALPHA2"), nullptr);
    EXPECT_EQ(map->getStation("ALPHA2")->id, StationId::alpha2);
    // Starts after the build and the successful lookups, so the single error counted belongs to
    // the unknown id.
    LogCapture log;
    EXPECT_EQ(map->getStation("omega"), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST(LevelScene, ABrokenScenePartIsRejectedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Parsing stops at the first fault and reports only that. The third case also lacks drivers,
    // and the fourth a train, camera and background, yet the reason names the earlier part, so
    // reordering the parser's checks changes these results.
    const Case cases[] = {
        {R"({"stations": []})", "no scene part"},
        {R"({"stations": [], "scene": {}})", "scene.area is missing"},
        {R"({"stations": [], "scene": {"area": {"center": [0, 0], "size": [4, 4]},
             "target": {"position": [0, 0], "points": [[0, 0]]}}})",
         "scene.target.points has fewer than two points"},
        {R"({"stations": [], "scene": {"area": {"center": [0, 0], "size": [4, 4]},
             "target": {"position": [0, 0], "points": [[0, 0], [1, 0]]},
             "drivers": {"position": [0, 0], "driver": {"template": "npc/driver", "position": [0, 0]}},
             "sellers": [{"type": "Driver", "template": "npc/seller", "position": [0, 0]}]}})",
         "scene.sellers.type 'Driver' is not Seller1, Seller2 or Seller3"},
        {R"({"stations": [], "scene": {"area": {"center": [0, 0], "size": [4, 4]},
             "target": {"position": [0, 0], "points": [[0, 0], [1, 0]]},
             "drivers": {"position": [0, 0], "driver": {"template": "npc/driver", "position": [0, 0]}},
             "sellers": [], "train": {"template": "train/train", "position": [0, 0]},
             "camera": {"position": [0, 0]},
             "background": {"sprite": "Sprites/map/background_level0", "position": [0, 0], "size": [8, 8],
                            "tile": [0, 8]}}})",
         "scene.background.tile is not positive"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(LevelScene::parse(c.json, &why));
        EXPECT_EQ(why, c.reason);
    }
    LevelScene s;
    s.areaSize = {2.5f, 3};
    LevelMap map;
    // Two cells side by side are 2 units wide and the area is 2.5, so it is the second cell's
    // place that fails, not the station's total width.
    map.stations.push_back({"alpha", {{0, 0}, {1, 0}}});
    EXPECT_EQ(s.cellOutsideArea(map), (Point{1, 0}));  // half of it sticks out
}

}  // namespace
}  // namespace vh::presentation
