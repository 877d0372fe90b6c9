// The varnholt program. The map screen does not exist yet: for now the program plays headless. It
// opens the save of the data folder (or starts a new game), catches up the time since the last
// run, plays a short scripted session through the player's commands, saves and reports.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notifications.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/static_database.h"
#include "devtools/bot_host.h"
#include "engine/system_opener.h"
#include "model/contexts.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/entity_links.h"
#include "simulation/fixed_clock.h"
#include "simulation/g_ext.h"
#include "simulation/map_logic.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_store.h"
#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace {

void usage() {
    std::puts(
        "usage: varnholt [--data-dir DIR] [--clock-offset SECONDS] [--session-seconds SECONDS] [--verbose] "
        "[--opened-from-notification DATA] [--help]\n"
        "       varnholt --developer --bot [--level ID] [--data-dir DIR] [--seed N] [--max-hours H]\n"
        "                [--max-wall-seconds S] [--report FILE] [--verbose]\n"
        "  --data-dir DIR            the per-user data folder (save file, settings)\n"
        "  --clock-offset SECONDS    run as if the UTC clock were that many seconds ahead (tests of the "
        "catch-up)\n"
        "  --session-seconds SECONDS how long the scripted session plays (default 10)\n"
        "  --opened-from-notification DATA  the game was opened from a notification carrying DATA\n"
        "  --verbose                 show the game's info log lines\n"
        "  --developer --bot         the automatic player on a fresh game of --level (default level1), "
        "headless,\n"
        "                            until its script has run through, H simulated hours (default 48) or S "
        "wall\n"
        "                            seconds (default 600); --report writes what it did as JSON");
}

// The system clock moved by a fixed offset.
class OffsetClock final : public vh::Clock {
  public:
    explicit OffsetClock(double seconds) : offset_(static_cast<int64_t>(seconds * vh::kTicksPerSecond)) {}
    int64_t utcTicks() const override { return system_.utcTicks() + offset_; }

  private:
    vh::SystemClock system_;
    int64_t offset_;
};

std::optional<double> parseSeconds(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(v == v)) return std::nullopt;
    return v;
}

std::string text(const vh::EngNotation& v) {
    return v.ToString();
}

// One level being played, as the map screen will hold it.
struct Level {
    vh::ManualFixedClock fixedClock;
    vh::Contexts contexts;
    vh::Services services;
    vh::MapLogic logic{fixedClock};
    std::unique_ptr<vh::LevelData> layout;
    int saves = 0;
    bool saveFailed = false;
};

std::vector<vh::Point> freeCells(Level& level) {
    std::vector<vh::Point> cells;
    for (const vh::StationInfo& station : level.layout->stations) {
        for (const vh::CellData& cell : station.cells) {
            if (level.logic.isCellReady4Building(cell.pos)) cells.push_back(cell.pos);
        }
    }
    return cells;
}

int countBuildings(Level& level) {
    int n = 0;
    for (vh::ecs::Entity* raw : level.contexts.game().GetGroup(vh::GameMatcher::Building())) {
        n += static_cast<vh::GameEntity*>(raw)->isRemoved() ? 0 : 1;
    }
    return n;
}

void printBalances(Level& level, const char* title) {
    vh::EconomicContext& economic = level.contexts.economic();
    vh::GameContext& game = level.contexts.game();
    std::printf("%s\n", title);
    std::printf("  credits %s, science %s, gold %d\n", text(economic.money().value).c_str(),
                text(economic.science().value).c_str(), game.hasGold() ? game.gold().value : 0);
    std::printf("  production: %s credits/s, %s science/s from %d building(s)\n",
                text(economic.minersProduction().value).c_str(),
                text(economic.scienceStats().production).c_str(), countBuildings(level));
}

// Builds with the player's build command while the credits allow it.
void buildMiners(Level& level, const vh::GBuilding& miner, int wanted) {
    std::vector<vh::Point> cells = freeCells(level);
    for (int i = 0; i < wanted; ++i) {
        if (cells.empty()) {
            std::printf("  no free cell left for %s\n", miner.id.c_str());
            return;
        }
        if (level.logic.GetPlayerMoney() < miner.cost) {
            std::printf("  %s costs %s: not enough credits\n", miner.id.c_str(), text(miner.cost).c_str());
            return;
        }
        const vh::Point at = cells.front();
        level.logic.PlayerBuild(miner, at);
        if (vh::GameEntity* built = level.logic.GetBuildingEntityAt(at);
            built != nullptr && built->hasBuilding()) {
            std::printf("  built %s at %s for %s credits\n", miner.id.c_str(), at.ToString().c_str(),
                        text(miner.cost).c_str());
            cells.erase(cells.begin());
        } else {
            std::printf("  %s was not built at %s\n", miner.id.c_str(), at.ToString().c_str());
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
        if (!level.logic.isEnoughMoney(*u)) {
            std::printf("  upgrade %s level %d costs %s: not enough credits\n", u->id.c_str(), before + 1,
                        text(cost).c_str());
            continue;
        }
        level.logic.PlayerBuyUpgrade(*u);
        const int after = e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
        std::printf("  upgrade %s: level %d -> %d for %s credits\n", u->id.c_str(), before, after,
                    text(cost).c_str());
    }
}

bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) return true;
    }
    return false;
}

// The developer's automatic player: everything past the options lives in the dev tools.
int runBot(int argc, char** argv) {
    vh::BotHostOptions options;
    std::optional<std::filesystem::path> dataDir;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        const char* a = argv[i];
        if (std::strcmp(a, "--developer") == 0 || std::strcmp(a, "--bot") == 0) continue;
        if (std::strcmp(a, "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(a, "--level") == 0 && hasValue) {
            options.level = argv[++i];
        } else if (std::strcmp(a, "--data-dir") == 0 && hasValue) {
            dataDir = argv[++i];
        } else if (std::strcmp(a, "--report") == 0 && hasValue) {
            options.reportPath = argv[++i];
        } else if ((std::strcmp(a, "--seed") == 0 || std::strcmp(a, "--max-hours") == 0 ||
                    std::strcmp(a, "--max-wall-seconds") == 0) &&
                   hasValue) {
            const std::optional<double> v = parseSeconds(argv[++i]);
            if (!v || *v < 0) {
                std::fprintf(stderr, "not a non-negative number for %s: %s\n", a, argv[i]);
                return 2;
            }
            if (std::strcmp(a, "--seed") == 0) {
                options.seed = static_cast<uint64_t>(*v);
            } else if (std::strcmp(a, "--max-hours") == 0) {
                options.maxHours = *v;
            } else {
                options.maxWallSeconds = *v;
            }
        } else {
            std::fprintf(stderr, "unknown bot option %s\n", a);
            usage();
            return 2;
        }
    }
    vh::installPlatform(vh::Platform::makeDefault(vh::resolveDataDir(dataDir), vh::defaultAssetsDir()));
    vh::Log::setConsoleLevel(verbose ? vh::LogLevel::Info : vh::LogLevel::Warning);
    const vh::BotHostResult r = vh::runBotHeadless(options);
    std::printf("bot on %s: step %d reached, %.1f simulated hours in %.1f s (%ld frames), %s%s\n",
                options.level.c_str(), r.stepReached, r.simulatedSeconds / 3600, r.wallSeconds, r.frames,
                r.endReason.c_str(), r.failed ? ", ended by an error" : "");
    if (r.report.totalTimeMinutes) std::printf("total time: %.1f min\n", *r.report.totalTimeMinutes);
    return r.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    if (hasFlag(argc, argv, "--bot")) {
        if (!hasFlag(argc, argv, "--developer")) {
            std::fprintf(stderr, "--bot is a developer option: add --developer\n");
            return 2;
        }
        return runBot(argc, argv);
    }
    std::optional<std::filesystem::path> dataDir;
    double clockOffset = 0;
    double sessionSeconds = 10;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data-dir") == 0 && hasValue) {
            dataDir = argv[++i];
        } else if ((std::strcmp(argv[i], "--clock-offset") == 0 ||
                    std::strcmp(argv[i], "--session-seconds") == 0) &&
                   hasValue) {
            const bool offset = std::strcmp(argv[i], "--clock-offset") == 0;
            const std::optional<double> v = parseSeconds(argv[++i]);
            if (!v || (!offset && *v < 0)) {
                std::fprintf(stderr, "not a number of seconds: %s\n", argv[i]);
                return 2;
            }
            (offset ? clockOffset : sessionSeconds) = *v;
        } else if (std::strcmp(argv[i], "--opened-from-notification") == 0 && hasValue) {
            vh::openedFromNotification(argv[++i]);
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            usage();
            return 2;
        }
    }
    vh::installPlatform(vh::Platform::makeDefault(vh::resolveDataDir(dataDir), vh::defaultAssetsDir()));
    auto& p = vh::platform();
    vh::useSystemAddressOpener(p);
    if (clockOffset != 0) p.setClock(std::make_shared<OffsetClock>(clockOffset));
    vh::Log::setConsoleLevel(verbose ? vh::LogLevel::Info : vh::LogLevel::Warning);

    std::printf("varnholt %s (headless: the map screen is not built yet)\n", p.app().version.c_str());
    std::printf("data folder: %s\n", p.dataDir().c_str());

    const auto loaded = vh::StaticDatabase::init();
    if (!loaded.ok) {
        std::fprintf(stderr, "the design data did not load: %s\n", loaded.error.c_str());
        return 1;
    }
    vh::SaveStore::useCustomSavePath();
    const bool hadSave = std::filesystem::exists(vh::SaveStore::savePath());
    std::shared_ptr<vh::PlayerSave> save = vh::SaveStore::Save();
    if (save == nullptr) {
        std::fprintf(stderr, "no save record\n");
        return 1;
    }
    std::string levelId = save->shared.currentLevel3;
    if (vh::GLevel::find(levelId) == nullptr) levelId = "level1";
    std::printf("%s, level %s\n", hadSave ? "save opened" : "new game started", levelId.c_str());

    Level level;
    level.layout = vh::LevelData::fromMap(levelId);
    if (level.layout == nullptr) {
        std::fprintf(stderr, "no map for level %s\n", levelId.c_str());
        return 1;
    }
    level.logic.saveHandler = [&level](const std::shared_ptr<vh::PlayerSave>& s) {
        ++level.saves;
        if (!vh::SaveStore::SetPlayerSave(s)) level.saveFailed = true;
    };
    level.logic.init(level.contexts, level.services, vh::StaticDatabase::instance(), level.layout.get(),
                     save);
    level.logic.init2();

    // As the map screen enters a level: notifications cancelled, the catch-up, one forced step,
    // then regular steps.
    vh::Notifications::init();
    vh::Notifications::cancelAll();
    const vh::CatchUpReport away = vh::OfflineCatchUp::resumeGame(level.logic, true);
    level.logic.ForcedTick();
    level.logic.initialized();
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
    const int steps = static_cast<int>(sessionSeconds / vh::TimeUtils::DELTA_TIME);
    for (int i = 0; i < steps; ++i) {
        level.fixedClock.advance(vh::TimeUtils::DELTA_TIME);
        level.logic.Tick();
    }
    std::printf("  played %g s\n", steps * vh::TimeUtils::DELTA_TIME);

    vh::Notifications::schedule();  // as the app is paused
    const int savesBefore = level.saves;
    level.logic.saveGameNow();
    const bool saved = level.saves > savesBefore && !level.saveFailed;
    printBalances(level, "balances at the end:");
    level.logic.Deinit();
    if (!saved) {
        std::fprintf(stderr, "the game was not saved\n");
        return 1;
    }
    std::printf("saved to %s\n", vh::SaveStore::savePath().c_str());
    return 0;
}
