#pragma once
// The program's command line: the headless game's options and the developer's automatic player's.
// Kept apart from the program so that every bad value a user can type is tried by the tests.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devtools/bot_host.h"

namespace vh {

struct CommandLine {
    enum class Mode { Play, Bot, Help, Version };
    Mode mode = Mode::Play;
    std::optional<std::filesystem::path> dataDir;
    double clockOffset = 0;
    double sessionSeconds = 10;
    bool verbose = false;
    // The data of the notification the game was opened from (outside input: cleaned before use).
    std::optional<std::string> openedFromNotification;
    // Only read in bot mode; its dataDir is set by the program, never by the parser.
    BotHostOptions bot;
};

// The arguments after the program's name. Options take their value as the next argument or after
// "=" (--seed=7). Nullopt, with *error saying which option wants what, for anything else.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);

// What --help prints.
const char* commandLineUsage();

}  // namespace vh
