#pragma once
// The application object: one at a time, on the object "GameApp", which outlives scene loads and
// is made again by every full reload. It starts the services in a fixed order, turns the app's
// pause and resume into events, keeps the frame rate up while something moves, runs delayed
// actions, and carries out the in-process full reload that rebuilds the game from its save.
//
// Start-up runs over two scenes: the splash scene calls initFromSplash, the main scene's starter
// calls initFromMain (which does what initFromSplash has not done yet).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/remote_content.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "platform/shell.h"

namespace vh {

class StaticDatabase;
class Tweens;

class GameApp : public Component {
  public:
    static constexpr const char* kObjectName = "GameApp";
    static constexpr const char* INSTALL_DATETIME2 = "INSTALL_DATETIME2";
    static constexpr const char* FIRST_LAUNCH = "FIRST_LAUNCH";
    static constexpr const char* LANG = "lang";
    // The high frame-rate window stays open this long after the last request (unscaled seconds).
    static constexpr double kHighFpsSeconds = 1.0;
    static constexpr int kHighFpsCap = 60;
    static constexpr size_t kTweenCapacity = 4096;
    static constexpr size_t kSequenceCapacity = 50;
    // A deep link is logged cut to this many bytes.
    static constexpr size_t kDeepLinkLogBytes = 256;

    // The application object. When there is none, it is made through initFromMain, so any early
    // caller gets a started shell; none while a full reload is carried out, and none without an
    // engine to host it.
    static GameApp* instance();
    // The live object, never made.
    static GameApp* existing();

    static void initFromSplash();
    static void initFromMain();

    std::string language = "ru";
    // The install time as local ticks, from the settings key "INSTALL_DATETIME2".
    int64_t firstStartDateTime = 0;
    StaticDatabase* db = nullptr;
    // The last platform record of the content server that parsed; a default one until then.
    PlatformConfig platformConfig;
    bool isQuitting = false;
    bool paused = false;
    double highFpsActivationTime = 0;
    bool isHighFpsEnabled = false;
    bool initializedFromMain = false;

    static inline bool _initializedCore = false;
    static bool restarting() { return Shell::restarting(); }
    static inline bool onLowMemoryErrorReported = false;

    // Raised on every real change of the pause state.
    static PauseEvent& OnApplicationPaused() { return Shell::OnApplicationPaused(); }

    // False when lang is the current language (nothing stored); else sets it, stores it under
    // "lang", flushes the settings and returns true. Reloads nothing itself.
    bool changeLanguage(const std::string& lang);
    // Opens or extends the high frame-rate window.
    void activateHighFps();
    // Waits seconds of game time on this object, then runs action (when not null). The routine
    // ends with the object: a full reload drops it.
    RoutineHandle invokeWithDelay(double seconds, std::function<void()> action);
    void stopInvoke(RoutineHandle handle);
    // Requests the full reload; ignored while one is pending.
    static void fullReload();
    void loadRemoteData();
    void loadRemoteConfig();

    // The app went to the background (true) or came back (false). An equal report does nothing.
    void OnApplicationPause(bool pausedNow);
    // The app quits: the map screen gets its pause first when the app was running, the settings
    // are written, then isQuitting is set.
    void OnApplicationQuit();

    // The deep-link address the program was started with; delivered when the main start-up has
    // subscribed its handler.
    static void setStartDeepLink(std::string address) { startDeepLink_ = std::move(address); }
    // The system's low-memory notice.
    static void onLowMemory();
    // Frees the retired contexts nobody holds any more and gives back rebuildable caches.
    static void releaseUnusedAssets();
    // The address as it is logged: control characters dropped, cut to kDeepLinkLogBytes (at a
    // character boundary).
    static std::string deepLinkForLog(std::string_view address);

    // Forgets everything the process remembers (tests): the instance, the once-per-process marks,
    // the retired contexts and the shell's installed actions.
    static void resetForTesting();
    // What a new process starts without, for tests and benchmarks that play several in one: the
    // destroy list run, the screen stack, this object's marks, the save record, the split tests,
    // the advertisements, the quit flag, the shared contexts and the start-up hooks.
    static void forgetProcessForTesting();

  protected:
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    void _initFromSplash();
    void _initMain();
    static void carryOutFullReload();

    static inline std::optional<std::string> startDeepLink_;
    std::function<void(std::string_view)> deepLinkHandler_;
    std::function<void()> lowMemoryHandler_;
};

}  // namespace vh
