/*
 * Builds an AppConfig from JSON, environment and command line, and makes the content server's
 * request addresses from it. parseAppConfigArgs separates the configuration's options from the
 * program's other arguments; loadAppConfig takes those options, reads one JSON source and lays the
 * overrides over the two base addresses. Each base travels with the name of its source, so an
 * error line can say where a bad one came from. Bad input is logged and does not stop the load.
 */
#include "platform/app_config.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/http_rules.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace vh {
namespace {

// Ties a JSON key to the AppConfig member it fills; a new text setting needs a member and a row in
// kKeys, and readJson then picks it up.
struct Key {
    const char* name;
    std::string AppConfig::*field;
};

constexpr Key kKeys[] = {
    {"content_base_url", &AppConfig::contentBaseUrl},
    {"backend_base_url", &AppConfig::backendBaseUrl},
    {"ad_sdk_key", &AppConfig::adSdkKey},
    {"ad_unit_rewarded", &AppConfig::rewardedAdUnitId},
    {"ad_unit_interstitial", &AppConfig::interstitialAdUnitId},
    {"attribution_dev_key", &AppConfig::attributionDevKey},
    {"attribution_app_id", &AppConfig::attributionAppId},
    {"app_id", &AppConfig::appId},
    {"analytics_record_file", &AppConfig::analyticsRecordFile},
    {"ad_mediation", &AppConfig::adMediation},
};

// Sets only the keys it finds as texts: a missing or wrongly typed key leaves its field as it was,
// the remaining keys are still read, and unknown keys are ignored.
void readJson(AppConfig& config, const std::string& text, std::string_view source) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::errorF("app config is not a json object: {0}", source);
        return;
    }
    for (const Key& key : kKeys) {
        const auto it = doc.find(key.name);
        if (it == doc.end()) continue;
        if (!it->is_string()) {
            Log::errorF("app config key {0} is not a text: {1}", key.name, source);
            continue;
        }
        config.*key.field = it->get<std::string>();
    }
}

// A base is joined with "/path?query" later, so it may not carry a query or fragment of its
// own; a trailing "/" is dropped so the join gives one slash.
std::string checkedBase(std::string base, std::string_view what, std::string_view source) {
    if (base.empty()) return base;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::optional<std::string> why = httpAddressRefusal(base);
    if (!why && base.find_first_of("?#") != std::string::npos) why = "a base with a query or fragment";
    if (why) {
        Log::errorF("bad {0} from {1}: {2}", what, source, *why);
        return {};
    }
    return base;
}

struct Base {
    std::string value;
    std::string source;
};

// The option is applied after the environment, so it wins; value and source are replaced together
// so that an error line names the right place.
void applyOverrides(Base& base, const char* envName, const std::optional<std::string>& option,
                    std::string_view optionName) {
    if (const char* env = std::getenv(envName)) base = {env, envName};
    if (option) base = {*option, std::string(optionName)};
}

// Percent-encodes each byte outside the unreserved URL characters: '/' is 0x2F, so its halves 2
// and 15 give %2F.
std::string escapeSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

}  // namespace

std::string AppConfig::storePageUrl() const {
    return "market://details?id=" + appId;
}

AppConfigArgs parseAppConfigArgs(const std::vector<std::string>& args) {
    AppConfigArgs out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<std::string>* target = nullptr;
        std::optional<std::string> file;
        // Without '=' the name is the whole argument; otherwise the cut is at the first one, so
        // --app-config=a=b yields the value a=b.
        std::string name = a.substr(0, a.find('='));
        if (name == "--app-config") {
            target = &file;
        } else if (name == "--content-base-url") {
            target = &out.options.contentBaseUrl;
        } else if (name == "--backend-base-url") {
            target = &out.options.backendBaseUrl;
        } else {
            out.rest.push_back(a);
            continue;
        }
        // Equal lengths mean there was no '='. An option ending in '=' therefore gets an empty
        // value and does not take the next argument.
        if (name.size() < a.size()) {
            *target = a.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            *target = args[++i];
        } else {
            if (!out.error) out.error = name + " needs a value";
            continue;
        }
        if (target == &file) out.options.configFile = std::filesystem::path(*file);
    }
    return out;
}

AppConfig loadAppConfig(const Resources& packed, FileOps& files, const AppConfigOptions& options) {
    AppConfig config;
    // When the named file fails to load, the packed one is not tried instead.
    if (options.configFile) {
        // Cleared so that an errno left by an earlier call is not taken for the reason of this
        // failure.
        errno = 0;
        const std::optional<std::string> text = files.readWhole(*options.configFile, kMaxAppConfigBytes);
        if (text) {
            readJson(config, *text, "--app-config");
        } else {
            Log::error("app config not readable: --app-config " + options.configFile->string() + ": " +
                       systemReason());
        }
    } else if (const std::optional<std::string> text = packed.readText(kAppConfigResource)) {
        readJson(config, *text, kAppConfigResource);
    }

    Base content{config.contentBaseUrl, std::string(kAppConfigResource)};
    Base backend{config.backendBaseUrl, std::string(kAppConfigResource)};
    if (options.configFile) content.source = backend.source = "--app-config";
    applyOverrides(content, "VARNHOLT_CONTENT_BASE_URL", options.contentBaseUrl, "--content-base-url");
    applyOverrides(backend, "VARNHOLT_BACKEND_BASE_URL", options.backendBaseUrl, "--backend-base-url");
    // Only the winning value is checked, so a bad option gives an empty base and does not fall
    // back to a good environment value.
    config.contentBaseUrl = checkedBase(content.value, "content base url", content.source);
    config.backendBaseUrl = checkedBase(backend.value, "backend base url", backend.source);
    return config;
}

std::string remoteConfigUrl(const AppConfig& config, int64_t ticks) {
    if (config.contentBaseUrl.empty()) return {};
    return config.contentBaseUrl + "/config/config.json?timestamp=" + std::to_string(ticks);
}

// Escaping keeps the version inside one path segment: "1.2 b" asks for data_1.2%20b.xml.
std::string designDataUrl(const AppConfig& config, std::string_view appVersion, int64_t ticks) {
    if (config.contentBaseUrl.empty()) return {};
    return config.contentBaseUrl + "/config/data_" + escapeSegment(appVersion) +
           ".xml?timestamp=" + std::to_string(ticks);
}

}  // namespace vh
