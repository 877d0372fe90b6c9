// The automatic player headless: the balance run on level1, a design document without a row the
// script needs, and where the report goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "data/records.h"
#include "devtools/bot.h"
#include "devtools/bot_host.h"
#include "engine/engine_time.h"
#include "platform/destroy_list.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "simulation/offline_catch_up.h"
#include "support/test_support.h"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// Two simulated days on level1: the script must get through to its endless part, which then
// keeps playing, and nothing may log an error on the way.
TEST(BotBalance, Level1ReachesTheTotalTimeStepWithinTwoDaysWithoutAnErrorLine) {
    ScopedPlatform scoped;
    TempDir dir;
    LogCapture log;
    BotHostOptions options;
    options.level = "level1";
    options.dataDir = dir.path();
    options.seed = 7;
    options.maxHours = 48;
    options.foreverSeconds = 48 * 3600;
    options.reportPath = dir / "report.json";
    const BotHostResult r = runBotHeadless(options);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.reachedTotalTime);
    EXPECT_EQ(r.stepReached, Bot::kForever);
    EXPECT_GE(r.simulatedSeconds, 48 * 3600.0);
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
    EXPECT_TRUE(r.report.errors.empty());
    ASSERT_TRUE(r.report.totalTimeMinutes.has_value());
    EXPECT_LT(*r.report.totalTimeMinutes, 48 * 60.0);

    const nlohmann::json j = nlohmann::json::parse(readFile(dir / "report.json"));
    EXPECT_EQ(j["stepReached"], Bot::kForever);
    EXPECT_EQ(j["failed"], false);
    EXPECT_EQ(j["steps"].size(), static_cast<size_t>(Bot::kForever));
    // Step times never run backwards; every absence is six hours of play, but for the last,
    // which may be cut short at the run's end.
    double last = 0;
    for (const auto& s : j["steps"]) {
        EXPECT_GE(s["beganAt"].get<double>(), last);
        last = s["beganAt"].get<double>();
    }
    ASSERT_FALSE(j["catchUps"].empty());
    for (size_t i = 0; i + 1 < j["catchUps"].size(); ++i)
        EXPECT_GE(j["catchUps"][i]["simulatedSeconds"].get<double>(), Bot::kAbsenceSeconds) << i;
    EXPECT_GT(j["catchUps"].back()["simulatedSeconds"].get<double>(), 0.0);
    size_t goals = 0;
    for (const GGoal* g : GGoal::items()) goals += g->level != nullptr && g->level->id == "level1" ? 1 : 0;
    EXPECT_EQ(j["goals"].size(), goals);
    EXPECT_GE(j["samples"].size(), 8u);
}

// A short limit ends the run within one step of it, however long an absence would have been:
// the bot's first absence comes after a quarter of an hour and would play six hours.
TEST(BotHost, TheSimulatedHourLimitHoldsToOneStep) {
    ScopedPlatform scoped;
    TempDir dir;
    BotHostOptions options;
    options.level = "level1";
    options.dataDir = dir.path();
    options.maxHours = 0.5;
    const BotHostResult r = runBotHeadless(options);

    const double limit = options.maxHours * 3600;
    EXPECT_EQ(r.endReason, "simulated-hour limit");
    ASSERT_FALSE(r.report.catchUps.empty()) << "no absence within the limit: the test shows nothing";
    EXPECT_GE(r.simulatedSeconds, limit);
    const double oneStep = OfflineCatchUp::stepFor(Bot::kAbsenceSeconds) + EngineTime::kMaxDeltaTime;
    EXPECT_LE(r.simulatedSeconds, limit + oneStep);
}

// Where weeds appear is the run's random draw: the same seed gives the same cells, another
// seed other cells, and the report lists them.
TEST(BotHost, TheSeedDecidesWhereWeedsAppear) {
    struct Case {
        const char* name;
        uint64_t seed;
    };
    const Case cases[] = {{"seed 7", 7}, {"seed 7 again", 7}, {"seed 8", 8}};
    std::vector<std::vector<std::pair<int, int>>> cells;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPlatform scoped;
        TempDir dir;
        BotHostOptions options;
        options.level = "level2";
        options.dataDir = dir.path();
        options.seed = c.seed;
        options.maxHours = 12;
        options.reportPath = dir / "report.json";
        const BotHostResult r = runBotHeadless(options);
        ASSERT_FALSE(r.report.weeds.empty());
        const nlohmann::json j = nlohmann::json::parse(readFile(*options.reportPath));
        ASSERT_EQ(j["weeds"].size(), r.report.weeds.size());
        std::vector<std::pair<int, int>> seen;
        for (const auto& w : j["weeds"]) {
            EXPECT_LE(w["at"].get<double>(), r.simulatedSeconds);
            seen.emplace_back(w["x"].get<int>(), w["y"].get<int>());
        }
        cells.push_back(std::move(seen));
    }
    EXPECT_EQ(cells[0], cells[1]);
    EXPECT_NE(cells[0], cells[2]);
}

// A copy of the packed content with one line of the design document dropped.
fs::path contentWithout(const TempDir& dir, const std::string& linePattern) {
    const fs::path root = dir / "assets";
    fs::copy(VARNHOLT_ASSETS_DIR, root, fs::copy_options::recursive);
    const std::string text = readFile(root / "Data" / "data");
    const std::string cut = std::regex_replace(text, std::regex(linePattern), "");
    EXPECT_NE(cut, text) << "the pattern matched nothing";
    writeFile(root / "Data" / "data", cut);
    return root;
}

// The design data loads once per process: forget it before and after, as a full reload does.
struct FreshDesignData {
    FreshDesignData() { DestroyList::destroy(); }
    ~FreshDesignData() { DestroyList::destroy(); }
};

TEST(BotHost, AMissingDesignRowEndsTheBotWithOneErrorLineAndAFailure) {
    ScopedPlatform scoped;
    TempDir dir;
    FreshDesignData fresh;
    platform().setResources(
        std::make_shared<Resources>(contentWithout(dir, "\\s*<row id=\"Engineers1\" base_cost[^\\n]*")));
    LogCapture log;
    BotHostOptions options;
    options.dataDir = dir / "data";
    fs::create_directories(options.dataDir);
    options.reportPath = dir / "report.json";
    const BotHostResult r = runBotHeadless(options);

    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(Bot::isActive());
    ASSERT_EQ(log.errors().size(), 1u) << ::testing::PrintToString(log.errors());
    EXPECT_NE(log.errors()[0].find("Engineers1"), std::string::npos) << log.errors()[0];
    EXPECT_EQ(r.report.errors, log.errors());
    // Nothing was built or bought before the bot gave up.
    EXPECT_TRUE(r.report.buildings.empty());
    const nlohmann::json j = nlohmann::json::parse(readFile(dir / "report.json"));
    EXPECT_EQ(j["failed"], true);
    EXPECT_EQ(j["stepReached"], 0);
}

TEST(BotHost, UnknownLevelFailsWithoutPlaying) {
    ScopedPlatform scoped;
    TempDir dir;
    LogCapture log;
    BotHostOptions options;
    options.level = "level9";
    options.dataDir = dir.path();
    const BotHostResult r = runBotHeadless(options);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "unknown level level9"));
    EXPECT_EQ(r.frames, 0);
}

TEST(BotReport, WritesOnlyToTheGivenPathAndSafely) {
    ScopedPlatform scoped;
    TempDir dir;
    struct Case {
        const char* name;
        std::optional<fs::path> path;
        bool written;
    };
    const Case cases[] = {
        {"noPath", std::nullopt, true},
        {"givenPath", dir / "out.json", true},
        {"folderIsAFile", dir / "file" / "out.json", false},
    };
    writeFile(dir / "file", "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Report report(c.path);
        report.level = "level1";
        report.errors.push_back("bad \xff byte");
        EXPECT_EQ(report.update(), c.written);
        if (c.written) {
            EXPECT_EQ(log.count(LogLevel::Error), 0u);
        }
        if (!c.path) continue;
        EXPECT_EQ(fs::exists(*c.path), c.written);
        if (c.written) {
            const nlohmann::json j = nlohmann::json::parse(readFile(*c.path));
            EXPECT_EQ(j["level"], "level1");
            EXPECT_EQ(j["errors"].size(), 1u);
        } else {
            EXPECT_TRUE(log.contains(LogLevel::Warning, "report not written"));
        }
    }
    // No file of the bot's in the working folder, whatever ran above.
    EXPECT_FALSE(fs::exists("a.txt"));
}

// Saves that cannot be written: the run logs its errors, and they fail it.
class NoSaveFileOps : public FileOps {
  public:
    bool writeWhole(const fs::path& p, std::string_view data) override {
        if (p.filename().string().rfind("save.json", 0) == 0) return false;
        return FileOps::writeWhole(p, data);
    }
};

TEST(BotHost, AnErrorLineOrAnUnwrittenReportFailsTheRun) {
    struct Case {
        const char* name;
        bool savesFail;
        bool reportIsAFolder;
    };
    const Case cases[] = {{"saves that fail", true, false}, {"a report that cannot be written", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPlatform scoped;
        TempDir dir;
        LogCapture log;
        if (c.savesFail) platform().setFiles(std::make_shared<NoSaveFileOps>());
        BotHostOptions options;
        options.level = "level1";
        options.dataDir = dir / "data";
        options.maxHours = 0.05;
        options.reportPath = dir / "report.json";
        if (c.reportIsAFolder) fs::create_directories(*options.reportPath);
        const BotHostResult r = runBotHeadless(options);
        EXPECT_TRUE(r.failed);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.reportWritten, !c.reportIsAFolder);
        if (c.savesFail) {
            ASSERT_TRUE(log.contains(LogLevel::Error, "save failed"));
            EXPECT_TRUE(r.report.failed);
            EXPECT_NE(r.report.errors, std::vector<std::string>{});
            EXPECT_EQ(nlohmann::json::parse(readFile(*options.reportPath))["failed"], true);
        }
    }
}

}  // namespace
}  // namespace vh::test
