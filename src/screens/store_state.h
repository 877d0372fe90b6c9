#pragma once
// The store screen: the design data's store items in tabs, one per seller (an item's seller
// number; 0 lists it in no seller tab). Seller 4 is the gold tab, which also lists every item with
// a priority, in priority order; seller 5 is the skins tab with one card per bought skin. The
// tabs and cards are built on the first entry and kept; only the skins tab is rebuilt on each
// refresh.
//
// Ways in: the bottom bar's store button (openFromBottomBar), a seller on the map (openSeller,
// which opens that seller's tab even when the player last looked at another one), and any gold
// price the player cannot pay (showGoldTab: the store comes up on the gold tab with the gold items
// flashing, and the next opening starts on the tab of the last flashed card).
#include <functional>
#include <string_view>
#include <vector>

#include "model/contexts.h"
#include "presentation/assets.h"
#include "screens/art_warmer.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/store_widgets.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/scroll.h"

namespace vh {

class GStore;

// One seller's tab: its button in the tab strip and its own scroll view of cards.
class Tab : public Component {
  public:
    Handle<vh::Image> IconImage;
    Handle<vh::Image> Back;   // shown while the tab is not selected
    Handle<vh::Image> Front;  // shown while it is
    Handle<vh::Button> Button;
    Handle<ScrollView> ScrollRect;
    int seller = 0;

    void toggle() {}
};

class StoreWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "StoreWindow";
    static constexpr std::string_view kTabsName = "Tabs";
    static constexpr std::string_view kTabNamePrefix = "Tab";

    ObjectHandle Tabs;
    Handle<ScrollView> ScrollRect;
    std::function<Tab*(GameObject* parent)> TabPrefab;
    std::function<StoreItem*(GameObject* parent)> storeItemPrefab;
    Handle<HorizontalLayoutGroup> TabsLayout;
    std::vector<presentation::SpriteAsset> TabIcons;
    // Shown for a seller that has no entry in TabIcons.
    presentation::SpriteAsset TabIconPlaceholder;

    // The window under parent, hidden: a panel with the title, the close button, the tab strip
    // and the template scroll view the tabs copy.
    static StoreWindow* create(Engine& engine, GameObject* parent);
};

class StoreUI : public IStateGUIWithWindow<StoreWindow> {
  public:
    // Frames the level has run before the hidden store builds its tabs and cards.
    static constexpr int kPrepareAfterFrames = ArtWarmer::kLevelFramesFirst;

  protected:
    // Registers the store screen and builds its window.
    void onCreate() override;
    // Once the level runs, builds the hidden store and then rasterises its art and texts a little
    // each frame, so that the first opening has nothing left to build or draw.
    void onUpdate(float dt) override;

  private:
    ArtWarmer warmer_;
};

class StoreState : public MapDerivedState<StoreUI>,
                   public IAnyStorePurchasedEventListener,
                   public IAnyCurrentSkinListener {
  public:
    static constexpr int kGoldSeller = 4;
    static constexpr int kSkinsSeller = 5;
    static constexpr double kScrollToTopSeconds = 0.2;

    // The seller whose tab the next entry selects; 0 keeps the tab shown last.
    int selectedTabId = 1;
    std::vector<Handle<Tab>> tabs;
    Handle<Tab> selectedTab;
    Handle<Tab> goldTab;
    Handle<Tab> inventoryTab;
    std::vector<Handle<StoreItem>> items;
    std::vector<Handle<StoreItem>> skins;

    // --- ways in
    // For the next entry only: the gold items flash and the gold tab is selected; then the store
    // is pushed (left and entered again when it is the current screen).
    static void showGoldTab();
    // The bottom bar's store button: closes the store when it is the current screen, otherwise
    // returns to the map and opens it.
    static void openFromBottomBar();
    // A seller on the map: returns to the map and opens the store on that seller's tab.
    static void openSeller(int seller);

    void selectTabByID(int seller);
    void selectTab(Tab* tab);
    void highlight(const std::function<bool(const GStore&)>& predicate);
    void updateState();
    void updateValues();
    void updateSkinsState();
    Tab* createTab(int seller);

    void OnAnyStorePurchasedEvent(OtherEntity& entity, const InputEntityRef& inputEntity) override;
    void OnAnyCurrentSkin(EconomicEntity& entity, const std::string& value) override;

    void xOnEntered() override;
    void xTick() override { updateValues(); }

    StoreWindow* window() const;
    // Builds the tabs and cards of owner's window ahead of the first entry; false while no level
    // runs.
    bool prepare(StoreUI& owner);

  private:
    bool tabsSettled_ = false;
    void setUp(StoreWindow& window);
    StoreItem* addCard(StoreWindow& window, Tab& tab, const GStore& item);
    Routine settleTabs();
};

}  // namespace vh
