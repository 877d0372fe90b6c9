#pragma once
// The short flash on a cell that cannot take a building. Its animation says when it is over by
// its first event; the flash then removes its own object.
#include "engine/game_object.h"

namespace vh::presentation {

class AnimatorEvent;

class CellBuildError : public Component {
  public:
    // The relay of the flash's animation events: its object's unless set before it is created.
    AnimatorEvent* Event = nullptr;

  protected:
    void onCreate() override;
};

}  // namespace vh::presentation
