// Component numbering, lookup tables and matchers of the generated model.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "model/model.h"

namespace vh {
namespace {

// Ties one index constant to the name expected at that place. The table is held by reference, so
// the cases for one context do not each copy it.
struct IndexCase {
    const std::vector<std::string>& names;
    int index;
    const char* name;
};

// The constants and the name tables are separate data that must agree. A component numbered
// differently in the two would be stored under one index and reported under another name.
TEST(ComponentsLookup, ConstantsAgreeWithTheNameTables) {
    // The suffix decides these places: "EnergyBankComponent" < "EnergyComponent", and case is ignored.
    const IndexCase cases[] = {
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::AnyCurrentSkinListener,
         "AnyCurrentSkinListener"},
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::EnergyBank, "EnergyBank"},
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::Energy, "Energy"},
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::EnergyListener,
         "EnergyListener"},
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::Timer, "Timer"},
        {EconomicComponentsLookup::componentNames(), EconomicComponentsLookup::ZEnergyBank, "ZEnergyBank"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::Engineers, "Engineers"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::EngineerSentEvent,
         "EngineerSentEvent"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::Refiller, "Refiller"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::RefillEvent, "RefillEvent"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::Timer, "Timer"},
        {GameComponentsLookup::componentNames(), GameComponentsLookup::WeedTools, "WeedTools"},
        {OtherComponentsLookup::componentNames(), OtherComponentsLookup::GoalCollectScience,
         "GoalCollectScience"},
        {OtherComponentsLookup::componentNames(), OtherComponentsLookup::Goal, "Goal"},
        {OtherComponentsLookup::componentNames(), OtherComponentsLookup::StorePurchasedEvent,
         "StorePurchasedEvent"},
        {InputComponentsLookup::componentNames(), InputComponentsLookup::InputCollectBuildingReward,
         "InputCollectBuildingReward"},
    };
    for (const auto& c : cases) {
        // ASSERT stops the test here, because the next line would read past the end of the table
        // if the index were too large. The name is streamed so that a failure tells which case
        // broke.
        ASSERT_LT(c.index, static_cast<int>(c.names.size())) << c.name;
        EXPECT_EQ(c.names[static_cast<size_t>(c.index)], c.name);
    }
    // The fixed numbers catch a shift that moves constants and tables together, which the loop
    // cannot see. EnergyBank comes just before Energy because, after the shared "Energy", the B of
    // Bank sorts before the C of Component.
    EXPECT_EQ(EconomicComponentsLookup::EnergyBank, 15);
    EXPECT_EQ(EconomicComponentsLookup::Energy, 16);
    EXPECT_EQ(EconomicComponentsLookup::Timer, 35);
    EXPECT_EQ(GameComponentsLookup::Engineers, 38);
    EXPECT_EQ(GameComponentsLookup::Timer, 69);
    // The same rule puts a longer name before a shorter one: GoalBuilding precedes Goal because B
    // sorts before the C of the suffix.
    EXPECT_LT(OtherComponentsLookup::GoalBuilding, OtherComponentsLookup::Goal);
}

// Each context states its size three times, as a constant, a name table and a type table. All
// three are held against one expected number, so a table that gained or lost an entry fails by
// itself. Events covers the empty case with 0.
TEST(ComponentsLookup, TotalsAndTypeTables) {
    struct Case {
        int total;
        size_t names, types;
        int expected;
    };
    const Case cases[] = {
        {EconomicComponentsLookup::TotalComponents, EconomicComponentsLookup::componentNames().size(),
         EconomicComponentsLookup::componentTypes().size(), 41},
        {EventsComponentsLookup::TotalComponents, EventsComponentsLookup::componentNames().size(),
         EventsComponentsLookup::componentTypes().size(), 0},
        {GameComponentsLookup::TotalComponents, GameComponentsLookup::componentNames().size(),
         GameComponentsLookup::componentTypes().size(), 77},
        {InputComponentsLookup::TotalComponents, InputComponentsLookup::componentNames().size(),
         InputComponentsLookup::componentTypes().size(), 23},
        {OtherComponentsLookup::TotalComponents, OtherComponentsLookup::componentNames().size(),
         OtherComponentsLookup::componentTypes().size(), 44},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.total, c.expected);
        // The table sizes are unsigned and the expected total is an int, so the cast keeps the
        // comparison between equal types.
        EXPECT_EQ(c.names, static_cast<size_t>(c.expected));
        EXPECT_EQ(c.types, static_cast<size_t>(c.expected));
    }
    // A shared class sits at its own index in each context.
    EXPECT_EQ(*GameComponentsLookup::componentTypes()[GameComponentsLookup::Timer], typeid(TimerComponent));
    // The table holds pointers to type information, and they are dereferenced to compare the types
    // themselves. The language does not promise that two typeid expressions for one type give the
    // same address.
    EXPECT_EQ(*EconomicComponentsLookup::componentTypes()[EconomicComponentsLookup::Timer],
              typeid(TimerComponent));
    // This class has no Component suffix, so its class name and its name in the lookup table are
    // the same.
    EXPECT_EQ(*OtherComponentsLookup::componentTypes()[OtherComponentsLookup::StorePurchasedEvent],
              typeid(StorePurchasedEvent));
}

TEST(Matchers, CachedPerComponentAndComparedBySets) {
    // Comparing addresses shows that a repeated call returns the same object and does not build a
    // new matcher.
    EXPECT_EQ(&GameMatcher::Position(), &GameMatcher::Position());
    EXPECT_EQ(&OtherMatcher::Goal(), &OtherMatcher::Goal());
    // A matcher for a single component is an all-of matcher holding just that one index.
    EXPECT_EQ(GameMatcher::Position().allOfIndices(), std::vector<int>{GameComponentsLookup::Position});

    const ecs::Matcher a = GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::Cell()});
    // The second matcher is built from plain indices in the opposite order. It must still equal
    // the first, so neither the form of the arguments nor their order counts.
    const ecs::Matcher b = GameMatcher::AllOf({GameComponentsLookup::Cell, GameComponentsLookup::Position});
    EXPECT_EQ(a, b);
    // NoneOf is called on a const matcher, so it yields a result and leaves the original as it
    // was. The text names Cell before Position, although Position was passed first.
    EXPECT_EQ(a.NoneOf({GameMatcher::BuildingLink()}).ToString(),
              "AllOf(Cell, Position).NoneOf(BuildingLink)");
}

// The numeric values depend on declaration order, so inserting an enumerator earlier in the list
// shifts the later ones and breaks these checks.
TEST(Enumerations, DeclarationOrderAndNames) {
    EXPECT_EQ(static_cast<int>(BuyType::Restore), 3);
    EXPECT_EQ(static_cast<int>(RemoveObstacleType::RemoveAll), 3);
    EXPECT_EQ(static_cast<int>(CheatType::Add100Gold), 4);
    // ToString returns a C string, so the text is compared with STREQ; a plain EQ would compare
    // pointers.
    EXPECT_STREQ(ToString(CheatType::AddResourcesx2), "AddResourcesx2");
    EXPECT_STREQ(ToString(static_cast<BuyType>(9)), "");
}

}  // namespace
}  // namespace vh
