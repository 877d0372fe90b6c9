#pragma once
// Registers the templates of the buildings' views and their parts with the engine: the views of
// the kinds whose look the view picks (miner, research, battery, converter, robot platform), the
// catalogue's templates of offices, the refiller and the engineers, the star badge, the status
// icons, and the parts the views make: the refiller's drone, the office's ship, the platform's
// conveyors and fuel bar. The art comes from tools/building_art.
namespace vh {
class Engine;
}

namespace vh::presentation {

inline constexpr int kOfficeTiers = 7;
inline constexpr int kOfficeStages = 3;

void registerBuildingTemplates(Engine& engine);

}  // namespace vh::presentation
