/*
 * Sends an analytics event to the registered channels after writing it to the log. Event
 * parameters are optional name and value texts: the log line shows what the caller passed, while
 * channels get only complete pairs, moved to the front. A channel that throws does not keep the
 * event from the others. The recording channel stores what it receives so that it can be looked up
 * by event id or parameter name.
 */
#include "platform/analytics.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

AnalyticsPairs completePairs(const AnalyticsText& p1, const AnalyticsText& v1, const AnalyticsText& p2,
                             const AnalyticsText& v2, const AnalyticsText& p3, const AnalyticsText& v3) {
    AnalyticsPairs out;
    out.reserve(3);
    // A pair missing either half is dropped and later ones move up: a name without a value, then
    // "level" with "3", gives one pair, "level" and "3", in first place.
    if (p1 && v1) out.push_back({*p1, *v1});
    if (p2 && v2) out.push_back({*p2, *v2});
    if (p3 && v3) out.push_back({*p3, *v3});
    return out;
}

AnalyticsText AnalyticsEvent::param(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] && *names[i] == name) return values[i];
    return std::nullopt;
}

void RecordingAnalytics::Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                                const AnalyticsText& v3) {
    events_.push_back(AnalyticsEvent{id, {p1, p2, p3}, {v1, v2, v3}});
}

std::vector<AnalyticsEvent> RecordingAnalytics::withId(std::string_view id) const {
    std::vector<AnalyticsEvent> out;
    for (const auto& e : events_)
        if (e.id == id) out.push_back(e);
    return out;
}

void AnalyticsChannels::add(std::shared_ptr<IAnalyticsImplementation> channel) {
    if (!channel) return;
    channels_.push_back(std::move(channel));
    // Reached through the list because the parameter has been moved from.
    channels_.back()->Init();
}

bool AnalyticsChannels::firstFailure(const IAnalyticsImplementation* channel) {
    // Remembered by channel, not by event: a channel that failed on one event is no longer new
    // when it fails on another.
    if (std::find(failed_.begin(), failed_.end(), channel) != failed_.end()) return false;
    failed_.push_back(channel);
    return true;
}

void Analytics::Init(const std::vector<std::shared_ptr<IAnalyticsImplementation>>& list) {
    for (const auto& c : list) platform().analytics().add(c);
}

void Analytics::Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                       const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                       const AnalyticsText& v3) {
    std::string line = "Analytics. Event: " + id;
    const AnalyticsText* given[3][2] = {{&p1, &v1}, {&p2, &v2}, {&p3, &v3}};
    for (const auto& pair : given) {
        // A half-given pair is still logged, with the missing side blank: "level" without a value
        // appears as "level-".
        if (!*pair[0] && !*pair[1]) continue;
        line += " " + pair[0]->value_or("") + "-" + pair[1]->value_or("");
    }
    Log::info(line);

    const AnalyticsPairs pairs = completePairs(p1, v1, p2, v2, p3, v3);
    // Slots past the complete pairs stay absent: with one pair, only the first two are filled.
    AnalyticsText args[6];
    for (size_t i = 0; i < pairs.size(); ++i) {
        args[2 * i] = pairs[i].name;
        args[2 * i + 1] = pairs[i].value;
    }
    // A copy: a channel may register further channels while it runs.
    AnalyticsChannels& registry = platform().analytics();
    // A channel added during the loop first gets the next event.
    const auto channels = registry.channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        std::string why;
        try {
            channels[i]->Custom(id, args[0], args[1], args[2], args[3], args[4], args[5]);
            continue;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "unknown exception";
        }
        // The number is the channel's place in registration order, counted from 1.
        const std::string text = format("analytics back-end {0} failed on {1}: {2}", i + 1, id, why);
        // The first failure of a channel is an error and later ones are warnings, so a channel
        // that keeps failing does not fill the log with errors.
        if (registry.firstFailure(channels[i].get())) {
            Log::error(text);
        } else {
            Log::warning(text);
        }
    }
}

}  // namespace vh
