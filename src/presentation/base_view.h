#pragma once
// The common base of the views that show one thing of the model on the map: buildings and
// obstacles. It holds nothing itself; code that walks a map object asks for it to find the view
// whatever its kind.
#include "engine/game_object.h"

namespace vh::presentation {

class BaseView : public Component {};

}  // namespace vh::presentation
