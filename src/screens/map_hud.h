#pragma once
// The head-up display of the map window: the bars, the right panels, the task panel, the
// tutorial overlay and the reward effects, kept current by the model's change events. Each
// counter change runs its number over one simulation step from the value shown last (set at
// once during the offline catch-up); the train's sell bar fills with the stored energy and
// blinks while the train's bank is full; the overflow warning and the ascension button follow
// the model; a train sale shows a coin shower (at most one per 40 s) and a bought store item a
// flying icon, or a gold rain for gold.
//
// The map window builds one with create() and calls init1() on every map entry (after the level
// view exists) and Deinit() when the map screen is left.
#include <functional>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/tween.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "presentation/pools.h"
#include "screens/game_state.h"
#include "values/eng_notation.h"

namespace vh {

class CoinShowerFx;
class GoldRain;
class MapLogic;
class RewardFxUI;
class RightPanel2;
class RightPanelUI;
class SharedBottomUI;
class SharedTopUI;
class Tasks;
class TutorialOverlay;
class UiEventSystem;

class MapHud : public Component,
               public IAnyMoneyListener,
               public IAnyScienceListener,
               public IAnyMinersProductionListener,
               public IAnyScienceStatsListener,
               public IEnergyListener,
               public IEnergyProductionListener,
               public IOverflowListener,
               public IAnyBuildingListener,
               public IAnyResearchListener,
               public IAnyGoldListener,
               public IAnySellEnergyEventListener,
               public IAnyStorePurchasedEventListener,
               public IAnyCompletedListener {
  public:
    static constexpr double kCoinShowerInterval = 40;
    static constexpr double kRewardIconSeconds = 2;
    static constexpr double kBlinkSeconds = 0.3;
    // The sell bar's fill: the bank's ratio squeezed into the bar's visible part.
    static constexpr float kSellFillScale = 1.028f;
    static constexpr float kSellFillStart = 0.014f;

    // Builds the bars, the panels, the overlay and the effects under the main canvas's object,
    // and the HUD on an object of its own.
    static MapHud* create(Engine& engine, GameObject* canvasObject);
    static MapHud* instance() { return instance_.get(); }
    // The interface's event system, through which the tutorial passes taps on to the buttons it
    // highlights; the application installs it.
    static inline UiEventSystem* eventSystem = nullptr;

    Handle<SharedTopUI> TopUI;
    Handle<SharedBottomUI> bottomUI;
    Handle<RightPanelUI> rightUI;
    Handle<RightPanel2> right2UI;
    Handle<vh::Tasks> tasks;
    Handle<TutorialOverlay> tutorialOverlay;
    Handle<vh::RewardFxUI> RewardFxUI;
    Handle<vh::GoldRain> GoldRainFx;
    Handle<vh::CoinShowerFx> CoinShowerFx;
    double lastCoinShowerTime = 0;
    EngNotation currentXEnergyValue;
    std::unique_ptr<presentation::PoolMono<vh::RewardFxUI>> fxPool;
    TweenHandle sendTrainAnimation;

    // The HUD's part of the map window's set-up on every entry to the map.
    void init1(MapLogic& logic, Contexts& contexts);
    // The map screen is left: the listeners go, the running numbers stop.
    void Deinit();
    // The bars come up with the map's UI; the right panel only with "show_right_panel".
    void Show();

    // --- the model's events
    void OnAnyMoney(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyScience(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyGold(GameEntity& entity, int32_t value) override;
    void OnAnyMinersProduction(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyScienceStats(EconomicEntity& entity, const EngNotation& production) override;
    void OnEnergyProduction(EconomicEntity& entity, const EngNotation& value) override;
    void OnEnergy(EconomicEntity& entity, const EngNotation& value, const EngNotation& maxValue) override;
    void OnOverflow(EconomicEntity& entity, const EngNotation& value) override;
    void OnAnyBuilding(GameEntity& entity, const GBuilding* data) override;
    void OnAnyResearch(GameEntity& entity, const GResearch* data) override;
    void OnAnyCompleted(OtherEntity& entity) override;
    void OnAnySellEnergyEvent(GameEntity& entity, const EngNotation& value) override;
    void OnAnyStorePurchasedEvent(OtherEntity& entity, const InputEntityRef& inputEntity) override;

    bool blinking() const;
    // The per-frame work: the sell button's timer and state, the ascension button.
    void updateFrame();
    // The unscaled clock the coin showers are spaced by; the engine's unless set (tests).
    std::function<double()> unscaledNow;

  protected:
    void onCreate() override { instance_ = this; }
    void onUpdate(float) override { updateFrame(); }
    void onDestroy() override;

  private:
    static inline Handle<MapHud> instance_;
    void stopBlinking();
    void startBlinking();
    void returnIcon(vh::RewardFxUI* icon, unsigned flight);
    void removeBankListeners();

    MapLogic* _logic = nullptr;
    Contexts* _contexts = nullptr;
    ListenerCarriers carriers_;
    EconomicEntityRef energyBank_;
    EconomicEntityRef xEnergyBank_;
    bool sellHooked_ = false;
    bool wired_ = false;
    bool ascensionShown_ = false;
};

}  // namespace vh
