/*
 * Measures interface objects along one axis at a time and writes sizes and positions into their
 * rectangles. Measuring goes down the tree: layoutSizes asks a group for its contentSizes, which
 * for rows and columns asks layoutSizes about each child whose size the group controls. Placing
 * starts in applyLayout, which runs a fitter on the same object and then arrange, where the
 * children are listed, prepared, given slots and moved. The slots come from the group's own
 * computeSlots, so rows, columns and grids share the rest of the path. Each group keeps its lists
 * as members, one for arranging and another for measuring, because measuring happens in the middle
 * of arranging.
 */
#include "ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace vh {

namespace {

// Differences below this are float noise, not layout: leaving them alone keeps a second pass
// from touching anything.
constexpr float kSettled = 1e-3f;

bool differs(float a, float b) {
    return std::fabs(a - b) > kSettled;
}

int idx(UiAxis axis) {
    return static_cast<int>(axis);
}

float along(Vec2 v, UiAxis axis) {
    return axis == UiAxis::Horizontal ? v.x : v.y;
}

// The first enabled component of that type, or null. A disabled one does not end the search, so an
// enabled one further on is still found.
template <typename T>
T* enabledComponent(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) return t;
    }
    return nullptr;
}

// UiLayoutSource is not itself a Component, so the enabled state has to be read from the component
// before the cast across to the interface.
UiLayoutSource* enabledSource(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* s = dynamic_cast<UiLayoutSource*>(c.get())) return s;
    }
    return nullptr;
}

float currentSize(const RectTransform& r, UiAxis axis) {
    return along(r.size(), axis);
}

// Puts a child at a place measured from its parent's top-left corner, anchored to that corner.
void placeChild(RectTransform& child, float left, float top, Vec2 size) {
    // Anchors have y running up while slots run down, hence the negative y below. A 100 x 40 child
    // with its pivot at the centre, placed at left 10 and top 20, gets the position (60, -40).
    const Vec2 corner{0, 1};
    const Vec2 pivot = child.pivot();
    const Vec2 position{left + pivot.x * size.x, -top - (1 - pivot.y) * size.y};
    if (child.anchorMin() != corner || child.anchorMax() != corner) child.setAnchors(corner, corner);
    // With both anchors on one point the size delta is the size itself, so this comparison holds
    // only once the anchors are set.
    const Vec2 delta = child.sizeDelta();
    if (differs(delta.x, size.x) || differs(delta.y, size.y)) child.setSizeDelta(size);
    const Vec2 at = child.anchoredPosition();
    if (differs(at.x, position.x) || differs(at.y, position.y)) child.setAnchoredPosition(position);
}

// Division rounded up for counts: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. A divisor of
// zero or less gives 0 rather than a division by zero.
int ceilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

// --- sizes

namespace ui {

UiLayoutSizes layoutSizes(const GameObject& object, UiAxis axis) {
    UiLayoutSizes s;
    // The first of these that exists decides alone: a group hides a source on the same object. A
    // source or a bare rectangle fills in only preferred, leaving min and flexible at 0.
    if (const LayoutGroup* group = enabledComponent<LayoutGroup>(object)) {
        s = group->contentSizes(axis);
    } else if (const UiLayoutSource* source = enabledSource(object)) {
        s.preferred = along(source->preferredSize(), axis);
    } else if (const RectTransform* r = object.getComponent<RectTransform>()) {
        s.preferred = currentSize(*r, axis);
    }
    // Each value is overridden separately, so an element that sets just a min width keeps the
    // preferred width found above.
    if (const LayoutElement* e = enabledComponent<LayoutElement>(object)) {
        const bool h = axis == UiAxis::Horizontal;
        const float min = h ? e->minWidth() : e->minHeight();
        const float preferred = h ? e->preferredWidth() : e->preferredHeight();
        const float flexible = h ? e->flexibleWidth() : e->flexibleHeight();
        if (min >= 0) s.min = min;
        if (preferred >= 0) s.preferred = preferred;
        if (flexible >= 0) s.flexible = flexible;
    }
    // The groups interpolate from min to preferred and count on this order: min 50 with preferred
    // 30 is reported as 50 and 50.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

// Climbs to the outermost canvas and lays out from there, so the cost is that of the whole tree
// and not of the one object.
void forceLayout(GameObject& object) {
    Canvas* canvas = object.getComponentInParent<Canvas>();
    if (!canvas) {
        Log::errorF("layout: {0} is not in a canvas", object.name());
        return;
    }
    while (Canvas* up = canvas->parentCanvas()) canvas = up;
    canvas->updateLayout();
}

}  // namespace ui

// --- groups

namespace {

bool takesPart(const GameObject& c) {
    // A row destroyed this frame is still a child until the frame ends; callers that clear and
    // refill a list measure it at once.
    if (!c.activeSelf() || c.destroying() || !c.getComponent<RectTransform>()) return false;
    // Only an enabled element can take its object out of the layout; switching the element off
    // brings the child back in.
    const LayoutElement* e = enabledComponent<LayoutElement>(c);
    return !(e && e->ignoreLayout());
}

}  // namespace

// Applies the same test as layoutChildren, so the grid's column count, worked out from this
// number, agrees with the list it then places.
size_t LayoutGroup::layoutChildCount() const {
    size_t n = 0;
    for (const GameObject* c : gameObject().children()) n += takesPart(*c) ? 1 : 0;
    return n;
}

void LayoutGroup::layoutChildren(std::vector<RectTransform*>& out) const {
    out.clear();
    for (GameObject* c : gameObject().children()) {
        if (takesPart(*c)) out.push_back(c->getComponent<RectTransform>());
    }
}

// Relies on UiAlignment being declared row by row, three to a row. MiddleRight is 5: 5 % 3 = 2
// gives 1 across (right), and 5 / 3 = 1 gives 0.5 down (middle).
float LayoutGroup::alignmentFraction(UiAxis axis) const {
    const int a = static_cast<int>(childAlignment_);
    return 0.5f * static_cast<float>(axis == UiAxis::Horizontal ? a % 3 : a / 3);
}

float LayoutGroup::paddingTotal(UiAxis axis) const {
    return axis == UiAxis::Horizontal ? padding_.left + padding_.right : padding_.top + padding_.bottom;
}

float LayoutGroup::paddingStart(UiAxis axis) const {
    return axis == UiAxis::Horizontal ? padding_.left : padding_.top;
}

float LayoutGroup::ownSize(UiAxis axis) const {
    const auto* r = gameObject().getComponent<RectTransform>();
    return r ? currentSize(*r, axis) : 0;
}

// For a size of 100 with padding 10 and 10, content of 60 leaves a surplus of 20 and starts at 20
// when centred. The surplus may be negative: centred content of 120 starts at -10 and hangs over
// both sides equally.
float LayoutGroup::startOffset(UiAxis axis, float contentSize) const {
    const float surplus = ownSize(axis) - (contentSize + paddingTotal(axis));
    return paddingStart(axis) + surplus * alignmentFraction(axis);
}

void LayoutGroup::applyLayout() {
    if (!gameObject().activeInHierarchy()) return;
    // The fitter first: the children are arranged in the size it gives.
    if (ContentSizeFitter* fitter = enabledComponent<ContentSizeFitter>(gameObject())) fitter->fit();
    arrange();
}

void LayoutGroup::arrange() {
    rectOf(gameObject());
    // Must stay a different list from measured_, which contentSizes clears and refills while
    // computeSlots is still reading this one.
    std::vector<RectTransform*>& children = arranged_;
    layoutChildren(children);
    // Has to come before computeSlots: it records the children's sizes while they are still
    // untouched by this arrangement.
    prepareChildren(children);
    std::vector<Slot>& slots = slots_;
    computeSlots(children, slots);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform& child = *children[i];
        // Only a change of size matters to the child's own children. Their places are measured
        // from the child's corner, so they follow a plain move by themselves.
        const Vec2 before = child.size();
        placeChild(child, slots[i].pos[0], slots[i].pos[1], {slots[i].size[0], slots[i].size[1]});
        const Vec2 after = child.size();
        if (!differs(before.x, after.x) && !differs(before.y, after.y)) continue;
        // Its own children were arranged for the old size (children run before parents).
        if (LayoutGroup* inner = enabledComponent<LayoutGroup>(child.gameObject())) inner->arrange();
    }
}

// --- rows and columns

UiLayoutSizes HorizontalOrVerticalLayoutGroup::childSizes(const RectTransform& child, UiAxis axis) const {
    UiLayoutSizes s;
    if (control_[idx(axis)]) {
        s = ui::layoutSizes(child.gameObject(), axis);
    } else {
        s.min = s.preferred = currentSize(child, axis);
    }
    if (expand_[idx(axis)]) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// Once written, the recorded size is what the group measures from then on. Resizing the child's
// rectangle along a controlled axis no longer has an effect; its preferred size has to be changed
// instead.
void HorizontalOrVerticalLayoutGroup::prepareChildren(const std::vector<RectTransform*>& children) {
    for (RectTransform* child : children) {
        GameObject& o = child->gameObject();
        // These report a size of their own that can change with their content, and a recorded one
        // would override it.
        if (enabledComponent<LayoutGroup>(o) || enabledSource(o)) continue;
        auto* element = o.getComponent<LayoutElement>();
        if (element && !element->enabled()) continue;  // switched off on purpose
        for (UiAxis axis : {UiAxis::Horizontal, UiAxis::Vertical}) {
            if (!control_[idx(axis)]) continue;
            const bool h = axis == UiAxis::Horizontal;
            // A preferred size that is already there, set by hand or recorded in an earlier pass,
            // is kept.
            if (element && (h ? element->preferredWidth() : element->preferredHeight()) >= 0) continue;
            if (!element) element = o.addComponent<LayoutElement>();
            const float now = currentSize(*child, axis);
            h ? element->setPreferredWidth(now) : element->setPreferredHeight(now);
        }
    }
}

UiLayoutSizes HorizontalOrVerticalLayoutGroup::contentSizes(UiAxis axis) const {
    const std::vector<RectTransform*>& children = measured_;
    layoutChildren(measured_);
    const float pad = paddingTotal(axis);
    // True when the axis asked for runs across the line: the width of a column or the height of a
    // row. Across, the largest child counts; along, the children add up.
    const bool across = vertical_ != (axis == UiAxis::Vertical);
    UiLayoutSizes total{pad, pad, 0};
    for (const RectTransform* c : children) {
        const UiLayoutSizes s = childSizes(*c, axis);
        if (across) {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        } else {
            total.min += s.min + spacing_;
            total.preferred += s.preferred + spacing_;
            total.flexible += s.flexible;
        }
    }
    // The loop added a gap after every child, so the last one comes off. Three rows of 40 with
    // spacing 10 and padding 5 and 5 make 10 + 150 - 10 = 150.
    if (!across && !children.empty()) {
        total.min -= spacing_;
        total.preferred -= spacing_;
    }
    // Children overlapping by more than they measure do not make a negative size.
    total.min = std::max(total.min, 0.0f);
    total.preferred = std::max({total.preferred, total.min, 0.0f});
    return total;
}

void HorizontalOrVerticalLayoutGroup::computeSlots(const std::vector<RectTransform*>& children,
                                                   std::vector<Slot>& slots) const {
    slots.assign(children.size(), Slot{});
    const UiAxis mainAxis = vertical_ ? UiAxis::Vertical : UiAxis::Horizontal;
    const UiAxis crossAxis = vertical_ ? UiAxis::Horizontal : UiAxis::Vertical;

    // Along the line: min sizes when squeezed, preferred ones when there is room, what is left
    // shared by flexibility (or, with no flexible child, the whole line aligned).
    {
        const int a = idx(mainAxis);
        const float size = ownSize(mainAxis);
        const UiLayoutSizes total = contentSizes(mainAxis);
        float pos = paddingStart(mainAxis);
        float perFlexible = 0;
        // Both numbers include the padding. Without a surplus the line starts at the padding
        // whatever the alignment, so what does not fit runs over the far end.
        const float surplus = size - total.preferred;
        if (surplus > 0) {
            if (total.flexible == 0) {
                pos = startOffset(mainAxis, total.preferred - paddingTotal(mainAxis));
            } else {
                // A surplus of 90 over children with flexible 1 and 2 gives 30 per unit, so they
                // grow by 30 and 60.
                perFlexible = surplus / total.flexible;
            }
        }
        float towardsPreferred = 0;
        if (total.min != total.preferred) {
            // How far every child gets from min to preferred. With a min total of 100, a preferred
            // total of 200 and a size of 150 it is 0.5, so a child of min 20 and preferred 60 gets
            // 40. The test above avoids dividing by zero.
            towardsPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
        }
        for (size_t i = 0; i < children.size(); ++i) {
            const UiLayoutSizes s = childSizes(*children[i], mainAxis);
            const float slot = s.min + (s.preferred - s.min) * towardsPreferred + s.flexible * perFlexible;
            if (control_[a]) {
                slots[i].pos[a] = pos;
                slots[i].size[a] = slot;
            } else {
                // The child keeps its size and is aligned within the slot; the line still advances
                // by the whole slot, which spreads such children apart.
                const float own = currentSize(*children[i], mainAxis);
                slots[i].pos[a] = pos + (slot - own) * alignmentFraction(mainAxis);
                slots[i].size[a] = own;
            }
            pos += slot + spacing_;
        }
    }

    // Across the line: each child on its own, aligned inside the padding.
    {
        const int a = idx(crossAxis);
        const float size = ownSize(crossAxis);
        const float inner = size - paddingTotal(crossAxis);
        for (size_t i = 0; i < children.size(); ++i) {
            const UiLayoutSizes s = childSizes(*children[i], crossAxis);
            const float upper = s.flexible > 0 ? size : s.preferred;
            // With 200 inside the padding, a child preferring 80 gets 80, a flexible one gets 200,
            // and one with a min of 250 gets 250 and overflows.
            const float required = std::max(s.min, std::min(inner, upper));
            const float start = startOffset(crossAxis, required);
            if (control_[a]) {
                slots[i].pos[a] = start;
                slots[i].size[a] = required;
            } else {
                const float own = currentSize(*children[i], crossAxis);
                slots[i].pos[a] = start + (required - own) * alignmentFraction(crossAxis);
                slots[i].size[a] = own;
            }
        }
    }
}

// --- grids

int GridLayoutGroup::columnsThatFit() const {
    const float step = cellSize_.x + spacing_.x;
    const int n = static_cast<int>(layoutChildCount());
    // Cells that do not advance would fit without end, so all the children go in one row.
    if (step <= 0) return std::max(1, n);
    // One gap is added because n cells have only n - 1 gaps: 320 wide with cells of 100 and gaps
    // of 10 gives 330 / 110 = 3. The small tolerance keeps float noise on an exact fit from losing
    // a column.
    const float room = ownSize(UiAxis::Horizontal) - paddingTotal(UiAxis::Horizontal) + spacing_.x;
    return std::max(1, static_cast<int>(std::floor((room + kSettled) / step)));
}

int GridLayoutGroup::rowsThatFit() const {
    const float step = cellSize_.y + spacing_.y;
    const int n = static_cast<int>(layoutChildCount());
    if (step <= 0) return std::max(1, n);
    const float room = ownSize(UiAxis::Vertical) - paddingTotal(UiAxis::Vertical) + spacing_.y;
    return std::max(1, static_cast<int>(std::floor((room + kSettled) / step)));
}

UiLayoutSizes GridLayoutGroup::contentSizes(UiAxis axis) const {
    const int n = static_cast<int>(layoutChildCount());
    const float pad = paddingTotal(axis);
    const float cell = along(cellSize_, axis);
    const float gap = along(spacing_, axis);
    auto span = [&](int cells) {
        return cells <= 0 ? pad : pad + (cell + gap) * static_cast<float>(cells) - gap;
    };
    if (axis == UiAxis::Horizontal) {
        switch (constraint_) {
            case Constraint::FixedColumnCount:
                return {span(constraintCount_), span(constraintCount_), 0};
            case Constraint::FixedRowCount: {
                const int cols = ceilDiv(n, constraintCount_);
                return {span(cols), span(cols), 0};
            }
            case Constraint::Flexible:
                // The min is a single column and the preferred width a roughly square grid: 10
                // children ask for 4 columns.
                return {span(n > 0 ? 1 : 0),
                        span(static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))), 0};
        }
    }
    int rows = 0;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            rows = ceilDiv(n, constraintCount_);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCount_;
            break;
        case Constraint::Flexible:
            // The height of a flexible grid follows from the width its rectangle has at this
            // moment, so it is only as current as that width.
            rows = ceilDiv(n, columnsThatFit());
            break;
    }
    return {span(rows), span(rows), 0};
}

void GridLayoutGroup::computeSlots(const std::vector<RectTransform*>& children,
                                   std::vector<Slot>& slots) const {
    const int n = static_cast<int>(children.size());
    slots.assign(children.size(), Slot{});
    // Also keeps the clamps below valid, as their upper bound n must not fall under 1.
    if (n == 0) return;
    int cols = 1, rows = 1;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            cols = constraintCount_;
            rows = ceilDiv(n, cols);
            break;
        case Constraint::FixedRowCount:
            rows = constraintCount_;
            cols = ceilDiv(n, rows);
            break;
        case Constraint::Flexible:
            cols = columnsThatFit();
            rows = rowsThatFit();
            break;
    }
    const int perRow = std::max(1, cols);
    // Alignment goes by the cells really occupied, not by the constraint: 2 children in a grid of
    // 5 columns are centred as a block of 2.
    const int usedCols = std::clamp(cols, 1, n);
    // Five children with a fixed count of 4 rows get 2 columns and so fill 3 rows, and 3 is what
    // is aligned. In a flexible grid, rows beyond those that fit are left out of the height and
    // run on below.
    const int usedRows = std::clamp(rows, 1, std::max(1, ceilDiv(n, perRow)));
    const float width =
        static_cast<float>(usedCols) * cellSize_.x + static_cast<float>(usedCols - 1) * spacing_.x;
    const float height =
        static_cast<float>(usedRows) * cellSize_.y + static_cast<float>(usedRows - 1) * spacing_.y;
    const float left = startOffset(UiAxis::Horizontal, width);
    const float top = startOffset(UiAxis::Vertical, height);
    for (int i = 0; i < n; ++i) {
        const int col = i % perRow;
        const int row = i / perRow;
        Slot& s = slots[static_cast<size_t>(i)];
        s.pos[0] = left + static_cast<float>(col) * (cellSize_.x + spacing_.x);
        s.pos[1] = top + static_cast<float>(row) * (cellSize_.y + spacing_.y);
        s.size[0] = cellSize_.x;
        s.size[1] = cellSize_.y;
    }
}

// --- fitters

bool ContentSizeFitter::fit() {
    RectTransform& r = rectOf(gameObject());
    const RectTransform* parent = r.parentRect();
    const Vec2 parentSize = parent ? parent->size() : Vec2{};
    Vec2 delta = r.sizeDelta();
    bool changed = false;
    for (UiAxis axis : {UiAxis::Horizontal, UiAxis::Vertical}) {
        const FitMode mode = fit_[idx(axis)];
        if (mode == FitMode::Unconstrained) continue;
        const UiLayoutSizes s = ui::layoutSizes(gameObject(), axis);
        // A layout source fills in only preferred, so MinSize gives 0 there unless a group or a
        // layout element supplies a min.
        const float target = mode == FitMode::MinSize ? s.min : s.preferred;
        if (!differs(target, currentSize(r, axis))) continue;
        // The size delta is what the rectangle adds to its anchors' stretch of the parent.
        const float stretch = along(r.anchorMax(), axis) - along(r.anchorMin(), axis);
        // Anchors spanning a parent 400 wide already give 400, so a target of 300 needs a delta of
        // -100. With the anchors together the stretch is 0 and the delta is the target.
        const float d = target - stretch * along(parentSize, axis);
        (axis == UiAxis::Horizontal ? delta.x : delta.y) = d;
        changed = true;
    }
    if (changed) r.setSizeDelta(delta);
    return changed;
}

void ContentSizeFitter::applyLayout() {
    if (!gameObject().activeInHierarchy()) return;
    // A group on the same object fits first and then arranges in the new size.
    if (enabledComponent<LayoutGroup>(gameObject())) return;
    fit();
}

}  // namespace vh
