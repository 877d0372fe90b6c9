#include "platform/shell.h"

#include <algorithm>

#include "platform/analytics_backends.h"

namespace vh {

PauseEvent::Id PauseEvent::subscribe(Listener listener) {
    const Id id = next_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void PauseEvent::unsubscribe(Id id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void PauseEvent::raise(bool paused) {
    // Walks a copy of the ids, because a listener may change listeners_ during the call. With
    // listeners 1, 2 and 3, if 1 removes 2, the lookup skips 2 and still reaches 3; one added
    // meanwhile waits for the next raise.
    std::vector<Id> ids;
    ids.reserve(listeners_.size());
    for (const auto& l : listeners_) ids.push_back(l.first);
    for (const Id id : ids) {
        const auto it =
            std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end()) continue;
        const Listener listener = it->second;  // the listener may unsubscribe itself
        if (listener) listener(paused);
    }
}

namespace {
Shell::Actions& actions() {
    static Shell::Actions a;
    return a;
}
}  // namespace

void Shell::install(Actions a) {
    actions() = std::move(a);
}

void Shell::uninstall() {
    actions() = {};
}

void Shell::fullReload() {
    if (actions().fullReload) actions().fullReload();
}

void Shell::activateHighFps() {
    if (actions().activateHighFps) actions().activateHighFps();
}

bool Shell::changeLanguage(const std::string& lang) {
    return actions().changeLanguage ? actions().changeLanguage(lang) : false;
}

PauseEvent& Shell::OnApplicationPaused() {
    static PauseEvent event;
    return event;
}

SdkStandIns& SdkStandIns::instance() {
    static SdkStandIns sdks;
    return sdks;
}

void SdkStandIns::reportGameStart() {
    note("publisher game start");
    PublisherAnalytics::gameStarted();
}

void SdkStandIns::hidePublisherDiagnostics() {
    note("publisher diagnostics hidden");
    PublisherAnalytics::hideDiagnostics();
}

void SdkStandIns::reset() {
    calls_.clear();
    socialInitialized_ = false;
    PublisherAnalytics::reset();
}

void SdkStandIns::initSocial(const std::function<void()>& onDone) {
    note("social init");
    // Set before the callback, so onDone already sees socialInitialized() as true.
    socialInitialized_ = true;
    if (onDone) onDone();
}

}  // namespace vh
