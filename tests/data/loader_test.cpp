/*
 * Checks the loader that turns the XML design document into typed tables: the conversions from
 * text, the binding of references between rows, and errors that carry a kind and a message naming
 * what failed. Tests that need a document mostly start from the fixture's default tables, change
 * one part, and inspect the DesignData that loadDoc returns or the error that loadFailure catches.
 * Loading and publishing are separate steps, so only the test that calls assignStaticInstances
 * touches the published tables and needs a guard. A load that throws leaves the tables loaded
 * earlier as they were.
 */
#include "data/loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "design_doc_fixture.h"

namespace vh {
namespace {

using test::designDocument;
using test::designDocumentWith;
using Kind = DataLoadError::Kind;

// The loader dies on return and the shared pointer keeps the tables alive, so callers must hold
// the result for as long as they use rows from it.
std::shared_ptr<DesignData> loadDoc(const std::string& doc) {
    GLoader loader;
    loader.load(doc);
    return loader.data();
}

// The kind and message of the failure of loading doc, or none when it loads.
std::optional<std::pair<Kind, std::string>> loadFailure(const std::string& doc) {
    // Only DataLoadError becomes a value. Another exception type, such as a bare ConversionError,
    // would escape and fail the test, so this also checks that the loader wraps conversion
    // failures.
    try {
        loadDoc(doc);
    } catch (const DataLoadError& e) {
        return std::make_pair(e.kind(), std::string(e.what()));
    }
    return std::nullopt;
}

TEST(LoaderConversions, IntAcceptsBlanksAndOneSignOnly) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // No expected value means that ConversionError must be thrown. Empty text is 0, yet a lone
    // blank throws because no digits are left. The lowest int is written as a subtraction because
    // 2147483648 is too large for an int before the minus applies.
    const Case cases[] = {
        {"", 0},
        {" 7 ", 7},
        {"-12", -12},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"7.0", {}},
        {"1,000", {}},
        {"3000000000", {}},
        {"2147483648", {}},
        {"--1", {}},
        {"+", {}},
        {" ", {}},
        {"1e3", {}},
        {"0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected) {
            EXPECT_EQ(GLoader::fnString2int(c.text), *c.expected);
        } else {
            EXPECT_THROW(GLoader::fnString2int(c.text), ConversionError);
        }
    }
    // The 64-bit conversion keeps its own limits: the lowest value passes, and one more than the
    // highest, 9223372036854775807, throws.
    EXPECT_EQ(GLoader::fnString2long("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(GLoader::fnString2long("9223372036854775808"), ConversionError);
}

TEST(LoaderConversions, FloatTakesCommaAsGroupSeparator) {
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // Commas between digits are dropped, so 1,5 is 15 and 1,000.25 is 1000.25, but a leading comma
    // is refused. A value too small for a float becomes 0 (1e-50), while one beyond the largest
    // float, about 3.4e38, throws instead of turning into infinity.
    const Case cases[] = {
        {"", 0.0f},         {"1,5", 15.0f},  {"1,000.25", 1000.25f},
        {"-2.5e1", -25.0f}, {" 0.1 ", 0.1f}, {"+3", 3.0f},
        {".5", 0.5f},       {"5.", 5.0f},    {"1e-50", 0.0f},
        {"nan", {}},        {"inf", {}},     {"Infinity", {}},
        {"1e39", {}},       {"1.5.2", {}},   {",5", {}},
        {"1e", {}},         {"abc", {}},     {"1 5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected) {
            // Values such as 0.1 have no exact float form, so the comparison allows a few units in
            // the last place.
            EXPECT_FLOAT_EQ(GLoader::fnString2float(c.text), *c.expected);
        } else {
            EXPECT_THROW(GLoader::fnString2float(c.text), ConversionError);
        }
    }
}

TEST(LoaderConversions, BoolIsTrueOnlyForYesTrueAndExactlyOne) {
    // Unrecognised text gives false here and does not throw. The words ignore case, but blanks are
    // not trimmed as they are for numbers, so " 1" and "true " are false.
    for (const char* t : {"true", "TRUE", "Yes", "yes", "1"}) EXPECT_TRUE(GLoader::fnString2bool(t)) << t;
    for (const char* t : {"", "y", "on", "0", " 1", "1 ", "true ", "2"})
        EXPECT_FALSE(GLoader::fnString2bool(t)) << t;
}

TEST(Loader, ListsKeepEmptyEntriesAndTrimItems) {
    auto data =
        loadDoc(designDocumentWith("level", test::levelRow("level1", false, "Energy1, ship1,,ENERGY2,")));
    const GLevel& level = data->table<GLevel>().get("level1");
    const Table<GBuilding>& b = data->table<GBuilding>();
    // The text splits at its commas into five fields: Energy1, ship1 with a blank before it, an
    // empty one, ENERGY2, and an empty one after the last comma. Empty fields become null so that
    // later entries keep their positions.
    const std::vector<GBuilding*> expected = {&b.get("Energy1"), &b.get("Ship1"), nullptr, &b.get("Energy2"),
                                              nullptr};
    EXPECT_EQ(level.rewards, expected);
    EXPECT_EQ(data->table<GConfig>().get("value").wagonLevels, (std::vector<int>{3, 6, 10}));
    EXPECT_EQ(data->table<GConfig>().get("value").languages, (std::vector<std::string>{"en", "ru"}));
}

TEST(Loader, SingleReferenceIsNotTrimmed) {
    auto tables = test::defaultTables();
    // The blank before Energy stays part of the key, whereas a list entry would lose it. The
    // message shows ' energy' because the key is lower-cased before the lookup.
    tables["building"] = test::buildingRow("Energy1", " Energy", 1, "10");
    const auto failure = loadFailure(designDocument(tables));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->first, Kind::UnknownReference);
    EXPECT_NE(failure->second.find("' energy'"), std::string::npos) << failure->second;
    EXPECT_NE(failure->second.find("building._type of row 'Energy1'"), std::string::npos) << failure->second;
}

TEST(Loader, ReferencesResolveToLaterRowsAndTables) {
    auto data = loadDoc(designDocumentWith(
        "research", test::researchRow("B", "10", "", "c") + test::researchRow("C", "5", "Energy2", "")));
    const Table<GResearch>& r = data->table<GResearch>();
    // Row B names C before C has been read, so references can only be bound once the rows exist.
    // Writing it as a lower-case c also shows that case is ignored.
    EXPECT_EQ(r.get("B").prev, &r.get("C"));
    EXPECT_EQ(r.get("C").buildings, std::vector<GBuilding*>{&data->table<GBuilding>().get("Energy2")});
    // References are pointers to the rows held by the same DesignData, so addresses are compared
    // and not contents.
    EXPECT_EQ(r.get("C").currency, &data->table<GCurrency>().get("science"));
    EXPECT_EQ(data->table<GGoal>().get("g1").level, &data->table<GLevel>().get("level1"));
}

TEST(Loader, ContainerPlacementDoesNotMatter) {
    // Reverse order, one level deeper, with text and comments between the rows.
    std::string nested = "<?xml version=\"1.0\"?><root timestamp=\"-5\"><group>";
    const auto tables = test::defaultTables();
    // Text and a comment come ahead of the rows in each container, so the loader has to skip nodes
    // that are not elements.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        nested += "<" + it->first + ">text<!-- note -->" + it->second + "</" + it->first + ">";
    nested += "</group></root>";

    GLoader loader;
    loader.load(nested);
    // The timestamp is read from the root element and may be negative.
    EXPECT_EQ(loader.timestamp, -5);
    auto plain = loadDoc(designDocument());
    auto deep = loader.data();
    ASSERT_EQ(deep->table<GBuilding>().items.size(), plain->table<GBuilding>().items.size());
    for (size_t i = 0; i < plain->table<GBuilding>().items.size(); ++i)
        EXPECT_EQ(deep->table<GBuilding>().items[i]->id, plain->table<GBuilding>().items[i]->id);
    // Fixed values from the default tables, so that two equally empty results could not pass the
    // comparison above.
    EXPECT_EQ(deep->table<GBuildingType>().items.size(), 10u);
    EXPECT_EQ(deep->table<GTutorial>().get("b1").target, "!CELL(1,0)");
}

// Containers are searched by element name at any depth, and the first match in document order
// wins. The row called tutorial is found before the real tutorial container, and having no rows
// inside, it gives an empty table. The building table ignores the element name of its rows, so
// Energy9 is still stored.
TEST(Loader, RowNamedLikeALaterContainerHidesIt) {
    // The building container comes first; one of its rows is an element named "tutorial".
    auto tables = test::defaultTables();
    std::string row = test::buildingRow("Energy9", "Energy", 9, "1");
    // Replaces the three letters after the opening bracket, so <row becomes <tutorial. The row
    // must close itself, since a separate closing tag would no longer match.
    row.replace(1, 3, "tutorial");
    tables["building"] += row;
    auto data = loadDoc(designDocument(tables));
    EXPECT_TRUE(data->table<GTutorial>().items.empty());
    EXPECT_NE(data->table<GBuilding>().find("Energy9"), nullptr);
}

TEST(Loader, EmptyAndDuplicateIds) {
    // Ten default rows are followed by one with an empty id at index 10 and a second ship at index
    // 11.
    auto data =
        loadDoc(designDocumentWith("building_type", test::defaultTables()["building_type"] +
                                                        test::kindRow("", 3) + test::kindRow("ship", 55)));
    const Table<GBuildingType>& kinds = data->table<GBuildingType>();
    // Both spellings of the duplicate stay in the list; the later one is found in any case.
    EXPECT_EQ(kinds.items.size(), 12u);
    EXPECT_EQ(kinds.get("SHIP").value, 55);
    // References from other tables go through the same index as get, so Ship1 is bound to the
    // later ship row with value 55.
    EXPECT_EQ(data->table<GBuilding>().get("Ship1")._type->value, 55);
    // The row with the empty id is stored and never found.
    EXPECT_EQ(kinds.items[10]->id, "");
    EXPECT_EQ(kinds.items[10]->ToString(), "");
    EXPECT_EQ(kinds.find(""), nullptr);
    // The index is the position in items and also counts rows that no lookup finds.
    EXPECT_EQ(kinds.items[10]->_indexInArray, 10);
}

TEST(Loader, EveryFailureNamesWhatFailed) {
    auto withConfig = [](const std::map<std::string, std::string>& o) {
        return designDocumentWith("config", test::configRow(o));
    };
    // Erasing the entry removes the container element itself, unlike a table that is merely empty.
    auto without = [](const std::string& container) {
        auto tables = test::defaultTables();
        tables.erase(container);
        return designDocument(tables);
    };
    struct Case {
        const char* name;
        std::string doc;
        Kind kind;
        std::string fragment;
    };
    // An empty timestamp is an error although an empty int converts to 0. A row without an id can
    // only be named by its number, counted from 0. The value <absent> leaves the attribute out of
    // the config row. Unknown references are quoted in lower case, so LEVEL9 appears as 'level9'.
    const Case cases[] = {
        {"truncated xml", designDocument().substr(0, 200), Kind::MalformedXml, "at offset"},
        {"not xml", "just text", Kind::MalformedXml, "malformed xml"},
        {"no timestamp", designDocument(test::defaultTables(), "stamp=\"1\""), Kind::Timestamp,
         "missing timestamp"},
        {"empty timestamp", designDocument(test::defaultTables(), "timestamp=\"\""), Kind::Timestamp,
         "bad timestamp ''"},
        {"timestamp overflow", designDocument(test::defaultTables(), "timestamp=\"99999999999999999999\""),
         Kind::Timestamp, "bad timestamp"},
        {"no station container", without("station"), Kind::MissingContainer, "missing container station"},
        {"empty table is fine but a missing one is not", without("modifier_type"), Kind::MissingContainer,
         "missing container modifier_type"},
        {"missing attribute", withConfig({{"obstacle_tools", "<absent>"}}), Kind::MissingAttribute,
         "config.obstacle_tools of row 'value': missing attribute"},
        {"row without id", designDocumentWith("currency", "<row money=\"\" science=\"\" energy=\"\"/>"),
         Kind::MissingAttribute, "currency.id of row #0"},
        {"bad int", withConfig({{"initial_gold", "7.0"}}), Kind::BadNumber,
         "config.initial_gold of row 'value': bad int '7.0'"},
        {"non-finite float", withConfig({{"neib_effect", "nan"}}), Kind::BadNumber, "config.neib_effect"},
        {"bad int in a list", withConfig({{"wagon_levels", "3,x"}}), Kind::BadNumber, "config.wagon_levels"},
        {"unknown reference",
         designDocumentWith("goal", "<row id=\"g\" level=\"LEVEL9\" type=\"\" count=\"\" value=\"\"/>"),
         Kind::UnknownReference, "'level9'"},
        {"unknown list entry", designDocumentWith("level", test::levelRow("level1", false, "Energy1,Nope")),
         Kind::UnknownReference, "'nope'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = loadFailure(c.doc);
        // ASSERT ends the test here because the next lines dereference the result.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->first, c.kind);
        EXPECT_NE(failure->second.find(c.fragment), std::string::npos) << failure->second;
    }
}

// Removes one column at a time from the first row of each container, and expects the load to fail
// with an error naming exactly that container, column and row.
TEST(Loader, EveryColumnOfEveryTableIsRequired) {
    // The fixture's rows carry exactly the columns of their tables; the two tables the game never
    // reads get a row here so that their columns are checked too.
    auto tables = test::defaultTables();
    tables["modifier_type"] = "<row id=\"m\" multiply=\"\" add=\"\"/>";
    tables["reward_type"] = "<row id=\"r\" value=\"\"/>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(designDocument(tables).c_str()));
    int containers = 0;
    for (const pugi::xml_node& container : doc.document_element().children()) {
        ++containers;
        const pugi::xml_node row = container.first_child();
        // A container without a row would leave its columns unchecked, so it counts as a failure.
        ASSERT_TRUE(row) << container.name();
        for (const pugi::xml_attribute& column : row.attributes()) {
            const std::string name = column.name();
            // A missing id is reported by row number and not by id, so it does not fit the message
            // expected below.
            if (name == "id") continue;
            pugi::xml_document without;
            // The removal is made in a fresh copy, so the column removed in one pass is back in
            // the next and each document lacks a single column.
            without.reset(doc);
            without.document_element().child(container.name()).first_child().remove_attribute(name.c_str());
            std::ostringstream text;
            without.save(text);
            const auto failure = loadFailure(text.str());
            ASSERT_TRUE(failure) << container.name() << "." << name;
            EXPECT_EQ(failure->first, Kind::MissingAttribute);
            EXPECT_EQ(failure->second, std::string(container.name()) + "." + name + " of row '" +
                                           row.attribute("id").value() + "': missing attribute");
        }
    }
    // Makes sure that the loop really visited the tables and did not pass over an empty document.
    EXPECT_EQ(containers, 15);
}

TEST(Loader, FailedLoadPublishesNothing) {
    test::PublishedDataGuard guard;
    GLoader first;
    first.load(designDocument());
    first.assignStaticInstances();
    // A raw pointer is enough for comparing, because first stays alive to the end and still holds
    // these tables.
    DesignData* published = DesignData::current();

    GLoader second;
    EXPECT_THROW(second.load(designDocumentWith("building", test::buildingRow("X1", "Nope", 1, "1"))),
                 DataLoadError);
    // Called after the failed load on purpose: a loader without tables must leave the published
    // ones alone.
    second.assignStaticInstances();
    EXPECT_EQ(DesignData::current(), published);
    // The default table has four buildings and the failed document has one, so a partial takeover
    // would show here.
    EXPECT_EQ(GBuilding::items().size(), 4u);

    // A loader that fails on its second document keeps the tables of its first.
    EXPECT_THROW(first.load("<broken"), DataLoadError);
    EXPECT_EQ(first.data().get(), published);
}

TEST(Loader, PresetRowOverridesNonEmptyValues) {
    auto tables = test::defaultTables();
    tables["building"] = test::buildingRow("Energy1", "Energy", 1, "10") +
                         test::buildingRow("Energy2", "Energy", 2, "40") +
                         "<row id=\"Energy2#hard\" _type=\"\" tier=\"\" base_warehouse=\"\" base_cost=\"80\" "
                         "value=\"\" lifetime=\"\" base_production=\"\" size_x=\"\" size_y=\"\"/>" +
                         test::buildingRow("Ship1", "Ship", 1, "25");
    GLoader loader;
    loader.load(designDocument(tables), std::string("hard"));
    const Table<GBuilding>& b = loader.data()->table<GBuilding>();
    EXPECT_EQ(b.get("Energy2").baseCost, "80");
    EXPECT_EQ(b.get("Energy2").tier, 2);  // empty values of the preset row keep the row's own
    // Energy1 has no row for the preset and keeps its own cost.
    EXPECT_EQ(b.get("Energy1").baseCost, "10");

    // Without a preset, the same document must leave Energy2 at 40.
    GLoader plain;
    plain.load(designDocument(tables));
    EXPECT_EQ(plain.data()->table<GBuilding>().get("Energy2").baseCost, "40");
}

TEST(Loader, NamedAttributesByPrefix) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r a.x=\"1\" a.y=\"2\" ab.z=\"3\" a=\"4\"/>"));
    // The prefix must be followed directly by a dot, and both are cut from the key, so a.x becomes
    // x. That leaves out ab.z, and also the plain a.
    const auto named = GLoader::utilParse_Named(doc.first_child(), "a");
    EXPECT_EQ(named, (std::map<std::string, std::string>{{"x", "1"}, {"y", "2"}}));
}

TEST(Loader, ByteOrderMarkAndUtf8Text) {
    // The first three bytes are the UTF-8 byte order mark, which must not count as text before the
    // XML declaration. The Cyrillic text has to come back unchanged.
    const std::string doc =
        "\xEF\xBB\xBF" + designDocumentWith("tutorial", test::tutorialRow("b1", "begin", "n", "", "Стройте"));
    auto data = loadDoc(doc);
    EXPECT_EQ(data->table<GTutorial>().get("b1").text, "Стройте");
}

}  // namespace
}  // namespace vh
