#pragma once
// The engine's clocks. One real frame time comes in per frame; from it follow the frame delta,
// scaled and unscaled time and the fixed steps of the 50 Hz engine clock. A frame never counts
// for more than maxDeltaTime, and nothing advances while the app is paused, so a long stall or a
// stay in the background is never replayed afterwards (the offline catch-up accounts for that).
#include <cstdint>

namespace vh {

class EngineTime {
  public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;

    // Starts a frame that took realSeconds of wall time; returns the number of fixed steps due.
    // A paused clock returns 0 and changes nothing.
    int beginFrame(double realSeconds);

    // Scaled seconds of the current frame (capped, times the time scale).
    double deltaTime() const { return deltaTime_; }
    // Capped seconds of the current frame, without the time scale.
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Sum of deltaTime since the start.
    double time() const { return time_; }
    // Sum of unscaledDeltaTime since the start.
    double unscaledTime() const { return unscaledTime_; }
    // Time of the engine clock: a whole number of fixed steps.
    double fixedTime() const { return static_cast<double>(fixedSteps_) * kFixedDeltaTime; }
    uint64_t fixedStepCount() const { return fixedSteps_; }
    // Frames begun (paused frames do not count).
    uint64_t frameCount() const { return frameCount_; }

    double timeScale() const { return timeScale_; }
    // Negative scales are taken as 0 (time does not run backwards).
    void setTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }

    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

  private:
    double deltaTime_ = 0;
    double unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double accumulator_ = 0;
    double timeScale_ = 1;
    uint64_t fixedSteps_ = 0;
    uint64_t frameCount_ = 0;
    bool paused_ = false;
};

}  // namespace vh
