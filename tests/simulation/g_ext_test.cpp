// The design formulas: upgraded values and prices (also far past the double range), the next tier,
// research distance and the store item tests.
#include "simulation/g_ext.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The additive part stays text, as GExt parses it on use. The defaults give a free upgrade whose
// price does not grow, for tests that look only at values.
GUpgrade upgrade(float mult, const std::string& add, double cost = 0, float costModifier = 1) {
    GUpgrade u;
    u.id = "u";
    u.modifierMult = mult;
    u.modifierAdd = add;
    u.cost = EngNotation(cost, 0);
    u.costModifier = costModifier;
    return u;
}

// The same text on screen (225 must not show as "224"), the order exactly and the mantissa to a
// relative 1e-12.
void expectClose(const EngNotation& got, const EngNotation& want, const std::string& what) {
    EXPECT_EQ(got.ToString(), want.ToString()) << what;
    EXPECT_EQ(got.o, want.o) << what << ": " << got.ToString() << " for " << want.ToString();
    // The tolerance scales with the expected mantissa, so 1 and 999 are held to the same
    // precision. An expected mantissa of zero would demand an exact match.
    EXPECT_NEAR(got.m, want.m, std::fabs(want.m) * 1e-12) << what;
}

TEST(GExtFormulas, ModifiedValuesAndPrices) {
    ScopedPlatform platform;
    // The value is multiplied by mult to the power of the level, or, when mult is practically 1,
    // add times the level is added: 100 × 1.5² = 225 and 100 + 50 × 3 = 250. The rows with
    // 1.0000005 and 1.00001 enclose the border between the two: the first still adds, the second
    // multiplies and ignores its 50.
    struct Case {
        const char* what;
        float mult;
        const char* add;
        double value;
        int level;
        // Written as mantissa and power of ten, with the power a multiple of three: 1.148e602
        // becomes 114.8 and 600. Three thousand times that is 344.4 and 603.
        EngNotation want;
    };
    // Expected big values from exact arithmetic: 2^2000 = 1.148130695274254e602.
    const Case cases[] = {
        {"multiplier 1.5, level 2", 1.5f, "", 100, 2, EngNotation(225, 0)},
        {"additive 50, level 3", 1.0f, "50", 100, 3, EngNotation(250, 0)},
        {"multiplier, level 0", 1.5f, "", 100, 0, EngNotation(100, 0)},
        {"additive, level 0", 1.0f, "50", 100, 0, EngNotation(100, 0)},
        {"1.0000005 is additive", 1.0000005f, "50", 100, 3, EngNotation(250, 0)},
        {"1.00001 multiplies", 1.00001f, "50", 100, 3, EngNotation(100 * std::pow(double{1.00001f}, 3), 0)},
        {"×2 at level 2,000", 2.0f, "", 1, 2000, EngNotation(114.81306952742545, 600)},
        {"×2 at level 2,000 on 3K", 2.0f, "", 3000, 2000, EngNotation(344.43920858227636, 603)},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row ties an error to its case. It also shows that an empty
        // additive text is not parsed while the multiplier is in use, as parsing it would log an
        // error.
        LogCapture log;
        expectClose(GExt::GetModified(upgrade(c.mult, c.add), EngNotation(c.value, 0), c.level), c.want,
                    c.what);
        EXPECT_TRUE(log.errors().empty()) << c.what;
    }

    // A price is the base cost times costModifier to the power of the level: 10 × 2³ = 80, and
    // level 0 gives the base cost itself.
    struct CostCase {
        const char* what;
        double cost;
        float costModifier;
        int level;
        EngNotation want;
    };
    // 10 × 1.15f^6000 = 1.538112489946432e365.
    const CostCase costs[] = {
        {"10, ×2, level 3", 10, 2.0f, 3, EngNotation(80, 0)},
        {"level 0", 10, 2.0f, 0, EngNotation(10, 0)},
        {"1.15 at level 6,000", 10, 1.15f, 6000, EngNotation(153.81124899464317, 363)},
    };
    for (const CostCase& c : costs) {
        LogCapture log;
        // The value multiplier of 1.5 is there to show that it has no influence on the price.
        expectClose(GExt::getCost(upgrade(1.5f, "", c.cost, c.costModifier), c.level), c.want, c.what);
        EXPECT_TRUE(log.errors().empty()) << c.what;
    }
}

// Where the double power runs out the big-number power takes over: the results there are still
// the plain double products, bit for bit, and each further level doubles the value.
TEST(GExtFormulas, PowersBeyondTheDoubleRangeContinueTheDoubleOnes) {
    ScopedPlatform platform;
    LogCapture log;
    for (const double value : {1.0, 999.0, 1.5e6}) {
        const EngNotation base(value, 0);
        const GUpgrade u = upgrade(2.0f, "");
        // 2^1000 is about 1e301 and still fits a double, so this starting point can be compared
        // with the plain product.
        EngNotation previous = GExt::GetModified(u, base, 1000);
        EXPECT_TRUE(previous.Equals(base * std::pow(2.0, 1000))) << value;
        // A double overflows at 2^1024, so these levels run across the change from one way of
        // computing to the other.
        for (int level = 1001; level <= 1030; ++level) {
            const EngNotation now = GExt::GetModified(u, base, level);
            // Comparing neighbouring levels exposes a jump at the changeover, which would show up
            // as a ratio other than 2.
            EXPECT_NEAR((now / previous).toDouble(), 2.0, 1e-12) << value << " level " << level;
            previous = now;
        }
    }
    EXPECT_TRUE(log.errors().empty());
}

TEST(GExtFormulas, AnUnreadableAdditiveTextAddsNothingAndLogsAtEveryUse) {
    ScopedPlatform platform;
    for (const char* text : {"", "fifty"}) {
        LogCapture log;
        const GUpgrade u = upgrade(1.0f, text);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(GExt::GetModified(u, EngNotation(100, 0), 3).Equals(EngNotation(100, 0))) << text;
        // Two calls must give two messages, so the failure is not remembered after the first. For
        // the empty text the message ends with the space after "failed".
        EXPECT_EQ(log.errors(), (std::vector<std::string>(2, std::string("parse failed ") + text)));
    }
}

TEST(GExtFormulas, StoreItems) {
    // Sets just the fields that tell the items apart. The one with neither an in-app id nor a gold
    // price counts as an ad; either of the two rules that out.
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

    // The null entry has to be skipped, not dereferenced, and the item behind it must still be
    // found. Ids match regardless of letter case.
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
    // The building catalogue is initialised before the database is built with it, and the result
    // is published last. From then on the GBuilding, GResearch and GUpgrade lookups in the tests
    // find these rows.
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
    // The links sit in the design rows but point to entities of this fixture's contexts. The
    // destructor body runs before the members are destroyed, so the links are gone before their
    // entities are.
    ~GExtDesignRows() override { forgetEntityLinks(); }

    void markDone(const char* research) {
        // A research counts as done once its row is linked to an entity; an empty new entity is
        // enough.
        setEntityLink(GResearch::get(research).researchEntity, &contexts.game().CreateEntity());
    }

    // As the first member, the guard is constructed before the constructor body publishes
    // anything, and destroyed after the contexts and the platform.
    test::PublishedDataGuard guard;
    ScopedPlatform platform;
    Contexts contexts;
};

TEST_F(GExtDesignRows, NextTierFollowsTheKindNameAndTier) {
    GBuilding& ship1 = GBuilding::get("ship1");
    GBuilding& ship2 = GBuilding::get("SHIP2");
    GBuilding& ship3 = GBuilding::get("Ship3");
    // Addresses are compared, so the result has to be the published row itself and not an equal
    // copy.
    EXPECT_EQ(GExt::getNextTier(ship1), &ship2);
    EXPECT_EQ(GExt::getNextTier(ship2), &ship3);
    EXPECT_EQ(GExt::getNextTier(ship3), nullptr) << "the top tier";
    EXPECT_EQ(GExt::getNextTier(GBuilding::get("Energy1")), &GBuilding::get("Energy2"));
}

// The distance is 1 when the predecessor is absent or done, 2 when it is open but its own
// predecessor is absent or done, and 999 beyond that. Ship3 is unlocked by rC, which follows rB:
// with rA done rB is within reach, giving 2, and with rA open as well the result is 999.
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
        // Links stay in the shared rows between cases, so without this rA would still be done in
        // the rows that expect it open.
        forgetEntityLinks();
        for (const char* r : c.done) markDone(r);
        const GBuilding& b = GBuilding::get(c.building);
        EXPECT_EQ(GExt::getResearchDeep(b), c.deep) << c.what;
        // Only distance 1 can be researched now; 2 is near but not yet available.
        EXPECT_EQ(GExt::isCouldBeResearched(b), c.deep == 1) << c.what;
        EXPECT_EQ(GExt::isResearchAvailable(*b.research), c.deep == 1) << c.what;
    }

    // Asked about a building no research unlocks: logged, and nothing to buy.
    LogCapture log;
    const GBuilding& energy = GBuilding::get("Energy1");
    EXPECT_EQ(GExt::getResearchDeep(energy), 999);
    EXPECT_FALSE(GExt::isCouldBeResearched(energy));
    // Both calls above run into the missing research and each logs it once.
    EXPECT_EQ(log.errors(), std::vector<std::string>(2, "building without research Energy1"));
}

TEST_F(GExtDesignRows, NextCostPricesTheLevelTheUpgradeStandsAt) {
    GUpgrade& u = GUpgrade::get("u1");  // 100 × 2^level
    GameEntity& e = contexts.game().CreateEntity();
    e.AddUpgrade(&u, 3);
    // The level is read from the entity that the row is linked to, so adding the upgrade component
    // alone would not be enough. At level 3 the price is 100 × 2³ = 800.
    setEntityLink(u.upgradeEntity, &e);
    EXPECT_EQ(GExt::getNextCost(u), EngNotation(800, 0));

    // Without a running level there is no level to price: the first one is, with an error.
    forgetEntityLinks();
    LogCapture log;
    // Falls back to level 0, whose price is the base cost of 100.
    EXPECT_EQ(GExt::getNextCost(u), EngNotation(100, 0));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"upgrade without entity u1"});
}

}  // namespace
}  // namespace vh
