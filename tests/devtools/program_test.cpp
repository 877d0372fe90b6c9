// The program as a user starts it, on data folders it cannot use: one line that names the folder
// and the reason, a non-zero exit (never a crash), and nothing stored before is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// Each scene a developer looks at opens offscreen in place of the splash scene, and a tap script
// takes its picture; an unknown name lists the known ones.
TEST(Program, TestScenesOpenOffscreenAndAnUnknownOneListsTheKnown) {
    test::TempDir dir;
    for (const char* scene : {"Sandbox", "Curve", "Refiller", "Carousel", "Buttons", "World", "Store"}) {
        const fs::path png = dir / (std::string(scene) + ".png");
        const fs::path steps = dir / (std::string(scene) + ".taps");
        std::ofstream(steps) << "wait 0.5\nscreenshot " << png.string() << "\nclose\n";
        const ProgramRun r = run(program() + " --developer --scene " + scene +
                                 " --backend offscreen --frames 300 --verbose --data-dir '" +
                                 (dir / scene).string() + "' --tap-script '" + steps.string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("scene ") + scene + " loaded"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("scene splash"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
        ASSERT_TRUE(fs::exists(png)) << scene;
        EXPECT_GT(fs::file_size(png), 1000u) << scene;
        // Nothing of a scene's level is written as the player's save.
        EXPECT_FALSE(fs::exists(dir / scene / "save.json")) << scene;
    }
    const ProgramRun unknown =
        run(program() + " --developer --scene Nope --backend null --frames 1 --data-dir '" +
            dir.path().string() + "'");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("no test scene Nope; the scenes are: Sandbox FlowField Curve"),
              std::string::npos)
        << unknown.output;
}

// The consent given before, so that a window run reaches the map without a tap.
void seedConsent(const fs::path& dir) {
    std::ofstream(dir / "settings.json")
        << R"({"GDPR_ACCEPT_VERSION": ")" << AppInfo::fromEnvironment().version << "\"}";
}

// The game on the null back-end for frames enough to reach the map and save at the end, bounded
// so that a run that blocks fails instead of hanging the suite.
std::string windowRun(const fs::path& dir, const std::string& more = "") {
    return "timeout 120 " + program() + " --backend null --frames 600 --data-dir '" + dir.string() + "' " +
           more;
}

// A link where one of the game's files should be is moved aside and a file of the game's own
// written in its place: nothing is written through it, outside the data folder.
TEST(Program, ALinkInPlaceOfAFileIsMovedAsideAndWhatItNamesIsNeverWritten) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        test::TempDir dir;
        const fs::path data = dir / "data", outside = dir / "outside";
        fs::create_directories(data);
        fs::create_directories(outside);
        seedConsent(data);
        const std::vector<std::string> names = {"save.json", "notifications.json", "settings.json"};
        for (const std::string& name : names) {
            test::writeFile(outside / name, "not the game's: " + name);
            if (name == "settings.json") fs::rename(data / name, outside / name);
            fs::create_symlink(outside / name, data / name);
        }
        const std::string before = test::readFile(outside / "settings.json");
        const ProgramRun r =
            run(headless ? program() + " --headless --session-seconds 1 --data-dir '" + data.string() + "'"
                         : windowRun(data));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(test::readFile(outside / name),
                      name == "settings.json" ? before : "not the game's: " + name);
            EXPECT_EQ(fs::symlink_status(data / name).type(), fs::file_type::regular) << r.output;
            EXPECT_TRUE(fs::is_symlink(data / (name + ".link"))) << r.output;
        }
        // Nothing new beside the files it names either.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 3);
    }
}

// What is not a regular file is refused at once, never read until it ends: a FIFO nobody writes
// to, or a device that never ends.
TEST(Program, AFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
        std::string args;
        int exitCode;
        const char* says;
    };
    const auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p; };
    const Case cases[] = {
        {"the save a FIFO", [&](const fs::path& d) { fifo(d / "save.json"); }, "", 1,
         "save.json is not a regular file"},
        {"the save a link to /dev/null",
         [](const fs::path& d) { fs::create_symlink("/dev/null", d / "save.json"); }, "", 1,
         "save.json is not a regular file"},
        {"the save a folder", [](const fs::path& d) { fs::create_directories(d / "save.json"); }, "", 1,
         "save.json is a folder"},
        {"the notifications a FIFO", [&](const fs::path& d) { fifo(d / "notifications.json"); }, "", 0,
         "notifications file not read, starting empty"},
        {"the analytics queue a FIFO", [&](const fs::path& d) { fifo(d / "analytics_queue.json"); }, "", 0,
         ""},
        {"--app-config a FIFO", [&](const fs::path& d) { fifo(d / "config"); }, "--app-config '{dir}/config'",
         0, "app config not readable: --app-config"},
        {"--app-config a link to /dev/zero",
         [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "config"); },
         "--app-config '{dir}/config'", 0, "it is not a regular file"},
        {"--tap-script a FIFO", [&](const fs::path& d) { fifo(d / "taps"); },
         "--developer --tap-script '{dir}/taps'", 2, "the tap script cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        seedConsent(dir.path());
        c.make(dir.path());
        std::string args = c.args;
        if (const size_t at = args.find("{dir}"); at != std::string::npos)
            args.replace(at, 5, dir.path().string());
        const ProgramRun r = run(windowRun(dir.path(), args + " --verbose"));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.exitCode == 1) {
            EXPECT_NE(r.output.find(dir.path().string()), std::string::npos)
                << "the folder is named: " << r.output;
            EXPECT_EQ(r.output.find("frames, scene"), std::string::npos) << "nothing is played: " << r.output;
        }
    }
}

// The window game's exits: --frames quits as a closed window does (the pause saves the game), and
// a final save that failed is a failed run.
TEST(Program, TheWindowGameSavesWhenItsFramesAreRunAndFailsWhenTheSaveDoes) {
    {
        // Past the tutorial level, whose threads hold saves back.
        test::TempDir dir;
        seedConsent(dir.path());
        test::writeFile(dir / "save.json", R"({"version": 3, "shared": {"currentLevel3": "level1"}})");
        const ProgramRun r = run(windowRun(dir.path()));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // The record read had no time played; the one the quit wrote has the frames'.
        const nlohmann::json save = nlohmann::json::parse(test::readFile(dir / "save.json"), nullptr, false);
        ASSERT_TRUE(save.is_object()) << r.output;
        EXPECT_GT(save["map"].value("gameDuration", 0.0), 1.0) << r.output;
    }
    {
        // A folder where the save's temporary file goes: every write of the save fails.
        test::TempDir dir;
        seedConsent(dir.path());
        fs::create_directories(dir / "save.json_");
        const ProgramRun r = run(windowRun(dir.path()));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("varnholt: the game was not saved: cannot write"), std::string::npos)
            << r.output;
    }
}

// A run killed between writing its probe and removing it leaves the probe; the next start
// clears it (a probe of a run still alive stays).
TEST(Program, AProbeFileLeftByAKilledRunIsRemovedAtTheNextStart) {
    test::TempDir dir;
    test::writeFile(dir / ".write-probe-999999999", "probe\n");
    const std::string alive = ".write-probe-" + std::to_string(::getpid());
    test::writeFile(dir / alive, "probe\n");
    const ProgramRun r =
        run(program() + " --headless --session-seconds 0 --data-dir '" + dir.path().string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir / ".write-probe-999999999"));
    EXPECT_TRUE(fs::exists(dir / alive));
}

// The bot plays a new game: on a folder that holds a save it refuses rather than replace it.
TEST(Program, TheBotRefusesAFolderThatHoldsASave) {
    test::TempDir dir;
    const std::string text = R"({"version":3,"shared":{"goldCoins":777}})";
    test::writeFile(dir / "save.json", text);
    const ProgramRun r = run(program() + " --headless --developer --bot --max-hours 0.01 --data-dir '" +
                             dir.path().string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("will not replace the save " + (dir / "save.json").string()), std::string::npos)
        << r.output;
    EXPECT_EQ(test::readFile(dir / "save.json"), text);
}

// What a newcomer sees: a start with nothing wrong says where the data folder is and nothing else;
// without a display, one line and exit 1.
TEST(Program, ACleanStartSaysOneLineAndNoDisplayIsOneLineToo) {
    {
        test::TempDir dir;
        seedConsent(dir.path());
        const ProgramRun r = run("env SDL_VIDEODRIVER=dummy timeout 120 " + program() +
                                 " --frames 600 --data-dir '" + dir.path().string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> lines;
        for (size_t at = 0; at < r.output.size();) {
            const size_t end = r.output.find('\n', at);
            lines.push_back(r.output.substr(at, end - at));
            at = end == std::string::npos ? r.output.size() : end + 1;
        }
        // The frame count is said for --frames runs only.
        ASSERT_EQ(lines.size(), 2u) << r.output;
        EXPECT_NE(lines[0].find("data folder " + dir.path().string()), std::string::npos) << r.output;
        EXPECT_EQ(lines[1].rfind("600 frames, scene ", 0), 0u) << r.output;
    }
    {
        test::TempDir dir;
        const ProgramRun r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " +
                                 program() + " --data-dir '" + dir.path().string() + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_EQ(r.output,
                  "varnholt: no display to open the window on (DISPLAY is not set); give --headless "
                  "for the scripted session\n");
        EXPECT_FALSE(fs::exists(dir / "save.json"));
    }
}

}  // namespace
}  // namespace vh
