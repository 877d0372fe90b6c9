#include "platform/analytics.h"

#include <utility>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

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
    channels_.back()->Init();
}

void Analytics::Init(const std::vector<std::shared_ptr<IAnalyticsImplementation>>& list) {
    for (const auto& c : list) platform().analytics().add(c);
}

void Analytics::Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                       const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                       const AnalyticsText& v3) {
    std::string line = "Analytics. Event: " + id;
    const AnalyticsText* pairs[3][2] = {{&p1, &v1}, {&p2, &v2}, {&p3, &v3}};
    for (const auto& pair : pairs) {
        if (!*pair[0] && !*pair[1]) continue;
        line += " " + pair[0]->value_or("") + "-" + pair[1]->value_or("");
    }
    Log::info(line);
    // A copy: a channel may register further channels while it runs.
    const auto channels = platform().analytics().channels();
    for (const auto& c : channels) c->Custom(id, p1, v1, p2, v2, p3, v3);
}

}  // namespace vh
