// The map screen on real levels: its entry from a fresh folder and from saves of every kind of
// absence, the camera from the save, the time away counted once across a pause, the save on a
// window close, the autosave's rules, and the routing of real taps on the map.
#include "screens/map_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "presentation/building_view.h"
#include "presentation/building_view_proxy.h"
#include "presentation/map_view.h"
#include "presentation/strategic_camera_control.h"
#include "screens/building_info.h"
#include "screens/bus_panel.h"
#include "screens/buy_station.h"
#include "screens/map_extend.h"
#include "screens/map_hooks.h"
#include "screens/map_window.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "simulation/tutorial.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::ScreenHarness;

constexpr double kMinute = 60;
constexpr double kDay = 24 * 3600;

std::shared_ptr<PlayerSave> freshRecord(const std::string& level) {
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = level;
    return save;
}

// A record of level whose last world time lies seconds back.
std::shared_ptr<PlayerSave> recordAway(const std::string& level, double seconds) {
    std::shared_ptr<PlayerSave> save = freshRecord(level);
    save->economic.lastTime -= static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    return save;
}

struct MapScreen : ::testing::Test {
    MapScreen() {
        const auto loaded = StaticDatabase::init();
        EXPECT_TRUE(loaded.ok) << loaded.error;
    }
    ~MapScreen() override {
        map_hooks::openBuildPanel = nullptr;
        map_hooks::openObstaclePopup = nullptr;
        map_hooks::openWeedPopup = nullptr;
    }

    MapLogic& logic() { return *h.logic(); }
    EconomicContext& economic() { return logic().getEconomicContext(); }
    Camera& camera() { return h.engine.mapCamera(); }

    ScreenHarness h;
    LogCapture log;
};

double simSeconds(MapLogic& logic) {
    return logic.getGameContext().currentTime().totalSeconds;
}

int64_t savedAt(MapLogic& logic) {
    return logic.getGameContext().currentTime().time.ticks;
}

// The first free cell of an open area.
std::optional<Point> freeCell(MapLogic& logic) {
    for (GameEntity* cell : logic.getFreeCellsList()) {
        if (!cell->hasPosition() || cell->hasObstacle()) continue;
        const PositionComponent& p = cell->position();
        if (logic.IsStationBought(p.station) && logic.GetClickedEntityAt(p.value) == nullptr) return p.value;
    }
    return std::nullopt;
}

// A building of row id on the first free cell of an open area that takes it.
GameEntity* place(MapLogic& logic, std::string_view id) {
    GBuilding& row = GBuilding::get(id);
    GameEntity* proto = EntityService::protoOf(&row);
    if (proto == nullptr) return nullptr;
    for (GameEntity* cell : logic.getFreeCellsList()) {
        if (!cell->hasPosition() || cell->hasObstacle()) continue;
        const PositionComponent& p = cell->position();
        if (!logic.IsStationBought(p.station)) continue;
        LogCapture quiet;
        if (GameEntity* b = logic.services().entity.createBuilding(
                row, proto->buildingProto(), p.station, p.value, 0, 1000, row.size, EngNotation::zero))
            return b;
    }
    return nullptr;
}

// A point of the map below the popups' panels.
// Left of the popups, below the top bar and above the bottom bar.
Vec2 besidePanel(ScreenHarness& h) {
    return {static_cast<float>(h.engine.backend().width()) * 0.04f,
            static_cast<float>(h.engine.backend().height()) * 0.8f};
}

// A cell of an area not open yet.
std::optional<Point> lockedCell(MapLogic& logic) {
    for (const auto& [pos, cell] : logic.map()->cells) {
        if (cell.station != nullptr && !logic.IsStationBought(cell.station->data)) return pos;
    }
    return std::nullopt;
}

TEST_F(MapScreen, AFreshFolderStartsTheFirstGameWithItsCellsTheCameraAndTheSaveFile) {
    MapState* map = h.enterMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(h.logic(), nullptr);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_TRUE(std::filesystem::exists(SaveStore::savePath()));
    EXPECT_GT(logic().getGameContext().GetGroup(GameMatcher::Cell()).count(), 0u);
    MapWindow* window = MapWindow::instance;
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->mapView(), nullptr);
    EXPECT_EQ(States::Instance().mapView, window->mapView());
    EXPECT_TRUE(log.contains(LogLevel::Info, "mapstate initialized"));
}

// Entry from a save after an absence: the coarse step and the number of steps by the absence,
// the caps, the welcome-back dialog, and a clock that went back.
TEST_F(MapScreen, EntryCatchesUpTheAbsenceOfTheSave) {
    struct Case {
        const char* name;
        const char* level;
        double away;
        double step;
        int steps;  // the coarse ones and the closing one
        double simulated;
        std::optional<bool> dialog;  // none: not asked (a tutorial thread may be running)
    };
    const Case cases[] = {
        {"sixteen minutes", "level1", 16 * kMinute, 5, 192 + 1, 16 * kMinute, true},
        {"thirty days run as twenty", "level1", 30 * kDay, 120, 14400 + 1, 20 * kDay, true},
        {"a tutorial level stops at the dialog's minutes", "level0", 2 * 3600, 1, 300 + 1, 5 * kMinute,
         std::nullopt},
        {"a clock set back runs one second", "level1", -3600, 1, 1 + 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness local;
        const double offlineBefore = 0;
        MapState* map = local.enterMap(recordAway(c.level, c.away));
        ASSERT_NE(local.logic(), nullptr);
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->lastCatchUp().has_value());
        const CatchUpReport& r = *map->lastCatchUp();
        EXPECT_EQ(r.stepSeconds, c.step);
        EXPECT_EQ(r.steps, c.steps);
        EXPECT_NEAR(r.awaySeconds, c.simulated, 1.0);
        EXPECT_EQ(TimeUtils::DELTA_TIME, TimeUtils::DELTA_TIME_DEFAULT);
        EXPECT_NEAR(local.logic()->getGameContext().currentTime().offlineSeconds, offlineBefore + c.simulated,
                    1.0);
        if (c.dialog.has_value()) {
            EXPECT_EQ(local.currentScreen(), *c.dialog ? "ResumeGameState" : "MapState");
        }
    }
}

// The camera's view and the buildings come back from the save a window close wrote.
TEST_F(MapScreen, AClosedWindowSavesTheLevelAndItsViewAndTheNextEntryRestoresThem) {
    std::string text;
    Point at;
    Vec3 position;
    {
        ScreenHarness first;
        ASSERT_NE(first.enterMap(freshRecord("level1")), nullptr);
        MapLogic& l = *first.logic();
        GameEntity* miner = place(l, "Energy1");
        ASSERT_NE(miner, nullptr);
        at = miner->position().value;
        Camera& cam = first.engine.mapCamera();
        presentation::StrategicCameraControl& control = *MapWindow::instance->cameraControl.get();
        cam.setOrthographicSize(12);
        control.updateBounds();
        control.updatePositionAndClamp({cam.position().x + 3, cam.position().y - 2, cam.position().z});
        position = cam.position();
        std::filesystem::remove(SaveStore::savePath());
        first.closeWindow();
        ASSERT_TRUE(first.paused());
        const std::optional<std::string> written = platform().files().readWhole(SaveStore::savePath());
        ASSERT_TRUE(written.has_value());
        text = *written;
    }
    ScreenHarness second;
    std::shared_ptr<PlayerSave> save = PlayerSave::FromJson(text, GGlobal::config, nullptr);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->view.initialized);
    ASSERT_NE(second.enterMap(save), nullptr);
    GameEntity* back = second.logic()->GetClickedEntityAt(at);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->hasBuilding());
    EXPECT_EQ(back->building().data->id, "Energy1");
    Camera& cam = second.engine.mapCamera();
    EXPECT_FLOAT_EQ(cam.orthographicSize(), 12);
    // The view as the close saved it, and where the camera was put before.
    EXPECT_NEAR(save->view.x, position.x, 1e-3);
    EXPECT_NEAR(save->view.y, position.y, 1e-3);
    EXPECT_NEAR(cam.position().x, save->view.x, 1e-3);
    EXPECT_NEAR(cam.position().y, save->view.y, 1e-3);
}

// Damaged view values still give a playable level: what cannot be used falls back to the start
// view with one error line, what is only out of range is brought into it.
TEST_F(MapScreen, DamagedViewValuesGiveAPlayableLevel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Vec3 start;
    {
        ScreenHarness plain;
        ASSERT_NE(plain.enterMap(freshRecord("level1")), nullptr);
        start = plain.engine.mapCamera().position();
    }
    struct Case {
        const char* name;
        ViewSave view;
        size_t errors;
        bool atStart;
        float size;  // expected, or 0 for the start size
    };
    const Case cases[] = {
        {"x not a number", {true, nan, 3, 8, 0}, 1, true, 0},
        {"y infinite", {true, 0, inf, 8, 0}, 1, true, 0},
        {"scroll not a number", {true, 0, 3, 8, nan}, 1, true, 0},
        {"size far too large",
         {true, 0, 3, 1e30f, 0},
         0,
         false,
         presentation::StrategicCameraControl::kMaxSize},
        {"position far away", {true, 1e30f, -1e30f, 8, 0}, 0, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness local;
        std::shared_ptr<PlayerSave> save = freshRecord("level1");
        save->view = c.view;
        {
            LogCapture quiet;
            SaveStore::SetPlayerSave(save);
        }
        LogCapture caught;
        ASSERT_NE(local.enterMap(), nullptr);
        ASSERT_NE(local.logic(), nullptr);
        EXPECT_EQ(caught.errors().size(), c.errors);
        const Camera& cam = local.engine.mapCamera();
        EXPECT_TRUE(std::isfinite(cam.position().x) && std::isfinite(cam.position().y));
        EXPECT_TRUE(std::isfinite(cam.orthographicSize()));
        if (c.atStart) {
            EXPECT_NEAR(cam.position().x, start.x, 1e-3);
            EXPECT_NEAR(cam.position().y, start.y, 1e-3);
        } else {
            EXPECT_FLOAT_EQ(cam.orthographicSize(), c.size);
            const presentation::CameraBox& box = MapWindow::instance->cameraControl->_scrollBounds;
            EXPECT_GE(cam.position().x, box.min().x - 1e-3);
            EXPECT_LE(cam.position().x, box.max().x + 1e-3);
            EXPECT_GE(cam.position().y, box.min().y - 1e-3);
            EXPECT_LE(cam.position().y, box.max().y + 1e-3);
        }
        // Playable: a tap on a free cell reaches the routing.
        std::optional<Point> cell;
        map_hooks::openBuildPanel = [&cell](Point p) { cell = p; };
        const std::optional<Point> free = freeCell(*local.logic());
        ASSERT_TRUE(free.has_value());
        caught.clear();
        ASSERT_TRUE(local.tapCell(*free));
        EXPECT_EQ(cell, free);
    }
}

// A record whose level's map is missing or broken: one error line about it, the file set aside,
// and the first level plays.
TEST_F(MapScreen, ALevelWithoutAUsableMapStartsTheFirstLevelAndKeepsTheFileAside) {
    struct Case {
        const char* name;
        std::optional<std::string> map;  // none: missing
    };
    const Case cases[] = {{"missing", std::nullopt}, {"broken", std::string("{\"stations\": [")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness local;
        // The packed content with level2's map replaced.
        test::TempDir content;
        const std::filesystem::path assets = defaultAssetsDir();
        for (const auto& entry : std::filesystem::directory_iterator(assets)) {
            if (entry.path().filename() != "Maps")
                std::filesystem::create_directory_symlink(entry.path(),
                                                          content.path() / entry.path().filename());
        }
        std::filesystem::create_directories(content.path() / "Maps");
        for (const auto& entry : std::filesystem::directory_iterator(assets / "Maps")) {
            if (entry.path().filename() != "level2")
                std::filesystem::create_symlink(entry.path(),
                                                content.path() / "Maps" / entry.path().filename());
        }
        if (c.map) {
            std::ofstream(content.path() / "Maps" / "level2") << *c.map;
        }
        platform().setResources(std::make_shared<Resources>(content.path()));
        std::shared_ptr<PlayerSave> save = freshRecord("level2");
        save->shared.goldCoins = 77;
        SaveStore::SetPlayerSave(save);
        LogCapture caught;
        ASSERT_NE(local.enterMap(), nullptr);
        ASSERT_NE(local.logic(), nullptr);
        std::vector<std::string> aboutMap;
        for (const std::string& e : caught.errors()) {
            if (e.find("Maps/level2") != std::string::npos) aboutMap.push_back(e);
        }
        EXPECT_EQ(aboutMap.size(), 1u);
        const std::string first = GLevel::items().front()->id;
        EXPECT_EQ(local.logic()->save()->shared.currentLevel3, first);
        // The shared half stays, with the bonus of a game begun again.
        EXPECT_EQ(local.logic()->save()->shared.goldCoins, 77 + GGlobal::config->resetSaveBonusGold);
        EXPECT_EQ(SaveStore::lastOpen().opened, SaveStore::Opened::StartedOver);
        EXPECT_TRUE(std::filesystem::exists(SaveStore::lastOpen().copy));
    }
}

// The time away counts once: the catch-up on return simulates it, and the regular steps go on
// from the present (the engine's clock stood still in the background).
TEST_F(MapScreen, APauseOfTenMinutesCountsOnceAndAWindowCloseSaves) {
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    ASSERT_NE(place(logic(), "Energy1"), nullptr);
    ASSERT_NE(place(logic(), "Office1"), nullptr);
    h.advance(5);
    const double simBefore = simSeconds(logic());
    const EngNotation moneyBefore = economic().money().value;
    h.setAway(10 * kMinute);
    ASSERT_TRUE(h.map()->lastCatchUp().has_value());
    const CatchUpReport report = *h.map()->lastCatchUp();
    EXPECT_NEAR(report.awaySeconds, 10 * kMinute, 1.0);
    h.advance(2);
    // The away time once, the pause's save step, the closing step and the two seconds.
    EXPECT_NEAR(simSeconds(logic()) - simBefore, 10 * kMinute + 3.5, 1.01);
    const EngNotation gained = economic().money().value - moneyBefore;
    EXPECT_GE(gained, report.moneyEarned());

    // The snapshot of the pause is what the welcome-back dialog counts from.
    EXPECT_TRUE(economic().lastStats().away);

    std::filesystem::remove(SaveStore::savePath());
    h.closeWindow();
    EXPECT_TRUE(std::filesystem::exists(SaveStore::savePath()));
}

// The autosave tests wait out minutes of game time: in frames of a quarter second, the step the
// simulation runs at being half a second.
constexpr double kWaitFrame = 0.25;

TEST_F(MapScreen, AutosaveRunsOnlyWhileTheMapIsCurrentAndNeverSpeedsUpATutorial) {
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    const double interval = GGlobal::config->autoSaveGameMinutes * kMinute;
    // While the map is current: a save once the interval has passed.
    int64_t at = savedAt(logic());
    h.advance(interval - 5, kWaitFrame);
    EXPECT_EQ(savedAt(logic()), at);
    h.advance(10, kWaitFrame);
    EXPECT_GT(savedAt(logic()), at);

    // With the station dialog on top: none, however long it stays.
    const std::optional<Point> locked = lockedCell(logic());
    ASSERT_TRUE(locked.has_value());
    ASSERT_TRUE(h.tapCell(*locked));
    ASSERT_EQ(h.currentScreen(), "BuyStationState");
    at = savedAt(logic());
    h.advance(3 * interval, kWaitFrame);
    EXPECT_EQ(savedAt(logic()), at);
    States::PopToMapState();
    ASSERT_EQ(h.currentScreen(), "MapState");

    // A long tutorial thread: no save is asked for (they would be dropped) and the simulation
    // keeps pace with real time.
    OtherContext& other = logic().getOtherContext();
    other.ReplaceTutorial(other.tutorial().completed, std::string("station"));
    at = savedAt(logic());
    const double sim = simSeconds(logic());
    h.advance(2 * interval, kWaitFrame);
    EXPECT_EQ(savedAt(logic()), at);
    EXPECT_NEAR(simSeconds(logic()) - sim, 2 * interval, 1.0);
}

TEST_F(MapScreen, ASaveThatDidNotHappenIsRetriedOnlyAfterAFullInterval) {
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    const double interval = GGlobal::config->autoSaveGameMinutes * kMinute;
    // A pending full reload drops every save.
    Shell::setRestarting(true);
    log.clear();
    h.advance(interval + 1, kWaitFrame);
    const auto dropped = [this] {
        size_t n = 0;
        for (const std::string& t : log.texts(LogLevel::Info))
            n += t.find("save: dropped") != std::string::npos;
        return n;
    };
    EXPECT_EQ(dropped(), 1u);
    h.advance(interval - 2, kWaitFrame);
    EXPECT_EQ(dropped(), 1u);
    h.advance(4, kWaitFrame);
    EXPECT_EQ(dropped(), 2u);
    Shell::setRestarting(false);
}

// Real taps on level1 through the camera: what each one opens, collects or changes. The screens
// of other parts of the game stand in through their hooks.
TEST_F(MapScreen, TapsOnTheMapAreRoutedByWhatIsOnTheCellAndWhatIsOpen) {
    struct World {
        ScreenHarness& h;
        MapLogic& logic;
        std::vector<std::string> asked;
    };
    const auto collected = [](GameEntity& e) { return e.collectedBuildingEnergy().collected; };
    struct Case {
        const char* name;
        std::function<void(World&)> run;
    };
    const Case cases[] = {
        {"collect, then info, then collect again",
         [&collected](World& w) {
             GameEntity* miner = place(w.logic, "Energy1");
             ASSERT_NE(miner, nullptr);
             const Point at = miner->position().value;
             const EngNotation little(1, 0);
             miner->ReplaceCollectedBuildingEnergy(little);
             ASSERT_TRUE(w.h.tapCell(at));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             EXPECT_LT(collected(*miner), little);
             // Again at once, with a little collected meanwhile: the info.
             miner->ReplaceCollectedBuildingEnergy(little);
             ASSERT_TRUE(w.h.tapCell(at));
             ASSERT_EQ(w.h.currentScreen(), "BuildingInfoState");
             EXPECT_EQ(States::State<BuildingInfoState>()->buildingEntity.get(), miner);
             // A tap on the map beside the panel closes it, and the next one collects again.
             w.h.tapAt(besidePanel(w.h));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             miner->ReplaceCollectedBuildingEnergy(little);
             ASSERT_TRUE(w.h.tapCell(at));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             EXPECT_LT(collected(*miner), little);
             EXPECT_TRUE(w.asked.empty());
         }},
        {"a refill that cannot refuel goes on to collect",
         [&collected](World& w) {
             GameEntity* miner = place(w.logic, "Energy1");
             ASSERT_NE(miner, nullptr);
             miner->isOutOfFuel(true);
             const EngNotation little(1, 0);
             miner->ReplaceCollectedBuildingEnergy(little);
             ASSERT_TRUE(w.h.tapCell(miner->position().value));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             EXPECT_LT(collected(*miner), little);
         }},
        {"a tap on the map only closes the open popup",
         [](World& w) {
             GameEntity* miner = place(w.logic, "Energy1");
             ASSERT_NE(miner, nullptr);
             // The first tap collects what is there, the second opens the info.
             miner->ReplaceCollectedBuildingEnergy(EngNotation(1, 0));
             ASSERT_TRUE(w.h.tapCell(miner->position().value));
             miner->ReplaceCollectedBuildingEnergy(EngNotation(1, 0));
             ASSERT_TRUE(w.h.tapCell(miner->position().value));
             ASSERT_EQ(w.h.currentScreen(), "BuildingInfoState");
             w.h.tapAt(besidePanel(w.h));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             EXPECT_TRUE(w.asked.empty());
         }},
        {"an obstacle does nothing before the tools step and opens its popup after",
         [](World& w) {
             const std::optional<Point> free = freeCell(w.logic);
             ASSERT_TRUE(free.has_value());
             GameEntity* cell = w.logic.GetCell(*free);
             ASSERT_NE(cell, nullptr);
             cell->AddObstacle(2, 2);
             ASSERT_TRUE(w.h.tapCell(*free));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
             EXPECT_TRUE(w.asked.empty());
             OtherContext& other = w.logic.getOtherContext();
             auto done = std::make_shared<std::vector<std::string>>(*other.tutorial().completed);
             done->push_back("tools");
             other.ReplaceTutorial(done, std::nullopt);
             ASSERT_TRUE(w.h.tapCell(*free));
             EXPECT_EQ(w.asked, std::vector<std::string>{"obstacle " + free->ToString()});
         }},
        {"a cell of a closed area offers it, and money buys it",
         [](World& w) {
             const std::optional<Point> locked = lockedCell(w.logic);
             ASSERT_TRUE(locked.has_value());
             const StationInfo* area = w.logic.map()->getCell(*locked, false)->station;
             ASSERT_TRUE(w.h.tapCell(*locked));
             ASSERT_EQ(w.h.currentScreen(), "BuyStationState");
             EXPECT_EQ(States::State<BuyStationState>()->info.data, area->data);
             w.logic.getEconomicContext().ReplaceMoney(w.logic.getNextStationPrice(*area->data) * 2);
             ASSERT_TRUE(w.h.tap("BuyStationWindow/CreditsButton"));
             EXPECT_TRUE(w.logic.IsStationBought(area->data));
             EXPECT_EQ(w.h.currentScreen(), "MapState");
         }},
        {"a free cell opens the build panel for that cell",
         [](World& w) {
             const std::optional<Point> free = freeCell(w.logic);
             ASSERT_TRUE(free.has_value());
             ASSERT_TRUE(w.h.tapCell(*free));
             EXPECT_EQ(w.asked, std::vector<std::string>{"build " + free->ToString()});
             EXPECT_EQ(w.h.currentScreen(), "MapState");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness local;
        ASSERT_NE(local.enterMap(freshRecord("level1")), nullptr);
        World w{local, *local.logic(), {}};
        map_hooks::openBuildPanel = [&w](Point p) { w.asked.push_back("build " + p.ToString()); };
        map_hooks::openObstaclePopup = [&w](GameEntity& e) {
            w.asked.push_back("obstacle " + e.position().value.ToString());
        };
        map_hooks::openWeedPopup = [&w](GameEntity& e) {
            w.asked.push_back("weed " + e.position().value.ToString());
        };
        c.run(w);
    }
}

// The build panel hands over to place mode by returning to the map and opening the mode at once:
// an interstitial that is due then waits until the player is back on the map itself.
TEST_F(MapScreen, NoInterstitialComesBetweenTheBuildPanelAndThePlaceModeItOpens) {
    h.addUI<BusUI>("BusUI");
    h.addUI<MapExtendUI>("MapExtendUI");
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    economic().ReplaceMoney(EngNotation(1, 9));
    h.advance(1);
    const std::optional<Point> free = freeCell(logic());
    ASSERT_TRUE(free.has_value());
    ASSERT_TRUE(h.tapCell(*free));
    ASSERT_EQ(h.currentScreen(), "BusState");
    Ads::lastInterstitialTime = -1e9;  // long due
    ASSERT_TRUE(h.tap("ScrollRect/building:Energy1"));
    ASSERT_TRUE(h.tap("buildingInfo/ButtonBuild"));
    h.advance(0.5);
    EXPECT_EQ(h.currentScreen(), "MapDrawBuildingsState");
    EXPECT_TRUE(h.analytics->withId("interstitial").empty()) << "none between the panel and its mode";

    // Left without building: back on the map, the advertisement may come.
    ASSERT_TRUE(h.tap("MapExtendWindow/ButtonCancel"));
    h.advance(0.1);
    EXPECT_EQ(h.currentScreen(), "MapState");
    EXPECT_EQ(h.analytics->withId("interstitial").size(), 1u);
}

// The markers over a building (its state icon, its neighbour stars) stand on it: a tap on one acts
// on that building, never on the free cell above it.
TEST_F(MapScreen, ATapOnABuildingsMarkerActsOnThatBuilding) {
    struct Case {
        const char* name;
        const char* id;
        presentation::BuildingState state;  // Ok: the neighbour stars
    };
    const Case cases[] = {
        {"out of fuel on a platform", "Ship1", presentation::BuildingState::OutOfFuel},
        {"idle on a converter", "OreConverter1", presentation::BuildingState::Zzz},
        {"the neighbour stars of a miner", "Energy1", presentation::BuildingState::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHarness local;
        ASSERT_NE(local.enterMap(freshRecord("level1")), nullptr);
        MapLogic& logic = *local.logic();
        std::vector<std::string> asked;
        map_hooks::openBuildPanel = [&asked](Point p) { asked.push_back("build " + p.ToString()); };
        // A free cell of an open area with a free cell above it.
        std::optional<Point> at;
        for (GameEntity* cell : logic.getFreeCellsList()) {
            if (!cell->hasPosition() || cell->hasObstacle()) continue;
            const PositionComponent& p = cell->position();
            const Point above{p.value.x, p.value.y + 1};
            GameEntity* up = logic.GetCell(above);
            if (!logic.IsStationBought(p.station) || logic.GetClickedEntityAt(p.value) != nullptr) continue;
            if (up == nullptr || up->hasObstacle() || !up->hasPosition() ||
                !logic.IsStationBought(up->position().station) || logic.GetClickedEntityAt(above) != nullptr)
                continue;
            at = p.value;
            break;
        }
        ASSERT_TRUE(at.has_value());
        GBuilding& row = GBuilding::get(c.id);
        GameEntity* proto = EntityService::protoOf(&row);
        ASSERT_NE(proto, nullptr);
        GameEntity* building = logic.services().entity.createBuilding(row, proto->buildingProto(),
                                                                      logic.GetStationIdAtPosition(*at), *at,
                                                                      0, 1000, row.size, EngNotation::zero);
        ASSERT_NE(building, nullptr);
        local.advance(3);  // the view goes up after its clip
        presentation::BuildingViewProxy* proxy = presentation::getBuildingViewProxy(*building, true);
        ASSERT_NE(proxy, nullptr);
        GameObject* marker = nullptr;
        if (c.state == presentation::BuildingState::Ok) {
            building->ReplaceBuildingNeighbour(2, true, false, false, true);
            proxy->updateNeighboursView();
            ASSERT_TRUE(proxy->view() && proxy->view()->NeibStarLevel);
            marker = &proxy->view()->NeibStarLevel->StarsSpriteRenderer->gameObject();
        } else {
            proxy->setState(c.state);
            marker = proxy->iconOf(c.state);
        }
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(marker->activeInHierarchy());
        local.frame();
        const Vec3 w = marker->position();
        local.tapAt(local.engine.mapCamera().worldToScreen(Vec2{w.x, w.y}));
        EXPECT_TRUE(asked.empty()) << "asked: " << (asked.empty() ? "" : asked[0]);
        ASSERT_EQ(local.currentScreen(), "BuildingInfoState");
        EXPECT_EQ(States::State<BuildingInfoState>()->buildingEntity.get(), building);
        map_hooks::openBuildPanel = nullptr;
    }
}

// A hook nobody installed: the tap warns, as a push of an unknown screen does, and nothing opens.
TEST_F(MapScreen, AFreeCellWithoutABuildPanelWarns) {
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    const std::optional<Point> free = freeCell(logic());
    ASSERT_TRUE(free.has_value());
    ASSERT_TRUE(h.tapCell(*free));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Can't find state BusState"));
    EXPECT_EQ(h.currentScreen(), "MapState");
}

// The developer's simulated pause: the level's last world time goes back and the catch-up runs
// with its dialog.
TEST_F(MapScreen, ASimulatedPauseCatchesUpAndShowsTheWelcomeBack) {
    ASSERT_NE(h.enterMap(freshRecord("level1")), nullptr);
    logic().devSimulatePause(16 * kMinute);
    ASSERT_TRUE(h.map()->lastCatchUp().has_value());
    EXPECT_EQ(h.map()->lastCatchUp()->steps, 193);
    h.frame();
    EXPECT_EQ(h.currentScreen(), "ResumeGameState");
}

// The screens' listener entities live in the level's contexts: the end of the stack (a full
// reload's reset) exits every screen before the map screen's level goes, with the welcome-back
// dialog and the building info open.
TEST_F(MapScreen, TheStacksEndExitsTheScreensBeforeTheLevelGoes) {
    ASSERT_NE(h.enterMap(recordAway("level1", 2 * 3600)), nullptr);
    ASSERT_EQ(h.currentScreen(), "ResumeGameState");
    GameEntity* miner = place(logic(), "Energy1");
    ASSERT_NE(miner, nullptr);
    BuildingInfoState::open(*miner);
    h.frame();
    ASSERT_EQ(h.currentScreen(), "BuildingInfoState");
    ASSERT_EQ(h.depth(), 2u);
    States::reset();
    EXPECT_EQ(MapLogic::instance, nullptr);
    EXPECT_EQ(MapWindow::instance, nullptr);
    EXPECT_EQ(MapState::instance(), nullptr);
    h.advance(1);
}

// The first level's "station" thread by real taps: the map screen opens the dialog for the
// thread's cell and the credits button the thread points at buys the area. The tutorial overlay
// that accepts the player's taps for the driver is not part of this screen: the test tells the
// driver of each tap as the overlay would.
TEST_F(MapScreen, TheStationThreadOfTheFirstLevelPlaysThroughByRealTaps) {
    ASSERT_NE(h.enterMap(freshRecord("level0")), nullptr);
    Tutorial tutorial(logic());
    tutorial.OnTutorialStartedEvent(*logic().getOtherContext().tutorialEntity(), "station");
    ASSERT_TRUE(tutorial.isActive());
    tutorial.update();
    ASSERT_EQ(tutorial.current()->target.kind, TutorialTarget::Kind::Cell);
    const Point cell = tutorial.current()->target.cell;
    const StationInfo* area = logic().map()->getCell(cell, false)->station;
    ASSERT_FALSE(logic().IsStationBought(area->data));
    economic().ReplaceMoney(logic().getNextStationPrice(*area->data));
    ASSERT_TRUE(h.tapCell(cell));
    ASSERT_TRUE(tutorial.tapCell(cell, 1.0));
    ASSERT_EQ(h.currentScreen(), "BuyStationState");
    tutorial.update();
    const TutorialRow* row = tutorial.current();
    ASSERT_EQ(row->target.kind, TutorialTarget::Kind::Object);
    EXPECT_TRUE(namesMatch(row->target.path, ui_names::kBuyStationCredits)) << row->target.path;
    ASSERT_TRUE(h.tap(row->target.path));
    ASSERT_TRUE(tutorial.tapTarget(2.0));
    tutorial.update();
    EXPECT_TRUE(logic().IsStationBought(area->data));
    EXPECT_EQ(h.currentScreen(), "MapState");
}

}  // namespace
}  // namespace vh
