#pragma once
// Registers the templates of the buildings' views and their parts with the engine: the views of
// the kinds whose look the view picks (miner, research, battery, converter, robot platform), the
// catalogue's templates of offices, the refiller and the engineers, the star badge and the status
// icons. The art comes from tools/building_art.
namespace vh {
class Engine;
}

namespace vh::presentation {

inline constexpr int kOfficeTiers = 7;
inline constexpr int kOfficeStages = 3;

void registerBuildingTemplates(Engine& engine);

}  // namespace vh::presentation
