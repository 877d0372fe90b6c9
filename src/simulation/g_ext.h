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
    // getCost at the level the upgrade's entity holds in the running level. Without the entity
    // (no level built) it logs and prices level 0.
    static EngNotation getNextCost(const GUpgrade& u);
    // value × factor ^ level, in big-number form where the double power would overflow.
    static EngNotation timesPower(const EngNotation& value, float factor, int level);
    // value × modifierMult ^ level for a multiplying upgrade, else value + modifierAdd × level.
    static EngNotation GetModified(const GUpgrade& u, const EngNotation& value, int level);
    // The row of the same kind one tier up ("Ship1" -> "Ship2", any letter case), or nullptr
    // past the top tier.
    static GBuilding* getNextTier(const GBuilding& b);
    // The building's first upgrade of that type, or nullptr.
    static GUpgrade* getUpgrade(const GBuilding& b, UpgradeType type);
    // Whether the research that unlocks the building may be bought now: it has no predecessor, or
    // the predecessor is done. A building without a research logs and gives false.
    static bool isCouldBeResearched(const GBuilding& b);
    // How far the building's research is from being buyable: 1 (buyable now), 2 (after one more
    // research) or 999 (further). A building without a research logs and gives 999.
    static int getResearchDeep(const GBuilding& b);
    // Whether a row with that id (any letter case) is in the list.
    static bool Contains(const std::vector<GBuilding*>& list, std::string_view id);
    static bool containsId(const std::vector<GStore*>& list, std::string_view id);
    // The research has no predecessor or its predecessor is done.
    static bool isResearchAvailable(const GResearch& r);
    // The item is paid for by watching a rewarded advertisement: no in-app product and no gold.
    static bool isAd(const GStore& item);
};

}  // namespace vh
