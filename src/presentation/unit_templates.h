#pragma once
// Registers the templates of the walking units: the miner ("units/miner"), the platform robot
// ("units/robot") and the engineers' worker ("units/worker"). The art comes from tools/unit_art.
namespace vh {
class Engine;
}

namespace vh::presentation {

void registerUnitTemplates(Engine& engine);

}  // namespace vh::presentation
