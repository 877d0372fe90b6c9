// Every value a user can mistype: the error names the option and what it wants, and no bad value
// gets through as a number the game would then misuse (an overflowing clock, a negative session).
#include "devtools/command_line.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using Args = std::vector<std::string>;

// Covers two kinds of refusal: a value that is missing, empty or unusable, and an option that does
// not go with the chosen mode. A missing value and an empty one are separate rows, since the empty
// one is quoted back as "".
TEST(CommandLine, BadValuesNameTheOptionAndWhatItNeeds) {
    struct Case {
        Args args;
        const char* error;
    };
    // Values are judged before the combination of options. The rows with --developer --bot --seed
    // leave out --headless, which is an error of its own further down, and still get the message
    // about the seed. The long seed exceeds the 64-bit limit of about 1.8 x 10^19, and 9999999999
    // frames exceed a 32-bit count, so being all digits is not enough.
    const Case cases[] = {
        {{"--clock-offset"}, "--clock-offset needs a number of seconds"},
        {{"--session-seconds"}, "--session-seconds needs a number of seconds"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--data-dir", ""}, "--data-dir needs a folder, not \"\""},
        {{"--data-dir="}, "--data-dir needs a folder, not \"\""},
        {{"--clock-offset", "1e300"}, "--clock-offset needs a number of seconds, not \"1e300\""},
        {{"--clock-offset", "inf"}, "--clock-offset needs a number of seconds, not \"inf\""},
        {{"--clock-offset=nan"}, "--clock-offset needs a number of seconds, not \"nan\""},
        {{"--clock-offset", "12s"}, "--clock-offset needs a number of seconds, not \"12s\""},
        {{"--session-seconds", "-1"}, "--session-seconds needs a number of seconds, not \"-1\""},
        {{"--developer", "--bot", "--seed"}, "--seed needs a whole number"},
        {{"--developer", "--bot", "--seed", "1.5"}, "--seed needs a whole number, not \"1.5\""},
        {{"--developer", "--bot", "--seed", "-3"}, "--seed needs a whole number, not \"-3\""},
        {{"--developer", "--bot", "--seed", "99999999999999999999999"}, "--seed needs a whole number"},
        {{"--developer", "--bot", "--max-hours", "inf"}, "--max-hours needs a number of hours, not \"inf\""},
        {{"--developer", "--bot", "--max-wall-seconds", "1e300"},
         "--max-wall-seconds needs a number of seconds"},
        {{"--developer", "--bot", "--report"}, "--report needs a file"},
        {{"--developer", "--bot", "--level="}, "--level needs a level id"},
        {{"--seed", "7"}, "--seed is an option of the bot"},
        {{"--headless", "--developer", "--bot", "--clock-offset", "5"},
         "--clock-offset is not an option of the bot"},
        {{"--bot"}, "--bot is a developer option: add --developer"},
        {{"--developer", "--bot"}, "--bot plays headless: add --headless"},
        {{"--headless", "--developer"}, "--developer goes with --bot under --headless"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--verbose=yes"}, "--verbose takes no value"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--backend", "vulkan"}, "--backend needs window, offscreen or null, not \"vulkan\""},
        {{"--headless", "--backend", "window"}, "--backend is an option of the game, not of --headless"},
        {{"--headless", "--deep-link", "x://y"}, "--deep-link is an option of the game, not of --headless"},
        {{"--headless", "--frames", "10"}, "--frames is an option of the game, not of --headless"},
        {{"--headless", "--tap-script", "steps"}, "--tap-script is an option of the game, not of --headless"},
        {{"--tap-script="}, "--tap-script needs a file, not \"\""},
        {{"--session-seconds", "2"}, "--session-seconds is an option of the headless session (--headless)"},
        {{"--headless", "--startup-times", "/tmp/t"},
         "--startup-times is an option of the game, not of --headless"},
        {{"--startup-times="}, "--startup-times needs a file"},
        {{"--backend", "null", "--frames", "-1"}, "--frames needs a whole number of frames"},
        {{"--backend", "null", "--frames", "9999999999"}, "--frames needs a whole number of frames"},
        {{"--backend", "null", "--session-seconds", "2"}, "--session-seconds is an option of the headless"},
        {{"--headless", "--developer", "--bot", "--backend", "null"},
         "--backend is not an option of the bot"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so that no message from an earlier row can match.
        std::string error;
        // front() needs at least one argument, so a row with an empty list must not be added to
        // this table.
        EXPECT_FALSE(parseCommandLine(c.args, &error)) << c.args.front();
        // Matched as a part of the message. Rows whose text stops before the quoted value check
        // just the option and what it needs.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The game in a window is what the program runs unless --headless asks for the scripted session
// or, with the developer options, the automatic player; --backend only picks the game's target.
TEST(CommandLine, TheGameInAWindowUnlessHeadless) {
    // The defaults are what a plain game gets, so a row names a backend or the panel only where it
    // differs. The headless rows expect the same defaults.
    struct Case {
        Args args;
        CommandLine::Mode mode;
        BackendKind backend = BackendKind::Window;
        bool developerPanel = false;
    };
    // The last row puts --bot ahead of the two options it depends on: the combination is judged
    // after all arguments are read, so their order does not matter.
    const Case cases[] = {
        {{}, CommandLine::Mode::Game},
        {{"--data-dir", "/tmp/x", "--clock-offset", "60"}, CommandLine::Mode::Game},
        {{"--backend", "null", "--frames", "5"}, CommandLine::Mode::Game, BackendKind::Null},
        {{"--developer"}, CommandLine::Mode::Game, BackendKind::Window, true},
        {{"--tap-script", "steps"}, CommandLine::Mode::Game},
        {{"--headless"}, CommandLine::Mode::Play},
        {{"--verbose", "--headless", "--session-seconds", "0"}, CommandLine::Mode::Play},
        {{"--bot", "--headless", "--developer"}, CommandLine::Mode::Bot},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto line = parseCommandLine(c.args, &error);
        ASSERT_TRUE(line) << error;
        // Prints the whole list and not its first element as the table above does, because the
        // first row has no arguments and front() of an empty vector is undefined.
        EXPECT_EQ(line->mode, c.mode) << testing::PrintToString(c.args);
        EXPECT_EQ(line->backend, c.backend) << testing::PrintToString(c.args);
        // The bot row passes --developer and still expects false: there the option permits the bot
        // and does not ask for the game's panel.
        EXPECT_EQ(line->developerPanel, c.developerPanel) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, ValuesAfterABlankOrAnEqualsSignAndTheShortForms) {
    std::string error;
    // Mixes both ways of giving a value. The "-60" after a blank must be taken as the value of
    // --clock-offset although it starts with a dash; a session length, unlike an offset, may not
    // be negative.
    const auto play = parseCommandLine(
        {"--headless", "--data-dir=/tmp/x", "--clock-offset", "-60", "--session-seconds=2.5"}, &error);
    // Stops the test here on failure, since the lines below read through the result.
    ASSERT_TRUE(play) << error;
    EXPECT_EQ(play->mode, CommandLine::Mode::Play);
    EXPECT_EQ(play->dataDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(play->clockOffset, -60);
    EXPECT_EQ(play->sessionSeconds, 2.5);

    // The bot's options land in the nested bot options, not beside the general ones.
    const auto bot = parseCommandLine({"--headless", "--developer", "--bot", "--seed=8", "--level", "level2",
                                       "--max-hours=0.5", "--report", "/dev/stdout"},
                                      &error);
    ASSERT_TRUE(bot) << error;
    EXPECT_EQ(bot->mode, CommandLine::Mode::Bot);
    EXPECT_EQ(bot->bot.seed, 8u);
    EXPECT_EQ(bot->bot.level, "level2");
    EXPECT_EQ(bot->bot.maxHours, 0.5);
    EXPECT_EQ(bot->bot.reportPath, std::filesystem::path("/dev/stdout"));
    // An option that was not given stays unset, so the program can tell "no folder chosen" from a
    // folder.
    EXPECT_FALSE(bot->dataDir);

    // These are options of the game alone: the table of bad values has each of them, bar none,
    // refused next to --headless.
    const auto game = parseCommandLine({"--backend=offscreen", "--deep-link", "x://open", "--frames", "120",
                                        "--startup-times", "/tmp/marks"},
                                       &error);
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(game->mode, CommandLine::Mode::Game);
    EXPECT_EQ(game->backend, BackendKind::Offscreen);
    EXPECT_EQ(game->deepLink, "x://open");
    EXPECT_EQ(game->frames, 120);
    EXPECT_EQ(game->startupTimes, std::filesystem::path("/tmp/marks"));
    EXPECT_FALSE(game->developerPanel);
    // Checked by itself, with the value after an equals sign; the mode table gives the same option
    // after a blank.
    EXPECT_EQ(parseCommandLine({"--tap-script=/tmp/steps"}, &error)->tapScript,
              std::filesystem::path("/tmp/steps"));
    // Without --bot the developer option stays with the game and asks for its panel, whatever the
    // backend.
    const auto developer = parseCommandLine({"--developer", "--backend", "null"}, &error);
    ASSERT_TRUE(developer) << error;
    EXPECT_EQ(developer->mode, CommandLine::Mode::Game);
    EXPECT_TRUE(developer->developerPanel);

    // Help and version are modes of their own, returned as a successful parse and not as an error.
    EXPECT_EQ(parseCommandLine({"-h"}, &error)->mode, CommandLine::Mode::Help);
    EXPECT_EQ(parseCommandLine({"--version"}, &error)->mode, CommandLine::Mode::Version);
}

}  // namespace
}  // namespace vh
