/*
 * Turns anchors, pivot, position and size delta into a size and a local position, each worked out
 * from the parent's rectangle. Setters store their inputs first and then write positions, for the
 * object alone or down through its children. Changes to anchors or size delta raise one counter
 * shared by all rectangles, and a kept size is reused only while that counter and the scene's
 * hierarchy count stand still. World queries carry the resulting rectangle through the object's
 * world matrix.
 */
#include "ui/rect.h"

#include <algorithm>

#include "engine/scene.h"

namespace vh {

namespace {

// Each axis has its own fraction, and neither is clamped, so an anchor outside 0 to 1 lands
// outside the parent.
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// Changes of any rectangle's anchors or size delta, over every scene (main thread only). Starts
// above the kept sizes' initial count, so a new rectangle works its size out first.
uint64_t sizeChanges = 1;

}  // namespace

RectTransform& rectOf(GameObject& object) {
    if (auto* r = object.getComponent<RectTransform>()) return *r;
    auto* r = object.addComponent<RectTransform>();
    // Children the object already has are placed too, since they now have a parent rectangle to be
    // measured against.
    r->applyPlacement(true);
    return *r;
}

void RectTransform::setAnchorMin(Vec2 v) {
    setSizeInputs(v, anchorMax_, sizeDelta_);
    changedSize();
}

void RectTransform::setAnchorMax(Vec2 v) {
    setSizeInputs(anchorMin_, v, sizeDelta_);
    changedSize();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    setSizeInputs(min, max, sizeDelta_);
    changedSize();
}

void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    // The children are placed relative to this pivot, so they move with it.
    changedSize();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    // Children's positions are relative to this object, so a move leaves them as they are.
    placeSelf();
}

void RectTransform::setSizeDelta(Vec2 v) {
    setSizeInputs(anchorMin_, anchorMax_, v);
    changedSize();
}

void RectTransform::setRootSize(Vec2 size) {
    if (sizeDelta_ == size) return;
    setSizeInputs(anchorMin_, anchorMax_, size);
    // Only the children are placed: the position of a top rectangle belongs to its owner.
    placeChildren();
}

Vec2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::setOffsetMin(Vec2 v) {
    // Taken before the size delta is overwritten, as it depends on it. With pivot 0.5, position 0
    // and delta 100 the far corner is at 50; a new minimum of -70 gives delta 120 and position
    // -10, which keeps it at 50.
    const Vec2 max = offsetMax();
    setSizeInputs(anchorMin_, anchorMax_, {max.x - v.x, max.y - v.y});
    anchoredPosition_ = {v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y};
    changedSize();
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 min = offsetMin();
    setSizeInputs(anchorMin_, anchorMax_, {v.x - min.x, v.y - min.y});
    anchoredPosition_ = {min.x + sizeDelta_.x * pivot_.x, min.y + sizeDelta_.y * pivot_.y};
    changedSize();
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    // Insets shrink the full stretch: 10 left and 30 right give a delta of -40 and, with pivot
    // 0.5, a position of -10. The pivot is kept.
    setSizeInputs({0, 0}, {1, 1}, {-(left + right), -(bottom + top)});
    anchoredPosition_ = {left + sizeDelta_.x * pivot_.x, bottom + sizeDelta_.y * pivot_.y};
    changedSize();
}

void RectTransform::place(Vec2 anchor, Vec2 size, Vec2 position) {
    setSizeInputs(anchor, anchor, size);
    // Sharing the anchor's fraction lines matching points up: anchor 1, 1 at position 0 puts the
    // top-right corner on the parent's.
    pivot_ = anchor;
    anchoredPosition_ = position;
    changedSize();
}

// Looks one level up only; a direct parent without a RectTransform makes this rectangle count as a
// top.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

std::optional<UiRect> RectTransform::parentLocalRect() const {
    if (RectTransform* p = parentRect()) return p->rect();
    return std::nullopt;
}

void RectTransform::setSizeInputs(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta) {
    // Setting equal values leaves the counter alone, so kept sizes stay valid everywhere.
    if (anchorMin != anchorMin_ || anchorMax != anchorMax_ || sizeDelta != sizeDelta_) ++sizeChanges;
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    sizeDelta_ = sizeDelta;
}

Vec2 RectTransform::size() const {
    const uint64_t hierarchy = gameObject().scene().hierarchyCount();
    if (sizeChanges_ == sizeChanges && sizeHierarchy_ == hierarchy) return size_;
    const std::optional<UiRect> parent = parentLocalRect();
    // Asking for the parent's rectangle may climb the whole chain. At the top, the size delta is
    // the whole size.
    size_ = parent ? sizeIn(*parent) : sizeDelta_;
    sizeChanges_ = sizeChanges;
    sizeHierarchy_ = hierarchy;
    return size_;
}

Vec2 RectTransform::sizeIn(const UiRect& parent) const {
    // In a parent 1080 wide, anchors 0 and 1 with delta -40 give 1040; equal anchors give the
    // delta itself.
    return {(anchorMax_.x - anchorMin_.x) * parent.width + sizeDelta_.x,
            (anchorMax_.y - anchorMin_.y) * parent.height + sizeDelta_.y};
}

UiRect RectTransform::rectOfSize(Vec2 s) const {
    // The pivot is the local origin, so width 100 with pivot 0.5 starts at -50.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

UiRect RectTransform::rect() const {
    return rectOfSize(size());
}

void RectTransform::placeSelf() {
    // The owner of the tree places its top.
    if (const std::optional<UiRect> parent = parentLocalRect()) placeSelfIn(*parent);
}

void RectTransform::placeSelfIn(const UiRect& parent) {
    const Vec2 pmin = parent.min();
    const Vec2 pmax = parent.max();
    const Vec2 amin = lerp(pmin, pmax, anchorMin_);
    const Vec2 amax = lerp(pmin, pmax, anchorMax_);
    // The pivot sits at the same fraction of the anchors' stretch as of the rectangle itself.
    const Vec2 at = lerp(amin, amax, pivot_);
    const Vec3 old = gameObject().localPosition();
    // The depth is carried over, as layout decides only x and y.
    gameObject().setLocalPosition({at.x + anchoredPosition_.x, at.y + anchoredPosition_.y, old.z});
}

void RectTransform::placeChildren() {
    placeChildrenIn(rect());
}

// Each rectangle's own is worked out once on the way down, where asking every child for its
// parent's would climb the whole chain again.
void RectTransform::placeChildrenIn(const UiRect& own) {
    for (GameObject* c : gameObject().children()) {
        // A child without a RectTransform is skipped together with everything below it.
        if (auto* r = c->getComponent<RectTransform>()) {
            r->placeSelfIn(own);
            r->placeChildrenIn(r->rectOfSize(r->sizeIn(own)));
        }
    }
}

void RectTransform::changedSize() {
    placeSelf();
    placeChildren();
}

void RectTransform::applyPlacement(bool recursive) {
    placeSelf();
    if (recursive) placeChildren();
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
    const UiRect r = rect();
    const Affine2 m = gameObject().worldMatrix();
    return {m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
            m.apply({r.x + r.width, r.y})};
}

bool RectTransform::containsWorld(Vec2 world) const {
    const Affine2 m = gameObject().worldMatrix();
    // A zero scale shows nothing and takes nothing.
    if (m.determinant() == 0) return false;
    // Testing in local units stays exact for a rotated rectangle, where the world bounds would
    // take in too much.
    return rect().contains(m.inverse().apply(world));
}

UiRect RectTransform::worldBounds() const {
    const auto c = worldCorners();
    // Rotation or a negative scale can make any corner the lowest, so all are compared. A 100 by
    // 100 square turned 45 degrees has bounds about 141 wide.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace vh
