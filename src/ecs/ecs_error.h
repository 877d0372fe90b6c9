#pragma once
// Misuse of the entity framework (reading an absent component, writing to a destroyed entity, a
// second retain by one owner ...) is a programming error in the caller, never a game condition, so
// it throws instead of logging and carrying on with a corrupted state.
#include <stdexcept>
#include <string>

namespace vh::ecs {

class EcsError : public std::logic_error {
  public:
    explicit EcsError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace vh::ecs
