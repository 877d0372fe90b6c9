// The task panel over a running level: opening, closing and reversing through its tab, the info
// button, the completed mark; and the rows' texts by goal kind and their progress.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "data/records.h"
#include "support/hud_fixture.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::HudFixture;

float panelX(HudFixture& f) {
    return rectOf(f.tasks().gameObject()).anchoredPosition().x;
}

// A building's name as a goal shows it: its tier joined to it by a non-breaking space.
std::string tierJoined(std::string name) {
    const size_t space = name.rfind(' ');
    if (space != std::string::npos) name.replace(space, 1, "\u00A0");
    return name;
}

bool listShown(HudFixture& f) {
    return f.tasks().TasksRect->gameObject().activeSelf();
}

TEST(Tasks, OpensClosesAndReversesFromWhereItIs) {
    HudFixture f;
    f.bootNewGame("level1");
    Tasks& tasks = f.tasks();
    const float open = tasks.openedPos.x;
    ASSERT_LT(open, -100);
    EXPECT_EQ(panelX(f), 0) << "closed on entry";
    EXPECT_FALSE(listShown(f));
    size_t goals = 0;
    for (const GGoal* g : GGoal::items()) goals += g->level != nullptr && g->level->id == "level1" ? 1 : 0;
    EXPECT_EQ(tasks.items().size(), goals) << "one row per goal of the level";

    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    EXPECT_TRUE(tasks.opened);
    EXPECT_TRUE(listShown(f));
    f.run(Tasks::kSlideSeconds + 0.05);
    EXPECT_FLOAT_EQ(panelX(f), open);

    // Closing, then opened again half way: it turns round where it is and the list stays.
    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    EXPECT_FALSE(tasks.opened);
    f.run(0.1);
    const float halfway = panelX(f);
    EXPECT_GT(halfway, open);
    EXPECT_LT(halfway, 0);
    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    f.frame();
    EXPECT_LT(panelX(f), halfway);
    f.run(Tasks::kSlideSeconds + 0.05);
    EXPECT_FLOAT_EQ(panelX(f), open);
    EXPECT_TRUE(listShown(f));

    tasks.close();
    f.run(Tasks::kSlideSeconds + 0.05);
    EXPECT_EQ(panelX(f), 0);
    EXPECT_FALSE(listShown(f));
}

TEST(Tasks, InfoButtonOpensTheLevelInfoAndIsOffOnTheLastLevel) {
    HudFixture f;
    f.bootNewGame("level1");
    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    f.run(Tasks::kSlideSeconds + 0.05);
    ASSERT_TRUE(f.tasks().ButtonInfo->isEnabled());
    ASSERT_TRUE(f.tap("Tasks/ButtonInfo"));
    f.frame();
    EXPECT_TRUE(f.isCurrent<test::LevelInfoStandIn>());
    EXPECT_FALSE(f.tasks().opened);
    EXPECT_FALSE(f.tasks().CompletedAll->gameObject().activeSelf());

    // The level is completed while the map is up: the mark shows at once.
    OtherEntity* level = f.contexts().other().currentMapLevelEntity();
    level->isCompleted(true);
    f.step();
    EXPECT_TRUE(f.tasks().CompletedAll->gameObject().activeSelf());

    HudFixture last;
    last.bootNewGame("level2");
    ASSERT_EQ(last.m.level.logic().currentLevel()->next, nullptr);
    EXPECT_FALSE(last.tasks().ButtonInfo->isEnabled());
}

TEST(Tasks, RowsShowTheirGoalAndItsProgressCappedOrEmptyWhenRestoredCompleted) {
    HudFixture f;
    f.bootNewGame("level1");
    Tasks& tasks = f.tasks();
    GameObject* list = &tasks.VerticalLayoutGroup->gameObject();
    OtherContext& other = f.contexts().other();
    const std::string ship = Localization::Localize("building_type.Ship");
    struct Case {
        const char* name;
        std::function<void(OtherEntity&)> kind;
        EngNotation current, total;
        bool completed;
        std::string text;
        std::string progress;
    };
    const Case cases[] = {
        {"credits short of the goal", [](OtherEntity& g) { g.AddGoalCollectCredits(EngNotation(1000, 0)); },
         EngNotation(999.9, 0), EngNotation(1000, 0), false,
         Utils::prepare4TmpSprite(Localization::Localize("task.collect_credits")),
         EngNotation(999.9, 0).ToString() + "/" + EngNotation(1000, 0).ToString()},
        {"completed in play, capped", [](OtherEntity& g) { g.AddGoalStations(3); }, EngNotation(4, 0),
         EngNotation(3, 0), true, Localization::Localize("task.all_stations"), "3/3"},
        {"restored completed", [](OtherEntity& g) { g.AddGoalBuildingType(GBuildingType::find("Ship"), 4); },
         EngNotation::zero, EngNotation(4, 0), true,
         Utils::replaceKey(Localization::Localize("task.buildings_any_tier"), "{name}", ship), ""},
        {"one building", [](OtherEntity& g) { g.AddGoalBuilding(GBuilding::find("Ship6"), 6); },
         EngNotation(2, 0), EngNotation(6, 0), false,
         Utils::replaceKey(Utils::replaceKey(Localization::Localize("task.buildings"), "{type}", ship),
                           "{name}", tierJoined(Localization::Localize("building.Ship6"))),
         "2/6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherEntity& goal = other.CreateEntity();
        goal.AddGoal(std::string("test_") + c.name);
        c.kind(goal);
        goal.AddGoalState(c.current, c.total);
        goal.isCompleted(c.completed);
        TaskItem* row = tasks.taskItemPrefab(list);
        row->init(goal);
        EXPECT_EQ(row->Text->text(), c.text);
        EXPECT_EQ(row->TextProgress->text(), c.progress);
        EXPECT_EQ(row->CompletedImage->gameObject().activeSelf(), c.completed);
    }

    // Every frame: the row follows its goal.
    OtherEntity& goal = other.CreateEntity();
    goal.AddGoal("test_follow");
    goal.AddGoalCollectCredits(EngNotation(1000, 0));
    goal.AddGoalState(EngNotation(10, 0), EngNotation(1000, 0));
    TaskItem* row = tasks.taskItemPrefab(list);
    row->init(goal);
    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    f.frame();
    goal.ReplaceGoalState(EngNotation(1000, 0), EngNotation(1000, 0));
    goal.isCompleted(true);
    f.frame();
    EXPECT_EQ(row->TextProgress->text(),
              EngNotation(1000, 0).ToString() + "/" + EngNotation(1000, 0).ToString());
    EXPECT_TRUE(row->CompletedImage->gameObject().activeSelf());
}

// A row's parts stand side by side: the tick never covers the figures, however large, and a
// building's tier stays on its name's line.
// However many goals a level has, every row stands inside the panel's frame, under its title, with
// its text unbroken by the row's edge; the tab that opens the panel keeps its place on the screen.
TEST(Tasks, EveryLevelsGoalsFitInsideThePanel) {
    std::optional<float> tabY;
    for (const char* level : {"level0", "level1", "level2"}) {
        SCOPED_TRACE(level);
        HudFixture f;
        f.bootNewGame(level);
        Tasks& tasks = f.tasks();
        ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
        f.run(Tasks::kSlideSeconds + 0.05);
        ASSERT_FALSE(tasks.items().empty());
        const float y = rectOf(tasks.ButtonClose->gameObject()).worldBounds().center().y;
        if (!tabY) tabY = y;
        EXPECT_NEAR(y, *tabY, 0.001f) << "the tab stays where it was on the first level";
        const UiRect frame = tasks.TasksRect->worldBounds();
        const float titleBottom = rectOf(*tasks.TasksRect->gameObject().findDeep("Title")).worldBounds().y;
        for (const Handle<TaskItem>& h : tasks.items()) {
            TaskItem& row = *h.get();
            const UiRect r = rectOf(row.gameObject()).worldBounds();
            EXPECT_GE(r.y, frame.y) << row.Text->text();
            EXPECT_LE(r.y + r.height, titleBottom + 0.001f) << row.Text->text();
            EXPECT_FALSE(row.Text->overflowing()) << row.Text->text();
        }
    }
}

TEST(Tasks, TheTickLeavesTheFiguresFreeAndATierStaysWithItsName) {
    HudFixture f;
    f.bootNewGame("level1");
    Tasks& tasks = f.tasks();
    ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
    f.run(Tasks::kSlideSeconds + 0.05);
    OtherContext& other = f.contexts().other();
    OtherEntity& goal = other.CreateEntity();
    goal.AddGoal("test_wide");
    goal.AddGoalBuilding(GBuilding::find("Train1"), 3);
    goal.AddGoalState(EngNotation(888.88, 9), EngNotation(888.88, 9));
    goal.isCompleted(true);
    TaskItem* row = tasks.taskItemPrefab(&tasks.VerticalLayoutGroup->gameObject());
    row->init(goal);
    f.frame();
    ASSERT_TRUE(row->CompletedImage->gameObject().activeInHierarchy());
    UiText& progress = *row->TextProgress;
    EXPECT_FALSE(progress.overflowing()) << progress.text();
    const auto right = [](GameObject& o) { return rectOf(o).worldCorners()[2].x; };
    const auto left = [](GameObject& o) { return rectOf(o).worldCorners()[0].x; };
    EXPECT_LE(right(progress.gameObject()), left(row->CompletedImage->gameObject()));
    EXPECT_LE(right(row->Text->gameObject()), left(progress.gameObject()));

    // A name's last word is its tier: it never stands alone on a line. Every building row whose
    // goal text wraps is looked at, beside the widest figures, which leave its words the least room.
    int wrapped = 0;
    for (const GBuilding* b : GBuilding::items()) {
        const std::string name = Localization::Localize("building." + b->id);
        const size_t space = name.rfind(' ');
        if (space == std::string::npos) continue;
        const std::string tier = name.substr(space + 1);
        if (tier.find_first_not_of("IVX") != std::string::npos) continue;
        OtherEntity& g = other.CreateEntity();
        g.AddGoal("test_" + b->id);
        g.AddGoalBuilding(b, 1);
        g.AddGoalState(EngNotation::zero, EngNotation(888.88, 9));
        TaskItem* r = tasks.taskItemPrefab(&tasks.VerticalLayoutGroup->gameObject());
        r->init(g);
        std::map<int, std::string> lines;
        for (const TextPiece& piece : r->Text->layout().pieces) lines[piece.box.y] += piece.text;
        if (lines.size() < 2) continue;
        ++wrapped;
        for (auto& [y, line] : lines) {
            line.erase(0, line.find_first_not_of(' '));
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_NE(line, tier) << "the tier alone on a line: " << r->Text->text();
        }
    }
    EXPECT_GT(wrapped, 0) << "some goal texts wrap";
}

}  // namespace
}  // namespace vh
