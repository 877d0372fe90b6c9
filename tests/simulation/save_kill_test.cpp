#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/save/save_store.h"
#include "support/test_support.h"

namespace vh {
namespace {

// A writer killed outright (power loss, the system ending the app) at any moment of a save must
// leave the previous save or the new one in place, complete.
TEST(SaveKill, KillingTheWriterAtAnyMomentLeavesACompleteSave) {
    ScopedPlatform scoped;
    test::TempDir dir;
    platform().setDataDir(dir.path());
    ASSERT_TRUE(StaticDatabase::init().ok);
    SaveStore::resetForTesting();
    LogCapture quiet;

    // Large enough that a write takes a while and can be cut in the middle.
    auto base = SaveStore::createNewGame(nullptr, false);
    for (int i = 0; i < 3000; ++i)
        base->map.buildings.push_back({"Energy1", {i % 60, i / 60}, i, i, EngNotation(i, 3)});
    ASSERT_TRUE(SaveStore::SetPlayerSave(base));
    const auto path = SaveStore::savePath();

    std::mt19937 rng(20261218);
    int lastSeen = -1;
    int cutShort = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 200; ++i) {
                auto s = std::make_shared<PlayerSave>(*base);
                s->shared.goldCoins = round * 1000 + i;
                quiet.clear();
                if (!SaveStore::SetPlayerSave(s)) ::_exit(2);
            }
            ::_exit(0);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "a save failed in round " << round;
        if (WIFSIGNALED(status)) ++cutShort;

        ASSERT_TRUE(std::filesystem::exists(path)) << "round " << round;
        std::string error;
        const auto read = PlayerSave::FromJson(test::readFile(path), GGlobal::config, &error);
        ASSERT_NE(read, nullptr) << "round " << round << ": " << error;
        EXPECT_EQ(read->map.buildings.size(), base->map.buildings.size());
        // Saves only ever move forward.
        EXPECT_GE(read->shared.goldCoins, lastSeen);
        lastSeen = read->shared.goldCoins;
    }
    // Most writers must have been cut short, or the test proves nothing.
    EXPECT_GE(cutShort, 20);
}

}  // namespace
}  // namespace vh
