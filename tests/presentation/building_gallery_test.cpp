// Every building on offscreen pages of 1080 x 1920, made by the views themselves on a headless
// level: page 1 the miners (rows: tiers, columns: stages) and the laboratories, page 2 batteries,
// converters, offices, robot platforms, the refiller and the engineers, page 3 every status icon
// and neighbour counts 0 to 4, the list icons of every building, and page 7 every kind's tiers side
// by side (a row per kind, the robot platforms in two), page 8 the office ships' take-off dust.
// Each page must render the same bytes every time with all art found; the PNGs stay in the build
// tree for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/records.h"
#include "engine/support/picture_dir.h"
#include "engine/text.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/building_templates.h"
#include "presentation/ore_sales_building_view.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using test::BuildingLevel;

// A visual level that shows stage s (counted from 1) with the configuration's divisor of 5.
int levelOfStage(int stage) {
    return 5 * (stage - 1) + 1;
}

struct Page {
    explicit Page(BuildingLevel& w) : world(w) {}
    BuildingLevel& world;

    // The building of a row at a cell, its prototype at a visual level first, so a catalogue
    // template of that stage is chosen.
    BuildingViewProxy* put(const std::string& id, Point at, int visualLevel = 1) {
        world.level.proto(id).ReplaceVisualUpgrade(visualLevel);
        return world.place(id, at);
    }

    void caption(const std::string& text, Point cell, float dx = 0, float dy = 0) {
        Vec3 at = CellPositionUtils::Point2Vector(cell, 0, 0);
        GameObject* o = world.views.scene.create("caption");
        o->setPosition({at.x + dx, at.y + dy, 0});
        auto* label = o->addComponent<Label>(world.views.engine.text(), text);
        label->setSortingLayer("fly");
        label->setFontSize(26);
        label->setUnitsPerPixel(1.0f / 64);
        label->setColor({42, 36, 56, 255});
        label->setPivot({0, 0.5f});
    }

    void camera(Vec2 centre, float size) {
        Camera& map = world.views.engine.mapCamera();
        map.setOrthographicSize(size);
        map.setPosition({centre.x, centre.y, -50});
    }
};

constexpr int kTop = 24;  // the first row of a page
// Cells two apart, so that no two buildings are neighbours; rows `rowStep` cells apart.
Point cellAt(int column, int row, int rowStep = 3) {
    return {1 + 2 * column, kTop - rowStep * row};
}
// The camera over columns 0..5 and rows from kTop down to the cell row `bottom`.
void frame(Page& p, int bottom) {
    const float top = (kTop + 1.7f) * CellPositionUtils::CELL_HEIGHT_UNITS;
    const float low = (static_cast<float>(bottom) - 0.8f) * CellPositionUtils::CELL_HEIGHT_UNITS;
    p.camera({6.0f, (top + low) / 2}, 10.6f);
}

void miners(Page& p) {
    for (int t = 1; t <= 6; ++t) {
        p.caption("Energy" + std::to_string(t) + ": stages 1-6", cellAt(0, t - 1), -0.4f, 1.8f);
        for (int s = 1; s <= 6; ++s)
            p.put("Energy" + std::to_string(t), cellAt(s - 1, t - 1))->visualLevelChanged(levelOfStage(s));
    }
    frame(p, kTop - 15);
}

void labs(Page& p) {
    for (int t = 1; t <= 5; ++t) {
        p.caption("Research" + std::to_string(t) + ": stages 1-5", cellAt(0, t - 1), -0.4f, 1.8f);
        for (int s = 1; s <= 5; ++s)
            p.put("Research" + std::to_string(t), cellAt(s - 1, t - 1))->visualLevelChanged(levelOfStage(s));
    }
    frame(p, kTop - 15);
}

void stores(Page& p) {
    p.caption("battery", cellAt(0, 0, 2), -0.4f, 1.35f);
    p.caption("converter", cellAt(2, 0, 2), -0.5f, 1.35f);
    p.caption("office 1-3", cellAt(3, 0, 2), 0.4f, 1.35f);
    std::vector<BuildingViewProxy*> converters;
    for (int t = 1; t <= 7; ++t) {
        const std::string tier = std::to_string(t);
        p.caption(tier, cellAt(0, t - 1, 2), -0.95f, 0.0f);
        p.put("Battery" + tier, cellAt(0, t - 1, 2), 1);
        p.put("Battery" + tier, cellAt(1, t - 1, 2), 300);
        converters.push_back(p.put("OreConverter" + tier, cellAt(2, t - 1, 2)));
        for (int s = 1; s <= kOfficeStages; ++s)
            p.put("Office" + tier, cellAt(2 + s, t - 1, 2), levelOfStage(s));
    }
    // Without ships the converters idle; their icons are on the next page.
    for (BuildingViewProxy* proxy : converters) proxy->setState(BuildingState::Ok);
    frame(p, kTop - 15);
}

void platformsAndIcons(Page& p) {
    p.caption("robot platforms 1-14", cellAt(0, 0), -0.4f, 1.25f);
    std::vector<BuildingViewProxy*> platforms;
    for (int t = 1; t <= 14; ++t)
        platforms.push_back(p.put("Ship" + std::to_string(t), cellAt((t - 1) % 6, (t - 1) / 6, 2)));
    p.caption("refiller, engineers 1-2", cellAt(0, 3, 2), -0.4f, 1.25f);
    p.put("Refiller1", cellAt(0, 3, 2));
    p.put("Engineers1", cellAt(1, 3, 2), levelOfStage(1));
    // One engineers' station per station of the map: its second stage is shown by its template.
    ViewServices& services = *ViewServices::current();
    services.engine().templates().instantiateAt(p.world.views.scene, "buildings/engineers1_2",
                                                CellPositionUtils::Point2Vector(cellAt(2, 3, 2), 0, 0));

    // Every status icon over a building of a kind that shows it, and the two no rule shows.
    const std::pair<const char*, BuildingState> states[] = {
        {"Ship1", BuildingState::Zzz},         {"Ship2", BuildingState::OutOfFuel},
        {"Ship3", BuildingState::Exclamation}, {"OreConverter2", BuildingState::Sparks},
        {"OreConverter3", BuildingState::Zzz}, {"Battery2", BuildingState::Sparks}};
    p.caption("Zzz, out of fuel, !, sparks, Zzz, sparks", cellAt(0, 5, 2), -0.4f, 1.75f);
    std::vector<std::pair<BuildingViewProxy*, BuildingState>> shown;
    int column = 0;
    for (const auto& [id, state] : states) shown.emplace_back(p.put(id, cellAt(column++, 5, 2)), state);
    p.caption("lightning, smoke (no rule)", cellAt(0, 7, 2), -0.4f, 1.75f);
    column = 0;
    for (const std::string* prefab : {&Global::instance()->buildingStatusLightningPrefab,
                                      &Global::instance()->buildingStatusSmokePrefab}) {
        BuildingViewProxy* proxy = p.put("Battery1", cellAt(column++, 7, 2));
        services.engine().templates().instantiate(p.world.views.scene, *prefab, &proxy->gameObject());
    }
    // Last, as the steps of later placements run the rules again; the platforms without their
    // idle icons, so their looks show whole.
    for (auto [proxy, state] : shown) proxy->setState(state);
    for (BuildingViewProxy* proxy : platforms) proxy->setState(BuildingState::Ok);
    frame(p, kTop - 15);
}

// Groups of one kind whose marked building has 0 to 4 neighbours: a single one, a pair, a line
// of three, a T and a cross.
void neighbours(Page& p) {
    for (int kind = 0; kind < 2; ++kind) {
        const std::string id = kind == 0 ? "Energy2" : "Research2";
        const int y0 = kTop - 1 - 8 * kind, y1 = y0 - 4;
        p.caption(kind == 0 ? "miners: neighbours 0-4" : "labs: neighbours 0-4", {1, y0}, -0.4f, 1.35f);
        const std::vector<std::pair<Point, std::vector<Point>>> groups = {
            {{1, y0}, {{1, y0}}},
            {{4, y0}, {{4, y0}, {5, y0}}},
            {{9, y0}, {{8, y0}, {9, y0}, {10, y0}}},
            {{3, y1}, {{2, y1}, {3, y1}, {4, y1}, {3, y1 - 1}}},
            {{8, y1}, {{8, y1}, {7, y1}, {9, y1}, {8, y1 + 1}, {8, y1 - 1}}},
        };
        std::vector<BuildingViewProxy*> all;
        int count = 0;
        for (const auto& [marked, cells] : groups) {
            for (Point c : cells) all.push_back(p.put(id, c));
            // Under a single building, beside a group's marked one.
            if (count < 3) {
                p.caption(std::to_string(count++), marked, -0.08f, -0.78f);
            } else {
                p.caption(std::to_string(count++), marked, -0.3f, -0.1f);
            }
        }
        for (BuildingViewProxy* proxy : all) proxy->updateNeighboursView();
    }
    frame(p, kTop - 15);
}

// The list icon of every building row at neighbour stages 1 to 5, three rows to a line.
void buildingIcons(Page& p) {
    const Global& g = *Global::instance();
    int index = 0;
    for (const GBuilding* row : GBuilding::items()) {
        const float x0 = -520.0f + 350.0f * static_cast<float>(index % 3);
        const float y = 900.0f - 102.0f * static_cast<float>(index / 3);
        ++index;
        for (int stage = 1; stage <= 5; ++stage) {
            GameObject* o = p.world.views.scene.create("icon");
            o->setPosition({x0 + 34.0f + 68.0f * static_cast<float>(stage - 1), y, 0});
            auto* sprite = o->addComponent<SpriteRenderer>(g.getBuildingIcon(*row, stage), Vec2{64, 64});
            sprite->setSortingLayer("hud");
        }
    }
}

// Every kind's tiers side by side at their first stage, a row per kind, so that a look can tell
// each tier from its neighbours.
void tiers(Page& p) {
    const std::pair<const char*, int> kinds[] = {{"Energy", 6},       {"Research", 5}, {"Battery", 7},
                                                 {"OreConverter", 7}, {"Office", 7},   {"Ship", 7}};
    int row = 0;
    std::vector<BuildingViewProxy*> placed;
    for (const auto& [kind, count] : kinds) {
        p.caption(std::string(kind) + " 1-" + std::to_string(count), cellAt(0, row), -0.4f, 1.6f);
        for (int t = 1; t <= count; ++t)
            placed.push_back(p.put(kind + std::to_string(t), cellAt(t - 1, row)));
        ++row;
    }
    p.caption("Ship 8-14", cellAt(0, row), -0.4f, 1.6f);
    for (int t = 8; t <= 14; ++t) placed.push_back(p.put("Ship" + std::to_string(t), cellAt(t - 8, row)));
    for (BuildingViewProxy* proxy : placed) proxy->setState(BuildingState::Ok);
    const float top = (kTop + 1.6f) * CellPositionUtils::CELL_HEIGHT_UNITS;
    const float low = (static_cast<float>(kTop - 3 * row) - 0.8f) * CellPositionUtils::CELL_HEIGHT_UNITS;
    p.camera({7.0f, (top + low) / 2}, 12.6f);
}

// Every office tier's ship on its roof, a row per tier, with the dust of its take-off at three
// moments of its puff (columns), so that a look can tell the dust blows from under each hull.
void dusts(Page& p) {
    const int frames[] = {0, 5, 10};
    for (int column = 0; column < 3; ++column) {
        for (int t = 1; t <= 7; ++t) {
            BuildingViewProxy* proxy =
                p.put("Office" + std::to_string(t), {1 + 2 * column, kTop - 2 * (t - 1)});
            auto* view = dynamic_cast<OreSalesBuildingView*>(proxy->view());
            ASSERT_TRUE(view && view->ship) << t;
            ClipController& dust = *view->ship->swfDust;
            dust.gameObject().setActive(true);
            dust.play(OreSalesBuildingView::dustSequence(t));
            dust.setCurrentFrame(frames[column]);
            dust.stop();
        }
    }
    p.camera({3.5f, (kTop - 6.0f) * CellPositionUtils::CELL_HEIGHT_UNITS}, 8.6f);
}

struct Render {
    std::vector<uint8_t> png;
    std::vector<std::string> warnings, errors;
};

Render renderPage(const std::function<void(Page&)>& build, const std::string& file) {
    LogCapture log;
    Render r;
    {
        BuildingLevel world({14, 26, 0, 1e15}, BackendKind::Offscreen, 1080, 1920);
        // Icon phases draw from the random source: each render starts it afresh.
        platform().setRandom(std::make_shared<SeededRandom>(11));
        // The dust ground of the map under everything.
        world.views.engine.clearColor = {217, 199, 168, 255};
        Page page(world);
        build(page);
        world.views.frames(75);  // effects over, icons and clips in motion
        r.png = world.views.engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
        saveScreenshot(world.views.engine.backend(), vh::test::pictureDir() / file);
    }
    for (const std::string& w : log.texts(LogLevel::Warning)) {
        if (w.find("CreateGameSystem") == std::string::npos) r.warnings.push_back(w);
    }
    r.errors = log.errors();
    return r;
}

TEST(BuildingGallery, EveryBuildingIconAndNeighbourCountRendersTheSameEveryRun) {
    ScopedPlatform platform;
    const std::pair<const char*, void (*)(Page&)> pages[] = {
        {"building_gallery_1.png", miners},     {"building_gallery_2.png", labs},
        {"building_gallery_3.png", stores},     {"building_gallery_4.png", platformsAndIcons},
        {"building_gallery_5.png", neighbours}, {"building_gallery_6.png", buildingIcons},
        {"building_gallery_7.png", tiers},      {"building_gallery_8.png", dusts},
    };
    for (const auto& [file, build] : pages) {
        const Render first = renderPage(build, file);
        const Render second = renderPage(build, file);
        ASSERT_GT(first.png.size(), 50000u) << file;
        EXPECT_EQ(first.png, second.png) << file;
        EXPECT_TRUE(first.warnings.empty()) << file << ": " << first.warnings.front();
        EXPECT_TRUE(first.errors.empty()) << file << ": " << first.errors.front();
    }
}

}  // namespace
}  // namespace vh::presentation
