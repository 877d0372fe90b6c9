#pragma once
// The program's command line: the game's options, the headless session's and the developer's
// automatic player's.
// Kept apart from the program so that every bad value a user can type is tried by the tests.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devtools/bot_host.h"
#include "engine/backend.h"

namespace vh {

struct CommandLine {
    // Game: the game on an engine back-end (a window unless --backend names another); Play: the
    // headless scripted session (--headless).
    enum class Mode { Play, Game, Bot, Help, Version };
    Mode mode = Mode::Game;
    std::optional<std::filesystem::path> dataDir;
    double clockOffset = 0;
    double sessionSeconds = 10;
    bool verbose = false;
    // The data of the notification the game was opened from (outside input: cleaned before use).
    std::optional<std::string> openedFromNotification;
    // --- the game on a back-end
    BackendKind backend = BackendKind::Window;
    // The address the game was opened with (outside input: logged cleaned, nothing else).
    std::optional<std::string> deepLink;
    // Stop after this many frames (tests, measurements); none: until the window closes.
    std::optional<int> frames;
    // Where the start-up's wall-clock marks go (measurements of the cold start).
    std::optional<std::filesystem::path> startupTimes;
    // --developer in the game: the developer panel is open for this run (nothing is stored).
    bool developerPanel = false;
    // Taps the game's widgets by a script of steps (devtools/tap_script.h); builds with the
    // developer tools only.
    std::optional<std::filesystem::path> tapScript;
    // Only read in bot mode; its dataDir is set by the program, never by the parser.
    BotHostOptions bot;
};

// The arguments after the program's name. Options take their value as the next argument or after
// "=" (--seed=7). Nullopt, with *error saying which option wants what, for anything else.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);

// What --help prints.
const char* commandLineUsage();

}  // namespace vh
