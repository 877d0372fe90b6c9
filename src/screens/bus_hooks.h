#pragma once
// What the build panel asks of screens and views it does not know, and what others ask of it. The
// owner of each installs it when it is made; a call while it is unset logs and does nothing (or
// answers "none").
#include <functional>
#include <optional>

#include "values/point.h"
#include "values/vec.h"

namespace vh {
class GUpgrade;
}

namespace vh::bus_hooks {

// Pushes the rewarded-upgrade offer for the upgrade over the panel.
inline std::function<void(const GUpgrade&)> showUpgradeOffer;

// The world position of the train's head, or none while the level has no train object.
inline std::function<std::optional<Vec3>()> trainHeadPosition;

}  // namespace vh::bus_hooks
