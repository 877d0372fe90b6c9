/*
 * Checks how a building's level picks its view template and how the building catalogue is parsed
 * and searched. A level becomes a stage index through a divisor, and the index selects from the
 * building's template list. Catalogue text goes through NewBuildings::parse into a BuildingsDB,
 * which finds nothing until Init has run. LogCapture catches the messages that incomplete entries
 * cause.
 */
#include "data/building_catalogue.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace vh {
namespace {

TEST(NewBuildingData, VisualStageOfALevel) {
    struct Case {
        int level;
        int divisor;
        int index;
    };
    // The expected values follow (level - 1) / divisor in whole numbers, with negative results
    // raised to 0 and a divisor of 0 giving 0. Level 7 with 3 gives 2; level -5 with -1 gives 6.
    const Case cases[] = {
        {1, 3, 0}, {3, 3, 0}, {4, 3, 1},  {6, 3, 1},   {7, 3, 2},  {0, 3, 0}, {-5, 3, 0},
        {7, 0, 0}, {1, 0, 0}, {0, -1, 1}, {-5, -1, 6}, {7, -1, 0}, {1, 1, 0}, {10, 1, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewBuildingData::visualLevel2Index(c.level, c.divisor), c.index)
            << c.level << " / " << c.divisor;

    // The text is the index plus one in two digits, capped at the second argument: level 10 with
    // divisor 1 would be stage 10 but stops at "06".
    EXPECT_EQ(NewBuildingData::visualLevel2String01(4, 6, 3), "02");
    EXPECT_EQ(NewBuildingData::visualLevel2String01(10, 6, 1), "06");
    EXPECT_EQ(NewBuildingData::visualLevel2String01(12, 12, 1), "12");
    EXPECT_EQ(NewBuildingData::visualLevel2String01(50, 6, 0), "01");
}

TEST(NewBuildingData, TemplateByLevelClampsToTheLastStage) {
    // With no published configuration the divisor is 0: every level takes the first stage.
    const std::vector<std::string> two = {"a", "b"};
    EXPECT_EQ(NewBuildingData::getByLevel(7, {}, std::string("def")), "def");
    EXPECT_EQ(NewBuildingData::getByLevel(7, {}, std::nullopt), std::nullopt);
    EXPECT_EQ(NewBuildingData::getByLevel(7, two, std::nullopt), "a");

    const NewBuildingData full{"Energy1", {"e_1", "e_2"}};
    EXPECT_EQ(full.getPrefab(1), "e_1");

    const NewBuildingData empty{"Energy9", {}};
    LogCapture log;
    EXPECT_EQ(empty.getPrefab(3), std::nullopt);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"building Energy9 has no view templates"});
}

TEST(BuildingsDB, LookupIgnoresCaseAndFollowsTheListPrecedence) {
    LogCapture log;
    NewBuildings c = NewBuildings::parse(R"({
        "energy": [{"id": "Energy1", "templates": ["energy_a"]}, {"id": "Shared", "templates": ["from_energy"]}],
        "batteries": [{"id": "shared", "templates": ["from_batteries"]}],
        "engineers": [{"id": "Engineers1"}],
        "research": []
    })");
    // An entry without templates is only warned about and stays in the catalogue.
    EXPECT_EQ(log.texts(LogLevel::Warning),
              std::vector<std::string>{"building catalogue entry Engineers1 has no templates"});
    BuildingsDB db(std::move(c));
    EXPECT_EQ(db._FindById("energy1"), nullptr);  // nothing before Init
    db.Init();
    ASSERT_NE(db._FindById("ENERGY1"), nullptr);
    EXPECT_EQ(db._FindById("ENERGY1")->prefabs, std::vector<std::string>{"energy_a"});
    // "Shared" and "shared" are one id to the lookup, and the batteries entry wins over the energy
    // one. Both still count in all(), which makes four.
    EXPECT_EQ(db._FindById("SHARED")->prefabs, std::vector<std::string>{"from_batteries"});
    EXPECT_EQ(db._FindById("Ship1"), nullptr);
    EXPECT_EQ(db.all().size(), 4u);
}

TEST(BuildingsDB, MalformedCataloguesAreRejected) {
    // Each text breaks one rule, from the JSON syntax down to a template path that climbs out of
    // its folder.
    const char* cases[] = {
        "{",
        "[]",
        R"({"ships": []})",
        R"({"energy": {}})",
        R"({"energy": [{"templates": ["a"]}]})",
        R"({"energy": [{"id": "E1", "templates": "a"}]})",
        R"({"energy": [{"id": "E1", "templates": ["../../secret"]}]})",
        R"({"energy": [{"id": "E1", "templates": [3]}]})",
    };
    for (const char* text : cases) EXPECT_THROW(NewBuildings::parse(text), std::runtime_error) << text;
}

}  // namespace
}  // namespace vh
