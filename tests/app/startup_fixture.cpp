/*
 * Drives a whole game in a test by hand-stepped time: a frame runs the engine, then moves the UTC
 * and real clocks by the same amount. The platform, its settings file and the analytics recorder
 * are rebuilt for each simulated process, while the data folder lives as long as the fixture. A
 * game has to be started before frames are run.
 */
#include "startup_fixture.h"

#include "app/startup_hooks.h"
#include "engine/backend.h"
#include "model/contexts.h"
#include "platform/ads.h"
#include "platform/destroy_list.h"
#include "platform/log_tracer.h"
#include "presentation/global.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "values/split_tests.h"

namespace vh::test {

StartupFixture::StartupFixture() : log(false, LogLevel::Info) {
    setRealTimeSource([this] { return realSeconds; });
    installPlatform();
    resetProcess();
}

StartupFixture::~StartupFixture() {
    // The game goes while its platform still stands; the time source goes last, since its lambda
    // reads this fixture.
    game.reset();
    resetProcess();
    setRealTimeSource(nullptr);
}

void StartupFixture::installPlatform() {
    scoped.reset();
    auto p = Platform::makeForTests(defaultAssetsDir());
    p->setDataDir(dataDir.path());
    p->setSettings(std::make_shared<SettingsStore>(dataDir / "settings.json", realFileOps()));
    // Points into the platform that scoped takes over below, so each install must set it again; a
    // clock of another type leaves it null, which frame() allows for.
    utc = dynamic_cast<ManualClock*>(&p->clock());
    analytics = std::make_shared<RecordingAnalytics>();
    p->analytics().add(analytics);
    scoped.emplace(std::move(p));
}

void StartupFixture::resetProcess() {
    GameApp::forgetProcessForTesting();
    Dev::LogTracer::captureLog = true;
    Dev::LogTracer::clearForTesting();
}

void StartupFixture::freshProcess() {
    game.reset();
    resetProcess();
    installPlatform();
    log.clear();
}

void StartupFixture::newProcess(BackendKind kind, GameRuntime::Options options) {
    freshProcess();
    start(kind, std::move(options));
}

void StartupFixture::start(BackendKind kind, GameRuntime::Options options) {
    game = std::make_unique<GameRuntime>(makeBackend({kind, 540, 960, "startup"}), std::move(options));
    game->start();
}

void StartupFixture::frame(double seconds) {
    game->engine.runFrame(seconds);
    // The clocks move after the engine, so code inside a frame still reads the time before the
    // step.
    if (utc != nullptr) utc->advanceSeconds(seconds);
    realSeconds += seconds;
}

void StartupFixture::advance(double seconds) {
    // The tolerance keeps a rounding remainder from running an extra, near-empty frame; 0.05 runs
    // as 0.02, 0.02 and 0.01.
    while (seconds > 1e-9) {
        const double step = seconds < kFrame ? seconds : kFrame;
        frame(step);
        seconds -= step;
    }
}

bool StartupFixture::runUntil(const std::function<bool()>& condition, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += kFrame) {
        if (condition()) return true;
        frame();
    }
    // The last frame run may have met the condition, so it is checked once more.
    return condition();
}

bool StartupFixture::onMapScreen() const {
    return States::exists() && States::Current() != nullptr && States::Current()->ToString() == "MapState";
}

size_t StartupFixture::gameAppCount() const {
    size_t n = 0;
    for (GameObject* root : game->engine.scene().roots()) {
        if (root->destroying()) continue;
        n += root->getComponents<GameApp>().size();
    }
    return n;
}

SettingsStore StartupFixture::settingsOnDisk() const {
    return SettingsStore(dataDir / "settings.json", realFileOps());
}

}  // namespace vh::test
