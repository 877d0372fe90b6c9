#pragma once
// The services the start-up calls into but that live elsewhere: log capture and upload,
// analytics, remote content and the consent window. Each service fills its slot once, before the
// first start-up runs; an empty slot does nothing. The order in which the start-up calls them:
//
//   splash controller created:  startLogCapture
//   process core (once):        initAnalytics (after the SDKs and the tween capacity),
//                               startLogCapture before it, initLogReporter last
//   splash sequence:            loadRemoteData (not waited for), then, after 1 s, consentStep
//                               (waited for), then the main scene
//   main scene built:           addMainSceneServices (after the scene's own content)
//   every resume:               loadRemoteConfig
//   full reload:                setLogCapture(false) at the request, setLogCapture(true) when done
#include <functional>
#include <string>

#include "engine/routine.h"

namespace vh {

class Engine;
class Splash;

struct StartupHooks {
    // Starts capturing the engine log (the capture of every line for the log upload).
    std::function<void()> startLogCapture;
    // Switches the capture off while a full reload runs, and on again afterwards.
    std::function<void(bool on)> setLogCapture;
    // Builds the analytics back-ends (social app events, attribution, app-platform analytics, the
    // game's own server, in that order) and hands them to the analytics service.
    std::function<void()> initAnalytics;
    // Starts the log reporter (error hook, delayed uploads).
    std::function<void()> initLogReporter;
    // Starts the design-data download of this start; the caller does not wait for it.
    std::function<void()> loadRemoteData;
    // Starts the platform-configuration request (every resume).
    std::function<void()> loadRemoteConfig;
    // The consent step of the splash sequence, run to its end before the main scene loads. The
    // splash controller is given for its scene and its consent window slot.
    std::function<Routine(Splash&)> consentStep;
    // Adds the services' objects to the main scene (the analytics tracker), at every build of it.
    std::function<void(Engine&)> addMainSceneServices;
    // The version text the splash shows; empty or unset: the app's version.
    std::function<std::string()> versionText;
    // Gives back caches that can be rebuilt (low memory, after a full reload).
    std::function<void()> releaseCaches;
};

// The process's slots.
StartupHooks& startupHooks();

}  // namespace vh
