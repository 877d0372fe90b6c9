#pragma once
// Draw order. Sorting layers, back to front, are fixed by name: the map's world layers, drawn
// through the map camera, then the interface layers, drawn through the UI camera over them.
// Within a layer the sorting order decides (lower first); in the objects layer, among equal
// orders, the higher y is drawn first, so what stands lower on the screen covers what stands
// behind it. A sort group (a building, say) is placed as one piece by its own layer, order and
// position, and its parts are then ordered among themselves, so they never interleave with a
// neighbour's parts. Whatever remains equal keeps the order of the scene walk.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game_object.h"

namespace vh {

namespace sorting {
inline constexpr std::array<std::string_view, 13> kLayerNames = {
    "background", "ground",          "markers",  "objects", "fx",       "fly", "hud",
    "windows",    "level_completed", "tutorial", "dialogs", "blocking", "fade"};
inline constexpr int kObjects = 3;
inline constexpr int kFirstUi = 6;  // "hud"
}  // namespace sorting

// Index in the back-to-front list; none for a name that is not a layer.
std::optional<int> sortingLayerIndex(std::string_view name);
std::string_view sortingLayerName(int index);
inline bool isUiLayer(int index) {
    return index >= sorting::kFirstUi;
}

// Compared whole, it is the draw order: a smaller key is drawn earlier.
struct SortKey {
    int layer = 0;
    int order = 0;
    float depth = 0;    // minus y in the objects layer, 0 elsewhere
    uint64_t unit = 0;  // the scene-walk position of the group (or of the loose drawable)
    int innerLayer = 0;
    int innerOrder = 0;
    float innerDepth = 0;
    uint64_t sequence = 0;

    friend bool operator<(const SortKey& a, const SortKey& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.unit != b.unit) return a.unit < b.unit;
        if (a.innerLayer != b.innerLayer) return a.innerLayer < b.innerLayer;
        if (a.innerOrder != b.innerOrder) return a.innerOrder < b.innerOrder;
        if (a.innerDepth != b.innerDepth) return a.innerDepth < b.innerDepth;
        return a.sequence < b.sequence;
    }
};

// Sorting layer and order of a drawable, shared by sprites and labels. A new drawable is in the
// objects layer at order 0.
class SortingSettings {
  public:
    int layerIndex() const { return layer_; }
    std::string_view sortingLayer() const { return sortingLayerName(layer_); }
    // An unknown name is an error line and the layer stays.
    void setSortingLayer(std::string_view name);
    int sortingOrder() const { return order_; }
    void setSortingOrder(int order) { order_ = order; }

  private:
    int layer_ = sorting::kObjects;
    int order_ = 0;
};

// Keeps the parts of its object's subtree together in the draw order. The group is placed by its
// own layer, order and (in the objects layer) its object's y.
class SortGroup final : public Component,
                        public component_kind::Carries<component_kind::kSortGroup>,
                        public SortingSettings {
  public:
  private:
    friend class RenderQueue;
    // The render queue's note of the pass that last drew the group and the group's place in
    // that pass, kept here so that a pass needs no table of its own.
    mutable uint64_t drawPass_ = 0;
    mutable uint64_t drawUnit_ = 0;
};

}  // namespace vh
