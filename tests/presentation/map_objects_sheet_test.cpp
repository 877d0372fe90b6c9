// Offscreen pictures (1080 x 1920) for a person to look at, kept in the build tree: the train of
// each tier at its station with one to four wagons empty, half and fully loaded; the train on
// its way out of level1, sent by its sell command; and the rocks at every damage stage with their
// dots, mid-break, the small rock, and the weeds small and grown, standing and being pulled out.
// Each must come out the same bytes every time, with every sprite found.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "engine/support/picture_dir.h"
#include "engine/templates.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/global.h"
#include "presentation/obstacle_view.h"
#include "presentation/train_views.h"
#include "presentation/weed_view.h"
#include "simulation/entity_service.h"
#include "support/map_level.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

struct Picture {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

void caption(test::Views& views, const std::string& text, Vec2 at) {
    GameObject* o = views.scene.create("caption");
    o->setPosition({at.x, at.y, 0});
    auto* label = o->addComponent<Label>(views.engine.text(), text);
    label->setSortingLayer("fly");
    label->setFontSize(24);
    label->setUnitsPerPixel(1.0f / 64);
    label->setColor({42, 36, 56, 255});
    label->setPivot({0, 0.5f});
}

Picture finish(Engine& engine, LogCapture& log, const std::string& file) {
    Picture p;
    p.png = engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    saveScreenshot(engine.backend(), vh::test::pictureDir() / file);
    for (const std::string& w : log.texts(LogLevel::Warning)) {
        if (w.find("CreateGameSystem") == std::string::npos) p.warnings.push_back(w);
    }
    p.errors = log.errors();
    return p;
}

// Trains made from the level's template, shown as the train's view shows them.
Picture trains() {
    LogCapture log;
    test::Views views(BackendKind::Offscreen, 1080, 1920);
    views.engine.clearColor = {217, 199, 168, 255};
    const int fills[] = {0, 50, 100};
    // One train a row: one to four wagons, each at 0, 50 and 100 %, the tiers in turn.
    int row = 0;
    for (int wagons = 1; wagons <= 4; ++wagons) {
        for (const int fill : fills) {
            const int tier = 1 + row % 4;
            const Vec2 at{0.6f, 10.9f - 2.05f * static_cast<float>(row)};
            ++row;
            caption(views,
                    "tier " + std::to_string(tier) + ", " + std::to_string(wagons) + " wagons, " +
                        std::to_string(fill) + " %",
                    {-6.6f, at.y + 1.25f});
            GameObject* root =
                views.engine.templates().instantiateAt(views.scene, "train/train", {at.x, at.y, 0});
            Locomotive& head = *root->getComponent<TrainMono>()->head;
            head.Animator->play("HeadMoveBack2", 1);  // at the station, as the train's view puts it
            head.clipController->setSequence("train" + std::to_string(tier) + "_flight");
            head.clipController->setCurrentFrame(5 * row);
            for (size_t i = 0; i < head.Wagons.size(); ++i) {
                Wagon& w = *head.Wagons[i];
                w.gameObject().setActive(static_cast<int>(i) < wagons);
                w.swf->setSequence("trailer" + std::to_string(tier) + "_filling");
                const int last = w.swf->frameCount() - 1;
                w.swf->setCurrentFrame(fill * last / 100);
            }
        }
    }
    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(12.9f);
    camera.setPosition({0, 0, -50});
    views.frames(3);
    return finish(views.engine, log, "train_gallery.png");
}

// The train sent from level1's station, 2.6 s on its way.
Picture leaving() {
    LogCapture log;
    vh::test::MapLevel map(BackendKind::Offscreen, 1080, 1920);
    map.bootNewGame("level1");
    if (!map.view) return {};
    map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    map.level.logic().PlayerBuild(GBuilding::get("Train2"), Point(0, 0));
    EntityService::protoOf(&GBuilding::get("Train2"))->ReplaceVisualUpgrade(30);
    EconomicEntity& bank = *map.level.contexts().economic().xEnergyBankEntity();
    bank.ReplaceEnergy(bank.energy().maxValue * 0.8, bank.energy().maxValue);
    map.level.step(2);
    map.run(0.5);
    map.level.contexts().input().CreateEntity().isInputSell(true);
    map.level.step(2);
    map.run(2.6);
    const Vec3 at = TrainMono::instance()->gameObject().position();
    Camera& camera = map.engine.mapCamera();
    camera.setOrthographicSize(5);
    camera.setPosition({at.x + 2.5f, at.y + 0.5f, camera.position().z});
    map.frame(0.001);
    return finish(map.engine, log, "train_leaving.png");
}

// Rocks at rest at every stage (whole, then 3, 2 and 1 hit points left with their dots), the
// same mid-break, the small rock whole and breaking, and the weeds.
Picture rocksAndWeeds() {
    LogCapture log;
    test::Views views(BackendKind::Offscreen, 1080, 1920);
    views.engine.clearColor = {232, 220, 196, 255};
    Global& g = *Global::instance();
    Templates& templates = views.engine.templates();
    const auto rock = [&](int totalHp, int hp, Vec2 at) {
        GameObject* o = templates.instantiateAt(views.scene, g.forestObstaclePrefab, {at.x, at.y, 0});
        auto* view = o->getComponent<ObstacleView>();
        view->init(totalHp, hp);
        return view;
    };
    caption(views, "rocks at rest: 4, 3, 2, 1 hit points", {-3.9f, 7.2f});
    caption(views, "breaking: stages 1-4 halfway", {-3.9f, 4.2f});
    caption(views, "small rock: whole, breaking", {-3.9f, 1.2f});
    std::vector<ObstacleView*> breaking;
    for (int hp = 4; hp >= 1; --hp) {
        rock(4, hp, {-3.0f + 2.0f * static_cast<float>(4 - hp), 5.6f});
        breaking.push_back(rock(4, hp, {-3.0f + 2.0f * static_cast<float>(4 - hp), 2.6f}));
    }
    rock(1, 1, {-3.0f, -0.4f});
    breaking.push_back(rock(1, 1, {-1.0f, -0.4f}));
    for (ObstacleView* view : breaking) view->UpdateData(view->targetHP - 1);

    caption(views, "weeds: small, grown; pulled out", {-3.9f, -2.0f});
    const auto weed = [&](int level, Vec2 at) {
        GameObject* o = templates.instantiateAt(views.scene, g.WeedView, {at.x, at.y, 0});
        auto* view = o->getComponent<WeedView>();
        view->setLevel(level);
        return view;
    };
    weed(1, {-3.0f, -3.4f});
    weed(2, {-1.0f, -3.4f});
    WeedView* small = weed(1, {1.0f, -3.4f});
    WeedView* grown = weed(2, {3.0f, -3.4f});
    small->playDestroy();
    grown->playDestroy();

    Camera& camera = views.engine.mapCamera();
    camera.setOrthographicSize(7.6f);
    camera.setPosition({0, 1.8f, -50});
    // Halfway through a stage (0.3 s of 0.6) and of a removal (0.33 s of 0.67).
    views.frames(15, 0.02);
    return finish(views.engine, log, "rocks_and_weeds.png");
}

TEST(MapObjectsSheet, TrainsRocksAndWeedsRenderTheSameEveryRun) {
    ScopedPlatform platform;
    const std::pair<const char*, Picture (*)()> pictures[] = {{"train_gallery.png", trains},
                                                              {"train_leaving.png", leaving},
                                                              {"rocks_and_weeds.png", rocksAndWeeds}};
    for (const auto& [file, render] : pictures) {
        vh::platform().setRandom(std::make_shared<SeededRandom>(5));
        const Picture first = render();
        vh::platform().setRandom(std::make_shared<SeededRandom>(5));
        const Picture second = render();
        ASSERT_GT(first.png.size(), 20000u) << file;
        EXPECT_TRUE(first.png == second.png) << file;
        for (const std::string& w : first.warnings) ADD_FAILURE() << file << ": " << w;
        for (const std::string& e : first.errors) ADD_FAILURE() << file << ": " << e;
    }
}

}  // namespace
}  // namespace vh::presentation
