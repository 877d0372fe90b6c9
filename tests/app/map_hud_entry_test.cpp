// The map's head-up display in the running game: the map screen's entry builds it, shows the bars
// and drives the tutorial, whose first thread of a new game comes up over the map.
#include <gtest/gtest.h>

#include "screens/hud_bars.h"
#include "screens/map_hud.h"
#include "screens/map_window.h"
#include "screens/tutorial_overlay.h"
#include "simulation/tutorial.h"
#include "startup_fixture.h"

namespace vh {
namespace {

class MapHudEntry : public test::StartupFixture {};

TEST_F(MapHudEntry, TheMapBringsUpTheBarsAndTheFirstTutorialThread) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    MapHud* hud = MapHud::instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->TopUI->gameObject().activeSelf());
    EXPECT_TRUE(hud->bottomUI->gameObject().activeSelf());
    ASSERT_NE(MapWindow::instance, nullptr);
    TutorialDriver* driver = MapWindow::instance->tutorialDriver();
    ASSERT_NE(driver, nullptr);
    // A new game starts on the tutorial level: its first thread starts on the map and shows.
    ASSERT_TRUE(runUntil([&] { return driver->tutorial().isActive(); }));
    EXPECT_EQ(driver->tutorial().threadId(), "begin");
    advance(0.2);
    EXPECT_TRUE(hud->tutorialOverlay->gameObject().activeSelf());
    EXPECT_FALSE(hud->bottomUI->ButtonStore->gameObject().activeSelf()) << "a tutorial level's bar";
}

}  // namespace
}  // namespace vh
