#pragma once
// The station purchase dialog: a tap on a cell of an area that is not open yet offers the area for
// money (the simulation's price) and, when the configuration allows it or the area is sold for
// gold only, for gold at a discount that grows as the money price becomes cheap next to the most
// money the player has held. Each purchase closes the dialog at once, so a double tap cannot pay
// twice; a gold price the player cannot pay opens the store's gold tab with the dialog beneath.
#include <functional>
#include <string>
#include <string_view>

#include "data/level_data.h"
#include "engine/engine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "values/eng_notation.h"

namespace vh {

class BuyStationUI;

// The gold price button: pressable while the gold is short (it then opens the store's gold tab).
class GoldButton : public Component {
  public:
    void init(int price, std::function<void()> action);
    void updateText();
    void onClick2();
    SimpleButton2* getButton();
    int price() const { return _price; }

  protected:
    void onUpdate(float) override { refresh(); }

  private:
    void refresh();

    Handle<SimpleButton2> _button;
    std::function<void()> _custom;
    int _price = 0;
};

// The money price button: disabled while the money is short.
class CreditsButton : public Component {
  public:
    void init(const EngNotation& price, std::function<void()> action);
    void onClick2();
    SimpleButton2* getButton() const { return _button.get(); }
    const EngNotation& price() const { return _price; }

  protected:
    void onCreate() override;
    void onUpdate(float) override { refresh(); }

  private:
    void refresh();

    Handle<SimpleButton2> _button;
    EngNotation _price;
    std::function<void()> _action;
};

class BuyStationState : public MapDerivedState<BuyStationUI>, public IAnyStorePurchasedEventListener {
  public:
    // The area offered; set by the map screen before the push.
    StationInfo info;

    // What the map screen calls for a tapped cell of an area that is not open: offers it.
    static void open(const StationInfo& station);

    // The discount multiplier for a money price, from its ratio to the most money held so far.
    static float getMult(const EngNotation& price);

    struct GoldPrice {
        int price = 0;
        // The price as a percent of the full gold price, 100 when the badge is not shown.
        int shown = 100;
        bool badge() const { return shown <= 99; }
    };
    // The discounted gold price of an area whose full gold price is g, at multiplier m.
    static GoldPrice goldPrice(int g, float m);

    void xOnEntered() override;
    void xExit0() override;
    void OnAnyStorePurchasedEvent(OtherEntity& entity, const InputEntityRef& inputEntity) override;

  private:
    void buyWithMoney(const EngNotation& price);
    void buyWithGold(int price);

    // The carrier of the store listener, in the running level's own Other context: the store
    // raises its events there.
    OtherEntityRef carrier_;
};

class BuyStationWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "BuyStationWindow";

    Handle<vh::CreditsButton> CreditsButton;
    Handle<vh::GoldButton> GoldButton;
    ObjectHandle DiscountImage;
    Handle<UiText> DiscountText;
    Handle<UiText> TooltipText;
    ObjectHandle Separator;

    // Builds the window (hidden) under parent.
    static BuyStationWindow* create(Engine& engine, GameObject* parent);

    // The title on one line: in the title's own size, or smaller for a long area name.
    void setTitle(const std::string& text);
};

class BuyStationUI : public IStateGUIWithWindow<BuyStationWindow> {
  protected:
    void onCreate() override;
};

}  // namespace vh
