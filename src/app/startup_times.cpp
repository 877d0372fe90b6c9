/*
 * Records a time and a phase for each drawn frame, then writes the list to a file once. The render
 * hook drives it: onFrameDrawn asks phase how far the start has come, adds a mark, and calls write
 * when the map takes taps. The destructor calls write too, for runs that never get that far, and
 * written_ makes the second call do nothing.
 */
#include "app/startup_times.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/log.h"
#include "screens/map_state.h"
#include "screens/overlays.h"
#include "screens/states.h"

namespace vh {

double StartupTimes::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

StartupTimes::StartupTimes(Engine& engine, std::filesystem::path file)
    : engine_(&engine), file_(std::move(file)) {
    // A start-up is a few hundred frames; the marks never grow while they are taken.
    marks_.reserve(4096);
    // The hook holds this, so the destructor must remove it, and the engine has to outlive this
    // object.
    hook_ = engine.addHook(FrameStage::Render, [this] { onFrameDrawn(); });
}

StartupTimes::~StartupTimes() {
    engine_->removeHook(hook_);
    write();
}

// The checks go from early to late, and each guards the next: States is asked for its instance
// only once it exists.
StartupTimes::Phase StartupTimes::phase(Engine& engine) {
    if (engine.sceneName() != "Main") return Phase::Splash;
    if (!States::exists()) return Phase::Loading;
    States& states = States::Instance();
    MapState* map = states.State<MapState>();
    const FSMState* current = states.currentState();
    // A map paused beneath another state still counts as shown.
    if (map == nullptr || current == nullptr || (current != map && !states.isPaused(map)))
        return Phase::Loading;
    // Anything over the whole screen takes the tap: the scene fade or the blocking overlay.
    const SceneFade* fade = SceneTransition::instance();
    const bool faded = fade != nullptr && fade->fader() != nullptr && fade->fader()->visible();
    const BlockingLoading* blocking = BlockingLoading::instance();
    const bool blocked = blocking != nullptr && blocking->fader() != nullptr && blocking->fader()->visible();
    return faded || blocked ? Phase::MapShown : Phase::MapTakesTaps;
}

const char* StartupTimes::name(Phase p) {
    switch (p) {
        case Phase::Splash:
            return "splash";
        case Phase::Loading:
            return "loading";
        case Phase::MapShown:
            return "map_shown";
        case Phase::MapTakesTaps:
            return "map_takes_taps";
    }
    return "?";
}

void StartupTimes::onFrameDrawn() {
    if (written_) return;
    const Phase p = phase(*engine_);
    // Frames beyond the reserved capacity leave no mark, which avoids a reallocation in
    // mid-measurement. The phase is still checked, so reaching the map still writes the file.
    if (marks_.size() < marks_.capacity()) marks_.push_back({now(), p});
    if (p == Phase::MapTakesTaps) write();
}

void StartupTimes::write() {
    if (written_) return;
    // Set before the attempt, so a failed write is not tried again.
    written_ = true;
    // Whole or not at all: whoever waits for the file reads it as soon as it is there.
    std::filesystem::path part = file_;
    part += ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    bool ok = out != nullptr;
    for (size_t i = 0; ok && i < marks_.size(); ++i)
        ok = std::fprintf(out, "frame %zu %.9f %s\n", i, marks_[i].seconds, name(marks_[i].phase)) > 0;
    // Buffered output may fail only at the close, so its result counts as well. The file is closed
    // even after a failed line.
    if (out != nullptr && std::fclose(out) != 0) ok = false;
    std::error_code error;
    if (ok) std::filesystem::rename(part, file_, error);
    if (!ok || error) {
        std::filesystem::remove(part, error);
        Log::warningF("start-up times not written to {0}", file_.string());
    }
}

}  // namespace vh
