// The design formulas: next cost, next tier, research distance and the store item tests.
#include "simulation/g_ext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/building_catalogue.h"
#include "data/design_data.h"
#include "data/design_doc_fixture.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/entity_links.h"

namespace vh {
namespace {

TEST(GExtFormulas, StoreItems) {
    auto item = [](const char* id, const char* inapp, int gold) {
        GStore s;
        s.id = id;
        s.inapp = inapp;
        s.goldPrice = gold;
        return s;
    };
    GStore ad = item("upgrade_ad", "", 0);
    GStore gold = item("tools_3", "", 10);
    GStore paid = item("remove_ads", "com.example.noads", 0);
    EXPECT_TRUE(GExt::isAd(ad));
    EXPECT_FALSE(GExt::isAd(gold));
    EXPECT_FALSE(GExt::isAd(paid));

    const std::vector<GStore*> list = {&ad, nullptr, &gold};
    EXPECT_TRUE(GExt::containsId(list, "TOOLS_3"));
    EXPECT_TRUE(GExt::containsId(list, "upgrade_ad"));
    EXPECT_FALSE(GExt::containsId(list, "remove_ads"));
    EXPECT_FALSE(GExt::containsId({}, "tools_3"));
}

// Three tiers of one kind in mixed letter case, each unlocked by a research that follows the one
// before: rA (no predecessor) -> rB -> rC.
class GExtDesignRows : public ::testing::Test {
  protected:
    GExtDesignRows() {
        auto tables = test::defaultTables();
        tables["building"] =
            test::buildingRow("Energy1", "Energy", 1, "10") +
            test::buildingRow("Energy2", "Energy", 2, "40") + test::buildingRow("ship1", "Ship", 1, "25") +
            test::buildingRow("SHIP2", "Ship", 2, "50") + test::buildingRow("Ship3", "Ship", 3, "90") +
            test::buildingRow("train1", "train", 1, "");
        tables["research"] = test::researchRow("rA", "5", "ship1", "") +
                             test::researchRow("rB", "6", "SHIP2", "rA") +
                             test::researchRow("rC", "7", "Ship3", "rB");
        NewBuildings catalogue;
        catalogue.energy.push_back({"energy1", {"e1"}});
        auto buildings = std::make_shared<BuildingsDB>(std::move(catalogue));
        buildings->Init();
        DesignData::publish(StaticDatabase::build(test::designDocument(tables), false, buildings));
    }
    ~GExtDesignRows() override { forgetEntityLinks(); }

    void markDone(const char* research) {
        setEntityLink(GResearch::get(research).researchEntity, &contexts.game().CreateEntity());
    }

    test::PublishedDataGuard guard;
    ScopedPlatform platform;
    Contexts contexts;
};

TEST_F(GExtDesignRows, NextTierFollowsTheKindNameAndTier) {
    GBuilding& ship1 = GBuilding::get("ship1");
    GBuilding& ship2 = GBuilding::get("SHIP2");
    GBuilding& ship3 = GBuilding::get("Ship3");
    EXPECT_EQ(GExt::getNextTier(ship1), &ship2);
    EXPECT_EQ(GExt::getNextTier(ship2), &ship3);
    EXPECT_EQ(GExt::getNextTier(ship3), nullptr) << "the top tier";
    EXPECT_EQ(GExt::getNextTier(GBuilding::get("Energy1")), &GBuilding::get("Energy2"));
}

TEST_F(GExtDesignRows, ResearchDistance) {
    struct Case {
        const char* what;
        std::vector<const char*> done;
        const char* building;
        int deep;
    };
    const Case cases[] = {
        {"no predecessor", {}, "ship1", 1},
        {"predecessor done", {"rA"}, "SHIP2", 1},
        {"predecessor open, its own absent", {}, "SHIP2", 2},
        {"predecessor open, its own done", {"rA"}, "Ship3", 2},
        {"two open predecessors", {}, "Ship3", 999},
    };
    for (const Case& c : cases) {
        forgetEntityLinks();
        for (const char* r : c.done) markDone(r);
        const GBuilding& b = GBuilding::get(c.building);
        EXPECT_EQ(GExt::getResearchDeep(b), c.deep) << c.what;
        EXPECT_EQ(GExt::isCouldBeResearched(b), c.deep == 1) << c.what;
        EXPECT_EQ(GExt::isResearchAvailable(*b.research), c.deep == 1) << c.what;
    }

    // Asked about a building no research unlocks: logged, and nothing to buy.
    LogCapture log;
    const GBuilding& energy = GBuilding::get("Energy1");
    EXPECT_EQ(GExt::getResearchDeep(energy), 999);
    EXPECT_FALSE(GExt::isCouldBeResearched(energy));
    EXPECT_EQ(log.errors(), std::vector<std::string>(2, "building without research Energy1"));
}

TEST_F(GExtDesignRows, NextCostPricesTheLevelTheUpgradeStandsAt) {
    GUpgrade& u = GUpgrade::get("u1");  // 100 × 2^level
    GameEntity& e = contexts.game().CreateEntity();
    e.AddUpgrade(&u, 3);
    setEntityLink(u.upgradeEntity, &e);
    EXPECT_EQ(GExt::getNextCost(u), EngNotation(800, 0));

    // Without a running level there is no level to price: the first one is, with an error.
    forgetEntityLinks();
    LogCapture log;
    EXPECT_EQ(GExt::getNextCost(u), EngNotation(100, 0));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"upgrade without entity u1"});
}

}  // namespace
}  // namespace vh
