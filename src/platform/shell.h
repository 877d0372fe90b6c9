#pragma once
// What views, screens, the simulation and the developer tools may ask of the application shell,
// declared down here so that none of them includes the shell. The shell installs its actions at
// start-up; until it has (tests, tools), the requests do nothing and the queries answer as an
// idle shell would.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vh {

// Listeners of the app's pause state: true when it goes to the background, false when it is back.
class PauseEvent {
  public:
    using Listener = std::function<void(bool paused)>;
    using Id = int;

    Id subscribe(Listener listener);
    // Unknown ids are ignored.
    void unsubscribe(Id id);
    // Tells every listener subscribed when the call began; one that unsubscribes meanwhile is
    // not told.
    void raise(bool paused);
    size_t count() const { return listeners_.size(); }

  private:
    std::vector<std::pair<Id, Listener>> listeners_;
    Id next_ = 1;
};

class Shell {
  public:
    struct Actions {
        std::function<void()> fullReload;
        std::function<void()> activateHighFps;
        std::function<bool(const std::string&)> changeLanguage;
    };

    // The shell's start-up installs its actions; uninstall puts the idle ones back.
    static void install(Actions actions);
    static void uninstall();

    // Asks for the in-process restart at the end of the frame; a request while one is pending is
    // ignored.
    static void fullReload();
    // A full reload is asked for and not yet carried out (a level switch waits for it).
    static bool restarting() { return restarting_; }
    static void setRestarting(bool on) { restarting_ = on; }
    // Keeps the frame rate up for a while: something moves on screen.
    static void activateHighFps();
    // False when lang is the current language; otherwise stores it and returns true (the caller
    // saves the game and asks for a full reload).
    static bool changeLanguage(const std::string& lang);
    // Raised on every real change of the app's pause state. Lives for the process: a screen that
    // subscribes unsubscribes on its exit.
    static PauseEvent& OnApplicationPaused();

  private:
    static inline bool restarting_ = false;
};

// The developer mode, switched on by the developer panel: it shows a status text, and analytics
// mark the events of such a device.
class DevMode {
  public:
    static bool isActive() { return active_; }
    static void setActive(bool on) { active_ = on; }
    static const std::string& status() { return status_; }
    static void setStatus(std::string text) { status_ = std::move(text); }

  private:
    static inline bool active_ = false;
    static inline std::string status_;
};

// Stand-ins for the phone SDKs the shell starts (game analytics, the publisher's analytics, the
// ad network, the social SDK). They do what their callers expect of them and record each call in
// order, so that the start-up's order can be checked.
class SdkStandIns {
  public:
    static SdkStandIns& instance();

    void initGameAnalytics() { note("game analytics init"); }
    // The publisher's SDK is PublisherAnalytics (analytics_backends.h); these report to it.
    void reportGameStart();
    void hidePublisherDiagnostics();
    void initAdNetwork() { note("ad network init"); }
    bool socialInitialized() const { return socialInitialized_; }
    // Initialises at once and then runs the completion, as the SDK does when it is quick.
    void initSocial(const std::function<void()>& onDone);
    void activateSocialApp() { note("social app activated"); }

    const std::vector<std::string>& calls() const { return calls_; }
    // A fresh process (tests).
    void reset();

  private:
    void note(std::string call) { calls_.push_back(std::move(call)); }
    std::vector<std::string> calls_;
    bool socialInitialized_ = false;
};

}  // namespace vh
