#pragma once
// Stand-ins for the analytics SDKs of a phone build: the social network's app events, the
// attribution service's in-app events and its start, the app platform's analytics and the
// publisher's level reports. None of these SDKs exists on the desktop. Each stand-in keeps what it
// was given (tests read it), logs it at info level and, when the app configuration names a bare
// file name under "analytics_record_file", appends one JSON line per event to that file in the
// data folder, for end-to-end checks of a whole run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics.h"

namespace vh {

class SettingsStore;

// The settings key of the attribution service's conversion data of this install (a JSON text).
inline constexpr const char* kAttributionDataKey = "ATTRIBUTION_DATA";

// One event as an SDK stand-in received it.
struct SdkEvent {
    std::string id;
    AnalyticsPairs pairs;
    std::optional<float> valueToSum;
};

// What every SDK stand-in does with an event.
class SdkRecorder {
  public:
    explicit SdkRecorder(std::string sdk) : sdk_(std::move(sdk)) {}

    const std::string& sdk() const { return sdk_; }
    const std::vector<SdkEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

    // Keeps, logs and (when configured) appends the event.
    void record(SdkEvent event);

  private:
    std::string sdk_;
    std::vector<SdkEvent> events_;
};

// Appends one line to the configured record file; nothing when none is configured. A name that is
// not a bare file name is refused once per process with an error line.
void appendAnalyticsRecord(std::string_view line);

// The social network's app events. Its SDK is one per process; the static overload reaches the
// last one made.
class SocialAnalyticsImplementation final : public IAnalyticsImplementation, public SdkRecorder {
  public:
    SocialAnalyticsImplementation();
    ~SocialAnalyticsImplementation() override;
    SocialAnalyticsImplementation(const SocialAnalyticsImplementation&) = delete;
    SocialAnalyticsImplementation& operator=(const SocialAnalyticsImplementation&) = delete;

    static SocialAnalyticsImplementation* instance;

    // An app event without a value to sum.
    void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                const AnalyticsText& v3) override;
    // An app event with an optional value to sum (a spend), straight to this SDK alone. Without
    // a social SDK it is logged and dropped.
    static void Custom(const std::string& id, std::optional<float> valueToSum, const AnalyticsText& p1,
                       const AnalyticsText& v1, const AnalyticsText& p2, const AnalyticsText& v2,
                       const AnalyticsText& p3, const AnalyticsText& v3);
};

// How the attribution service was started. The stand-in keeps the app id and whether a dev key
// was given, never the key itself.
struct AttributionStart {
    bool started = false;
    bool debug = false;
    bool hasDevKey = false;
    std::string appId;
};

// The attribution service's in-app events (parameters as a text-to-text map) and its start.
class AttributionAnalytics final : public IAnalyticsImplementation, public SdkRecorder {
  public:
    AttributionAnalytics() : SdkRecorder("attribution") {}

    void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                const AnalyticsText& v3) override;

    // The service's start: its debug mode, the dev key and the app id.
    static void startSdk(const std::string& devKey, const std::string& appId, bool debug);
    static const AttributionStart& sdkStart() { return start_; }
    static void resetSdk();

    // Conversion data for this install arrived: it replaces the stored data unless the stored data
    // is of a campaign or a non-organic install, which is never replaced. A text that is not a JSON
    // object, or longer than kMaxConversionData, is refused with a warning. True when stored.
    static bool keepConversionData(SettingsStore& settings, const std::string& json);
    static constexpr size_t kMaxConversionData = size_t{16} << 10;

  private:
    static inline AttributionStart start_;
};

// The app platform's analytics: events with text parameters in pair order.
class PlatformAnalyticsImplementation final : public IAnalyticsImplementation, public SdkRecorder {
  public:
    PlatformAnalyticsImplementation() : SdkRecorder("platform") {}

    void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                const AnalyticsText& v3) override;
};

// The publisher's analytics SDK: game start, its diagnostics panel, and level start, restart and
// completion. One per process, so its record is static.
class PublisherAnalytics {
  public:
    PublisherAnalytics() = delete;

    enum class Kind { GameStart, HideDiagnostics, LevelStart, LevelRestart, LevelComplete };
    struct Report {
        Kind kind;
        int level = 0;    // counted from 1; 0 for the game reports
        int attempt = 0;  // level completions only
        friend bool operator==(const Report&, const Report&) = default;
    };

    static void gameStarted();
    static void hideDiagnostics();
    static void levelStarted(int level);
    static void levelRestarted(int level);
    // No score and no reward: the game reports neither.
    static void levelCompleted(int level, int attempt);

    static const std::vector<Report>& reports() { return reports_; }
    static void reset() { reports_.clear(); }

  private:
    static void report(Report r);
    static inline std::vector<Report> reports_;
};

}  // namespace vh
