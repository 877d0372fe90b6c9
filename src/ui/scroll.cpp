#include "ui/scroll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene.h"
#include "platform/log.h"
#include "ui/canvas.h"
#include "ui/layout.h"

namespace vh {

namespace {

// Sizes closer than this count as equal: content that fits its viewport has nothing to scroll.
constexpr float kFitTolerance = 0.001f;
// An edge this close (canvas units, a fraction of a pixel) while springing back counts as reached.
constexpr float kEdgeTolerance = 0.5f;
// Content this close to its bounds is inside them: rectangles worked out through the transforms
// carry rounding of about this size, which must not keep a spring going for ever.
constexpr float kBoundsTolerance = 0.001f;

float& at(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float at(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// A critically damped spring towards target, smoothTime being roughly the time it takes; speed
// is carried between frames. It never overshoots the target.
float springTo(float current, float target, float& speed, float smoothTime, float dt) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

// How far the content follows a pointer that pulls it `over` units past an edge: less and less
// the further it goes, never more than one viewport.
float rubberBand(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    const float k = 1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f);
    return std::copysign(k * viewSize, over);
}

Canvas* topCanvasOf(const GameObject& object) {
    Canvas* c = object.getComponentInParent<Canvas>();
    while (c && c->parentCanvas()) c = c->parentCanvas();
    return c;
}

void copyRect(const RectTransform& from, RectTransform& to) {
    to.setAnchors(from.anchorMin(), from.anchorMax());
    to.setPivot(from.pivot());
    to.setSizeDelta(from.sizeDelta());
    to.setAnchoredPosition(from.anchoredPosition());
}

void copyScale(const GameObject& from, GameObject& to) {
    to.setLocalScale(from.localScale());
    to.setLocalRotation(from.localRotation());
}

void copyGroup(const LayoutGroup& from, LayoutGroup& to) {
    to.setPadding(from.padding());
    to.setChildAlignment(from.childAlignment());
    to.setEnabled(from.enabled());
}

template <typename Group>
void copyLine(const GameObject& from, GameObject& to) {
    const auto* g = from.getComponent<Group>();
    if (!g) return;
    auto* copy = to.addComponent<Group>();
    copyGroup(*g, *copy);
    copy->setSpacing(g->spacing());
    copy->setChildControlWidth(g->childControlWidth());
    copy->setChildControlHeight(g->childControlHeight());
    copy->setChildForceExpandWidth(g->childForceExpandWidth());
    copy->setChildForceExpandHeight(g->childForceExpandHeight());
}

// The content's layout: its group and size fitter, so rows added to a copy line up as in the
// template.
void copyLayout(const GameObject& from, GameObject& to) {
    copyLine<VerticalLayoutGroup>(from, to);
    copyLine<HorizontalLayoutGroup>(from, to);
    if (const auto* g = from.getComponent<GridLayoutGroup>()) {
        auto* copy = to.addComponent<GridLayoutGroup>();
        copyGroup(*g, *copy);
        copy->setCellSize(g->cellSize());
        copy->setSpacing(g->spacing());
        copy->setConstraint(g->constraint());
        copy->setConstraintCount(g->constraintCount());
    }
    if (const auto* f = from.getComponent<ContentSizeFitter>()) {
        auto* copy = to.addComponent<ContentSizeFitter>();
        copy->setHorizontalFit(f->horizontalFit());
        copy->setVerticalFit(f->verticalFit());
        copy->setEnabled(f->enabled());
    }
}

// A copy of one part (the viewport or the content): its rectangle, mask and hit area.
GameObject* cloneFrame(Scene& scene, const GameObject& from, GameObject* parent) {
    GameObject* o = scene.create(from.name(), parent);
    o->setLayer(from.layer());
    copyScale(from, *o);
    if (const auto* r = from.getComponent<RectTransform>()) copyRect(*r, rectOf(*o));
    if (const auto* m = from.getComponent<RectMask>()) {
        o->addComponent<RectMask>()->setEnabled(m->enabled());
    }
    if (const auto* h = from.getComponent<ScrollHitArea>()) {
        auto* copy = o->addComponent<ScrollHitArea>();
        copy->setColor(h->color());
        copy->setRaycastTarget(h->raycastTarget());
        copy->setEnabled(h->enabled());
    }
    return o;
}

}  // namespace

// --- settings

void ScrollView::setContent(RectTransform* content) {
    content_ = content;
    velocity_ = {0, 0};
    if (content) {
        previousPosition_ = content->anchoredPosition();
        notifiedPosition_ = content->anchoredPosition();
    }
}

void ScrollView::setDecelerationRate(float rate) {
    decelerationRate_ = std::isfinite(rate) ? std::clamp(rate, 0.0f, 1.0f) : kDefaultDecelerationRate;
}

// --- geometry

RectTransform* ScrollView::viewRect() const {
    if (RectTransform* v = viewport_.get()) return v;
    return &rectOf(gameObject());
}

ScrollView::Bounds ScrollView::viewBounds() const {
    const UiRect r = viewRect()->rect();
    return {r.min(), r.max()};
}

ScrollView::Bounds ScrollView::boundsInView(const RectTransform& rect) const {
    const Affine2 toLocal = viewRect()->gameObject().worldMatrix().inverse();
    const auto corners = rect.worldCorners();
    Bounds b{toLocal.apply(corners[0]), toLocal.apply(corners[0])};
    for (const Vec2& c : corners) {
        const Vec2 p = toLocal.apply(c);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

ScrollView::Bounds ScrollView::contentBounds() const {
    const RectTransform* c = content_.get();
    return c ? boundsInView(*c) : viewBounds();
}

Vec2 ScrollView::toView(Vec2 canvasPoint) const {
    const Affine2 world = viewRect()->gameObject().worldMatrix();
    if (world.determinant() == 0) return {0, 0};
    return world.inverse().apply(canvasPoint);
}

Vec2 ScrollView::offsetFor(Vec2 delta) const {
    Vec2 offset;
    const RectTransform* content = content_.get();
    if (!content || movementType_ == MovementType::Unrestricted) return offset;
    const Bounds view = viewBounds();
    const Bounds bounds = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!axisOn(axis)) continue;
        float lo = at(bounds.min, axis) + at(delta, axis);
        float hi = at(bounds.max, axis) + at(delta, axis);
        const float viewLo = at(view.min, axis);
        const float viewHi = at(view.max, axis);
        // Content smaller than the viewport rests with its pivot at the same fraction of the
        // viewport (a column pivoted at its top stays at the top).
        const float room = (viewHi - viewLo) - (hi - lo);
        if (room > 0) {
            const float pivot = at(content->pivot(), axis);
            lo -= room * pivot;
            hi += room * (1 - pivot);
        }
        if (lo > viewLo + kBoundsTolerance) {
            at(offset, axis) = viewLo - lo;
        } else if (hi < viewHi - kBoundsTolerance) {
            at(offset, axis) = viewHi - hi;
        }
    }
    return offset;
}

// --- normalised position

float ScrollView::normalizedAlong(int axis) const {
    if (!content_) return 0;
    const Bounds view = viewBounds();
    const Bounds bounds = contentBounds();
    const float hidden = at(bounds.size(), axis) - at(view.size(), axis);
    const float lo = at(bounds.min, axis);
    const float viewLo = at(view.min, axis);
    if (hidden <= kFitTolerance) return lo > viewLo + kFitTolerance ? 1.0f : 0.0f;
    return (viewLo - lo) / hidden;
}

void ScrollView::setNormalizedAlong(int axis, float position) {
    RectTransform* content = content_.get();
    if (!content) {
        Log::error("scroll view has no content");
        return;
    }
    if (!std::isfinite(position)) {
        Log::error("scroll position is not a number");
        return;
    }
    const Bounds view = viewBounds();
    const Bounds bounds = contentBounds();
    const float hidden = at(bounds.size(), axis) - at(view.size(), axis);
    if (hidden <= kFitTolerance) return;  // it all shows: there is nowhere to go
    const float wantLo = at(view.min, axis) - position * hidden;
    Vec2 p = content->anchoredPosition();
    at(p, axis) += wantLo - at(bounds.min, axis);
    at(velocity_, axis) = 0;
    moveContent(p);
    notifyIfMoved();
}

Vec2 ScrollView::normalizedPosition() const {
    return {normalizedAlong(0), normalizedAlong(1)};
}

void ScrollView::setNormalizedPosition(Vec2 position) {
    setNormalizedAlong(0, position.x);
    setNormalizedAlong(1, position.y);
}

float ScrollView::contentLocalY() const {
    const RectTransform* content = content_.get();
    return content ? content->gameObject().localPosition().y : 0;
}

void ScrollView::setContentLocalY(float y) {
    RectTransform* content = content_.get();
    if (!content) {
        Log::error("scroll view has no content");
        return;
    }
    if (!std::isfinite(y)) {
        Log::error("scroll position is not a number");
        return;
    }
    // The anchored position is what the layout pass keeps, so the local y goes through it.
    Vec2 p = content->anchoredPosition();
    p.y += y - contentLocalY();
    velocity_.y = 0;
    moveContent(p);
    notifyIfMoved();
}

// --- listeners and tweens

int ScrollView::addValueChangedListener(std::function<void(Vec2)> listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void ScrollView::removeValueChangedListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ScrollView::moveContent(Vec2 anchoredPosition) {
    RectTransform* content = content_.get();
    if (!content || content->anchoredPosition() == anchoredPosition) return;
    content->setAnchoredPosition(anchoredPosition);
}

void ScrollView::notifyIfMoved() {
    const RectTransform* content = content_.get();
    if (!content || content->anchoredPosition() == notifiedPosition_) return;
    notifiedPosition_ = content->anchoredPosition();
    if (listeners_.empty()) return;
    const Vec2 position = normalizedPosition();
    // A listener may add or remove listeners.
    const std::vector<Listener> current = listeners_;
    for (const Listener& l : current) l.fn(position);
}

TweenRef ScrollView::tweenNormalizedTo(Tweens& tweens, Vec2 position, double seconds) {
    const uint64_t moves = userMoves_;
    return tweens.custom(
        this, TweenProperty::Custom, 2,
        [this] {
            const Vec2 p = normalizedPosition();
            return TweenFloats{{p.x, p.y, 0, 0}};
        },
        [this, moves](const TweenFloats& f) {
            if (userMoves_ == moves) setNormalizedPosition({f.v[0], f.v[1]});
        },
        TweenFloats{{position.x, position.y, 0, 0}}, seconds);
}

TweenRef ScrollView::tweenVerticalTo(Tweens& tweens, float position, double seconds) {
    const uint64_t moves = userMoves_;
    return tweens.custom(
        this, TweenProperty::Custom, 1,
        [this] {
            return TweenFloats{{verticalNormalizedPosition(), 0, 0, 0}};
        },
        [this, moves](const TweenFloats& f) {
            if (userMoves_ == moves) setVerticalNormalizedPosition(f.v[0]);
        },
        TweenFloats{{position, 0, 0, 0}}, seconds);
}

// --- snapping

void ScrollView::snapTo(const GameObject& child, SnapAlign align) {
    RectTransform* content = content_.get();
    if (!content) {
        Log::error("scroll view has no content");
        return;
    }
    if (&child != &content->gameObject() && !child.isChildOf(&content->gameObject())) {
        Log::errorF("snap target is not in the scroll content {0}", child.name());
        return;
    }
    const RectTransform* rect = child.getComponent<RectTransform>();
    if (!rect) {
        Log::errorF("snap target has no rectangle {0}", child.name());
        return;
    }
    if (Canvas* canvas = topCanvasOf(gameObject())) canvas->updateLayout();

    const Bounds view = viewBounds();
    const Bounds target = boundsInView(*rect);
    Vec2 delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (!axisOn(axis)) continue;
        if (align == SnapAlign::Center) {
            at(delta, axis) = (at(view.min, axis) + at(view.max, axis)) / 2 -
                              (at(target.min, axis) + at(target.max, axis)) / 2;
        } else if (axis == 0) {
            delta.x = view.min.x - target.min.x;  // left edges together
        } else {
            delta.y = view.max.y - target.max.y;  // top edges together
        }
    }
    Vec2 p = content->anchoredPosition() + delta;
    if (movementType_ != MovementType::Unrestricted) {
        p = p + offsetFor(p - content->anchoredPosition());
    }
    velocity_ = {0, 0};
    takenOver();
    moveContent(p);
    previousPosition_ = content->anchoredPosition();
    notifyIfMoved();
}

// --- movement

void ScrollView::beginDrag(Vec2 canvasPoint) {
    const RectTransform* content = content_.get();
    if (!content || !isActiveAndEnabled()) return;
    dragging_ = true;
    velocity_ = {0, 0};
    takenOver();
    dragStartPointer_ = toView(canvasPoint);
    dragStartContent_ = content->anchoredPosition();
}

void ScrollView::dragTo(Vec2 canvasPoint) {
    RectTransform* content = content_.get();
    if (!dragging_ || !content) return;
    const Vec2 pointer = toView(canvasPoint);
    Vec2 p = content->anchoredPosition();
    if (horizontal_) p.x = dragStartContent_.x + pointer.x - dragStartPointer_.x;
    if (vertical_) p.y = dragStartContent_.y + pointer.y - dragStartPointer_.y;
    const Vec2 offset = offsetFor(p - content->anchoredPosition());
    if (movementType_ == MovementType::Clamped) {
        p = p + offset;
    } else if (movementType_ == MovementType::Elastic) {
        const Vec2 view = viewBounds().size();
        if (offset.x != 0) p.x += offset.x - rubberBand(offset.x, view.x);
        if (offset.y != 0) p.y += offset.y - rubberBand(offset.y, view.y);
    }
    takenOver();
    moveContent(p);
    notifyIfMoved();
}

void ScrollView::endDrag() {
    dragging_ = false;
}

void ScrollView::scrollSteps(float steps) {
    RectTransform* content = content_.get();
    if (!content || !std::isfinite(steps) || steps == 0) return;
    Vec2 delta;
    if (vertical_) {
        delta.y = -steps * wheelStep_;  // away from the user shows what lies above
    } else if (horizontal_) {
        delta.x = steps * wheelStep_;  // a row without a vertical axis takes the wheel sideways
    } else {
        return;
    }
    Vec2 p = content->anchoredPosition() + delta;
    // A wheel step never pulls past an edge: there is no release to spring back from.
    if (movementType_ != MovementType::Unrestricted) p = p + offsetFor(delta);
    velocity_ = {0, 0};
    takenOver();
    moveContent(p);
    previousPosition_ = content->anchoredPosition();
    notifyIfMoved();
}

void ScrollView::step(float dt) {
    RectTransform* content = content_.get();
    if (!content) return;
    if (dt > 0) {
        const Vec2 offset = offsetFor({0, 0});
        const Vec2 start = content->anchoredPosition();
        if (!dragging_ && (offset != Vec2{0, 0} || velocity_ != Vec2{0, 0})) {
            Vec2 p = start;
            for (int axis = 0; axis < 2; ++axis) {
                float& speed = at(velocity_, axis);
                if (!axisOn(axis)) {
                    speed = 0;
                    continue;
                }
                const float off = at(offset, axis);
                if (movementType_ == MovementType::Elastic && off != 0) {
                    const float edge = at(p, axis) + off;
                    at(p, axis) = springTo(at(p, axis), edge, speed, elasticity_, dt);
                    if (std::fabs(edge - at(p, axis)) < kEdgeTolerance) {
                        at(p, axis) = edge;
                        speed = 0;
                    }
                    if (std::fabs(speed) < kStopSpeed) speed = 0;
                } else if (inertia_) {
                    speed *= std::pow(decelerationRate_, dt);
                    if (std::fabs(speed) < kStopSpeed) speed = 0;
                    at(p, axis) += speed * dt;
                } else {
                    speed = 0;
                }
            }
            if (movementType_ == MovementType::Clamped) {
                const Vec2 fix = offsetFor(p - start);
                if (fix.x != 0) velocity_.x = 0;
                if (fix.y != 0) velocity_.y = 0;
                p = p + fix;
            }
            moveContent(p);
        }
        if (dragging_ && inertia_) {
            // The speed of the last frames, smoothed so one uneven frame does not decide a throw.
            const Vec2 now = content->anchoredPosition();
            const Vec2 measured = {(now.x - previousPosition_.x) / dt, (now.y - previousPosition_.y) / dt};
            const float w = std::min(dt * 10.0f, 1.0f);
            velocity_ = {velocity_.x + (measured.x - velocity_.x) * w,
                         velocity_.y + (measured.y - velocity_.y) * w};
        }
    }
    previousPosition_ = content->anchoredPosition();
    notifyIfMoved();
}

// --- pointer events

void ScrollView::onBeginDrag(const UiPointerEventData& e) {
    if (dragging_ || e.button != MouseButton::Left) return;
    dragPointer_ = e.pointerId;
    beginDrag(e.canvasPosition);
}

void ScrollView::onDrag(const UiPointerEventData& e) {
    if (dragging_ && e.pointerId == dragPointer_) dragTo(e.canvasPosition);
}

void ScrollView::onEndDrag(const UiPointerEventData& e) {
    if (dragging_ && e.pointerId == dragPointer_) endDrag();
}

void ScrollView::onScroll(const UiPointerEventData& e) {
    scrollSteps(e.scrollDelta);
}

void ScrollView::onLateUpdate(float dt) {
    step(dt);
}

void ScrollView::onDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

// --- templates

ScrollView* buildVerticalScrollView(GameObject& root) {
    Scene& scene = root.scene();
    rectOf(root).stretch();

    GameObject* viewport = scene.create(std::string(scroll_names::kViewport), &root);
    RectTransform& viewRect = rectOf(*viewport);
    viewRect.stretch();
    viewport->addComponent<RectMask>();
    viewport->addComponent<ScrollHitArea>()->setColor({0, 0, 0, 0});

    GameObject* content = scene.create(std::string(scroll_names::kContent), viewport);
    RectTransform& contentRect = rectOf(*content);
    contentRect.setAnchors({0, 1}, {1, 1});
    contentRect.setPivot({0.5f, 1});
    contentRect.setSizeDelta({0, 0});
    contentRect.setAnchoredPosition({0, 0});
    // Rows keep their own heights and take the full width; the content grows with them.
    auto* column = content->addComponent<VerticalLayoutGroup>();
    column->setChildControlWidth(true);
    column->setChildForceExpandWidth(true);
    content->addComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);

    auto* view = root.addComponent<ScrollView>();
    view->setHorizontal(false);
    view->setVertical(true);
    view->setViewport(&viewRect);
    view->setContent(&contentRect);
    return view;
}

ScrollView* cloneScrollView(const ScrollView& scrollTemplate, GameObject* parent) {
    const RectTransform* content = scrollTemplate.content();
    if (!content) {
        Log::error("scroll view template has no content");
        return nullptr;
    }
    const GameObject& from = scrollTemplate.gameObject();
    Scene& scene = from.scene();
    GameObject* root = cloneFrame(scene, from, parent);
    rectOf(*root);

    // The viewport is the root itself, or a part between the root and the content.
    const RectTransform* viewport = scrollTemplate.viewport();
    GameObject* viewCopy = root;
    if (viewport && &viewport->gameObject() != &from)
        viewCopy = cloneFrame(scene, viewport->gameObject(), root);
    GameObject* contentParent = viewCopy;
    if (content->gameObject().parent() != (viewport ? &viewport->gameObject() : &from)) {
        // Not the usual set-up; the content goes under the viewport all the same.
        Log::warning("scroll content is not a child of its viewport");
    }
    GameObject* contentCopy = cloneFrame(scene, content->gameObject(), contentParent);
    copyLayout(content->gameObject(), *contentCopy);

    auto* view = root->addComponent<ScrollView>();
    view->setHorizontal(scrollTemplate.horizontal());
    view->setVertical(scrollTemplate.vertical());
    view->setMovementType(scrollTemplate.movementType());
    view->setElasticity(scrollTemplate.elasticity());
    view->setInertia(scrollTemplate.inertia());
    view->setDecelerationRate(scrollTemplate.decelerationRate());
    view->setWheelStep(scrollTemplate.wheelStep());
    view->setViewport(viewCopy == root ? nullptr : &rectOf(*viewCopy));
    view->setContent(&rectOf(*contentCopy));
    view->setEnabled(scrollTemplate.enabled());
    root->setActive(from.activeSelf());
    return view;
}

}  // namespace vh
