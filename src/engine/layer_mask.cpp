/*
 * Keeps layer names in a fixed array where a name's position is its bit number; entries are only
 * appended, so a number once given stays valid.
 */
#include "engine/layer_mask.h"

#include <array>

#include "platform/log.h"

namespace vh {

namespace {

struct LayerNames {
    std::array<std::string, LayerMask::kMaxLayers> names;
    int count = 1;
    LayerNames() { names[0] = "Default"; }
};

LayerNames& table() {
    static LayerNames t;
    return t;
}

}  // namespace

int LayerMask::layerIndex(std::string_view name) {
    LayerNames& t = table();
    for (int i = 0; i < t.count; ++i) {
        if (t.names[static_cast<size_t>(i)] == name) return i;
    }
    if (t.count == kMaxLayers) {
        Log::errorF("layer {0} not added: all {1} layers are taken", std::string(name), kMaxLayers);
        // A full table still finds known names, because the search runs first.
        return -1;
    }
    t.names[static_cast<size_t>(t.count)] = std::string(name);
    return t.count++;
}

const std::string& LayerMask::layerName(int index) {
    static const std::string none;
    const LayerNames& t = table();
    return index >= 0 && index < t.count ? t.names[static_cast<size_t>(index)] : none;
}

LayerMask LayerMask::named(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (std::string_view n : names) {
        const int i = layerIndex(n);
        // Skips the -1 of a full table, which must not be used as a shift. Indices 0 and 3 give 1
        // + 8 = 9.
        if (i >= 0) bits |= 1u << i;
    }
    return LayerMask(bits);
}

}  // namespace vh
