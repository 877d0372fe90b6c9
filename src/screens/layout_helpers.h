#pragma once
// The main canvas of the scene, safe-area anchoring and small layout helpers of the windows.
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "ui/canvas.h"
#include "ui/events.h"

namespace vh {

// Owns the scene's main canvas (the "hud" layer); windows, anchors and fitters measure against it.
class SceneSetup : public Component {
  public:
    explicit SceneSetup(Engine& engine) : engine_(&engine) {}
    // A root object "SceneSetup" with the main canvas; becomes the instance.
    static SceneSetup* create(Engine& engine);
    static SceneSetup* instance() { return instance_.get(); }

    Engine& engine() const { return *engine_; }
    Canvas* canvas() const { return canvas_.get(); }

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    static inline Handle<SceneSetup> instance_;
    Engine* engine_;
    Handle<Canvas> canvas_;
};

// Moves or stretches a rectangle away from the parts of the screen that a notch or a system bar
// covers. Applied to every anchor once per scene (the map screen's entry) and to anchors made
// after that when they are made.
class SafeZoneAnchor3 : public Component {
  public:
    struct Sides {
        bool top = false;
        bool bottom = false;
        bool bottomAnchoredPosition = false;
        bool center = false;
        bool invCenter = false;
    };

    explicit SafeZoneAnchor3(Sides sides) : sides_(sides) {}

    static void UpdateInstances();
    // The full reload: a fresh scene applies the zone again.
    static void clear();
    static bool UpdateAllCalled() { return updateAllCalled_; }
    static size_t instanceCount() { return instances_.size(); }

    void apply();

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    static inline std::vector<SafeZoneAnchor3*> instances_;
    static inline bool updateAllCalled_ = false;
    Sides sides_;
    Vec2 originalSizeDelta_;
    Vec2 originalAnchoredPosition_;
};

// Scales the object to cover its canvas (keeping its shape), and gives its parent the scaled
// height, whenever the screen's size changes.
class MyAspectRatioFitter : public Component {
  public:
    float scale2 = 1;

  protected:
    void onStart() override { fit(); }
    void onLateUpdate(float) override;

  private:
    void fit();
    float screenW_ = 0, screenH_ = 0;
};

// Tells its listeners when the screen's size changed since the last frame.
class OrientationTrigger : public Component {
  public:
    std::vector<std::function<void()>> OnResolutionChange;
    static inline Vec2 resolution;

  protected:
    void onStart() override;
    void onUpdate(float) override;
};

// Left and right mouse buttons over a widget, each with down, up and click (a release still
// over the widget), and the pointer's moves across it.
class RightButtonTrigger : public Component, public UiPointerHandler {
  public:
    using Event = std::vector<std::function<void(const UiPointerEventData&)>>;
    Event onLeftDown, onLeftUp, onLeftClick, onRightDown, onRightUp, onRightClick, onMouseMove;
    bool isOver = false;
    bool isLeftPressed = false;
    bool isRightPressed = false;
    Vec2 lastIntersection;

    void onPointerEnter(const UiPointerEventData& d) override;
    void onPointerExit(const UiPointerEventData& d) override;
    void onPointerDown(const UiPointerEventData& d) override;
    void onPointerUp(const UiPointerEventData& d) override;

  private:
    void moved(const UiPointerEventData& d);
};

// Markers the scene data places; they do nothing.
class FullscreenFade : public Component {};
class TitleChanger : public Component {};

}  // namespace vh
