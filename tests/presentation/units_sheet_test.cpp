// Offscreen pictures of the walking units, for a person to look at, kept in the build tree: a page
// (1080 x 1920) of every unit kind walking towards the viewer and away, the miners empty-handed and
// loaded at each visual stage, standing and unloading, the robots of every tier and the worker
// walking, standing and working, each stepped by its own clip driver; and level1 (540 x 960) with
// miners out at the target, an engineers' station and its workers. Each comes out the same bytes
// every time, drawn without a warning or error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/records.h"
#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/map_view.h"
#include "presentation/robot_ship_object_view.h"
#include "presentation/unit.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

struct Picture {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

// A unit made from its template, not bound to a building: no schedule runs, the test moves it.
struct Walker {
    Unit* unit = nullptr;
    Vec3 step{};  // moved by this before every frame; none: it stands
};

struct UnitsPage {
    test::Views& views;
    std::vector<Walker> walkers;

    template <typename Kind>
    Kind* make(const std::string& prefab, Vec3 at, Vec3 step) {
        GameObject* o = views.engine.templates().instantiate(views.scene, prefab);
        o->setPosition(at - step * 20);  // half of the walk behind the spot, so it ends round it
        auto* unit = o->getComponent<Kind>();
        walkers.push_back({unit, step});
        return unit;
    }
    void caption(const std::string& text, float x, float y) {
        GameObject* o = views.scene.create("caption");
        o->setPosition({x, y, 0});
        auto* label = o->addComponent<Label>(views.engine.text(), text);
        label->setSortingLayer("fly");
        label->setFontSize(20);
        label->setUnitsPerPixel(1.0f / 64);
        label->setColor({42, 36, 56, 255});
        label->setPivot({0, 0.5f});
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            for (Walker& w : walkers) {
                GameObject& o = w.unit->gameObject();
                o.setLocalPosition(o.localPosition() + w.step);
            }
            views.frame(0.02);
        }
    }
};

constexpr float kDown = -0.006f, kUp = 0.006f;

void buildUnitsPage(UnitsPage& page) {
    // Miners: a row per visual stage; columns front, back, loaded front, loaded back (mirrored
    // walking left), standing, unloading.
    page.caption("miners 1-6: front, back, loaded, loaded back, idle, unloading", -5.2f, 8.6f);
    for (int stage = 1; stage <= 6; ++stage) {
        const float y = 7.6f - 1.25f * static_cast<float>(stage - 1);
        const int level = 5 * (stage - 1) + 1;
        const Vec3 steps[] = {{0, kDown, 0}, {0, kUp, 0}, {0, kDown, 0}, {-0.002f, kUp, 0}, {}, {}};
        for (int column = 0; column < 6; ++column) {
            auto* miner = page.make<MinerUnit>(
                "units/miner", {-4.5f + 1.6f * static_cast<float>(column), y, 0}, steps[column]);
            miner->upgrade(level);
            if (column == 2 || column == 3) miner->setWalkingNames(true);
            if (column == 5) miner->animationIdle = "miner_unloading_" + miner->levelSuffix();
        }
    }
    // Robots: tiers 1-14 walking towards the viewer, then away, then standing.
    page.caption("robot tiers 1-14: front, back, idle", -5.2f, -0.2f);
    for (int tier = 1; tier <= 14; ++tier) {
        const float x = -4.9f + 0.72f * static_cast<float>(tier - 1);
        const Vec3 steps[] = {{0, kDown, 0}, {0, kUp, 0}, {}};
        for (int row = 0; row < 3; ++row) {
            auto* robot = page.make<RobotShipObjectView>(
                "units/robot", {x, -1.4f - 1.3f * static_cast<float>(row), 0}, steps[row]);
            robot->tier = tier;
            robot->xupgraded();
        }
    }
    // The worker: front, back, idle, working.
    page.caption("worker: front, back, idle, work", -5.2f, -5.6f);
    const Vec3 steps[] = {{0, kDown, 0}, {0, kUp, 0}, {}, {}};
    for (int column = 0; column < 4; ++column) {
        auto* worker = page.make<WorkerUnit>(
            "units/worker", {-4.5f + 1.6f * static_cast<float>(column), -6.9f, 0}, steps[column]);
        worker->xupgraded();
        if (column == 3) worker->animationIdle = "worker_work";
    }
}

Picture renderUnitsPage() {
    LogCapture log;
    Picture p;
    {
        // A level for its configuration: the visual stages of the miners' names.
        test::BuildingLevel world({8, 8, 0, 1e15}, BackendKind::Offscreen, 1080, 1920);
        test::Views& views = world.views;
        views.engine.clearColor = {217, 199, 168, 255};
        Camera& camera = views.engine.mapCamera();
        camera.setOrthographicSize(9.6f);
        camera.setPosition({0.2f, 1.2f, -50});
        UnitsPage page{views, {}};
        buildUnitsPage(page);
        page.run(40);
        p.png = views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
        saveScreenshot(views.engine.backend(), vh::test::pictureDir() / "units_gallery.png");
        // Closer, for the details: the first miner stages and the first robot tiers.
        camera.setOrthographicSize(3.2f);
        camera.setPosition({-1.5f, 5.4f, -50});
        page.run(1);
        saveScreenshot(views.engine.backend(), vh::test::pictureDir() / "units_gallery_miners.png");
        camera.setPosition({-2.6f, -2.6f, -50});
        page.run(1);
        saveScreenshot(views.engine.backend(), vh::test::pictureDir() / "units_gallery_robots.png");
    }
    for (const std::string& w : log.texts(LogLevel::Warning)) {
        // The level stands without a record; only its configuration is wanted here.
        if (w.find("CreateGameSystem") == std::string::npos) p.warnings.push_back(w);
    }
    p.errors = log.errors();
    return p;
}

// Level1 with six miners the player placed, an engineers' station, 70 s on: the miners out at the
// target segment or on their way, the workers wandering round their station.
Picture renderLevelWithMinersOut() {
    vh::test::MapLevel map(BackendKind::Offscreen);
    map.bootNewGame("level1");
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
    const Point station = cells.back();
    cells.resize(std::min<size_t>(cells.size(), 6));
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells);
    map.level.logic().PlayerBuild(GBuilding::get("Engineers1"), station);
    // Frames without drawing (the last one is drawn), a simulation step every half second.
    int n = 0;
    for (double t = 0; t < 70; t += 0.05) {
        map.engine.update(0.05);
        if (++n % 10 == 0) map.level.step();
    }
    // The camera over the target segment, where the miners wait and turn back loaded.
    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(4.5f);
    const Vec3 target = MapView::targetA * 0.5f + MapView::targetB * 0.5f;
    camera.setPosition({target.x - 1, target.y + 2.5f, camera.position().z});
    map.frame(0.02);
    Picture p;
    p.png = map.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(map.engine.backend(), vh::test::pictureDir() / "units_level1_miners_out.png");
    p.warnings = map.level.log().texts(LogLevel::Warning);
    p.errors = map.level.log().errors();
    return p;
}

void expectClean(const Picture& first, const Picture& second) {
    ASSERT_GT(first.png.size(), 10000u);
    EXPECT_EQ(first.png, second.png);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
}

TEST(UnitsSheet, EveryUnitKindWalkingStandingAndWorkingRendersTheSameEveryRun) {
    ScopedPlatform platform;
    expectClean(renderUnitsPage(), renderUnitsPage());
}

TEST(UnitsSheet, Level1WithMinersOutAtTheTargetRendersTheSameEveryRun) {
    expectClean(renderLevelWithMinersOut(), renderLevelWithMinersOut());
}

}  // namespace
}  // namespace vh::presentation
