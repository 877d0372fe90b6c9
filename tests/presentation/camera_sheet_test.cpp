// Offscreen pictures (540 x 960) of level0 with its characters through the map camera, kept in the
// build tree for a person to look at: the start view (the level's camera start at the saved
// default zoom, kept on the map), all of it at the farthest zoom, the closest zoom over the
// sellers, and the four characters side by side at that zoom. Each must come out the same bytes every time,
// with every sprite found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/map.h"
#include "presentation/npc.h"
#include "presentation/strategic_camera_control.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// The zoom a new player's map starts with.
constexpr float kStartSize = 8;

struct Pictures {
    std::vector<std::vector<uint8_t>> png;
    float farSize = 0;
    std::vector<std::string> warnings, errors;
};

Pictures renderLevel0() {
    LogCapture log;
    test::Views views(BackendKind::Offscreen);
    GameObject* root = buildLevelTemplate(views.engine, "level0", nullptr);
    Global& g = *Global::instance();
    for (StationCell* c : Map::instance()->getStation("alpha")->cells)
        c->spriteRenderer->setSprite(g.sprite(g.CellUnlockedSprite));
    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(kStartSize);
    const Vec3 start = root->findDeep("CameraStart")->position();
    camera.setPosition({start.x, start.y, -72.9f});
    StrategicCameraControl* control =
        createStrategicCameraControl(views.engine, nullptr, *root->getComponent<BoxCollider>());

    Pictures p;
    auto shoot = [&](const char* file) {
        views.frames(3);
        p.png.push_back(views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{}));
        saveScreenshot(views.engine.backend(), vh::test::pictureDir() / file);
    };
    shoot("camera_level0_start.png");
    for (int i = 0; i < 40; ++i) {  // wheel steps out
        control->lastDist = 1;
        control->zoom({270, 480}, 0.9f);
    }
    p.farSize = camera.orthographicSize();
    shoot("camera_level0_far.png");
    for (int i = 0; i < 40; ++i) {  // wheel steps in, the pointer kept on the middle seller
        control->lastDist = 1;
        control->zoom(camera.worldToScreen(Vec2{-3.0f, 2.4f}), 1.1f);
    }
    shoot("camera_level0_close.png");
    // The four characters side by side at the closest zoom, beside the map.
    const Vec2 spots[] = {{-0.75f, 0.4f}, {0.75f, 0.4f}, {-0.75f, -2.4f}, {0.75f, -2.4f}};
    const NpcType types[] = {NpcType::Seller1, NpcType::Seller2, NpcType::Seller3, NpcType::Driver};
    for (size_t i = 0; i < std::size(spots); ++i) {
        GameObject* o = views.engine.templates().instantiateAt(views.scene, Npc::kSellerTemplate,
                                                               {spots[i].x - 20, spots[i].y - 20, 0});
        o->getComponent<Npc>()->setType(types[i]);
    }
    views.scene.destroyNow(&control->gameObject());
    camera.setPosition({-20, -20, -62.5f});
    shoot("camera_characters.png");
    p.warnings = log.texts(LogLevel::Warning);
    p.errors = log.errors();
    return p;
}

TEST(CameraSheet, Level0WithItsCharactersRendersTheSameEveryRun) {
    ScopedPlatform platform;
    const Pictures first = renderLevel0();
    const Pictures second = renderLevel0();
    ASSERT_EQ(first.png.size(), 4u);
    for (size_t i = 0; i < first.png.size(); ++i) {
        EXPECT_GT(first.png[i].size(), 10000u) << i;
        EXPECT_EQ(first.png[i], second.png[i]) << i;
    }
    EXPECT_FLOAT_EQ(first.farSize, StrategicCameraControl::kMaxSize);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
}

}  // namespace
}  // namespace vh::presentation
