#pragma once
// The task panel of the map: the level's goals, one row each with its progress and a tick, in a
// panel that slides in from the right edge and back. The panel's tab toggles it, the info button
// opens the level info, and a mark shows once the level is completed. A row is self-contained (the
// level info lists the goals with the same rows).
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "values/eng_notation.h"

namespace vh {

class TaskItem : public Component {
  public:
    static constexpr float kWidth = 600;
    static constexpr float kHeight = 120;

    // A row under parent at the row's size.
    static TaskItem* create(Engine& engine, GameObject* parent);

    Handle<UiText> Text;
    Handle<UiText> TextProgress;
    Handle<vh::Image> CompletedImage;
    OtherEntityRef goalEntity;

    // The goal's text by its kind, then its progress.
    void init(OtherEntity& goal);
    // The row's height: kHeight, less on a level whose goals would not fit the panel otherwise.
    void setHeight(float height);
    // The tick and "current/total" (capped at the total); empty for a goal restored completed.
    // Formats only when the goal's state changed since the last call.
    void update();

  protected:
    void onUpdate(float) override { update(); }

  private:
    bool shown_ = false;
    bool shownCompleted_ = false;
    EngNotation shownCurrent_;
    EngNotation shownTotal_;
};

class Tasks : public Component, public IAnyCompletedListener {
  public:
    static constexpr std::string_view kName = "Tasks";
    static constexpr double kSlideSeconds = 0.25;
    static constexpr float kWidth = 660;
    static constexpr int kSortingOrder = 5;

    // The panel under parent, anchored to its right edge, open.
    static Tasks* create(Engine& engine, GameObject* parent);

    Handle<vh::VerticalLayoutGroup> VerticalLayoutGroup;
    Handle<RectTransform> TasksRect;
    Handle<vh::Button> ButtonClose;
    Handle<SimpleButton2> ButtonInfo;
    std::function<TaskItem*(GameObject* parent)> taskItemPrefab;
    Handle<vh::Image> CompletedAll;
    bool opened = false;
    Vec2 openedPos;

    // Once per map entry: closes the panel, lists the running level's goals, wires the buttons.
    void init();
    void toggle();
    void close();
    // The map screen is left: the listener goes before the level does.
    void deinit() { carriers_.destroy(); }
    void OnAnyCompleted(OtherEntity& entity) override;

    const std::vector<Handle<TaskItem>>& items() const { return items_; }

  protected:
    void onDestroy() override { carriers_.destroy(); }

  private:
    void slideTo(float x, bool hideAtEnd);
    // Sizes the panel and its rows for the goals and the screen it stands on.
    void fit();

    std::vector<Handle<TaskItem>> items_;
    ListenerCarriers carriers_;
    bool wired_ = false;
    bool initialised_ = false;
};

}  // namespace vh
