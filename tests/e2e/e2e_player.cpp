/*
 * Plays the running game as a person would, by pointer events on the screen, and keeps a report of
 * the run. Played time passes through step, which runs a frame and books it on the report; taps,
 * drags and waits are built on it. Widgets are found by path and cells through the map's camera,
 * so a tap lands where the thing is drawn. Building, research and buying a station start from the
 * map and end by reading the screen or the game's logic. noteLevel opens the level records that
 * step and tapAt then add to.
 */
#include "e2e_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data/records.h"
#include "engine/camera.h"
#include "engine/input_events.h"
#include "model/contexts.h"
#include "presentation/strategic_camera_control.h"
#include "screens/map_hud.h"
#include "screens/map_window.h"
#include "screens/simple_button.h"
#include "screens/states.h"
#include "screens/tutorial_overlay.h"
#include "simulation/map_logic.h"
#include "simulation/tutorial.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/events.h"
#include "ui/find.h"
#include "ui/graphic.h"
#include "ui/overlays.h"
#include "ui/rect.h"
#include "ui/text.h"
#include "values/cell_position_utils.h"

namespace vh::test {

namespace {

std::string cellLabel(Point p) {
    return "cell(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string hours(double seconds) {
    char text[48];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
    else
        std::snprintf(text, sizeof text, "%.1f min", seconds / 60);
    return text;
}

}  // namespace

// --- report

std::string PlayReport::json() const {
    nlohmann::json j;
    j["play_seconds"] = playSeconds;
    j["away_seconds"] = awaySeconds;
    j["tap_count"] = taps.size();
    nlohmann::json& t = j["taps"] = nlohmann::json::array();
    for (const Tap& tap : taps) t.push_back({{"what", tap.what}, {"screen", tap.screen}, {"at", tap.at}});
    nlohmann::json& c = j["cheats"] = nlohmann::json::array();
    for (const Cheat& cheat : cheats)
        c.push_back({{"name", cheat.name}, {"level", cheat.level}, {"why", cheat.why}, {"at", cheat.at}});
    nlohmann::json& l = j["levels"] = nlohmann::json::array();
    for (const Level& level : levels) {
        l.push_back({{"id", level.id},
                     {"play_seconds", level.playSeconds},
                     {"away_seconds", level.awaySeconds},
                     {"simulated_seconds", level.simulatedSeconds},
                     {"taps", level.taps},
                     {"tutorials", level.tutorials},
                     {"goals", level.goals}});
    }
    j["screen_trail"] = screenTrail;
    j["screen_visits"] = screenVisits;
    j["notes"] = notes;
    return j.dump(2);
}

std::string PlayReport::summary() const {
    std::string out = "end-to-end run: " + std::to_string(taps.size()) + " taps, " + hours(playSeconds) +
                      " played, " + hours(awaySeconds) + " away\n";
    for (const Level& level : levels) {
        out += "  " + level.id + ": " + std::to_string(level.taps) + " taps, " + hours(level.playSeconds) +
               " played, " + hours(level.awaySeconds) + " away, " + hours(level.simulatedSeconds) +
               " on its clock\n";
        out += "    tutorials:";
        for (const std::string& id : level.tutorials) out += " " + id;
        out += "\n    goals:";
        for (const std::string& id : level.goals) out += " " + id;
        out += "\n";
    }
    out += "  screens:";
    for (const auto& [name, count] : screenVisits) out += " " + name + " x" + std::to_string(count);
    out += "\n  cheats:\n";
    for (const Cheat& c : cheats) out += "    " + c.level + ": " + c.name + " (" + c.why + ")\n";
    for (const std::string& n : notes) out += "  note: " + n + "\n";
    return out;
}

// --- player

GamePlayer::GamePlayer() = default;
GamePlayer::~GamePlayer() = default;

// The last record, or null until noteLevel has opened one. The pointer holds only until the next
// record is added, because the vector may move its elements.
PlayReport::Level* GamePlayer::currentLevel() {
    return report.levels.empty() ? nullptr : &report.levels.back();
}

// Runs one frame and books its time on the run and on the level noted last. A screen is added to
// the trail when its name differs from that of the step before, so a visit counts once however
// long it lasts.
void GamePlayer::step(double seconds) {
    frame(seconds);
    report.playSeconds += seconds;
    if (PlayReport::Level* l = currentLevel()) l->playSeconds += seconds;
    const std::string now = screen();
    if (!now.empty() && now != lastScreen_) {
        report.screenTrail.push_back(now);
        ++report.screenVisits[now];
    }
    lastScreen_ = now;
}

void GamePlayer::play(double seconds, double frameSeconds) {
    // The small limit keeps rounding from adding a sliver of a frame at the end. play(0.6) with
    // frames of 0.25 gives 0.25, 0.25 and 0.1.
    while (seconds > 1e-9) {
        const double s = std::min(seconds, frameSeconds);
        step(s);
        seconds -= s;
    }
}

// The condition is tried before each frame and once more after the last, so it can hold at once
// without any time passing, and a change made by the final frame still counts.
bool GamePlayer::playUntil(const std::function<bool()>& condition, double maxSeconds, double frameSeconds) {
    for (double t = 0; t < maxSeconds; t += frameSeconds) {
        if (condition()) return true;
        step(frameSeconds);
    }
    return condition();
}

// The game gets one frame to notice it was minimised, then the clock jumps without any frames, and
// a last frame lets it see the return. Only the jump counts as time away; the two frames count as
// play.
void GamePlayer::goAway(double seconds) {
    synthetic::minimise();
    step();
    utc->advanceSeconds(seconds);
    realSeconds += seconds;
    report.awaySeconds += seconds;
    if (PlayReport::Level* l = currentLevel()) l->awaySeconds += seconds;
    synthetic::restore();
    step();
}

GameObject* GamePlayer::widget(std::string_view path) const {
    GameObject* w = findWidget(game->engine.scene(), path);
    return w != nullptr && w->activeInHierarchy() ? w : nullptr;
}

bool GamePlayer::shown(std::string_view path) const {
    return widget(path) != nullptr;
}

// The layout is brought up to date first, since the tap goes to the widget's centre on the screen.
// False means no such widget is shown; true means that the pointer was sent, not that a button
// took it.
bool GamePlayer::tap(std::string_view path) {
    Canvas::updateAll(game->engine.scene());
    GameObject* w = widget(path);
    if (w == nullptr) return false;
    return tapObject(*w, std::string(path));
}

bool GamePlayer::tapObject(GameObject& w, const std::string& label) {
    Canvas::updateAll(game->engine.scene());
    tapAt(widgetScreenCentre(game->engine, w), label);
    return true;
}

// The tap is written down before it is made, so the report names the screen it was made on and not
// the one it leads to. Press and release each get a frame.
void GamePlayer::tapAt(Vec2 at, const std::string& label) {
    report.taps.push_back({label, screen(), report.playSeconds});
    if (PlayReport::Level* l = currentLevel()) ++l->taps;
    synthetic::pointerDown(at.x, at.y);
    step();
    synthetic::pointerUp(at.x, at.y);
    step();
}

// Moves in six equal steps: a delta of 60 goes 10 pixels a frame. The whole gesture takes 13
// frames, one for the press, six moving, five still and one for the release.
void GamePlayer::drag(Vec2 from, Vec2 delta) {
    synthetic::pointerDown(from.x, from.y);
    step();
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        synthetic::pointerMove(from.x + delta.x * f, from.y + delta.y * f);
        step();
    }
    // Held still a moment before lifting, so that nothing glides on.
    for (int i = 0; i < 5; ++i) {
        synthetic::pointerMove(from.x + delta.x, from.y + delta.y);
        step();
    }
    synthetic::pointerUp(from.x + delta.x, from.y + delta.y);
    step();
}

// Brings the cell into view by dragging the map and then taps it. Gives false without a tap when
// there is no map camera, or when the cell is still covered or off the screen after six drags.
bool GamePlayer::tapCell(Point cell) {
    MapWindow* window = MapWindow::instance;
    presentation::StrategicCameraControl* control = window != nullptr ? window->cameraControl.get() : nullptr;
    if (control == nullptr || control->camera == nullptr) return false;
    Camera& camera = *control->camera;
    const Vec3 at = CellPositionUtils::Point2Vector(cell);
    const Vec2 size{static_cast<float>(game->engine.backend().width()),
                    static_cast<float>(game->engine.backend().height())};
    // On the screen and clear of every window and bar above the map.
    const auto onScreen = [this, &size](Vec2 p) {
        // A margin of a twentieth is kept on each side: on a 540 by 960 screen x runs from 27 up
        // to 513 and y from 48 up to 912.
        return p.x >= size.x * 0.05f && p.y >= size.y * 0.05f && p.x < size.x * 0.95f &&
               p.y < size.y * 0.95f && !game->events.overInterface(p);
    };
    // A player drags the map until the cell is near the middle (far cells take a few drags).
    for (int i = 0; i < 6 && !onScreen(camera.worldToScreen(Vec2{at.x, at.y})); ++i) {
        const Vec2 s = camera.worldToScreen(Vec2{at.x, at.y});
        const Vec2 middle{size.x / 2, size.y * 0.4f};
        // One drag covers at most 0.4 of the width and 0.3 of the height. On a 540 wide screen a
        // cell at x 1000 needs 270 - 1000 = -730, cut to -216; the drag then runs from 378 to 162,
        // centred on the middle so that both ends stay on the screen.
        const Vec2 delta{std::clamp(middle.x - s.x, -size.x * 0.4f, size.x * 0.4f),
                         std::clamp(middle.y - s.y, -size.y * 0.3f, size.y * 0.3f)};
        drag(Vec2{middle.x - delta.x / 2, middle.y - delta.y / 2}, delta);
        play(0.5);
    }
    const Vec2 s = camera.worldToScreen(Vec2{at.x, at.y});
    if (!onScreen(s)) return false;
    tapAt(s, cellLabel(cell));
    return true;
}

TutorialDriver* GamePlayer::tutorialDriver() const {
    return MapWindow::instance != nullptr ? MapWindow::instance->tutorialDriver() : nullptr;
}

bool GamePlayer::tutorialRunning() const {
    TutorialDriver* d = tutorialDriver();
    return d != nullptr && d->tutorial().isActive();
}

std::string GamePlayer::tutorialThread() const {
    TutorialDriver* d = tutorialDriver();
    return d != nullptr ? d->tutorial().threadId() : std::string();
}

namespace {

// Every text under a widget, in order (a button's caption and its price).
std::string textsOf(const GameObject& widget) {
    // Each text is followed by a bar, so a caption and its price read "Upgrade|120|", and a change
    // in either shows when two results are compared. Hidden children are left out.
    std::string all;
    if (const UiText* t = widget.getComponent<UiText>()) all += t->text() + "|";
    for (const GameObject* c : widget.children())
        if (c->activeInHierarchy()) all += textsOf(*c);
    return all;
}

template <typename Rect>
bool meet(const Rect& a, const Rect& b) {
    // The comparisons are strict: boxes that only touch along an edge, such as 0 to 10 and 10 to
    // 20, do not meet.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

// Adds at most one fault for the row to tutorialFaults: the target or cell is looked at first, and
// the arrow only if that was clear. Nothing is reported while the dialog is hidden.
void GamePlayer::checkTutorialDialog(const TutorialRow& row, TutorialOverlay& overlay) {
    const RectTransform* dialog = overlay.Dialog.get();
    if (dialog == nullptr || !dialog->gameObject().activeInHierarchy()) return;
    const ScreenRect box = screenRect(dialog->gameObject());
    const std::string id = row.data != nullptr ? row.data->id : std::string("?");
    std::string covered;
    if (row.target.kind == TutorialTarget::Kind::Object) {
        if (GameObject* target = tutorialDriver()->target();
            target != nullptr && meet(box, screenRect(*target)))
            covered = "its target";
    } else if (row.target.kind == TutorialTarget::Kind::Cell) {
        const Vec3 c =
            game->engine.mapCamera().worldToScreen(CellPositionUtils::Point2Vector(row.target.cell));
        const Vec3 e =
            game->engine.mapCamera().worldToScreen(CellPositionUtils::Point2Vector(row.target.cell) +
                                                   Vec3{CellPositionUtils::CELL_WIDTH_UNITS / 2, 0, 0});
        // The cell's box is a square around its centre. Its half side is the distance on the
        // screen to a point half a cell to the right, so it follows the camera's zoom.
        const float half = std::fabs(e.x - c.x);
        if (meet(box, ScreenRect{{c.x - half, c.y - half}, {c.x + half, c.y + half}})) covered = "its cell";
    }
    if (const vh::Image* arrow = overlay.Arrow.get(); covered.empty() && arrow != nullptr &&
                                                      arrow->gameObject().activeInHierarchy() &&
                                                      meet(box, screenRect(arrow->gameObject())))
        covered = "its arrow";
    if (!covered.empty()) tutorialFaults.push_back(id + " on " + screen() + ": the dialog covers " + covered);
}

// Carries the tutorial past its current row: it waits for the row to show, checks the dialog, then
// taps Next or the hole over the target. True also comes back when the row moved on by itself
// during the wait; false means that nothing could be tapped.
bool GamePlayer::tapTutorial() {
    TutorialDriver* driver = tutorialDriver();
    MapHud* hud = MapHud::instance();
    if (driver == nullptr || hud == nullptr || !driver->tutorial().isActive()) return false;
    TutorialOverlay* overlay = hud->tutorialOverlay.get();
    if (overlay == nullptr) return false;
    const TutorialRow* row = driver->tutorial().current();
    // The thread shows one row at a time in the same place: a row is told by its data.
    const GTutorial* data = row->data;
    const auto moved = [&] {
        return !driver->tutorial().isActive() || driver->tutorial().current()->data != data;
    };
    const std::string id = data != nullptr ? data->id : std::string("?");
    const std::string label = "tutorial:" + id;
    // The row shows once the camera is over its cell; then the dialog and the hole settle.
    playUntil([&] { return moved() || driver->rowShown(); }, 10);
    play(0.6);
    if (moved()) return true;
    if (!driver->rowShown()) return false;
    // The target may be waited for while the credits come in: the row is read again after.
    checkTutorialDialog(*row, *overlay);
    if (row->nextButton) {
        SimpleButton2* next = overlay->ButtonNext.get();
        if (next == nullptr || !next->gameObject().activeInHierarchy()) return false;
        return tapObject(next->gameObject(), label);
    }
    HoleOverlay* hole = overlay->FadeImage.get();
    const Canvas* canvas = overlay->gameObject().getComponent<Canvas>();
    if (hole == nullptr || canvas == nullptr || !hole->hasHole()) return false;
    GameObject* target = row->target.kind == TutorialTarget::Kind::Object ? driver->target() : nullptr;
    // A purchase the credits do not pay yet: the player waits for the income, as one would.
    if (target != nullptr && !tapTakenBy(*target)) {
        // Waits up to 600 seconds of play in frames of 0.25, which is about 2400 frames at most.
        const bool payable = playUntil([&] { return tapTakenBy(*target); }, 10 * 60, 0.25);
        if (!payable) return false;
    }
    const double moneyBefore = money();
    const std::string captionBefore = target != nullptr ? textsOf(*target) : std::string();
    tapAt(canvas->worldToScreen(hole->holeCentre()), label);
    // The design data holds its targets in lower case.
    std::string path = data != nullptr ? data->target : std::string();
    // tolower is undefined for negative values other than EOF, which a plain char can hold, so the
    // cast to unsigned char comes first.
    for (char& ch : path) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (target != nullptr && (path.find("buttonupgrade") != std::string::npos ||
                              path.find("buttonresearch") != std::string::npos)) {
        // The purchase and the new caption get some frames to show. The record keeps both sides so
        // that they can be compared; a target that has vanished has no caption to read and is
        // noted as "(gone)".
        play(0.6);
        TutorialPurchase p;
        p.row = id;
        p.moneyBefore = moneyBefore;
        p.moneyAfter = money();
        p.captionBefore = captionBefore;
        p.captionAfter = target->activeInHierarchy() ? textsOf(*target) : std::string("(gone)");
        tutorialPurchases.push_back(p);
    }
    return true;
}

// Searches the target and its children level by level and goes by the first button found; hidden
// objects are skipped with everything below them. With no button there is nothing to refuse the
// tap, so the answer is true.
bool GamePlayer::tapTakenBy(GameObject& target) const {
    // The widget's button: on it or the first one inside it (a panel's upgrade button keeps its
    // texts beside the button proper).
    std::vector<GameObject*> open{&target};
    while (!open.empty()) {
        GameObject* o = open.front();
        open.erase(open.begin());
        if (!o->activeInHierarchy()) continue;
        if (SimpleButton2* b = o->getComponent<SimpleButton2>()) return b->isEnabled();
        if (const Button* b = o->getComponent<Button>()) return b->interactable();
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return true;
}

// Taps row after row until no thread runs for half a second. False means that a row failed at both
// tries or that the time ran out with a tutorial still running. The limit is checked between rows,
// so one row with a long wait can go past it.
bool GamePlayer::followTutorials(double maxSeconds) {
    const double until = report.playSeconds + maxSeconds;
    while (report.playSeconds < until) {
        // A thread may start a few frames after the last one ended or the screen changed.
        if (!playUntil([this] { return tutorialRunning(); }, 0.5)) return true;
        const TutorialRow* before = tutorialDriver()->tutorial().current();
        const int tapsBefore = static_cast<int>(report.taps.size());
        if (!tapTutorial()) {
            // The target may be a window that is still opening.
            play(0.5);
            if (!tapTutorial()) {
                report.notes.push_back("tutorial row " + (before && before->data ? before->data->id : "?") +
                                       " could not be tapped on " + screen());
                return false;
            }
        }
        // The tap's own effects (a window opening) before the next row is read.
        play(0.3);
        (void)tapsBefore;
        noteLevel();
    }
    return !tutorialRunning();
}

// Closes windows one at a time: each round taps the first close button that is shown and reads the
// screen again, for at most eight rounds. A running tutorial stops it, except when the map is
// already the screen.
bool GamePlayer::backToMap() {
    for (int i = 0; i < 8; ++i) {
        const std::string now = screen();
        if (now == "MapState") return true;
        if (tutorialRunning()) return false;
        bool tapped = false;
        for (const char* path : {"BusWindow/Panel/ButtonClose", "MapExtendWindow/ButtonCancel",
                                 "LevelInfoWindow/Panel/ButtonClose", "WorldWindow/Panel/ButtonClose",
                                 "BuyStationWindow/Panel/ButtonClose", "BuildingInfoWindow/Panel/ButtonClose",
                                 "ObstaclesPopupWindow/Panel/ButtonClose",
                                 "WeedPopupWindow/Panel/ButtonClose", "StoreWindow/Panel/ButtonClose",
                                 "MenuWindow/Panel/ButtonClose", "ResumeGameWindow/ButtonContinue"}) {
            if (tap(path)) {
                tapped = true;
                break;
            }
        }
        if (!tapped) return false;
        play(0.5);
    }
    return screen() == "MapState";
}

// Scrolls the panel's list until the building's cell can be tapped, for at most twelve drags.
// False comes back if the panel or the cell is not there or the cell never came clear.
bool GamePlayer::selectInPanel(const std::string& building) {
    const std::string path = "ScrollRect/building:" + building;
    GameObject* list = widget("BusWindow/ScrollRect");
    if (list == nullptr || widget(path) == nullptr) return false;
    for (int i = 0; i < 12; ++i) {
        Canvas::updateAll(game->engine.scene());
        GameObject* cell = widget(path);
        if (cell == nullptr) return false;
        const ScreenRect view = screenRect(*list);
        const ScreenRect r = screenRect(*cell);
        const float centre = (r.min.y + r.max.y) / 2;
        const float middle = (view.min.y + view.max.y) / 2;
        // The centre has to lie a quarter of the cell's height inside the list, so a cell 100 high
        // needs its centre at least 25 from either edge.
        const float margin = (r.max.y - r.min.y) / 4;
        // In the list's view and not under the bars drawn over it.
        const Vec2 at{(r.min.x + r.max.x) / 2, centre};
        const Graphic* hit = game->events.raycast(at);
        bool onCell = false;
        // The ray may hit a picture or text inside the cell, so the parents are walked up to see
        // whether the cell is among them.
        for (const GameObject* o = hit != nullptr ? &hit->gameObject() : nullptr; o != nullptr;
             o = o->parent())
            onCell = onCell || o == cell;
        if (centre >= view.min.y + margin && centre <= view.max.y - margin && onCell)
            return tapObject(*cell, path);
        // A drag of the list, as a thumb would, at most half the list's height at a time.
        const float half = (view.max.y - view.min.y) / 2;
        // In a list 800 high with its middle at 400, a cell centred at 900 asks for -500 and gets
        // -400; the next round does the rest.
        const float dy = std::clamp(middle - centre, -half, half);
        drag(Vec2{view.min.x + 30, middle}, Vec2{0, dy});
        play(0.6);
    }
    return false;
}

// A building that is unique, or given no cells, is chosen through the Build button; others start
// with a tap on their first cell, which is why the loop over the cells begins at 1. After OK on
// the drawn cells, or at once for a unique one, the screen has to be the map again. Each failure
// leaves a note naming its step.
bool GamePlayer::build(const std::string& building, const std::vector<Point>& cells) {
    const auto failed = [&](const std::string& step) {
        report.notes.push_back("build " + building + ": " + step + " (on " + screen() + ")");
        return false;
    };
    if (!backToMap()) return failed("no way back to the map");
    const GBuilding* data = GBuilding::find(building);
    if (data == nullptr) return failed("no such building");
    const bool unique = data->_type != nullptr && data->_type->unique;
    if (unique || cells.empty()) {
        if (!tap("SharedBottomUI/ButtonBuild")) return failed("no build button");
    } else if (!tapCell(cells.front())) {
        return failed("first cell not reached");
    }
    play(0.4);
    if (tutorialRunning() || screen() != "BusState") return failed("no build panel");
    if (!selectInPanel(building)) return failed("not in the panel's list");
    play(0.3);
    if (!tap("buildingInfo/ButtonBuild")) return failed("no build button in the panel");
    play(0.4);
    if (unique) return screen() == "MapState" || failed("still not on the map");
    if (screen() != "MapDrawBuildingsState") return failed("no draw mode");
    for (size_t i = 1; i < cells.size(); ++i) {
        if (!tapCell(cells[i])) return failed("cell not reached");
        play(0.1);
    }
    if (!tap("MapExtendWindow/ButtonOk")) return failed("no OK");
    play(0.5);
    return screen() == "MapState" || failed("still not on the map");
}

bool GamePlayer::research(const std::string& building) {
    if (!backToMap() || !tap("SharedBottomUI/ButtonBuild")) return false;
    play(0.4);
    if (tutorialRunning() || !selectInPanel(building)) return false;
    play(0.3);
    if (!tap("buildingInfo/ButtonResearch")) return false;
    play(0.4);
    const GBuilding* data = GBuilding::find(building);
    // Success is read from the game's logic and not from the tap, since a button can be tapped
    // without the research being bought.
    return data != nullptr && data->research != nullptr && logic()->HasResearch(*data->research);
}

// True means that the upgrade button was there and tapped that many times; whether each tap bought
// something is left to the caller to check.
bool GamePlayer::upgrade(const std::string& building, int times) {
    if (!backToMap() || !tap("SharedBottomUI/ButtonBuild")) return false;
    play(0.4);
    if (tutorialRunning() || !selectInPanel(building)) return false;
    play(0.3);
    for (int i = 0; i < times; ++i) {
        if (!tap("buildingInfo/ButtonUpgrade1")) return false;
        play(0.3);
    }
    return true;
}

// The station is bought from one of its closed cells, so with none left this returns false before
// touching the screen.
bool GamePlayer::buyStation(const std::string& station, bool gold) {
    const std::optional<Point> cell = closedCellOf(station);
    if (!cell || !backToMap() || !tapCell(*cell)) return false;
    play(0.4);
    if (tutorialRunning() || screen() != "BuyStationState") return false;
    if (!tap(gold ? "BuyStationWindow/GoldButton" : "BuyStationWindow/CreditsButton")) return false;
    play(0.5);
    const GStation* data = GStation::find(station);
    return data != nullptr && logic()->IsStationBought(data);
}

std::vector<Point> GamePlayer::freeCells() const {
    std::vector<Point> out;
    MapLogic* l = logic();
    if (l == nullptr) return out;
    for (GameEntity* cell : l->getFreeCellsList()) {
        const Point p = cell->position().value;
        if (l->IsStationBought(cell->position().station) && l->isCellReady4Building(p)) out.push_back(p);
    }
    // Sorted by row and then by column, so the result does not depend on the order in which the
    // logic lists its cells: (5, 1) comes before (0, 2).
    std::sort(out.begin(), out.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
}

// Gives up to n free cells, starting with the closest to a point above the middle of the screen,
// and none when there is no map camera.
std::vector<Point> GamePlayer::nearbyFreeCells(size_t n) const {
    std::vector<Point> cells = freeCells();
    MapWindow* window = MapWindow::instance;
    presentation::StrategicCameraControl* control = window != nullptr ? window->cameraControl.get() : nullptr;
    if (control == nullptr || control->camera == nullptr) return {};
    const Camera& camera = *control->camera;
    const Vec2 size{static_cast<float>(game->engine.backend().width()),
                    static_cast<float>(game->engine.backend().height())};
    const auto screenOf = [&camera](Point p) {
        const Vec3 at = CellPositionUtils::Point2Vector(p);
        return camera.worldToScreen(Vec2{at.x, at.y});
    };
    // The upper half of the screen stays clear of the edit modes' window at the bottom.
    const Vec2 middle{size.x / 2, size.y * 0.35f};
    const auto distance = [&](Point p) {
        const Vec2 s = screenOf(p);
        const bool shown =
            s.x > size.x * 0.08f && s.x < size.x * 0.92f && s.y > size.y * 0.12f && s.y < size.y * 0.55f;
        // The large penalty puts cells outside the clear band behind those inside it without
        // dropping them, so they are used only when the others run out.
        return (shown ? 0.0f : 1e6f) + std::abs(s.x - middle.x) + std::abs(s.y - middle.y);
    };
    std::stable_sort(cells.begin(), cells.end(), [&](Point a, Point b) { return distance(a) < distance(b); });
    if (cells.size() > n) cells.resize(n);
    return cells;
}

std::optional<Point> GamePlayer::closedCellOf(const std::string& station) const {
    MapLogic* l = logic();
    if (l == nullptr) return std::nullopt;
    // Distance is |x| + |y| in cells from (0, 0): (-3, 2) counts 5 and beats (4, 3) with 7. On a
    // tie the first one found stays.
    std::optional<Point> best;
    for (ecs::Entity* raw : l->getGameContext().GetGroup(
             GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::CellNotOpened()}))) {
        auto* e = static_cast<GameEntity*>(raw);
        if (e->position().station == nullptr || e->position().station->id != station) continue;
        const Point p = e->position().value;
        // The cell nearest the middle of the map, which the camera reaches first.
        if (!best || std::abs(p.x) + std::abs(p.y) < std::abs(best->x) + std::abs(best->y)) best = p;
    }
    return best;
}

int GamePlayer::count(const std::string& building) const {
    MapLogic* l = logic();
    if (l == nullptr) return 0;
    int n = 0;
    for (ecs::Entity* raw : l->getGameContext().GetGroup(GameMatcher::Building())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->isRemoved() && e->building().data != nullptr && e->building().data->id == building) ++n;
    }
    return n;
}

double GamePlayer::money() const {
    return logic() != nullptr ? logic()->GetPlayerMoney().toDouble() : 0;
}

double GamePlayer::science() const {
    return logic() != nullptr ? logic()->GetPlayerScience().toDouble() : 0;
}

// The cheat is recorded with the level and time at which it starts, before the action can change
// either, and one frame follows so the game can act on it. Without a level the test fails and
// nothing is recorded.
void GamePlayer::cheat(const std::string& name, const std::string& why,
                       const std::function<void(MapLogic&)>& action) {
    MapLogic* l = logic();
    ASSERT_NE(l, nullptr) << "cheat " << name << " needs a running level";
    report.cheats.push_back({name, levelId(), why, report.playSeconds});
    action(*l);
    step();
}

std::string GamePlayer::screen() const {
    FSMState* s = States::exists() ? States::Current() : nullptr;
    if (s != nullptr) return s->ToString();
    // Before the screen stack starts: the scene (the splash and its consent window).
    return game != nullptr ? "scene " + game->engine.sceneName() : std::string();
}

MapLogic* GamePlayer::logic() const {
    return MapLogic::instance;
}

std::string GamePlayer::levelId() const {
    MapLogic* l = logic();
    const GLevel* level = l != nullptr ? l->currentLevel() : nullptr;
    return level != nullptr ? level->id : std::string();
}

// Brings the report's last level record up to date, opening a new one when the level's id differs
// from it; without a level nothing happens. Going back to an earlier level opens a second record
// for it.
void GamePlayer::noteLevel() {
    const std::string id = levelId();
    if (id.empty()) return;
    if (report.levels.empty() || report.levels.back().id != id) {
        report.levels.emplace_back();
        report.levels.back().id = id;
    }
    PlayReport::Level& level = report.levels.back();
    OtherContext& other = logic()->getOtherContext();
    // The record keeps the threads of every level: each is noted on the level it was played on.
    const auto noted = [this](const std::string& t) {
        for (const PlayReport::Level& l : report.levels)
            if (std::find(l.tutorials.begin(), l.tutorials.end(), t) != l.tutorials.end()) return true;
        return false;
    };
    if (other.hasTutorial() && other.tutorial().completed) {
        for (const std::string& t : *other.tutorial().completed)
            if (!noted(t)) level.tutorials.push_back(t);
    }
    for (ecs::Entity* raw : other.GetGroup(OtherMatcher::Goal())) {
        auto* goal = static_cast<OtherEntity*>(raw);
        const std::string& gid = goal->goal().id;
        if (goal->isCompleted() &&
            std::find(level.goals.begin(), level.goals.end(), gid) == level.goals.end())
            level.goals.push_back(gid);
    }
    GameContext& g = logic()->getGameContext();
    // Set and not added, because the level's clock is already a total.
    if (g.hasCurrentTime()) level.simulatedSeconds = g.currentTime().totalSeconds;
}

// The corners are sorted after the conversion because world y and screen y run in opposite
// directions, so the lower world corner can become the larger screen y. An object without a
// rectangle gives an empty box.
GamePlayer::ScreenRect GamePlayer::screenRect(const GameObject& w) const {
    const Canvas* canvas = w.getComponentInParent<Canvas>();
    const Camera& camera = canvas ? canvas->camera() : game->engine.uiCamera();
    const auto* rect = w.getComponent<RectTransform>();
    if (rect == nullptr) return {};
    const UiRect r = rect->worldBounds();
    const Vec2 a = camera.worldToScreen(r.min());
    const Vec2 b = camera.worldToScreen(r.max());
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

void GamePlayer::screenshot(const std::string& name) {
    // A frame of no length draws the present state without moving the game's time on, and it is
    // not counted as play.
    game->engine.runFrame(0);
    std::optional<std::vector<uint8_t>> png = game->engine.backend().screenshotPng();
    if (!png) return;
    const std::filesystem::path dir = std::filesystem::current_path() / "png";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / (name + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Both files go below the folder the test runs in and replace earlier ones of the same name.
void GamePlayer::writeReport(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "e2e";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".json")) << report.json() << "\n";
    const std::string text = report.summary();
    std::ofstream(dir / (name + ".txt")) << text;
    std::printf("%s(report: %s)\n", text.c_str(), (dir / (name + ".json")).c_str());
}

}  // namespace vh::test
