/*
 * Checks the table of localized texts: how GDLoader reads it, how lookups pick a column and mark
 * missing keys, and how loadTable chooses between an override in the settings and the packed
 * Data/local file. The published table and the current language are shared by the whole process,
 * so the fixture saves both and puts them back. Its publish method installs a table straight from
 * text, while packed only writes a file that loadTable or init must then read. After a failed load
 * the earlier table must still answer lookups.
 */
#include "data/localization.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/loader.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "values/utils.h"

namespace vh {
namespace {

// A row with every column; de carries its own text so that a test can tell columns apart.
std::string row(const std::string& id, const std::string& en, const std::string& ru) {
    // The arguments go in without XML escaping, so they must not contain quotes or markup. Unused
    // columns are written as empty because leaving one out makes the load fail.
    return "<row id=\"" + id + "\" en=\"" + en + "\" ru=\"" + ru + "\" de=\"de:" + id +
           "\" pt=\"\" pt_br=\"\" es=\"\" es_mx=\"\" fr=\"\"/>";
}

// The container name Item is case sensitive, and the loader requires both it and the timestamp.
std::string document(const std::string& rows, const std::string& timestamp = "1700000000") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<local timestamp=\"" + timestamp + "\"><Item>" +
           rows + "</Item></local>";
}

// Restores the published table and the language that a test replaces.
class LocalizationTest : public ::testing::Test {
  protected:
    // The body runs before the members are destroyed, so both saved values are still there to hand
    // back.
    ~LocalizationTest() override {
        publishLocalTable(savedTable_);
        Localization::setLanguage(savedLanguage_);
    }

    // If load throws, the exception leaves before assignStaticInstances and the earlier table
    // stays published.
    void publish(const std::string& doc) {
        GDLoader loader;
        loader.load(doc);
        loader.assignStaticInstances();
    }

    // Packed content from a folder of the test's own.
    void packed(const std::string& doc) {
        // Does nothing when the folder already exists, so a test may call packed more than once.
        std::filesystem::create_directories(dir_ / "Data");
        test::writeFile(dir_ / "Data/local", doc);
        platform().setResources(std::make_shared<Resources>(dir_.path()));
    }

    ScopedPlatform platform_;
    test::TempDir dir_;

  private:
    // Both values are read while the fixture is constructed, before a test body can replace them.
    // The cast removes const from the published pointer so that it can be stored and published
    // again.
    std::shared_ptr<LocalTable> savedTable_ = std::const_pointer_cast<LocalTable>(publishedLocalTable());
    std::string savedLanguage_ = Localization::language();
};

// Keys ignore case, but the language does not: RU, de and an empty language all give the English
// column. An absent key comes back as $'key' in the caller's spelling, and an empty key gives
// empty text.
TEST_F(LocalizationTest, LookupPicksRussianOnlyForExactlyRu) {
    publish(document(row("Menu.Play", "Play", "Играть") + row("Empty.Ru", "Only English", "")));
    struct Case {
        const char* key;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"menu.play", "ru", "Играть"},
        {"MENU.PLAY", "ru", "Играть"},
        {"menu.play", "en", "Play"},
        {"menu.play", "de", "Play"},
        {"menu.play", "RU", "Play"},
        {"menu.play", "", "Play"},
        // No fallback between the two columns.
        {"Empty.Ru", "ru", ""},
        {"Absent.Key", "ru", "$'Absent.Key'"},
        {"Absent.Key", "en", "$'Absent.Key'"},
        {"", "ru", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::Localize(c.key, c.lang), c.expected) << c.key << " / " << c.lang;

    // These calls take no language and use the one set last. With fr they return the English text
    // although the table has an fr column.
    Localization::setLanguage("ru");
    EXPECT_EQ(Localization::localized("Menu.Play"), "Играть");
    Localization::setLanguage("fr");
    EXPECT_EQ(Localization::get("Menu.Play"), "Play");
}

TEST_F(LocalizationTest, EmptyKeyAndMissingFormWithoutATable) {
    // With no table at all, lookups must answer as for an absent key and write nothing to the log.
    publishLocalTable(nullptr);
    LogCapture log;
    EXPECT_EQ(Localization::Localize("", "ru"), "");
    EXPECT_EQ(Localization::Localize("store.WatchAD", "en"), "$'store.WatchAD'");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LocalizationTest, KeysDifferingInCaseLaterRowWins) {
    publish(document(row("ship1", "first", "первый") + row("Ship1", "second", "второй")));
    EXPECT_EQ(Localization::Localize("SHIP1", "en"), "second");
    // Both rows stay in the list in document order; only the lookup, which ignores case, prefers
    // the later one.
    ASSERT_EQ(GDItem::items().size(), 2u);
    EXPECT_EQ(GDItem::items()[0]->id, "ship1");
    EXPECT_EQ(GDItem::get("sHiP1").ToString(), "Ship1");
    // The default passed in is the first row, which a lookup of ship1 cannot return here, so the
    // result can only be the default.
    EXPECT_EQ(GDItem::getOrDefault("", GDItem::items()[0]), GDItem::items()[0]);
    // An unknown key throws in get, whereas Localize answers it with a marker.
    EXPECT_THROW(GDItem::get("nothing"), NotFoundError);
}

TEST_F(LocalizationTest, FallbackAndReplace) {
    publish(document(row("store.boost", "Boost", "Ускорение") +
                     row("store.dollar", "$5 pack", "Набор за $5") + row("store.gold_1", "Gold", "Золото") +
                     row("Income", "{value} and {value}, not {VALUE}", "")));
    Localization::setLanguage("en");
    EXPECT_EQ(Localization::localizedWithFallback("store.boost", "store.gold_1"), "Boost");
    // The key store.gold is absent, so the first lookup yields a marker and the second key is
    // used.
    EXPECT_EQ(Localization::localizedWithFallback("store.gold", "store.gold_1"), "Gold");
    // A real text that begins with "$" is taken for a missing one.
    EXPECT_EQ(Localization::localizedWithFallback("store.dollar", "store.gold_1"), "Gold");
    // When both keys are absent, the marker names the second one.
    EXPECT_EQ(Localization::localizedWithFallback("store.none", "store.none2"), "$'store.none2'");

    // Both occurrences are replaced, and the match is case sensitive, so {VALUE} stays.
    EXPECT_EQ(Localization::LocalizeAndReplace("income", "{value}", "x2"), "x2 and x2, not {VALUE}");
    // An empty string would match at every position, so an empty pattern must mean that nothing is
    // replaced.
    EXPECT_EQ(Localization::LocalizeAndReplace("income", "", "x2"), "{value} and {value}, not {VALUE}");
    // The replacement contains the pattern, so the search has to go on behind the inserted text;
    // starting again from the front would never end.
    EXPECT_EQ(Localization::LocalizeAndReplace("income", "{value}", "{value}{value}"),
              "{value}{value} and {value}{value}, not {VALUE}");
    EXPECT_EQ(Localization::PlusPercent(15), "+15%");
}

TEST(GDLoaderTest, ReadsEveryColumnAndTheTimestamp) {
    GDLoader loader;
    // Item lies one level deeper, holds a comment, and has rows named a and b, so none of these
    // may affect reading.
    loader.load(
        "<r timestamp=\"-5\"><wrapper><Item><!-- c --><a id=\"k\" en=\"E\" ru=\"R\" de=\"D\" pt=\"P\" "
        "pt_br=\"PB\" es=\"S\" es_mx=\"SM\" fr=\"F\"/><b id=\"k2\" en=\"\" ru=\"\" de=\"\" pt=\"\" "
        "pt_br=\"\" "
        "es=\"\" es_mx=\"\" fr=\"\"/></Item></wrapper></r>");
    EXPECT_EQ(loader.timestamp, -5);
    ASSERT_EQ(loader.listGDItem().size(), 2u);
    const GDItem& k = *loader.listGDItem()[0];
    // The columns hold different values, so swapping two of them would change the joined text.
    EXPECT_EQ(k.en + k.ru + k.de + k.pt + k.ptBr + k.es + k.esMx + k.fr, "ERDPPBSSMF");
    EXPECT_EQ(loader.listGDItem()[1]->_indexInArray, 1);
    // This lookup uses the loader's own rows and works before anything is published. An empty key
    // gives null, and an unknown one throws.
    EXPECT_EQ(loader.fnString2GDItem("K2"), loader.listGDItem()[1]);
    EXPECT_EQ(loader.fnString2GDItem(""), nullptr);
    EXPECT_THROW(loader.fnString2GDItem("k3"), ConversionError);
}

TEST_F(LocalizationTest, LoadFaultsAreNamedAndPublishNothing) {
    publish(document(row("kept", "still here", "")));
    // The lower-case item does not count as the container. A row without an id is named by its
    // number even though it also lacks other columns, so the id is checked first. The last row
    // lacks only fr, which shows that columns never displayed are required too.
    struct Case {
        std::string doc;
        DataLoadError::Kind kind;
        const char* fragment;
    } cases[] = {
        {"<local timestamp=\"1\"><Item>", DataLoadError::Kind::MalformedXml, "malformed xml"},
        {"<local><Item/></local>", DataLoadError::Kind::Timestamp, "missing timestamp"},
        {"<local timestamp=\"soon\"><Item/></local>", DataLoadError::Kind::Timestamp, "bad timestamp 'soon'"},
        {"<local timestamp=\"1\"><item/></local>", DataLoadError::Kind::MissingContainer,
         "missing container Item"},
        {document("<row en=\"\" ru=\"\"/>"), DataLoadError::Kind::MissingAttribute, "Item.id of row #0"},
        {document(row("a", "", "") +
                  "<row id=\"Menu.Play\" en=\"\" ru=\"\" de=\"\" pt=\"\" pt_br=\"\" es=\"\" es_mx=\"\"/>"),
         DataLoadError::Kind::MissingAttribute, "Item.fr of row 'Menu.Play'"},
    };
    for (const Case& c : cases) {
        GDLoader loader;
        try {
            loader.load(c.doc);
            // Records a failure when the document loads after all; without it, such a case could
            // pass unnoticed.
            ADD_FAILURE() << "loaded: " << c.doc;
        } catch (const DataLoadError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.doc;
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // Called although the load failed: a loader without a table must not replace the published
        // one, which the lookup then confirms.
        loader.assignStaticInstances();
        EXPECT_EQ(Localization::Localize("kept", "en"), "still here") << c.doc;
    }
}

// A name in square brackets becomes a sprite tag in en and ru, the two columns that lookups
// return, and stays as written in de and fr. Blanks inside the brackets are ignored, and an
// opening bracket with no closing one remains plain text.
TEST_F(LocalizationTest, LoadTablePreparesSpriteMarkersInShownColumnsOnly) {
    packed(
        document("<row id=\"cost\" en=\"Cost [money] 5\" ru=\"Цена [ money ] 5 [\" de=\"[money]\" pt=\"\" "
                 "pt_br=\"\" es=\"\" es_mx=\"\" fr=\"[money]\"/>"));
    LogCapture log;
    const Localization::LoadResult result = Localization::loadTable();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.fromOverride);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Loading Data/local"));
    // Reads through the published table, so this also shows that loadTable has published its
    // result.
    const GDItem& cost = GDItem::get("cost");
    EXPECT_EQ(cost.en, "Cost " + Utils::createTMPSprite("money") + " 5");
    EXPECT_EQ(cost.ru, "Цена " + Utils::createTMPSprite("money") + " 5 [");
    EXPECT_EQ(cost.de, "[money]");
    EXPECT_EQ(cost.fr, "[money]");
}

TEST_F(LocalizationTest, OverrideIsTakenOnlyUnderThisVersionAndDroppedWhenBroken) {
    packed(document(row("hello", "packed", "")));
    SettingsStore& settings = platform().settings();
    // The override key is built from the version, so this has to be set before loadTable runs.
    platform().app().version = "1.2.0";
    EXPECT_EQ(Localization::overrideKey(), "LOCAL_CONTENT_1.2.0");

    // Stored by an earlier version: not this version's key, so the packed table loads.
    settings.SetString("LOCAL_CONTENT_1.1.0", document(row("hello", "old override", "")));
    Localization::LoadResult result = Localization::loadTable();
    EXPECT_TRUE(result.ok && !result.fromOverride);
    EXPECT_EQ(Localization::Localize("hello", "en"), "packed");

    settings.SetString("LOCAL_CONTENT_1.2.0", document(row("hello", "override", "")));
    result = Localization::loadTable();
    EXPECT_TRUE(result.ok && result.fromOverride);
    EXPECT_EQ(Localization::Localize("hello", "en"), "override");

    // A broken override is logged, removed, and the packed table serves this and later starts.
    settings.SetString("LOCAL_CONTENT_1.2.0", document(row("hello", "x", "") + "<row id=\"half\"/>"));
    // Capture begins just before the broken load, so the single error counted below belongs to it.
    // The row half has only an id, which makes en the first missing column.
    LogCapture log;
    result = Localization::loadTable();
    EXPECT_TRUE(result.ok && !result.fromOverride);
    EXPECT_EQ(Localization::Localize("hello", "en"), "packed");
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Item.en of row 'half'"), std::string::npos) << log.errors()[0];
    // With the key removed, the next load goes straight to the packed table without meeting the
    // same error.
    EXPECT_FALSE(settings.HasKey("LOCAL_CONTENT_1.2.0"));
}

TEST_F(LocalizationTest, FailingPackedDocumentKeepsThePublishedTable) {
    publish(document(row("kept", "still here", "")));
    // The test folder is still empty here, so Data/local cannot be found.
    platform().setResources(std::make_shared<Resources>(dir_.path()));
    LogCapture log;
    Localization::LoadResult result = Localization::loadTable();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "packed Data/local not found");

    // Valid XML with a timestamp but no Item, so the file is found and the failure comes from the
    // loader.
    packed("<local timestamp=\"1\"/>");
    result = Localization::loadTable();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "missing container Item");
    // The reason returned in the result is also logged, behind a fixed prefix.
    EXPECT_TRUE(log.contains(LogLevel::Error, "localization failed to load: missing container Item"));
    EXPECT_EQ(Localization::Localize("kept", "en"), "still here");
}

// A stored language is taken as it stands, even de, and overrules the system language. Without
// one, Russian gives ru, and the English and German systems give en.
TEST_F(LocalizationTest, LanguageFromSettingsElseSystemLanguage) {
    struct Case {
        const char* stored;  // nullptr: no "lang" key
        const char* system;
        const char* expected;
    } cases[] = {
        {nullptr, "Russian", "ru"}, {nullptr, "English", "en"}, {nullptr, "German", "en"},
        {"en", "Russian", "en"},    {"de", "English", "de"},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps a stored language from reaching the next one.
        SettingsStore settings;
        if (c.stored) settings.SetString("lang", c.stored);
        AppInfo app;
        app.systemLanguage = c.system;
        EXPECT_EQ(Localization::resolveLanguage(settings, app), c.expected) << c.system;
    }

    packed(document(row("Menu.Play", "Play", "Играть")));
    platform().app().systemLanguage = "Russian";
    // A single call both loads the table and sets the language, so the lookup below needs no
    // language argument to return the Russian text.
    ASSERT_TRUE(Localization::init().ok);
    EXPECT_EQ(Localization::language(), "ru");
    EXPECT_EQ(Localization::Localize("menu.play"), "Играть");
}

}  // namespace
}  // namespace vh
