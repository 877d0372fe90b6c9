#include "simulation/g_ext.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "data/ascii.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "simulation/entity_links.h"

namespace vh {

namespace {

// Every statistics sync asks for the modifier of every upgrade, so each text is parsed once. Texts
// that read as zero are not kept: an empty or malformed one has to log its parse failure at every
// use, as parsing it on each call would, and a real "0" costs little to read again.
EngNotation parsedModifier(const std::string& text) {
    static std::unordered_map<std::string, EngNotation> cache;
    if (const auto it = cache.find(text); it != cache.end()) return it->second;
    const EngNotation value(text);
    if (value.isNotZero()) cache.emplace(text, value);
    return value;
}

// factor ^ level as a big number: level × log10(factor) split into an order that is a multiple of
// three and the mantissa that goes with it. Only for powers the double range cannot hold.
EngNotation bigPower(double factor, int level) {
    const double exponent = static_cast<double>(level) * std::log10(factor);
    const double order = 3.0 * std::floor(exponent / 3.0);
    return EngNotation::make(std::pow(10.0, exponent - order), static_cast<int64_t>(order));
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

// value × factor ^ level. While the double power and its product with the mantissa stay normal
// doubles the result is the plain product, exactly as it has always been; past that (thousands of
// upgrade levels) the power is carried in big-number form, where the plain product would overflow
// into the normaliser's infinity fallback and price everything at 123K.
EngNotation GExt::timesPower(const EngNotation& value, float factor, int level) {
    const double f = static_cast<double>(factor);
    const double p = std::pow(f, static_cast<double>(level));
    if (!(f > 0.0) || (std::isnormal(p) && std::isfinite(value.m * p))) return value * p;
    return value * bigPower(f, level);
}

EngNotation GExt::getCost(const GUpgrade& u, int level) {
    return timesPower(u.cost, u.costModifier, level);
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
    if (std::fabs(u.modifierMult - 1.0f) > 1e-6f) return timesPower(value, u.modifierMult, level);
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
