/*
 * Shows the developer panel at creation if the stored setting is 1; otherwise each frame's
 * release, as a fraction of the screen, feeds the access code, whose completion stores the setting
 * and shows the panel.
 */
#include "devtools/dev_tools_initializer.h"

#include <optional>

#include "devtools/dev_panel.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

// Run 0 in the top-left corner, run 1 in the bottom-right one.
bool DevAccessCode::inRegion(int run, Vec2 where) {
    if (run == 0) return where.x < kCorner && where.y < kCorner;
    return where.x > 1 - kCorner && where.y > 1 - kCorner;
}

bool DevAccessCode::release(Vec2 where, double now) {
    if (step >= kRuns) return false;
    // A release outside the expected corner is ignored and does not reset the count.
    if (!inRegion(step, where)) return false;
    // A pause restarts the current run only: after four taps, one that comes 0.7 s later counts as
    // the first, while step keeps a finished corner. Between runs the count is 0, so that pause is
    // not limited.
    if (secretClicksCount > 0 && now - lastSecretClickTime > kMaxInterval) secretClicksCount = 0;
    lastSecretClickTime = now;
    if (++secretClicksCount < kTapsPerRun) return false;
    Log::info("Secret Click!");
    secretClicksCount = 0;
    return ++step == kRuns;
}

bool DevToolsInitializer::unlocked() {
    return platform().settings().GetInt(kSuKey) == 1;
}

void DevToolsInitializer::onCreate() {
    if (unlocked()) show();
}

void DevToolsInitializer::show() {
    DevPanelController::createShow(*engine_);
}

void DevToolsInitializer::onUpdate(float) {
    if (DevPanelController::instance() != nullptr) return;
    // At most one release a frame: the mouse's, else the first touch that ended.
    std::optional<Vec2> at;
    if (input_->mouseButtonUp(MouseButton::Left)) {
        at = input_->mousePosition();
    } else {
        for (const Touch& t : input_->touches()) {
            if (t.phase == TouchPhase::Ended) {
                at = t.position;
                break;
            }
        }
    }
    if (!at) return;
    const Screen& screen = engine_->screen();
    // Both sizes are divisors below.
    if (screen.width() <= 0 || screen.height() <= 0) return;
    const Vec2 where{at->x / static_cast<float>(screen.width()), at->y / static_cast<float>(screen.height())};
    if (!code_.release(where, engine_->time().unscaledTime())) return;
    platform().settings().SetInt(kSuKey, 1);
    show();
}

}  // namespace vh
