#pragma once
// The automatic player without a window: a fresh game on one level in the data folder, the level
// driven by the engine's null backend frame by frame, and the bot playing it until its script has
// reached its endless part and played that a while, or a limit of simulated hours or wall seconds
// is reached. Used by the program's --bot option and by tests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "devtools/report.h"

namespace vh {

struct BotHostOptions {
    std::string level = "level1";
    // Where the fresh game is saved; empty: the platform's data folder as installed. The program
    // never passes the player's own folder here.
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    double maxHours = 48;
    double maxWallSeconds = 600;
    // How long the script's endless part plays before the run ends (simulated seconds).
    double foreverSeconds = 6 * 3600;
    std::optional<std::filesystem::path> reportPath;
};

struct BotHostResult {
    // 0: the script reached its "total time" step without an error line in the run and its report
    // (when asked for) was written; 1 otherwise.
    int exitCode = 1;
    bool failed = false;
    bool reachedTotalTime = false;
    bool reportWritten = true;
    int stepReached = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    long frames = 0;
    std::string endReason;
    Report report;
};

BotHostResult runBotHeadless(const BotHostOptions& options);

}  // namespace vh
