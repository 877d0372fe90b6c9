/*
 * Builds the table of ways to bring the game to its screens in a test, and the lookups over it. An
 * entry's open starts a level through startGame, sets up the resources, buildings or record its
 * screen depends on, brings the screen up through state calls, taps or hooks, and reports whether
 * it is there. The level has to run before the helpers are used, since they reach its contexts
 * through the harness's logic(). Entries take the harness as an argument and capture none, so the
 * one table serves each fresh harness. Entries built by staged also keep the parts of their
 * opening, for timing.
 */
#include "support/screen_catalogue.h"

#include <gtest/gtest.h>

#include "app/ads_service.h"
#include "app/consent.h"
#include "app/main_scene.h"
#include "app/notifications.h"
#include "data/design_data.h"
#include "data/localization.h"
#include "data/records.h"
#include "data/static_database.h"
#include "platform/ads.h"
#include "platform/app_config.h"
#include "platform/platform.h"
#include "presentation/npc.h"
#include "screens/building_info.h"
#include "screens/bus_panel.h"
#include "screens/buy_station.h"
#include "screens/gdpr_window.h"
#include "screens/level_info.h"
#include "screens/map_extend.h"
#include "screens/map_hud.h"
#include "screens/map_state.h"
#include "screens/map_window.h"
#include "screens/menu_window.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "screens/overlays.h"
#include "screens/rate_game_window.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/tutorial_overlay.h"
#include "screens/ui_names.h"
#include "screens/world_map.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh::test {

namespace {

// Dereferences logic() unchecked, so a level must be running. This and the two shortcuts built on
// it are for use after startGame has returned true.
Contexts& contexts(ScreenHarness& h) {
    return h.logic()->contexts();
}
GameContext& game(ScreenHarness& h) {
    return contexts(h).game();
}
EconomicContext& economic(ScreenHarness& h) {
    return contexts(h).economic();
}

// Frames enough for the opening tweens and the art to settle, without drawing every 20 ms.
void settle(ScreenHarness& h, double seconds = 0.6) {
    h.advance(seconds);
}

// Records a gtest failure that shows both names and also returns the result, so an entry can end
// on it: the test log says what was on screen instead, and the caller still gets false.
bool isCurrent(ScreenHarness& h, const char* screen) {
    EXPECT_EQ(h.currentScreen(), screen);
    return h.currentScreen() == screen;
}

// Some of every resource, so the bars and prices show figures rather than zeros.
void stock(ScreenHarness& h) {
    // Replace overwrites, so the figures come out the same whatever the new save began with. Money
    // sits in the economic context, the other resources in the game context.
    game(h).ReplaceGold(120);
    game(h).ReplaceTools(3);
    game(h).ReplaceWeedTools(2);
    game(h).ReplacePlates(2);
    economic(h).ReplaceMoney(EngNotation(12500, 0));
}

// The map moved so the cell shows in the lower part of the screen: a popup above it is in view.
void frameCell(ScreenHarness& h, Point cell) {
    // The camera's centre goes 0.7 of its orthographic size above the cell: with a size of 10 and
    // a cell at y 4 it moves to y 11, leaving the cell 7 units below the centre. The camera's own
    // z is kept.
    Camera& camera = h.engine.mapCamera();
    const Vec3 p = CellPositionUtils::Point2Vector(cell);
    camera.setPosition({p.x, p.y + 0.7f * camera.orthographicSize(), camera.position().z});
}

// A building of that kind placed on the first free cell of an open area.
GameEntity* place(ScreenHarness& h, const char* id) {
    // Walks the free cells in list order until createBuilding returns an entity; a cell where it
    // returns null passes the turn to the next. The result is null when the kind has no prototype
    // or no cell takes the building, and the caller decides whether that matters.
    MapLogic& logic = *h.logic();
    GBuilding& row = GBuilding::get(id);
    GameEntity* proto = EntityService::protoOf(&row);
    if (proto == nullptr) return nullptr;
    for (GameEntity* cell : logic.getFreeCellsList()) {
        if (!cell->hasPosition()) continue;
        const PositionComponent& p = cell->position();
        // The free list alone is not enough: cells with an obstacle, or in a station not bought
        // yet, are passed over here.
        if (cell->hasObstacle() || !logic.IsStationBought(p.station)) continue;
        if (GameEntity* b = logic.services().entity.createBuilding(
                row, proto->buildingProto(), p.station, p.value, 0, 1000, row.size, EngNotation::zero))
            return b;
    }
    return nullptr;
}

// The game on level1 with a few buildings up and resources in stock.
bool startStocked(ScreenHarness& h) {
    if (!startGame(h, "level1")) return false;
    stock(h);
    // The results of place are not looked at, so a building that finds no cell does not fail the
    // start. An entry that depends on one particular building places its own and checks it, as
    // openBuildingInfo does.
    for (const char* id : {"Energy1", "Energy1", "Office1"}) place(h, id);
    settle(h, 1.5);
    return true;
}

// Places a building of its own instead of looking for one that startStocked put up. The order
// matters: setUp writes figures that the level's steps work out again, so it runs after the last
// advance and just before the popup opens. A null setUp leaves the level's own figures.
bool openBuildingInfo(ScreenHarness& h, const char* id, const std::function<void(GameEntity&)>& setUp) {
    if (!startStocked(h)) return false;
    GameEntity* b = place(h, id);
    EXPECT_NE(b, nullptr) << id;
    if (b == nullptr) return false;
    h.advance(1);
    frameCell(h, b->position().value);
    if (setUp) setUp(*b);
    BuildingInfoState::open(*b);
    // Two frames: the popup's fixed step writes its lines and the warning from the figures just
    // set, before the level's next step moves them on.
    h.frame();
    h.frame();
    return isCurrent(h, "BuildingInfoState");
}

// The last figure is the share of the capacity in use: 50 made against 100 gives 0.5, and 200
// against 100 gives 2. Capacity is the divisor, so callers pass a value above zero.
void officeStats(ScreenHarness& h, double capacity, double made) {
    economic(h).ReplaceOfficesStats(EngNotation::zero, EngNotation(capacity, 0), EngNotation(made, 0),
                                    EngNotation(made / capacity, 0));
}

// The name must be the one the state's ToString gives, because that is what currentScreen reports.
// The state's window can be called something else, as with MapExtendWindow below.
bool pushAndSettle(ScreenHarness& h, FSMState* state, const char* name) {
    States::Instance().Push(state);
    settle(h);
    return isCurrent(h, name);
}

// Each seller opens the same state, so the final check compares one name whichever tab was asked
// for.
bool openStoreTab(ScreenHarness& h, int seller) {
    if (!startStocked(h)) return false;
    StoreState::openSeller(seller);
    settle(h);
    return isCurrent(h, "StoreState");
}

// Returns the first obstacle that has a position and a cell, an hp of at least minHp and a station
// already bought, or null. The position is tested before the station is read from it. The group
// hands out base entities, hence the cast.
GameEntity* rock(ScreenHarness& h, int minHp) {
    for (ecs::Entity* raw : game(h).GetGroup(GameMatcher::Obstacle())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (e->hasPosition() && e->hasCell() && e->obstacle().hp >= minHp &&
            h.logic()->IsStationBought(e->position().station))
            return e;
    }
    return nullptr;
}

// Plants a weed instead of searching for one, since startGame puts natural growth off by 100 days.
// It takes the position of the first free cell in a bought station; null means there was no such
// cell.
GameEntity* weed(ScreenHarness& h) {
    for (GameEntity* cell : h.logic()->getFreeCellsList()) {
        if (!cell->hasPosition() || !h.logic()->IsStationBought(cell->position().station)) continue;
        GameEntity& w = game(h).CreateEntity();
        w.AddWeed(3);
        w.AddPosition(cell->position().value, cell->position().station);
        return &w;
    }
    return nullptr;
}

// Stations without data are skipped before IsStationBought is asked about them. The pointer leads
// into the map's own list, so use it only while that map is loaded.
const StationInfo* closedArea(ScreenHarness& h) {
    for (const StationInfo& s : h.map()->map()->stations)
        if (s.data && !h.logic()->IsStationBought(s.data)) return &s;
    return nullptr;
}

// Every goal met; the game's own step then completes the level, as in play.
void completeLevel(ScreenHarness& h) {
    // Each goal met as a player meets it: its count at its target, so the ticks stand over full counts.
    for (ecs::Entity* e : contexts(h).other().GetGroup(OtherMatcher::Goal())) {
        auto* goal = static_cast<OtherEntity*>(e);
        // A goal at 3 of 10 becomes 10 of 10. A goal that keeps no count only gets the completed
        // flag.
        if (goal->hasGoalState()) goal->ReplaceGoalState(goal->goalState().total, goal->goalState().total);
        goal->isCompleted(true);
    }
    // The level entity is completed by the level's steps, not here, so they need time to see the
    // flags. If it stays open the check records a failure but does not stop the caller.
    h.advance(1);
    EXPECT_TRUE(contexts(h).other().currentMapLevelEntity()->isCompleted());
}

using Step = std::function<bool(ScreenHarness&)>;

// An entry opened in the parts a benchmark times: prepare, show, then the frames that settle the
// screen and the check that it is up.
ScreenEntry staged(std::string name, std::string root, Step prepare, Step show, Step settled) {
    // The values follow the order of the struct's fields. The open slot stays null until the three
    // steps are combined on the next line.
    ScreenEntry e{std::move(name), nullptr, std::move(root), prepare, show};
    // The steps are captured by value, so open still works once the arguments are gone and the
    // entry has moved into the table. The && chain stops at the first step that fails: show does
    // not run on a game that prepare could not bring up.
    e.open = [prepare, show, settled](ScreenHarness& h) { return prepare(h) && show(h) && settled(h); };
    return e;
}

// The widget's centre on the screen, where a finger goes down and comes up.
bool widgetCentre(ScreenHarness& h, std::string_view path, Vec2& at) {
    // Canvases are updated first, so that the centre is taken from the present layout. The out
    // parameter is written only when the widget is found.
    Canvas::updateAll(h.engine.scene());
    GameObject* w = findWidget(h.engine.scene(), path);
    EXPECT_NE(w, nullptr) << path;
    if (w == nullptr) return false;
    at = widgetScreenCentre(h.engine, *w);
    return true;
}

// Every tutorial thread of the table.
std::vector<std::string> threadIds() {
    // Rows without a thread id are skipped. Put into a save as its completed threads, the list
    // keeps the tutorial from starting over the screen under test.
    std::vector<std::string> ids;
    for (const GTutorial* row : GTutorial::items())
        if (!row->threadId.empty()) ids.push_back(row->threadId);
    return ids;
}

// Used by both halves of the level_completed entry, so that the press and the release land on the
// same button.
constexpr std::string_view kNextLevelButton = "LevelInfoWindow/Panel/ButtonNextLevel";

// The order of the push_back calls is the order screenNames reports. Plain entries give a name, an
// open and a root and leave prepare and show empty; those passed through staged carry both. The
// empty root of the first entry stands for the bare map, where screenRoot answers null.
std::vector<ScreenEntry> makeCatalogue() {
    std::vector<ScreenEntry> c;
    c.push_back({"map_hud", [](ScreenHarness& h) { return startStocked(h); }, ""});
    // The HUD's task panel, opened by its toggle at the map's right edge.
    c.push_back({"map_hud_tasks",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // The tap's own result is what this entry goes by: the panel is part of the
                     // HUD, so there is no state name to compare afterwards.
                     if (!h.tap(ui_names::kTasksClose)) return false;
                     settle(h);
                     return true;
                 },
                 "Tasks"});
    c.push_back({"build_panel",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     if (!h.tap("SharedBottomUI/ButtonBuild")) return false;
                     settle(h);
                     return isCurrent(h, "BusState");
                 },
                 "BusWindow"});
    c.push_back({"edit_draw",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     MapDrawBuildingsState* mode = States::State<MapDrawBuildingsState>();
                     // The building is chosen on the state object before the push, because Push
                     // carries the state alone.
                     mode->currentBuilding = &GBuilding::get("Energy1");
                     return pushAndSettle(h, mode, "MapDrawBuildingsState");
                 },
                 "MapExtendWindow"});
    // The three edit modes name the same root window, so the state's name is what tells them
    // apart.
    c.push_back({"edit_extend",
                 [](ScreenHarness& h) {
                     return startStocked(h) &&
                            pushAndSettle(h, States::State<MapExtendState>(), "MapExtendState");
                 },
                 "MapExtendWindow"});
    c.push_back({"edit_erase",
                 [](ScreenHarness& h) {
                     return startStocked(h) && pushAndSettle(h, States::State<MapEraseBuildingsState>(),
                                                             "MapEraseBuildingsState");
                 },
                 "MapExtendWindow"});
    c.push_back({"building_info", [](ScreenHarness& h) { return openBuildingInfo(h, "Energy1", nullptr); },
                 "BuildingInfoWindow"});
    c.push_back({"building_info_yellow",
                 [](ScreenHarness& h) {
                     // A ratio of 50 / 100 = 0.5, half the capacity.
                     return openBuildingInfo(h, "Office1", [&h](GameEntity&) { officeStats(h, 100, 50); });
                 },
                 "BuildingInfoWindow"});
    c.push_back({"building_info_red",
                 [](ScreenHarness& h) {
                     // A ratio of 200 / 100 = 2, twice the capacity.
                     return openBuildingInfo(h, "Office1", [&h](GameEntity&) { officeStats(h, 100, 200); });
                 },
                 "BuildingInfoWindow"});
    c.push_back({"building_info_overflow",
                 [](ScreenHarness& h) {
                     return openBuildingInfo(h, "Office1", [&h](GameEntity&) {
                         // A ratio of 100 / 100 = 1, between those of the yellow and the red
                         // entry. Here the energy bank's two figures are set as well, both to 500.
                         officeStats(h, 100, 100);
                         economic(h).energyBankEntity()->ReplaceEnergy(EngNotation(500, 0),
                                                                       EngNotation(500, 0));
                     });
                 },
                 "BuildingInfoWindow"});
    c.push_back({"station_dialog",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     const StationInfo* area = closedArea(h);
                     EXPECT_NE(area, nullptr) << "every area is open";
                     // An EXPECT records the failure and carries on, so this return is still
                     // needed to keep a null area from being dereferenced below. The other entries
                     // pair the two in the same way.
                     if (area == nullptr) return false;
                     BuyStationState::open(*area);
                     settle(h);
                     return isCurrent(h, "BuyStationState");
                 },
                 "BuyStationWindow"});
    for (int seller = 1; seller <= 5; ++seller) {
        // The seller is captured by value. The lambda runs long after the loop has ended, when a
        // reference to the loop variable would be dangling. The names run from store_tab1 to
        // store_tab5.
        c.push_back({"store_tab" + std::to_string(seller),
                     [seller](ScreenHarness& h) { return openStoreTab(h, seller); }, "StoreWindow"});
    }
    c.push_back({"popup_obstacle",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // A rock with an hp of 2 or more is preferred; one with 1 will do when the
                     // open areas have nothing stronger.
                     GameEntity* r = rock(h, 2);
                     if (r == nullptr) r = rock(h, 1);
                     EXPECT_NE(r, nullptr) << "no rock in an open area";
                     if (r == nullptr) return false;
                     frameCell(h, r->position().value);
                     ObstaclesPopupState::open(r->position().value);
                     settle(h);
                     return isCurrent(h, "ObstaclesPopupState");
                 },
                 "ObstaclesPopupWindow"});
    c.push_back({"popup_weed",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     GameEntity* w = weed(h);
                     if (w == nullptr) return false;
                     // The weed has only just been added, so the level gets one frame with it
                     // before the camera moves and the popup opens on it.
                     h.frame();
                     frameCell(h, w->position().value);
                     WeedPopupState::open(*w);
                     settle(h);
                     return isCurrent(h, "WeedPopupState");
                 },
                 "WeedPopupWindow"});
    c.push_back({"popup_driver",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // No driver has to come by: one is made on the spot and placed 0.7 of the
                     // orthographic size below the camera's centre, the offset frameCell uses.
                     // With the camera at y 10 and a size of 5 it stands at y 6.5, which leaves
                     // room above it for the popup.
                     GameObject* o = h.engine.scene().create("Driver");
                     auto* npc = o->addComponent<presentation::Npc>(presentation::NpcType::Driver);
                     const Vec3 p = h.engine.mapCamera().position();
                     o->setPosition({p.x, p.y - 0.7f * h.engine.mapCamera().orthographicSize(), 0});
                     DriverPopupState::open(*npc);
                     settle(h);
                     return isCurrent(h, "DriverPopupState");
                 },
                 "DriverPopupWindow"});
    c.push_back({"popup_upgrade_offer",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     const GUpgrade* upgrade = nullptr;
                     // Takes the first upgrade in table order that has an entity linked to it in
                     // the running level. The !upgrade test keeps later rows from replacing it and
                     // spares their lookup.
                     for (const GUpgrade* u : GUpgrade::items())
                         if (!upgrade && linkedEntity<GameEntity>(u->upgradeEntity)) upgrade = u;
                     if (upgrade == nullptr) return false;
                     WatchAdState::open(*upgrade);
                     settle(h);
                     return isCurrent(h, "WatchAdState");
                 },
                 "WatchAdWindow"});
    c.push_back({"popup_economy_warning",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // The overflow is what keeps this warning open, so the bank's figures have to
                     // be in place before the state is opened.
                     EconomicEntity* bank = economic(h).energyBankEntity();
                     bank->ReplaceEnergy(EngNotation(5000, 0), EngNotation(5000, 0));
                     bank->ReplaceOverflow(EngNotation(120, 0));
                     EconomyWarningState::open();
                     // Two frames: the warning closes on a fixed step that finds no overflow,
                     // and the level's next step may take it away.
                     h.frame();
                     h.frame();
                     return isCurrent(h, "EconomyWarningState");
                 },
                 "EconomyWarningWindow"});
    c.push_back({"popup_ascension",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // A copy, not a reference: the component is about to be replaced, and its
                     // four boosts are passed back unchanged. Only the last figure becomes 754.
                     StoreModifiersComponent m = economic(h).storeModifiers();
                     economic(h).ReplaceStoreModifiers(m.transportBoost, m.buildingsBoost, m.scienceBoost,
                                                       m.premiumBoost, 754);
                     game(h).ReplaceAscensionAvailable(true);
                     AscensionState::open();
                     settle(h);
                     return isCurrent(h, "AscensionState");
                 },
                 "AscensionWindow"});
    c.push_back(
        {"welcome_back",
         [](ScreenHarness& h) {
             // Past the tutorial (a thread that starts is no time for the dialog), miners at
             // work with room left in the offices and two weeds grown: every row shows.
             if (!startGame(h, "level1", [](PlayerSave& save) { save.tutorial.completed = threadIds(); }))
                 return false;
             stock(h);
             // Overrides the 12500 that stock has just set, so it has to follow it. The other
             // resources stay as stocked.
             economic(h).ReplaceMoney(EngNotation(300, 0));
             // The positions are copied out before anything is built, so the loops below do not
             // depend on a free list that building changes.
             std::vector<PositionComponent> open;
             for (GameEntity* cell : h.logic()->getFreeCellsList())
                 if (cell->hasPosition() && h.logic()->IsStationBought(cell->position().station))
                     open.push_back(cell->position());
             // Four cells are needed: the first two for the miners, the next two for the weeds.
             if (open.size() < 4) return false;
             // Built through PlayerBuild, the player's own route, and not through the entity
             // service as place does it.
             for (int i = 0; i < 2; ++i) h.logic()->PlayerBuild(GBuilding::get("Energy1"), open[i].value);
             for (int i = 2; i < 4; ++i) {
                 GameEntity& w = game(h).CreateEntity();
                 w.AddWeed(2);
                 w.AddPosition(open[i].value, open[i].station);
             }
             settle(h, 2);
             // 2 hours and 17 minutes, 8220 seconds. Nothing is pushed here: setAway minimises the
             // game, moves the clock and restores it, and the dialog is the game's own answer to
             // coming back.
             h.setAway(2 * 3600 + 17 * 60);
             settle(h);
             return isCurrent(h, "ResumeGameState");
         },
         "ResumeGameWindow"});
    c.push_back({"world_map",
                 [](ScreenHarness& h) {
                     return startStocked(h) && pushAndSettle(h, States::State<WorldState>(), "WorldState");
                 },
                 "WorldWindow"});
    c.push_back({"level_info",
                 [](ScreenHarness& h) {
                     return startStocked(h) &&
                            pushAndSettle(h, States::State<LevelInfoState>(), "LevelInfoState");
                 },
                 "LevelInfoWindow"});
    c.push_back({"level_info_completed",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // Comes before the push, so that the window is opened over goals already met.
                     completeLevel(h);
                     return pushAndSettle(h, States::State<LevelInfoState>(), "LevelInfoState");
                 },
                 "LevelInfoWindow"});
    // The panel comes up when the finger leaves the level info's next-level button.
    c.push_back(staged(
        "level_completed", "LevelCompleted",
        [](ScreenHarness& h) {
            if (!startStocked(h)) return false;
            completeLevel(h);
            if (!pushAndSettle(h, States::State<LevelInfoState>(), "LevelInfoState")) return false;
            Vec2 at;
            if (!widgetCentre(h, kNextLevelButton, at)) return false;
            // Raw events are used instead of the harness's press and release, because release runs
            // a frame and show must not. The button is held through one frame here, which leaves
            // only the lift to be timed.
            synthetic::mouseButtonDown(MouseButton::Left, at.x, at.y);
            h.frame();
            return true;
        },
        [](ScreenHarness& h) {
            Vec2 at;
            // Looked up afresh, since show is a separate function that is handed nothing but the
            // harness.
            if (!widgetCentre(h, kNextLevelButton, at)) return false;
            synthetic::mouseButtonUp(MouseButton::Left, at.x, at.y);
            return true;
        },
        [](ScreenHarness& h) {
            // To the sequence's end: the panel, each reward two seconds apart, the grid.
            h.advance(2.0 * 8 + 1.0);
            // The panel is reached through its instance pointer, not a state name. Being active in
            // the hierarchy is what counts as shown, as the object can exist while hidden.
            LevelCompleted* panel = LevelCompleted::instance();
            EXPECT_TRUE(panel != nullptr && panel->gameObject().activeInHierarchy());
            return panel != nullptr && panel->gameObject().activeInHierarchy();
        }));
    c.push_back({"menu",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     States::Push<MenuState>();
                     settle(h);
                     return isCurrent(h, "MenuState");
                 },
                 "MenuWindow"});
    c.push_back({"rate_dialog",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // The menu has to be up and settled before its button can be tapped; the rate
                     // dialog then opens by way of that button.
                     States::Push<MenuState>();
                     settle(h);
                     if (!h.tap("MenuWindow/ButtonRateGame")) return false;
                     // The stars and the close button arrive over a few seconds.
                     h.advance(4.5);
                     return isCurrent(h, "RateGameState");
                 },
                 "RateGameWindow"});
    c.push_back({"error_dialog",
                 [](ScreenHarness& h) {
                     if (!startStocked(h)) return false;
                     // Through the hook a failed save write raises, so the picture carries the
                     // dialog's own localised title and text.
                     EXPECT_TRUE(SaveStore::onWriteFailed);
                     // Without this return an unset hook would be called on the next line.
                     if (!SaveStore::onWriteFailed) return false;
                     SaveStore::onWriteFailed("no space left on device");
                     settle(h);
                     ErrorMessageSimpleUI* ui = ErrorMessageSimpleUI::instance();
                     // Stops at the first null, so a dialog or window that was not made reads as
                     // not shown.
                     const bool shown = ui && ui->window() && ui->window()->isShown();
                     EXPECT_TRUE(shown);
                     return shown;
                 },
                 "ErrorDialog"});
    // startStocked already has the shape of a Step, so it serves as prepare unchanged.
    c.push_back(staged(
        "update_dialog", "UpdateGameWindow", startStocked,
        [](ScreenHarness&) {
            UpdateGameSimpleUI::Show();
            return true;
        },
        [](ScreenHarness& h) {
            settle(h);
            // This dialog is looked for by its widget path, as it is not compared by a state name.
            return findWidget(h.engine.scene(), "UpdateGameWindow/Dialog") != nullptr;
        }));
    // As the splash shows it: the window made, and the start-up step that waits for the acceptance.
    c.push_back(staged(
        "consent", "GDPRWindow", startStocked,
        [](ScreenHarness& h) {
            GDPRWindow* window = GDPRWindow::create(h.engine);
            // The routine needs a scene object to run on and moves on only with frames, so here it
            // is merely started; the frames come in the settling step.
            h.engine.scene().create("ConsentHost")->startRoutine(coroGdprShow(window));
            return true;
        },
        [](ScreenHarness& h) {
            settle(h);
            GameObject* o = findWidget(h.engine.scene(), "GDPRWindow");
            // The window pointer made in show was local to it, so the component is found again
            // through the scene.
            GDPRWindow* window = o ? o->getComponent<GDPRWindow>() : nullptr;
            EXPECT_TRUE(window && window->isShown());
            return window && window->isShown();
        }));
    // The first row of a new game's first thread ("begin"). The record starts with every thread
    // done, so none starts while the map comes up; the show forgets that the first one ran, and
    // the tutorial's next step starts it as on a new game.
    c.push_back(staged(
        "tutorial_row", "TutorialOverlay",
        [](ScreenHarness& h) {
            return startGame(h, "level0", [](PlayerSave& save) { save.tutorial.completed = threadIds(); });
        },
        [](ScreenHarness& h) {
            OtherContext& other = contexts(h).other();
            // A new list is made for the component instead of changing the one it holds.
            // std::erase drops each entry equal to "begin", so repeats of the id go too and the
            // other threads stay completed.
            auto completed = std::make_shared<std::vector<std::string>>(threadIds());
            std::erase(*completed, "begin");
            other.ReplaceTutorial(completed, std::nullopt);
            return true;
        },
        [](ScreenHarness& h) {
            settle(h, 1);
            GameObject* o = findWidget(h.engine.scene(), "TutorialOverlay");
            EXPECT_TRUE(o && o->activeInHierarchy());
            return o && o->activeInHierarchy();
        }));
    c.push_back(staged(
        "desktop_ad", "HouseAd",
        [](ScreenHarness& h) {
            // The configuration is copied, changed and set back before the level starts and before
            // the ads service is installed, so both come up with the new mediation.
            AppConfig config = platform().appConfig();
            config.adMediation = "house";
            platform().setAppConfig(config);
            if (!startStocked(h)) return false;
            // Follows startStocked because the harness installed its scripted ads at construction
            // and this puts the game's service in their place. Init comes after it, in the order
            // ScriptedAds::install also uses.
            installAdsService(h.engine);
            Ads::Init();
            // The advertisement loads meanwhile.
            h.advance(1);
            return true;
        },
        [](ScreenHarness&) {
            Ads::showRewarded("gold_ad");
            return true;
        },
        [](ScreenHarness& h) {
            h.advance(1.2);
            GameObject* o = findWidget(h.engine.scene(), "HouseAd/Card");
            EXPECT_TRUE(o && o->activeInHierarchy());
            return o && o->activeInHierarchy();
        }));
    return c;
}

}  // namespace

// Built on the first call and kept until the process ends, so references to the table and the
// pointers from findScreen stay valid between tests.
const std::vector<ScreenEntry>& screenCatalogue() {
    static const std::vector<ScreenEntry> catalogue = makeCatalogue();
    return catalogue;
}

const ScreenEntry* findScreen(const std::string& name) {
    for (const ScreenEntry& e : screenCatalogue())
        if (e.name == name) return &e;
    return nullptr;
}

// Building the table opens no screen and needs no harness, so the names can be listed before a
// test runs.
std::vector<std::string> screenNames() {
    std::vector<std::string> names;
    for (const ScreenEntry& e : screenCatalogue()) names.push_back(e.name);
    return names;
}

GameObject* screenRoot(ScreenHarness& h, const ScreenEntry& entry) {
    // The empty root is tested first, so the scene is not searched with an empty path.
    return entry.root.empty() ? nullptr : findWidget(h.engine.scene(), entry.root);
}

// The harness's constructor sets English, so this has to come after the harness is made or it is
// undone.
void useLanguage(const std::string& lang) {
    Localization::setLanguage(lang);
    platform().settings().SetString("lang", lang);
}

// The order matters: the design data first, since the level table is read below; then the screens'
// UIs and the hooks; then the record, complete with its edits; and last enterMap, which returns
// null when no level came up.
bool startGame(ScreenHarness& h, const std::string& levelId, const std::function<void(PlayerSave&)>& edit) {
    // The tables outlive a harness, so only the first start in a process loads them, or a later
    // one that finds either part gone.
    if (StaticDatabase::instance() == nullptr || GGlobal::config == nullptr) {
        const auto loaded = StaticDatabase::init();
        EXPECT_TRUE(loaded.ok) << loaded.error;
        if (!loaded.ok) return false;
    }
    // Goes before enterMap, which makes its four UI roots only where no live root of that name
    // exists.
    addScreenUIs(h.engine, &h.input);
    // The notifications as the game has them, posted to this harness's data folder.
    Notifications::reset();
    installNotificationHooks();
    // The interface's event system, which the tutorial overlay routes through, as the game gives it
    // (the harness takes it back when it goes).
    MapHud::eventSystem = &h.events;
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = levelId;
    // A player on a level has completed the ones before it.
    for (const GLevel* level : GLevel::items()) {
        // With rows level0, level1, level2 and a start on level1, only level0 is added. An id the
        // table lacks does not stop the loop, so all rows are added.
        if (level->id == levelId) break;
        save->shared.completedLevels.push_back(level->id);
    }
    // Weeds would grow at random moments; an entry plants its own.
    save->spawnWeedSecondsLeft = 100 * 24 * 3600;
    // Runs after the defaults above, so an entry's changes win over them, and before enterMap
    // hands the record to the save store.
    if (edit) edit(*save);
    const bool running = h.enterMap(save) != nullptr;
    EXPECT_TRUE(running) << "no level runs on " << levelId;
    return running;
}

}  // namespace vh::test
