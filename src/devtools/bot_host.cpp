#include "devtools/bot_host.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "devtools/bot.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "screens/map_state.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"

namespace vh {

namespace {

BotHostResult finish(BotHostResult result, const std::shared_ptr<Report>& report, const std::string& reason,
                     double wallSeconds, const LogCapture& errors) {
    result.endReason = reason;
    result.wallSeconds = wallSeconds;
    // The bot's own checks are not the only judge: an error line anywhere in the run (a save that
    // failed, a step that threw) fails it as well.
    for (const std::string& e : errors.errors()) {
        if (std::find(report->errors.begin(), report->errors.end(), e) == report->errors.end())
            report->errors.push_back(e);
        report->failed = true;
    }
    for (const Report::Step& s : report->steps) {
        if (s.number >= Bot::kTotalTime) result.reachedTotalTime = true;
    }
    result.stepReached = report->steps.empty() ? 0 : report->steps.back().number;
    report->wallSeconds = wallSeconds;
    report->finished = true;
    if (report->endReason.empty()) report->endReason = reason;
    result.failed = report->failed;
    if (!report->update()) {
        result.failed = true;
        result.reportWritten = false;
    }
    result.exitCode = !result.failed && result.reachedTotalTime ? 0 : 1;
    result.report = *report;
    return result;
}

}  // namespace

BotHostResult runBotHeadless(const BotHostOptions& options) {
    BotHostResult result;
    const auto wallStart = std::chrono::steady_clock::now();
    const auto wall = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    const LogCapture errors(true, LogLevel::Error);
    auto report = std::make_shared<Report>(options.reportPath);
    report->level = options.level;

    Platform& p = platform();
    if (!options.dataDir.empty()) p.setDataDir(options.dataDir);
    p.setRandom(std::make_shared<SeededRandom>(options.seed));

    const auto loaded = StaticDatabase::init();
    if (!loaded.ok) {
        Log::error("bot: the design data did not load: " + loaded.error);
        report->errors.push_back("the design data did not load: " + loaded.error);
        report->failed = true;
        return finish(std::move(result), report, "no design data", wall(), errors);
    }
    if (GLevel::find(options.level) == nullptr) {
        Log::error("bot: unknown level " + options.level);
        report->errors.push_back("unknown level " + options.level);
        report->failed = true;
        return finish(std::move(result), report, "unknown level", wall(), errors);
    }

    // A fresh game on the chosen level, saved in the data folder like any other game.
    SaveStore::resetForTesting();
    Engine engine(makeBackend({BackendKind::Null, 540, 960, "varnholt bot"}));
    // The level steps on the engine's fixed-step clock, as it does under the map screen.
    EngineFixedClock clock(&engine.time());
    LevelSession level(clock);
    if (!level.startNewGame(GLevel::get(options.level).id, {.catchUp = true})) {
        report->errors.push_back("no map for level " + options.level);
        report->failed = true;
        return finish(std::move(result), report, "no level map", wall(), errors);
    }
    MapLogic& logic = level.logic();
    GameContext& game = level.contexts().game();
    engine.addHook(FrameStage::FixedStep, [&logic] { logic.Tick(); });
    engine.addHook(FrameStage::LateUpdate, [&level] { level.destroyRemoved(); });

    std::string reason = "the bot ended";
    Bot* bot = Bot::start(engine.scene(), report);
    const double limit = options.maxHours * 3600;
    const auto simulated = [&game] { return game.hasCurrentTime() ? game.currentTime().totalSeconds : 0.0; };
    // The bot's absences stop at the run's end, so neither limit is passed by more than a step.
    if (bot != nullptr) bot->endsAt = limit;
    while (Bot::isActive()) {
        // Each frame counts the longest a frame may: the level runs as fast as the machine lets it.
        engine.runFrame(EngineTime::kMaxDeltaTime);
        ++result.frames;
        if (!Bot::isActive()) break;
        const auto forever = bot->foreverSince();
        if (forever) bot->endsAt = std::min(limit, *forever + options.foreverSeconds);
        if (forever && simulated() - *forever >= options.foreverSeconds) {
            reason = "the endless part has played";
            break;
        }
        if (simulated() >= limit) {
            reason = "simulated-hour limit";
            break;
        }
        if (wall() >= options.maxWallSeconds) {
            reason = "wall-second limit";
            break;
        }
    }
    result.simulatedSeconds = simulated();
    report->simulatedSeconds = result.simulatedSeconds;
    if (Bot::isActive()) bot->updateReport();
    Bot::stop();
    // The bot's object goes at the end of a frame; its routines with it.
    engine.runFrame(0);
    level.stop();
    return finish(std::move(result), report, reason, wall(), errors);
}

}  // namespace vh
