#pragma once
// The start-up's marks on the wall clock, for measuring a real process start from outside: at the
// end of every frame's drawing, the frame's scene and how far the start-up has come (the splash,
// the main scene loading, the map screen shown behind its fade, the map taking taps). Written
// whole (through a temporary file) when the map first takes a tap, or at the end of the run when
// it never does, as lines
// "frame <n> <seconds> <phase>" on the steady clock. On Linux that is the system-wide monotonic
// clock, so the process that started the program can set the marks against its own start time.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vh {

class StartupTimes {
  public:
    enum class Phase { Splash, Loading, MapShown, MapTakesTaps };

    // The steady clock in seconds, as the marks hold it.
    static double now();

    StartupTimes(Engine& engine, std::filesystem::path file);
    ~StartupTimes();
    StartupTimes(const StartupTimes&) = delete;
    StartupTimes& operator=(const StartupTimes&) = delete;

    // Where the start-up is at the end of the current frame.
    static Phase phase(Engine& engine);
    static const char* name(Phase p);

  private:
    struct Mark {
        double seconds;
        Phase phase;
    };
    void onFrameDrawn();
    void write();

    Engine* engine_;
    std::filesystem::path file_;
    Engine::HookId hook_ = 0;
    std::vector<Mark> marks_;
    bool written_ = false;
};

}  // namespace vh
