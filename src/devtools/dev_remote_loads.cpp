// The developer panel's downloads: a design document, a localisation table and a save record.
#include <algorithm>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "devtools/dev_panel.h"
#include "engine/http_await.h"
#include "platform/app_config.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"

namespace vh {

// Casts the number back to the enum that coroLoadConfig cast from. Only WrongVersion prints
// version: with 2 it gives "loaded config has incompatible version '2', but required '3'".
// FailedLoad breaks out to the last return, as does a number that matches no case, and only there
// is error used.
std::string DevPanelController::configError(int outcome, int version, const std::string& error) {
    using Outcome = StaticDatabase::ReplaceOutcome;
    switch (static_cast<Outcome>(outcome)) {
        case Outcome::Stored:
            return "";
        case Outcome::WrongVersion:
            return "loaded config has incompatible version '" + std::to_string(version) +
                   "', but required '3'";
        case Outcome::NoMarker:
            return "loaded config has no version marker";
        case Outcome::InvalidMarker:
            return "loaded config has an invalid version marker";
        case Outcome::FailedLoad:
            break;
    }
    return "loaded config did not load: " + error;
}

// The address is taken by value so that the coroutine frame holds its own copy while the download
// is awaited. A failure at any stage ends in a status text.
Routine DevPanelController::coroLoadConfig(std::string url) {
    Log::info("coroLoadConfig " + url);
    if (url.empty()) {
        setStatus("config load error no developer config address in the design data");
        co_return;
    }
    HttpRequest request = HttpRequest::get(url);
    request.maxBytes = kMaxDownloadBytes;
    const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
    if (!result.ok()) {
        setStatus("config load error " + result.error);
        co_return;
    }
    StaticDatabase::ReplaceResult replaced;
    // An exception becomes a FailedLoad result, so thrown and returned failures share the report
    // at the end. The -1 is a filler, as configError does not print the version for that outcome.
    try {
        replaced = StaticDatabase::replaceData(result.body);
    } catch (const std::exception& e) {
        replaced = {StaticDatabase::ReplaceOutcome::FailedLoad, -1, e.what()};
    }
    if (replaced.outcome == StaticDatabase::ReplaceOutcome::Stored) {
        Shell::fullReload();
        co_return;
    }
    const std::string error =
        configError(static_cast<int>(replaced.outcome), replaced.version, replaced.error);
    Log::error(error);
    setStatus(error);
}

Routine DevPanelController::coroLoadLocalizaion() {
    // A config that is not loaded counts as an empty address, so both cases end in the same status
    // text.
    const std::string url = GGlobal::config != nullptr ? GGlobal::config->devLocalizationUrl : std::string();
    if (url.empty()) {
        setStatus("localization load error no developer localization address in the design data");
        co_return;
    }
    HttpRequest request = HttpRequest::get(url);
    request.maxBytes = kMaxDownloadBytes;
    const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
    if (!result.ok()) {
        setStatus("localization load error " + result.error);
        co_return;
    }
    // Read into a scratch table first, as the start-up will read it: a table that does not load is
    // not stored, and the game keeps the texts it has (the published table stays as it is).
    try {
        GDLoader scratch;
        scratch.load(result.body);
        // A body can load without throwing and still hold no rows; storing it would replace the
        // texts with an empty table.
        if (scratch.listGDItem().empty()) {
            setStatus("localization load error the table has no rows");
            co_return;
        }
    } catch (const std::exception& e) {
        const std::string error = std::string("localization load error ") + e.what();
        Log::error(error);
        setStatus(error);
        co_return;
    }
    // The downloaded text itself is stored, not the scratch table, which is already gone here. It
    // has to be set and saved before the reload, which is meant to pick it up.
    platform().settings().SetString(Localization::overrideKey(), result.body);
    platform().settings().Save();
    Shell::fullReload();
}

// The checks run from cheap to costly, and the save store is touched only after the last of them.
// Both parameters are taken by value and live in the coroutine frame, so fail's reference to
// onError stays valid across the await.
Routine DevPanelController::coroLoadSave(std::string id, std::function<void(const std::string&)> onError) {
    // Only reports: it cannot end the coroutine, so each call needs its own co_return. An empty
    // onError is allowed, and the reason is then just logged.
    auto fail = [&onError](const std::string& why) {
        Log::warning("load save from server: " + why);
        if (onError) onError(why);
    };
    // The id becomes part of the request's path, so only 1 to 18 ASCII digits pass: "007" does,
    // "-5", "12a" and "" do not. Eighteen digits also stay within a signed 64-bit number.
    const bool digits = !id.empty() && id.size() <= 18 &&
                        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        fail("the log id is not a number: " + id);
        co_return;
    }
    const std::string base = platform().appConfig().backendBaseUrl;
    if (base.empty()) {
        fail("no log server configured");
        co_return;
    }
    HttpRequest request = HttpRequest::get(base + "/log/" + id);
    request.maxBytes = kMaxDownloadBytes;
    const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
    if (!result.ok()) {
        fail(result.error);
        co_return;
    }
    // Only a whole current record replaces the save file: its parts must all be there, not
    // filled in with defaults.
    const nlohmann::json json = nlohmann::json::parse(result.body, nullptr, false);
    // The parse above does not throw: a body that is not JSON becomes a discarded value, fails
    // is_object() and is reported as having no shared part. The order of the tests matters, since
    // operator[] on a const object must not be given a missing key.
    for (const char* part : {"shared", "economic", "map"}) {
        if (!json.is_object() || !json.contains(part) || !json[part].is_object()) {
            fail(std::string("not a save: no ") + part + " part");
            co_return;
        }
    }
    std::string error;
    const std::shared_ptr<PlayerSave> save = PlayerSave::FromJson(result.body, GGlobal::config, &error);
    if (save == nullptr) {
        fail("not a save: " + error);
        co_return;
    }
    // Only an exact match passes; an older and a newer record are both refused.
    if (save->version != PlayerSave::SAVE_VERSION) {
        fail("the save has version " + std::to_string(save->version));
        co_return;
    }
    // Writing can fail by returning false or by throwing; both leave before the reload.
    try {
        if (!SaveStore::SetPlayerSave(save)) {
            fail("the save file could not be written");
            co_return;
        }
    } catch (const std::exception& e) {
        fail(e.what());
        co_return;
    }
    Shell::fullReload();
}

}  // namespace vh
