#pragma once
// The app's configuration: server addresses, the advertisement and attribution identifiers and
// the app id. Nothing of it is built into the code. It comes from, in rising precedence:
//   1. the packed "Config/app.json", or the file given with --app-config, which replaces it;
//   2. the environment: VARNHOLT_CONTENT_BASE_URL, VARNHOLT_BACKEND_BASE_URL (set, even to an
//      empty text, they override);
//   3. the command line: --content-base-url, --backend-base-url.
// The two bases pass the request rules (http_rules.h) when they are loaded; a bad one is an error
// line and stays empty. An empty base means no server: every request to it fails at once, and
// its callers go on as if the device were offline.
//
// The SDK and dev keys are secrets: nothing here logs a value, only the names of keys.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class FileOps;
class Resources;

struct AppConfig {
    std::string contentBaseUrl;        // "content_base_url": the content server, with its path prefix
    std::string backendBaseUrl;        // "backend_base_url": the game's own server (analytics, logs)
    std::string adSdkKey;              // "ad_sdk_key"
    std::string rewardedAdUnitId;      // "ad_unit_rewarded"
    std::string interstitialAdUnitId;  // "ad_unit_interstitial"
    std::string attributionDevKey;     // "attribution_dev_key"
    std::string attributionAppId;      // "attribution_app_id"
    std::string appId;                 // "app_id"
    // "analytics_record_file": a bare file name in the data folder to which the analytics SDK
    // stand-ins append one JSON line per event (end-to-end checks); empty for none.
    std::string analyticsRecordFile;
    // "ad_mediation": the advertisement network, "house" or "scripted"; empty: the window uses
    // the house one, the other back-ends the scripted one.
    std::string adMediation;

    // The store page of the app, built from its id.
    std::string storePageUrl() const;
};

// The configuration's command-line options.
struct AppConfigOptions {
    std::optional<std::filesystem::path> configFile;  // --app-config FILE
    std::optional<std::string> contentBaseUrl;        // --content-base-url URL
    std::optional<std::string> backendBaseUrl;        // --backend-base-url URL
};

struct AppConfigArgs {
    AppConfigOptions options;
    // The arguments that are not the configuration's, in their order, for the program's own parser.
    std::vector<std::string> rest;
    // Set when an option lacks its value; the text names the option.
    std::optional<std::string> error;
};

// Takes the configuration's options out of the argument list (without the program name). Each is
// given as "--name VALUE" or "--name=VALUE"; a later one wins.
AppConfigArgs parseAppConfigArgs(const std::vector<std::string>& args);

// The largest configuration file read.
inline constexpr size_t kMaxAppConfigBytes = size_t{1} << 20;
// The configuration from its sources in their precedence. A file that cannot be read (also one that
// is not a regular file or is over the cap) or is not a JSON object, or a key that is not a text,
// is an error line; what could not be read stays empty.
AppConfig loadAppConfig(const Resources& packed, FileOps& files, const AppConfigOptions& options = {});

// The packed configuration file.
inline constexpr std::string_view kAppConfigResource = "Config/app.json";

// The content server's requests, or an empty address (no server) when the base is empty. ticks
// is the local time as a tick count; it keeps caches on the way from answering.
std::string remoteConfigUrl(const AppConfig& config, int64_t ticks);
std::string designDataUrl(const AppConfig& config, std::string_view appVersion, int64_t ticks);

}  // namespace vh
