#pragma once
// The map window's HUD over a running level with its views: the level and its map camera (the
// map's test level), the main canvas, the HUD built and set up as the map's entry sets it up, a
// root screen standing for the map, the real store, menu and world map, and stand-ins for the
// screens other parts of the game build (build panel, erase mode, economy warning, ascension,
// level info). Taps go through the real input and event path.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <fstream>
#include "data/localization.h"
#include "ecs/scene_link.h"
#include "engine/input_events.h"
#include "engine/touch_input.h"
#include "platform/destroy_list.h"
#include "screens/hud_bars.h"
#include "screens/hud_effects.h"
#include "screens/hud_hooks.h"
#include "screens/layout_helpers.h"
#include "screens/map_hud.h"
#include "screens/menu_window.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/tasks.h"
#include "screens/tutorial_overlay.h"
#include "screens/world_map.h"
#include "simulation/save/save_store.h"
#include "support/map_level.h"
#include "ui/canvas.h"
#include "ui/find.h"

namespace vh::test {

class HudRootUI : public StateUI {};
class HudMapState : public GameState<HudRootUI> {};
// The screens of other parts, each a plain state.
class StandInUI : public StateUI {};
class BuildPanelStandIn : public GameState<StandInUI> {};
class EraseStandIn : public GameState<StandInUI> {};
class WarningStandIn : public GameState<StandInUI> {};
class AscensionStandIn : public GameState<StandInUI> {};
class LevelInfoStandIn : public GameState<StandInUI> {};

class HudFixture {
  public:
    explicit HudFixture(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : m(kind, width, height) {
        SaveStore::resetForTesting();
        Localization::loadTable();
        Localization::setLanguage("en");
    }
    ~HudFixture() {
        driver.reset();
        if (hud) hud->Deinit();
        HudHooks::reset();
        DestroyList::destroy();
        States::reset();
        SafeZoneAnchor3::clear();
        SceneTransition::reset();
        ecs::SceneLinks::shared().UnlinkAll();
        SaveStore::resetForTesting();
    }

    // Boots the level, builds the HUD and enters the map as its entry does.
    void bootNewGame(const std::string& levelId = {}) {
        m.onEntered = [this] { build(); };
        m.bootNewGame(levelId);
        entered();
    }
    void bootFromRecord(std::shared_ptr<PlayerSave> save) {
        m.onEntered = [this] { build(); };
        m.bootFromRecord(std::move(save));
        entered();
    }

  private:
    void build() {
        canvas = SceneSetup::create(m.engine)->canvas();
        m.engine.scene().create("HudUI")->addComponent<HudRootUI>();
        m.engine.scene().create("StandInUI")->addComponent<StandInUI>();
        m.engine.scene().create("StoreUI")->addComponent<StoreUI>();
        m.engine.scene().create("MenuUI")->addComponent<MenuUI>(m.engine);
        m.engine.scene().create("WorldUI")->addComponent<WorldUI>();
        States& s = States::Instance();
        s.AddState(std::make_unique<HudMapState>());
        s.AddState(std::make_unique<BuildPanelStandIn>());
        s.AddState(std::make_unique<EraseStandIn>());
        s.AddState(std::make_unique<WarningStandIn>());
        s.AddState(std::make_unique<AscensionStandIn>());
        s.AddState(std::make_unique<LevelInfoStandIn>());
        HudHooks& hooks = HudHooks::current();
        hooks.buildPanel = [] { return States::State<BuildPanelStandIn>(); };
        hooks.initBuildPanel = [this] { ++buildPanelInits; };
        hooks.eraseMode = [] { return States::State<EraseStandIn>(); };
        hooks.economyWarning = [] { return States::State<WarningStandIn>(); };
        hooks.ascension = [] { return States::State<AscensionStandIn>(); };
        hooks.levelInfo = [] { return States::State<LevelInfoStandIn>(); };
        hud = MapHud::create(m.engine, &canvas->gameObject());
        hud->init1(m.level.logic(), m.level.contexts());
    }
    void entered() {
        hud->Show();
        SafeZoneAnchor3::UpdateInstances();
        States::Instance().StartFrom("HudMapState");
        frame();
    }

  public:
    // The tutorial as the map's entry makes it.
    void startDriver() {
        driver = std::make_unique<TutorialDriver>(m.engine, m.level.logic(), *hud->tutorialOverlay.get(),
                                                  m.ui, m.camera);
    }

    void frame(double dt = 0.02) { m.frame(dt); }
    void run(double seconds, double dt = 0.02) {
        for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
    }
    // One simulation step and a frame to show it.
    void step(int count = 1) {
        MapLogic& logic = m.level.logic();
        for (int i = 0; i < count; ++i) {
            // The level's clock may stand a step behind its last tick; then one more moves it.
            const double before = logic.lastTickTime();
            m.level.step();
            if (logic.lastTickTime() == before) m.level.step();
        }
        frame();
    }
    bool tap(std::string_view path) {
        Canvas::updateAll(m.engine.scene());
        return synthetic::tapWidget(m.engine, path);
    }
    // A press and release at a screen point (target pixels).
    void tapAt(Vec2 p) {
        synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y);
        frame();
        synthetic::mouseButtonUp(MouseButton::Left, p.x, p.y);
        frame();
    }
    std::string current() const {
        FSMState* s = States::Current();
        return s ? std::string(typeid(*s).name()) : std::string();
    }
    template <typename S>
    bool isCurrent() const {
        return static_cast<FSMState*>(States::Current()) == States::State<S>();
    }
    std::optional<std::filesystem::path> screenshot(const std::string& name) {
        m.engine.runFrame(0);
        std::optional<std::vector<uint8_t>> png = m.engine.backend().screenshotPng();
        if (!png) return std::nullopt;
        const std::filesystem::path dir = std::filesystem::current_path() / "png";
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / (name + ".png");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        return file;
    }

    SharedTopUI& top() { return *hud->TopUI.get(); }
    SharedBottomUI& bottom() { return *hud->bottomUI.get(); }
    Tasks& tasks() { return *hud->tasks.get(); }
    SellButton2& sell() { return *top().sellButton2.get(); }
    Contexts& contexts() { return m.level.contexts(); }

    MapLevel m;
    Canvas* canvas = nullptr;
    MapHud* hud = nullptr;
    std::unique_ptr<TutorialDriver> driver;
    int buildPanelInits = 0;
};

}  // namespace vh::test
