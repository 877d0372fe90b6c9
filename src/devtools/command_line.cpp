#include "devtools/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace vh {

namespace {

#if VARNHOLT_DEV_TOOLS
constexpr bool kDevTools = true;
#else
constexpr bool kDevTools = false;
#endif

// Far enough for any test of the catch-up (a century), near enough that the clock's 100-ns ticks
// cannot overflow.
constexpr double kMaxClockOffsetSeconds = 100.0 * 365 * 24 * 3600;
// The session counts its steps in an int.
constexpr double kMaxSessionSeconds = 1e8;
constexpr double kMaxBotHours = 1e6;
constexpr double kMaxWallSeconds = 1e9;
constexpr int kMaxFrames = 1000000000;

std::optional<double> number(const std::string& text, double low, double high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || v < low || v > high) return std::nullopt;
    return v;
}

std::optional<uint64_t> wholeNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) return std::nullopt;
    return static_cast<uint64_t>(v);
}

struct ValueOption {
    const char* name;
    // What the value must be, as the error says it: "--seed needs a whole number".
    const char* needs;
    bool botOnly;
    bool playOnly;
    // False when the value does not do.
    std::function<bool(CommandLine&, const std::string&)> take;
};

const std::vector<ValueOption>& valueOptions() {
    static const std::vector<ValueOption> options = {
        {"--data-dir", "a folder", false, false,
         [](CommandLine& c, const std::string& v) {
             if (v.empty()) return false;
             c.dataDir = v;
             return true;
         }},
        {"--clock-offset", "a number of seconds", false, true,
         [](CommandLine& c, const std::string& v) {
             const auto n = number(v, -kMaxClockOffsetSeconds, kMaxClockOffsetSeconds);
             if (n) c.clockOffset = *n;
             return n.has_value();
         }},
        {"--session-seconds", "a number of seconds", false, true,
         [](CommandLine& c, const std::string& v) {
             const auto n = number(v, 0, kMaxSessionSeconds);
             if (n) c.sessionSeconds = *n;
             return n.has_value();
         }},
        {"--opened-from-notification", "the notification's data", false, true,
         [](CommandLine& c, const std::string& v) {
             c.openedFromNotification = v;
             return true;
         }},
        {"--backend", "window, offscreen or null", false, true,
         [](CommandLine& c, const std::string& v) {
             const std::optional<BackendKind> kind = parseBackendKind(v);
             if (kind) c.backend = *kind;
             return kind.has_value();
         }},
        {"--deep-link", "an address", false, true,
         [](CommandLine& c, const std::string& v) {
             c.deepLink = v;
             return true;
         }},
        {"--frames", "a whole number of frames", false, true,
         [](CommandLine& c, const std::string& v) {
             const auto n = wholeNumber(v);
             if (n && *n <= static_cast<uint64_t>(kMaxFrames)) c.frames = static_cast<int>(*n);
             return n.has_value() && *n <= static_cast<uint64_t>(kMaxFrames);
         }},
        {"--startup-times", "a file", false, true,
         [](CommandLine& c, const std::string& v) {
             if (v.empty()) return false;
             c.startupTimes = v;
             return true;
         }},
        {"--level", "a level id", true, false,
         [](CommandLine& c, const std::string& v) {
             c.bot.level = v;
             return !v.empty();
         }},
        {"--seed", "a whole number", true, false,
         [](CommandLine& c, const std::string& v) {
             const auto n = wholeNumber(v);
             if (n) c.bot.seed = *n;
             return n.has_value();
         }},
        {"--max-hours", "a number of hours", true, false,
         [](CommandLine& c, const std::string& v) {
             const auto n = number(v, 0, kMaxBotHours);
             if (n) c.bot.maxHours = *n;
             return n.has_value();
         }},
        {"--max-wall-seconds", "a number of seconds", true, false,
         [](CommandLine& c, const std::string& v) {
             const auto n = number(v, 0, kMaxWallSeconds);
             if (n) c.bot.maxWallSeconds = *n;
             return n.has_value();
         }},
        {"--report", "a file", true, false,
         [](CommandLine& c, const std::string& v) {
             if (v.empty()) return false;
             c.bot.reportPath = v;
             return true;
         }},
        {"--scene", "a scene name", false, true,
         [](CommandLine& c, const std::string& v) {
             c.scene = v;
             return !v.empty();
         }},
        {"--tap-script", "a file", false, true,
         [](CommandLine& c, const std::string& v) {
             if (v.empty()) return false;
             c.tapScript = v;
             return true;
         }},
    };
    return options;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
    const auto fail = [error](std::string text) -> std::optional<CommandLine> {
        if (error != nullptr) *error = std::move(text);
        return std::nullopt;
    };
    CommandLine c;
    bool developer = false;
    bool bot = false;
    bool headless = false;
    bool help = false;
    bool version = false;
    std::vector<const ValueOption*> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, eq);
        const std::optional<std::string> inlineValue =
            eq == std::string::npos ? std::nullopt : std::optional<std::string>(arg.substr(eq + 1));

        const ValueOption* option = nullptr;
        for (const ValueOption& o : valueOptions())
            if (name == o.name) option = &o;
        if (option != nullptr) {
            if (name == "--scene" && !kDevTools) return fail(name + ": this build has no developer tools");
            std::string value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail(std::string(option->name) + " needs " + option->needs);
            }
            if (!option->take(c, value))
                return fail(std::string(option->name) + " needs " + option->needs + ", not \"" + value +
                            "\"");
            given.push_back(option);
            continue;
        }
        if (inlineValue) return fail(name + " takes no value");
        if (arg == "--verbose") {
            c.verbose = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--developer" || arg == "--bot") {
            if (!kDevTools) return fail(arg + ": this build has no developer tools");
            if (arg == "--bot") {
                bot = true;
            } else {
                developer = true;
            }
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (help) {
        c.mode = CommandLine::Mode::Help;
        return c;
    }
    if (version) {
        c.mode = CommandLine::Mode::Version;
        return c;
    }
    if (bot && !developer) return fail("--bot is a developer option: add --developer");
    if (bot && !headless) return fail("--bot plays headless: add --headless");
    // The game unless --headless asks for the scripted session or the automatic player.
    c.mode = !headless ? CommandLine::Mode::Game : bot ? CommandLine::Mode::Bot : CommandLine::Mode::Play;
    const auto isGiven = [&given](std::string_view name) {
        return std::any_of(given.begin(), given.end(),
                           [name](const ValueOption* o) { return o->name == name; });
    };
    if (developer && c.mode == CommandLine::Mode::Play)
        return fail("--developer goes with --bot under --headless");
    c.developerPanel = developer && c.mode == CommandLine::Mode::Game;
    for (const ValueOption* o : given) {
        if (o->botOnly && !bot)
            return fail(std::string(o->name) + " is an option of the bot (--headless --developer --bot)");
        if (o->playOnly && bot) return fail(std::string(o->name) + " is not an option of the bot");
    }
    for (const char* gameOnly :
         {"--backend", "--deep-link", "--frames", "--tap-script", "--startup-times", "--scene"}) {
        if (isGiven(gameOnly) && c.mode != CommandLine::Mode::Game)
            return fail(std::string(gameOnly) + " is an option of the game, not of --headless");
    }
    for (const char* sessionOnly : {"--session-seconds"}) {
        if (isGiven(sessionOnly) && c.mode == CommandLine::Mode::Game)
            return fail(std::string(sessionOnly) + " is an option of the headless session (--headless)");
    }
    if (isGiven("--tap-script") && !kDevTools) return fail("--tap-script: this build has no developer tools");
    if (isGiven("--scene") && !c.developerPanel)
        return fail("--scene is a developer option: add --developer");
    return c;
}

const char* commandLineUsage() {
    return "usage: varnholt [--backend window|offscreen|null] [--data-dir DIR] [--clock-offset SECONDS]\n"
           "               [--frames N] [--deep-link ADDRESS] [--opened-from-notification DATA] [--verbose]\n"
           "               [--app-config FILE] [--content-base-url URL] [--backend-base-url URL]\n"
           "               [--developer [--scene NAME]] [--tap-script FILE] [--startup-times FILE]\n"
           "       varnholt --headless [--data-dir DIR] [--clock-offset SECONDS] [--session-seconds "
           "SECONDS]\n"
           "               [--opened-from-notification DATA] [--verbose]\n"
           "       varnholt --headless --developer --bot [--level ID] [--data-dir DIR] [--seed N]\n"
           "               [--max-hours H] [--max-wall-seconds S] [--report FILE] [--verbose]\n"
           "       varnholt --help | -h | --version\n"
           "  options take their value after a blank or after \"=\" (--seed=7)\n"
           "  without --headless the game itself runs, from the splash scene on, in a window\n"
           "  --backend NAME            the game's target: window (default), offscreen or null\n"
           "  --data-dir DIR            the per-user data folder (save file, settings)\n"
           "  --clock-offset SECONDS    run as if the UTC clock were that many seconds ahead (tests of the\n"
           "                            catch-up)\n"
           "  --frames N                stop the game after N frames\n"
           "  --deep-link ADDRESS       the address the game was opened with (it is only logged)\n"
           "  --opened-from-notification DATA  the game was opened from a notification carrying DATA\n"
           "  --app-config FILE         the app configuration instead of the packed one\n"
           "  --content-base-url URL    the content server (overrides VARNHOLT_CONTENT_BASE_URL)\n"
           "  --backend-base-url URL    the game's server (overrides VARNHOLT_BACKEND_BASE_URL)\n"
           "  --verbose                 show the game's info log lines\n"
           "  --developer               the game with the developer panel open for this run\n"
           "  --developer --scene NAME  a test scene in place of the splash scene (an unknown NAME lists\n"
           "                            the known ones)\n"
           "  --tap-script FILE         taps the game's widgets by the steps in FILE (tap PATH, cell X Y,\n"
           "                            screen NAME, wait SECONDS, screenshot FILE, close), then exits 1\n"
           "                            if one failed\n"
           "  --startup-times FILE      writes the start-up's wall-clock marks to FILE (one line per drawn\n"
           "                            frame until the map first takes a tap)\n"
           "  --headless                the scripted session instead of the game: opens the save, catches\n"
           "                            up, builds, upgrades, plays and saves, printing what it did\n"
           "  --session-seconds SECONDS how long the scripted session plays (default 10)\n"
           "  --headless --developer --bot  the automatic player on a fresh game of --level (default\n"
           "                            level1), until its script has run through, H simulated hours\n"
           "                            (default 48) or S wall seconds (default 600); --report writes what\n"
           "                            it did as JSON. Without --data-dir it plays in a new temporary\n"
           "                            folder, never in the player's own.\n";
}

}  // namespace vh
