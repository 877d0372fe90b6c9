// Widgets by path.
#include "ui/find.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "input_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

// Builds two canvas trees and checks two lookups over them: one searches below a given root, the
// other across the scene's canvases. Members initialise in declaration order, so each parent must
// be declared before the widgets made under it. Duplicate names at different depths make the
// search order visible in which pointer comes back.
struct FindFixture : test::UiFixture {
    // Hud > Bar > ButtonBuild, Hud > Deep > Deeper > ButtonBuild (found second, breadth first),
    // Hud > Window > Bar > ButtonOk; a second canvas Tasks > List > ButtonClose.
    GameObject* hudRoot = &hud->gameObject();
    // Made before Bar, so a depth-first walk would reach the ButtonBuild three levels down before
    // the one two levels down.
    GameObject* deep = widget("Deep", hudRoot, {}, {10, 10});
    GameObject* deeper = widget("Deeper", deep, {}, {10, 10});
    GameObject* deepBuild = widget("ButtonBuild", deeper, {}, {10, 10});
    GameObject* bar = widget("Bar", hudRoot, {}, {10, 10});
    GameObject* build = widget("ButtonBuild", bar, {}, {10, 10});
    GameObject* window = widget("Window", hudRoot, {}, {10, 10});
    GameObject* windowBar = widget("Bar", window, {}, {10, 10});
    GameObject* ok = widget("ButtonOk", windowBar, {}, {10, 10});
    Canvas* tasks = makeCanvas("Tasks", "windows", 0);
    GameObject* list = widget("List", &tasks->gameObject(), {}, {10, 10});
    GameObject* close = widget("ButtonClose", list, {}, {10, 10});
};

// A segment settles on its first match without backtracking: "Bar/ButtonOk" stops at the Bar
// directly under the root and never tries Window's Bar. Case is ignored, levels may be skipped,
// and an empty segment matches nothing.
TEST_F(FindFixture, EachSegmentIsSearchedBreadthFirstBelowThePreviousMatch) {
    struct Case {
        const char* path;
        GameObject* expected;
    };
    const Case cases[] = {
        {"ButtonBuild", build},  // the shallower of two
        {"deeper/buttonbuild", deepBuild},
        {"BAR/BUTTONBUILD", build},
        {"Window/ButtonOk", ok},
        {"Bar/ButtonOk", nullptr},  // the first Bar has none
        {"Window/Missing/ButtonOk", nullptr},
        {"Window//ButtonOk", nullptr},
        {"Window/", nullptr},
        {"/Window", nullptr},
        {"", nullptr},
        {"Hud", nullptr},  // the root itself is not below the root
    };
    // Declared before the lookups so that it covers every miss, including the null root: a failed
    // search must stay silent.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(findPath(hudRoot, c.path), c.expected);
    }
    EXPECT_EQ(findPath(nullptr, "Bar"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0u);
}

// Naming a canvas confines the rest of the path to it, so "Tasks/ButtonOk" fails although Hud
// holds a ButtonOk. A canvas name alone yields the canvas's own object, unlike a root's name in
// findPath.
TEST_F(FindFixture, AWidgetIsFoundInAnyCanvasAndTheFirstSegmentMayNameTheCanvas) {
    struct Case {
        const char* path;
        GameObject* expected;
    };
    const Case cases[] = {
        {"Tasks/ButtonClose", close},     {"tasks", &tasks->gameObject()}, {"List/ButtonClose", close},
        {"Hud/Window/ButtonOk", ok},      {"Window/ButtonOk", ok},         {"Tasks/ButtonOk", nullptr},
        {"Nothing/ButtonClose", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(findWidget(scene, c.path), c.expected);
    }
}

}  // namespace
}  // namespace vh
