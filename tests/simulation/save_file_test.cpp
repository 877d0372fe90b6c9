/*
 * Runs the save store on real files in a temporary folder and checks both the record in memory and
 * what is left on disk. The fixture puts a replaceable set of file operations under the store, so
 * a test can make one chosen step fail and then look at the folder. The store is static and
 * remembers its last record, so tests reset it whenever they need the next load to behave like a
 * new start of the game. Expected numbers come from the design data, except where a test sets its
 * own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/save/save_store.h"
#include "support/test_support.h"
#include "values/split_tests.h"

namespace vh {
namespace {

namespace fs = std::filesystem;

// The step that goes wrong. Writing and replacing appear twice because the store has to cope both
// with a false result and with an exception.
enum class Step { None, CreateFolder, WriteTemp, Replace, ThrowOnWrite, ThrowOnReplace, Read, Copy, List };

// Real files, with one chosen step failing (or throwing, as an allocation or filesystem error would).
class FailingOps : public FileOps {
  public:
    // Read on every call, so a test can break a step and repair it again while the store keeps
    // using the same object.
    Step failing = Step::None;
    int writes = 0;

    // When this step is set to fail the real call is skipped, so no folder appears.
    bool createDirectories(const fs::path& p) override {
        return failing != Step::CreateFolder && FileOps::createDirectories(p);
    }
    bool writeWhole(const fs::path& p, std::string_view data) override {
        ++writes;
        if (failing == Step::ThrowOnWrite) throw std::bad_alloc();
        // Leaves half of the data on disk before reporting failure. The store therefore has a
        // partial temporary file to clean up, and the old save must not be the file it was writing
        // to.
        if (failing == Step::WriteTemp) {
            // A full disk: part of the data lands, then the write fails.
            FileOps::writeWhole(p, data.substr(0, data.size() / 2));
            return false;
        }
        return FileOps::writeWhole(p, data);
    }
    std::optional<std::string> readWhole(const fs::path& p, size_t cap) override {
        if (failing == Step::Read) {
            // The store puts the system's error text into its reason, so the error number has to
            // be set as a real failure would set it. This one reads as "Permission denied".
            errno = EACCES;
            return std::nullopt;
        }
        return FileOps::readWhole(p, cap);
    }
    bool copy(const fs::path& from, const fs::path& to) override {
        if (failing == Step::Copy) {
            // Gives the "No space left" text that the refused start is expected to report.
            errno = ENOSPC;
            return false;
        }
        return FileOps::copy(from, to);
    }
    std::optional<std::vector<fs::path>> list(const fs::path& dir) override {
        if (failing == Step::List) return std::nullopt;
        return FileOps::list(dir);
    }
    // Both failures happen before anything is renamed, so the old save is still in place and the
    // finished temporary file is left for the store to remove.
    bool replace(const fs::path& from, const fs::path& to) override {
        if (failing == Step::ThrowOnReplace)
            throw fs::filesystem_error("rename", from, to, std::make_error_code(std::errc::io_error));
        return failing != Step::Replace && FileOps::replace(from, to);
    }
};

// Points the store at a folder of its own with the failing file operations installed, and collects
// the reasons of failed writes. Every test starts with no record in the store and no save on disk.
class SaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StaticDatabase::init().ok);
        platform().setDataDir(dir.path() / "data");
        platform().setFiles(ops);
        SaveStore::resetForTesting();
        SaveStore::onWriteFailed = [this](const std::string& why) { failures.push_back(why); };
        config = GGlobal::config;
        ASSERT_NE(config, nullptr);
    }
    // The store and the split tests are static and outlive the fixture, so both are put back for
    // the next test.
    void TearDown() override {
        SaveStore::resetForTesting();
        SplitTests::resetForTesting();
    }

    // The data folder does not exist until the store or writeSave() creates it.
    fs::path path() const { return dir.path() / "data" / "save.json"; }
    void writeSave(const std::string& text) {
        fs::create_directories(path().parent_path());
        test::writeFile(path(), text);
    }
    // Finds the copies by the start of their name, since the rest differs from copy to copy. The
    // folder must exist, because the iterator throws on a missing one, and the order of the result
    // is not defined.
    std::vector<fs::path> setAsideCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(path().parent_path()))
            if (e.path().filename().string().rfind("save.json.bad-", 0) == 0) out.push_back(e.path());
        return out;
    }

    ScopedPlatform scoped;
    test::TempDir dir;
    std::shared_ptr<FailingOps> ops = std::make_shared<FailingOps>();
    std::vector<std::string> failures;
    const GConfig* config = nullptr;
};

TEST_F(SaveFile, NewGameWithoutARecordStartsOnTheFirstLevelWithTheDesignsOpenStations) {
    const auto s = SaveStore::createNewGame(nullptr, false);
    EXPECT_EQ(s->version, 3);
    EXPECT_EQ(s->configVersion, 1);
    EXPECT_EQ(s->shared.currentLevel3, "level0");
    EXPECT_EQ(s->shared.goldCoins, config->initialGold);
    EXPECT_EQ(s->shared.tools, config->initialTools);
    EXPECT_EQ(s->shared.plates, config->initialPlates);
    EXPECT_EQ(s->shared.weedTools, config->initialWeedTools);
    // Hours become whole seconds with the fraction cut off: 1.5 hours would be 5400. The same
    // float arithmetic is used here so that rounding cannot make the two sides differ.
    EXPECT_EQ(s->spawnWeedSecondsLeft, static_cast<int>(config->weedFirstSpawnHours * 3600.0f));
    EXPECT_EQ(s->economic.lastTime, platform().clock().utcTicks());
    EXPECT_TRUE(s->economic.money.Equals(EngNotation(config->money, 0)));
    EXPECT_FALSE(s->view.initialized);
    std::vector<StationSave> opened;
    for (const GStation* st : GStation::items())
        if (st->opened) opened.push_back({st->id, true});
    // Guards the comparison below, which would prove little if the design opened no station.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(s->map.stations, opened);

    // With the single-level split test switched on and updated, the same call starts on another
    // level. TearDown() switches it back.
    SplitTests::singleLevel().setEnabled(true);
    SplitTests::singleLevel().update();
    EXPECT_EQ(SaveStore::createNewGame(nullptr, false)->shared.currentLevel3, "level2");
}

// Starts new games from a played record. Gold, the tutorial and part of the purchases and stations
// carry over, while buildings and money begin afresh. A full reset drops the gold and tutorial
// progress as well.
TEST_F(SaveFile, NewGameFromARecordKeepsTheSharedHalf) {
    auto last = std::make_shared<PlayerSave>(*SaveStore::createNewGame(nullptr, false));
    // Both tool counts are spent to zero, so a refill can be told from a count that was carried
    // over.
    last->shared.tools = 0;
    last->shared.weedTools = 0;
    last->shared.goldCoins = 7;
    // Of these three purchases only research_boost is expected to survive; the last names an item
    // the design data does not have.
    last->shared.storePurchases = {
        {"pesticides", 60, 1}, {"research_boost", 30, 2}, {"gone_from_design", 5, 1}};
    last->tutorial.completed = {"intro"};
    // Only a station whose flag is true is carried over, so beta goes and gamma stays.
    last->map.stations = {{"beta", false}, {"gamma", true}};
    last->map.buildings = {{"Energy1", {1, 1}, 0, 0, {}}};
    last->economic.money = EngNotation(9, 9);

    struct Case {
        const char* level;
        bool fullReset;
        int tools;
    };
    // On level0 the tools are filled up to the design's initial count, on level1 the spent zero is
    // kept. The -1 of the full reset is a filler, as that branch leaves before tools are compared.
    for (const Case c :
         {Case{"level0", false, config->initialTools}, Case{"level1", false, 0}, Case{"level1", true, -1}}) {
        last->shared.currentLevel3 = c.level;
        const auto s = SaveStore::createNewGame(last, c.fullReset);
        if (c.fullReset) {
            EXPECT_EQ(s->shared.goldCoins, config->initialGold);
            EXPECT_TRUE(s->tutorial.completed.empty());
            continue;
        }
        EXPECT_EQ(s->shared.goldCoins, 7) << c.level;
        EXPECT_EQ(s->shared.tools, c.tools) << c.level;
        // Weed tools follow the same rule, so an expected tool count of 0 also marks the case in
        // which they are not refilled.
        EXPECT_EQ(s->shared.weedTools, c.tools == 0 ? 0 : config->initialWeedTools) << c.level;
        EXPECT_EQ(s->shared.storePurchases, (std::vector<StoreItemSave>{{"research_boost", 30, 2}}))
            << c.level;
        EXPECT_EQ(s->tutorial.completed, std::vector<std::string>{"intro"});
        EXPECT_EQ(s->map.stations, (std::vector<StationSave>{{"gamma", true}}));
        EXPECT_TRUE(s->map.buildings.empty());
        EXPECT_TRUE(s->economic.money.Equals(EngNotation(config->money, 0)));
    }
}

TEST_F(SaveFile, WritingLeavesExactlyTheSaveAndReadsBack) {
    LogCapture log;
    auto s = SaveStore::createNewGame(nullptr, false);
    s->shared.goldCoins = 77;
    ASSERT_TRUE(SaveStore::SetPlayerSave(s));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Save: {\"version\":3"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Saving at: " + path().string()));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path().parent_path()))
        names.push_back(e.path().filename().string());
    // The exact list shows that the temporary file is gone after a successful write.
    EXPECT_EQ(names, std::vector<std::string>{"save.json"});

    // Drops the record in memory, so the comparison below is made with what was really read from
    // disk.
    SaveStore::resetForTesting();
    ASSERT_TRUE(SaveStore::tryLoadSave(false));
    EXPECT_EQ(*SaveStore::getLastSave(), *s);
}

// For each failing step the old file must stay byte for byte the same, the temporary file must be
// gone and exactly one failure must be reported, whether the step returned false or threw.
TEST_F(SaveFile, AFailureAtAnyWriteStepKeepsTheOldFileAndIsReported) {
    auto s = SaveStore::createNewGame(nullptr, false);
    ASSERT_TRUE(SaveStore::SetPlayerSave(s));
    const std::string before = test::readFile(path());

    for (const Step step :
         {Step::CreateFolder, Step::WriteTemp, Step::Replace, Step::ThrowOnWrite, Step::ThrowOnReplace}) {
        LogCapture log;
        failures.clear();
        ops->failing = step;
        // Works on a copy, so the record saved first keeps its own gold and each attempt hands the
        // store a new object.
        auto next = std::make_shared<PlayerSave>(*s);
        next->shared.goldCoins = 999;
        EXPECT_FALSE(SaveStore::SetPlayerSave(next)) << static_cast<int>(step);
        EXPECT_EQ(test::readFile(path()), before) << static_cast<int>(step);
        // The temporary file is the save's own path with an underscore added.
        EXPECT_FALSE(fs::exists(path().string() + "_")) << static_cast<int>(step);
        EXPECT_EQ(failures.size(), 1u) << static_cast<int>(step);
        EXPECT_TRUE(log.contains(LogLevel::Error, "save failed")) << static_cast<int>(step);
        // The record stays current, so the next request can write it.
        EXPECT_EQ(SaveStore::getLastSave()->shared.goldCoins, 999);
    }
    ops->failing = Step::None;
    // Passes no record: the store writes the one it kept from the last failed attempt. Loading the
    // file afterwards must give its 999 gold.
    EXPECT_TRUE(SaveStore::SavePlayerProgress());
    EXPECT_EQ(SaveStore::tryLoadSave(false), true);
    EXPECT_EQ(SaveStore::getLastSave()->shared.goldCoins, 999);
}

// A missing file is no error: loading reports that there is nothing and sets no copy aside, and
// Save() then creates the first record and writes it.
TEST_F(SaveFile, NoFileMeansANewGameThatIsWrittenAtOnce) {
    LogCapture log;
    EXPECT_FALSE(SaveStore::tryLoadSave(true));
    EXPECT_TRUE(log.contains(LogLevel::Info, "File " + path().string() + " not exist."));
    EXPECT_EQ(SaveStore::getLastSave(), nullptr);
    const auto s = SaveStore::Save();
    EXPECT_EQ(s->shared.currentLevel3, "level0");
    EXPECT_TRUE(fs::exists(path()));
    EXPECT_TRUE(setAsideCopies().empty());
    // A second call returns the same object and does not start another game.
    EXPECT_EQ(SaveStore::Save(), s);
}

TEST_F(SaveFile, AnUnusableFileIsCopiedAsideBeforeANewGameReplacesIt) {
    // Whatever made the file unusable, the new game is the same one: the bonus gold on top of the
    // kept shared half, or of the defaults when nothing could be kept.
    struct Case {
        const char* name;
        std::string text;
        bool keepsShared;
        std::string level;
    };
    // Taken from the design data, since a save naming an unknown level falls back to whichever
    // level comes first there.
    const std::string first = GLevel::items().front()->id;
    // The first three cannot be used at all, so their 500 gold is lost. The last two can still be
    // read, so their gold and the station flagged true survive. The older version names no level
    // and is expected to go on at level1.
    const Case cases[] = {
        {"torn", R"({"version":3,"shared":{"goldCoins":500)", false, ""},
        {"wrong kind", R"({"version":3,"shared":{"goldCoins":"500"}})", false, ""},
        {"version 0", R"({"shared":{"goldCoins":500}})", false, ""},
        {"older version",
         R"({"version":2,"shared":{"goldCoins":500},"map":{"stations":[{"id":"beta","isPaidWithHard":true},{"id":"gamma","isPaidWithHard":false}],"buildings":[{"id":"Energy1"}]}})",
         true, "level1"},
        // A level the design data dropped: the shared half stays, the first level starts afresh.
        {"unknown level",
         R"({"version":3,"shared":{"goldCoins":500,"currentLevel3":"level9"},"map":{"stations":[{"id":"beta","isPaidWithHard":true}],"buildings":[{"id":"Energy1"}]}})",
         true, first},
    };
    const int bonus = config->resetSaveBonusGold;
    ASSERT_GT(bonus, 0);
    for (const Case& c : cases) {
        SaveStore::resetForTesting();
        // Clears the previous case's copies too, otherwise the check for exactly one copy would
        // fail from the second case on.
        fs::remove_all(path().parent_path());
        writeSave(c.text);
        LogCapture log;

        const auto s = SaveStore::Save();
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->version, 3) << c.name;
        const auto copies = setAsideCopies();
        ASSERT_EQ(copies.size(), 1u) << c.name;
        // The copy must hold the player's original text unchanged, not a repaired or rewritten
        // form of it.
        EXPECT_EQ(test::readFile(copies[0]), c.text) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Error, "copied to")) << c.name;
        EXPECT_EQ(SaveStore::lastOpen().opened, SaveStore::Opened::StartedOver) << c.name;
        EXPECT_EQ(SaveStore::lastOpen().copy, copies[0]) << c.name;
        if (c.keepsShared) {
            // The bonus is added to the 500 gold that was kept. When nothing could be kept it is
            // added to the design's initial gold instead.
            EXPECT_EQ(s->shared.goldCoins, 500 + bonus) << c.name;
            EXPECT_EQ(s->shared.currentLevel3, c.level) << c.name;
            EXPECT_EQ(s->map.stations, (std::vector<StationSave>{{"beta", true}}));
            EXPECT_TRUE(s->map.buildings.empty());
            EXPECT_EQ(s->spawnWeedSecondsLeft, static_cast<int>(config->weedFirstSpawnHours * 3600.0f));
            // Carried over but not yet written: the next save does that.
            EXPECT_EQ(test::readFile(path()), c.text);
        } else {
            EXPECT_EQ(s->shared.goldCoins, config->initialGold + bonus) << c.name;
            // Here the new game has already replaced the bad file, which the copy checked above
            // makes acceptable.
            EXPECT_NE(test::readFile(path()), c.text) << c.name;
        }
    }

    // An old version read without fixing yields no record (and still keeps its copy).
    SaveStore::resetForTesting();
    fs::remove_all(path().parent_path());
    // Index 3 is the "older version" case, so adding or moving cases above has to keep this in
    // step.
    writeSave(cases[3].text);
    EXPECT_FALSE(SaveStore::tryLoadSave(false));
    EXPECT_EQ(SaveStore::getLastSave(), nullptr);
    EXPECT_EQ(setAsideCopies().size(), 1u);
}

// When the store cannot tell what the file holds, or cannot keep a copy of a bad one, it must
// refuse to start: Save() returns null and the file stays as it was. A new game written here would
// destroy the player's only save.
TEST_F(SaveFile, AFileThatCannotBeReadOrCopiedAsideIsNeverReplaced) {
    const std::string good = SaveStore::createNewGame(nullptr, false)->ToJson();
    const std::string torn = R"({"version":3,"shared":{"goldCoins":500)";
    struct Case {
        const char* name;
        std::string text;
        Step failing;
        // Real permissions, which root reads past.
        bool unreadableFile = false;
        const char* why;
    };
    // The expected reasons end in the system's text for the error number, set by FailingOps in the
    // first two cases and by the real permissions in the third.
    const Case cases[] = {
        {"a read error", good, Step::Read, false, "it cannot be read: Permission denied"},
        {"a bad file that cannot be copied", torn, Step::Copy, false,
         "could not be copied aside: No space left"},
        {"a file without read permission", good, Step::None, true, "it cannot be read: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreadableFile && ::geteuid() == 0) {
            // Root reads any file: the injected read error above covers the same path.
            continue;
        }
        SaveStore::resetForTesting();
        fs::remove_all(path().parent_path());
        writeSave(c.text);
        if (c.unreadableFile) fs::permissions(path(), fs::perms::none);
        ops->failing = c.failing;
        LogCapture log;
        // Resets before each run to act as three starts in a row, since a refusal must not leave
        // anything behind that lets a later start replace the file.
        for (int run = 0; run < 3; ++run) {
            SaveStore::resetForTesting();
            EXPECT_EQ(SaveStore::Save(), nullptr);
            EXPECT_EQ(SaveStore::lastOpen().opened, SaveStore::Opened::Refused);
            EXPECT_NE(SaveStore::lastOpen().why.find(c.why), std::string::npos) << SaveStore::lastOpen().why;
        }
        ops->failing = Step::None;
        // Gives the permissions back so that the test itself can read the file and compare it.
        fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(test::readFile(path()), c.text);
        EXPECT_TRUE(setAsideCopies().empty());
    }
}

TEST_F(SaveFile, OnlyTheNewestFewSetAsideCopiesAreKept) {
    // The cast relies on the scoped platform having installed a manual clock; time moves only when
    // the test advances it.
    auto& clock = static_cast<ManualClock&>(platform().clock());
    // Makes two more bad files than are kept. With five files the clock moves after 1 and 3, so 0
    // and 1 share a second, as do 2 and 3, and 4 stands alone. The two oldest, 0 and 1, must be
    // gone.
    for (int i = 0; i < SaveStore::kKeptBadCopies + 2; ++i) {
        SaveStore::resetForTesting();
        writeSave("broken " + std::to_string(i));
        EXPECT_FALSE(SaveStore::tryLoadSave(true));
        // Two in the same second must not overwrite each other.
        if (i % 2 == 1) clock.advanceSeconds(1);
    }
    std::vector<std::string> kept;
    for (const auto& p : setAsideCopies()) kept.push_back(test::readFile(p));
    // The folder is listed in no fixed order. Sorting as text is enough here because the numbers
    // have one digit.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"broken 2", "broken 3", "broken 4"}));
}

// The name comes from a setting and is used inside the data folder, so anything with a path in it,
// a different ending, a space or another file's name falls back to save.json.
TEST_F(SaveFile, TheCustomSaveNameIsOnlyEverABareFileName) {
    struct Case {
        const char* value;
        const char* used;
    };
    const Case cases[] = {
        {"save2.json", "save2.json"},
        {"save3.json", "save3.json"},
        {"../save.json", "save.json"},
        {"/etc/passwd", "save.json"},
        {"sub/save.json", "save.json"},
        {"..\\x", "save.json"},
        {"..", "save.json"},
        {"", "save.json"},
        // The game's other files in the folder: read as a save, each would be set aside at every start.
        {"settings.json", "save.json"},
        {"notifications.json", "save.json"},
        {"analytics_queue.json", "save.json"},
        {"save2.txt", "save.json"},
        {"save 2.json", "save.json"},
    };
    for (const Case& c : cases) {
        // The store is not reset between cases, so a refused value has to put the default back and
        // not leave the name accepted before it.
        platform().settings().SetString("CUSTOM_SAVE", c.value);
        SaveStore::useCustomSavePath();
        EXPECT_EQ(SaveStore::SAVE_PATH, c.used) << c.value;
    }
    // A missing setting must give the default as well, and this leaves the static name at its
    // usual value.
    platform().settings().DeleteKey("CUSTOM_SAVE");
    SaveStore::useCustomSavePath();
    EXPECT_EQ(SaveStore::SAVE_PATH, "save.json");
}

}  // namespace
}  // namespace vh
