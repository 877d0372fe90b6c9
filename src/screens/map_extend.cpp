/*
 * Runs three map edit modes (placing buildings, adding cells, erasing buildings) over one shared
 * window with a price, a help or error line, and OK and Cancel. MapExtendUI makes the window and
 * registers the states; on entry a state puts its own actions into the window and its callbacks
 * into a new MapDraw. There mapPositionAction turns a tapped cell into the one the selection uses,
 * onDrawAction tests it and draws its marker, and the two paid modes refresh the price through
 * onChangeAction. The callbacks are in place before draw->enter(). OK hands the selected cells to
 * MapLogic and only then pops the state.
 */
#include "screens/map_extend.h"

#include <algorithm>

#include "data/localization.h"
#include "engine/sprite_renderer.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/building_marker.h"
#include "presentation/global.h"
#include "presentation/map_view.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "screens/base_window.h"
#include "screens/hud_bars.h"
#include "screens/hud_hooks.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "ui/canvas.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"

namespace vh {

namespace {

using presentation::Global;

constexpr Color kPanelInk{238, 240, 246, 255};

void play(presentation::sounds::Name name) {
    if (presentation::ViewServices* s = presentation::ViewServices::current()) s->sound().play2d(name.view());
}
// Null while there are no view services; callers then set the alpha at once or leave the animation
// out.
Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}
// Takes a pointer to a Global member, so callers can name a sprite without first checking that a
// Global exists; without one the result is null.
const Sprite* globalSprite(const presentation::SpriteAsset Global::*asset) {
    Global* g = Global::instance();
    return g ? g->sprite(g->*asset) : nullptr;
}
// Adds the offset for the whole footprint to the cell's position, so a 2x1 marker is placed for
// both cells and not for p alone.
Vec2 cellWorld(Point p, int sizeX = 1, int sizeY = 1) {
    const Vec3 at =
        CellPositionUtils::Point2Vector(p) + CellPositionUtils::getBuildingLocalOffset(sizeX, sizeY);
    return {at.x, at.y};
}
// Either of the two size fields is enough to make a building two cells wide. The modes take p as
// its left cell and p + (1, 0) as its right one.
bool twoWide(const GBuilding& b) {
    return b.sizeX >= 2 || b.size.x >= 2;
}

MapExtendWindow* editWindow(MapExtendUI* ui) {
    return ui ? ui->window.get() : nullptr;
}

}  // namespace

// --- window

void MapExtendWindow::setPrice(const std::string& text, bool enough) {
    UiText* t = TextPrice.get();
    if (!t) return;
    t->setText(text);
    if (Global* g = Global::instance()) {
        // The colour alone tells the player that the sum is too high. The OK button stays live, so
        // the ok() of each paid mode compares the amounts again.
        const presentation::TextLook& look = enough ? g->font2White : g->font2RedRed;
        t->setColor(look.color);
    }
}

// Stops the fades of both labels and the delayed call that showError starts with this window as
// its target. Left running, that call would fade out a newer error or bring the help back too
// early.
void MapExtendWindow::stopFades() {
    if (Tweens* t = tweens()) {
        if (UiText* e = TextError.get()) t->killTarget(e);
        if (UiText* d = TextDesc.get()) t->killTarget(d);
        t->killTarget(this);
    }
}

void MapExtendWindow::showHelp(const std::string& txt) {
    // Stopped before the alphas are set, since a running tween would go on changing them.
    stopFades();
    if (UiText* d = TextDesc.get()) {
        d->gameObject().setActive(true);
        d->setText(txt);
        d->setAlpha(1);
    }
    if (UiText* e = TextError.get()) e->setAlpha(0);
}

// The error takes the help's place for kErrorSeconds, then the two fade back. A second error
// within that time starts again from alpha 0 with a full wait, because stopFades drops the earlier
// timer.
void MapExtendWindow::showError(const std::string& txt) {
    UiText* e = TextError.get();
    UiText* d = TextDesc.get();
    if (!e) return;
    e->setText(txt);
    e->setAlpha(0);
    stopFades();
    Tweens* t = tweens();
    // Without tweens there is no timer either, so the error stays up until the next showHelp.
    if (!t) {
        e->setAlpha(1);
        if (d) d->setAlpha(0);
        return;
    }
    t->alphaTo(e, 1, kFadeSeconds);
    if (d) t->alphaTo(d, 0, kFadeSeconds);
    // The labels may be destroyed before the delay is over, so the call keeps handles and checks
    // them when it fires.
    Handle<UiText> eh(e), dh(d);
    t->delayedCall(
        kErrorSeconds,
        [eh, dh] {
            Tweens* tw = tweens();
            if (!tw) return;
            if (UiText* x = eh.get()) tw->alphaTo(x, 0, kFadeSeconds);
            if (UiText* x = dh.get()) tw->alphaTo(x, 1, kFadeSeconds);
        },
        this);
}

MapExtendWindow* MapExtendWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* root = scene.create(std::string(kName), parent);
    rectOf(*root).stretch();

    // Above the bottom bar, across the screen; the map around it keeps its taps.
    GameObject* panel = scene.create("Panel", root);
    rectOf(*panel).place({0.5f, 0.0f}, {1040, 300}, {0, 230});
    auto* back = panel->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite("Sprites/ui/edit_panel"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({36, 36, 36, 36});

    auto* window = root->addComponent<MapExtendWindow>();
    UiText* price = window_builder::label(engine, panel, "TextPrice", "", 52, {0.5f, 1.0f}, {600, 76});
    rectOf(price->gameObject()).setAnchoredY(-14);
    window->TextPrice = price;

    UiText* desc = window_builder::label(engine, panel, "TextDesc", "", 36, {0.5f, 1.0f}, {960, 56});
    rectOf(desc->gameObject()).setAnchoredY(-92);
    desc->setColor(kPanelInk);
    desc->setWrap(true);
    window->TextDesc = desc;

    // Has the same place and size as TextDesc and starts transparent: the two share one line, and
    // showHelp and showError raise the alpha of one as they lower the other.
    UiText* error = window_builder::label(engine, panel, "TextError", "", 36, {0.5f, 1.0f}, {960, 56});
    rectOf(error->gameObject()).setAnchoredY(-92);
    error->setColor(Color{255, 154, 138, 255});
    error->setWrap(true);
    error->setAlpha(0);
    window->TextError = error;

    SimpleButton2* cancel = window_builder::button(
        engine, panel, "ButtonCancel", presentation::ButtonColorType::Red, "-", {0.0f, 0.0f}, {420, 104});
    rectOf(cancel->gameObject()).setAnchoredPosition({60, 26});
    cancel->setAndLocalizeText1("edit.cancel");
    SimpleButton2* ok =
        window_builder::button(engine, panel, ui_names::kButtonOk, presentation::ButtonColorType::Green, "-",
                               {1.0f, 0.0f}, {420, 104});
    rectOf(ok->gameObject()).setAnchoredPosition({-60, 26});
    ok->setAndLocalizeText1("edit.ok");
    window->ButtonOk = ok;
    window->ButtonCancel = cancel;
    // The listeners look the action up at each click, so a mode changes what the buttons do just
    // by assigning onOkAction and onCancelAction. With an empty action the click does nothing.
    Handle<MapExtendWindow> h(window);
    ok->addClickListener([h] {
        if (MapExtendWindow* w = h.get(); w && w->onOkAction) w->onOkAction();
    });
    cancel->addClickListener([h] {
        if (MapExtendWindow* w = h.get(); w && w->onCancelAction) w->onCancelAction();
    });
    return window;
}

// --- UI

void MapExtendUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = MapExtendWindow::create(engine, &gameObject());
    onWindowCreated();
    States& states = States::Instance();
    states.RegisterState(std::make_unique<MapExtendState>());
    states.RegisterState(std::make_unique<MapEraseBuildingsState>());
    states.RegisterState(std::make_unique<MapDrawBuildingsState>());
    // The bottom bar's erase button, and its fade picture that the edit modes dim the map with.
    HudHooks::current().eraseMode = [] {
        return static_cast<FSMState*>(States::State<MapEraseBuildingsState>());
    };
    // The bar is looked up at each fade, so this UI may be made before it; until the bar exists,
    // fade() does nothing.
    buildFadeImage = [] {
        SharedBottomUI* bar = SharedBottomUI::instance();
        return bar ? bar->BuildFadeImage.get() : nullptr;
    };
}

void MapExtendUI::fade(float alpha) {
    vh::Image* image = buildFadeImage ? buildFadeImage() : nullptr;
    if (!image) return;
    // The dimming picture must let taps through, since the map it dims is what the player is
    // editing.
    image->setRaycastTarget(false);
    image->gameObject().setActive(true);
    if (Tweens* t = tweens()) {
        // Closing and reopening quickly would otherwise leave two tweens pulling the alpha towards
        // 0 and 1 at once.
        t->killTarget(image);
        t->alphaTo(image, alpha, MapExtendWindow::kFadeSeconds);
    } else {
        image->setAlpha(alpha);
    }
}

namespace {

// Target pixels from the bottom of the screen up to the top edge of the window's panel.
float panelCover(MapExtendWindow& w) {
    GameObject* panel = w.gameObject().findDeep("Panel");
    Canvas* canvas = panel ? panel->getComponentInParent<Canvas>() : nullptr;
    if (!canvas) return 0;
    // Brings the layout up to date, so that the corners read below are the panel's present ones.
    canvas->updateLayout();
    const Camera& camera = canvas->camera();
    // Screen y grows downwards, so the smallest y is the panel's top edge. Starting from the
    // viewport's foot keeps the result from going below 0. With a viewport at y 0 that is 1920
    // high and top corners at 1390, the cover is 1920 - 1390 = 530.
    float top = camera.viewportY() + camera.viewportHeight();
    for (const Vec2& c : rectOf(*panel).worldCorners()) top = std::min(top, canvas->worldToScreen(c).y);
    return camera.viewportY() + camera.viewportHeight() - top;
}

void coverMapBottom(float pixels) {
    if (presentation::StrategicCameraControl* control = presentation::StrategicCameraControl::instance())
        control->setBottomCover(pixels);
}

}  // namespace

void MapExtendUI::Show() {
    // The window is shown first and measured afterwards, so panelCover works on the panel as the
    // player sees it.
    IStateGUIWithWindow<MapExtendWindow>::Show();
    if (MapExtendWindow* w = window.get()) {
        if (SimpleButton2* ok = w->ButtonOk.get()) ok->setAndLocalizeText1("edit.ok");
        if (SimpleButton2* cancel = w->ButtonCancel.get()) cancel->setAndLocalizeText1("edit.cancel");
        // The panel and the bar under it hide the map's lower rows: the camera may go down by that
        // much while the mode is open, so every row can be brought into view and tapped.
        coverMapBottom(panelCover(*w));
    }
    fade(1);
}

void MapExtendUI::Hide() {
    IStateGUIWithWindow<MapExtendWindow>::Hide();
    // Takes back the extra room that Show gave the camera, which would otherwise outlast the mode.
    coverMapBottom(0);
    fade(0);
}

// --- draw mode

EngNotation MapDrawBuildingsState::cost() const {
    // The price of the whole selection: a building that costs 50 with 3 places selected comes to
    // 150. A two-wide building is drawn under its left cell only, so it is paid for once.
    if (!currentBuilding || !draw) return EngNotation::zero;
    return currentBuilding->cost * draw->getSelectedCount();
}

void MapDrawBuildingsState::xOnEntered() {
    MapExtendWindow* w = editWindow(ui);
    MapLogic* logic = Logic();
    // currentBuilding has to be set before the state is entered. Without it, or without a running
    // logic, the mode closes itself before it touches the window or makes a draw.
    if (!currentBuilding || !logic) {
        Log::error("draw mode without a building");
        popThisState();
        return;
    }
    economicEntityListener().AddAnyMoneyListener(this);
    draw = std::make_unique<presentation::MapDraw>();
    draw->onDrawAction = [this](Point p) { onDraw(p); };
    draw->onChangeAction = [this] { updatePrice(); };
    const GBuilding* b = currentBuilding;
    draw->mapPositionAction = [this, b](Point p) -> std::optional<Point> {
        // Makes both halves of a placed wide building stand for one selection: with (4,2)
        // selected, a tap on (5,2) is turned into (4,2). Other taps keep their own cell.
        if (twoWide(*b)) {
            const Point left = p + Point{-1, 0};
            if (draw && draw->isSelected(left)) return left;
        }
        return p;
    };
    if (w) {
        w->showHelp(Localization::Localize("build.help"));
        w->onOkAction = [this] { ok(); };
        w->onCancelAction = [] {
            play("block_deletion");
            States::Pop();
        };
        if (UiText* price = w->TextPrice.get()) price->gameObject().setActive(true);
    }
    draw->enter();
    // The preset cell goes in after enter(), by the same path as a click, so it passes the same
    // tests in onDraw. It is then dropped, or the next entry would place it again.
    if (selectedCell) draw->onCellClick(*selectedCell);
    selectedCell.reset();
}

void MapDrawBuildingsState::xExit() {
    MapDerivedState<MapExtendUI>::xExit();
    // There may be no draw here, as when the entry gave up for want of a building.
    if (draw) draw->exit();
}

void MapDrawBuildingsState::OnAnyMoney(EconomicEntity&, const EngNotation&) {
    // Money can change while the mode is open. The sum stays the same, but whether it can be paid,
    // and so its colour, may not.
    updatePrice();
}

void MapDrawBuildingsState::showSingleError() {
    if (MapExtendWindow* w = editWindow(ui)) {
        const std::string name = Localization::Localize("building." + currentBuilding->id);
        w->showError(Utils::replaceKeyOpt(Localization::Localize("Build.SingleBuilding"), "{}", name));
    }
}

void MapDrawBuildingsState::onDraw(Point p) {
    MapLogic* logic = Logic();
    if (!logic || !currentBuilding || !draw) return;
    const GBuilding& b = *currentBuilding;
    // A cell that cannot take a building is passed over without a message.
    if (!logic->isCellReady4Building(p)) return;
    if (twoWide(b)) {
        const Point right = p + Point{1, 0};
        // A wide building needs its right cell free as well; if it is not, the error effect
        // appears over the pair and nothing is drawn.
        if (!logic->isCellReady4Building(right)) {
            Global* g = Global::instance();
            presentation::ViewServices* s = presentation::ViewServices::current();
            if (g && s) {
                const Vec2 at = cellWorld(p, 2, 1);
                s->engine().templates().instantiateAt(s->engine().scene(), g->CellBuildErrorPrefab,
                                                      {at.x, at.y, 0});
            }
            return;
        }
        // Keeps two wide buildings from overlapping: with (5,2) selected, one at (4,2) would also
        // need (5,2). An overlap from the other side does not get here, because mapPositionAction
        // turns that tap into the selected left cell.
        if (draw->isSelected(right)) return;
    }
    // One refiller per station. Those already built and those selected in this visit both count,
    // since the logic does not learn of the selected ones until OK.
    if (b.type == BuildingType::Refiller) {
        const GStation* station = logic->GetStationIdAtPosition(p);
        bool taken = logic->PlayerHasRefillerAt(station);
        for (Point q : draw->getSelected()) taken = taken || logic->GetStationIdAtPosition(q) == station;
        if (taken) {
            showSingleError();
            return;
        }
    }
    // Engineers are allowed once in all, not once per station, so a single selected place or an
    // existing building refuses the next.
    if (b.type == BuildingType::Engineers && (draw->getSelectedCount() > 0 || logic->HasEngineers())) {
        showSingleError();
        return;
    }
    const bool two = twoWide(b);
    draw->draw(p, cellWorld(p, two ? 2 : 1, 1),
               globalSprite(two ? &Global::Build2Sprite : &Global::BuildSprite));
}

void MapDrawBuildingsState::updatePrice() {
    MapExtendWindow* w = editWindow(ui);
    MapLogic* logic = Logic();
    if (!w || !logic) return;
    const EngNotation c = cost();
    // A sum equal to the balance is enough: with 100 in hand, two places at 50 show in the white
    // look and three in the red one.
    w->setPrice(Utils::createTMPSprite(art::textSprite("money")) + c.ToString(),
                logic->GetPlayerMoney() >= c);
}

void MapDrawBuildingsState::ok() {
    MapLogic* logic = Logic();
    if (!logic || !draw || !currentBuilding) return;
    const std::vector<Point> cells = draw->getSelected();
    // OK with nothing selected leaves the mode open.
    if (cells.empty()) {
        Log::info("empty markers list for building");
        return;
    }
    for (Point p : cells) Log::infoF("create building at{0} - {1}", p.ToString(), currentBuilding->id);
    // The same comparison as in updatePrice, made again at the moment of building. When it fails,
    // the mode and its selection stay, so the player can take places off and press OK again.
    if (logic->GetPlayerMoney() < cost()) {
        play("not_money");
        return;
    }
    play("building_construction");
    logic->PlayerBuild(*currentBuilding, cells);
    States::Pop();
}

// --- extend mode

void MapExtendState::OnEntered() {
    MapDerivedState<MapExtendUI>::OnEntered();
    initialized = true;
    MapExtendWindow* w = editWindow(ui);
    MapLogic* logic = Logic();
    presentation::MapView* view = presentation::MapView::instance;
    if (w) {
        w->onOkAction = [this] { ok(); };
        w->onCancelAction = [] { States::Pop(); };
        if (UiText* d = w->TextDesc.get()) d->setText(Localization::Localize("extend.help"));
        if (UiText* price = w->TextPrice.get()) price->gameObject().setActive(true);
    }
    draw = std::make_unique<presentation::MapDraw>();
    // The registered state object is used again on the next visit, so the last visit's cells have
    // to go before new ones are gathered.
    extCells.clear();
    disabled.clear();
    if (!logic) return;

    GameContext& game = screens_detail::levelContexts().game();
    std::vector<GameEntity*> existing;
    for (ecs::Entity* raw : game.GetGroup(GameMatcher::Position())) {
        auto* e = static_cast<GameEntity*>(raw);
        // Cells that are not opened yet count as existing too: they are not offered for sale, and
        // their neighbours are gathered like those of open cells.
        if (e->hasCell() || e->isCellNotOpened()) existing.push_back(e);
    }
    // Puts the eight neighbours of each existing cell into extCells under that cell's station.
    // Existing cells that touch one another land in the map too, and where neighbourhoods overlap
    // the last one written gives the station.
    for (GameEntity* e : existing) {
        for (Point d : Point::directions8) extCells[e->position().value + d] = e->position().station;
    }
    for (const auto& [k, station] : std::map<Point, const GStation*, PointLess>(extCells)) {
        if (disabled.contains(k)) continue;
        // Offered only next to a bought area, on a free place, and not between two areas.
        bool refused = !view || !view->isReadyForNewCell(k) || !logic->IsStationBought(station);
        // Keeps areas apart. With station A at (0,0) and B at (3,0), (1,0) belongs to A and its
        // neighbour (2,0) to B, so both are refused. With B at (4,0) instead, (2,0) is in neither
        // ring and (1,0) passes this test.
        for (Point d : Point::directions8) {
            if (refused) break;
            const auto it = extCells.find(k + d);
            refused = it != extCells.end() && it->second != station;
        }
        if (refused) disabled.insert(k);
    }
    // Existing cells are removed only now, because the loop above also compares stations with
    // them. From here on, extCells without disabled is what the player may choose.
    for (GameEntity* e : existing) extCells.erase(e->position().value);

    if (view) {
        const Sprite* candidate = globalSprite(&Global::MapExtend);
        for (const auto& entry : extCells) {
            if (disabled.contains(entry.first)) continue;
            presentation::BuildingMarker* marker = view->poolBuildingMarkers.GetActive();
            // A cell that gets no marker from the pool lacks only its picture; it can still be
            // chosen, because mapPositionAction looks at extCells and disabled.
            if (!marker) continue;
            marker->Init(candidate);
            if (SpriteRenderer* r = marker->sprite) {
                // Size, alpha and order are set on each use, as a marker from the pool may still
                // carry those of its last one.
                r->setSize({presentation::style::kCellWidth, presentation::style::kCellHeight});
                r->setAlpha(1);
                r->setSortingOrder(-1);
            }
            const Vec2 at = cellWorld(entry.first);
            marker->gameObject().setPosition({at.x, at.y, 0});
            createdMarkers.emplace_back(marker);
        }
    }
    draw->onDrawAction = [this](Point p) {
        if (draw) draw->draw(p, cellWorld(p), globalSprite(&Global::MapExtendSelected));
    };
    draw->mapPositionAction = [this](Point p) -> std::optional<Point> {
        // This test alone keeps refused and existing cells out of the selection; onDrawAction
        // draws whatever cell it is given.
        if (disabled.contains(p) || !extCells.contains(p)) return std::nullopt;
        return p;
    };
    draw->onChangeAction = [this] { updatePrice(); };
    draw->enter();
    if (w) w->showHelp(Localization::Localize("extend.help"));
}

void MapExtendState::updatePrice() {
    MapExtendWindow* w = editWindow(ui);
    if (!w || !draw) return;
    GameContext& game = screens_detail::levelContexts().game();
    // A level without the plates component counts as having none.
    const int plates = game.hasPlates() ? game.plates().value : 0;
    const int selected = draw->getSelectedCount();
    // Reads as selected/owned: 3 cells with 2 plates show 3/2 in the red look, while 2/2 is still
    // enough.
    w->setPrice(Utils::createTMPSprite(art::textSprite("plate")) + std::to_string(selected) + "/" +
                    std::to_string(plates),
                plates >= selected);
}

void MapExtendState::ok() {
    MapLogic* logic = Logic();
    if (!logic || !draw) return;
    GameContext& game = screens_detail::levelContexts().game();
    const int plates = game.hasPlates() ? game.plates().value : 0;
    // Too few plates leave the mode open with its selection kept; the red price is the only sign.
    if (plates < draw->getSelectedCount()) return;
    logic->PlayerExtendMap(draw->getSelected());
    States::Pop();
}

void MapExtendState::returnMarkers() {
    presentation::MapView* view = presentation::MapView::instance;
    for (const Handle<presentation::BuildingMarker>& h : createdMarkers) {
        // A marker may have been destroyed since, or the map view may be gone. The list is cleared
        // in either case, so no marker goes back to the pool twice.
        if (presentation::BuildingMarker* m = h.get(); m && view) view->poolBuildingMarkers.Put(m);
    }
    createdMarkers.clear();
}

void MapExtendState::xExit() {
    if (MapExtendWindow* w = editWindow(ui)) {
        w->onOkAction = nullptr;
        w->onCancelAction = nullptr;
    }
    MapDerivedState<MapExtendUI>::xExit();
    if (draw) draw->exit();
    returnMarkers();
}

// --- erase mode

void MapEraseBuildingsState::xOnEntered() {
    MapExtendWindow* w = editWindow(ui);
    draw = std::make_unique<presentation::MapDraw>();
    // Follows the building link of whatever stands on the tapped cell to the building's own
    // position, so each cell linked to a building selects that same building. A cell without a
    // link gives nullopt and selects nothing.
    draw->mapPositionAction = [](Point p) -> std::optional<Point> {
        if (!screens_detail::hasLevelContexts()) return std::nullopt;
        GameContext& game = screens_detail::levelContexts().game();
        for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
            if (!e->hasBuildingLink()) continue;
            GameEntity* building = e->buildingLink().value.get();
            if (building && building->hasPosition()) return building->position().value;
        }
        return std::nullopt;
    };
    draw->onDrawAction = [this](Point p) { onDraw(p); };
    if (w) {
        // Erasing shows no price. The window is shared, so the two paid modes switch this label on
        // again when they are entered.
        if (UiText* price = w->TextPrice.get()) price->gameObject().setActive(false);
        w->showHelp(Localization::Localize("erase.help"));
        w->onOkAction = [this] {
            MapLogic* logic = Logic();
            // The selection is passed on before the pop, because leaving the state ends the draw
            // that holds it.
            if (logic && draw) logic->PlayerErase(draw->getSelected());
            States::Pop();
        };
        w->onCancelAction = [] { States::Pop(); };
    }
    draw->enter();
}

void MapEraseBuildingsState::onDraw(Point p) {
    if (!draw || !screens_detail::hasLevelContexts()) return;
    GameContext& game = screens_detail::levelContexts().game();
    std::vector<GameEntity*> found;
    for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
        if (e->hasBuilding()) found.push_back(e);
    }
    if (found.empty()) return;
    // More than one building on a cell is logged with the id of each, and the first one found then
    // decides the marker.
    if (found.size() > 1) {
        Log::errorF("multiple buildings at {0}", p.ToString());
        for (GameEntity* e : found) Log::error(e->building().data ? e->building().data->id : "?");
    }
    const GBuilding* b = found.front()->building().data;
    // p is already the building's own position, so the wide marker covers it and the cell to its
    // right.
    if (b && twoWide(*b)) {
        draw->draw(p, cellWorld(p, 2, 1), globalSprite(&Global::Erase2Sprite));
    } else {
        draw->draw(p, cellWorld(p), globalSprite(&Global::EraseSprite));
    }
}

void MapEraseBuildingsState::xExit() {
    MapDerivedState<MapExtendUI>::xExit();
    if (draw) draw->exit();
}

}  // namespace vh
