#pragma once
// The level info screen: the running level's goals, the buildings its completion unlocks, and,
// once the level is completed and another follows, the way on to it. The next-level button plays
// the level-completed sequence on the map screen's LevelCompleted panel (the panel with the reward
// grid, every unlock named, then each newly unlocked building flying up from the reward effects
// two seconds apart); the panel's own next button fades the screen and reloads the game into the
// next level.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/art_warmer.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace vh {

class GLevel;
class LevelInfoUI;
class LevelInfoWindow;
class RewardFxUI;
class TaskItem;

// One unlocked building: its icon, framed and looked by how far it lies beyond the tier the
// level rewards.
class LevelRewardItem : public Component {
  public:
    static constexpr float kSize = 150;
    // The building's name under its icon.
    static constexpr float kNameHeight = 56;
    // In a landscape window: a smaller icon over a wider cell, its name in larger type.
    static constexpr float kLandscapeSize = 130;
    // As wide as the longest word of a name ("Робот-платформа"), with the grid's gap.
    static constexpr float kLandscapeWidth = 228;
    static constexpr float kLandscapeNameHeight = 64;

    Handle<vh::Image> IconImage;
    Handle<vh::Image> FrameImage;
    Handle<UiText> NameText;
    int deep = 0;

    static LevelRewardItem* create(Engine& engine, GameObject* parent);
    // From a building prototype entity that carries the next level's reward mark.
    void init(GameEntity& protoEntity);
    // The icon and its name for the window's shape.
    void layOut(bool landscape);
};

// The panel over the map that the level-completed sequence shows; made hidden with the map UI.
class LevelCompleted : public Component {
  public:
    static constexpr std::string_view kName = "LevelCompleted";
    static constexpr const char* kLayer = "level_completed";

    Handle<SimpleButton2> ButtonNext;
    // The panel itself, sized to the reward rows it shows, and the caption over them.
    Handle<RectTransform> Panel;
    Handle<UiText> TextRewards;
    // Where the reward grid goes when the sequence starts.
    Handle<RectTransform> RewardsHolder;
    // In a landscape window the grid has more columns and fewer rows.
    bool landscape = false;

    // The grid it holds (none before the sequence) and the panel around it, for its shape.
    void layOutRewards();

    // The panel under parent (the map UI's object), on a canvas of its own, hidden.
    static LevelCompleted* create(Engine& engine, GameObject* parent);
    // The panel of the running map UI; null before one is made.
    static LevelCompleted* instance() { return instance_.get(); }

  protected:
    void onCreate() override { instance_ = this; }

  private:
    static inline Handle<LevelCompleted> instance_;
};

class LevelInfoState : public MapDerivedState<LevelInfoUI>, public IAnyCompletedListener {
  public:
    static constexpr double kStepSeconds = 2;
    static constexpr double kRewardsFadeSeconds = 0.5;

    // The icons of the tiers the next level rewards, in display order; filled with the window.
    std::vector<Handle<LevelRewardItem>> rewards;

    void xOnEntered() override;
    // The next-level button: shown only when the level is completed and another follows.
    void updateCompleted();
    void OnAnyCompleted(OtherEntity& entity) override;
    // The level-completed sequence, run on the window.
    Routine coroNextLevel(const GLevel* nextLevel);
    // The panel's next button: analytics, the fade, then the switch to the level.
    void nextLevelClicked(const GLevel* nextLevel);

    // Started once per entry (a second tap before the sequence ends starts nothing).
    bool sequenceStarted() const { return sequenceStarted_; }

    // The window's one-time set-up (rows, icons and buttons); the first entry runs it unless the
    // UI already did while the map was up. False while no level runs.
    bool prepare(LevelInfoWindow& window);

  private:
    void setUpWindow(LevelInfoWindow& window);
    // The goals, the rewards' caption and their frame one under another: the goal rows lower on a
    // level with many goals, the frame in whole rows down to the button's room (or to the panel's
    // foot without the button), and no caption over a level that unlocks nothing.
    void layOut(LevelInfoWindow& window, bool nextShown);
    // The info window's reward grid onto the completed panel, centred and faded in.
    void moveRewardsOnto(LevelCompleted& panel);
    const GLevel* nextLevel() const;

    bool nextShown_ = false;
    bool sequenceStarted_ = false;
    bool nextClicked_ = false;
    bool panelWired_ = false;
};

class LevelInfoWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "LevelInfoWindow";

    Handle<UiText> TextGoals;
    Handle<vh::VerticalLayoutGroup> TasksList;
    std::function<TaskItem*(GameObject* parent)> TaskItemPrefab;
    std::function<LevelRewardItem*(GameObject* parent)> LevelRewardItemPrefab;
    Handle<vh::GridLayoutGroup> ItemsGrid;
    Handle<UiText> TextRewards;
    Handle<vh::Button> ButtonClose;
    Handle<SimpleButton2> ButtonNextLevel;
    Handle<CanvasGroup> RewardsCanvasGroup;
    // In a landscape window the goals stand beside the rewards; the state lays the window out
    // again when the shape changes.
    bool landscape = false;
    std::function<void()> relayout;

    static LevelInfoWindow* create(Engine& engine, GameObject* parent);
};

// Sets the window up while it is hidden, once a level runs, and rasterises its art a little in
// each frame after, so the first opening draws at once.
class LevelInfoUI : public IStateGUIWithWindow<LevelInfoWindow> {
  protected:
    void onCreate() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    ArtWarmer warmer_;
};

}  // namespace vh
