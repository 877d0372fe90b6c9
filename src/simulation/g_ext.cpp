#include "simulation/g_ext.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "data/ascii.h"

namespace vh {

namespace {

// Every statistics sync asks for the modifier of every upgrade; its text is parsed once per
// distinct text rather than on every call.
const EngNotation& parsedModifier(const std::string& text) {
    static std::unordered_map<std::string, EngNotation> cache;
    auto it = cache.find(text);
    if (it == cache.end())
        it = cache.emplace(text, text.empty() ? EngNotation::zero : EngNotation(text)).first;
    return it->second;
}

}  // namespace

EngNotation GExt::getCost(const GUpgrade& u, int level) {
    return u.cost * std::pow(static_cast<double>(u.costModifier), static_cast<double>(level));
}

EngNotation GExt::GetModified(const GUpgrade& u, const EngNotation& value, int level) {
    if (std::fabs(u.modifierMult - 1.0f) > 1e-6f) {
        return value * std::pow(static_cast<double>(u.modifierMult), static_cast<double>(level));
    }
    return value + parsedModifier(u.modifierAdd) * level;
}

GUpgrade* GExt::getUpgrade(const GBuilding& b, UpgradeType type) {
    for (GUpgrade* u : b.upgrades) {
        if (u != nullptr && u->type == type) return u;
    }
    return nullptr;
}

bool GExt::Contains(const std::vector<GBuilding*>& list, std::string_view id) {
    const std::string wanted = asciiLower(id);
    for (const GBuilding* b : list) {
        if (b != nullptr && asciiLower(b->id) == wanted) return true;
    }
    return false;
}

}  // namespace vh
