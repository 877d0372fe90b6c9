#pragma once
// Advances the simulation clock by one step and expires the timers it reaches. An expired timer's
// entity carries TimerStopped for the rest of that step only.
#include <vector>

#include "ecs/group.h"
#include "ecs/systems.h"
#include "model/contexts.h"
#include "simulation/change_watch.h"

namespace vh {

class Services;

class TimersSystem final : public ecs::System {
  public:
    // How close to its expiry the clock must come for a timer to expire.
    static constexpr double kTolerance = 0.001;

    TimersSystem(Contexts& contexts, Services& services);
    void Execute() override;
    void Cleanup() override;

  private:
    // The soonest expiry in one context's Timer group, kept while the group is unchanged.
    struct Soonest {
        explicit Soonest(ecs::Group& timers) : watch({&timers}) {}
        ChangeWatch watch;
        double at = 0.0;
    };

    template <class E>
    bool expire(ecs::Group& timers, Soonest& soonest, double limit);
    template <class E>
    void clearStopped(ecs::Group& stopped);

    Contexts& contexts_;
    Services& services_;
    ecs::Group& gameTimers_;
    ecs::Group& economicTimers_;
    ecs::Group& otherTimers_;
    ecs::Group& gameStopped_;
    ecs::Group& economicStopped_;
    ecs::Group& otherStopped_;
    Soonest gameSoonest_;
    Soonest economicSoonest_;
    Soonest otherSoonest_;
    std::vector<ecs::Entity*> snapshot_;
};

}  // namespace vh
