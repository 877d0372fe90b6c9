#pragma once
// The two popups that clear a blocked cell, shown beside the cell they belong to.
//
// The obstacle popup: a rock's hit points and the player's tools; one tool strikes the rock once,
// a rewarded advertisement strikes it once for free, an engineer breaks it down over time. With
// no tools left the tool offer takes the tool button's place; a carousel sells more tools.
//
// The weed popup: the weed tools the player holds, one of them or an advertisement removes the
// weed; a carousel sells weed tools.
//
// Both hold their entity as a reference and close themselves once it is gone or no longer holds
// what they show (the rock broken however it broke, the weed removed or destroyed), but only
// while they are the current screen: a store opened over a popup stays open, and the popup closes
// when the player comes back to it. An advertisement button makes its waiting command only while
// an advertisement is ready, so no command is left behind waiting for a result that never comes.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "presentation/auto_move_camera.h"
#include "screens/ad_button.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "screens/store_widgets.h"
#include "values/point.h"

namespace vh {

class ObstaclesPopupUI;
class ObstaclesPopupWindow;
class WeedPopupUI;
class WeedPopupWindow;

class ObstaclesPopupState : public MapDerivedState<ObstaclesPopupUI>, public IAnyDestroyedObstacleListener {
  public:
    explicit ObstaclesPopupState(Engine& engine) : _moveCamera(engine) {}

    // The tapped cell; set before the push.
    Point position;
    GameEntityRef obstacleEntity;

    // What the map screen calls for a tapped cell holding an obstacle.
    static void open(Point cell);

    void xOnEntered() override;
    void xExit() override;
    void xTick() override;
    void OnAnyDestroyedObstacle(GameEntity& entity, int32_t totalHp) override;

    void updateToolsButton();
    void updateObstacleState();
    void updateWorkers();

  private:
    void setUp(ObstaclesPopupWindow& w);
    // The window's update: closes the popup once its rock is gone, else keeps it by the cell.
    void follow();
    void closeIfCurrent();
    ObstaclesPopupWindow* window() const;

    presentation::AutoMoveCamera _moveCamera;
    // What the texts show now, so that a refresh with nothing changed writes nothing.
    int shownTools_ = -1;
    int shownHp_ = -1;
    int shownTotalHp_ = -1;
    long shownWork_ = -2;
    int shownFree_ = -1;
    int shownMax_ = -1;
};

class ObstaclesPopupWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "ObstaclesPopupWindow";

    Handle<UiText> TextObstacleState;
    // What each of the three buttons does, under it.
    Handle<UiText> CaptionUseTools;
    Handle<UiText> CaptionAd;
    Handle<UiText> CaptionSendWorker;
    Handle<SimpleButton2> ButtonSendWorker;
    Handle<SimpleButton2> ButtonUseTools;
    Handle<AdButton> ButtonAd;
    Handle<StoreButton> ButtonBuyTools;
    Handle<CarouselStore> Store;
    // The panel the popup places beside its cell.
    Handle<RectTransform> Panel;

    static ObstaclesPopupWindow* create(Engine& engine, GameObject* parent);
};

class ObstaclesPopupUI : public IStateGUIWithWindow<ObstaclesPopupWindow> {
  protected:
    void onCreate() override;
};

class WeedPopupState : public MapDerivedState<WeedPopupUI>, public IAnyWeedToolsListener {
  public:
    explicit WeedPopupState(Engine& engine) : _moveCamera(engine) {}

    // The tapped weed; set before the push.
    GameEntityRef weedEntity;

    // What the map screen calls for a tapped grown weed.
    static void open(GameEntity& weed);

    void xOnEntered() override;
    void xExit() override;
    void OnAnyWeedTools(GameEntity& entity, int32_t weedTools) override;

    void updateToolsButton();

  private:
    void setUp(WeedPopupWindow& w);
    void follow();
    // The weed the popup shows, while it still is one.
    GameEntity* liveWeed() const;
    WeedPopupWindow* window() const;

    presentation::AutoMoveCamera _moveCamera;
};

class WeedPopupWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "WeedPopupWindow";

    Handle<SimpleButton2> ButtonUseTools;
    Handle<AdButton> ButtonAd;
    Handle<UiText> CaptionUseTools;
    Handle<UiText> CaptionAd;
    Handle<CarouselStore> Store;
    Handle<RectTransform> Panel;

    static WeedPopupWindow* create(Engine& engine, GameObject* parent);
};

class WeedPopupUI : public IStateGUIWithWindow<WeedPopupWindow> {
  protected:
    void onCreate() override;
};

// The store rows a popup's carousel sells: those of the type, or with one of the ids, in order of
// their gold price (equal prices in design order).
std::vector<const GStore*> carouselItems(std::string_view type, std::initializer_list<std::string_view> ids,
                                         const GStore* except = nullptr);

}  // namespace vh
