/*
 * Hands out table slots and takes them back, so a lookup is one index and one generation compare.
 */
#include "engine/handle.h"

#include <vector>

namespace vh::detail {

namespace {

struct Slot {
    Tracked* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

SlotTable& table() {
    static SlotTable t;
    return t;
}

}  // namespace

uint32_t acquireSlot(Tracked* object) {
    SlotTable& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        // Last freed, first reused: Tracked::renew() gets back the index it just released, one
        // generation higher.
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = object;
    return index;
}

void releaseSlot(uint32_t index) {
    SlotTable& t = table();
    Slot& s = t.slots[index];
    s.object = nullptr;
    // Releasing a slot at generation 7 leaves it at 8, so handles holding 7 no longer match.
    // Wrap-around skips 0, which Handle::get() treats as none.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(index);
}

Tracked* lookupSlot(uint32_t index, uint32_t generation) {
    SlotTable& t = table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

uint32_t slotGeneration(uint32_t index) {
    return table().slots[index].generation;
}

}  // namespace vh::detail
