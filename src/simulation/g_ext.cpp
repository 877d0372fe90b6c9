#include "simulation/g_ext.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "data/ascii.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "simulation/entity_links.h"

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

bool done(const GResearch& r) {
    return linkedEntity<GameEntity>(r.researchEntity) != nullptr;
}

// The research of a building that the two research formulas are asked about; they are meant for
// locked buildings, which always have one.
const GResearch* researchOf(const GBuilding& b) {
    if (b.research == nullptr) Log::error("building without research " + b.id);
    return b.research;
}

}  // namespace

EngNotation GExt::getCost(const GUpgrade& u, int level) {
    return u.cost * std::pow(static_cast<double>(u.costModifier), static_cast<double>(level));
}

EngNotation GExt::getNextCost(const GUpgrade& u) {
    const GameEntity* e = linkedEntity<GameEntity>(u.upgradeEntity);
    if (e == nullptr || !e->hasUpgrade()) {
        Log::error("upgrade without entity " + u.id);
        return getCost(u, 0);
    }
    return getCost(u, e->upgrade().level);
}

EngNotation GExt::GetModified(const GUpgrade& u, const EngNotation& value, int level) {
    if (std::fabs(u.modifierMult - 1.0f) > 1e-6f) {
        return value * std::pow(static_cast<double>(u.modifierMult), static_cast<double>(level));
    }
    return value + parsedModifier(u.modifierAdd) * level;
}

GBuilding* GExt::getNextTier(const GBuilding& b) {
    const std::string_view kind = buildingTypeName(b.type);
    if (kind.empty()) return nullptr;
    return GBuilding::getOrDefault(std::string(kind) + std::to_string(b.tier + 1));
}

GUpgrade* GExt::getUpgrade(const GBuilding& b, UpgradeType type) {
    for (GUpgrade* u : b.upgrades) {
        if (u != nullptr && u->type == type) return u;
    }
    return nullptr;
}

bool GExt::isCouldBeResearched(const GBuilding& b) {
    const GResearch* r = researchOf(b);
    return r != nullptr && isResearchAvailable(*r);
}

int GExt::getResearchDeep(const GBuilding& b) {
    const GResearch* r = researchOf(b);
    if (r == nullptr) return 999;
    if (isResearchAvailable(*r)) return 1;
    if (isResearchAvailable(*r->prev)) return 2;
    return 999;
}

bool GExt::Contains(const std::vector<GBuilding*>& list, std::string_view id) {
    const std::string wanted = asciiLower(id);
    for (const GBuilding* b : list) {
        if (b != nullptr && asciiLower(b->id) == wanted) return true;
    }
    return false;
}

bool GExt::containsId(const std::vector<GStore*>& list, std::string_view id) {
    const std::string wanted = asciiLower(id);
    for (const GStore* s : list) {
        if (s != nullptr && asciiLower(s->id) == wanted) return true;
    }
    return false;
}

bool GExt::isResearchAvailable(const GResearch& r) {
    return r.prev == nullptr || done(*r.prev);
}

bool GExt::isAd(const GStore& item) {
    return item.inapp.empty() && item.goldPrice == 0;
}

}  // namespace vh
