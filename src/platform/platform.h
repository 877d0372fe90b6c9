#pragma once
// The device services the game reads, in one replaceable set. The game reaches time,
// randomness, settings, packed content and error reports only through here, so tests and
// benchmarks install a manual clock, a seeded random source and a temporary data folder.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/address_opener.h"
#include "platform/analytics.h"
#include "platform/app_config.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/device_identity.h"
#include "platform/error_reporter.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/settings_store.h"
#include "platform/vibration.h"

namespace vh {

// The shell's constants.
struct Settings {
    // The design-data version that downloaded design documents must carry in their marker.
    static constexpr int CONFIG_VERSION = 3;
    // Tolerances of the building panel's balance warnings: buildings, batteries, ships.
    static constexpr float BUILDING_WARNING_RATE = 0.25f;
    static constexpr float BUILDING_BATTERY_WARNING_RATE = 0.5f;
    static constexpr float BUILDING_SHIP_WARNING_RATE = 0.5f;
    // The game's own server (analytics, log upload): a setting of the app configuration, never
    // built in; empty until the shell has loaded the configuration.
    static std::string SERVER_PROD();
    static std::string SERVER() { return SERVER_PROD(); }
    // The release value of a value that a debug build may set otherwise.
    template <typename T>
    static T GET_VALUE(T main, T /*debug*/) {
        return main;
    }
};

class Platform {
  public:
    Platform& operator=(const Platform&) = delete;

    Clock& clock() { return *clock_; }
    Random& random() { return *random_; }
    SettingsStore& settings() { return *settings_; }
    const Resources& resources() const { return *resources_; }
    AppInfo& app() { return app_; }
    ErrorReporter& errors() { return *errors_; }
    FileOps& files() { return *files_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The analytics channels; empty until the shell (or a test) registers some.
    AnalyticsChannels& analytics() { return analytics_; }
    // Opens web and mail addresses after checking them; a recording one in tests.
    AddressOpener& opener() { return *opener_; }
    // The device's vibration; a recording one in tests.
    Vibrator& vibrator() { return *vibrator_; }
    // Requests to the game's servers; the engine pumps it once per frame.
    HttpClient& http() { return *http_; }
    // Empty (no servers) until the shell loads it.
    const AppConfig& appConfig() const { return appConfig_; }
    // Empty until the shell loads it from the settings store.
    const DeviceIdentity& device() const { return device_; }

    // Each setter keeps the object it is given alive as long as the platform uses it.
    void setClock(std::shared_ptr<Clock> c) { clock_ = std::move(c); }
    void setRandom(std::shared_ptr<Random> r) { random_ = std::move(r); }
    void setSettings(std::shared_ptr<SettingsStore> s) { settings_ = std::move(s); }
    void setResources(std::shared_ptr<Resources> r) { resources_ = std::move(r); }
    void setErrors(std::shared_ptr<ErrorReporter> e) { errors_ = std::move(e); }
    void setFiles(std::shared_ptr<FileOps> f) { files_ = std::move(f); }
    void setDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }
    void setOpener(std::shared_ptr<AddressOpener> o) { opener_ = std::move(o); }
    void setVibrator(std::shared_ptr<Vibrator> v) { vibrator_ = std::move(v); }
    void setAppConfig(AppConfig c) { appConfig_ = std::move(c); }
    void setDevice(DeviceIdentity d) { device_ = std::move(d); }

    // Real clock, settings file in the data folder, packed content from the assets folder.
    static std::unique_ptr<Platform> makeDefault(const std::filesystem::path& dataDir,
                                                 const std::filesystem::path& assetsDir);
    // Everything in memory or under a scratch folder; settings are not backed by a file.
    static std::unique_ptr<Platform> makeForTests(const std::filesystem::path& assetsDir);

    Platform() = default;
    ~Platform();

  private:
    // A scratch data folder this platform made (tests) and removes with itself.
    std::filesystem::path ownedDataDir_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Random> random_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<Resources> resources_;
    std::shared_ptr<ErrorReporter> errors_;
    std::shared_ptr<FileOps> files_;
    std::shared_ptr<AddressOpener> opener_;
    std::shared_ptr<Vibrator> vibrator_ = std::make_shared<Vibrator>();
    std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
    AppConfig appConfig_;
    DeviceIdentity device_;
    AppInfo app_;
    AnalyticsChannels analytics_;
    std::filesystem::path dataDir_;
};

// The installed platform. Before anything was installed it is a test platform over the assets
// folder given by the build.
Platform& platform();
// Installs p and returns the previous one.
std::unique_ptr<Platform> installPlatform(std::unique_ptr<Platform> p);

// Installs a test platform for its lifetime and restores the previous one afterwards.
class ScopedPlatform {
  public:
    explicit ScopedPlatform(std::unique_ptr<Platform> p) : previous_(installPlatform(std::move(p))) {}
    ScopedPlatform();
    ~ScopedPlatform() { installPlatform(std::move(previous_)); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    std::unique_ptr<Platform> previous_;
};

// The assets folder the build was configured with (VARNHOLT_ASSETS_DIR overrides it at run time).
std::filesystem::path defaultAssetsDir();

}  // namespace vh
