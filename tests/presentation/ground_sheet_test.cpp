// Offscreen pictures (540 x 960) of the ground for a person to look at, kept in the build tree:
// level0's template with alpha's cells unlocked and the other areas locked under their regions and
// signs, one built patch (a row, an L, a diagonal pair, a ring around a hole) under each ground
// skin, and each level's backdrop close up where four of its tiles meet. Each must come out the same bytes
// every time, with every sprite found.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/building_catalogue.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "engine/engine.h"
#include "engine/support/picture_dir.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/locked_areas.h"
#include "presentation/map.h"
#include "presentation/map_field.h"
#include "values/cell_position_utils.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

struct Picture {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

Picture finish(test::Views& views, const std::string& file, LogCapture& log) {
    views.frames(20);  // every fade done, the clips half way
    Picture p;
    p.png = views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(views.engine.backend(), vh::test::pictureDir() / file);
    p.warnings = log.texts(LogLevel::Warning);
    p.errors = log.errors();
    return p;
}

Picture renderLevel0() {
    LogCapture log;
    test::Views views(BackendKind::Offscreen);
    std::unique_ptr<LevelData> level = LevelData::fromMap("level0");
    buildLevelTemplate(views.engine, "level0", level.get());
    Global& g = *Global::instance();
    for (StationCell* c : Map::instance()->getStation("alpha")->cells)
        c->spriteRenderer->setSprite(g.sprite(g.CellUnlockedSprite));
    // The other areas' regions and signs (no level runs: the signs carry the names alone).
    auto* areas = views.scene.create("LockedAreas")->addComponent<LockedAreas>();
    areas->init(*level, nullptr);
    areas->open(&GStation::get("alpha"), true);
    // The two cell clips half way: a cell being built on, a locked cell opening.
    views.engine.templates().instantiateAt(views.scene, g.CellConstructingPrefab,
                                           CellPositionUtils::Point2Vector({0, 0}));
    views.engine.templates().instantiateAt(views.scene, g.CellUnlockingPrefab,
                                           CellPositionUtils::Point2Vector({4, 1}));
    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(9);
    camera.setPosition({1.5f, 1.71f, -50});
    return finish(views, "ground_level0.png", log);
}

Picture renderPatch(const std::string& skin) {
    LogCapture log;
    Contexts::releaseSharedInstance();
    test::Views views(BackendKind::Offscreen);
    Global& g = *Global::instance();
    // Unlocked cells under the whole patch, as on a station.
    for (int x = -3; x <= 2; ++x)
        for (int y = -4; y <= 3; ++y)
            views.engine.templates().instantiateAt(views.scene, g.CellPrefab,
                                                   CellPositionUtils::Point2Vector({x, y}));
    auto* field = views.scene.create("MapField")->addComponent<MapField>();
    Contexts::sharedInstance().economic().SetCurrentSkin(skin);
    field->init();
    field->OnAnyCurrentSkin(*Contexts::sharedInstance().economic().currentSkinEntity(), skin);
    const std::vector<Point> built = {
        {-2, 3}, {-1, 3},  {0, 3},   {1, 3},                                        // a row
        {1, 0},  {2, 1},                                                            // a diagonal pair
        {-3, 0}, {-3, -1}, {-3, -2}, {-2, -2},                                      // an L
        {0, -2}, {1, -2},  {2, -2},  {0, -3},  {2, -3}, {0, -4}, {1, -4}, {2, -4},  // a ring round a hole
    };
    for (Point p : built) field->putBuilding(p, true);
    field->fillAll();
    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(5.5f);
    camera.setPosition({-0.5f, -0.3f, -50});
    Picture p = finish(views, "ground_" + skin + ".png", log);
    views.scene.destroyNow(&field->gameObject());
    Contexts::releaseSharedInstance();
    return p;
}

// A level's backdrop at the closest zoom, centred on a corner where four of its tiles meet.
Picture renderBackdrop(const std::string& levelId) {
    LogCapture log;
    test::Views views(BackendKind::Offscreen);
    std::unique_ptr<LevelData> level = LevelData::fromMap(levelId);
    GameObject* root = buildLevelTemplate(views.engine, levelId, level.get());
    // Hide everything but the backdrop.
    for (GameObject* c : root->children()) c->setActive(c->name() == "Background");
    const GameObject* background = root->findDeep("Background");
    const Vec3 corner = background->children().front()->position();
    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(3);
    camera.setPosition({corner.x + 4, corner.y + 4, -50});
    return finish(views, "backdrop_" + levelId + ".png", log);
}

void expectClean(const Picture& first, const Picture& second) {
    ASSERT_GT(first.png.size(), 10000u);
    EXPECT_EQ(first.png, second.png);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings.front();
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
}

// The packed design data, published for the test's lifetime (the level maps name its stations).
struct PackedDesign {
    PackedDesign() {
        const std::optional<std::string> text = platform().resources().readText("Data/data");
        auto catalogue = std::make_shared<BuildingsDB>();
        catalogue->Init();
        DesignData::publish(StaticDatabase::build(*text, false, catalogue));
    }
    ~PackedDesign() { DesignData::publish(saved); }
    PackedDesign(const PackedDesign&) = delete;
    PackedDesign& operator=(const PackedDesign&) = delete;
    std::shared_ptr<DesignData> saved = DesignData::currentShared();
};

TEST(GroundSheet, Level0TemplateRendersTheSameEveryRun) {
    ScopedPlatform scoped;
    const PackedDesign design;
    expectClean(renderLevel0(), renderLevel0());
}

TEST(GroundSheet, ABuiltPatchRendersTheSameEveryRunUnderEverySkin) {
    ScopedPlatform platform;
    for (const char* skin : {"skin_0", "skin_1", "skin_2"}) {
        SCOPED_TRACE(skin);
        expectClean(renderPatch(skin), renderPatch(skin));
    }
}

TEST(GroundSheet, EveryLevelsBackdropRendersTheSameEveryRun) {
    ScopedPlatform scoped;
    const PackedDesign design;
    for (const char* level : {"level0", "level1", "level2"}) {
        SCOPED_TRACE(level);
        expectClean(renderBackdrop(level), renderBackdrop(level));
    }
}

}  // namespace
}  // namespace vh::presentation
