/*
 * Sizes top canvases to the camera, runs the layout pass and works out what the canvas groups
 * above an object add up to. Each frame a top canvas fits itself, lets the layout controllers
 * below it arrange their content and then places the rectangles; nested canvases are covered by
 * that pass. The group queries share one upward walk that ends at the top canvas. The constructor
 * and destructor keep the list behind living() current.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <deque>

#include "engine/scene.h"
#include "ui/image.h"

namespace vh {

namespace {

// Children before parents, so a controller sees its content already arranged. A nested canvas
// is part of its parent's pass.
void runControllers(GameObject* o) {
    for (GameObject* c : o->children()) runControllers(c);
    if (!o->mayHave(UiLayoutController::kKind)) return;
    for (const auto& comp : o->components()) {
        // The component's own flag is tested, not whether its object is active, so hidden content
        // is arranged too.
        if (!comp->enabled()) continue;
        if (auto* lc = dynamic_cast<UiLayoutController*>(comp.get())) lc->applyLayout();
    }
}

// Hands visit the enabled groups from the object upwards, nearest first, and returns false as soon
// as visit does. A nested canvas does not stop the walk, so groups above it count as well; the top
// canvas ends it after its own groups were visited.
template <typename Visit>
bool walkGroupsUp(const GameObject& object, Visit visit) {
    constexpr uint32_t kind = CanvasGroup::kKind | Canvas::kKind;
    for (const GameObject* o = object.nearestWith(kind); o; o = o->aboveWith(kind)) {
        if (o->mayHave(CanvasGroup::kKind)) {
            for (const auto& comp : o->components()) {
                if ((comp->kinds() & CanvasGroup::kKind) == 0) continue;
                if (auto* g = dynamic_cast<const CanvasGroup*>(comp.get()); g && g->enabled()) {
                    if (!visit(*g)) return false;
                }
            }
        }
        if (const Canvas* c = o->getComponent<Canvas>(); c && !c->parentCanvas()) break;
    }
    return true;
}

std::vector<Canvas*>& livingCanvases() {
    static std::vector<Canvas*> all;
    return all;
}

}  // namespace

Canvas::Canvas(const Camera& uiCamera) : camera_(&uiCamera) {
    setSortingLayer("hud");
    livingCanvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(livingCanvases(), this);
}

const std::vector<Canvas*>& Canvas::living() {
    return livingCanvases();
}

Canvas* Canvas::parentCanvas() const {
    const GameObject* p = gameObject().parent();
    return p ? p->getComponentInParent<Canvas>() : nullptr;
}

void Canvas::onCreate() {
    fit();
    rectTransform().applyPlacement(true);
}

bool Canvas::fit() {
    if (!isTop()) return false;
    const WorldRect v = camera_->visibleRect();
    const Vec2 size{v.maxX - v.minX, v.maxY - v.minY};
    const Vec2 centre{(v.minX + v.maxX) / 2, (v.minY + v.maxY) / 2};
    RectTransform& r = rectTransform();
    const Vec3 old = gameObject().localPosition();
    const bool moved = old.x != centre.x || old.y != centre.y;
    // The centre position covers the view only with a centred pivot, so a changed pivot forces a
    // refit too. A view from (-540, -960) to (540, 960) gives size 1080 x 1920 at (0, 0).
    const bool resized = r.sizeDelta() != size || r.pivot() != Vec2{0.5f, 0.5f};
    if (!moved && !resized) return false;
    if (r.pivot() != Vec2{0.5f, 0.5f}) r.setPivot({0.5f, 0.5f});
    gameObject().setLocalPosition({centre.x, centre.y, old.z});
    r.setRootSize(size);
    return true;
}

void Canvas::updateLayout() {
    // The fit comes first because controllers may measure the canvas, the placement last because
    // they change rectangles.
    fit();
    runControllers(&gameObject());
    rectTransform().applyPlacement(true);
}

void Canvas::onLateUpdate(float) {
    // Nested canvases are laid out by the top one.
    if (isTop()) updateLayout();
}

std::vector<Canvas*> Canvas::all(Scene& scene) {
    std::vector<Canvas*> out;
    // Breadth first: the roots are all looked at before any child.
    std::deque<GameObject*> queue(scene.roots().begin(), scene.roots().end());
    while (!queue.empty()) {
        GameObject* o = queue.front();
        queue.pop_front();
        if (auto* c = o->getComponent<Canvas>()) out.push_back(c);
        queue.insert(queue.end(), o->children().begin(), o->children().end());
    }
    return out;
}

DrawPlacement Canvas::placementFor(const GameObject& object) const {
    return {layerIndex(), sortingOrder(), canvas_groups::alpha(object), ui_draw::clipOf(object, camera())};
}

void Canvas::updateAll(Scene& scene) {
    for (Canvas* c : all(scene)) {
        if (c->isTop()) c->updateLayout();
    }
}

void CanvasGroup::setAlpha(float a) {
    alpha_ = std::clamp(a, 0.0f, 1.0f);
}

namespace canvas_groups {

float alpha(const GameObject& object) {
    float a = 1;
    // Two groups at 0.5 give 0.25; with no enabled group the result stays 1.
    walkGroupsUp(object, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool blocksRaycasts(const GameObject& object) {
    return walkGroupsUp(object, [](const CanvasGroup& g) { return g.blocksRaycasts(); });
}

bool interactable(const GameObject& object) {
    return walkGroupsUp(object, [](const CanvasGroup& g) { return g.interactable(); });
}

}  // namespace canvas_groups

}  // namespace vh
