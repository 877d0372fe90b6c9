#include "engine/engine_time.h"

#include <algorithm>
#include <cmath>

namespace vh {

int EngineTime::beginFrame(double realSeconds) {
    if (paused_) return 0;
    // NaN and negative frame times (a clock that jumped back) count as an empty frame.
    if (!(realSeconds > 0)) realSeconds = 0;
    unscaledDeltaTime_ = std::min(realSeconds, kMaxDeltaTime);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    unscaledTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;
    ++frameCount_;

    accumulator_ += deltaTime_;
    // The small allowance keeps a frame of exactly 0.02 s from losing its step to rounding.
    const int steps = static_cast<int>(std::floor((accumulator_ + 1e-9) / kFixedDeltaTime));
    accumulator_ = std::max(0.0, accumulator_ - steps * kFixedDeltaTime);
    fixedSteps_ += static_cast<uint64_t>(steps);
    return steps;
}

}  // namespace vh
