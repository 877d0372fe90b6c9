/*
 * Looks its button up on first use, then mirrors advertisement readiness into one disabled flag.
 */
#include "screens/ad_button.h"

#include "platform/ads.h"

namespace vh {

SimpleButton2* AdButton::getButton() {
    if (!Button) Button = gameObject().getComponent<SimpleButton2>();
    return Button.get();
}

void AdButton::init(std::string_view adPlacement) {
    placement = std::string(adPlacement);
    if (SimpleButton2* b = getButton()) b->WaitsForVideo = true;
    refresh();
}

void AdButton::refresh() {
    SimpleButton2* b = getButton();
    if (!b) return;
    const bool ready = Ads::IsRewardedReady(placement);
    // The flag means disabled, so equality is the mismatch: flag set and ready true calls
    // SetEnabled3(true).
    if (b->hasDisabledFlag(SimpleButtonFlags::Flag3) == ready) b->SetEnabled3(ready);
}

}  // namespace vh
