// The packed content (design document, level maps, building catalogue) against itself and against
// what the code names.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "data/level_data.h"
#include "data/loader.h"
#include "data/static_database.h"
#include "design_doc_fixture.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// Each test gets tables freshly built from the packed document. Members are destroyed in reverse
// order, so the tables and the catalogue are released first, then the test platform, and the
// published-data guard last.
class PackedContent : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> text = platform().resources().readText("Data/data");
        // A fatal failure in SetUp makes gtest skip the test body, so no test dereferences a null
        // data_, and the optional is not read below while empty.
        ASSERT_TRUE(text) << "no packed document";
        auto catalogue = std::make_shared<BuildingsDB>();
        catalogue->Init();
        catalogue_ = catalogue;
        // The capture starts after the catalogue's Init, so the check below sees only what build
        // logs. front() is evaluated only when that check fails, when there is at least one error
        // to show.
        LogCapture log;
        data_ = StaticDatabase::build(*text, false, catalogue_);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        // Static lookups such as GBuilding::find read the published tables. The map test hands
        // LevelData::fromMap nothing but a level id, so the tables are put in place here.
        DesignData::publish(data_);
    }

    test::PublishedDataGuard guard_;
    ScopedPlatform platform_;
    std::shared_ptr<const BuildingsDB> catalogue_;
    std::shared_ptr<DesignData> data_;
};

TEST_F(PackedContent, HoldsEveryRowTheCodeNames) {
    const DesignData& d = *data_;
    // The table parameter is auto because each row type has its own Table type. find gives null
    // instead of throwing, so one run reports every missing id.
    auto expectRows = [](const auto& table, std::initializer_list<const char*> ids) {
        for (const char* id : ids) EXPECT_NE(table.find(id), nullptr) << id;
    };
    expectRows(d.table<GConfig>(), {"value"});
    expectRows(d.table<GCurrency>(), {"money", "energy", "science"});
    expectRows(d.table<GBuildingType>(), {"train", "refiller", "Energy", "battery", "office", "ship",
                                          "oreconverter", "engineers", "research", "plate"});
    expectRows(d.table<GBuilding>(),
               {"train1", "engineers1", "Energy1", "OreConverter1", "Ship1", "Refiller1", "plate"});
    expectRows(d.table<GResearch>(), {"Ship1", "research1", "Engineers1", "Refiller1"});
    expectRows(d.table<GLevel>(), {"level0", "level1", "level2"});
    expectRows(d.table<GStore>(),
               {"remove_all_junk", "all_stations", "driver_ad", "train_speed", "pesticides", "income_x",
                "income_ad_x", "tools_3", "upgrade_ad", "upgrade", "station"});
    expectRows(d.table<GUpgradeType>(), {"production", "lifetime", "warehouse"});
    expectRows(d.table<GStation>(), {"alpha", "alpha2", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                                     "theta", "iota", "kappa", "lambda"});
    EXPECT_TRUE(d.table<GLevel>().get("level0").tutorial);
}

TEST_F(PackedContent, CrossReferencesResolve) {
    const DesignData& d = *data_;
    // Null entries are what these loops look for. A level or a research with an empty list passes,
    // while an upgrade must list at least one building.
    for (const GLevel* level : d.table<GLevel>().items)
        for (const GBuilding* b : level->rewards) EXPECT_NE(b, nullptr) << "empty reward in " << level->id;
    for (const GResearch* r : d.table<GResearch>().items) {
        for (const GBuilding* b : r->buildings)
            EXPECT_NE(b, nullptr) << "empty building in research " << r->id;
        EXPECT_NE(r->currency, nullptr);
    }
    for (const GUpgrade* u : d.table<GUpgrade>().items) {
        EXPECT_FALSE(u->buildings.empty()) << u->id;
        for (const GBuilding* b : u->buildings)
            EXPECT_NE(b, nullptr) << "empty building in upgrade " << u->id;
    }
    for (const GGoal* g : d.table<GGoal>().items) {
        EXPECT_NE(g->level, nullptr) << g->id;
        // The meaning of a goal's value depends on its type: a building kind for "buildings_type",
        // a building id for "buildings". It is plain text, so it is looked up by hand, and count
        // must parse as an integer. A goal of a new type fails in the last branch until it is
        // added there.
        if (g->type == "buildings_type") {
            EXPECT_NE(d.table<GBuildingType>().find(g->value), nullptr) << g->id;
            EXPECT_NO_THROW(GLoader::fnString2int(g->count)) << g->id;
        } else if (g->type == "buildings") {
            EXPECT_NE(d.table<GBuilding>().find(g->value), nullptr) << g->id;
            EXPECT_NO_THROW(GLoader::fnString2int(g->count)) << g->id;
        } else {
            EXPECT_TRUE(g->type == "credits" || g->type == "all_stations") << g->id << " " << g->type;
        }
    }
    // Building ids are the kind's name and the tier, so the next tier can be found by id.
    for (const GBuilding* b : d.table<GBuilding>().items) {
        // The plate's id carries no tier number, so it would fail the id rule below.
        if (b->id == "plate") continue;
        // A kind named Ship at tier 1 gives "Ship1". Case is ignored because ids differ in their
        // capitals, as train1 and Energy1 do.
        EXPECT_TRUE(
            asciiEqualsIgnoreCase(b->id, std::string(buildingTypeName(b->type)) + std::to_string(b->tier)))
            << b->id;
        EXPECT_GE(b->sizeX, 1);
        EXPECT_GE(b->sizeY, 1);
        // A zero cost is accepted at tier 1 only; a higher tier that costs nothing is reported.
        EXPECT_FALSE(b->cost.isZero() && b->type != BuildingType::Plate && b->tier > 1) << b->id;
    }
    // Saved cells name their station by index; exactly one station is open from the start.
    std::set<int> indices;
    int opened = 0;
    for (const GStation* s : d.table<GStation>().items) {
        // insert reports false in second when the index is already taken, so the failure names the
        // later of the two rows sharing it.
        EXPECT_TRUE(indices.insert(s->index).second) << s->id;
        opened += s->opened ? 1 : 0;
    }
    EXPECT_EQ(opened, 1);
    // Store items listed in the store need a tab.
    for (const GStore* s : d.table<GStore>().items) {
        if (s->priority > 0) {
            EXPECT_GE(s->seller, 1) << s->id;
        }
    }
}

// The link between buildings and catalogue is checked both ways: a building without templates
// cannot be shown, and a catalogue id without a row is left over. The null check is an ASSERT
// because the next line dereferences the pointer.
TEST_F(PackedContent, EveryBuildingHasViewTemplates) {
    for (const GBuilding* b : data_->table<GBuilding>().items) {
        ASSERT_NE(b->assetsNew, nullptr) << b->id;
        EXPECT_FALSE(b->assetsNew->prefabs.empty()) << b->id;
    }
    // And the catalogue names nothing the document does not hold.
    for (const NewBuildingData* e : catalogue_->all())
        EXPECT_NE(data_->table<GBuilding>().find(e->id), nullptr) << e->id;
}

TEST_F(PackedContent, EveryLevelHasAMapThatBuilds) {
    const DesignData& d = *data_;
    // Captures the two signed coordinates of a cell target: "!cell(1,0)" gives 1 and 0. The search
    // accepts other text around it and takes the first match only.
    const std::regex cellTarget(R"(!cell\((-?\d+),(-?\d+)\))");
    for (const GLevel* level : d.table<GLevel>().items) {
        SCOPED_TRACE(level->id);
        LogCapture log;
        std::unique_ptr<LevelData> layout = LevelData::fromMap(level->id);
        // fromMap returns null on failure and the reason is in the log, hence the captured
        // message. The ASSERT ends the whole test, so later levels go unchecked.
        ASSERT_NE(layout, nullptr) << (log.errors().empty() ? "" : log.errors().front());
        EXPECT_NE(layout->GetStation("alpha"), nullptr);
        EXPECT_GT(layout->maxRadius, 0);
        // Every station is priced: the table has a row for each station after the first.
        size_t tablePriced = 0;
        bool small = false, normal = false;
        for (const StationInfo& s : layout->stations) {
            // A station without a fixed cost of its own takes its price from the table. The first
            // one needs no row, so 12 such stations need at least 11 rows, which is why one is
            // added to the table's size below.
            if (s.data->fixedCost.empty()) ++tablePriced;
            for (const CellData& c : s.cells) {
                // Small obstacles have 1 hit point, normal ones the config's obstacleTools. The
                // flags gather over the whole map, so the two kinds may stand in different
                // stations.
                small |= c.obstacleHP == 1;
                normal |= c.obstacleHP == d.global.config->obstacleTools;
            }
        }
        EXPECT_GE(d.table<GStationCost>().items.size() + 1, tablePriced);
        EXPECT_TRUE(small && normal) << "both obstacle kinds";
        EXPECT_GE(layout->stations.size(), level->tutorial ? 2u : 4u);

        // Tutorial threads run on tutorial levels only; every cell they name is on the map.
        if (!level->tutorial) continue;
        // Counts the steps that name a cell. Without the final check, a change in the target
        // syntax would match nothing and the loop would pass without testing anything.
        int named = 0;
        for (const GTutorial* t : d.table<GTutorial>().items) {
            std::smatch m;
            // Steps whose target is not a cell are skipped.
            if (!std::regex_search(t->target, m, cellTarget)) continue;
            const Point p(std::stoi(m[1]), std::stoi(m[2]));
            EXPECT_NE(layout->getCell(p, false), nullptr) << t->id << " " << p.ToString();
            ++named;
        }
        EXPECT_GT(named, 0);
    }
}

}  // namespace
}  // namespace vh
