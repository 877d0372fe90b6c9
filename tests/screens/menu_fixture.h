#pragma once
// The settings menu and the rate dialog in the screen harness: a root screen standing for the map,
// both UIs, the sound service on a recording device, and the recorders of the installed platform
// (which a level, when a test starts one, replaces with its own).
#include <memory>
#include <optional>
#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "engine/input_events.h"
#include "platform/audio_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/sound_manager.h"
#include "screens/menu_hooks.h"
#include "screens/menu_window.h"
#include "screens/rate_game_window.h"
#include "screens/states.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "ui/find.h"

namespace vh::test {

class RootUI : public StateUI {};
// Stands for the map screen at the bottom of the stack.
class MapState : public GameState<RootUI> {};

class MenuFixture {
  public:
    explicit MenuFixture(BackendKind kind = BackendKind::Null, int width = 540, int height = 960,
                         bool withLevel = false)
        : h(kind, width, height) {
        if (withLevel) {
            level.emplace();
            level->bootNewGame();
        } else if (!StaticDatabase::init().ok) {
            ADD_FAILURE() << "design data did not load";
        }
        // After the level's own capture, so that this one sees every line.
        capture = std::make_unique<LogCapture>();
        analytics = std::make_shared<RecordingAnalytics>();
        platform().analytics().add(analytics);
        presentation::SoundManager2::attach(h.engine, audio);
        presentation::SoundManager2::init();
        MenuHooks::reset();
        build();
    }
    ~MenuFixture() {
        MenuHooks::reset();
        presentation::SoundManager2::detach();
        DesignData::publish(published_);
    }
    MenuFixture(const MenuFixture&) = delete;
    MenuFixture& operator=(const MenuFixture&) = delete;

    // The scene's screens as the game builds them, the stack started from the map.
    void build() {
        h.addUI<RootUI>("MapUI");
        menu = h.addUI<MenuUI>("MenuUI", h.engine);
        rate = h.addUI<RateGameUI>("RateGameUI", h.engine);
        States::Instance().AddState(std::make_unique<MapState>());
        States::Instance().StartFrom("MapState");
        h.frame();
    }
    // What a full reload does to the screens: the scene's UIs and the stack go, and are made again
    // with the language the settings store holds.
    void rebuild() {
        for (const char* name : {"MapUI", "MenuUI", "RateGameUI"}) {
            if (GameObject* o = h.engine.scene().find(name)) h.engine.scene().destroyNow(o);
        }
        States::reset();
        Localization::setLanguage(Localization::resolveLanguage(platform().settings(), platform().app()));
        build();
    }

    void openMenu() {
        States::Push<MenuState>();
        h.frame();
    }

    // A tap at the centre of that object, through the event path.
    void tapObject(const GameObject& o) {
        Canvas::updateAll(h.engine.scene());
        const Vec2 at = widgetScreenCentre(h.engine, o);
        synthetic::pointerDown(at.x, at.y);
        h.frame();
        synthetic::pointerUp(at.x, at.y);
        h.frame();
    }

    MenuWindow& menuWindow() { return *menu->window; }
    RateGameWindow& rateWindow() { return *rate->window; }
    const std::vector<std::string>& opened() {
        return dynamic_cast<RecordingAddressOpener&>(platform().opener()).opened();
    }
    void clearOpened() { dynamic_cast<RecordingAddressOpener&>(platform().opener()).clear(); }
    size_t vibrations() { return dynamic_cast<RecordingVibrator&>(platform().vibrator()).count(); }

    ScreenHarness h;
    std::optional<SavedLevel> level;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<RecordingAudioBackend> audio = std::make_shared<RecordingAudioBackend>();
    std::unique_ptr<LogCapture> capture;
    LogCapture& log() { return *capture; }
    MenuUI* menu = nullptr;
    RateGameUI* rate = nullptr;

  private:
    std::shared_ptr<DesignData> published_ = DesignData::currentShared();
};

}  // namespace vh::test
