#pragma once
// Canvases: the roots of the interface. A canvas is an interface layer of its own: its widgets draw
// in its sorting layer and order (the window stack, the tutorial overlay, dialogs and fades each
// have one) and pointers are tested against the topmost canvas first. A canvas at the top of the
// scene covers what the UI camera shows: the 1080 x 1920 reference layout scaled to fit the
// target, widened or heightened to the target's shape, so anchored widgets follow the edges when
// the window changes shape. A canvas under another one keeps its parent's rectangle rules and only
// brings its own layer and order (and its own hit testing).
//
// The layout pass (each frame before the render, or at once through updateLayout when a size is
// needed right away) runs the layout controllers of the tree, children before parents, and then
// places every rectangle.
#include <vector>

#include "engine/camera.h"
#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "engine/sorting.h"
#include "ui/rect.h"

namespace vh {

// Components that arrange rectangles (layout groups, size fitters) take part in the layout pass.
class UiLayoutController : public component_kind::Carries<component_kind::kLayoutController> {
  public:
    virtual ~UiLayoutController() = default;
    virtual void applyLayout() = 0;
};

class Canvas : public Component,
               public component_kind::Carries<component_kind::kCanvas>,
               public SortingSettings,
               public PlacementHost {
  public:
    // Lookups of a canvas test its own bit (it carries the placement host's too).
    static constexpr uint32_t kKind = component_kind::kCanvas;
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    // A canvas at the top of the scene, sized to what the camera shows; a new canvas is in the
    // "hud" layer.
    explicit Canvas(const Camera& uiCamera);
    ~Canvas() override;

    const Camera& camera() const { return *camera_; }
    // The nearest canvas above this one; null for a top canvas.
    Canvas* parentCanvas() const;
    bool isTop() const { return parentCanvas() == nullptr; }
    RectTransform& rectTransform() const { return rectOf(gameObject()); }
    // Its size in canvas units.
    Vec2 size() const { return rectTransform().size(); }
    // Target pixels per canvas unit.
    float scaleFactor() const { return camera_->pixelsPerUnit(); }

    // Target pixels (y down) to world units of the canvas (y up), and back.
    Vec2 screenToWorld(Vec2 screen) const { return camera_->screenToWorld(screen); }
    Vec2 worldToScreen(Vec2 world) const { return camera_->worldToScreen(world); }

    // Refits a top canvas to the camera, runs the layout controllers and places every rectangle.
    void updateLayout();
    // The layout pass of every canvas of the scene (before measuring what a layout made).
    static void updateAll(Scene& scene);
    // Every canvas of the scene, active or not, in scene order.
    static std::vector<Canvas*> all(Scene& scene);
    // Every canvas in existence, of any scene, attached or not, alive or retired, in no order:
    // for the pointer's per-frame search, which would otherwise walk every object of the scene.
    static const std::vector<Canvas*>& living();

    // A clip or emitter under the canvas draws in its layer and order, fades with the canvas
    // groups above it and is cut by the masks above it (a scroll viewport).
    DrawPlacement placementFor(const GameObject& object) const override;

  protected:
    void onCreate() override;
    void onLateUpdate(float dt) override;

  private:
    // Sets the top canvas's place and size from the camera; true when they changed.
    bool fit();

    const Camera* camera_;
};

// Multiplies its alpha into everything below it and can take its subtree out of hit testing or
// interaction (a window fading in, an overlay that lets taps through).
class CanvasGroup : public Component, public component_kind::Carries<component_kind::kCanvasGroup> {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float a);
    // False: nothing below is hit by a pointer (the pointer goes on to what lies beneath).
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool b) { blocksRaycasts_ = b; }
    // False: buttons below do not react.
    bool interactable() const { return interactable_; }
    void setInteractable(bool b) { interactable_ = b; }

  private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
};

namespace canvas_groups {
// The product of the enabled groups' alphas from the object up to its canvas (inclusive).
float alpha(const GameObject& object);
// False when an enabled group on the way up takes the subtree out of hit testing.
bool blocksRaycasts(const GameObject& object);
// False when an enabled group on the way up makes the subtree non-interactable.
bool interactable(const GameObject& object);
}  // namespace canvas_groups

}  // namespace vh
