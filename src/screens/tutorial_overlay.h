#pragma once
// The tutorial on screen: a darkening with a hole over the row's target (a rounded rectangle that
// hugs a widget, a circle round a cell), an arrow pointing at it from outside the hole (a map arrow
// for cells), and a dialog with the row's text, picture and next button at the top, the middle or
// the bottom of the screen. The overlay catches every tap while a thread runs; the
// driver hands a tap on the target to the thread and then to the target itself (the highlighted
// button, or the map cell through the camera's cell click), so the player performs the real
// action. Taps anywhere else, and taps too soon after the last accepted one, do nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "screens/simple_button.h"
#include "ui/events.h"
#include "ui/image.h"
#include "ui/overlays.h"
#include "ui/text.h"
#include "values/point.h"

namespace vh {

class MapLogic;
class Tutorial;

namespace presentation {
class StrategicCameraControl;
}

class TutorialOverlay : public Component, public UiPointerHandler {
  public:
    static constexpr float kDialogWidth = 1000;
    static constexpr float kDialogHeight = 480;
    static constexpr double kDialogMoveSeconds = 0.5;

    // A top canvas in the "tutorial" layer over everything, hidden.
    static TutorialOverlay* create(Engine& engine);

    const vh::Camera* Camera = nullptr;
    Handle<vh::Image> Arrow;
    Handle<HoleOverlay> FadeImage;
    Handle<SpriteRenderer> ArrowMap;
    Handle<SimpleButton2> ButtonNext;
    Handle<RectTransform> Dialog;
    Handle<UiText> TextDescription;
    Handle<vh::Image> ImageTutorial;
    float PositionUp = 0;
    float PositionDown = 0;
    float PositionMid = 0;
    std::function<void(const UiPointerEventData&)> onClick;
    // Runs after every frame's updates while the overlay is up.
    std::function<void()> lateUpdateAction;

    void onPointerClick(const UiPointerEventData& data) override {
        if (onClick) onClick(data);
    }

    // Puts a row's text, picture and Next button into the dialog. With no picture the dialog is
    // as tall as the text needs (up to its full height); with one it keeps its full height.
    void showContent(const std::string& text, const std::string& image, bool next);

  protected:
    void onLateUpdate(float) override {
        if (lateUpdateAction) lateUpdateAction();
    }
};

// What the map screen's entry makes for the level: the thread runner, the screen and camera
// sources of the thread triggers, and the overlay's callbacks that show the running row every
// frame and route the taps.
class TutorialDriver {
  public:
    static constexpr double kCameraDelay = 0.5;
    static constexpr double kCameraSeconds = 0.5;
    // A cell row with a weed waits this long at most for the weed's view once the camera is there.
    static constexpr double kWeedWaitSeconds = 3.0;
    // Space kept between the dialog and what it points at.
    static constexpr float kDialogMargin = 24;
    // Space between a widget and the edge of the hole round it.
    static constexpr float kHoleMargin = 18;

    // events passes taps on to the highlighted buttons; camera (optional) moves to cells and
    // takes cell taps.
    TutorialDriver(Engine& engine, MapLogic& logic, TutorialOverlay& overlay, UiEventSystem& events,
                   presentation::StrategicCameraControl* camera);
    ~TutorialDriver();
    TutorialDriver(const TutorialDriver&) = delete;
    TutorialDriver& operator=(const TutorialDriver&) = delete;

    Tutorial& tutorial() { return *tutorial_; }
    // The screen object the running row highlights, once found.
    GameObject* target() const { return target_.get(); }
    // Whether the running row is on screen and takes taps: a row that moves the camera waits for
    // it to arrive (and for a weed on its cell to be drawn) first.
    bool rowShown() const { return shownRow_ != nullptr && revealed_; }

    // Whether the map screen (or the build panel) is the one on top; the map's defaults: the
    // map is the only screen, none paused under it, the build panel its hooked state on top.
    std::function<bool()> mapIsCurrent;

  private:
    void frame();
    void showRow();
    bool rowReady() const;
    void revealRow();
    void placeDialog();
    bool weedShownAt(Point cell) const;
    void placeObjectTarget();
    void placeArrow(GameObject& arrow, const UiRect& hole, const UiRect& area);
    std::vector<UiRect> textsAndButtons(const Canvas& overlay) const;
    void placeCellTarget();
    void click(const UiPointerEventData& data);
    double now() const;

    Engine& engine_;
    MapLogic& logic_;
    Handle<TutorialOverlay> overlay_;
    UiEventSystem& events_;
    presentation::StrategicCameraControl* camera_;
    std::unique_ptr<Tutorial> tutorial_;
    Engine::HookId hook_ = 0;
    const void* shownRow_ = nullptr;
    int shownIndex_ = -1;
    bool dialogWasShown_ = false;
    bool revealed_ = false;
    bool dialogPlaced_ = false;
    float dialogX_ = 0;
    float dialogY_ = 0;
    ObjectHandle target_;
    // The hole the arrow was last placed for, and where it went (placed again when the hole moves).
    UiRect arrowHole_;
    int arrowPlace_ = 0;
    double cameraMoveAt_ = -1;
    double cameraArriveAt_ = -1;
    double shownAt_ = 0;
};

}  // namespace vh
