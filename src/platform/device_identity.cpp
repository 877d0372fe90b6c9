/*
 * Puts together the device's identity from uname, the app's version and an install id kept in the
 * settings. load reuses a stored id only if it passes the format check; otherwise newInstallId
 * draws one, and load stores and saves it before returning, so that later starts find the same id.
 */
#include "platform/device_identity.h"

#include <sys/random.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/app_info.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace vh {
namespace {

// Upper-case digits fail, as newInstallId writes lower case only.
bool isInstallId(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string newInstallId() {
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may be interrupted by a signal or give fewer bytes than asked, so the loop
        // goes on from got until all 16 are there.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (uint8_t b : bytes) {
        // High half first: byte 0xAF becomes "af".
        id.push_back(kHex[b >> 4]);
        id.push_back(kHex[b & 15]);
    }
    return id;
}

std::string operatingSystemText() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

DeviceIdentity DeviceIdentity::load(SettingsStore& settings, const AppInfo& app, const std::string& appId) {
    DeviceIdentity d;
    d.operatingSystem = operatingSystemText();
    d.appVersion = app.version;
    d.appId = appId;
    if (settings.HasKey(kDeviceIdKey)) {
        d.installId = settings.GetString(kDeviceIdKey);
        if (isInstallId(d.installId)) return d;
        Log::warning("stored device id is not an install id; a new one is made");
    }
    d.installId = newInstallId();
    if (d.installId.empty()) {
        // Nothing is stored, so the next start tries again.
        Log::error("no random source for the device id");
        return d;
    }
    settings.SetString(kDeviceIdKey, d.installId);
    settings.Save();
    return d;
}

}  // namespace vh
