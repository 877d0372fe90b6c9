#pragma once
// Layout of the interface: groups that line their children up in a row, a column or a grid, size
// fitters that grow a rectangle to what it holds, and elements that tell a group how big a child
// wants to be.
//
// Every piece is a layout controller and runs in its canvas's layout pass, children before
// parents. A group measures its children from scratch each time (so the children's own groups
// need not have run first for the numbers to be right) and, when it gives a child a new size and
// that child arranges its own children, arranges that child again at once, so a nested tree (a
// column of rows) settles in one pass. Nothing is written that is already in place, so a second
// pass with nothing changed moves nothing.
//
// Positions inside a group run from its top-left corner: the first child of a column is at the
// top, the first of a row at the left. Children placed by a group are anchored to that corner and
// keep their pivots.
#include <vector>

#include "engine/game_object.h"
#include "ui/canvas.h"
#include "ui/rect.h"
#include "values/vec.h"

namespace vh {

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const UiPadding&, const UiPadding&) = default;
};

// Where a group's content sits when the group is larger than it.
enum class UiAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// What a component can report as the natural size of its object (a label: its text's size).
// Without one, an element or a group, a child wants the size its rectangle has now.
class UiLayoutSource {
  public:
    virtual ~UiLayoutSource() = default;
    virtual Vec2 preferredSize() const = 0;
};

// The three sizes a group works with along one axis: it never goes below min, gives preferred
// when there is room, and shares what is left over by flexible.
struct UiLayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

enum class UiAxis { Horizontal = 0, Vertical = 1 };

// Overrides what a child reports to its group; a negative value leaves that size to the other
// sources. ignoreLayout takes the child out of its group's layout altogether (it keeps its own
// anchors and size).
class LayoutElement : public Component {
  public:
    float minWidth() const { return minWidth_; }
    float minHeight() const { return minHeight_; }
    float preferredWidth() const { return preferredWidth_; }
    float preferredHeight() const { return preferredHeight_; }
    float flexibleWidth() const { return flexibleWidth_; }
    float flexibleHeight() const { return flexibleHeight_; }
    bool ignoreLayout() const { return ignoreLayout_; }

    void setMinWidth(float v) { minWidth_ = v; }
    void setMinHeight(float v) { minHeight_ = v; }
    void setPreferredWidth(float v) { preferredWidth_ = v; }
    void setPreferredHeight(float v) { preferredHeight_ = v; }
    void setFlexibleWidth(float v) { flexibleWidth_ = v; }
    void setFlexibleHeight(float v) { flexibleHeight_ = v; }
    void setIgnoreLayout(bool v) { ignoreLayout_ = v; }

  private:
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    bool ignoreLayout_ = false;
};

// The base of the groups: padding, alignment, and the children it arranges (active, with a
// rectangle, not ignoring layout, in sibling order).
class LayoutGroup : public Component, public UiLayoutController {
  public:
    const UiPadding& padding() const { return padding_; }
    void setPadding(UiPadding p) { padding_ = p; }
    UiAlignment childAlignment() const { return childAlignment_; }
    void setChildAlignment(UiAlignment a) { childAlignment_ = a; }

    // The sizes of the group's content along one axis, padding included.
    virtual UiLayoutSizes contentSizes(UiAxis axis) const = 0;

    // Sizes (a fitter on the same object first) and arranges the children; skipped while the
    // object is inactive.
    void applyLayout() override;

    // Places the children inside the group's rectangle as it is now.
    void arrange();

  protected:
    struct Slot {
        float pos[2]{};   // from the group's left and top edges
        float size[2]{};  // width, height
    };

    // The children that take part, in order, into out (cleared first): the lists are the
    // group's own, kept from frame to frame, so that a layout pass allocates nothing.
    void layoutChildren(std::vector<RectTransform*>& out) const;
    size_t layoutChildCount() const;
    // Where content of that size (padding left out) starts from the left or top edge.
    float startOffset(UiAxis axis, float contentSize) const;
    float alignmentFraction(UiAxis axis) const;
    float paddingTotal(UiAxis axis) const;
    float paddingStart(UiAxis axis) const;
    float ownSize(UiAxis axis) const;

    // One slot per child into slots (resized to the children's count).
    virtual void computeSlots(const std::vector<RectTransform*>& children,
                              std::vector<Slot>& slots) const = 0;
    // Runs before the children are measured for arranging.
    virtual void prepareChildren(const std::vector<RectTransform*>& /*children*/) {}

  private:
    UiPadding padding_;
    UiAlignment childAlignment_ = UiAlignment::UpperLeft;
    std::vector<RectTransform*> arranged_;
    std::vector<Slot> slots_;

  protected:
    // For measuring while arranging (the content's sizes read the children again).
    mutable std::vector<RectTransform*> measured_;
};

// A row or a column. Spacing goes between neighbours and may be negative (the children then
// overlap, later ones over earlier ones). A group that controls a size sets it on each child from
// the child's min, preferred and flexible sizes; one that does not keeps the child's own size.
// Expanding makes every child take a share of the room that is left (resized when the group
// controls that size, spread apart otherwise).
//
// A child that reports nothing of its own wants its current size; the first time the group takes
// over a size of such a child it writes that size down as the child's preferred one (adding a
// LayoutElement), so the sizes it hands out never feed back into what it measures (a row that
// narrowed and widened again would otherwise ratchet its children smaller).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing() const { return spacing_; }
    void setSpacing(float s) { spacing_ = s; }
    bool childControlWidth() const { return control_[0]; }
    bool childControlHeight() const { return control_[1]; }
    void setChildControlWidth(bool b) { control_[0] = b; }
    void setChildControlHeight(bool b) { control_[1] = b; }
    bool childForceExpandWidth() const { return expand_[0]; }
    bool childForceExpandHeight() const { return expand_[1]; }
    void setChildForceExpandWidth(bool b) { expand_[0] = b; }
    void setChildForceExpandHeight(bool b) { expand_[1] = b; }

    bool isVertical() const { return vertical_; }
    UiLayoutSizes contentSizes(UiAxis axis) const override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void computeSlots(const std::vector<RectTransform*>& children, std::vector<Slot>& slots) const override;
    void prepareChildren(const std::vector<RectTransform*>& children) override;

  private:
    UiLayoutSizes childSizes(const RectTransform& child, UiAxis axis) const;

    float spacing_ = 0;
    bool control_[2]{false, false};
    bool expand_[2]{false, false};
    bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size, filled row by row from the upper-left corner. Flexible: as many columns as
// fit the group's width; otherwise a fixed count of columns or of rows.
class GridLayoutGroup final : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize() const { return cellSize_; }
    void setCellSize(Vec2 s) { cellSize_ = s; }
    Vec2 spacing() const { return spacing_; }
    void setSpacing(Vec2 s) { spacing_ = s; }
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint c) { constraint_ = c; }
    int constraintCount() const { return constraintCount_; }
    // At least one.
    void setConstraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

    UiLayoutSizes contentSizes(UiAxis axis) const override;

  protected:
    void computeSlots(const std::vector<RectTransform*>& children, std::vector<Slot>& slots) const override;

  private:
    // Columns that fit the group's current width (flexible grids).
    int columnsThatFit() const;
    int rowsThatFit() const;

    Vec2 cellSize_{100, 100};
    Vec2 spacing_{0, 0};
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

// Sets its rectangle's width and/or height to the min or preferred size of what the object holds
// (its layout group's content, or what a layout source reports). The pivot stays put, so content
// pivoted at its top grows downwards.
class ContentSizeFitter : public Component, public UiLayoutController {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit() const { return fit_[0]; }
    FitMode verticalFit() const { return fit_[1]; }
    void setHorizontalFit(FitMode m) { fit_[0] = m; }
    void setVerticalFit(FitMode m) { fit_[1] = m; }

    void applyLayout() override;
    // Sets the size now; true when it changed.
    bool fit();

  private:
    FitMode fit_[2]{FitMode::Unconstrained, FitMode::Unconstrained};
};

namespace ui {

// What an object reports to a group along one axis: a layout element's values over a group's
// content sizes, over a layout source's preferred size, over the rectangle's current size.
UiLayoutSizes layoutSizes(const GameObject& object, UiAxis axis);

// Runs the layout pass of the canvas the object is in, so sizes made by layout can be read at
// once (after adding rows, before measuring them).
void forceLayout(GameObject& object);

}  // namespace ui

}  // namespace vh
