#pragma once
// The welcome-back dialog: after the offline catch-up it shows how long the player was away, what
// the colony earned meanwhile (current balances minus the snapshot taken at the pause, growing
// while the dialog is open), how many weeds grew, and offers two income multipliers and a
// pesticide through the store's price buttons. Each multiplier counts once per absence; a
// multiplier's button is held disabled from its click until its result arrives, so a second tap
// in between cannot buy it again. Only the continue button closes the dialog: it ends the
// absence and lets the next interstitial come after half its period.
#include <string_view>

#include "engine/engine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "screens/store_widgets.h"
#include "values/eng_notation.h"

namespace vh {

class ResumeGameUI;

class ResumeGameState : public GameState<ResumeGameUI>, public IAnyLastStatsListener {
  public:
    // The values last shown.
    EngNotation currentMoney = EngNotation::zero;
    EngNotation currentScience = EngNotation::zero;

    // What the catch-up calls when the dialog is due. Refused (false) while the dialog is already
    // open, current or paused under another screen: its snapshot and its buttons stay as they are.
    static bool open();
    // The dialog is current or paused in the stack.
    static bool isOpen();
    // The live weeds: 1 for each of level 1 or 2, young or grown (other levels count nothing).
    static int weedCount(GameContext& game);

    void xOnEntered() override;
    void xTick() override;
    void OnAnyLastStats(EconomicEntity& entity, const EngNotation& science, const EngNotation& credits,
                        float seconds, bool away, bool usedIncomeAdx, bool usedIncomeX) override;
    void continueGame();
    void refreshButtons();

  private:
    // A multiplier bought and not applied yet: the simulation's step time at its click.
    struct Pending {
        bool on = false;
        double stepAt = 0;
    };
    void refreshMultiplier(StoreButton* button, bool used, Pending& pending);
    void holdUntilApplied(Pending& pending);

    Pending pendingAdx_;
    Pending pendingX_;
    // The earnings were shown since the dialog opened: later changes count up to the new figure.
    bool amountsShown_ = false;
};

class ResumeGameWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "ResumeGameWindow";

    Handle<SimpleButton2> ButtonContinue;
    Handle<StoreButton> Button2x;
    Handle<StoreButton> Button3x;
    Handle<StoreButton> ButtonWeeds;
    Handle<UiText> TextDuration;
    Handle<UiText> TextSicence;
    Handle<UiText> TextCredits;
    Handle<UiText> TextWeed1;
    Handle<UiText> TextWeed2;
    Handle<UiText> TextOffers;
    std::vector<ObjectHandle> weedObjects;
    std::vector<ObjectHandle> tutorialHidden;
    // The two multipliers and their caption: shown only over earnings worth multiplying.
    ObjectHandle Offers;
    // What stands in the left column of a landscape window (the time away, the earnings, the
    // weeds); the offers take the right one.
    std::vector<ObjectHandle> leftColumn;

    // Builds the window (hidden) under parent.
    static ResumeGameWindow* create(Engine& engine, GameObject* parent);
    // Shows or hides the weed row and the offers; those shown stand one under the other below
    // the earnings, and the panel ends under Continue, so a hidden row leaves no gap.
    void showRows(bool weeds, bool offers);
    // The two columns side by side in a landscape window, one column in a portrait one.
    void layoutForShape(bool landscape);

  private:
    bool landscape_ = false;
    bool hung_ = false;
    bool weedsShown_ = true;
    bool offersShown_ = true;
};

class ResumeGameUI : public IStateGUIWithWindow<ResumeGameWindow> {
  protected:
    void onCreate() override;
};

}  // namespace vh
