/*
 * Takes the settings store through successful, interrupted and refused file work and checks what
 * is left on disk each time. A store reads its file when it is constructed and writes it in
 * Save(), so the tests open a second store or read the file directly to see what was really
 * written. Two FileOps subclasses make single steps fail and pass the others on to the real ones.
 * The outcome depends on the failure: a failed save keeps the old file, malformed content is moved
 * aside, and a file that can't be read stays where it is and blocks saving.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "platform/files.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vh {
namespace {

// Fails the chosen step of a write, so that a save can be interrupted at each point.
class FailingFileOps : public FileOps {
  public:
    // Replace reports failure by its return value, ThrowOnReplace by an exception. Save() has to
    // turn both into false; an exception that got out would end the test.
    enum class Fail { None, Write, Replace, ThrowOnReplace };
    Fail fail = Fail::None;
    bool writeWhole(const fs::path& path, std::string_view data) override {
        if (fail == Fail::Write) {
            // A torn write: some bytes reach the temporary file before the failure.
            FileOps::writeWhole(path, data.substr(0, data.size() / 2));
            return false;
        }
        return FileOps::writeWhole(path, data);
    }
    bool replace(const fs::path& from, const fs::path& to) override {
        if (fail == Fail::Replace) return false;
        if (fail == Fail::ThrowOnReplace)
            throw fs::filesystem_error("rename", from, to, std::make_error_code(std::errc::io_error));
        return FileOps::replace(from, to);
    }
};

TEST(SettingsStore, ValuesWrittenByOneStoreAreReadByTheNext) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    {
        SettingsStore s(file, realFileOps());
        s.SetString("lang", "ru");
        s.SetInt("FIRST_LAUNCH", 0);
        s.SetFloat("ST_SingleLevel", 1.0f);
        s.SetFloat("volume", 0.25f);
        s.SetString("DATA_CONTENT_1.0", std::string(300000, 'x'));
        ASSERT_TRUE(s.Save());
    }
    // A new store on the same path knows only what the file holds, so the reads below test the
    // written form and not the first store's memory.
    SettingsStore s(file, realFileOps());
    EXPECT_EQ(s.GetString("lang"), "ru");
    EXPECT_EQ(s.GetInt("FIRST_LAUNCH", 1), 0);
    // A whole float stays a float, not an int.
    EXPECT_TRUE(s.HasKey("ST_SingleLevel"));
    EXPECT_EQ(s.GetFloat("ST_SingleLevel", -1.0f), 1.0f);
    // Types are not converted on reading: a float asked for as an int gives the caller's default,
    // -7, and not 1.
    EXPECT_EQ(s.GetInt("ST_SingleLevel", -7), -7);
    EXPECT_EQ(s.GetFloat("volume"), 0.25f);
    EXPECT_EQ(s.GetString("DATA_CONTENT_1.0").size(), 300000u);
    EXPECT_EQ(s.GetString("missing", "def"), "def");
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST(SettingsStore, AFailedSaveLeavesThePreviousFile) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    FailingFileOps ops;
    {
        SettingsStore s(file, ops);
        s.SetString("lang", "en");
        ASSERT_TRUE(s.Save());
    }
    // The exact bytes of the good file, compared after each failure; comparing only values would
    // miss a rewrite with the same content.
    const std::string before = test::readFile(file);
    for (auto fail :
         {FailingFileOps::Fail::Write, FailingFileOps::Fail::Replace, FailingFileOps::Fail::ThrowOnReplace}) {
        // Each round loads the file again and changes "lang" in memory only, so a save that got
        // through would show as "ru".
        SettingsStore s(file, ops);
        s.SetString("lang", "ru");
        ops.fail = fail;
        LogCapture log;
        EXPECT_FALSE(s.Save());
        EXPECT_TRUE(log.contains(LogLevel::Error, "settings save failed"));
        // Reset before the next round, because the same `ops` serves each store in this test,
        // including the last one.
        ops.fail = FailingFileOps::Fail::None;
        EXPECT_EQ(test::readFile(file), before);
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    }
    EXPECT_EQ(SettingsStore(file, ops).GetString("lang"), "en");
}

TEST(SettingsStore, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // A cut-off object, valid JSON that is an array instead of an object, an empty file, and bytes
    // that are not UTF-8 text. All four count as corrupt, even the empty one.
    for (const std::string bad : {"{\"lang\": \"ru\"", "[1, 2]", "", "\xff\xfe garbage"}) {
        test::TempDir dir;
        const auto file = dir / "settings.json";
        test::writeFile(file, bad);
        LogCapture log;
        SettingsStore s(file, realFileOps());
        EXPECT_FALSE(s.HasKey("lang"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "settings file is unreadable")) << bad;
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir.path())) {
            if (e.path().filename().string().starts_with("settings.json.corrupt-")) {
                ++aside;
                // A date a person can read, as the save's copies have.
                EXPECT_TRUE(std::regex_match(e.path().filename().string(),
                                             std::regex(R"(settings\.json\.corrupt-\d{8}-\d{6})")))
                    << e.path();
                // The copy keeps the bad bytes unchanged, so nothing in them is lost.
                EXPECT_EQ(test::readFile(e.path()), bad);
            }
        }
        EXPECT_EQ(aside, 1);
        // Moving the bad file away frees its path, so the store can save normally and the next one
        // reads the new value.
        s.SetString("lang", "en");
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(SettingsStore(file, realFileOps()).GetString("lang"), "en");
    }
}

// A file that is there but cannot be read says nothing about its content: it is never moved
// aside nor written over, and the store says why it refuses it.
class UnreadableFileOps : public FileOps {
  public:
    // Zero leaves the real step in place; another value makes that step fail with this errno.
    int existsErrno = 0;
    int readErrno = 0;
    bool exists(const fs::path& path) override {
        if (existsErrno != 0) {
            // exists() returns false both for a missing file and for a failed check, and errno is
            // the only thing that tells them apart. Without it, this case would look like a first
            // start with no file.
            errno = existsErrno;
            return false;
        }
        return FileOps::exists(path);
    }
    std::optional<std::string> readWhole(const fs::path& path, size_t cap) override {
        if (readErrno != 0) {
            errno = readErrno;
            return std::nullopt;
        }
        return FileOps::readWhole(path, cap);
    }
};

TEST(SettingsStore, AFileThatCannotBeReadIsKeptInPlaceAndNeverWrittenOver) {
    struct Case {
        const char* name;
        int existsErrno;
        int readErrno;
        bool folder;
        const char* says;
    };
    // The words after the colon are the system's own text for the errno. The folder row needs no
    // injected error, since the path itself is the obstacle.
    const Case cases[] = {
        {"cannot be looked at", EACCES, 0, false, "cannot be looked at: Permission denied"},
        {"permission denied", 0, EACCES, false, "cannot be read: Permission denied"},
        {"I/O error", 0, EIO, false, "cannot be read: Input/output error"},
        {"a folder in its place", 0, 0, true, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir / "settings.json";
        const std::string text = R"({"lang": "ru"})";
        if (c.folder)
            fs::create_directories(file / "inside");
        else
            test::writeFile(file, text);
        UnreadableFileOps ops;
        ops.existsErrno = c.existsErrno;
        ops.readErrno = c.readErrno;
        LogCapture log;
        SettingsStore s(file, ops);
        EXPECT_NE(s.refusal().find(c.says), std::string::npos) << s.refusal();
        EXPECT_TRUE(log.contains(LogLevel::Error, "is kept in place"));
        EXPECT_FALSE(log.contains(LogLevel::Error, "moved aside"));
        EXPECT_FALSE(s.HasKey("lang"));
        // Values can still be set in memory; it is Save() that refuses, and it does so although
        // the write steps of `ops` would work.
        s.SetString("lang", "en");
        EXPECT_FALSE(s.Save());
        // The original is the only entry in the folder: neither a temporary file nor a copy set
        // aside was left behind.
        for (auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path(), file);
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(file / "inside"));
        } else {
            EXPECT_EQ(test::readFile(file), text);
        }
    }
}

TEST(SettingsStore, DeleteAndTypeMismatch) {
    // Constructed without a path, so the store works in memory alone.
    SettingsStore s;
    s.SetInt("n", 5);
    EXPECT_EQ(s.GetString("n", "none"), "none");
    EXPECT_EQ(s.GetFloat("n", 2.0f), 2.0f);
    // Setting a key again replaces its type as well as its value, so the int is gone and GetInt
    // falls back to 9.
    s.SetString("n", "text");
    EXPECT_EQ(s.GetInt("n", 9), 9);
    s.DeleteKey("n");
    EXPECT_FALSE(s.HasKey("n"));
    EXPECT_TRUE(s.Save());  // an in-memory store has nothing to write
}

}  // namespace
}  // namespace vh
