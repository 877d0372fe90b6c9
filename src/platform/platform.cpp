#include "platform/platform.h"

#include <cstdlib>

#ifndef VARNHOLT_ASSETS_DIR
#define VARNHOLT_ASSETS_DIR "assets"
#endif

namespace vh {
namespace {
std::unique_ptr<Platform>& current() {
    static std::unique_ptr<Platform> p;
    return p;
}
}  // namespace

std::string Settings::SERVER_PROD() {
    return platform().appConfig().backendBaseUrl;
}

std::filesystem::path defaultAssetsDir() {
    // A set, non-empty environment variable wins over the macro of the same name, which is fixed
    // at build time.
    if (const char* env = std::getenv("VARNHOLT_ASSETS_DIR"); env && *env) return env;
    return VARNHOLT_ASSETS_DIR;
}

std::unique_ptr<Platform> Platform::makeDefault(const std::filesystem::path& dataDir,
                                                const std::filesystem::path& assetsDir) {
    auto p = std::make_unique<Platform>();
    // The deleter does nothing because realFileOps() hands out an object that this pointer does
    // not own.
    p->files_ = std::shared_ptr<FileOps>(&realFileOps(), [](FileOps*) {});
    p->clock_ = std::make_shared<SystemClock>();
    // Reads the clock for its seed, so clock_ must be set first; likewise settings_ below
    // dereferences files_.
    p->random_ = std::make_shared<SeededRandom>(static_cast<uint64_t>(p->clock_->utcTicks()));
    p->settings_ = std::make_shared<SettingsStore>(dataDir / "settings.json", *p->files_);
    p->resources_ = std::make_shared<Resources>(assetsDir);
    p->errors_ = std::make_shared<RecordingErrorReporter>();
    p->opener_ = std::make_shared<AddressOpener>();  // the engine hands in the system's way
    p->app_ = AppInfo::fromEnvironment();
    p->dataDir_ = dataDir;
    return p;
}

std::unique_ptr<Platform> Platform::makeForTests(const std::filesystem::path& assetsDir) {
    auto p = std::make_unique<Platform>();
    p->files_ = std::shared_ptr<FileOps>(&realFileOps(), [](FileOps*) {});
    p->clock_ = std::make_shared<ManualClock>();
    // A fixed seed gives each test platform the same random sequence.
    p->random_ = std::make_shared<SeededRandom>(12345);
    p->settings_ = std::make_shared<SettingsStore>();
    p->resources_ = std::make_shared<Resources>(assetsDir);
    p->errors_ = std::make_shared<RecordingErrorReporter>();
    p->opener_ = std::make_shared<RecordingAddressOpener>();
    p->vibrator_ = std::make_shared<RecordingVibrator>();
    p->app_.version = "test";
    p->app_.systemLanguage = "English";
    p->app_.decimalSeparator = ".";
    // Its own folder: test processes run side by side and must never share a save file.
    p->ownedDataDir_ = p->dataDir_ = makeTempFolder("varnholt-test-");
    return p;
}

Platform::~Platform() {
    // Only makeForTests sets this path, so a folder passed to makeDefault is left alone.
    if (ownedDataDir_.empty()) return;
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(ownedDataDir_, ec);
}

Platform& platform() {
    auto& p = current();
    if (!p) p = Platform::makeForTests(defaultAssetsDir());
    return *p;
}

// The caller receives the previous platform; dropping it destroys it, along with its temporary
// folder if it has one. After installing null, the next platform() call makes a new test platform.
std::unique_ptr<Platform> installPlatform(std::unique_ptr<Platform> p) {
    auto previous = std::move(current());
    current() = std::move(p);
    return previous;
}

ScopedPlatform::ScopedPlatform() : ScopedPlatform(Platform::makeForTests(defaultAssetsDir())) {}

}  // namespace vh
