#pragma once
// The game as the program runs it, from the splash scene on, on a manual frame clock and a manual
// UTC clock, with the settings in a file of a temporary data folder (as a player's are) and a
// recorder behind analytics. Each fixture is a fresh process as far as the shell can tell; a
// "later start" keeps the data folder and starts a new process over it. Real time (the log's
// stamps and the error upload's waits) is manual too and moves with the frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "app/game_runtime.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vh::test {

class StartupFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 0.02;

    StartupFixture();
    ~StartupFixture() override;

    // A new process over the same data folder: the shell's memory is gone, the files stay.
    // freshProcess stops before the game starts.
    void freshProcess();
    void newProcess(BackendKind kind = BackendKind::Null, GameRuntime::Options options = {});
    // Starts the game (the splash scene loads in the next frame).
    void start(BackendKind kind = BackendKind::Null, GameRuntime::Options options = {});
    void frame(double seconds = kFrame);
    void advance(double seconds);
    // Frames until the condition holds; false after maxSeconds.
    bool runUntil(const std::function<bool()>& condition, double maxSeconds = 30);
    // The stack's current screen is the map screen (or its stand-in).
    bool onMapScreen() const;
    // Components GameApp in the scene.
    size_t gameAppCount() const;
    // A settings store read back from the file, as the next process would read it.
    SettingsStore settingsOnDisk() const;

    TempDir dataDir;
    std::optional<ScopedPlatform> scoped;
    ManualClock* utc = nullptr;
    double realSeconds = 100;
    std::shared_ptr<RecordingAnalytics> analytics;
    LogCapture log;
    std::unique_ptr<GameRuntime> game;

  private:
    void resetProcess();
    void installPlatform();
};

}  // namespace vh::test
