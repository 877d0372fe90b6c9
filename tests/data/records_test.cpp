/*
 * Checks how rows are looked up by id, how the GGlobal shortcuts are filled and how a few config
 * values are read. Static calls such as GBuilding::get work on the tables published last, which is
 * state shared by the whole process, so tests that publish hold a PublishedDataGuard. Filling the
 * shortcuts and publishing are separate steps: some tests run GGlobal::init0 and init on a
 * loader's own data and never publish it. Others call pure functions that need no tables.
 */
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/loader.h"
#include "design_doc_fixture.h"

namespace vh {
namespace {

// Publishing comes last, so a document that fails in init0 or init throws before the current
// tables are replaced. The loader is local, yet callers keep using rows after it is gone, so the
// published tables must outlive it.
void publish(const std::string& doc) {
    GLoader loader;
    loader.load(doc);
    GGlobal::init0(*loader.data());
    GGlobal::init(*loader.data());
    loader.assignStaticInstances();
}

TEST(Records, LookupsBeforeAnyPublicationFindNothing) {
    test::PublishedDataGuard guard;
    // Null is a legal published state: find returns null, get throws, the lists are empty and the
    // wagon count falls back to 1.
    DesignData::publish(nullptr);
    EXPECT_TRUE(GBuilding::items().empty());
    EXPECT_TRUE(GStore::itemsMap().empty());
    EXPECT_EQ(GBuilding::find("Ship1"), nullptr);
    EXPECT_THROW(GBuilding::get("Ship1"), NotFoundError);
    EXPECT_EQ(GGlobal::config, nullptr);
    EXPECT_EQ(GGlobal::getWagonsCount(7), 1);
}

TEST(Records, GetIgnoresCaseAndNamesTheClassWhenMissing) {
    test::PublishedDataGuard guard;
    publish(test::designDocument());
    GBuilding& ship = GBuilding::get("Ship1");
    // Addresses are compared to show that the spellings reach the same row and not equal copies.
    EXPECT_EQ(&GBuilding::get("SHIP1"), &ship);
    EXPECT_EQ(&GBuilding::get("ship1"), &ship);
    EXPECT_EQ(ship.ToString(), "Ship1");

    struct Case {
        std::string id;
        std::string message;
    };
    // An empty id is treated like an unknown one, so its message simply ends after the class name
    // and a space.
    const Case cases[] = {{"", "not found element in GBuilding "},
                          {"Ship9", "not found element in GBuilding Ship9"}};
    for (const Case& c : cases) {
        try {
            GBuilding::get(c.id);
            ADD_FAILURE() << "no throw for '" << c.id << "'";
        } catch (const NotFoundError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(GBuilding::getOrDefault(c.id, &ship), &ship);
        EXPECT_EQ(GBuilding::find(c.id), nullptr);
    }
    EXPECT_THROW(GStore::get("driver_ad"), NotFoundError);
    // The message repeats the id as the caller spelled it, capitals included.
    try {
        GStore::get("Driver_Ad");
    } catch (const NotFoundError& e) {
        EXPECT_EQ(std::string(e.what()), "not found element in GStore Driver_Ad");
    }
    // The table without a container exists and stays empty.
    EXPECT_TRUE(GReward::items().empty());
}

// With {3, 6, 10} and level 6 the first greater entry is 10 at index 2, giving 3; an entry equal
// to the level counts as reached. If none is greater, the result is the list's size plus one, so
// level 500 gives 4. The list is not sorted first: {5, 2} at level 4 stops at the 5 and gives 1,
// while level 5 passes both and gives 3.
TEST(GGlobalTest, WagonsCountIsOnePlusTheFirstGreaterEntry) {
    struct Case {
        std::vector<int> levels;
        int visLevel;
        int wagons;
    };
    const Case cases[] = {
        {{3, 6, 10}, 1, 1},  {{3, 6, 10}, 2, 1},   {{3, 6, 10}, 3, 2}, {{3, 6, 10}, 6, 3},
        {{3, 6, 10}, 10, 4}, {{3, 6, 10}, 500, 4}, {{5, 2}, 1, 1},     {{5, 2}, 4, 1},
        {{5, 2}, 5, 3},      {{}, 0, 1},           {{}, 99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GGlobal::getWagonsCount(c.levels, c.visLevel), c.wagons) << c.visLevel;

    // The overload without a list reads wagon_levels from the published config, and "5,2" must
    // keep its order to give 3.
    test::PublishedDataGuard guard;
    publish(test::designDocumentWith("config", test::configRow({{"wagon_levels", "5,2"}})));
    EXPECT_EQ(GGlobal::getWagonsCount(5), 3);
}

TEST(GGlobalTest, InitFindsWellKnownRowsInAnyCaseAndNamesAMissingOne) {
    GLoader loader;
    loader.load(test::designDocument());
    DesignData& data = *loader.data();
    GGlobal::init0(data);
    GGlobal::init(data);
    EXPECT_EQ(data.global.config, &data.table<GConfig>().get("value"));
    EXPECT_EQ(data.global.minerBuildingType, &data.table<GBuildingType>().get("Energy"));
    EXPECT_EQ(data.global.Research, &data.table<GCurrency>().get("science"));
    EXPECT_EQ(data.global.robotBuildingType->id, "Ship");

    // "energy" satisfies "Energy"; a missing "refiller" kind is named.
    auto kinds = test::kindRow("energy", 0) + test::kindRow("Battery", 2) + test::kindRow("Office", 3) +
                 test::kindRow("OreConverter", 4) + test::kindRow("Ship", 5) + test::kindRow("Engineers", 7) +
                 test::kindRow("Train", 8);
    // The tables that refer to kinds and buildings are cut down too, so that the document still
    // loads and the missing kind is first noticed in init.
    auto tables = test::defaultTables();
    tables["building_type"] = kinds;
    tables["building"] = test::buildingRow("Energy1", "energy", 1, "1");
    tables["research"] = "";
    tables["upgrade"] = "";
    tables["level"] = test::levelRow("level1");
    GLoader partial;
    partial.load(test::designDocument(tables));
    // This call is outside the try block: init0 must succeed without the refiller kind.
    GGlobal::init0(*partial.data());
    try {
        GGlobal::init(*partial.data());
        ADD_FAILURE() << "no throw";
    } catch (const NotFoundError& e) {
        EXPECT_EQ(std::string(e.what()), "not found element in GBuildingType refiller");
    }
    // Shortcuts filled before the failed lookup stay set, so a throw from init leaves the data
    // partly linked.
    EXPECT_EQ(partial.data()->global.trainBuildingType->id, "Train");

    // The config row is required by init0, so an empty config table throws before init is reached.
    auto noConfig = test::defaultTables();
    noConfig["config"] = "";
    GLoader bare;
    bare.load(test::designDocument(noConfig));
    EXPECT_THROW(GGlobal::init0(*bare.data()), NotFoundError);
}

TEST(GGlobalTest, PublishingSwitchesTheShortcutsWithTheTables) {
    test::PublishedDataGuard guard;
    GLoader loader;
    loader.load(test::designDocument());
    GGlobal::init0(*loader.data());
    GGlobal::init(*loader.data());
    loader.assignStaticInstances();
    // Comparing addresses proves that the shortcut and the table lookup lead into the same set of
    // tables.
    EXPECT_EQ(GGlobal::config, &GConfig::get("value"));
    EXPECT_EQ(GGlobal::trainBuildingType, &GBuildingType::get("train"));
    EXPECT_EQ(GGlobal::getWagonsCount(6), 3);
}

// The publisher's links: the stand-in example domains count as not set, whatever their case or
// path, and so does an empty address; any other host is the publisher's.
TEST(Records, OnlyAnAddressOffTheExampleDomainsCountsAsPublished) {
    // The pairs pin down how the host is found: scheme, user, port, path and a trailing dot are
    // ignored, and subdomains count as the example domain. The match must start at a dot and reach
    // the end of the host, so notexample.org and example.org.colony.test are both the publisher's.
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"   ", false},
        {"https://example.org/privacy", false},
        {"HTTPS://Example.COM/terms", false},
        {"http://example.net", false},
        {"https://www.example.org/varnholt/music", false},
        {"https://user@example.org:8080/a", false},
        {"support@example.org", false},
        {"mailto:help@mail.example.com?subject=x", false},
        {"https://example.org./x", false},
        {"https://colony.test/privacy", true},
        {"https://notexample.org/privacy", true},
        {"https://example.org.colony.test/", true},
        {"support@varnholt.test", true},
        {"https://discord.gg/varnholt", true},
    };
    for (const auto& [address, published] : cases)
        EXPECT_EQ(GConfig::isPublishedAddress(address), published) << address;
}

}  // namespace
}  // namespace vh
