#pragma once
// A headless engine (null backend) and a component that writes its callbacks into a shared log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"

namespace vh::test {

using Trace = std::vector<std::string>;

class Recorder : public Component {
  public:
    Recorder(Trace& trace, std::string tag) : trace_(trace), tag_(std::move(tag)) {}

  protected:
    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    void onUpdate(float) override { note("update"); }
    void onLateUpdate(float) override { note("late"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void note(const char* what) { trace_.push_back(tag_ + ":" + what); }

    Trace& trace_;
    std::string tag_;
};

struct EngineFixture : ::testing::Test {
    ScopedPlatform platform;
    Trace trace;  // before the engine: components still write to it while the scene goes
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    Scene& scene = engine.scene();

    void frame(double seconds = 0.02) { engine.runFrame(seconds); }
    void frames(int n, double seconds = 0.02) {
        for (int i = 0; i < n; ++i) frame(seconds);
    }
};

}  // namespace vh::test
