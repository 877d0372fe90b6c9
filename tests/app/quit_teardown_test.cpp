// The end of the program as a closed window ends it: the quit notice arrives with a frame still to
// run, then the runtime tears the scene down. Neither part may leave the views without their asset
// registry (the ground's redraw asks its pool for tiles, the pool asks the registry for the tile's
// template), and after the teardown no registry is made again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "engine/input_events.h"
#include "engine/scene.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/map_field.h"
#include "simulation/map_logic.h"
#include "startup_fixture.h"

namespace vh {
namespace {

using test::StartupFixture;

class QuitTeardown : public StartupFixture {
  protected:
    // Warnings and errors of the log, in order.
    std::vector<std::string> complaints() const {
        std::vector<std::string> out;
        for (const LogLine& l : log.lines())
            if (l.level >= LogLevel::Warning) out.push_back(l.text);
        return out;
    }
};

// A row of miners built at once (the draw mode's OK), and the window closed while the ground
// under them is still being redrawn: the closing frame's redraw takes new tiles from the field's
// pool.
TEST_F(QuitTeardown, AWindowClosedWhileTheGroundIsRedrawnAfterABuildLogsNothing) {
    start();
    ASSERT_TRUE(runUntil([&] { return onMapScreen(); }));
    MapLogic* logic = MapLogic::instance;
    ASSERT_NE(logic, nullptr);
    logic->PlayerCheatResearchAll();
    for (int i = 0; i < 5; ++i) logic->PlayerCheat(CheatType::AddResources);
    GameObject* fieldObject = game->engine.scene().find("MapField");
    ASSERT_NE(fieldObject, nullptr);
    const auto* field = fieldObject->getComponent<presentation::MapField>();
    ASSERT_NE(field, nullptr);
    std::vector<Point> row;
    for (int x = -3; x <= 3; ++x) row.emplace_back(x, 0);
    logic->PlayerBuild(GBuilding::get("Energy1"), row);
    // The buildings come up one by one; each leaves the ground under it to redraw.
    ASSERT_TRUE(runUntil([&] { return field->dirtyList.size() >= 3; }, 20));
    log.clear();

    synthetic::quit();
    frame(presentation::MapField::kRedrawInterval * 1.5);  // long enough for the next redraw
    ASSERT_TRUE(game->engine.quitRequested());
    EXPECT_NE(presentation::Global::instance(), nullptr) << "the closing frame still has its registry";
    game.reset();

    EXPECT_EQ(complaints(), std::vector<std::string>{});
    EXPECT_EQ(presentation::Global::instance(), nullptr) << "no registry is made after the teardown";
}

}  // namespace
}  // namespace vh
