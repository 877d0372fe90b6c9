// Widgets by path, and the names the design data's tutorial relies on.
#include "ui/find.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/building_catalogue.h"
#include "data/records.h"
#include "data/static_database.h"
#include "input_fixture.h"
#include "platform/log.h"
#include "ui/names.h"

namespace vh {
namespace {

struct FindFixture : test::UiFixture {
    // Hud > Bar > ButtonBuild, Hud > Deep > Deeper > ButtonBuild (found second, breadth first),
    // Hud > Window > Bar > ButtonOk; a second canvas Tasks > List > ButtonClose.
    GameObject* hudRoot = &hud->gameObject();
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
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(findPath(hudRoot, c.path), c.expected);
    }
    EXPECT_EQ(findPath(nullptr, "Bar"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0u);
}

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

// Names compare without regard to case, as the lookup does (the loader keeps targets in lower case).
bool listed(std::string_view target) {
    using namespace ui_names;
    if (target.empty() || target.starts_with(kMapTargetPrefix)) return true;  // not a widget
    for (std::string_view prefix : {kBuildingCellPrefix, kGroupCellPrefix}) {
        if (target.size() >= prefix.size() && namesMatch(target.substr(0, prefix.size()), prefix)) {
            return target.size() > prefix.size();
        }
    }
    return std::any_of(kPaths.begin(), kPaths.end(),
                       [&](std::string_view p) { return namesMatch(p, target); });
}

TEST(UiNames, EveryWidgetTheTutorialTargetsIsANamedPath) {
    ScopedPlatform platform;
    const std::optional<std::string> text = vh::platform().resources().readText("Data/data");
    ASSERT_TRUE(text);
    auto catalogue = std::make_shared<BuildingsDB>();
    catalogue->Init();
    const std::shared_ptr<DesignData> data = StaticDatabase::build(*text, false, catalogue);
    size_t widgets = 0;
    for (const GTutorial* row : data->table<GTutorial>().items) {
        EXPECT_TRUE(listed(row->target)) << row->id << ": " << row->target;
        if (!row->target.empty() && !row->target.starts_with('!')) ++widgets;
    }
    EXPECT_GT(widgets, 0u);
    // The patterns themselves: a bare prefix or an unknown window is no widget.
    for (const char* wrong : {"building:", "GROUP:", "SharedBottomUI/ButtonSell", "Tasks"}) {
        EXPECT_FALSE(listed(wrong)) << wrong;
    }
}

}  // namespace
}  // namespace vh
