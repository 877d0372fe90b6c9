#pragma once
// The build panel: one group of cells per building type over a scroll view, and an info block for
// the selected building with its research, build and upgrade buttons. The panel changes the game
// only through the map logic's player commands and learns of changes through the listeners of
// its screen's carrier entities. It is opened from the bottom bar (init: no cell remembered) or
// for a tapped free cell of the map (initWithPosition: the build places there first).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "presentation/animation_receivers.h"
#include "presentation/pools.h"
#include "presentation/sound_names.h"
#include "screens/art_warmer.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/events.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/scroll.h"
#include "ui/text.h"
#include "values/eng_notation.h"
#include "values/point.h"

namespace vh {

class BusUI;
class BusState;

// One cell of a group: a building's icon with a corner badge and the selection frame.
class BusGroupItem : public Component {
  public:
    Handle<vh::Image> Selected;
    Handle<vh::Image> Image;
    Handle<vh::Image> TopImage;
    Handle<vh::Button> Button;
    const GBuilding* data = nullptr;

    void init(const GBuilding& building);
    // The badge and the icon's look: unlocked, researchable now, or further away.
    void updateState();
    // Fades the frame in or out over 0.2 s.
    void setSelected(bool selected);
};

// The cells of one building type under its caption; hidden until its first cell shows.
class BusGroup : public Component {
  public:
    Handle<UiText> text;
    Handle<GridLayoutGroup> grid;
    std::function<void(const GBuilding&)> onSelectedBuilding;
    const GBuildingType* type = nullptr;
    std::vector<Handle<BusGroupItem>> items;
    // Builds a cell under the grid.
    std::function<BusGroupItem*(GameObject* parent)> itemPrefab;

    void init(const GBuildingType& buildingType);
    // The first cell of that building, or null.
    BusGroupItem* getItem(const GBuilding& building) const;
    void updateVisibility();
    void updateItemVisibility(BusGroupItem& item);
};

// The build, research and "built" buttons: a game button and its caption.
class BusButtonResearch : public Component {
  public:
    Handle<SimpleButton2> Button;
    Handle<UiText> Text;
};

// Sparks of an upgrade button: emitted at rate per second, each rising and fading.
class BusSparks : public Component {
  public:
    float rate = 0;
    // Sparks alive now.
    int count() const { return static_cast<int>(sparks_.size()); }

  protected:
    void onUpdate(float dt) override;

  private:
    struct Spark {
        Handle<vh::Image> image;
        float age = 0;
        Vec2 velocity;
    };
    std::vector<Spark> sparks_;
    std::vector<Handle<vh::Image>> spare_;
    float due_ = 0;
    unsigned seed_ = 1;
};

// One upgrade of the selected building: what it improves, its effect and price, its level, and a
// press that buys once after 0.25 s and keeps buying while held.
class BusUpgradeButton : public Component {
  public:
    // The waits of the hold-to-repeat routine before each click, the last one repeated.
    static constexpr double kRepeatWaits[] = {0.25, 0.4, 0.3, 0.2, 0.1};

    Handle<vh::Image> IconImage;
    Handle<vh::Image> GlowImage;
    Handle<UiText> Text1, Text2, TextUpgrade, TextPrice, TextLevel;
    ObjectHandle Level;
    Handle<SimpleButton2> Button;
    Handle<presentation::AnimatorEvent> Arrow;
    Handle<BusSparks> Particles;
    std::function<void()> clickHandler;
    EngNotation currentPrice;
    bool isPressed = false;
    float targetAlpha = 0;
    Handle<presentation::AnimatorEvent> nextArrow;
    // Builds a spare arrow (a copy of Arrow) under parent.
    std::function<presentation::AnimatorEvent*(GameObject* parent)> arrowPrefab;

    // The effect an upgrade shows: "+5", "0", "+25%", "-1%".
    static std::string effectText(const GUpgrade& data);

    void init();
    void update(const GBuilding& building, const GUpgrade& data, bool anim);
    void updateState1(const GUpgrade& data);
    void playClick();
    int spareArrows();

    // The press on its button (the pointer stays captured by it until it is lifted).
    void pointerDown();
    void pointerUp();

  protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    Routine holdRoutine();
    void tweenPrice(const EngNotation& to, bool anim);
    void showPrice(const EngNotation& price);
    void putArrow(presentation::AnimatorEvent& arrow);

    std::unique_ptr<presentation::PoolMono<presentation::AnimatorEvent>> arrowsPool_;
    TweenHandle priceTween_{};
};

// Hands the presses on an upgrade's button to the upgrade.
class BusUpgradePress : public Component, public UiPointerHandler {
  public:
    Handle<BusUpgradeButton> owner;

    void onPointerDown(const UiPointerEventData& d) override;
    void onPointerUp(const UiPointerEventData& d) override;
};

// The selected building: icon, title, description, levels and the buttons.
class BusBuildingInfo : public Component {
  public:
    Handle<BusGroupItem> Item;
    Handle<UiText> TitleText, DescText, YouHaveText, LevelText;
    Handle<BusButtonResearch> ButtonBuild, ButtonResearch, ButtonBuilt;
    Handle<BusUpgradeButton> ButtonUpgrade1, ButtonUpgrade2;
    const GBuilding* data = nullptr;

    void init();
    void update(const GBuilding& building);
    void updateResearchButton();
    void updateBuildButton();
};

// The developer overlay of play times and rates.
class BusStats : public Component {
  public:
    Handle<vh::Button> ButtonClose;
    Handle<UiText> Text;

    // The text as shown for the running level.
    static std::string statsText();

  protected:
    void onUpdate(float) override;
};

class BusWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "BusWindow";
    // How far the list was scrolled when it last moved (0 at its top, growing downwards); the
    // save's view part keeps it over restarts.
    static inline float ScrollY = 0;

    std::function<BusGroup*(GameObject* parent)> groupPrefab;
    Handle<VerticalLayoutGroup> groupsLayout;
    Handle<ScrollView> scrollRect;
    Handle<BusBuildingInfo> buildingInfo;
    Handle<BusStats> Stats;
    Handle<vh::Button> ButtonStats;

    static BusWindow* create(Engine& engine, GameObject* parent);
    // The list's place as ScrollY holds it, and moving the list there.
    static float scrollOf(const ScrollView& scroll);
    static void setScroll(ScrollView& scroll, float y);
};

// Sets the panel up while it is hidden, once a level has run its first frames, and rasterises its
// art and texts a little in each frame after, so the first opening draws at once.
class BusUI : public IStateGUIWithWindow<BusWindow> {
  protected:
    void onCreate() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    ArtWarmer warmer_;
};

class BusState : public GameState<BusUI>,
                 public IAnyMoneyListener,
                 public IAnyUpgradeListener,
                 public IAnyBuildingProtoListener,
                 public IAnyResearchListener,
                 public IAnyScienceListener,
                 public IAnyBuildingListener {
  public:
    static constexpr std::string_view ClipUpgradeButton = presentation::sounds::kUpgradeButton;

    std::vector<Handle<BusGroup>> groups;
    Handle<BusGroupItem> selectedItem;
    std::optional<Point> selectedPos;
    int pitch = 1;
    bool firstOpen = true;

    // Forgets the remembered cell (the bottom bar's build button).
    void init() { selectedPos.reset(); }
    // Remembers the cell the panel is opened for.
    void initWithPosition(Point pos) { selectedPos = pos; }
    // Pushes the panel for a free cell of the map.
    static void openAt(Point pos);

    void OnEntered() override;
    void selectBuilding(const GBuilding& data);
    void applyUpgrade(BusUpgradeButton& btn, const GUpgrade& data);
    BusGroup* getGroup(const GBuildingType& type) const;
    void updateVisibility();
    void updateLevel();
    void updateShortDesc();

    void OnAnyMoney(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyUpgrade(GameEntity& entity, const GUpgrade* data, int level) override;
    void OnAnyBuildingProto(GameEntity& entity, const GBuilding* data, bool isUnlocked,
                            float baseLifetimeSeconds, float lifetimeSeconds, const EngNotation& production,
                            const EngNotation& warehouse, bool isAvailable) override;
    void OnAnyResearch(GameEntity& entity, const GResearch* data) override;
    void OnAnyScience(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyBuilding(GameEntity& entity, const GBuilding* data) override;

    // The panel's one-time set-up (groups, cells and buttons); the first entry runs it unless the
    // UI already did while the map was up. False while no level runs.
    bool prepare(BusWindow& w);

  private:
    void setUp(BusWindow& w);
    void build();
    void research();
    BusBuildingInfo* info() const;
    const GBuilding* selectedData() const;
    // The selected building's upgrade i, or null.
    const GUpgrade* upgradeOf(size_t i) const;
};

}  // namespace vh
