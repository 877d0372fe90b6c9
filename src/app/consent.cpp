/*
 * Shows the consent window and waits on the settings store: the accept button's listener writes
 * the version there, and the routine's loop polls for it, so the two share no other state.
 */
#include "app/consent.h"

#include <string>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

namespace {

bool acceptedVersion(const std::string& version) {
    // Exact text match, not an ordering: with "1.2" stored, both "1.3" and "1.1" ask again.
    return platform().settings().GetString(std::string(kGdprAcceptVersionKey)) == version;
}

}  // namespace

Routine coroGdprShow(Handle<GDPRWindow> window) {
    const std::string version = platform().app().version;
    if (acceptedVersion(version)) co_return;
    GDPRWindow* shown = window.get();
    if (!shown) {
        Log::error("consent window missing");
        co_return;
    }
    shown->show();
    platform().settings().SetString(std::string(kLastRateUsShowKey),
                                    std::to_string(platform().clock().utcTicks()));
    shown->init(nullptr, [shown, version] {
        SimpleButton2* accept = shown->acceptButton.get();
        if (!accept) return;
        // Holds its own copy of the version, since the routine's locals are gone once it ends.
        accept->addClickListener([version] {
            SettingsStore& settings = platform().settings();
            settings.SetString(std::string(kGdprAcceptVersionKey), version);
            settings.Save();
        });
    });
    shown->notClosable();

    // The stored version is the acceptance: the button's listener outlives any one run of the step.
    while (!acceptedVersion(version)) {
        co_await nextFrame();
        // Checked after each wait, before hide() goes through the handle.
        if (!window) co_return;
    }
    window->hide();
}

}  // namespace vh
