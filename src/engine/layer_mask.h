#pragma once
// Object layers as bits, looked up by name. The names are registered on first use, process-wide;
// "Default" (every object's layer until it is set) is bit 0. There are at most 32 layers.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vh {

class LayerMask {
  public:
    static constexpr int kMaxLayers = 32;

    // The bit number of a layer name, registering the name when it is new; -1 (with an error
    // line) when all 32 are taken.
    static int layerIndex(std::string_view name);
    // The name of a registered bit, empty when none.
    static const std::string& layerName(int index);

    // Unknown names are registered; a name that cannot be gives no bit.
    static LayerMask named(std::initializer_list<std::string_view> names);
    static LayerMask everything() { return LayerMask(~0u); }

    LayerMask() = default;
    explicit LayerMask(uint32_t bits) : bits_(bits) {}

    uint32_t bits() const { return bits_; }
    bool isEmpty() const { return bits_ == 0; }
    bool containsIndex(int index) const {
        return index >= 0 && index < kMaxLayers && (bits_ >> index & 1u) != 0;
    }
    bool contains(std::string_view layer) const { return containsIndex(layerIndex(layer)); }
    LayerMask operator|(LayerMask o) const { return LayerMask(bits_ | o.bits_); }
    friend bool operator==(LayerMask, LayerMask) = default;

  private:
    uint32_t bits_ = 0;
};

}  // namespace vh
