#pragma once
// Reset actions that a full reload runs: singletons and static caches register how to drop
// themselves.
#include <functional>
#include <vector>

namespace vh {

class DestroyList {
  public:
    // Appends a reset action; the same action may be registered again later.
    static void Register(std::function<void()> action);
    // Takes the registered actions, empties the list, then runs them in registration order. An
    // action that registers a new one while the list runs logs "destroyList.Count > 0".
    static void destroy();
    static size_t count();

  private:
    static std::vector<std::function<void()>>& actions();
};

}  // namespace vh
