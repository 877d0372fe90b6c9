// The varnholt program. It runs the game itself from the splash scene on, in a window unless
// --backend names another engine back-end. With --headless it plays without one: it opens the save
// of the data folder (or starts a new game), catches up the time since the last run, plays a short
// scripted session through the player's commands, saves and reports.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_runtime.h"
#include "app/notifications.h"
#include "app/service_hooks.h"
#include "app/startup_times.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "devtools/command_line.h"
#if VARNHOLT_DEV_TOOLS
#include "devtools/bot_host.h"
#include "devtools/dev_panel.h"
#include "devtools/dev_tools_initializer.h"
#include "devtools/tap_script.h"
#include "devtools/test_scenes.h"
#endif
#include "engine/system_opener.h"
#include "model/contexts.h"
#include "platform/app_config.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/device_identity.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "simulation/entity_links.h"
#include "simulation/fixed_clock.h"
#include "simulation/g_ext.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_store.h"
#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace {

namespace fs = std::filesystem;

// The system clock moved by a fixed offset.
class OffsetClock final : public vh::Clock {
  public:
    explicit OffsetClock(double seconds) : offset_(static_cast<int64_t>(seconds * vh::kTicksPerSecond)) {}
    int64_t utcTicks() const override { return system_.utcTicks() + offset_; }

  private:
    vh::SystemClock system_;
    int64_t offset_;
};

std::string text(const vh::EngNotation& v) {
    return v.ToString();
}

// A rate below a thousand a second is mostly fractions (1.8 credits/s): two decimals, truncated as
// the big-number display truncates, instead of the whole number the plain display shows.
std::string rate(const vh::EngNotation& v) {
    if (v.o != 0) return v.ToString();
    const double hundredths = std::trunc(v.m * 100.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", hundredths / 100.0);
    return buf;
}

// The building's name as the game shows it; its row id when the texts have none.
std::string nameOf(const vh::GBuilding& b) {
    const std::string name = vh::Localization::Localize("building." + b.id);
    return name.empty() || name[0] == '$' ? b.id : name;
}

// The level being played, on a clock that the scripted session moves by hand.
struct Level {
    vh::ManualFixedClock fixedClock;
    vh::LevelSession session{fixedClock};
    vh::MapLogic& logic() { return session.logic(); }
    int saves = 0;
    bool saveFailed = false;
};

std::vector<vh::Point> freeCells(Level& level) {
    std::vector<vh::Point> cells;
    for (const vh::StationInfo& station : level.session.layout()->stations) {
        for (const vh::CellData& cell : station.cells) {
            if (level.logic().isCellReady4Building(cell.pos)) cells.push_back(cell.pos);
        }
    }
    return cells;
}

int countBuildings(Level& level) {
    int n = 0;
    for (vh::ecs::Entity* raw : level.session.contexts().game().GetGroup(vh::GameMatcher::Building())) {
        n += static_cast<vh::GameEntity*>(raw)->isRemoved() ? 0 : 1;
    }
    return n;
}

void printBalances(Level& level, const char* title) {
    vh::EconomicContext& economic = level.session.contexts().economic();
    vh::GameContext& game = level.session.contexts().game();
    std::printf("%s\n", title);
    std::printf("  credits %s, science %s, gold %d\n", text(economic.money().value).c_str(),
                text(economic.science().value).c_str(), game.hasGold() ? game.gold().value : 0);
    std::printf("  production: %s credits/s, %s science/s from %d building(s)\n",
                rate(economic.minersProduction().value).c_str(),
                rate(economic.scienceStats().production).c_str(), countBuildings(level));
}

// Builds with the player's build command while the credits allow it.
void buildMiners(Level& level, const vh::GBuilding& miner, int wanted) {
    std::vector<vh::Point> cells = freeCells(level);
    for (int i = 0; i < wanted; ++i) {
        if (cells.empty()) {
            std::printf("  no free cell left for a %s\n", nameOf(miner).c_str());
            return;
        }
        if (level.logic().GetPlayerMoney() < miner.cost) {
            std::printf("  a %s costs %s: not enough credits\n", nameOf(miner).c_str(),
                        text(miner.cost).c_str());
            return;
        }
        const vh::Point at = cells.front();
        level.logic().PlayerBuild(miner, at);
        if (vh::GameEntity* built = level.logic().GetBuildingEntityAt(at);
            built != nullptr && built->hasBuilding()) {
            std::printf("  built a %s at %s for %s credits\n", nameOf(miner).c_str(), at.ToString().c_str(),
                        text(miner.cost).c_str());
            cells.erase(cells.begin());
        } else {
            std::printf("  the %s was not built at %s\n", nameOf(miner).c_str(), at.ToString().c_str());
            return;
        }
    }
}

void upgrade(Level& level, const vh::GBuilding& miner) {
    for (const vh::GUpgrade* u : miner.upgrades) {
        if (u == nullptr) continue;
        vh::GameEntity* e = vh::linkedEntity<vh::GameEntity>(u->upgradeEntity);
        const int before = e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
        const vh::EngNotation cost = vh::GExt::getCost(*u, before);
        if (!level.logic().isEnoughMoney(*u)) {
            std::printf("  upgrade %s level %d costs %s: not enough credits\n", u->id.c_str(), before + 1,
                        text(cost).c_str());
            continue;
        }
        level.logic().PlayerBuyUpgrade(*u);
        const int after = e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
        std::printf("  upgrade %s: level %d -> %d for %s credits\n", u->id.c_str(), before, after,
                    text(cost).c_str());
    }
}

// The data folder named by the command line or the environment, made when missing and proven
// writable before anything is played; nullopt, with the reason on stderr, when it cannot be used.
std::optional<std::filesystem::path> usableDataDir(const std::optional<std::filesystem::path>& given) {
    std::string why;
    std::optional<std::filesystem::path> dir = vh::resolveDataDir(given, &why);
    if (!dir) {
        std::fprintf(stderr, "varnholt: %s\n", why.c_str());
        return std::nullopt;
    }
    why = vh::checkDataDir(vh::realFileOps(), *dir);
    if (!why.empty()) {
        std::fprintf(stderr, "varnholt: cannot use the data folder %s for %s: %s\n", dir->c_str(),
                     vh::SaveStore::SAVE_PATH.c_str(), why.c_str());
        return std::nullopt;
    }
    return dir;
}

// False, with the reason on stderr, when the settings file is there but could not be read: the
// folder is not played, so that nothing writes over it.
bool settingsUsable() {
    const vh::SettingsStore& settings = vh::platform().settings();
    if (settings.refusal().empty()) return true;
    std::fprintf(stderr,
                 "varnholt: the settings file %s is left as it is and this data folder is not played: %s\n",
                 settings.file().c_str(), settings.refusal().c_str());
    return false;
}

#if VARNHOLT_DEV_TOOLS
// The developer's automatic player: everything past the options lives in the dev tools.
int runBot(const vh::CommandLine& line) {
    vh::BotHostOptions options = line.bot;
    std::optional<std::filesystem::path> given = line.dataDir;
    // The bot's fresh game must never land on the player's own save.
    if (!given) given = vh::makeTempFolder("varnholt-bot-");
    const std::optional<std::filesystem::path> dataDir = usableDataDir(given);
    if (!dataDir) return 1;
    // The bot's game is a fresh one: on a folder that holds a save it would replace the save.
    std::error_code ec;
    if (const fs::path save = *dataDir / vh::SaveStore::SAVE_PATH;
        line.dataDir && fs::symlink_status(save, ec).type() != fs::file_type::not_found) {
        std::fprintf(stderr,
                     "varnholt: the bot starts a new game and will not replace the save %s; give it a "
                     "folder without one, or no --data-dir for a folder of its own\n",
                     save.c_str());
        return 1;
    }
    std::printf("bot data folder: %s\n", dataDir->c_str());
    options.dataDir = *dataDir;
    vh::installPlatform(vh::Platform::makeDefault(*dataDir, vh::defaultAssetsDir()));
    if (!settingsUsable()) return 1;
    vh::Log::setConsoleLevel(line.verbose ? vh::LogLevel::Info : vh::LogLevel::Warning);
    const vh::BotHostResult r = vh::runBotHeadless(options);
    std::printf("bot on %s: step %d reached, %.1f simulated hours in %.1f s (%ld frames), %s%s\n",
                options.level.c_str(), r.stepReached, r.simulatedSeconds / 3600, r.wallSeconds, r.frames,
                r.endReason.c_str(), r.failed ? ", failed" : "");
    if (!r.reportWritten)
        std::fprintf(stderr, "varnholt: the report %s was not written\n", options.reportPath->c_str());
    for (const std::string& e : r.report.errors) std::fprintf(stderr, "error in the run: %s\n", e.c_str());
    if (r.report.totalTimeMinutes) std::printf("total time: %.1f min\n", *r.report.totalTimeMinutes);
    return r.exitCode;
}
#endif

// False, with the reason on stderr, when the save file named by the settings is there but cannot be
// played: a folder, a device, a FIFO, a file that cannot be read. Nothing is played then, so that
// nothing replaces it.
bool saveFileUsable() {
    vh::SaveStore::useCustomSavePath();
    const std::string why = vh::SaveStore::checkSaveFile();
    if (why.empty()) return true;
    std::fprintf(stderr, "varnholt: cannot use the data folder %s for %s: %s\n",
                 vh::platform().dataDir().c_str(), vh::SaveStore::SAVE_PATH.c_str(), why.c_str());
    return false;
}

// Whether a window could be shown anywhere: an X or Wayland display is named, or SDL is told which
// video driver to use.
bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// What the save store found, in the player's words; false when the folder must not be played.
bool reportOpened(const std::string& levelId) {
    const vh::SaveStore::OpenResult& opened = vh::SaveStore::lastOpen();
    switch (opened.opened) {
        case vh::SaveStore::Opened::Record:
            std::printf("save opened, level %s\n", levelId.c_str());
            return true;
        case vh::SaveStore::Opened::StartedOver:
            std::printf("the save could not be used (%s); it was copied to %s\nnew game started, level %s\n",
                        opened.why.c_str(), opened.copy.c_str(), levelId.c_str());
            return true;
        case vh::SaveStore::Opened::Refused:
            std::fprintf(stderr,
                         "varnholt: the save %s is left as it is and this data folder is not played: %s\n",
                         vh::SaveStore::savePath().c_str(), opened.why.c_str());
            return false;
        case vh::SaveStore::Opened::NoFile:
        case vh::SaveStore::Opened::Nothing:
            break;
    }
    std::printf("new game started, level %s\n", levelId.c_str());
    return true;
}

// The game on an engine back-end until its window closes (or the frames asked for have run).
int runGame(const vh::CommandLine& line) {
    auto& p = vh::platform();
#if VARNHOLT_DEV_TOOLS
    if (line.scene && !vh::isTestScene(*line.scene)) {
        std::fprintf(stderr, "varnholt: no test scene %s; the scenes are:", line.scene->c_str());
        for (const std::string& name : vh::testSceneNames()) std::fprintf(stderr, " %s", name.c_str());
        std::fputc('\n', stderr);
        return 2;
    }
#endif
    if (line.backend == vh::BackendKind::Window && !line.frames && !displayNamed()) {
        // Nobody would see the window, and nobody could close it.
        std::fprintf(stderr,
                     "varnholt: no display to open the window on (DISPLAY is not set); give --headless for "
                     "the scripted session\n");
        return 1;
    }
    if (!saveFileUsable()) return 1;
    if (line.openedFromNotification) vh::openedFromNotification(*line.openedFromNotification);
    if (line.deepLink) vh::GameApp::setStartDeepLink(*line.deepLink);
    vh::GameRuntime game(vh::makeBackend({line.backend, 540, 960, "Varnholt"}));
#if VARNHOLT_DEV_TOOLS
    // The main scene's start-up sends "first_launch" before its initialiser opens the panel; a
    // developer's device is one from the start.
    if (line.developerPanel || vh::DevToolsInitializer::unlocked()) vh::DevMode::setActive(true);
    // The developer tools' initialiser is part of the main scene: it opens the unlocked panel or
    // watches for the unlock gesture.
    game.onMainScene = [&game, developer = line.developerPanel](vh::Engine& engine) {
        engine.scene()
            .create("DevToolsInitializer")
            ->addComponent<vh::DevToolsInitializer>(engine, game.input);
        if (developer) vh::DevPanelController::createShow(engine);
    };
#endif
    if (line.backend == vh::BackendKind::Window && game.engine.backend().kind() != vh::BackendKind::Window &&
        !line.frames) {
        // Nobody could close it: without a window the game would run until it is killed.
        std::fprintf(stderr,
                     "varnholt: no window could be opened (see the warning above); give --frames N to "
                     "run on the offscreen target, or --headless for the scripted session\n");
        return 1;
    }
    if (game.engine.backend().kind() != vh::BackendKind::Window) {
        // Without a window nothing waits for the wall clock: each frame is a sixtieth of a second,
        // so a run of N frames does the same on every machine.
        auto frame = std::make_shared<long>(0);
        game.engine.setFrameClock([frame] { return static_cast<double>((*frame)++) / 60.0; });
    }
#if VARNHOLT_DEV_TOOLS
    std::unique_ptr<vh::TapScriptRunner> script;
    if (line.tapScript) {
        std::string why;
        std::optional<std::vector<vh::TapStep>> steps = vh::loadTapScript(*line.tapScript, &why);
        if (!steps) {
            std::fprintf(stderr, "varnholt: the tap script %s\n", why.c_str());
            return 2;
        }
        script = std::make_unique<vh::TapScriptRunner>(game.engine, game.events, std::move(*steps));
    }
#endif
    std::printf("varnholt %s on the %s back-end, data folder %s\n", p.app().version.c_str(),
                std::string(vh::backendName(game.engine.backend().kind())).c_str(), p.dataDir().c_str());
    vh::installServiceHooks();
    std::optional<vh::StartupTimes> startupTimes;
    if (line.startupTimes) startupTimes.emplace(game.engine, *line.startupTimes);
#if VARNHOLT_DEV_TOOLS
    // A test scene in place of the splash scene; its level ends while the engine is still there.
    if (line.scene) {
        vh::registerTestScene(game.engine, *line.scene);
        vh::GameTest::raycaster = &game.worldEvents;
        game.engine.loadScene(*line.scene);
    } else {
        game.start();
    }
    const int frames = game.run(line.frames.value_or(-1));
    // Stopped by the frame count rather than by the window: the same quit as a closed window (the
    // pause saves the game), while the screens are still there.
    if (!game.engine.quitRequested()) game.engine.quit();
    if (line.scene) vh::GameTest::reset();
    vh::GameTest::raycaster = nullptr;
#else
    game.start();
    const int frames = game.run(line.frames.value_or(-1));
    if (!game.engine.quitRequested()) game.engine.quit();
#endif
    // For runs of a given length (tests, pictures); a player's closed window says nothing.
    if (line.frames) std::printf("%d frames, scene %s\n", frames, game.engine.sceneName().c_str());
#if VARNHOLT_DEV_TOOLS
    if (script && !script->finished()) {
        const vh::TapStep* left = script->current();
        std::fprintf(stderr, "varnholt: the tap script did not run through: %s\n",
                     script->failed()  ? script->failure().c_str()
                     : left != nullptr ? ("the game ended at line " + std::to_string(left->line)).c_str()
                                       : "");
        return 1;
    }
#endif
    if (const std::string& failure = vh::SaveStore::lastWriteFailure(); !failure.empty()) {
        std::fprintf(stderr, "varnholt: the game was not saved: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

int run(int argc, char** argv) {
    // The configuration's own options (servers, configuration file) first; the rest is the program's.
    const vh::AppConfigArgs config = vh::parseAppConfigArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (config.error) {
        std::fprintf(stderr, "varnholt: %s (see --help)\n", config.error->c_str());
        return 2;
    }
    std::string error;
    const std::optional<vh::CommandLine> parsed = vh::parseCommandLine(config.rest, &error);
    if (!parsed) {
        std::fprintf(stderr, "varnholt: %s (see --help)\n", error.c_str());
        return 2;
    }
    const vh::CommandLine& line = *parsed;
    if (line.mode == vh::CommandLine::Mode::Help) {
        std::fputs(vh::commandLineUsage(), stdout);
        return 0;
    }
    if (line.mode == vh::CommandLine::Mode::Version) {
        std::printf("varnholt %s\n", vh::AppInfo::fromEnvironment().version.c_str());
        return 0;
    }
#if VARNHOLT_DEV_TOOLS
    if (line.mode == vh::CommandLine::Mode::Bot) return runBot(line);
#endif

    const std::optional<std::filesystem::path> dataDir = usableDataDir(line.dataDir);
    if (!dataDir) return 1;
    vh::installPlatform(vh::Platform::makeDefault(*dataDir, vh::defaultAssetsDir()));
    if (!settingsUsable()) return 1;
    auto& p = vh::platform();
    vh::useSystemAddressOpener(p);
    p.setAppConfig(vh::loadAppConfig(p.resources(), p.files(), config.options));
    p.setDevice(vh::DeviceIdentity::load(p.settings(), p.app(), p.appConfig().appId));
    if (line.clockOffset != 0) p.setClock(std::make_shared<OffsetClock>(line.clockOffset));
    vh::Log::setConsoleLevel(line.verbose ? vh::LogLevel::Info : vh::LogLevel::Warning);
    if (line.mode == vh::CommandLine::Mode::Game) return runGame(line);

    std::printf("varnholt %s (headless scripted session)\n", p.app().version.c_str());
    std::printf("data folder: %s\n", p.dataDir().c_str());

    const auto loaded = vh::StaticDatabase::init();
    if (!loaded.ok) {
        std::fprintf(stderr, "the design data did not load: %s\n", loaded.error.c_str());
        return 1;
    }
    if (const auto texts = vh::Localization::init(); !texts.ok)
        std::fprintf(stderr, "the game's texts did not load (%s): row ids stand in for names\n",
                     texts.error.c_str());
    if (!saveFileUsable()) return 1;
    std::shared_ptr<vh::PlayerSave> save = vh::SaveStore::Save();
    if (save == nullptr) {
        reportOpened("");
        return 1;
    }
    if (vh::GLevel::find(save->shared.currentLevel3) == nullptr) save->shared.currentLevel3 = "level1";
    const std::string levelId = save->shared.currentLevel3;
    if (!reportOpened(levelId)) return 1;

    Level level;
    level.logic().saveHandler = [&level](const std::shared_ptr<vh::PlayerSave>& s) {
        ++level.saves;
        if (!vh::SaveStore::SetPlayerSave(s)) level.saveFailed = true;
    };
    // As the map screen enters a level: notifications cancelled, the catch-up, one forced step, then
    // regular steps.
    if (line.openedFromNotification) vh::openedFromNotification(*line.openedFromNotification);
    vh::Notifications::init();
    vh::Notifications::cancelAll();
    if (!level.session.start(save, {.catchUp = true, .welcomeBack = true})) {
        std::fprintf(stderr, "no map for level %s\n", levelId.c_str());
        return 1;
    }
    const vh::CatchUpReport& away = *level.session.catchUp();
    if (away.steps == 0) {
        std::printf("nothing to catch up (away %.1f s)\n", away.measuredSeconds);
    } else {
        std::printf("caught up %.1f s away in %d steps of %g s (%.1f ms): earned %s credits and %s science\n",
                    away.awaySeconds, away.steps, away.stepSeconds, away.elapsedMilliseconds,
                    text(away.moneyEarned()).c_str(), text(away.scienceEarned()).c_str());
        if (away.showWelcomeBack) std::puts("welcome back!");
    }
    printBalances(level, "balances after the catch-up:");

    std::puts("session:");
    const vh::GBuilding* miner = vh::GBuilding::find("Energy1");
    if (miner == nullptr) {
        std::fprintf(stderr, "the design data has no Energy1\n");
        return 1;
    }
    buildMiners(level, *miner, 2);
    upgrade(level, *miner);
    buildMiners(level, *miner, 1);
    const int steps = static_cast<int>(line.sessionSeconds / vh::TimeUtils::DELTA_TIME);
    for (int i = 0; i < steps; ++i) {
        level.fixedClock.advance(vh::TimeUtils::DELTA_TIME);
        level.session.tick();
    }
    std::printf("  played %g s\n", steps * vh::TimeUtils::DELTA_TIME);

    const int savesBefore = level.saves;
    vh::Notifications::schedule();  // as the app is paused
    level.logic().saveGameNow();
    const bool saved = level.saves > savesBefore && !level.saveFailed;
    printBalances(level, "balances at the end:");
    level.session.stop();
    if (!saved) {
        std::fprintf(stderr, "the game was not saved\n");
        return 1;
    }
    std::printf("saved to %s\n", vh::SaveStore::savePath().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing may end the program without a word of its own.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnholt: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "varnholt: stopped by an unknown failure\n");
    }
    return 1;
}
