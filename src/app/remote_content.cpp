#include "app/remote_content.h"

#include <climits>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/http_await.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "screens/overlays.h"
#include "values/utils.h"

namespace vh {

namespace {

using nlohmann::json;

PlatformConfig platformRecord(const json& doc, const char* key) {
    PlatformConfig record;
    const auto it = doc.find(key);
    if (it == doc.end()) return record;
    if (!it->is_object()) throw std::runtime_error(std::string(key) + " is not an object");
    if (const auto v = it->find("interstitial"); v != it->end()) {
        // A whole number of seconds in the int range; a float is not converted (out of range it
        // would be undefined), nor is anything else.
        if (!v->is_number_integer() ||
            (v->is_number_unsigned() ? v->get<uint64_t>() > INT_MAX
                                     : v->get<int64_t>() < INT_MIN || v->get<int64_t>() > INT_MAX))
            throw std::runtime_error(std::string(key) + ".interstitial is not a whole number in range");
        record.interstitial = v->get<int>();
    }
    if (const auto v = it->find("min_version"); v != it->end()) record.min_version = v->get<std::string>();
    return record;
}

// The reply may carry its headers on top of a document at the cap; the document's own size is
// checked by the trial load.
constexpr size_t kDesignReplyHeadroom = size_t{64} << 10;

}  // namespace

RemoteConfig RemoteConfig::parse(std::string_view text) {
    const json doc = json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the document is not an object");
    RemoteConfig config;
    config.main = platformRecord(doc, "main");
    config.other = platformRecord(doc, "other");
    return config;
}

RoutineHandle RemoteContent::loadRemoteConfig(GameObject& host, PlatformConfig& platformConfig) {
    return host.startRoutine(asyncLoadRemoteConfig2(&platformConfig));
}

Routine RemoteContent::asyncLoadRemoteConfig2(PlatformConfig* platformConfig) {
    Log::info("asyncLoadRemoteConfig");
    HttpRequest request =
        HttpRequest::get(remoteConfigUrl(platform().appConfig(), platform().clock().localTicks()));
    request.maxBytes = kMaxConfigBytes;
    const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
    if (!result.ok()) {
        Log::infoF("asyncLoadRemoteConfig - error: {0}, {1}", result.kindName(), result.error);
        co_return;
    }
    Log::info("remote config: " + result.body);
    try {
        const RemoteConfig config = RemoteConfig::parse(result.body);
        // A record whose version cannot be compared is not taken.
        const int minVersion = Utils::parseVersion(config.main.min_version);
        *platformConfig = config.main;
        if (Utils::parseVersion(platform().app().version) < minVersion) UpdateGameSimpleUI::Show();
    } catch (const std::exception& e) {
        Log::error(std::string("can't parse config ") + e.what());
    }
}

RoutineHandle RemoteContent::loadRemoteData(GameObject& host) {
    return host.startRoutine(asyncLoadRemoteData());
}

Routine RemoteContent::asyncLoadRemoteData() {
    const std::string version = platform().app().version;
    Log::info("asyncLoadRemoteData " + version);
    HttpRequest request =
        HttpRequest::get(designDataUrl(platform().appConfig(), version, platform().clock().localTicks()));
    request.maxBytes = StaticDatabase::kMaxDocumentBytes + kDesignReplyHeadroom;
    const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
    if (!result.ok()) {
        Log::infoF("asyncLoadRemoteData - error: {0}, {1}", result.kindName(), result.error);
        co_return;
    }
    storeRemoteData(result.body);
}

StaticDatabase::ReplaceResult RemoteContent::storeRemoteData(std::string_view body) {
    using Outcome = StaticDatabase::ReplaceOutcome;
    StaticDatabase::ReplaceResult result;
    try {
        result = StaticDatabase::replaceData(body);
    } catch (const std::exception& e) {
        // Nothing was stored; a fault of the trial load must not end the frame.
        Log::error(std::string("remote data dropped: ") + e.what());
        return {Outcome::FailedLoad, -1, e.what()};
    }
    switch (result.outcome) {
        case Outcome::Stored:
            // The trial load has written "replaceData".
            break;
        case Outcome::NoMarker:
            Log::warning("remote data dropped: no version marker");
            break;
        case Outcome::InvalidMarker:
            Log::warning("remote data dropped: the version marker is not a number");
            break;
        case Outcome::WrongVersion:
            Log::warningF("remote data dropped: version {0}, needs {1}", result.version,
                          Settings::CONFIG_VERSION);
            break;
        case Outcome::FailedLoad:
            // The trial load has written its error line.
            break;
    }
    return result;
}

}  // namespace vh
