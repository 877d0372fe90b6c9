#pragma once
// The world map: every level of the game as a point on a scrollable picture, marked locked,
// available, current and completed. The points are bound to the level entities by name once per
// load, and shown again on every entry and whenever a level is completed while the map is open.
// It is a display only: a tap on a point does nothing (the points take no input and are drawn as
// ground, not as buttons), and the close button goes back to the map. Each point carries its
// level's number and name.
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/scroll.h"
#include "ui/text.h"

namespace vh {

class WorldUI;

class WorldPoint : public Component {
  public:
    Handle<vh::Image> Image;
    Handle<vh::Image> BlueBackImage;
    Handle<vh::Image> GreenBackImage;
    Handle<vh::Image> GreenGlowBackImage;
    Handle<vh::Image> CompletedImage;
    Handle<vh::Image> LockedImage;
    ObjectHandle Unlocked;
    Handle<vh::Button> Button;
    // The level's number and name on the plate under the point.
    Handle<UiText> NameText;
    OtherEntityRef levelEntity;

    void init(OtherEntity& entity) { levelEntity = OtherEntityRef(entity); }
    // Shows the bound level's state; an unbound point is left as it is.
    void update();
};

class WorldState : public MapDerivedState<WorldUI>, public IAnyCompletedListener {
  public:
    void xOnEntered() override;
    void updatePoints();
    // A level (not a goal) was completed.
    void OnAnyCompleted(OtherEntity& entity) override;

  private:
    void bindPoints();
};

class WorldWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "WorldWindow";
    // The picture's size, in pixels of the reference layout.
    static constexpr float kPictureWidth = 900;
    static constexpr float kPictureHeight = 1390;
    // The picture's frame starts this far below the panel's top (under the title).
    static constexpr float kViewTop = 190;

    Handle<SimpleButton2> ButtonClose;
    std::vector<Handle<WorldPoint>> Points;
    Handle<ScrollView> ScrollRect;
    Handle<RectTransform> YouAreHereRect;

    // Builds the window (hidden) under parent, with one point per level of the design data.
    static WorldWindow* create(Engine& engine, GameObject* parent);
};

class WorldUI : public IStateGUIWithWindow<WorldWindow> {
  protected:
    void onCreate() override;
};

}  // namespace vh
