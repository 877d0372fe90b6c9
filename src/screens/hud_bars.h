#pragma once
// The bars around the map: the top bar's four counters, the train's sell button, the energy
// overflow warning and the ascension button; the bottom bar's five screen buttons; and the right
// panels with their shortcut buttons and the task panel. Each bar is built in code under the main
// canvas as a canvas of its own, hidden until the map's UI shows it. What the numbers show and
// when the buttons appear is the map window's business (map_hud.h).
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "values/eng_notation.h"

namespace vh {

class MapLogic;
class Tasks;

// Keeps a one-line text of the bars inside its box: a figure wider than the box at the text's own
// font size (a long suffix, an order past the named suffixes) is drawn just small enough to fit.
// Checked after the frame's updates, when the text changed.
class FitToBox : public Component {
  public:
    // The font size the text has when it fits.
    float baseSize() const { return base_; }
    // Brings the text into its box now.
    void fit();

  protected:
    void onCreate() override;
    void onLateUpdate(float) override { fit(); }

  private:
    Handle<UiText> text_;
    float base_ = 0;
    std::string fitted_;
    float fittedWidth_ = -1;
};

// One counter of the top bar: icon, value, income per second and (energy) a fill bar.
class TopMenuItem : public Component {
  public:
    Handle<UiText> ValueText;
    Handle<UiText> IncomeText;
    Handle<vh::Image> IconImage;
    Handle<vh::Image> ProgressImage;
    // Starts below every value the counter can show, so the first value always counts as a change.
    EngNotation currentValue = EngNotation::minusOne;

    // The value over one step from the one shown last: the whole number when normalValue (gold),
    // else the big-number text.
    void tweenTo(const EngNotation& value, bool normalValue);
};

// The train's sell button: the stored energy, its production, the time until the train is back.
class SellButton2 : public Component {
  public:
    Handle<SimpleButton2> Button;
    Handle<UiText> TextSell;
    Handle<UiText> TextMoney;
    Handle<UiText> TextProduction;
    Handle<UiText> TextLeftTime;
    Handle<vh::Image> ProgressImage;
    // The whole seconds TextLeftTime shows, so the text is formatted only when they change.
    int shownLeftSeconds = -1;
};

class SharedTopUI : public Component {
  public:
    static constexpr std::string_view kName = "SharedTopUI";
    // The bar's height in the reference layout, below the safe area's top: the counters on their
    // back, and under it a row of buttons (sell, overflow, ascension) that stand over the map.
    static constexpr float kHeight = 300;
    // The back's height: the counters' row.
    static constexpr float kBackHeight = 172;

    static SharedTopUI* instance() { return instance_.get(); }
    // The bar under parent (the main canvas), hidden.
    static SharedTopUI* create(Engine& engine, GameObject* parent);

    Handle<TopMenuItem> EnergyItem;
    Handle<TopMenuItem> ScienceItem;
    Handle<TopMenuItem> CreditsItem;
    Handle<TopMenuItem> GoldItem;
    Handle<vh::Button> OverflowButton;
    Handle<SellButton2> sellButton2;
    Handle<vh::Button> ascensionButton;

    void Show() { gameObject().setActive(true); }

  protected:
    void onCreate() override;

  private:
    static inline Handle<SharedTopUI> instance_;
};

class SharedBottomUI : public Component {
  public:
    static constexpr std::string_view kName = "SharedBottomUI";
    static constexpr float kHeight = 250;
    // Each button takes a slot of the row of its own, so a tap on an icon never reaches the
    // neighbour; the spacing sets how far apart the icons stand (closer on tutorial levels, where
    // the row has three).
    static constexpr float kSlotWidth = 190;
    static constexpr float kSpacing = 26;
    static constexpr float kTutorialSpacing = 0;
    // The bar's place in the windows' layer while one of its own screens is on top: above that
    // screen's window, so its buttons close or switch what they opened. Under any other screen
    // (a dialog that only its own buttons may close) the bar stays in the HUD's layer, under the
    // windows.
    static constexpr int kAboveWindows = 1000;

    static SharedBottomUI* instance() { return instance_.get(); }
    static SharedBottomUI* create(Engine& engine, GameObject* parent);

    Handle<vh::Button> ButtonBuild;
    Handle<vh::Button> ButtonErase;
    Handle<vh::Button> ButtonStore;
    Handle<vh::Button> ButtonMenu;
    Handle<vh::Button> ButtonMap;
    Handle<HorizontalLayoutGroup> ButtonsLayout;
    Handle<vh::Image> ButtonMapCompleted;
    Handle<vh::Image> BuildFadeImage;

    // Shows the bar and has it follow the screen stack from now on.
    void Show();
    // On every map entry: a tutorial level has no store and no map button, and the other three
    // stand closer together.
    void init(const MapLogic* logic);
    // True when the current screen is one the bar's buttons open (the bar then stands above it).
    static bool ownScreenOnTop();
    // Puts the bar above the windows or under them, after what is on top of the stack.
    void updateLayer();

  protected:
    // Wires the five buttons, each toggling its screen.
    void onCreate() override;
    void onUpdate(float) override { updateLayer(); }

  private:
    static inline Handle<SharedBottomUI> instance_;
};

// A shortcut button of the right panel; its timer object shows while a timer runs.
class PanelButton : public Component {
  public:
    Handle<UiText> TimerText;
    ObjectHandle Timer;
    Handle<vh::Button> button;

  protected:
    void onCreate() override;
};

// The shortcuts beside the map: the cart opens the store, the lightning the store's boosts tab and
// the green arrow the build panel with its upgrades.
class RightPanelUI : public Component {
  public:
    static constexpr std::string_view kName = "RightPanelUI";
    // The store's seller whose tab lists the boosts.
    static constexpr int kBoostsSeller = 1;
    // A button's slot in the column, caption included.
    static constexpr float kSlotWidth = 164;
    static constexpr float kSlotHeight = 148;
    // The column's lower edge above the screen's: over the bottom bar and the edit modes' panel that
    // stands on it, with a margin.
    static constexpr float kColumnBottom = 560;
    static RightPanelUI* create(Engine& engine, GameObject* parent);

    Handle<PanelButton> buttonShop;
    Handle<PanelButton> buttonBoost;
    Handle<PanelButton> buttonUpgrades;
    Handle<PanelButton> buttonReward;
    Handle<PanelButton> buttonRewardScience;
    MapLogic* logic = nullptr;

    // On every map entry: the offers hidden; on a tutorial level the store's two shortcuts too.
    void init(MapLogic* logic);
    void showMoneyOffer(bool show);
    void showScienceOffer(bool show);
    // The time itself is not shown.
    void showBoostTimer(float time);
    void hideBoostTimer();

  protected:
    void onStart() override;
};

// The second right panel: it carries the task panel.
class RightPanel2 : public Component {
  public:
    static constexpr std::string_view kName = "RightPanel2";
    static RightPanel2* create(Engine& engine, GameObject* parent);

    Handle<vh::Tasks> Tasks;
};

namespace hud_builder {
// At that anchor of the parent, at that size, its centre that far from the anchor.
void placeCentre(RectTransform& rect, Vec2 anchor, Vec2 size, Vec2 centre = {0, 0});
// A text of the bars: centred, not a raycast target.
UiText* text(Engine& engine, GameObject* parent, std::string_view name, float fontSize, Vec2 anchor,
             Vec2 size, Vec2 position = {0, 0});
vh::Image* image(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                 Vec2 size, Vec2 anchor = {0.5f, 0.5f}, Vec2 position = {0, 0});
}  // namespace hud_builder

}  // namespace vh
