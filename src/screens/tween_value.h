#pragma once
// The map window's animated numbers. A changed value runs from the value shown last to the new
// one over one simulation step; during the offline catch-up, or when nothing changed, the text is
// set at once and any number still running on it is stopped, so thousands of forced steps start
// no tweens. The caller's current value becomes the target at once, so the next change runs from
// there. A running number is not stopped by a newer one: both end within one step, and the later
// one writes last.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "values/eng_notation.h"

namespace vh {

class UiText;

struct HudNumbers {
    using Format = std::function<std::string(const EngNotation&)>;

    // The value's normal text, put into format in place of "{}" when a format is given.
    static void TweenValue(EngNotation& current, const EngNotation& target, UiText* text,
                           const std::optional<std::string>& format, bool anim);
    // The format function's text of the value.
    static void TweenValue2(EngNotation& current, const EngNotation& target, UiText* text, Format format,
                            bool anim);
    // "+1.50K/s", "+3.66/s": the value as a rate, "/", the localised short seconds; "+" only above
    // zero.
    static std::string formatAddPerSeconds(const EngNotation& value);

    // Whether the running level is catching up on time away (no level: false).
    static bool resuming();
};

}  // namespace vh
