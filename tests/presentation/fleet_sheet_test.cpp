// Offscreen pictures of what flies and runs around the buildings, made by the views on a headless
// level: a refiller with two drones out and a third hovering near home, an office's ship loading
// crystals at a converter, and robot platforms with conveyors on all four sides and fuel bars at
// 0, 50 and 120 %. Each renders the same bytes every time with all art found; the PNGs stay in the
// build tree for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/records.h"
#include "engine/support/picture_dir.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/ore_sales_building_view.h"
#include "presentation/refiller_building_view.h"
#include "presentation/robot_platform_building_view.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using test::BuildingLevel;

constexpr double kDt = 0.02;

struct Sheet {
    BuildingLevel& world;

    BuildingViewProxy* put(const std::string& id, Point at, int fuel = 100) {
        GameEntity* e = world.level.build(id, at, 0, fuel);
        EXPECT_NE(e, nullptr) << id;
        if (!e) return nullptr;
        e->isNew(true);
        world.level.step();
        return getBuildingViewProxy(*e, false);
    }
    void caption(const std::string& text, Vec3 at) {
        GameObject* o = world.views.scene.create("caption");
        o->setPosition(at);
        auto* label = o->addComponent<Label>(world.views.engine.text(), text);
        label->setSortingLayer("fly");
        label->setFontSize(26);
        label->setUnitsPerPixel(1.0f / 64);
        label->setColor({42, 36, 56, 255});
        label->setPivot({0.5f, 0.5f});
    }
    void camera(Vec2 centre, float size) {
        Camera& map = world.views.engine.mapCamera();
        map.setOrthographicSize(size);
        map.setPosition({centre.x, centre.y, -50});
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) world.views.frame(kDt);
    }
    Vec3 cell(Point p) { return CellPositionUtils::Point2Vector(p, 0, 0); }
};

// One far platform refilled first, a middle one with it, a near one three seconds later: when
// the far drone charges, the middle one flies home holding the gate and the near one, back
// from charging, hovers by the station.
void drones(Sheet& s) {
    BuildingViewProxy* refiller = s.put("Refiller1", {2, 2});
    const std::vector<Point> cells = {{7, 6}, {6, 2}, {3, 3}};
    std::vector<BuildingViewProxy*> platforms;
    for (Point c : cells) platforms.push_back(s.put("Ship1", c));
    for (BuildingViewProxy* p : platforms) p->setState(BuildingState::Ok);
    refiller->tryToRequestRefill(platforms[0]->gameObject().position());
    refiller->tryToRequestRefill(platforms[1]->gameObject().position());
    s.run(3);
    refiller->tryToRequestRefill(platforms[2]->gameObject().position());
    s.run(4.9);
    auto& view = dynamic_cast<RefillerBuildingView&>(*refiller->view());
    EXPECT_EQ(view.dronesQueue.size(), 2u) << "the middle drone holds the gate, the near one waits";
    s.caption("charging", {6.45f, 7.95f, 0});
    s.caption("flying home", {3.6f, 1.75f, 0});
    s.caption("hovering", {1.75f, 3.4f, 0});
    s.camera({4.1f, 4.9f}, 3.6f);
}

// The office's ship over a converter, halfway through loading its crystals.
void ship(Sheet& s) {
    // Without ships the converter idles; its icon would hide the ship.
    s.put("OreConverter1", {6, 5})->setState(BuildingState::Ok);
    s.put("Battery1", {2, 6});
    EconomicEntity* bank = s.world.level.contexts.economic().energyBankEntity();
    bank->ReplaceEnergy(EngNotation::zero, EngNotation(1, 6));
    BuildingViewProxy* office = s.put("Office3", {2, 2});
    office->setState(BuildingState::Ok);
    auto& view = dynamic_cast<OreSalesBuildingView&>(*office->view());
    ClipController& crystals = *view.ship->swfCrystals;
    for (int i = 0; i < 2000 && !(crystals.gameObject().activeSelf() && crystals.currentFrame() >= 22); ++i)
        s.world.views.frame(kDt);
    EXPECT_TRUE(crystals.gameObject().activeSelf());
    s.caption("loading", s.cell({6, 4}));
    s.camera({4.0f, 4.6f}, 3.3f);
}

// Three platforms, each with converters on its four sides, fuel at 0, 50 and 120 % of the
// lifetime (the empty one out of fuel, with its icon); their belts run.
void platforms(Sheet& s) {
    const float shares[] = {0, 0.5f, 1.2f};
    const char* names[] = {"0 %", "50 %", "120 %"};
    for (int i = 0; i < 3; ++i) {
        const Point c{2 + 4 * i, 3};
        const std::string id = "Ship" + std::to_string(1 + 3 * i);
        const float lifetime = s.world.level.proto(id).buildingProto().lifetimeSeconds;
        BuildingViewProxy* p = s.put(id, c);
        for (Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) s.put("OreConverter1", c + d);
        auto& view = dynamic_cast<RobotPlatformBuildingView&>(*p->view());
        p->Entity()->ReplaceFuel(lifetime * shares[i], true);
        p->setState(BuildingState::Ok);
        view.startRoutine(view.coroUnitOnBase());
        s.caption(names[i], s.cell(c + Point{0, -2}));
    }
    for (int i = 0; i < 3; ++i) {
        // The converters idle without enough ships: no icons on the picture.
        for (Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
            GameEntity* e = s.world.level.logic.GetBuildingEntityAt(Point{2 + 4 * i, 3} + d);
            if (BuildingViewProxy* q = e ? getBuildingViewProxy(*e, false) : nullptr)
                q->setState(BuildingState::Ok);
        }
    }
    s.run(0.4);
    s.camera({6.0f, 3.2f}, 3.2f);
}

struct Render {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

Render render(const std::function<void(Sheet&)>& build, const std::string& file, int width) {
    LogCapture log;
    Render r;
    {
        BuildingLevel world({14, 12, 0, 1e15}, BackendKind::Offscreen, width, 720);
        platform().setRandom(std::make_shared<SeededRandom>(5));
        world.views.engine.clearColor = {217, 199, 168, 255};
        Sheet sheet{world};
        build(sheet);
        world.views.frame(kDt);
        r.png = world.views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
        saveScreenshot(world.views.engine.backend(), vh::test::pictureDir() / file);
    }
    for (const std::string& w : log.texts(LogLevel::Warning)) {
        if (w.find("CreateGameSystem") == std::string::npos) r.warnings.push_back(w);
    }
    r.errors = log.errors();
    return r;
}

TEST(FleetSheet, DronesTheOfficeShipAndConveyorsRenderTheSameEveryRun) {
    ScopedPlatform platform;
    struct Page {
        const char* file;
        void (*build)(Sheet&);
        int width;
    };
    const Page sheets[] = {
        {"refiller_drones.png", drones, 720},
        {"office_ship_loading.png", ship, 720},
        {"robot_platforms_conveyors.png", platforms, 1440},
    };
    for (const auto& [file, build, width] : sheets) {
        const Render first = render(build, file, width);
        const Render second = render(build, file, width);
        ASSERT_GT(first.png.size(), 20000u) << file;
        EXPECT_EQ(first.png, second.png) << file;
        EXPECT_TRUE(first.warnings.empty()) << file << ": " << first.warnings.front();
        EXPECT_TRUE(first.errors.empty()) << file << ": " << first.errors.front();
    }
}

}  // namespace
}  // namespace vh::presentation
