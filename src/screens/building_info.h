#pragma once
// The building info popup: a tapped building's name, its icon at its neighbour level, the
// neighbour bonus, two lines filled with the building's live numbers and, when something is wrong
// or could be better, a warning box (red for a problem, yellow for advice). The window holds one
// control per building type; only the shown building's control is visible, and it rewrites its
// lines and its warning on every fixed step while the popup is the current screen. The popup only
// reads the game state.
//
// The popup holds its building as an entity reference: once that entity is gone, or is no longer
// a building, the popup closes itself. A type without a control (the plate) shows its title and
// icon with empty lines.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"
#include "engine/engine.h"
#include "model/contexts.h"
#include "presentation/assets.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

class BuildingInfoUI;
class BuildingInfoWindow;
class EntityService;
class MapLogic;
struct BuildingProtoComponent;

// The warning box: a dialog part with a title and a background, and a description. Red unless made
// yellow. Between hold() and release() the calls only record what the box is to show, and release
// applies it once, so a refresh that resets and shows the same warning again changes nothing.
// A warning whose remedy is a building the player can build carries a button that opens the
// build panel on that kind; the box grows to hold it.
class BuildingWarning : public Component {
  public:
    static constexpr float kHeight = 312;
    static constexpr float kActionHeight = 130;

    Handle<BaseDialog> dialog;
    Handle<UiText> textDescription;
    Handle<SimpleButton2> buttonAction;
    presentation::SpriteAsset yellowBackgroundSprite;
    presentation::SpriteAsset redBackgroundSprite;

    BuildingWarning& show(std::string_view title, std::string_view text);
    void makeYellow();
    // The button under the text: "build" a kind, shown when the level has the kind at all.
    BuildingWarning& offerBuild(BuildingType kind);
    // Hidden, with the red background.
    void reset();

    void hold() { held_ = true; }
    void release();

    bool isShown() const { return applied_.shown; }
    bool isYellow() const { return applied_.yellow; }
    // The kind the button builds; empty without a button.
    std::optional<BuildingType> offered() const { return applied_.build; }
    // The box's height as applied (taller with the button).
    float height() const { return applied_.build ? kHeight + kActionHeight : kHeight; }
    const std::string& title() const { return applied_.title; }
    const std::string& text() const { return applied_.text; }

  private:
    struct Look {
        bool shown = false;
        bool yellow = false;
        std::string title;
        std::string text;
        std::optional<BuildingType> build;
    };
    void apply();

    Look wanted_;
    Look applied_;
    bool held_ = false;
    bool first_ = true;
};

// The part of the window for one building type. Subclasses write the two lines and the warning.
class BuildingInfoControl : public Component {
  public:
    using TextTransform = std::function<std::string(const std::string&)>;

    Handle<UiText> descText;
    Handle<UiText> descText2;
    GameEntityRef buildingEntity;
    Handle<BuildingWarning> warning;

    virtual void xupdate() {}

    // descText = f("building.<Type>.info"), descText2 = f("building.<Type>.info2"), or f of the
    // empty text when that key is missing.
    void updateText(BuildingType type, const TextTransform& f);

  protected:
    // The building's row; null once the entity has lost it.
    const GBuilding* data() const;
    // The prototype of the building's row; null without one.
    const BuildingProtoComponent* proto() const;
    EntityService* es() const;
    MapLogic* logic() const;
    // The building's neighbour count (0 without the component).
    int neighbours() const;
    // The configuration's neighbour effect.
    static float neibEffect();
    BuildingWarning* box() const { return warning.get(); }
};

class BuildingInfoEnergyControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoResearchControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoBatteryControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoOfficeControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoOreConverterControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoShipControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoRefillerControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};
class BuildingInfoEngineersControl : public BuildingInfoControl {
  public:
    void xupdate() override;
    // "{free}" and "{max}", and the bare words "free" and "max" where they stand as whole words
    // (letter case ignored), replaced by the two counts.
    static std::string fill(std::string text, int free, int max);
};
class BuildingInfoTrainControl : public BuildingInfoControl {
  public:
    void xupdate() override;
};

class BuildingInfoState : public MapDerivedState<BuildingInfoUI> {
  public:
    // The building shown; set by the map screen before the push.
    GameEntityRef buildingEntity;

    // What the map screen calls for a tapped building: binds the popup to it and pushes it.
    static void open(GameEntity& building);

    void xOnEntered() override;
    void xTick() override;
};

class BuildingInfoWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "BuildingInfoWindow";

    Handle<vh::Image> image;
    Handle<BuildingWarning> warningDialog;
    ObjectHandle Neib;
    Handle<vh::Image> NeibLevelImage;
    Handle<UiText> NeibBonusText;
    Handle<BuildingInfoEnergyControl> energyControl;
    Handle<BuildingInfoResearchControl> researchControl;
    Handle<BuildingInfoBatteryControl> batteryControl;
    Handle<BuildingInfoOfficeControl> officeControl;
    Handle<BuildingInfoTrainControl> trainControl;
    Handle<BuildingInfoOreConverterControl> oreConverterControl;
    Handle<BuildingInfoShipControl> shipControl;
    Handle<BuildingInfoRefillerControl> refillerControl;
    Handle<BuildingInfoEngineersControl> engineersControl;
    Handle<UiText> descText;
    Handle<UiText> descText2;

    BuildingInfoState* _state = nullptr;
    BuildingInfoControl* _currentControl = nullptr;

    // Builds the window (hidden) under parent.
    static BuildingInfoWindow* create(Engine& engine, GameObject* parent);

    void Show(BuildingInfoState* state) { _state = state; }
    void Hide();
    void initBuildingInfo(GameEntity& entity);
    // The warning reset, then the current control's refresh. False when the building is gone.
    void updateInfo();
    // Pops the screen.
    void OnCloseClick();
    // Closes the popup and opens the build panel on the best tier of the kind the player can build.
    static void openBuildPanel(BuildingType kind);
    // The highest unlocked tier of a kind, else its first tier (to research); null without one.
    static const GBuilding* buildable(BuildingType kind);

    // The nine controls, in the order of the building types.
    std::array<BuildingInfoControl*, 9> controls() const;

  private:
    BuildingInfoControl* controlFor(BuildingType type) const;
    // The panel as tall as its lines and the warning box need.
    void fitPanel();
};

class BuildingInfoUI : public IStateGUIWithWindow<BuildingInfoWindow> {
  public:
    void Show() override;
    void Hide() override;

  protected:
    void onCreate() override;
};

}  // namespace vh
