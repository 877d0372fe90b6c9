#include "screens/tween_value.h"

#include <utility>

#include "data/localization.h"
#include "engine/tween.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "ui/text.h"
#include "values/utils.h"

namespace vh {

namespace {

Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

std::string formatted(const EngNotation& value, const std::optional<std::string>& format) {
    return format ? Utils::replaceKeyOpt(*format, "{}", value.ToString()) : value.ToString();
}

// The common part: set at once, or run a number from the shown value to the target.
template <typename Show>
void run(EngNotation& current, const EngNotation& target, UiText* text, bool anim, Show show) {
    if (!text) {
        current = target;
        return;
    }
    Tweens* t = tweens();
    if (!t || HudNumbers::resuming() || !anim || current == target) {
        if (t) t->killTarget(text);
        text->setText(show(target));
        current = target;
        return;
    }
    const EngNotation from = current;
    current = target;
    t->floatTo(text, 0, 1, TimeUtils::DELTA_TIME, [text, from, target, show = std::move(show)](float v) {
         text->setText(show(from * (1.0 - v) + target * static_cast<double>(v)));
     }).ease(Ease::Linear);
}

}  // namespace

bool HudNumbers::resuming() {
    MapLogic* logic = MapLogic::instance;
    return logic && logic->hasContexts() && logic->isResumingGame();
}

void HudNumbers::TweenValue(EngNotation& current, const EngNotation& target, UiText* text,
                            const std::optional<std::string>& format, bool anim) {
    run(current, target, text, anim, [format](const EngNotation& v) { return formatted(v, format); });
}

void HudNumbers::TweenValue2(EngNotation& current, const EngNotation& target, UiText* text, Format format,
                             bool anim) {
    run(current, target, text, anim,
        [format = std::move(format)](const EngNotation& v) { return format ? format(v) : v.ToString(); });
}

std::string HudNumbers::formatAddPerSeconds(const EngNotation& value) {
    std::string s = value.ToStringF("F2") + "/" + Localization::Localize("Short.Seconds");
    return value.m > 0 ? "+" + s : s;
}

}  // namespace vh
