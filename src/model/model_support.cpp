/*
 * Composes the message and hint for a unique component set twice, then passes both through a
 * delegated constructor to the base error and the stored fields.
 */
#include "model/model_support.h"

#include <cctype>
#include <utility>

namespace vh {

namespace {

std::string lowerFirst(std::string_view s) {
    std::string out(s);
    // The unsigned cast matters because tolower is undefined for a negative char; "Gold" gives
    // "gold", and an empty name stays empty.
    if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace

EntityAlreadyHasComponentError::EntityAlreadyHasComponentError(std::string_view contextName,
                                                               std::string_view componentName)
    : EntityAlreadyHasComponentError(Parts{
          "Could not set " + std::string(componentName) + "!\n" + std::string(contextName) +
              " already has an entity with " + std::string(componentName) + "Component!",
          // The article stays "a" before a vowel too: the text is matched as it stands.
          "You should check if the context already has a " + lowerFirst(componentName) +
              "Entity before setting it or use context.Replace" + std::string(componentName) + "()."}) {}

// The base is initialised before the members, so what() is joined while both strings are still
// whole; the moves come after.
EntityAlreadyHasComponentError::EntityAlreadyHasComponentError(Parts parts)
    : ecs::EcsError(parts.message + "\n" + parts.hint),
      message_(std::move(parts.message)),
      hint_(std::move(parts.hint)) {}

}  // namespace vh
