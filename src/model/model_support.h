#pragma once
// Hand-written pieces the generated model calls: the failure of setting a unique component twice
// and the checked read of a unique entity.
#include <string>
#include <string_view>

#include "ecs/ecs_error.h"
#include "ecs/entity.h"

namespace vh {

// Set<Name> on a context that already has the unique entity. what() is the message, a newline and
// the hint.
class EntityAlreadyHasComponentError : public ecs::EcsError {
  public:
    EntityAlreadyHasComponentError(std::string_view contextName, std::string_view componentName);
    const std::string& message() const { return message_; }
    const std::string& hint() const { return hint_; }

  private:
    struct Parts {
        std::string message, hint;
    };
    explicit EntityAlreadyHasComponentError(Parts parts);
    std::string message_;
    std::string hint_;
};

namespace model {

// The unique entity a context-side read needs; a checked failure instead of a null dereference.
template <class E>
E& requireUnique(E* entity, std::string_view contextName, std::string_view componentName) {
    if (entity == nullptr) {
        throw ecs::EcsError(std::string(contextName) + " has no entity with " + std::string(componentName));
    }
    return *entity;
}

}  // namespace model
}  // namespace vh
