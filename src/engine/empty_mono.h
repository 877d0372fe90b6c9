#pragma once
// A behaviour with nothing of its own: it gives an auxiliary object (a service's host) a component
// to start routines from, so they end with that object.
#include "engine/game_object.h"

namespace vh {

class EmptyMono final : public Component {};

}  // namespace vh
