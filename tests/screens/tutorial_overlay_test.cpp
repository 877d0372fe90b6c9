// Tutorial threads played through the overlay by real taps: level0's "completed" thread (next
// button, the task panel's tab, its info button) and the first rows of "begin" (next button, a
// map cell). The hole sits on the target; taps outside it, or sooner than 0.3 s after the last
// accepted one, do nothing; an accepted tap reaches the target and the row moves on.
#include <gtest/gtest.h>

#include "simulation/systems/tutorial_system.h"
#include "simulation/tutorial.h"
#include "support/hud_fixture.h"

namespace vh {
namespace {

using test::HudFixture;

struct TutorialLevel : HudFixture {
    TutorialLevel() {
        bootNewGame("level0");
        startDriver();
        frame();
    }
    void start(const std::string& id) {
        TutorialSystem::of(m.level.logic())->startTutorial(id);
        step();
        frame();
    }
    std::string row() {
        const TutorialRow* r = driver->tutorial().current();
        return r ? r->data->id : std::string();
    }
    HoleOverlay& hole() { return *hud->tutorialOverlay->FadeImage.get(); }
    bool holeOn(GameObject& widget) {
        Canvas::updateAll(m.engine.scene());
        const Vec2 p = widgetScreenCentre(m.engine, widget);
        const Canvas* c = hud->tutorialOverlay->gameObject().getComponent<Canvas>();
        return hole().inHole(c->screenToWorld(p));
    }
    bool overlayUp() { return hud->tutorialOverlay->gameObject().activeSelf(); }
};

TEST(TutorialOverlay, CompletedThreadPlayedByTaps) {
    TutorialLevel f;
    f.start("completed");
    ASSERT_EQ(f.row(), "completed_1");
    EXPECT_TRUE(f.overlayUp());
    EXPECT_TRUE(f.hud->tutorialOverlay->ButtonNext->gameObject().activeInHierarchy());
    EXPECT_EQ(f.hud->tutorialOverlay->TextDescription->text(), f.driver->tutorial().current()->text);
    ASSERT_TRUE(f.tap("TutorialOverlay/ButtonNext"));
    f.frame();
    ASSERT_EQ(f.row(), "completed_2");

    // The tab of the task panel: the hole is on it, the rest of the screen takes no taps.
    f.frame();
    GameObject& tab = f.tasks().ButtonClose->gameObject();
    EXPECT_EQ(f.driver->target(), &tab);
    EXPECT_TRUE(f.holeOn(tab));
    EXPECT_FALSE(f.holeOn(f.bottom().ButtonBuild->gameObject()));
    ASSERT_TRUE(f.tap("SharedBottomUI/ButtonBuild")) << "outside the hole";
    f.frame();
    EXPECT_EQ(f.row(), "completed_2");
    EXPECT_EQ(screens_detail::stackDepth(), 0) << "the build panel did not open under the overlay";
    // On the tab, but too soon after the next button.
    f.tapAt(widgetScreenCentre(f.m.engine, tab));
    EXPECT_EQ(f.row(), "completed_2");
    EXPECT_FALSE(f.tasks().opened);
    f.run(Tutorial::kTapInterval);
    f.tapAt(widgetScreenCentre(f.m.engine, tab));
    f.frame();
    EXPECT_TRUE(f.tasks().opened) << "the tap went on to the tab";
    ASSERT_EQ(f.row(), "completed_3");

    // The info button is found once the panel has slid in.
    f.run(Tasks::kSlideSeconds + 0.1);
    GameObject& info = f.tasks().ButtonInfo->gameObject();
    EXPECT_EQ(f.driver->target(), &info);
    EXPECT_TRUE(f.holeOn(info));
    f.run(Tutorial::kTapInterval);
    ASSERT_TRUE(f.tap("Tasks/ButtonInfo"));
    f.frame();
    EXPECT_TRUE(f.isCurrent<test::LevelInfoStandIn>());
    EXPECT_EQ(f.row(), "");
    EXPECT_FALSE(f.overlayUp());
    const auto& completed = *f.contexts().other().tutorial().completed;
    EXPECT_NE(std::find(completed.begin(), completed.end(), "completed"), completed.end());
}

TEST(TutorialOverlay, BeginThreadNextButtonThenACell) {
    TutorialLevel f;
    std::vector<Point> clicked;
    f.m.camera->onCellClick.add([&clicked](Point p) { clicked.push_back(p); });
    f.start("begin");
    ASSERT_EQ(f.row(), "begin_1");
    EXPECT_EQ(f.hud->tutorialOverlay->Dialog->anchoredPosition().y, 0)
        << "the row's dialog sits in the middle";
    ASSERT_TRUE(f.tap("TutorialOverlay/ButtonNext"));
    f.frame();
    ASSERT_EQ(f.row(), "begin_2");
    EXPECT_FALSE(f.hud->tutorialOverlay->ButtonNext->gameObject().activeInHierarchy());

    // The camera moves to the cell after half a second; the hole and the map arrow follow it.
    f.run(TutorialDriver::kCameraDelay + TutorialDriver::kCameraSeconds + 0.1);
    const Point cell = f.driver->tutorial().current()->target.cell;
    const Vec3 world = CellPositionUtils::Point2Vector(cell);
    const Vec3 screen = f.m.engine.mapCamera().worldToScreen(world);
    const Vec2 at{screen.x, screen.y};
    EXPECT_EQ(f.m.camera->cellAt(at), cell);
    const Canvas* c = f.hud->tutorialOverlay->gameObject().getComponent<Canvas>();
    EXPECT_TRUE(f.hole().inHole(c->screenToWorld(at)));
    EXPECT_TRUE(f.hud->tutorialOverlay->ArrowMap->gameObject().activeSelf());

    // Beside the cell: nothing. On it: the map gets the tap, the row moves on.
    f.tapAt({at.x, at.y + 400});
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(f.row(), "begin_2");
    f.tapAt(at);
    f.frame();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], cell);
    EXPECT_EQ(f.row(), "begin_3");
}

}  // namespace
}  // namespace vh
