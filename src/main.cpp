// The varnholt program. The map screen does not exist yet: for now the program runs headless and
// shows what the game's core can already do.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/platform.h"
#include "values/cell_position_utils.h"
#include "values/eng_notation.h"
#include "values/point.h"

namespace {

void usage() {
    std::puts("usage: varnholt [--data-dir DIR] [--help]");
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> dataDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            dataDir = argv[++i];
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

    std::printf("varnholt %s (headless: the map screen is not built yet)\n", p.app().version.c_str());
    std::printf("data folder: %s\n\n", p.dataDir().c_str());

    std::puts("Big numbers:");
    const vh::EngNotation cost("1500");
    const vh::EngNotation income(2.5, 6);
    std::printf("  cost %s, income %s, sum %s, ratio %s\n", cost.ToString().c_str(), income.ToString().c_str(),
                (cost + income).ToString().c_str(), (income / cost).ToString().c_str());
    vh::EngNotation grow = vh::EngNotation::one;
    for (int i = 0; i < 12; ++i) grow = grow * 1000;
    std::printf("  1000^12 = %s\n", grow.ToString().c_str());

    std::puts("Grid geometry:");
    const vh::Point cell(3, -2);
    const vh::Vec3 world = vh::CellPositionUtils::Point2Vector(cell);
    std::printf("  cell %s is at world (%.7g, %.7g); back to cell %s\n", cell.ToString().c_str(), world.x, world.y,
                vh::CellPositionUtils::Vector2Point(world).ToString().c_str());

    int runs = p.settings().GetInt("RUNS", 0) + 1;
    p.settings().SetInt("RUNS", runs);
    if (!p.settings().Save()) return 1;
    std::printf("\nstarted %d time(s) with this data folder\n", runs);
    return 0;
}
