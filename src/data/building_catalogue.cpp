/*
 * Reads the building catalogue from its JSON resource and picks a building's view template by
 * level. BuildingsDB loads the text and has NewBuildings::parse sort the entries into one list per
 * kind; a malformed document throws, so no partly filled catalogue comes out. Lookups then go by
 * id, and getPrefab turns a level into an index through the divisor in the global config.
 */
#include "data/building_catalogue.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/ascii.h"
#include "data/design_data.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "values/utils.h"

namespace vh {

// Without a loaded config the divisor is 0, which puts every level at index 0.
int NewBuildingData::visualLevel2Index(int visLevel) {
    return visualLevel2Index(visLevel, GGlobal::config ? GGlobal::config->visualLevelDivisor : 0);
}

int NewBuildingData::visualLevel2Index(int visLevel, int divisor) {
    if (divisor == 0) return 0;
    // With divisor 5, levels 1 to 5 give index 0 and level 6 gives 5 / 5 = 1. The 64-bit step
    // keeps the subtraction from overflowing at the lowest int; results below 0 become 0.
    const int64_t index = (int64_t{visLevel} - 1) / divisor;
    return index < 0 ? 0 : static_cast<int>(std::min<int64_t>(index, INT32_MAX));
}

std::string NewBuildingData::visualLevel2String01(int visLevel, int maxIndex) {
    return Utils::int2stringXX(std::min(maxIndex, visualLevel2Index(visLevel) + 1));
}

std::string NewBuildingData::visualLevel2String01(int visLevel, int maxIndex, int divisor) {
    // The number counts from 1 and maxIndex caps it after the addition: level 12 with divisor 5
    // has index 2, so number 3, or 2 when maxIndex is 2.
    return Utils::int2stringXX(std::min(maxIndex, visualLevel2Index(visLevel, divisor) + 1));
}

std::optional<std::string> NewBuildingData::getByLevel(int level, const std::vector<std::string>& assets,
                                                       std::optional<std::string> def) {
    if (assets.empty()) return def;
    // Levels beyond the list keep the last asset: index 5 with three assets gives asset 2. The
    // index is never negative, so the cast to size_t cannot wrap.
    const size_t index = std::min(static_cast<size_t>(visualLevel2Index(level)), assets.size() - 1);
    return assets[index];
}

std::optional<std::string> NewBuildingData::getPrefab(int level) const {
    // Must come before the call below, because front() on an empty vector is undefined.
    if (prefabs.empty()) {
        Log::error("building " + id + " has no view templates");
        return std::nullopt;
    }
    return getByLevel(level, prefabs, prefabs.front());
}

// The pointers lead into this object's own vectors, so adding entries to a list or destroying the
// object can leave them dangling. The order is that of the lists named here, not of the document.
std::vector<const NewBuildingData*> NewBuildings::getAll() const {
    std::vector<const NewBuildingData*> all;
    for (const auto* list :
         {&batteries, &energy, &oreSales, &research, &robots, &factories, &refillers, &engineers})
        for (const NewBuildingData& e : *list) all.push_back(&e);
    return all;
}

NewBuildings NewBuildings::parse(std::string_view text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("building catalogue: malformed json: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("building catalogue: not an object");
    NewBuildings out;
    // Ties each document key to the list it fills. A key the document leaves out keeps its list
    // empty.
    const std::pair<const char*, std::vector<NewBuildingData>*> lists[] = {
        {"energy", &out.energy},       {"research", &out.research},   {"batteries", &out.batteries},
        {"oreSales", &out.oreSales},   {"factories", &out.factories}, {"robots", &out.robots},
        {"refillers", &out.refillers}, {"engineers", &out.engineers},
    };
    for (const auto& [key, value] : doc.items()) {
        // A plain reference: clang before 16 cannot capture a structured binding.
        const std::string& name = key;
        auto it =
            std::find_if(std::begin(lists), std::end(lists), [&](const auto& l) { return name == l.first; });
        // An unknown key is an error, so a misspelt list name stops the load instead of leaving a
        // kind of building empty.
        if (it == std::end(lists)) throw std::runtime_error("building catalogue: unknown list '" + key + "'");
        if (!value.is_array())
            throw std::runtime_error("building catalogue: list " + key + " is not an array");
        for (const nlohmann::json& entry : value) {
            // The order of the tests matters: reading a missing key from a const JSON object is
            // undefined, so contains comes first.
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
                throw std::runtime_error("building catalogue: an entry of " + key + " has no id");
            NewBuildingData data;
            data.id = entry["id"].get<std::string>();
            if (entry.contains("templates")) {
                const nlohmann::json& templates = entry["templates"];
                if (!templates.is_array())
                    throw std::runtime_error("building catalogue: templates of " + data.id +
                                             " is not an array");
                for (const nlohmann::json& t : templates) {
                    if (!t.is_string() || !Resources::isValidName(t.get<std::string>()))
                        throw std::runtime_error("building catalogue: bad template name in " + data.id);
                    data.prefabs.push_back(t.get<std::string>());
                }
            }
            // Such an entry is kept and can be found by id, but getPrefab logs an error and
            // returns nothing for it.
            if (data.prefabs.empty())
                Log::warning("building catalogue entry " + data.id + " has no templates");
            it->second->push_back(std::move(data));
        }
    }
    return out;
}

BuildingsDB::BuildingsDB() {
    const std::optional<std::string> text = platform().resources().readText("NewBuildings");
    if (!text) throw std::runtime_error("building catalogue: resource NewBuildings not found");
    _buildingsSo = NewBuildings::parse(*text);
}

// A linear search that ignores ASCII letter case. The first match wins when ids repeat, and an
// unknown id gives null, which the caller has to check.
const NewBuildingData* BuildingsDB::_FindById(std::string_view id) const {
    for (const NewBuildingData* e : _buildings)
        if (asciiEqualsIgnoreCase(e->id, id)) return e;
    return nullptr;
}

}  // namespace vh
