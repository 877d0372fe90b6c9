#include "support/screen_harness.h"

#include <algorithm>
#include <fstream>

#include "data/localization.h"
#include "engine/input_events.h"
#include "platform/ads.h"
#include "platform/destroy_list.h"
#include "presentation/presentation_templates.h"
#include "screens/layout_helpers.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "ui/find.h"

namespace vh::test {

namespace {
std::unique_ptr<Platform> testPlatform(const std::filesystem::path& dataDir) {
    auto p = Platform::makeForTests(defaultAssetsDir());
    p->setDataDir(dataDir);
    return p;
}
}  // namespace

ScreenHarness::ScreenHarness(BackendKind kind, int width, int height)
    : platform(testPlatform(dataDir.path())),
      engine(makeBackend({kind, width, height, "screens"})),
      ads(Ads::standIn()) {
    utc = dynamic_cast<ManualClock*>(&vh::platform().clock());
    opener = dynamic_cast<RecordingAddressOpener*>(&vh::platform().opener());
    analytics = std::make_shared<RecordingAnalytics>();
    vh::platform().analytics().add(analytics);
    Ads::reset();
    SaveStore::resetForTesting();
    // The packed texts, in English unless a test asks for another language.
    Localization::loadTable();
    Localization::setLanguage("en");
    tweens.install(engine);
    presentation::registerPresentationTemplates(engine);
    mainCanvas = SceneSetup::create(engine)->canvas();
}

ScreenHarness::~ScreenHarness() {
    // What a full reload forgets, so the next test starts from nothing.
    DestroyList::destroy();
    States::reset();
    SafeZoneAnchor3::clear();
    SceneTransition::reset();
    Ads::reset();
    SaveStore::resetForTesting();
}

void ScreenHarness::frame(double seconds) {
    engine.runFrame(seconds);
    if (utc) utc->advanceSeconds(seconds);
}

void ScreenHarness::advance(double seconds) {
    while (seconds > 1e-9) {
        const double step = std::min(seconds, kFrame);
        frame(step);
        seconds -= step;
    }
}

bool ScreenHarness::tap(std::string_view path) {
    Canvas::updateAll(engine.scene());
    return synthetic::tapWidget(engine, path);
}

bool ScreenHarness::press(std::string_view path) {
    Canvas::updateAll(engine.scene());
    GameObject* w = findWidget(engine.scene(), path);
    if (!w) return false;
    const Vec2 p = widgetScreenCentre(engine, *w);
    synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y);
    frame();
    pressedAt_ = p;
    return true;
}

void ScreenHarness::release() {
    if (!pressedAt_) return;
    synthetic::mouseButtonUp(MouseButton::Left, pressedAt_->x, pressedAt_->y);
    pressedAt_.reset();
    frame();
}

bool ScreenHarness::drag(std::string_view path, Vec2 delta) {
    if (!press(path)) return false;
    const Vec2 from = *pressedAt_;
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        synthetic::pointerMove(from.x + delta.x * f, from.y + delta.y * f);
        frame();
    }
    pressedAt_ = Vec2{from.x + delta.x, from.y + delta.y};
    release();
    return true;
}

bool ScreenHarness::wheel(std::string_view path, float steps) {
    Canvas::updateAll(engine.scene());
    GameObject* w = findWidget(engine.scene(), path);
    if (!w) return false;
    const Vec2 p = widgetScreenCentre(engine, *w);
    synthetic::pointerMove(p.x, p.y);
    frame();
    synthetic::wheel(steps);
    frame();
    return true;
}

FSMState* ScreenHarness::current() const {
    return States::exists() ? States::Instance().currentState() : nullptr;
}

std::string ScreenHarness::currentScreen() const {
    FSMState* s = current();
    return s ? s->ToString() : "";
}

size_t ScreenHarness::depth() const {
    return States::exists() ? States::Instance().stack().size() : 0;
}

std::optional<std::filesystem::path> ScreenHarness::screenshot(const std::string& name) {
    engine.runFrame(0);
    std::optional<std::vector<uint8_t>> png = engine.backend().screenshotPng();
    if (!png) return std::nullopt;
    const std::filesystem::path dir = std::filesystem::current_path() / "png";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return file;
}

}  // namespace vh::test
