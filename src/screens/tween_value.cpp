#include "screens/tween_value.h"

#include <unordered_map>
#include <utility>

#include "engine/handle.h"

#include "data/localization.h"
#include "engine/tween.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "ui/text.h"
#include "values/rate_text.h"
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

// What a running number shows, one per text: the tween's callback holds only the text and its
// record, so it fits the tween's own room and a counter's step allocates nothing. A newer number on
// the same text takes the record over; while both run the newer one writes last, so the text shows
// the same as when each kept its own values.
struct Counting {
    Handle<UiText> text;
    EngNotation from;
    EngNotation target;
    std::optional<std::string> format;
    HudNumbers::Format show;

    std::string shown(const EngNotation& v) const { return show ? show(v) : formatted(v, format); }
};

Counting& countingOf(UiText* text) {
    static std::unordered_map<const UiText*, Counting> records;
    auto found = records.find(text);
    if (found == records.end()) {
        // Texts come and go with their screens: the records of gone ones leave as a new one comes.
        std::erase_if(records, [](const auto& entry) { return !entry.second.text; });
        found = records.try_emplace(text).first;
    }
    found->second.text = text;
    return found->second;
}

// The common part: set at once, or run a number from the shown value to the target. fill puts the
// text's format into its record.
template <typename Fill>
void run(EngNotation& current, const EngNotation& target, UiText* text, bool anim, Fill fill) {
    if (!text) {
        current = target;
        return;
    }
    Counting& record = countingOf(text);
    fill(record);
    Tweens* t = tweens();
    if (!t || HudNumbers::resuming() || !anim || current == target) {
        if (t) t->killTarget(text);
        text->setText(record.shown(target));
        current = target;
        return;
    }
    record.from = current;
    record.target = target;
    current = target;
    t->floatTo(text, 0, 1, TimeUtils::DELTA_TIME, [text, r = &record](float v) {
         text->setText(r->shown(r->from * (1.0 - v) + r->target * static_cast<double>(v)));
     }).ease(Ease::Linear);
}

}  // namespace

bool HudNumbers::resuming() {
    return MapLogic::instanceResuming();
}

void HudNumbers::TweenValue(EngNotation& current, const EngNotation& target, UiText* text,
                            const std::optional<std::string>& format, bool anim) {
    run(current, target, text, anim, [&format](Counting& r) {
        r.format = format;
        r.show = nullptr;
    });
}

void HudNumbers::TweenValue2(EngNotation& current, const EngNotation& target, UiText* text, Format format,
                             bool anim) {
    run(current, target, text, anim, [&format](Counting& r) {
        r.format.reset();
        r.show = std::move(format);
        if (!r.show) r.show = [](const EngNotation& v) { return v.ToString(); };
    });
}

std::string HudNumbers::formatAddPerSeconds(const EngNotation& value) {
    std::string s = rateText(value) + "/" + Localization::Localize("Short.Seconds");
    return value.m > 0 ? "+" + s : s;
}

}  // namespace vh
