#pragma once
// The robot of a robot platform: it waits on its platform while the conveyors run, walks to the
// map's target segment when the platform is fuelled, linked to a building and not blocked, waits
// there, comes back and unloads with a sound.
#include <functional>
#include <string>

#include "engine/routine.h"
#include "presentation/unit.h"

namespace vh::presentation {

class RobotShipObjectView : public Unit {
  public:
    // Tiers that have their own robot art; higher tiers show the last one.
    static constexpr int kTiers = 14;
    // Seconds between two tests of whether the robot may leave.
    static constexpr double kRetestSeconds = 3;

    // Set by the platform's view: the routine its conveyors run while the robot is home.
    std::function<Routine()> coroOnBase;
    bool waiting = false;

    void xinit() override;
    void xupgraded() override;
    // The two-digit tier of the sequence names.
    std::string tierSuffix() const;

  private:
    Routine coro();
    bool mayLeave() const;
};

}  // namespace vh::presentation
