#pragma once
// A building's icon as the interface shows it: a back, an underlay and the icon itself, each an
// image whose art may still be on its way (one pending routine per image). The map does not use
// it; lists of buildings do.
#include <array>

#include "engine/routine.h"
#include "ui/image.h"

namespace vh {
class GBuilding;
}

namespace vh::presentation {

class BuildingIcon : public Component {
  public:
    Handle<Image> back;
    Handle<Image> under;
    Handle<Image> icon;

    // Starts over for another building: the three images hidden, nothing pending.
    void Init(const GBuilding& data, int level);
    void reset();
    // As reset, then the widget goes.
    void Deinit();

    const GBuilding* data() const { return data_; }
    int level() const { return level_; }
    // Routines that set an image's art when it is ready (back, under, icon).
    std::array<RoutineHandle, 3> pending{};

  private:
    const GBuilding* data_ = nullptr;
    int level_ = 0;
};

}  // namespace vh::presentation
