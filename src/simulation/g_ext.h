#pragma once
// Derived values of the design records that the simulation computes from them.
#include <string_view>
#include <vector>

#include "data/records.h"
#include "values/eng_notation.h"

namespace vh {

struct GExt {
    // u.cost × u.costModifier ^ level.
    static EngNotation getCost(const GUpgrade& u, int level);
    // value × modifierMult ^ level for a multiplying upgrade, else value + modifierAdd × level.
    static EngNotation GetModified(const GUpgrade& u, const EngNotation& value, int level);
    // The building's first upgrade of that type, or nullptr.
    static GUpgrade* getUpgrade(const GBuilding& b, UpgradeType type);
    // Whether a row with that id (any letter case) is in the list.
    static bool Contains(const std::vector<GBuilding*>& list, std::string_view id);
};

}  // namespace vh
