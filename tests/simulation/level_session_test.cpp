// The level's life cycle as every holder of a level uses it: a start that cannot find the level's
// map leaves nothing running, and a stop lets the next start begin in fresh contexts with no design
// row still pointing into the old ones.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/entity_links.h"
#include "simulation/level_session.h"
#include "simulation/save/save_store.h"

namespace vh {
namespace {

class LevelSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StaticDatabase::init().ok);
        // No file writes: the record stays in memory.
        session.logic().saveHandler = [](const std::shared_ptr<PlayerSave>&) {};
    }
    std::shared_ptr<PlayerSave> record(const std::string& level) {
        auto save = SaveStore::createNewGame(nullptr, false);
        save->shared.currentLevel3 = level;
        return save;
    }

    ScopedPlatform scoped;
    ManualFixedClock clock;
    LevelSession session{clock};
};

TEST_F(LevelSessionTest, ALevelWithoutAMapDoesNotStart) {
    LogCapture log(false);
    EXPECT_FALSE(session.start(record("no-such-level")));
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(log.contains(LogLevel::Error, "no-such-level"));
}

TEST_F(LevelSessionTest, EachStartBeginsInFreshContexts) {
    ASSERT_TRUE(session.start(record("level1")));
    ASSERT_TRUE(session.running());
    const GBuilding& miner = GBuilding::get("Energy1");
    ASSERT_NE(linkedEntity<GameEntity>(miner.protoEntity), nullptr);
    session.contexts().economic().ReplaceMoney(EngNotation(12345, 0));

    session.stop();
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(miner.protoEntity.empty());
    EXPECT_EQ(MapLogic::instance, nullptr);

    session.logic().saveHandler = [](const std::shared_ptr<PlayerSave>&) {};
    ASSERT_TRUE(session.start(record("level1")));
    EXPECT_EQ(session.contexts().economic().money().value, EngNotation(GGlobal::config->money, 0));
    EXPECT_EQ(MapLogic::instance, &session.logic());
}

}  // namespace
}  // namespace vh
