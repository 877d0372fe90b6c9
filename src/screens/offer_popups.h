#pragma once
// Four small popups over the map.
//
// The driver popup, beside the train driver: the driver offers of the store, one of them for a
// rewarded advertisement, and the time left of a driver already hired. A tap on the driver while
// it is open closes it (the map view asks through the callbacks that bindMapView fills).
//
// The upgrade offer, opened by the build panel when the credits for an upgrade are short: several
// levels of that upgrade at once for an advertisement or for gold. Set up on every entry, since
// the upgrade changes; it stays open after a purchase until the player closes it.
//
// The economy warning, from the overflow button: how much energy the batteries and the train hold
// together and how much is being lost. It closes itself at the first step with nothing lost and
// room in the train.
//
// The ascension dialog, from the ascension button: the bonus of an ascension and the button that
// performs it.
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "presentation/auto_move_camera.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "screens/store_widgets.h"

namespace vh {

class GStore;
class GUpgrade;
class DriverPopupUI;
class DriverPopupWindow;
class WatchAdUI;
class EconomyWarningUI;
class AscensionUI;

namespace presentation {
class Npc;
struct MapViewScreens;
}  // namespace presentation

class DriverPopupState : public MapDerivedState<DriverPopupUI> {
  public:
    explicit DriverPopupState(Engine& engine) : _moveCamera(engine) {}

    // The tapped driver; set before the push.
    ObjectHandle npc;
    const GStore* storeAdItem = nullptr;

    static void open(presentation::Npc& driver);
    // The map view's driver callbacks: whether this popup is the current screen, and its push.
    static void bindMapView(presentation::MapViewScreens& screens);

    void xOnEntered() override;

  private:
    void setUp(DriverPopupWindow& w);
    void follow();
    DriverPopupWindow* window() const;

    presentation::AutoMoveCamera _moveCamera;
    long shownLeft_ = -1;
    const GStore* shownOffer_ = nullptr;
};

class DriverPopupWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "DriverPopupWindow";

    Handle<UiText> TextTimeLeft;
    // What a driver does, for the time of the offer the carousel shows.
    Handle<UiText> TextDescription;
    ObjectHandle Timer;
    Handle<StoreButton> ButtonAd;
    Handle<CarouselStore> Store;
    Handle<RectTransform> Panel;

    static DriverPopupWindow* create(Engine& engine, GameObject* parent);
};

class DriverPopupUI : public IStateGUIWithWindow<DriverPopupWindow> {
  protected:
    void onCreate() override;
};

class WatchAdState : public MapDerivedState<WatchAdUI> {
  public:
    // Not read: the upgrade offer has one placement of its own, the store's.
    std::string placement;
    // The upgrade offered; set before the push.
    const GUpgrade* data = nullptr;

    static void open(const GUpgrade& upgrade);

    void xOnEntered() override;
};

class WatchAdWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "WatchAdWindow";

    Handle<Button> BackFadeButton;
    Handle<UiText> DescTextAd;
    Handle<UiText> DescTextGold;
    Handle<StoreButton> ButtonAd;
    Handle<StoreButton> ButtonGold;

    static WatchAdWindow* create(Engine& engine, GameObject* parent);
};

class WatchAdUI : public IStateGUIWithWindow<WatchAdWindow> {
  protected:
    void onCreate() override;
};

class EconomyWarningState : public MapDerivedState<EconomyWarningUI> {
  public:
    static void open();

    void xOnEntered() override;
    void xTick() override;
};

class EconomyWarningWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "EconomyWarningWindow";

    Handle<UiText> descriptionText;

    static EconomyWarningWindow* create(Engine& engine, GameObject* parent);
};

class EconomyWarningUI : public IStateGUIWithWindow<EconomyWarningWindow> {
  protected:
    void onCreate() override;
};

class AscensionState : public MapDerivedState<AscensionUI> {
  public:
    static void open();

    // "+{0}%" with the whole percent an ascension adds at that modifier.
    static std::string bonusText(float ascensionModifier);

    void xOnEntered() override;
};

class AscensionWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "AscensionWindow";

    Handle<UiText> DescriptionText;
    Handle<SimpleButton2> ButtonAscension;

    static AscensionWindow* create(Engine& engine, GameObject* parent);
};

class AscensionUI : public IStateGUIWithWindow<AscensionWindow> {
  protected:
    void onCreate() override;
};

}  // namespace vh
