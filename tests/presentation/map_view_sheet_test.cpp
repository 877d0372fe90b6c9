// Offscreen pictures (540 x 960) of maps with their views, for a person to look at, kept in the
// build tree: level0 and level1 while five miners go up (markers fading, clips playing, the first
// views standing), and the late-game map with every building's view, at the start zoom and fully
// zoomed out. Each must come out the same bytes every time, drawn without a warning or error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "platform/log.h"
#include "presentation/strategic_camera_control.h"
#include "support/late_game_fixture.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

struct Picture {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

Picture shoot(test::MapLevel& map, const std::string& file) {
    Picture p;
    p.png = map.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(map.engine.backend(), vh::test::pictureDir() / file);
    p.warnings = map.level.log().texts(LogLevel::Warning);
    p.errors = map.level.log().errors();
    return p;
}

// Five miners ordered on the first free cells of the level, 1.8 s of frames later.
Picture fiveGoingUp(const std::string& levelId) {
    test::MapLevel map(BackendKind::Offscreen);
    map.bootNewGame(levelId);
    map.level.log().clear();
    map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    std::vector<Point> cells;
    for (ecs::Entity* entity : map.level.contexts().game().GetGroup(GameMatcher::Cell())) {
        auto* e = static_cast<GameEntity*>(entity);
        const Point p = e->position().value;
        const MapCell* c = map.level.layout().getCell(p, true);
        if (c && c->authored.type == CellType::Empty && !map.level.logic().GetBuildingEntityAt(p))
            cells.push_back(p);
    }
    std::sort(cells.begin(), cells.end(),
              [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    cells.resize(std::min<size_t>(cells.size(), 5));
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells);
    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(5.5f);
    Vec3 at{0, 0, 0};
    for (Point p : cells)
        at = at + CellPositionUtils::Point2Vector(p) * (1.0f / static_cast<float>(cells.size()));
    map.camera->updateBounds();
    map.camera->updatePositionAndClamp({at.x, at.y, camera.position().z});
    map.run(1.8);
    return shoot(map, "map_" + levelId + "_building.png");
}

Picture lateGame(float size, const std::string& file) {
    test::MapLevel map(BackendKind::Offscreen);
    map.bootFromRecord(test::LateGameFixture::record());
    map.level.log().clear();
    if (size > 0) {
        map.engine.mapCamera().setOrthographicSize(size);
        map.camera->updateBounds();
        const Vec3 p = map.engine.mapCamera().position();
        map.camera->updatePositionAndClamp(p);
    }
    map.run(2);
    return shoot(map, file);
}

void expectClean(const Picture& first, const Picture& second) {
    ASSERT_GT(first.png.size(), 10000u);
    EXPECT_EQ(first.png, second.png);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
}

TEST(MapViewSheet, FiveMinersGoingUpRenderTheSameEveryRun) {
    for (const char* level : {"level0", "level1"}) {
        SCOPED_TRACE(level);
        expectClean(fiveGoingUp(level), fiveGoingUp(level));
    }
}

TEST(MapViewSheet, TheLateGameMapRendersTheSameEveryRunAtBothZooms) {
    expectClean(lateGame(0, "map_late_game_start.png"), lateGame(0, "map_late_game_start.png"));
    expectClean(lateGame(StrategicCameraControl::kMaxSize, "map_late_game_far.png"),
                lateGame(StrategicCameraControl::kMaxSize, "map_late_game_far.png"));
}

}  // namespace
}  // namespace vh::presentation
