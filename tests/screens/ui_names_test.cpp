// The widget names the design data's tutorial relies on.
#include "screens/ui_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/building_catalogue.h"
#include "data/records.h"
#include "data/static_database.h"
#include "engine/game_object.h"
#include "platform/platform.h"

namespace vh {
namespace {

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
