/*
 * Keeps reset actions in one process-wide list, created on first use so that static initialisers
 * can register.
 */
#include "platform/destroy_list.h"

#include "platform/log.h"

namespace vh {

std::vector<std::function<void()>>& DestroyList::actions() {
    static std::vector<std::function<void()>> list;
    return list;
}

void DestroyList::Register(std::function<void()> action) {
    actions().push_back(std::move(action));
}

void DestroyList::destroy() {
    // Actions registered during the run go into the emptied list and wait for the next destroy.
    auto taken = std::move(actions());
    actions().clear();
    for (auto& action : taken) {
        const size_t before = actions().size();
        action();
        if (actions().size() > before) Log::error("destroyList.Count > 0");
    }
}

size_t DestroyList::count() {
    return actions().size();
}

}  // namespace vh
