#pragma once
// The rate dialog: five stars pop in one after another, the rate button waits for a chosen star,
// and the close button appears only after a few seconds. The fifth star sends the player to the
// store page; any other opens a mail (the first a support request, the others a rating).
#include <array>
#include <functional>
#include <string_view>

#include "engine/engine.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/image.h"

namespace vh {

class RateGameState;

class RateGameWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "RateGameWindow";
    // How long the close button stays hidden and inert, and how long it then fades in.
    static constexpr double kCloseDelay = 3.0;
    static constexpr double kCloseFade = 0.25;
    // Each step of the stars' appearance.
    static constexpr double kAppearStep = 0.15;
    static constexpr int kStars = 5;

    RateGameState* _state = nullptr;
    Handle<Button> starButton;
    Handle<SimpleButton2> rateButton;
    std::array<Handle<Button>, kStars> buttons;
    std::array<Handle<vh::Image>, kStars> starImages;
    // The zero-based position of the chosen star.
    int selectedStars = 0;

    // Builds the window, hidden, under parent (null: the scene root).
    static RateGameWindow* create(Engine& engine, GameObject* parent);

    void Show();
    void Hide();
    void OnStarClicked(int n);

  private:
    // The first star button is the template of the other four, made under the same parent.
    void makeStars(const std::function<Button*(GameObject* parent)>& starTemplate);
    Routine appear();
    RoutineHandle appearing_;
};

class RateGameUI : public IStateGUIWithWindow<RateGameWindow> {
  public:
    explicit RateGameUI(Engine& engine) : engine_(&engine) {}

    void Show() override;
    void Hide() override;

  protected:
    // Builds the window and registers the dialog's state.
    void onCreate() override;

  private:
    Engine* engine_;
};

class RateGameState : public MapDerivedState<RateGameUI> {
  public:
    static constexpr const char* kLastShowKey = "LAST_RATEUS_SHOW";
    static constexpr const char* kLastNativeKey = "LAST_RATEUS_NATIVE_DIALOG";

    // Pushes the dialog (the argument is not used).
    static void Show(bool fromBuild);

    void xOnEntered() override;

  private:
    void rate();
};

}  // namespace vh
