/*
 * Tests the path a design document takes from text to published tables. StaticDatabase::build
 * parses a document, derives fields and links, and throws when something cannot be resolved. init
 * picks the stored copy or the packed document, builds it and publishes the result, while
 * replaceData checks a new text by a trial load before storing it. The build tests need no
 * platform content, but the init and replaceData tests share process-wide state: the instance, the
 * published tables and the settings. DestroyList::destroy drops the instance, and without that a
 * further init does nothing.
 */
#include "data/static_database.h"

#include <gtest/gtest.h>

#include "data/loader.h"
#include "design_doc_fixture.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vh {
namespace {

// Holds a single entry, spelled "energy1" in lower case while the fixture's building is "Energy1",
// so a link between them proves that case is ignored. Buildings without an entry, such as Ship1,
// get a null assetsNew.
std::shared_ptr<const BuildingsDB> smallCatalogue() {
    NewBuildings c;
    c.energy.push_back({"energy1", {"e1"}});
    auto db = std::make_shared<BuildingsDB>(std::move(c));
    db->Init();
    return db;
}

std::shared_ptr<DesignData> build(const std::string& doc, bool remote = false) {
    return StaticDatabase::build(doc, remote, smallCatalogue());
}

// The kind and message of the failure to build doc.
std::pair<DataLoadError::Kind, std::string> buildFailure(const std::string& doc) {
    // Only DataLoadError is caught. A NotFoundError passes through and fails the calling test, so
    // missing well-known rows are checked with EXPECT_THROW instead.
    try {
        build(doc);
    } catch (const DataLoadError& e) {
        return {e.kind(), e.what()};
    }
    ADD_FAILURE() << "the document built";
    return {};
}

TEST(StaticDatabaseBuild, DerivedFieldsAndLinks) {
    // Starting from the default tables keeps the document complete, and each test overrides only
    // the tables it is about.
    auto tables = test::defaultTables();
    // Energy2 comes first in the document but costs the most, so document order and cost order
    // differ and the checks below can tell them apart.
    tables["building"] = test::buildingRow("Energy2", "Energy", 2, "40", "") +
                         test::buildingRow("Energy1", "Energy", 1, "10") +
                         test::buildingRow("Ship1", "Ship", 1, "10", "2.5e3") +
                         test::buildingRow("train1", "train", 1, "");
    tables["level"] = test::levelRow("level0", true) + test::levelRow("level1") + test::levelRow("level2");
    // The first upgrade has a blank entry between two commas and a maximum level of -1; the second
    // has an empty cost.
    tables["upgrade"] = test::upgradeRow("u1", "Energy1,,Energy2", "1.5", "2", "100", "-1") +
                        test::upgradeRow("u2", "Energy1", "1.5", "2", "", "5", "lifetime");
    LogCapture log;
    auto data = build(test::designDocument(tables));
    const Table<GBuilding>& b = data->table<GBuilding>();

    // Empty production and cost texts read as zero, and "2.5e3" becomes mantissa 2.5 with exponent
    // 3.
    EXPECT_TRUE(b.get("Energy2").production.isZero());
    EXPECT_TRUE(b.get("train1").cost.isZero());
    EXPECT_TRUE(b.get("Ship1").production.Equals(EngNotation(2.5, 3)));
    EXPECT_EQ(b.get("Ship1").type, BuildingType::Ship);
    EXPECT_EQ(b.get("Ship1").size, Point(1, 1));
    // Sorted by cost, equal costs in document order; the kind's list stays in document order.
    std::vector<std::string> order;
    for (const GBuilding* row : b.items) order.push_back(row->id);
    // The costs are 0, 10, 10 and 40. Energy1 stays ahead of Ship1 only because the sort is
    // stable.
    EXPECT_EQ(order, (std::vector<std::string>{"train1", "Energy1", "Ship1", "Energy2"}));
    const auto& energyKind = data->table<GBuildingType>().get("Energy").buildings;
    EXPECT_EQ(energyKind, (std::vector<GBuilding*>{&b.get("Energy2"), &b.get("Energy1")}));
    // The index is not the row's place in the sorted table, where Energy2 is last at position 3.
    EXPECT_EQ(b.get("Energy2")._indexInArray, 0);
    // The catalogue entry is found ignoring case.
    ASSERT_NE(b.get("Energy1").assetsNew, nullptr);
    EXPECT_EQ(b.get("Energy1").assetsNew->id, "energy1");
    EXPECT_EQ(b.get("Ship1").assetsNew, nullptr);

    const Table<GUpgrade>& u = data->table<GUpgrade>();
    // A maximum level of -1 means no practical limit and is replaced by 999999, so code can
    // compare levels without a special case.
    EXPECT_EQ(u.get("u1").maxLevel, 999999);
    EXPECT_EQ(u.get("u2").type, UpgradeType::Lifetime);
    // Upgrades list their buildings, and build adds the reverse links. The blank entry in u1 adds
    // nothing, and each building's list follows the order of the upgrade rows.
    EXPECT_EQ(b.get("Energy1").upgrades, (std::vector<GUpgrade*>{&u.get("u1"), &u.get("u2")}));
    EXPECT_EQ(b.get("Energy2").upgrades, std::vector<GUpgrade*>{&u.get("u1")});
    EXPECT_TRUE(u.get("u2").cost.isZero());
    // An empty upgrade cost reads as zero with the parser's error line.
    EXPECT_TRUE(log.contains(LogLevel::Error, "parse failed"));

    const Table<GLevel>& levels = data->table<GLevel>();
    EXPECT_EQ(levels.get("level0").prev, nullptr);
    // Levels are chained in row order, and both ends of the chain are null.
    EXPECT_EQ(levels.get("level0").next, &levels.get("level1"));
    EXPECT_EQ(levels.get("level1").prev, &levels.get("level0"));
    EXPECT_EQ(levels.get("level2").next, nullptr);

    const GTutorial& step = data->table<GTutorial>().get("b1");
    EXPECT_EQ(step.mode, "n");
    EXPECT_EQ(step.target, "!cell(1,0)");
    EXPECT_EQ(step.text, "Build <sprite name=\"money\"> here");

    // build appends the origin of the document to the hello text, which lets other tests tell from
    // it which document was loaded.
    EXPECT_EQ(data->global.config->hello, "fixture, embedded7");
    EXPECT_EQ(build(test::designDocument(), true)->global.config->hello, "fixture, remote");
    // build fills the GGlobal shortcuts itself, so callers do not run init0 and init on its
    // result.
    EXPECT_EQ(data->global.refillerBuildingType, &data->table<GBuildingType>().get("Refiller"));
}

TEST(StaticDatabaseBuild, SingleLevelHasNoNeighbours) {
    auto data = build(test::designDocumentWith("level", test::levelRow("level1")));
    EXPECT_EQ(data->table<GLevel>().get("level1").next, nullptr);
    EXPECT_EQ(data->table<GLevel>().get("level1").prev, nullptr);
}

// A pass splits one upgrade step into two smaller ones with the same total effect and cost. It
// takes the square root of both factors and divides the cost by one plus the new cost factor. With
// 4, 4 and 300 the factors become 2 and the cost 300 / 3 = 100; two such steps multiply by 2 * 2 =
// 4 and cost 100 + 200 = 300.
TEST(StaticDatabaseBuild, CostSplitHalvesMultiplicativeSteps) {
    struct Case {
        const char* name;
        const char* mult;
        const char* costModifier;
        int passes;
        float expectMult;
        float expectCostModifier;
        EngNotation expectCost;
        bool expectError;
    };
    // Two passes on 16 go to 4 and then 2, so the cost is divided by 5 and then by 3: 300, 60, 20.
    // A multiplier of 1 marks an additive upgrade and is left alone without an error. Where a
    // factor is negative, the upgrade keeps its values and an error is logged.
    const Case cases[] = {
        {"one pass", "4", "4", 1, 2.0f, 2.0f, EngNotation(100, 0), false},
        {"two passes", "16", "16", 2, 2.0f, 2.0f, EngNotation(300.0 / 5 / 3, 0), false},
        {"additive never split", "1", "4", 3, 1.0f, 4.0f, EngNotation(300, 0), false},
        {"no passes", "4", "4", 0, 4.0f, 4.0f, EngNotation(300, 0), false},
        {"negative factor skipped", "-4", "4", 1, -4.0f, 4.0f, EngNotation(300, 0), true},
        {"cost factor of -1 skipped", "4", "-1", 1, 4.0f, -1.0f, EngNotation(300, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tables = test::defaultTables();
        tables["config"] = test::configRow({{"upgrade_cost_split", std::to_string(c.passes)}});
        tables["upgrade"] = test::upgradeRow("u", "Energy1", c.mult, c.costModifier, "300");
        LogCapture log;
        auto data = build(test::designDocument(tables));
        const GUpgrade& u = data->table<GUpgrade>().get("u");
        EXPECT_FLOAT_EQ(u.modifierMult, c.expectMult);
        EXPECT_FLOAT_EQ(u.costModifier, c.expectCostModifier);
        // Costs are compared as doubles, so the way a number is divided between mantissa and
        // exponent does not matter.
        EXPECT_NEAR(u.cost.toDouble(), c.expectCost.toDouble(), 1e-9);
        // Comparing with the flag also catches an error line in cases that should log none.
        EXPECT_EQ(log.contains(LogLevel::Error, "cost split skipped"), c.expectError);
    }
}

TEST(StaticDatabaseBuild, ResearchDepthAndOwnership) {
    LogCapture log;
    // Each row comes before the one its prev names, so the depth cannot be computed in a single
    // pass from top to bottom that relies on earlier rows being ready. Depth is one more than that
    // of prev: A is 1, B is 2, C is 3. The trailing comma after Energy2 must not cause an error.
    auto data = build(test::designDocumentWith("research", test::researchRow("C", "30", "Energy1", "B") +
                                                               test::researchRow("B", "20", "Energy2,", "A") +
                                                               test::researchRow("A", "10", "Energy1", "")));
    const Table<GResearch>& r = data->table<GResearch>();
    EXPECT_EQ(r.get("C").deep, 3);
    EXPECT_EQ(r.get("B").deep, 2);
    EXPECT_EQ(r.get("A").deep, 1);
    // Research is sorted by cost like buildings, so A with cost 10 leads although it is last in
    // the document.
    EXPECT_EQ(r.items.front()->id, "A");
    // Energy1 is claimed twice: an error line, and the later row in the document wins.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"building Energy1 already has research C"});
    // Ownership follows document order, not the sorted order. C claims Energy1 first and A
    // replaces it; going by cost, C would come last and win.
    EXPECT_EQ(data->table<GBuilding>().get("Energy1").research, &r.get("A"));
    EXPECT_EQ(data->table<GBuilding>().get("Energy2").research, &r.get("B"));
}

TEST(StaticDatabaseBuild, FaultsTheDerivationWouldTripOnFailTheLoad) {
    auto tables = test::defaultTables();
    struct Case {
        const char* name;
        std::string doc;
        DataLoadError::Kind kind;
        std::string message;
    };
    // Link errors name the table, the column and the row, so a faulty document can be corrected
    // from the message alone. A prev of "a" on row "A" is a cycle because ids ignore case. Two
    // billion still fits a 32-bit int, so that case tests the range check and not the number
    // parser; without the check the split loop would run for billions of passes.
    const Case cases[] = {
        {"prev cycle",
         test::designDocumentWith(
             "research", test::researchRow("A", "1", "", "B") + test::researchRow("B", "1", "", "A")),
         DataLoadError::Kind::Invalid, "research prev cycle A"},
        {"prev of itself", test::designDocumentWith("research", test::researchRow("A", "1", "", "a")),
         DataLoadError::Kind::Invalid, "research prev cycle A"},
        {"building without kind",
         test::designDocumentWith("building", test::buildingRow("Energy1", "", 1, "1") +
                                                  test::buildingRow("Energy2", "Energy", 2, "1") +
                                                  test::buildingRow("Ship1", "Ship", 1, "1")),
         DataLoadError::Kind::EmptyLink, "building._type of row 'Energy1': empty link"},
        {"upgrade without type",
         test::designDocumentWith("upgrade", test::upgradeRow("u", "Energy1", "2", "2", "1", "3", "")),
         DataLoadError::Kind::EmptyLink, "upgrade._type of row 'u': empty link"},
        {"research without currency",
         test::designDocumentWith("research", test::researchRow("A", "1", "", "", "")),
         DataLoadError::Kind::EmptyLink, "research.currency of row 'A': empty link"},
        {"cost split of billions of passes",
         test::designDocumentWith("config", test::configRow({{"upgrade_cost_split", "2000000000"}})),
         DataLoadError::Kind::Invalid, "config upgrade_cost_split out of range 2000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [kind, message] = buildFailure(c.doc);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(message, c.message);
    }
    // A missing well-known row is the tables' not-found error.
    tables["building_type"] =
        test::kindRow("Energy", 0) + test::kindRow("Ship", 5) + test::kindRow("train", 8);
    // This is a NotFoundError and not a DataLoadError, so code that handles load failures has to
    // expect both types.
    EXPECT_THROW(build(test::designDocument(tables)), NotFoundError);
}

// The version is the text between the first two ### marks, so "a###2###b###3###" gives 2. Spaces
// around the number are allowed, but "3.0" and an empty text are invalid, and a mark that is never
// closed counts as missing. The value is -1 for missing and invalid markers, and also for a real
// "###-1###", so callers must look at kind to tell them apart.
TEST(StaticDatabase, VersionMarker) {
    using K = VersionMarker::Kind;
    struct Case {
        const char* text;
        K kind;
        int value;
    };
    const Case cases[] = {
        {"<!-- ###3### -->", K::Number, 3}, {"a###2###b###3###", K::Number, 2}, {"### 3 ###", K::Number, 3},
        {"###-1###", K::Number, -1},        {"no marker", K::Missing, -1},      {"###3", K::Missing, -1},
        {"###x###", K::Invalid, -1},        {"######", K::Invalid, -1},         {"###3.0###", K::Invalid, -1},
    };
    for (const Case& c : cases) {
        const VersionMarker m = StaticDatabase::getVersion(c.text);
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.value, c.value) << c.text;
    }
}

// A test platform whose stored copy and packed content the test chooses, with the database and
// the published data reset around it.
class StaticDatabaseInit : public ::testing::Test {
  protected:
    // The reset runs before the test as well as after it, because an instance left over from
    // elsewhere would turn the test's first init into a no-op.
    void SetUp() override { DestroyList::destroy(); }
    void TearDown() override { DestroyList::destroy(); }

    // Packed content under a scratch folder: the real catalogue and the given document.
    void usePacked(const std::string& document) {
        // init finds both the document and the building catalogue through the platform's
        // resources, so the scratch folder needs the two files. The catalogue is copied from the
        // default assets; only the document varies.
        std::filesystem::create_directories(assets_ / "Data");
        test::writeFile(assets_ / "Data/data", document);
        test::writeFile(assets_ / "NewBuildings", test::readFile(defaultAssetsDir() / "NewBuildings"));
        platform().setResources(std::make_shared<Resources>(assets_.path()));
    }
    // Puts the text directly under the settings key that init reads, without the checks of
    // replaceData, so tests can plant copies that replaceData would refuse.
    void store(const std::string& text) {
        platform().settings().SetString(StaticDatabase::contentKey(), text);
    }
    bool stored() const { return platform().settings().HasKey(StaticDatabase::contentKey()); }

    test::PublishedDataGuard guard_;
    ScopedPlatform platform_;
    test::TempDir assets_;
};

TEST_F(StaticDatabaseInit, StoredCopyOutcomes) {
    const std::string good = test::designDocumentWith("config", test::configRow({{"hello", "downloaded"}}));
    std::string wrongVersion = good;
    // Relies on the fixture writing its marker exactly as ###3###, seven characters. If the marker
    // were not found, replace would throw std::out_of_range, so the case cannot silently test an
    // unchanged document.
    wrongVersion.replace(wrongVersion.find("###3###"), 7, "###2###");
    std::string invalidMarker = good;
    invalidMarker.replace(invalidMarker.find("###3###"), 7, "###x###");
    std::string noMarker = good;
    noMarker.replace(noMarker.find("###3###"), 7, "");
    // The marker is right but the elements are never closed, so the copy gets past the version
    // check and fails in the parser.
    const std::string malformed = "<!-- ###3### --><data timestamp=\"1\"><building>";
    auto missingRow = test::defaultTables();
    // This copy has a valid marker and well-formed XML; it fails only when the well-known config
    // row is looked up.
    missingRow["config"] = "";
    const std::string withoutConfig = test::designDocument(missingRow);

    struct Case {
        const char* name;
        std::string stored;
        bool remote;
        bool keptStored;
        std::string logLine;
    };
    // A copy with another version or a bad marker is ignored but stays in the settings, while a
    // copy that passes the marker check and then fails to load is removed, so it is not tried
    // again at the next start.
    const Case cases[] = {
        {"compatible", good, true, true, ""},
        {"wrong version", wrongVersion, false, true, "config version not compatible 2, 3"},
        {"invalid marker", invalidMarker, false, true, "config version marker invalid"},
        {"no marker", noMarker, false, true, "config version not compatible -1, 3"},
        {"malformed", malformed, false, false, "stored design data dropped: malformed xml"},
        {"missing config row", withoutConfig, false, false, "not found element in GConfig value"},
    };
    usePacked(test::designDocument());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own reset, since init returns early while an instance exists.
        DestroyList::destroy();
        store(c.stored);
        LogCapture log;
        const auto result = StaticDatabase::init();
        // A bad stored copy does not make init fail: the packed document is used in its place.
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.remote, c.remote);
        ASSERT_NE(StaticDatabase::instance(), nullptr);
        // The hello text shows which document won: the stored copy says "downloaded" and the
        // packed one "fixture".
        EXPECT_EQ(GGlobal::config->hello, c.remote ? "downloaded, remote" : "fixture, embedded7");
        EXPECT_EQ(&GConfig::get("value"), GGlobal::config);
        EXPECT_EQ(GGlobal::trainBuildingType, &GBuildingType::get("train"));
        EXPECT_EQ(stored(), c.keptStored);
        if (!c.logLine.empty()) {
            // Incompatible copies are a warning; a copy that fails to load is an error.
            EXPECT_TRUE(log.contains(c.keptStored ? LogLevel::Warning : LogLevel::Error, c.logLine))
                << c.logLine;
        }
        EXPECT_TRUE(log.contains(LogLevel::Info, "Loading Data/data done"));
    }
}

TEST_F(StaticDatabaseInit, SecondInitDoesNothingAndResetReloads) {
    usePacked(test::designDocument());
    // Other code may have registered resets already, so the tests compare against this count
    // instead of a fixed number.
    const size_t resetsBefore = DestroyList::count();
    ASSERT_TRUE(StaticDatabase::init().ok);
    StaticDatabase* first = StaticDatabase::instance();
    DesignData* data = DesignData::current();
    // The first successful init registers one reset, and a repeated call must not add another.
    EXPECT_EQ(DestroyList::count(), resetsBefore + 1);

    EXPECT_TRUE(StaticDatabase::init().ok);
    EXPECT_EQ(StaticDatabase::instance(), first);
    EXPECT_EQ(DesignData::current(), data);
    EXPECT_EQ(DestroyList::count(), resetsBefore + 1);

    DestroyList::destroy();
    EXPECT_EQ(StaticDatabase::instance(), nullptr);
    // The tables stay until the next init replaces them.
    EXPECT_EQ(DesignData::current(), data);
    ASSERT_TRUE(StaticDatabase::init().ok);
    // The old tables stay published while the new ones are built, so the two cannot share an
    // address and the comparison is reliable.
    EXPECT_NE(DesignData::current(), data);
}

TEST_F(StaticDatabaseInit, BrokenPackedDocumentIsReportedAndPublishesNothing) {
    // This test publishes tables of its own before calling init.
    test::PublishedDataGuard keep;
    GLoader earlier;
    earlier.load(test::designDocument());
    // Publishes the tables without filling the GGlobal shortcuts, which is enough here because
    // only the pointer is compared.
    earlier.assignStaticInstances();
    DesignData* before = DesignData::current();

    // With no stored copy and a packed document that has a research cycle, init has nothing left
    // to fall back on and must return the error.
    usePacked(test::designDocumentWith("research", test::researchRow("A", "1", "", "a")));
    const size_t resetsBefore = DestroyList::count();
    LogCapture log;
    const auto result = StaticDatabase::init();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "research prev cycle A");
    EXPECT_TRUE(log.contains(LogLevel::Error, "design data failed to load: research prev cycle A"));
    EXPECT_EQ(StaticDatabase::instance(), nullptr);
    // A failed init changes nothing: the earlier tables stay published, no instance appears and no
    // reset is registered, so a later init can try again.
    EXPECT_EQ(DesignData::current(), before);
    EXPECT_EQ(DestroyList::count(), resetsBefore);

    // Missing packed content is reported the same way.
    platform().setResources(std::make_shared<Resources>(assets_.path() / "nowhere"));
    EXPECT_FALSE(StaticDatabase::init().ok);
}

TEST_F(StaticDatabaseInit, ReplaceDataStoresOnlyWhatLoads) {
    usePacked(test::designDocument());
    using O = StaticDatabase::ReplaceOutcome;
    const std::string good = test::designDocument();
    struct Case {
        const char* name;
        std::string text;
        O outcome;
        int version;
    };
    // The marker is checked before the document is parsed: the text with version 2 has no elements
    // at all and still reports WrongVersion. The version field carries the number found, or -1
    // where none could be read. Only texts with the right marker reach the trial load.
    const Case cases[] = {
        {"no marker", "<data timestamp=\"1\"/>", O::NoMarker, -1},
        {"wrong version", "<!-- ###2### -->", O::WrongVersion, 2},
        {"invalid marker", "<!-- ###abc### -->", O::InvalidMarker, -1},
        {"marker but broken", "<!-- ###3### --><data timestamp=\"1\">", O::FailedLoad, 3},
        {"marker but a prev cycle",
         test::designDocumentWith("research", test::researchRow("A", "1", "", "a")), O::FailedLoad, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto result = StaticDatabase::replaceData(c.text);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.version, c.version);
        EXPECT_FALSE(stored());
        // Only a failed trial load is logged as an error; texts refused for their marker are
        // reported through the outcome alone.
        EXPECT_EQ(log.contains(LogLevel::Error, "replaceData rejected"), c.outcome == O::FailedLoad);
    }
    DesignData* published = DesignData::current();
    LogCapture log;
    const auto result = StaticDatabase::replaceData(good);
    EXPECT_EQ(result.outcome, O::Stored);
    // The text is stored unchanged, marker included, so init can check the version again when it
    // reads the copy.
    EXPECT_EQ(platform().settings().GetString(StaticDatabase::contentKey()), good);
    EXPECT_TRUE(log.contains(LogLevel::Info, "replaceData"));
    // A trial load publishes nothing; the copy takes effect at the next init.
    EXPECT_EQ(DesignData::current(), published);
    // No reset is needed before this init: replaceData creates no instance, so init runs in full
    // and picks up the stored copy.
    ASSERT_TRUE(StaticDatabase::init().ok);
    EXPECT_TRUE(StaticDatabase::instance()->remote());
}

}  // namespace
}  // namespace vh
