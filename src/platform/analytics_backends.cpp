/*
 * Turns each analytics event into a log line, an optional JSON line in a record file and an entry
 * in memory, in that order. The channel classes reduce an event's names and values to complete
 * pairs and hand them to SdkRecorder::record; publisher reports carry numbers instead of pairs and
 * take a parallel path through PublisherAnalytics::report. Both paths use appendAnalyticsRecord,
 * which looks up the file name at each call and logs file errors without passing them on. The
 * social instance pointer, the attribution start and the publisher's reports are shared by the
 * whole process.
 */
#include "platform/analytics_backends.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// A name of one file directly in the data folder: no separators, no parent or current folder,
// nothing that a shell or a log would read differently.
bool isBareFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '.' || c == '_' || c == '-';
    });
}

// Repeats until all bytes are out, because write may take only a part: if it takes 6 of 10 bytes,
// the next round sends the last 4. A call interrupted by a signal is tried again; a return of 0
// counts as failure, so the loop cannot spin.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string pairsText(const AnalyticsPairs& pairs) {
    std::string out;
    for (const AnalyticsPair& p : pairs) out += " " + p.name + "=" + p.value;
    return out;
}

// A flat array keeps the pair order and a name given twice, which a JSON object would not: a=1,
// a=2 becomes ["a","1","a","2"].
nlohmann::ordered_json flatPairs(const AnalyticsPairs& pairs) {
    nlohmann::ordered_json v = nlohmann::ordered_json::array();
    for (const AnalyticsPair& p : pairs) {
        v.push_back(p.name);
        v.push_back(p.value);
    }
    return v;
}

const char* kindName(PublisherAnalytics::Kind kind) {
    switch (kind) {
        case PublisherAnalytics::Kind::GameStart:
            return "game_start";
        case PublisherAnalytics::Kind::HideDiagnostics:
            return "hide_diagnostics";
        case PublisherAnalytics::Kind::LevelStart:
            return "level_start";
        case PublisherAnalytics::Kind::LevelRestart:
            return "level_restart";
        case PublisherAnalytics::Kind::LevelComplete:
            return "level_complete";
    }
    return "unknown";
}

}  // namespace

void appendAnalyticsRecord(std::string_view line) {
    const std::string& name = platform().appConfig().analyticsRecordFile;
    if (name.empty()) return;
    if (!isBareFileName(name)) {
        static bool refused = false;
        if (!refused) Log::error("analytics record file is not a bare file name; nothing is recorded");
        refused = true;
        return;
    }
    const std::string path = (platform().dataDir() / name).string();
    // O_APPEND puts each write at the current end of the file. O_NOFOLLOW makes the open fail when
    // the name itself is a symbolic link, so the line is not written through it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        Log::warningF("analytics record file {0} not writable: {1}", name, systemReason());
        return;
    }
    std::string text(line);
    text.push_back('\n');
    // One write of the whole line: appends of several stand-ins never interleave inside a line.
    if (!writeAll(fd, text)) Log::warningF("analytics record file {0}: {1}", name, systemReason());
    ::close(fd);
}

void SdkRecorder::record(SdkEvent event) {
    std::string line = sdk_ + " analytics: " + event.id + pairsText(event.pairs);
    if (event.valueToSum) line += " value_to_sum=" + toText(*event.valueToSum);
    Log::info(line);

    nlohmann::ordered_json j;
    j["sdk"] = sdk_;
    j["event"] = event.id;
    j["params"] = flatPairs(event.pairs);
    if (event.valueToSum) j["value_to_sum"] = *event.valueToSum;
    appendAnalyticsRecord(j.dump());
    // The move comes last because the log line and the JSON both read the event before it.
    events_.push_back(std::move(event));
}

SocialAnalyticsImplementation* SocialAnalyticsImplementation::instance = nullptr;

SocialAnalyticsImplementation::SocialAnalyticsImplementation() : SdkRecorder("social") {
    instance = this;
}

// Only the object that instance points to clears it: if B was made after A, destroying A leaves B
// reachable, while destroying B leaves none, even if A still exists.
SocialAnalyticsImplementation::~SocialAnalyticsImplementation() {
    if (instance == this) instance = nullptr;
}

void SocialAnalyticsImplementation::Custom(const std::string& id, const AnalyticsText& p1,
                                           const AnalyticsText& v1, const AnalyticsText& p2,
                                           const AnalyticsText& v2, const AnalyticsText& p3,
                                           const AnalyticsText& v3) {
    record({id, completePairs(p1, v1, p2, v2, p3, v3), std::nullopt});
}

void SocialAnalyticsImplementation::Custom(const std::string& id, std::optional<float> valueToSum,
                                           const AnalyticsText& p1, const AnalyticsText& v1,
                                           const AnalyticsText& p2, const AnalyticsText& v2,
                                           const AnalyticsText& p3, const AnalyticsText& v3) {
    // The event is not queued, so one sent before the SDK object exists is lost.
    if (instance == nullptr) {
        Log::infoF("social analytics missing, dropped: {0}", id);
        return;
    }
    instance->record({id, completePairs(p1, v1, p2, v2, p3, v3), valueToSum});
}

void AttributionAnalytics::Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                                  const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                                  const AnalyticsText& v3) {
    // The service takes a map: a name given twice keeps its first value.
    AnalyticsPairs map;
    // Pairs a=1, b=2, a=3 become a=1, b=2. With at most three pairs a linear search is enough, and
    // it keeps the order.
    for (AnalyticsPair& p : completePairs(p1, v1, p2, v2, p3, v3)) {
        const bool known =
            std::any_of(map.begin(), map.end(), [&](const AnalyticsPair& m) { return m.name == p.name; });
        if (!known) map.push_back(std::move(p));
    }
    record({id, std::move(map), std::nullopt});
}

// Replaces the whole start record, so a second call overwrites the first; an empty key still
// counts as started, with hasDevKey false.
void AttributionAnalytics::startSdk(const std::string& devKey, const std::string& appId, bool debug) {
    start_ = AttributionStart{true, debug, !devKey.empty(), appId};
}

void AttributionAnalytics::resetSdk() {
    start_ = AttributionStart{};
}

// Size is checked before parsing, so the parser does not see an oversized text; exactly
// kMaxConversionData bytes still pass. A false result means either refused input, which is logged,
// or stored data that must stay, which is not.
bool AttributionAnalytics::keepConversionData(SettingsStore& settings, const std::string& json) {
    if (json.size() > kMaxConversionData) {
        Log::warningF("attribution data refused: {0} bytes", json.size());
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::warning("attribution data refused: not a json object");
        return false;
    }
    std::string stored = settings.GetString(kAttributionDataKey, "");
    std::transform(stored.begin(), stored.end(), stored.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The search runs over the whole lower-cased text, keys included, not over a parsed field: a
    // stored {"status":"Non-organic"} blocks the new data, a stored {"status":"Organic"} does not.
    if (stored.find("campaign") != std::string::npos || stored.find("non-organic") != std::string::npos)
        return false;
    settings.SetString(kAttributionDataKey, json);
    return true;
}

void PlatformAnalyticsImplementation::Custom(const std::string& id, const AnalyticsText& p1,
                                             const AnalyticsText& v1, const AnalyticsText& p2,
                                             const AnalyticsText& v2, const AnalyticsText& p3,
                                             const AnalyticsText& v3) {
    record({id, completePairs(p1, v1, p2, v2, p3, v3), std::nullopt});
}

void PublisherAnalytics::gameStarted() {
    report({Kind::GameStart});
}
void PublisherAnalytics::hideDiagnostics() {
    report({Kind::HideDiagnostics});
}
void PublisherAnalytics::levelStarted(int level) {
    report({Kind::LevelStart, level});
}
void PublisherAnalytics::levelRestarted(int level) {
    report({Kind::LevelRestart, level});
}
void PublisherAnalytics::levelCompleted(int level, int attempt) {
    report({Kind::LevelComplete, level, attempt});
}

// A level or attempt of 0 counts as not given and is left out of both the log line and the JSON:
// levelCompleted(3, 2) logs level=3 attempt=2, gameStarted() neither.
void PublisherAnalytics::report(Report r) {
    std::string line = std::string("publisher analytics: ") + kindName(r.kind);
    if (r.level != 0) line += " level=" + toText(r.level);
    if (r.attempt != 0) line += " attempt=" + toText(r.attempt);
    Log::info(line);

    nlohmann::ordered_json j;
    j["sdk"] = "publisher";
    j["event"] = kindName(r.kind);
    if (r.level != 0) j["level"] = r.level;
    if (r.attempt != 0) j["attempt"] = r.attempt;
    appendAnalyticsRecord(j.dump());
    reports_.push_back(r);
}

}  // namespace vh
