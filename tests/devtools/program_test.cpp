// The program as a user starts it, on data folders it cannot use: one line that names the folder
// and the reason, a non-zero exit (never a crash), and nothing stored before is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/app_info.h"
#include "support/test_support.h"

#ifndef VARNHOLT_PROGRAM
#error "the tests need the program's path"
#endif

namespace vh {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Runs the program under a shell with the given environment prefix and arguments.
ProgramRun run(const std::string& commandLine) {
    const std::string command = commandLine + " 2>&1";
    ProgramRun r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

std::string program() {
    return std::string("'") + VARNHOLT_PROGRAM + "'";
}

bool isRoot() {
    return ::geteuid() == 0;
}

TEST(Program, ADataFolderItCannotUseGivesOneLineAndANonZeroExit) {
    struct Case {
        const char* name;
        // Makes the bad folder under root and returns the folder to name.
        std::function<fs::path(const fs::path& root)> make;
        const char* says;
        bool needsUser = false;
    };
    const Case cases[] = {
        {"a file in its place",
         [](const fs::path& root) {
             test::writeFile(root / "data", "not a folder");
             return root / "data";
         },
         "cannot create it"},
        {"a file where a parent folder should be",
         [](const fs::path& root) {
             test::writeFile(root / "file", "x");
             return root / "file" / "data";
         },
         "cannot create it: Not a directory"},
        {"the save is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "data" / "save.json");
             return root / "data";
         },
         "save.json is a folder"},
        {"no permission on the folder",
         [](const fs::path& root) {
             fs::create_directories(root / "data");
             fs::permissions(root / "data", fs::perms::none);
             return root / "data";
         },
         "Permission denied", true},
        {"a read-only folder",
         [](const fs::path& root) {
             fs::create_directories(root / "data");
             fs::permissions(root / "data", fs::perms::owner_read | fs::perms::owner_exec);
             return root / "data";
         },
         "cannot write in it: Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUser && isRoot()) {
            // Root passes every permission; the data-folder check's injected faults cover this.
            continue;
        }
        test::TempDir dir;
        const fs::path data = c.make(dir.path());
        const ProgramRun r = run(program() + " --headless --data-dir '" + data.string() + "'");
        std::error_code ec;
        fs::permissions(dir.path() / "data", fs::perms::owner_all, fs::perm_options::replace, ec);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(data.string()), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("new game started"), std::string::npos) << r.output;
    }
}

TEST(Program, AnUnreadableSaveSurvivesEveryRunByteForByte) {
    if (isRoot())
        GTEST_SKIP() << "root reads any file; SaveFile.AFileThatCannotBeReadOrCopiedAsideIsNeverReplaced "
                        "injects the read error instead";
    test::TempDir dir;
    const std::string text = R"({"version":3,"shared":{"goldCoins":777}})";
    test::writeFile(dir / "save.json", text);
    fs::permissions(dir / "save.json", fs::perms::none);
    for (int i = 0; i < 3; ++i) {
        const ProgramRun r = run(program() + " --headless --data-dir '" + dir.path().string() + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("is left as it is"), std::string::npos) << r.output;
    }
    fs::permissions(dir / "save.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::readFile(dir / "save.json"), text);
}

TEST(Program, ASettingsFileThatCannotBeReadIsLeftAndTheFolderNotPlayed) {
    // A folder in the settings file's place cannot be read, even by root.
    for (const char* mode : {" --headless", " --headless --developer --bot --max-hours 0.01"}) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        fs::create_directories(dir / "settings.json" / "inside");
        const ProgramRun r = run(program() + " --data-dir '" + dir.path().string() + "'" + mode);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("the settings file " + (dir / "settings.json").string() +
                                " is left as it is and this data folder is not played: it is a folder"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("new game started"), std::string::npos) << r.output;
        EXPECT_TRUE(fs::is_directory(dir / "settings.json" / "inside"));
        EXPECT_FALSE(fs::exists(dir / "save.json"));
    }
}

TEST(Program, ACorruptSaveIsSaidToBeCopiedAsideAndANewGameStarted) {
    test::TempDir dir;
    test::writeFile(dir / "save.json", R"({"version":3,"shared":{"goldCoins":5)");
    const ProgramRun r =
        run(program() + " --headless --data-dir '" + dir.path().string() + "' --session-seconds 0");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("the save could not be used (it does not read as a save); it was copied to " +
                            (dir / "save.json.bad-").string()),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("new game started"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("save opened"), std::string::npos) << r.output;
}

TEST(Program, WhereTheDataFolderComesFrom) {
    test::TempDir dir;
    const std::string home = dir.path().string();
    struct Case {
        const char* name;
        std::string env;
        std::string args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"an empty option", "", "--data-dir ''", 2, "--data-dir needs a folder"},
        {"no HOME and no XDG_DATA_HOME", "env -u HOME -u XDG_DATA_HOME -u VARNHOLT_DATA_DIR", "", 1,
         "no data folder"},
        {"a relative XDG_DATA_HOME is ignored",
         "env -u VARNHOLT_DATA_DIR XDG_DATA_HOME=rel HOME='" + home + "'", "--session-seconds 0", 0,
         "data folder: " + home + "/.local/share/varnholt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run("cd '" + home + "' && " + c.env + " " + program() + " --headless " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / ".varnholt"));
    EXPECT_FALSE(fs::exists(dir / "rel"));
}

// Without --headless the program is the game, in a window: SDL's dummy video driver gives it one
// here, and where no window can be opened it says so rather than running unseen until killed.
TEST(Program, TheGameInAWindowIsTheDefaultAndTheSessionIsBehindHeadless) {
    struct Case {
        const char* name;
        std::string env;
        std::string args;
        int exitCode;
        const char* says;
        const char* neverSays;
    };
    const Case cases[] = {
        {"a window", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--frames 20", 0,
         "on the window back-end", "headless"},
        {"no window to be had", "SDL_VIDEODRIVER=none-here SDL_AUDIODRIVER=dummy", "", 1,
         "no window could be opened", "new game started"},
        {"the scripted session", "", "--headless --session-seconds 0", 0, "(headless scripted session)",
         "back-end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const ProgramRun r =
            run("env " + c.env + " " + program() + " --data-dir '" + dir.path().string() + "' " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(c.neverSays), std::string::npos) << r.output;
    }
}

TEST(Program, TheShortFormsAndTheVersion) {
    const ProgramRun help = run(program() + " -h");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: varnholt"), std::string::npos);
    const ProgramRun version = run(program() + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("varnholt ", 0), 0u) << version.output;
    const ProgramRun missing = run(program() + " --clock-offset");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("--clock-offset needs a number of seconds"), std::string::npos)
        << missing.output;
}

// The server options reach the configuration before the program's own options are read: a bad
// address is said and left empty, the game plays on offline; an option without its value stops.
TEST(Program, TheServerOptionsAreTheConfigurations) {
    test::TempDir dir;
    const std::string folder = " --headless --data-dir '" + dir.path().string() + "' --session-seconds 0";
    const ProgramRun bad = run(program() + " --verbose --content-base-url=ftp://example.org" + folder);
    EXPECT_EQ(bad.exitCode, 0) << bad.output;
    EXPECT_NE(bad.output.find("bad content base"), std::string::npos) << bad.output;
    const ProgramRun missing = run(program() + folder + " --backend-base-url");
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("--backend-base-url needs a value"), std::string::npos) << missing.output;
}

// The marks a cold-start measurement reads: one per drawn frame, in the order of the start-up,
// on a clock that never goes back, ending with the first frame in which the map takes a tap.
TEST(Program, TheStartUpMarksEndAtTheFirstFrameTheMapTakesATap) {
    test::TempDir dir;
    // The consent given before, so the start-up waits for nobody.
    {
        std::ofstream settings(dir / "settings.json");
        settings << R"({"GDPR_ACCEPT_VERSION": ")" << AppInfo::fromEnvironment().version << "\"}";
    }
    const fs::path marks = dir / "marks.txt";
    const ProgramRun r = run(program() + " --backend null --frames 600 --data-dir '" + dir.path().string() +
                             "' --startup-times '" + marks.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(marks);
    const std::vector<std::string> order = {"splash", "loading", "map_shown", "map_takes_taps"};
    std::vector<std::string> phases;
    std::string word, phase;
    size_t n = 0, expected = 0;
    double seconds = 0, last = 0;
    while (in >> word >> n >> seconds >> phase) {
        EXPECT_EQ(word, "frame");
        EXPECT_EQ(n, expected++);
        EXPECT_GE(seconds, last);
        last = seconds;
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
    // The main scene may show the map in its first frame, so "loading" need not appear.
    std::vector<std::string> seen = phases;
    if (seen.size() == 3 && seen[1] == "map_shown") seen.insert(seen.begin() + 1, "loading");
    EXPECT_EQ(seen, order) << r.output;
}

TEST(Program, TheBotPlaysInAFolderOfItsOwnWithoutTheOption) {
    test::TempDir home;
    const ProgramRun r = run("env -u VARNHOLT_DATA_DIR -u XDG_DATA_HOME HOME='" + home.path().string() +
                             "' " + program() + " --headless --developer --bot --max-hours 0.01");
    const std::string said = "bot data folder: " + fs::temp_directory_path().string() + "/varnholt-bot-";
    EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(home / ".local")) << r.output;
    // The folder it printed, left for the developer to look into.
    const size_t at = r.output.find(said);
    if (at != std::string::npos) {
        const std::string folder = r.output.substr(at + 17, r.output.find('\n', at) - at - 17);
        EXPECT_TRUE(fs::exists(fs::path(folder) / "save.json")) << folder;
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace vh
