#pragma once
// Opens the developer panel at start on a device where developer mode was unlocked, and otherwise
// watches for the unlock gesture: an access code of quick taps in one screen corner, then in the
// opposite one.
#include "engine/engine.h"
#include "engine/touch_input.h"

namespace vh {

// The gesture's progress. Positions are fractions of the screen, y down.
class DevAccessCode {
  public:
    static constexpr int kTapsPerRun = 5;
    static constexpr double kMaxInterval = 0.6;
    static constexpr float kCorner = 0.15f;
    static constexpr int kRuns = 2;

    // One release; true when it completed the code.
    bool release(Vec2 where, double now);
    int step = 0;
    double lastSecretClickTime = -1;
    int secretClicksCount = 0;

  private:
    static bool inRegion(int run, Vec2 where);
};

class DevToolsInitializer : public Component {
  public:
    static constexpr const char* kSuKey = "su";
    // Whether the panel is unlocked for good ("su" = 1): the main scene then opens it.
    static bool unlocked();

    DevToolsInitializer(Engine& engine, TouchInput& input) : engine_(&engine), input_(&input) {}
    void show();
    const DevAccessCode& code() const { return code_; }

  protected:
    void onCreate() override;
    void onUpdate(float) override;

  private:
    Engine* engine_;
    TouchInput* input_;
    DevAccessCode code_;
};

}  // namespace vh
