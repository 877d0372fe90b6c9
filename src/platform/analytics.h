#pragma once
// Analytics events: an id with up to three name-value pairs, logged and handed to every channel
// (back-end) registered on the installed platform, in registration order. A pair is complete when
// it has both a name and a value; the log shows every half it was given, but the back-ends only
// ever see the complete pairs, moved to the front in their order (completePairs).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// A parameter name or value; an absent pair is nullopt on both sides.
using AnalyticsText = std::optional<std::string>;

struct AnalyticsPair {
    std::string name;
    std::string value;
    friend bool operator==(const AnalyticsPair&, const AnalyticsPair&) = default;
};
using AnalyticsPairs = std::vector<AnalyticsPair>;

// The complete pairs of an event, in order (0 to 3 of them). Every back-end reads its parameters
// through this one function.
AnalyticsPairs completePairs(const AnalyticsText& p1, const AnalyticsText& v1, const AnalyticsText& p2,
                             const AnalyticsText& v2, const AnalyticsText& p3, const AnalyticsText& v3);

struct AnalyticsEvent {
    std::string id;
    std::array<AnalyticsText, 3> names;
    std::array<AnalyticsText, 3> values;

    // The value of the first pair with that name, nullopt when there is none.
    AnalyticsText param(std::string_view name) const;
};

class IAnalyticsImplementation {
  public:
    virtual ~IAnalyticsImplementation() = default;
    virtual void Init() {}
    virtual void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                        const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                        const AnalyticsText& v3) = 0;
};

// Keeps every event it is given.
class RecordingAnalytics : public IAnalyticsImplementation {
  public:
    void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                const AnalyticsText& v3) override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // The recorded events with that id, in order.
    std::vector<AnalyticsEvent> withId(std::string_view id) const;
    void clear() { events_.clear(); }

  private:
    std::vector<AnalyticsEvent> events_;
};

// The ordered channel list of one platform.
class AnalyticsChannels {
  public:
    // Appends the channel and calls its Init.
    void add(std::shared_ptr<IAnalyticsImplementation> channel);
    const std::vector<std::shared_ptr<IAnalyticsImplementation>>& channels() const { return channels_; }
    void clear() {
        channels_.clear();
        failed_.clear();
    }

    // Whether this is the first failure of that channel on this platform (the first is an error
    // line, later ones are warnings, so a broken back-end does not flood the error reports).
    bool firstFailure(const IAnalyticsImplementation* channel);

  private:
    std::vector<std::shared_ptr<IAnalyticsImplementation>> channels_;
    std::vector<const IAnalyticsImplementation*> failed_;
};

class Analytics {
  public:
    // Registers the channels on the installed platform, in list order.
    static void Init(const std::vector<std::shared_ptr<IAnalyticsImplementation>>& list);
    // Logs "Analytics. Event: <id>" with " <name>-<value>" for each pair that has a name or a value,
    // then hands the complete pairs to every channel in turn. A channel that throws is logged and
    // the others still get the event: the callers (the store, the tutorial) are in the middle of
    // their own work and must not stop because an analytics back-end broke.
    static void Custom(const std::string& id, const AnalyticsText& p1 = std::nullopt,
                       const AnalyticsText& v1 = std::nullopt, const AnalyticsText& p2 = std::nullopt,
                       const AnalyticsText& v2 = std::nullopt, const AnalyticsText& p3 = std::nullopt,
                       const AnalyticsText& v3 = std::nullopt);
};

}  // namespace vh
