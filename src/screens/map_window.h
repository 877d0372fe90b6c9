#pragma once
// The visible side of the map screen. MapUI is the screen's behaviour in the main scene: it
// registers the map screen, uncovers the scene when made, and shows and hides the window.
// MapWindow carries the level's world side: the level template, the map camera control with the
// collider on the layer "map" through which taps reach the map screen, and the map view, made by
// init1 on every entry and torn down by Deinit at the exit; init2 draws the ground.
//
// The head-up display (the bars, the right panels, the tutorial overlay and the effects) adds the
// rest of init1 in initHud and the rest of the teardown in deinitHud.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/touch_input.h"
#include "model/contexts.h"
#include "screens/game_state.h"
#include "values/point.h"

namespace vh {

class LevelData;
class MapHud;
class MapLogic;
class MapState;
class StaticDatabase;
class TutorialDriver;

namespace presentation {
class Map;
class MapView;
class StrategicCameraControl;
}  // namespace presentation

class MapWindow : public Component {
  public:
    static constexpr const char* kName = "MapWindow";

    // The window of the current level; none outside a map entry.
    static MapWindow* instance;

    // The level template's root and its map; the camera control and the map view of this entry.
    GameObject* mapRoot = nullptr;
    presentation::Map* map = nullptr;
    Handle<presentation::StrategicCameraControl> cameraControl;
    GameObject* pooledItemsTransform = nullptr;
    MapState* _state = nullptr;

    // Builds the window (hidden) under parent.
    static MapWindow* create(Engine& engine, GameObject* parent);

    // Sets up the window for the level whose template root is mapRoot. False (with an error
    // line) when the template has no map or no area.
    bool init1(GameObject* mapRoot, MapLogic& logic, Contexts& contexts, StaticDatabase* db);
    // Draws the ground tiles.
    void init2();
    // Ends the view and the camera's taps, then takes the level's objects away.
    void Deinit();
    // The camera's cell click: the map screen's routing.
    void OnMapClick(Point pos);

    void Show(MapState* state) { _state = state; }
    void Hide() { _state = nullptr; }

    presentation::MapView* mapView() const { return _mapView.get(); }
    MapHud* hud() const;
    TutorialDriver* tutorialDriver() const { return tutorial_.get(); }
    MapLogic* logic() const { return _logic; }

    // Given by the screen's UI: the touches the camera reads.
    TouchInput* touchInput = nullptr;

    ~MapWindow() override;

  protected:
    void onDestroy() override;

  private:
    // The head-up display's part of init1 (listeners, bars, panels, tasks, effects) and of Deinit.
    void initHud(MapLogic& logic, Contexts& contexts, StaticDatabase* db);
    void deinitHud();

    Contexts* _contexts = nullptr;
    MapLogic* _logic = nullptr;
    std::unique_ptr<presentation::MapView> _mapView;
    Handle<MapHud> hud_;
    std::unique_ptr<TutorialDriver> tutorial_;
    int clickListener_ = 0;
    int outsideClickListener_ = 0;
};

class MapUI : public IStateGUIWithWindow<MapWindow> {
  public:
    // The touches the map camera reads; without them the camera hears no taps (tests that drive
    // the map through its routing directly). The taps reach the camera through the world's
    // pointer events for the layer "map", which whoever owns the input makes.
    explicit MapUI(TouchInput* input = nullptr) : input_(input) {}

    static MapUI* instance;
    static constexpr const char* kTrainTemplate = "train/train";

    void Show() override;
    void Hide() override;
    TouchInput* touchInput() const { return input_; }

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    TouchInput* input_;
};

}  // namespace vh
