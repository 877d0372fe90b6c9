/*
 * Holds one process-wide set of menu actions, filled from the platform services on first use;
 * current() hands it out by reference, so a caller can replace single entries until reset()
 * restores them all.
 */
#include "screens/menu_hooks.h"

#include "platform/analytics_tracking.h"
#include "platform/error_reporter.h"
#include "platform/shell.h"

namespace vh {

namespace {
MenuHooks& installed() {
    static MenuHooks hooks = MenuHooks::defaults();
    return hooks;
}
}  // namespace

MenuHooks MenuHooks::defaults() {
    MenuHooks h;
    h.sendSaveAndLog = [](const UploadDone& done) {
        LogReporter::SEND_SAVE_AND_LOG(std::nullopt, [done](bool ok, const std::string& id) {
            // Calling an empty std::function would throw, so done may be left out.
            if (done) done(ok, id);
        });
    };
    h.changeLanguage = [](const std::string& code) { return Shell::changeLanguage(code); };
    h.fullReload = [] { Shell::fullReload(); };
    h.eventReset = [] { AnalyticsTracking::eventReset(); };
    return h;
}

MenuHooks& MenuHooks::current() {
    return installed();
}

void MenuHooks::reset() {
    installed() = defaults();
}

}  // namespace vh
