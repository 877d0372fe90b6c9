#pragma once
// The two downloads from the content server that keep an installed game up to date without a new
// release:
//   - the platform configuration, a small JSON document fetched on every return from the
//     background; below its minimum version the game shows the update window;
//   - the design data, fetched once per start; a copy that loads is stored for this app version
//     and replaces the packed document at the next database initialisation (next start or full
//     reload).
// Both are routines on a host object (the application object): destroying the host ends a request
// in flight. With no content server configured both fail at once, as if the device were offline.
#include <string>
#include <string_view>

#include "data/static_database.h"
#include "engine/game_object.h"
#include "engine/routine.h"

namespace vh {

// One platform's record of the configuration document. A missing key keeps its default.
struct PlatformConfig {
    // Carried in the document; nothing in the game reads it.
    int interstitial = 240;
    // The lowest app version that may keep running without the update window.
    std::string min_version = "0.0.0";

    friend bool operator==(const PlatformConfig&, const PlatformConfig&) = default;
};

// The configuration document: {"main": {...}, "other": {...}}. The game reads "main"; "other" is
// carried for the second platform the server also serves.
struct RemoteConfig {
    PlatformConfig main;
    PlatformConfig other;

    // Throws (a JSON error, or std::runtime_error) when the text is not such a document: not JSON,
    // not an object, or a key of the wrong type. Unknown keys are ignored.
    static RemoteConfig parse(std::string_view text);
};

class RemoteContent {
  public:
    // The largest configuration document taken.
    static constexpr size_t kMaxConfigBytes = size_t{1} << 20;

    // Starts asyncLoadRemoteConfig2 on the host. platformConfig must live as long as the host
    // (it is the host's own record).
    static RoutineHandle loadRemoteConfig(GameObject& host, PlatformConfig& platformConfig);
    // Fetches the configuration. On success the body is logged, the "main" record replaces
    // *platformConfig, and an app older than its min_version shows the update window. A document
    // or min_version that does not parse keeps the previous record; it, and an app version that
    // cannot be compared, is an error line ("can't parse config ...", uploaded with the log) and
    // no window. A failed request is one log line and changes nothing.
    static Routine asyncLoadRemoteConfig2(PlatformConfig* platformConfig);

    // Starts asyncLoadRemoteData on the host; nobody waits for it.
    static RoutineHandle loadRemoteData(GameObject& host);
    // Fetches this version's design data and hands the body to storeRemoteData.
    static Routine asyncLoadRemoteData();

    // What the design-data download does with a body in the frame it arrives: the trial load and,
    // when it loads, the store for the next start; the outcome is logged. Never throws.
    static StaticDatabase::ReplaceResult storeRemoteData(std::string_view body);
};

}  // namespace vh
