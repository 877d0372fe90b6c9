/*
 * Turns sorting layer names into indices into sorting::kLayerNames and back, by a linear search
 * over that fixed list.
 */
#include "engine/sorting.h"

#include "platform/log.h"

namespace vh {

std::optional<int> sortingLayerIndex(std::string_view name) {
    for (size_t i = 0; i < sorting::kLayerNames.size(); ++i) {
        if (sorting::kLayerNames[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string_view sortingLayerName(int index) {
    // The range check comes before the cast, since -1 as a size_t would be a huge index.
    if (index < 0 || index >= static_cast<int>(sorting::kLayerNames.size())) return "";
    return sorting::kLayerNames[static_cast<size_t>(index)];
}

void SortingSettings::setSortingLayer(std::string_view name) {
    if (auto index = sortingLayerIndex(name)) {
        layer_ = *index;
        return;
    }
    Log::errorF("unknown sorting layer {0}", name);
}

}  // namespace vh
