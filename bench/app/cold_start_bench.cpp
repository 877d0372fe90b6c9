// The cold start as a player meets it: the built program started as a new process on the
// offscreen target (each frame a sixtieth of a second of game time, drawn as fast as the machine
// draws it), with --startup-times marking the end of every drawn frame on the system-wide
// monotonic clock. The benchmark notes that clock just before it starts the process, so the
// first figure holds everything a process start costs: loading the program and its libraries,
// static set-up, the platform, the splash scene and its first frame (with the texts and the
// design data it loads).
//
// Figures (milliseconds of wall time, median of the repetitions):
//   to_splash_frame    process start to the end of the splash's first frame (goal: 300 ms)
//   splash_wait_*      the splash's own fixed waits after its first frame (the clip's pause on a
//                      first start, the second before the consent step, the 0.5 s fade into the
//                      main scene): frames, game seconds and the wall time of those frames
//   to_map_frame       the splash's end (its last frame) to the end of the first frame that shows
//                      the map screen: the main scene, the level from the save, the catch-up, the
//                      map view and the HUD (goal: 300 ms)
//   fade_*             the 0.5 s fade that uncovers the map, a fixed wait as well: frames, wall
//                      time and the longest of its frames (under 16.7 ms, the fade runs at its
//                      own pace in a window)
//   to_taps            the splash's end to the end of the first frame in which a tap reaches the
//                      map (to_map_frame plus the fade's frames drawn back to back)
// Scenarios: the first start of a new game (the consent given before, so nobody is waited for)
// and a returning player on the late-game level after a day away.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/consent.h"
#include "app/startup_times.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "simulation/save/player_save.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"
#include "support/test_support.h"

#ifndef VARNHOLT_PROGRAM
#error "the benchmark needs the program's path"
#endif

extern char** environ;

namespace vh {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;
constexpr int64_t kDay = 24 * 3600;

struct Mark {
    double seconds;
    std::string phase;
};

// The late-game level's save as the game writes it, its last time a day before now.
std::string lateGameSaveADayOld() {
    ScopedPlatform scoped;
    test::SavedLevel level;
    test::LateGameFixture::boot(level);
    level.saveNow();
    const std::string text = platform().files().readWhole(level.savePath()).value_or(std::string());
    std::shared_ptr<PlayerSave> save = PlayerSave::FromJson(text, GGlobal::config, nullptr);
    if (save == nullptr) return {};
    save->economic.lastTime = SystemClock().utcTicks() - kDay * kTicksPerSecond;
    return save->ToJson();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// One start of the program in dir; the marks, or none when the map never took a tap.
std::vector<Mark> startOnce(const fs::path& dir, double* started) {
    const fs::path marks = dir / "marks.txt";
    const std::string dataDir = dir.string();
    const std::string marksFile = marks.string();
    std::vector<std::string> args = {VARNHOLT_PROGRAM, "--backend", "offscreen",       "--frames", "100000",
                                     "--data-dir",     dataDir,     "--startup-times", marksFile};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    *started = StartupTimes::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    // The marks are written whole once the map takes a tap; the rest of the run is not wanted.
    bool exited = false;
    while (!fs::exists(marks)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!exited) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::vector<Mark> out;
    std::ifstream in(marks);
    std::string word;
    size_t n = 0;
    Mark m;
    while (in >> word >> n >> m.seconds >> m.phase) out.push_back(m);
    if (out.empty() || out.back().phase != "map_takes_taps") out.clear();
    fs::remove(marks);
    return out;
}

void BM_ColdStart(benchmark::State& state) {
    const bool returning = state.range(0) != 0;
    const std::string save = returning ? lateGameSaveADayOld() : std::string();
    if (returning && save.empty()) {
        state.SkipWithError("the late-game save does not read");
        return;
    }
    const std::string version = AppInfo::fromEnvironment().version;
    double toSplash = 0, splashFrames = 0, splashWall = 0, toMap = 0, fadeFrames = 0, fadeWall = 0,
           fadeLongest = 0, toTaps = 0;
    for (auto _ : state) {
        test::TempDir dir;
        // The consent given before; a returning player has seen the clip.
        std::string settings = R"({")" + std::string(kGdprAcceptVersionKey) + R"(": ")" + version + "\"";
        if (returning) settings += R"(, "VIDEO_WATCHED3": 1)";
        writeFile(dir / "settings.json", settings + "}");
        if (returning) writeFile(dir / "save.json", save);
        double started = 0;
        const std::vector<Mark> marks = startOnce(dir.path(), &started);
        if (marks.empty()) {
            state.SkipWithError("the map never took a tap");
            return;
        }
        size_t lastSplash = 0;
        while (lastSplash + 1 < marks.size() && marks[lastSplash + 1].phase == "splash") ++lastSplash;
        size_t mapFrame = lastSplash + 1;
        while (mapFrame < marks.size() && marks[mapFrame].phase == "loading") ++mapFrame;
        const size_t taps = marks.size() - 1;
        double longest = 0;
        for (size_t i = mapFrame + 1; i <= taps; ++i)
            longest = std::max(longest, marks[i].seconds - marks[i - 1].seconds);
        const double ms = 1000;
        toSplash += (marks.front().seconds - started) * ms;
        splashFrames += static_cast<double>(lastSplash);
        splashWall += (marks[lastSplash].seconds - marks.front().seconds) * ms;
        toMap += (marks[mapFrame].seconds - marks[lastSplash].seconds) * ms;
        fadeFrames += static_cast<double>(taps - mapFrame);
        fadeWall += (marks[taps].seconds - marks[mapFrame].seconds) * ms;
        fadeLongest += longest * ms;
        toTaps += (marks[taps].seconds - marks[lastSplash].seconds) * ms;
        state.SetIterationTime(marks[taps].seconds - started);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["to_splash_frame"] = toSplash / n;
    state.counters["splash_wait_frames"] = splashFrames / n;
    state.counters["splash_wait_s"] = splashFrames / n * kFrame;
    state.counters["splash_wait_wall"] = splashWall / n;
    state.counters["to_map_frame"] = toMap / n;
    state.counters["fade_frames"] = fadeFrames / n;
    state.counters["fade_wall"] = fadeWall / n;
    state.counters["fade_longest"] = fadeLongest / n;
    state.counters["to_taps"] = toTaps / n;
}
BENCHMARK(BM_ColdStart)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("returning")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
