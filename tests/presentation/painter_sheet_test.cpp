// An offscreen picture (540 x 960) for a person to look at, kept in the build tree: level1 with two
// miners side by side, a unit's path round them from one side to the other drawn with debug lines,
// and the markers of a painter's stroke made by touches on the map camera. It must come out the
// same bytes every time, with every sprite found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "engine/support/picture_dir.h"
#include "engine/touch_input.h"
#include "platform/log.h"
#include "presentation/gizmo_lines.h"
#include "presentation/global.h"
#include "presentation/map_draw.h"
#include "presentation/map_view.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

constexpr TargetSize kTarget{540, 960};

struct Picture {
    std::vector<uint8_t> png;
    std::vector<Vec3> path;
    std::vector<std::string> selected;
    std::vector<std::string> warnings, errors;
};

Vec3 cellAt(Point p) {
    return CellPositionUtils::Point2Vector(p, 0, 0);
}

Picture render() {
    LogCapture log;
    vh::test::MapLevel map(BackendKind::Offscreen, kTarget.width, kTarget.height);
    map.bootNewGame("level1");
    Picture out;
    if (!map.view) return out;
    map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));

    // Two miners side by side in the middle of the open station.
    const Point a{-1, 0};
    const Point b{0, 0};
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), std::vector<Point>{a, b});
    map.run(3);

    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(4);
    const Vec3 middle = cellAt({0, 1});
    map.camera->updatePositionAndClamp({middle.x - 0.5f, middle.y, camera.position().z});
    map.frame();

    // A unit walks from the cell left of the pair to the cell right of it.
    const Vec3 from = cellAt({-2, 0});
    const Vec3 to = cellAt({1, 0});
    map.view->findPath(from, to, out.path);
    GameObject* gizmo = map.engine.scene().create("path_gizmo");
    auto* lines = gizmo->addComponent<GizmoLines>(0.06f);
    lines->setSortingLayer("fly");  // over the buildings, so the part behind them shows too
    std::vector<Vec2> points;
    for (const Vec3& p : out.path) points.push_back(p.xy());
    lines->addPolyline(points, Color{242, 179, 61, 255});

    // A stroke over the row above them, through the camera's touch path.
    MapDraw painter(map.camera);
    const Sprite* sprite = Global::instance()->sprite(Global::instance()->BuildSprite);
    painter.onDrawAction = [&](Point p) { painter.draw(p, cellAt(p).xy(), sprite); };
    painter.enter();
    const std::vector<Point> stroke{{-2, 2}, {-1, 2}, {0, 2}, {1, 2}};
    auto screen = [&](Point p) { return camera.worldToScreen(cellAt(p).xy()); };
    synthetic::fingerDown(0, screen(stroke.front()).x, screen(stroke.front()).y, kTarget);
    map.frames(16);
    for (size_t i = 1; i < stroke.size(); ++i) {
        synthetic::fingerMove(0, screen(stroke[i]).x, screen(stroke[i]).y, kTarget);
        map.frame();
    }
    synthetic::fingerUp(0, screen(stroke.back()).x, screen(stroke.back()).y, kTarget);
    map.frames(30);
    for (Point p : painter.getSelected()) out.selected.push_back(p.ToString());

    out.png = map.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(map.engine.backend(), vh::test::pictureDir() / "painter_level1.png");
    painter.exit();
    out.warnings = log.texts(LogLevel::Warning);
    out.errors = log.errors();
    return out;
}

TEST(PainterSheet, AStrokeAndAPathAroundTwoMinersOnLevel1RenderTheSameEveryTime) {
    const Picture first = render();
    ASSERT_FALSE(first.png.empty());
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
    for (const std::string& w : first.warnings) ADD_FAILURE() << w;
    EXPECT_EQ(first.selected, (std::vector<std::string>{"{-2, 2}", "{-1, 2}", "{0, 2}", "{1, 2}"}));
    EXPECT_GT(first.path.size(), 2u);
    const Picture second = render();
    EXPECT_TRUE(first.png == second.png);
}

}  // namespace
}  // namespace vh::presentation
