#include <gtest/gtest.h>

#include <string>

#include "data/design_data.h"
#include "platform/shell.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "support/saved_level.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::SavedLevel;

// The shell's part of a level switch as the game has it: the request only marks the reload as
// pending; the reload itself comes later in the frame (here: when the test boots the file).
class LevelSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        Shell::install({.fullReload =
                            [this] {
                                ++reloads;
                                Shell::setRestarting(true);
                            },
                        .activateHighFps = {},
                        .changeLanguage = {}});
        level.bootNewGame();
    }
    void TearDown() override {
        Shell::setRestarting(false);
        Shell::uninstall();
    }
    const GLevel* current() { return level.contexts().other().currentMapLevelEntity()->mapLevel().data; }

    SavedLevel level;
    int reloads = 0;
};

TEST_F(LevelSwitch, TheReloadStartsTheNextLevelWithTheSharedHalfKept) {
    ASSERT_EQ(current()->id, "level0");
    level.contexts().game().ReplaceGold(77);
    level.contexts().other().currentMapLevelEntity()->isCompleted(true);
    level.step(3);

    level.logic().openLevel(GLevel::get("level1"));
    EXPECT_EQ(reloads, 1);
    ASSERT_NE(SaveStore::getLastSave(), nullptr);
    EXPECT_EQ(SaveStore::getLastSave()->shared.currentLevel3, "level1");

    // What the reload reads is the file.
    Shell::setRestarting(false);
    level.bootFromFile();
    EXPECT_EQ(current()->id, "level1");
    EXPECT_EQ(level.contexts().game().gold().value, 77);
    bool level0Completed = false;
    for (OtherEntity* e : level.contexts().other().GetEntities())
        if (e->hasMapLevel() && e->mapLevel().data->id == "level0") level0Completed = e->isCompleted();
    EXPECT_TRUE(level0Completed);
}

// Between the request and the reload the loop still runs: no step, and no save that would put
// the old level back into the file.
TEST_F(LevelSwitch, NothingOverwritesTheNewRecordWhileTheReloadIsPending) {
    level.contexts().other().currentMapLevelEntity()->isCompleted(true);
    level.logic().openLevel(GLevel::get("level1"));
    ASSERT_TRUE(Shell::restarting());
    const std::string written = test::readFile(level.savePath());
    const double stepAt = level.logic().lastTickTime();

    level.step(10);
    level.logic().saveGameNow();
    level.logic().openLevel(GLevel::get("level2"));

    EXPECT_EQ(level.logic().lastTickTime(), stepAt + TimeUtils::DELTA_TIME) << "only the command's own step";
    EXPECT_EQ(test::readFile(level.savePath()), written);
    EXPECT_EQ(SaveStore::getLastSave()->shared.currentLevel3, "level1");
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(level.log().contains(LogLevel::Info, "save: dropped, a full reload is pending"));
}

}  // namespace
}  // namespace vh
