#pragma once
// Who the device is, as analytics messages, log uploads and the support mail name it. On the
// desktop nothing of the machine itself goes out: the id is a random install id, the model and
// name are fixed texts (never the host name), and the system is its kernel name and release.
#include <string>

namespace vh {

struct AppInfo;
class SettingsStore;

// The settings key of the install id.
inline constexpr const char* kDeviceIdKey = "DEVICE_ID";

struct DeviceIdentity {
    std::string installId;  // 32 lower-case hex digits
    std::string model = "desktop";
    std::string name = "PC";
    std::string operatingSystem;  // "Linux 6.1.0-13-amd64"
    std::string appVersion;
    std::string appId;

    // The stored install id, or a new one (128 bits of the system's random source) that is
    // stored and saved at once. A stored text that is not such an id is replaced, with a warning.
    static DeviceIdentity load(SettingsStore& settings, const AppInfo& app, const std::string& appId);
};

// The kernel's name and release from uname, "unknown" when it cannot tell.
std::string operatingSystemText();

// 128 random bits from the system's random source as 32 hex digits; empty when the source fails.
std::string newInstallId();

}  // namespace vh
