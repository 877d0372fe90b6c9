// Layout groups, fitters and elements: where children end up in rows, columns and grids, how a
// list's content grows with its rows, nested groups settling in one pass, and a second pass
// leaving everything where it is.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/rect.h"

namespace vh {
namespace {

struct LayoutCanvas {
    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    GameObject* root;
    Canvas* canvas;

    LayoutCanvas() {
        root = engine.scene().create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
    }
    // A centred box of that size (pivot in its middle).
    GameObject* box(const std::string& name, Vec2 size, GameObject* parent = nullptr) {
        GameObject* o = engine.scene().create(name, parent ? parent : root);
        rectOf(*o).place({0.5f, 0.5f}, size);
        return o;
    }
};

// The child's rectangle measured from its parent's bottom-left corner (y up).
UiRect inParent(GameObject* child) {
    const UiRect c = rectOf(*child).rect();
    const UiRect p = rectOf(*child->parent()).rect();
    const Vec3 at = child->localPosition();
    return {at.x + c.x - p.x, at.y + c.y - p.y, c.width, c.height};
}

void expectRect(const UiRect& got, const UiRect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

// Everything a layout writes, for every object under the canvas.
struct Placement {
    Vec3 local;
    Vec2 anchorMin, anchorMax, anchored, sizeDelta;
    friend bool operator==(const Placement&, const Placement&) = default;
};

void snapshot(GameObject* o, const std::string& path, std::map<std::string, Placement>& out) {
    if (auto* r = o->getComponent<RectTransform>()) {
        out[path] = {o->localPosition(), r->anchorMin(), r->anchorMax(), r->anchoredPosition(),
                     r->sizeDelta()};
    }
    for (size_t i = 0; i < o->childCount(); ++i) snapshot(o->child(i), path + "/" + std::to_string(i), out);
}

// A pass over a settled layout must not move or resize anything, to the last bit.
void expectSecondPassChangesNothing(LayoutCanvas& at) {
    std::map<std::string, Placement> before, after;
    snapshot(at.root, "", before);
    at.canvas->updateLayout();
    snapshot(at.root, "", after);
    for (const auto& [path, p] : before) {
        EXPECT_TRUE(after.at(path) == p) << "moved by a second pass: " << path;
    }
}

TEST(UiLayout, RowsAndColumnsPlaceChildrenByAlignmentSpacingAndPadding) {
    // A 600 x 400 group with a 100 x 50 and a 150 x 80 child; the second child's pivot is off
    // centre, which must not change where its rectangle goes.
    struct Case {
        const char* name;
        bool vertical;
        UiAlignment alignment;
        float spacing;
        UiPadding padding;
        UiRect a, b;
    } cases[] = {
        {"row upper left", false, UiAlignment::UpperLeft, 10, {}, {0, 350, 100, 50}, {110, 320, 150, 80}},
        {"row centred, overlapping, padded",
         false,
         UiAlignment::MiddleCenter,
         -40,
         {20, 20, 10, 10},
         {195, 175, 100, 50},
         {255, 160, 150, 80}},
        {"row lower right, padded right and bottom",
         false,
         UiAlignment::LowerRight,
         0,
         {0, 30, 0, 20},
         {320, 20, 100, 50},
         {420, 20, 150, 80}},
        {"column upper centre, overlapping, padded top",
         true,
         UiAlignment::UpperCenter,
         -20,
         {0, 0, 40, 0},
         {250, 310, 100, 50},
         {225, 250, 150, 80}},
        {"column lower left, padded",
         true,
         UiAlignment::LowerLeft,
         15,
         {25, 0, 0, 5},
         {25, 100, 100, 50},
         {25, 5, 150, 80}},
        {"column middle right",
         true,
         UiAlignment::MiddleRight,
         0,
         {0, 10, 0, 0},
         {490, 215, 100, 50},
         {440, 135, 150, 80}},
    };
    for (const Case& c : cases) {
        LayoutCanvas at;
        GameObject* group = at.box("Group", {600, 400});
        HorizontalOrVerticalLayoutGroup* layout = nullptr;
        if (c.vertical) {
            layout = group->addComponent<VerticalLayoutGroup>();
        } else {
            layout = group->addComponent<HorizontalLayoutGroup>();
        }
        layout->setChildAlignment(c.alignment);
        layout->setSpacing(c.spacing);
        layout->setPadding(c.padding);
        GameObject* a = at.box("A", {100, 50}, group);
        GameObject* b = at.box("B", {150, 80}, group);
        rectOf(*b).setPivot({0.2f, 0.9f});

        ui::forceLayout(*b);
        expectRect(inParent(a), c.a, std::string(c.name) + ": A");
        expectRect(inParent(b), c.b, std::string(c.name) + ": B");
        expectSecondPassChangesNothing(at);
    }
}

TEST(UiLayout, ControlledSizesShareTheRoomByMinPreferredAndFlexible) {
    // A row of two children with layout elements; widths and x places along the row, heights
    // across it (the row is 100 high with 10 of padding at top and bottom).
    struct Child {
        float min, preferred, flexible;
    };
    struct Case {
        const char* name;
        float rowWidth;
        bool controlWidth, expandWidth, controlHeight, expandHeight;
        Child a, b;
        float ax, aw, bx, bw;
        float ah;  // A's height (B's height is its own 30 unless controlled)
    } cases[] = {
        {"room left goes to the flexible child",
         600,
         true,
         false,
         false,
         false,
         {0, 100, 1},
         {0, 200, 0},
         0,
         400,
         400,
         200,
         30},
        {"flexible shares are weighted",
         600,
         true,
         false,
         false,
         false,
         {0, 100, 1},
         {0, 200, 3},
         0,
         175,
         175,
         425,
         30},
        {"squeezed between min and preferred",
         200,
         true,
         false,
         false,
         false,
         {50, 100, 0},
         {50, 200, 0},
         0,
         75,
         75,
         125,
         30},
        {"never below min", 50, true, false, false, false, {50, 100, 0}, {50, 200, 0}, 0, 50, 50, 50, 30},
        {"expanding without control spreads the children",
         600,
         false,
         true,
         false,
         false,
         {0, 100, 0},
         {0, 200, 0},
         130,
         40,
         430,
         40,
         30},
        {"controlled height takes the preferred one",
         600,
         false,
         false,
         true,
         false,
         {0, 100, 0},
         {0, 200, 0},
         260,
         40,
         300,
         40,
         30},
        {"expanded height fills the padded row",
         600,
         false,
         false,
         true,
         true,
         {0, 100, 0},
         {0, 200, 0},
         260,
         40,
         300,
         40,
         80},
    };
    for (const Case& c : cases) {
        LayoutCanvas at;
        GameObject* row = at.box("Row", {c.rowWidth, 100});
        auto* layout = row->addComponent<HorizontalLayoutGroup>();
        layout->setPadding({0, 0, 10, 10});
        layout->setChildAlignment(UiAlignment::MiddleCenter);
        layout->setChildControlWidth(c.controlWidth);
        layout->setChildForceExpandWidth(c.expandWidth);
        layout->setChildControlHeight(c.controlHeight);
        layout->setChildForceExpandHeight(c.expandHeight);
        GameObject* objects[2];
        const Child* specs[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            objects[i] = at.box(i == 0 ? "A" : "B", {40, 30}, row);
            auto* e = objects[i]->addComponent<LayoutElement>();
            e->setMinWidth(specs[i]->min);
            e->setPreferredWidth(specs[i]->preferred);
            e->setFlexibleWidth(specs[i]->flexible);
        }
        ui::forceLayout(*row);
        const UiRect a = inParent(objects[0]);
        const UiRect b = inParent(objects[1]);
        EXPECT_NEAR(a.x, c.ax, 0.01f) << c.name;
        EXPECT_NEAR(a.width, c.aw, 0.01f) << c.name;
        EXPECT_NEAR(b.x, c.bx, 0.01f) << c.name;
        EXPECT_NEAR(b.width, c.bw, 0.01f) << c.name;
        EXPECT_NEAR(a.height, c.ah, 0.01f) << c.name;
        // Centred across the row whatever its height.
        EXPECT_NEAR(a.y + a.height / 2, 50, 0.01f) << c.name;
        expectSecondPassChangesNothing(at);
    }
}

TEST(UiLayout, SqueezedRowGivesItsChildrenTheirSizesBackWhenItWidens) {
    // Children with nothing to report want the size they came with, not the one the row last
    // gave them: a window that narrows and widens again must not leave them shrunk.
    LayoutCanvas at;
    GameObject* row = at.box("Row", {300, 100});
    auto* layout = row->addComponent<HorizontalLayoutGroup>();
    layout->setChildControlWidth(true);
    GameObject* a = at.box("A", {100, 50}, row);
    GameObject* b = at.box("B", {200, 50}, row);
    struct Step {
        float rowWidth, aw, bw;
    } steps[] = {{300, 100, 200}, {150, 50, 100}, {300, 100, 200}, {600, 100, 200}};
    for (const Step& s : steps) {
        rectOf(*row).setSizeDelta({s.rowWidth, 100});
        ui::forceLayout(*row);
        EXPECT_NEAR(rectOf(*a).width(), s.aw, 0.01f) << "row " << s.rowWidth;
        EXPECT_NEAR(rectOf(*b).width(), s.bw, 0.01f) << "row " << s.rowWidth;
    }
}

TEST(UiLayout, BarPullsItsRemainingButtonsTogetherAndSkipsHiddenOnes) {
    // Five 400-wide buttons in a 1080-wide centred bar; two are hidden, one ignores layout, one
    // was destroyed this frame. The three that remain overlap by 370 and sit in the middle.
    LayoutCanvas at;
    GameObject* bar = at.box("Bar", {1080, 200});
    auto* layout = bar->addComponent<HorizontalLayoutGroup>();
    layout->setChildAlignment(UiAlignment::MiddleCenter);
    layout->setSpacing(-370);
    std::vector<GameObject*> buttons;
    for (const char* name : {"Build", "Hidden1", "Research", "Floating", "Hidden2", "Gone", "Erase"}) {
        buttons.push_back(at.box(name, {400, 120}, bar));
    }
    buttons[1]->setActive(false);
    buttons[4]->setActive(false);
    buttons[3]->addComponent<LayoutElement>()->setIgnoreLayout(true);
    rectOf(*buttons[3]).place({1, 0}, {50, 50}, {-5, 5});
    at.engine.scene().destroy(buttons[5]);

    ui::forceLayout(*bar);
    // 3 x 400 - 2 x 370 = 460 wide, centred: starts at (1080 - 460) / 2.
    expectRect(inParent(buttons[0]), {310, 40, 400, 120}, "first");
    expectRect(inParent(buttons[2]), {340, 40, 400, 120}, "second");
    expectRect(inParent(buttons[6]), {370, 40, 400, 120}, "third");
    expectRect(inParent(buttons[3]), {1080 - 55, 5, 50, 50}, "ignoring layout keeps its own place");

    // Showing a hidden button again takes it back into the line.
    buttons[1]->setActive(true);
    ui::forceLayout(*bar);
    expectRect(inParent(buttons[0]), {295, 40, 400, 120}, "first of four");
    expectRect(inParent(buttons[1]), {325, 40, 400, 120}, "shown again");
    expectRect(inParent(buttons[6]), {385, 40, 400, 120}, "last of four");
    expectSecondPassChangesNothing(at);
}

TEST(UiLayout, GridWithFixedColumnsFillsRowByRow) {
    struct Case {
        const char* name;
        UiAlignment alignment;
        float left, top;  // where the block of cells starts, from the group's top-left
    } cases[] = {
        {"upper left", UiAlignment::UpperLeft, 5, 5},
        // The block is 320 x 280 (three columns and rows of 100 x 80 with 10 x 20 gaps).
        {"centred", UiAlignment::MiddleCenter, 5 + (600 - 320 - 10) / 2.0f, 5 + (400 - 280 - 10) / 2.0f},
        {"lower right", UiAlignment::LowerRight, 600 - 5 - 320, 400 - 5 - 280},
    };
    for (const Case& c : cases) {
        LayoutCanvas at;
        GameObject* group = at.box("Grid", {600, 400});
        auto* grid = group->addComponent<GridLayoutGroup>();
        grid->setCellSize({100, 80});
        grid->setSpacing({10, 20});
        grid->setPadding({5, 5, 5, 5});
        grid->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        grid->setConstraintCount(3);
        grid->setChildAlignment(c.alignment);
        std::vector<GameObject*> cells;
        for (int i = 0; i < 7; ++i) cells.push_back(at.box("Cell" + std::to_string(i), {30, 30}, group));

        ui::forceLayout(*group);
        for (int i = 0; i < 7; ++i) {
            const float x = c.left + 110.0f * static_cast<float>(i % 3);
            const float top = c.top + 100.0f * static_cast<float>(i / 3);
            expectRect(inParent(cells[static_cast<size_t>(i)]), {x, 400 - top - 80, 100, 80},
                       std::string(c.name) + " cell " + std::to_string(i));
        }
        expectSecondPassChangesNothing(at);
    }
}

TEST(UiLayout, GridSizesFollowItsConstraint) {
    // Seven cells of 100 x 80 with 10 x 20 gaps and 5 of padding all round, fitted to content.
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        int count;
        float width;  // of the group before fitting: flexible grids take their columns from it
        Vec2 fitted;
    } cases[] = {
        {"three columns", GridLayoutGroup::Constraint::FixedColumnCount, 3, 600, {330, 290}},
        {"two rows",
         GridLayoutGroup::Constraint::FixedRowCount,
         2,
         600,
         {10 + 4 * 110 - 10, 10 + 2 * 100 - 20}},
        // 560 wide: (560 - 10 + 10) / 110 = 5 columns, so two rows.
        {"as many columns as fit", GridLayoutGroup::Constraint::Flexible, 0, 560, {560, 10 + 2 * 100 - 20}},
    };
    for (const Case& c : cases) {
        LayoutCanvas at;
        GameObject* group = at.box("Grid", {c.width, 400});
        auto* grid = group->addComponent<GridLayoutGroup>();
        grid->setCellSize({100, 80});
        grid->setSpacing({10, 20});
        grid->setPadding({5, 5, 5, 5});
        grid->setConstraint(c.constraint);
        if (c.count > 0) grid->setConstraintCount(c.count);
        for (int i = 0; i < 7; ++i) at.box("Cell", {30, 30}, group);
        auto* fitter = group->addComponent<ContentSizeFitter>();
        // Flexible grids take their column count from the width, so only the height is fitted.
        if (c.constraint != GridLayoutGroup::Constraint::Flexible) {
            fitter->setHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
        }
        fitter->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        ui::forceLayout(*group);
        const Vec2 size = rectOf(*group).size();
        EXPECT_NEAR(size.x, c.fitted.x, 0.01f) << c.name;
        EXPECT_NEAR(size.y, c.fitted.y, 0.01f) << c.name;
        expectSecondPassChangesNothing(at);
    }
}

// A scroll view's content: stretched along the top of its viewport, pivoted at its top, rows
// stacked from the top and the height fitted to them.
struct ScrollList {
    LayoutCanvas at;
    GameObject* viewport;
    GameObject* content;

    ScrollList() {
        viewport = at.box("Viewport", {800, 1000});
        content = at.engine.scene().create("Content", viewport);
        auto& r = rectOf(*content);
        r.setAnchors({0, 1}, {1, 1});
        r.setPivot({0.5f, 1});
        r.setSizeDelta({0, 0});
        r.setAnchoredPosition({0, 0});
        auto* list = content->addComponent<VerticalLayoutGroup>();
        list->setPadding({0, 0, 10, 20});
        list->setSpacing(5);
        list->setChildControlWidth(true);
        list->setChildForceExpandWidth(true);
        content->addComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    }
    GameObject* addRow(float height) {
        return at.box("Row" + std::to_string(content->childCount()), {10, height}, content);
    }
    float topInViewport() const { return inParent(content).y + inParent(content).height; }
};

TEST(UiLayout, FitterGrowsAListsContentWithItsRows) {
    ScrollList s;
    std::vector<GameObject*> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(s.addRow(100));
    ui::forceLayout(*rows.back());
    EXPECT_NEAR(rectOf(*s.content).height(), 10 + 4 * 100 + 3 * 5 + 20, 0.01f);
    EXPECT_NEAR(s.topInViewport(), 1000, 0.01f) << "the content grows downwards from the top";
    expectRect(inParent(rows[0]), {0, 445 - 10 - 100, 800, 100}, "first row at the top, as wide as the list");
    expectRect(inParent(rows[3]), {0, 20, 800, 100}, "last row above the bottom padding");

    // Rows added later (taller than the viewport now) are measured right after a forced pass.
    for (int i = 0; i < 8; ++i) rows.push_back(s.addRow(150));
    ui::forceLayout(*s.content);
    EXPECT_NEAR(rectOf(*s.content).height(), 10 + 400 + 8 * 150 + 11 * 5 + 20, 0.01f);
    EXPECT_NEAR(s.topInViewport(), 1000, 0.01f);

    // Emptying the list and refilling it in the same frame counts only the new rows.
    s.at.engine.scene().destroyChildren(s.content, false);
    s.addRow(60);
    ui::forceLayout(*s.content);
    EXPECT_NEAR(rectOf(*s.content).height(), 10 + 60 + 20, 0.01f);
    expectSecondPassChangesNothing(s.at);
}

// Reports a size of its own, as a label does for its text.
class FixedSource : public Component, public UiLayoutSource {
  public:
    explicit FixedSource(Vec2 size) : size_(size) {}
    Vec2 preferredSize() const override { return size_; }

  private:
    Vec2 size_;
};

TEST(UiLayout, NestedRowsInAColumnSettleInOnePass) {
    // A list of rows; each row lines up an icon, a label that reports its own size and a
    // flexible filler. The list gives the rows its width and their preferred heights, which the
    // rows take from their own content; the rows then share the new width among their children.
    ScrollList s;
    auto* list = s.content->getComponent<VerticalLayoutGroup>();
    list->setChildControlHeight(true);
    std::vector<GameObject*> rows, labels, fillers;
    for (int i = 0; i < 3; ++i) {
        GameObject* row = s.addRow(10);  // its height comes from its content
        auto* h = row->addComponent<HorizontalLayoutGroup>();
        h->setPadding({10, 10, 5, 5});
        h->setSpacing(-10);
        h->setChildControlWidth(true);
        h->setChildControlHeight(true);
        h->setChildAlignment(UiAlignment::MiddleLeft);
        s.at.box("Icon", {80, 80}, row);
        GameObject* label = s.at.box("Label", {1, 1}, row);
        label->addComponent<FixedSource>(Vec2{200.0f + 10.0f * static_cast<float>(i), 40});
        GameObject* filler = s.at.box("Filler", {1, 1}, row);
        auto* fillerElement = filler->addComponent<LayoutElement>();
        fillerElement->setFlexibleWidth(1);
        fillerElement->setPreferredHeight(40);
        rows.push_back(row);
        labels.push_back(label);
        fillers.push_back(filler);
    }

    ui::forceLayout(*rows[0]);
    for (int i = 0; i < 3; ++i) {
        const std::string which = "row " + std::to_string(i);
        const float labelWidth = 200.0f + 10.0f * static_cast<float>(i);
        // Row height: the icon's 80 and 5 + 5 of padding.
        const float top = 10 + static_cast<float>(i) * (90 + 5);
        expectRect(inParent(rows[static_cast<size_t>(i)]), {0, 10 + 3 * 90 + 2 * 5 + 20 - top - 90, 800, 90},
                   which);
        expectRect(inParent(labels[static_cast<size_t>(i)]), {80, 25, labelWidth, 40}, which + " label");
        // The filler takes what the row has left: 800 - 20 of padding - 80 - label + 2 x 10 of overlap.
        const float fill = 800 - 20 - 80 - labelWidth + 20;
        expectRect(inParent(fillers[static_cast<size_t>(i)]), {80 + labelWidth - 10, 25, fill, 40},
                   which + " filler");
    }
    expectSecondPassChangesNothing(s.at);

    // The frame's own pass over the same tree keeps it as the forced one left it.
    std::map<std::string, Placement> forced, framed;
    snapshot(s.at.root, "", forced);
    s.at.engine.runFrame(0.02);
    snapshot(s.at.root, "", framed);
    EXPECT_TRUE(forced == framed);
}

TEST(UiLayout, ForcingALayoutOutsideACanvasIsRefusedWithALogLine) {
    LayoutCanvas at;
    GameObject* loose = at.engine.scene().create("Loose");
    rectOf(*loose).place({0.5f, 0.5f}, {100, 100});
    loose->addComponent<VerticalLayoutGroup>();
    LogCapture log;
    ui::forceLayout(*loose);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Loose is not in a canvas")) << "names the object";
}

// A layout controller of a type written outside the toolkit, which does nothing but arrange:
// the layout pass runs it like the toolkit's own groups.
TEST(UiLayout, AControllerOfAnyTypeIsRunByTheLayoutPass) {
    struct Widen : Component, UiLayoutController {
        void applyLayout() override { rectOf(gameObject()).setSizeDelta({321, 45}); }
    };
    LayoutCanvas at;
    GameObject* nested = at.box("Nested", {10, 10}, at.box("Holder", {200, 200}));
    nested->addComponent<Widen>();
    at.canvas->updateLayout();
    EXPECT_EQ(rectOf(*nested).size().x, 321.0f);
    EXPECT_EQ(rectOf(*nested).size().y, 45.0f);
}

}  // namespace
}  // namespace vh
