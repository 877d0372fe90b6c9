/*
 * Opens, fills and closes the popups for a tapped rock and a tapped weed, and turns their button
 * presses into removal commands for MapLogic. Each UI's onCreate builds the window, registers the
 * state and installs a map hook; the hook leads to open, which stores the target in the state
 * before pushing it. Entering checks the target, hands setUp to the window's init and fills the
 * texts in the current language. From then on the window's update action runs follow, which keeps
 * the popup by its cell or closes it, while ticks (rock) or a listener (weed) refresh the numbers.
 */
#include "screens/obstacle_popups.h"

#include <algorithm>
#include <string>

#include "data/localization.h"
#include "data/records.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/view_services.h"
#include "screens/map_hooks.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/systems/store_system.h"
#include "values/cell_position_utils.h"
#include "values/plural.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kLightInk{238, 240, 246, 255};
// The obstacle popup puts three of these at x = -300, 0 and 300, so a width of 280 leaves 20 units
// between neighbours.
constexpr Vec2 kRowButton{280, 130};
// Measured up from the panel's bottom edge, the same in both popups.
constexpr float kCarouselBottom = 330;
constexpr float kAdIconSize = 76;
// The word under each button that says what it does.
constexpr float kCaptionSize = 38;
constexpr float kCaptionGap = 4;

// The world point a popup of that cell points at.
Vec3 cellPoint(const GameEntity& e) {
    // An entity without a position gives the origin, since reading the missing component is not an
    // option here.
    return e.hasPosition() ? CellPositionUtils::Point2Vector(e.position().value) : Vec3{};
}

// States::exists() has to come first: Instance() is asked only when there is a state machine.
bool isCurrent(const FSMState* state) {
    return States::exists() && States::Instance().currentState() == state;
}

// A caption under the button placed at top (its top edge) and x, as wide as width.
UiText* captionUnder(Engine& engine, GameObject* panel, const char* name, float x, float top, float height,
                     float width) {
    // The text starts empty and is filled on entry by setCaption. The box is a little taller than
    // the font, 38 * 1.3 = 49.4 units, to leave room for letters that reach below the line.
    UiText* t = window_builder::label(engine, panel, name, "", kCaptionSize, {0.5f, 1.0f},
                                      {width, kCaptionSize * 1.3f});
    // y runs downwards as negative numbers from the panel's top. For the obstacle row that is -290
    // - 130 - 4 = -424, just under the button's lower edge.
    rectOf(t->gameObject()).setAnchoredPosition({x, top - height - kCaptionGap});
    t->setColor(kLightInk);
    return t;
}

// Called on every successful entry rather than when the window is built, so a language changed in
// between shows the next time the popup opens. An empty handle is passed over.
void setCaption(Handle<UiText>& caption, std::string_view key) {
    if (UiText* t = caption.get()) t->setText(Localization::Localize(key));
}

// Anchors the carousel to the middle of the panel's bottom edge, so its offset counts from there
// and does not depend on the panel's height, which differs between the two popups.
CarouselStore* carouselAtBottom(Engine& engine, GameObject* panel) {
    CarouselStore* store = store_builder::carousel(engine, panel, "Store");
    RectTransform& r = rectOf(store->gameObject());
    r.setAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    r.setAnchoredPosition({0, kCarouselBottom});
    return store;
}

}  // namespace

std::vector<const GStore*> carouselItems(std::string_view type, std::initializer_list<std::string_view> ids,
                                         const GStore* except) {
    // One pass over the store rows, so a row that matches both by type and by id is still listed
    // once. The pointers are those GStore hands out; nothing is copied.
    std::vector<const GStore*> out;
    for (const GStore* s : GStore::items()) {
        // Compared by address, so except has to be a pointer got from GStore itself; null leaves
        // nothing out.
        if (s == except) continue;
        const bool named = std::find(ids.begin(), ids.end(), std::string_view(s->id)) != ids.end();
        if (s->type == type || named) out.push_back(s);
    }
    // The sort must be stable to keep design order among equal prices: rows priced 30, 10, 30 come
    // out as 10, then the first 30, then the second.
    std::stable_sort(out.begin(), out.end(),
                     [](const GStore* a, const GStore* b) { return a->goldPrice < b->goldPrice; });
    return out;
}

// --- the obstacle popup

void ObstaclesPopupState::open(Point cell) {
    // Only the cell's position is kept here; the entity is looked up on entry. Without a
    // registered state the tap does nothing.
    ObstaclesPopupState* state = States::State<ObstaclesPopupState>();
    if (!state) return;
    state->position = cell;
    States::Instance().Push(state);
}

// Null while there is no UI or its window is gone, so callers test the result before using it.
ObstaclesPopupWindow* ObstaclesPopupState::window() const {
    return ui ? ui->window.get() : nullptr;
}

// The checks come before anything is registered or written, so an entry that fails adds no
// listener and leaves the window's texts alone.
void ObstaclesPopupState::xOnEntered() {
    Log::infoF("ObstaclesPopupState onEnter {0}", position);
    MapLogic* logic = Logic();
    GameEntity* cell = logic ? logic->GetCell(position) : nullptr;
    ObstaclesPopupWindow* w = window();
    // A cell without a rock (or a tap the simulation no longer knows) has nothing to show.
    if (!cell || !cell->hasObstacle() || !w) {
        Log::error(!w ? "ObstaclesPopupState without its window" : "!obstacleEntity.hasObstacle");
        // Dropped before the pop so that a rock from an earlier opening cannot be taken for this
        // one; xTick returns at once on an empty reference.
        obstacleEntity = {};
        popThisState();
        return;
    }
    obstacleEntity = GameEntityRef(*cell);
    // setUp only adds click listeners and never removes one, so it belongs in this callback and
    // not in the code that runs on each entry: added twice, a listener would send its command
    // twice for one press.
    w->init(this, [this, w] { setUp(*w); });
    w->dialog->TextTitle->setText(Localization::Localize("obstaclepopup.title"));
    setCaption(w->CaptionUseTools, "obstaclepopup.use_tool");
    setCaption(w->CaptionAd, "popup.watch_video");
    setCaption(w->CaptionSendWorker, "obstaclepopup.engineers");
    gameEntityListener().AddAnyDestroyedObstacleListener(this);
    // Values that no real reading takes, so the updates below write every text anew, also after a
    // language change. shownWork_ gets -2 because -1 already has a meaning there: the engineer
    // count is on the button.
    shownTools_ = shownHp_ = shownTotalHp_ = shownFree_ = shownMax_ = -1;
    shownWork_ = -2;
    updateToolsButton();
    updateObstacleState();
    updateWorkers();
    if (RectTransform* panel = w->Panel.get()) _moveCamera.init(*panel);
    // Runs follow once right away, so the popup is directed at its cell on entry and not only at
    // the window's next update.
    if (w->updateAction) w->updateAction();
}

void ObstaclesPopupState::setUp(ObstaclesPopupWindow& w) {
    if (SimpleButton2* b = w.ButtonUseTools.get()) {
        // The rock is resolved again at each press, because it may have been broken since the
        // popup opened; a press without a rock or without the map logic does nothing.
        b->addClickListener([this] {
            MapLogic* logic = Logic();
            if (GameEntity* e = obstacleEntity.get(); e && logic)
                logic->PlayerRemoveObstacle(*e, RemoveObstacleType::Paid);
        });
    }
    if (AdButton* ad = w.ButtonAd.get()) {
        ad->init(Ads::REMOVE_OBSTACLE_AD);
        if (SimpleButton2* b = ad->getButton()) {
            b->addClickListener([this] {
                MapLogic* logic = Logic();
                GameEntity* e = obstacleEntity.get();
                if (!e || !logic) return;
                if (!Ads::IsRewardedReady(Ads::REMOVE_OBSTACLE_AD)) {
                    Log::warning("no rewarded advertisement ready to remove the obstacle");
                    return;
                }
                // The command is made before the video starts, so it is already waiting whenever
                // the result arrives. The readiness test above must stay ahead of both.
                logic->PlayerRemoveObstacleAd(*e, Ads::REMOVE_OBSTACLE_AD);
                Ads::showRewarded(Ads::REMOVE_OBSTACLE_AD);
            });
        }
    }
    if (SimpleButton2* b = w.ButtonSendWorker.get()) {
        b->addClickListener([this] {
            MapLogic* logic = Logic();
            if (GameEntity* e = obstacleEntity.get(); e && logic)
                logic->PlayerRemoveObstacle(*e, RemoveObstacleType::Worker);
        });
    }
    // follow reads the state's current rock each time, so this one action serves every later
    // opening.
    w.updateAction = [this] { follow(); };
    // The offer for the moment the tools run out; updateToolsButton decides when it is seen. The
    // carousel below takes every row of the tools type and adds the RemoveAllJunk row by its id,
    // whatever type that row has.
    if (StoreButton* buy = w.ButtonBuyTools.get()) buy->init(StoreItemIDS::Tools3);
    if (CarouselStore* store = w.Store.get())
        store->init(carouselItems(StoreItemTypes::Tools, {StoreItemIDS::RemoveAllJunk}));
}

void ObstaclesPopupState::follow() {
    GameEntity* e = obstacleEntity.get();
    // Covers every way the rock can go, and repeats the listener's check: if the rock breaks while
    // a store lies on top, the listener closes nothing, and this test does it once the popup is
    // current again.
    if (!e || !e->hasObstacle()) {
        closeIfCurrent();
        return;
    }
    _moveCamera.update2(cellPoint(*e));
}

void ObstaclesPopupState::closeIfCurrent() {
    // Popping is limited to the moment this popup is the current screen, so a screen opened over
    // it is not disturbed.
    if (isCurrent(this)) popThisState();
}

void ObstaclesPopupState::xExit() {
    // Let go before the base class finishes the exit, so a tick after it finds no rock and stops
    // early.
    obstacleEntity = {};
    MapDerivedState<ObstaclesPopupUI>::xExit();
}

void ObstaclesPopupState::xTick() {
    // The counts, hit points and timer are polled here; the shown values keep an unchanged reading
    // from rewriting its text.
    if (!obstacleEntity.get()) return;
    updateToolsButton();
    updateWorkers();
    updateObstacleState();
}

void ObstaclesPopupState::OnAnyDestroyedObstacle(GameEntity& entity, int32_t) {
    // The event arrives for any destroyed obstacle on the map, so it is matched by address with
    // the rock on show.
    if (&entity == obstacleEntity.get()) closeIfCurrent();
}

void ObstaclesPopupState::updateToolsButton() {
    ObstaclesPopupWindow* w = window();
    MapLogic* logic = Logic();
    if (!w || !logic) return;
    GameContext& game = logic->getGameContext();
    // A game without the tools component counts as having no tools, which brings up the offer.
    const int n = game.hasTools() ? game.tools().value : 0;
    if (SimpleButton2* b = w->ButtonUseTools.get()) {
        if (n != shownTools_)
            b->setText1(Utils::createTMPSprite(art::textSprite("tool")) + " " + std::to_string(n));
        // The tool button and the tool offer share one place, and the count picks between them:
        // with 3 tools the button shows the icon and 3, with 0 it is hidden and the offer appears
        // if its store row exists.
        b->SetEnabled1(n > 0);
        b->gameObject().setActive(n != 0);
    }
    // A missing tool offer stays hidden (it said so once when it was set up).
    if (StoreButton* buy = w->ButtonBuyTools.get()) buy->gameObject().setActive(n == 0 && buy->getData());
    shownTools_ = n;
}

void ObstaclesPopupState::updateObstacleState() {
    GameEntity* e = obstacleEntity.get();
    ObstaclesPopupWindow* w = window();
    if (!e || !w) return;
    if (!e->hasObstacle()) {
        Log::error("!obstacleEntity.hasObstacle");
        return;
    }
    const ObstacleComponent& o = e->obstacle();
    // Both numbers are compared, as either may change alone; only then is the sentence put
    // together again from its localized pattern, {hp} first and {total} in the result.
    if (o.hp == shownHp_ && o.totalHp == shownTotalHp_) return;
    shownHp_ = o.hp;
    shownTotalHp_ = o.totalHp;
    if (UiText* t = w->TextObstacleState.get()) {
        std::string text =
            Utils::replaceKey(Localization::Localize("obstaclepopup.hp"), "{hp}", std::to_string(o.hp));
        t->setText(Utils::replaceKey(text, "{total}", std::to_string(o.totalHp)));
    }
}

// The engineer button has two faces: the time left while the rock has a timer, otherwise free and
// total engineers. shownWork_ remembers which one is up, a number of seconds or -1 for the count.
void ObstaclesPopupState::updateWorkers() {
    GameEntity* e = obstacleEntity.get();
    ObstaclesPopupWindow* w = window();
    MapLogic* logic = Logic();
    SimpleButton2* b = w ? w->ButtonSendWorker.get() : nullptr;
    if (!e || !b || !logic) return;
    // Enabled first and switched off again below while a timer runs, so the button recovers by
    // itself once the timer is gone.
    b->SetEnabled1(true);
    if (e->hasTimer()) {
        b->SetEnabled1(false);
        // Without the entity service the time reads as 0. A negative rest is raised to 0 for the
        // comparison, so the whole seconds cannot be mistaken for the markers -1 and -2.
        const double left = EntityService::instance ? EntityService::instance->getTimerLeftSeconds(*e, 0) : 0;
        // The clock text shows whole seconds: it is written again only when one has passed.
        const long whole = static_cast<long>(std::max(0.0, left));
        // From 12.9 to 12.1 seconds left the whole part stays 12 and nothing is written; at 11.9
        // it becomes 11 and the text changes.
        if (whole != shownWork_) b->setText1(Utils::formatLeftTime(static_cast<float>(left)));
        shownWork_ = whole;
        // The clock has replaced the count on the button, so the remembered count no longer holds
        // and must be written again afterwards.
        shownFree_ = shownMax_ = -1;
        return;
    }
    const int f = logic->GetFreeEngineers();
    const int m = logic->GetMaxEngineers();
    // With no engineer free the button is held back through SetEnabled2, apart from the timer's
    // SetEnabled1.
    b->SetEnabled2(f != 0);
    // The last condition brings the count back after a clock even if the numbers are as before.
    // One free engineer of three reads 1/3 after the icon.
    if (f != shownFree_ || m != shownMax_ || shownWork_ != -1)
        b->setText1(Utils::createTMPSprite(art::textSprite("worker")) + " " + std::to_string(f) + "/" +
                    std::to_string(m));
    shownFree_ = f;
    shownMax_ = m;
    shownWork_ = -1;
}

// Builds the widgets with empty or placeholder texts; xOnEntered and the update methods fill them.
// Offsets count down from the panel's top edge.
ObstaclesPopupWindow* ObstaclesPopupWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{960, 1120};
    window_builder::DialogParts parts = window_builder::pointedPopup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<ObstaclesPopupWindow>();
    w->dialog = parts.dialog;
    w->Panel = &rectOf(*parts.panel);

    UiText* state =
        window_builder::label(engine, parts.panel, "TextObstacleState", "", 60, {0.5f, 1.0f}, {600, 90});
    rectOf(state->gameObject()).setAnchoredY(-196);
    state->setColor(kLightInk);
    w->TextObstacleState = state;

    using presentation::ButtonColorType;
    const float rowY = -290;
    const float captionWidth = 296;
    SimpleButton2* use = window_builder::button(engine, parts.panel, ui_names::kButtonUseTools,
                                                ButtonColorType::Green, "-", {0.5f, 1.0f}, kRowButton);
    rectOf(use->gameObject()).setAnchoredPosition({-300, rowY});
    w->ButtonUseTools = use;
    // The captions are children of the panel, not of the buttons, so this one stays in place when
    // the tool button gives way to the offer. A width of 296 at a spacing of 300 keeps
    // neighbouring captions apart.
    w->CaptionUseTools =
        captionUnder(engine, parts.panel, "CaptionUseTools", -300, rowY, kRowButton.y, captionWidth);
    w->CaptionAd = captionUnder(engine, parts.panel, "CaptionAd", 0, rowY, kRowButton.y, captionWidth);
    w->CaptionSendWorker =
        captionUnder(engine, parts.panel, "CaptionSendWorker", 300, rowY, kRowButton.y, captionWidth);

    // Same position and size as the tool button on purpose; updateToolsButton never shows both
    // together.
    StoreButton* buy =
        store_builder::priceButton(engine, parts.panel, "ButtonBuyTools", {0.5f, 1.0f}, kRowButton);
    rectOf(buy->gameObject()).setAnchoredPosition({-300, rowY});
    w->ButtonBuyTools = buy;

    SimpleButton2* ad =
        window_builder::button(engine, parts.panel, "ButtonAd", ButtonColorType::Blue,
                               Utils::createTMPSprite(art::textSprite("ad")), {0.5f, 1.0f}, kRowButton);
    rectOf(ad->gameObject()).setAnchoredPosition({0, rowY});
    // AdButton sits on the same object as the plain button, which setUp then reaches through
    // getButton().
    w->ButtonAd = ad->gameObject().addComponent<AdButton>();
    ad->Text[0]->setFontSize(kAdIconSize);

    SimpleButton2* send = window_builder::button(engine, parts.panel, "ButtonSendWorker",
                                                 ButtonColorType::Purple, "-", {0.5f, 1.0f}, kRowButton);
    rectOf(send->gameObject()).setAnchoredPosition({300, rowY});
    w->ButtonSendWorker = send;

    w->Store = carouselAtBottom(engine, parts.panel);
    window_builder::carouselBesideInLandscape(parts, rectOf(w->Store->gameObject()));
    return w;
}

void ObstaclesPopupUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = ObstaclesPopupWindow::create(engine, &gameObject());
    onWindowCreated();
    // Registered after the window exists, since open finds the state through States and entering
    // it needs the window.
    States::Instance().RegisterState(std::make_unique<ObstaclesPopupState>(engine));
    map_hooks::openObstaclePopup = [](GameEntity& cell) {
        // The popup is opened by position, so a cell that has none is refused with an error line.
        if (!cell.hasPosition()) {
            Log::error("obstacle popup for a cell without a position");
            return;
        }
        ObstaclesPopupState::open(cell.position().value);
    };
}

// --- the weed popup

void WeedPopupState::open(GameEntity& weed) {
    WeedPopupState* state = States::State<WeedPopupState>();
    if (!state) return;
    // Unlike the rock, the weed is handed over as an entity, so no lookup by cell is needed on
    // entry.
    state->weedEntity = GameEntityRef(weed);
    States::Instance().Push(state);
}

WeedPopupWindow* WeedPopupState::window() const {
    return ui ? ui->window.get() : nullptr;
}

GameEntity* WeedPopupState::liveWeed() const {
    GameEntity* e = weedEntity.get();
    // Three things must hold: the reference still resolves, the entity still carries a weed, and
    // it is not marked as removed. Every use of the weed in this state goes through this test.
    return e && e->hasWeed() && !e->isRemoved() ? e : nullptr;
}

void WeedPopupState::xOnEntered() {
    WeedPopupWindow* w = window();
    if (!liveWeed() || !w) {
        Log::error(!w ? "WeedPopupState without its window" : "!weedEntity.hasWeed");
        weedEntity = {};
        popThisState();
        return;
    }
    w->init(this, [this, w] { setUp(*w); });
    w->dialog->TextTitle->setText(Localization::Localize("weedpopup.title"));
    setCaption(w->CaptionUseTools, "weedpopup.use_tool");
    setCaption(w->CaptionAd, "popup.watch_video");
    // This state has no tick of its own, so a changed number of weed tools reaches the button
    // through this listener.
    gameEntityListener().AddAnyWeedToolsListener(this);
    updateToolsButton();
    if (RectTransform* panel = w->Panel.get()) _moveCamera.init(*panel);
    if (w->updateAction) w->updateAction();
}

void WeedPopupState::setUp(WeedPopupWindow& w) {
    if (SimpleButton2* b = w.ButtonUseTools.get()) {
        b->addClickListener([this] {
            MapLogic* logic = Logic();
            // Asks for the live weed at the time of the press, so a weed removed meanwhile gets no
            // command.
            if (GameEntity* e = liveWeed(); e && logic) logic->playerRemoveWeed(*e, RemoveObstacleType::Paid);
        });
    }
    if (AdButton* ad = w.ButtonAd.get()) {
        ad->init(Ads::REMOVE_WEED_AD);
        if (SimpleButton2* b = ad->getButton()) {
            b->addClickListener([this] {
                MapLogic* logic = Logic();
                GameEntity* e = liveWeed();
                if (!e || !logic) return;
                if (!Ads::IsRewardedReady(Ads::REMOVE_WEED_AD)) {
                    Log::warning("no rewarded advertisement ready to remove the weed");
                    return;
                }
                // As with the rock, the command is put in place first and the video starts second,
                // and neither happens unless an advertisement is ready.
                logic->PlayerRemoveWeedAds(*e, Ads::REMOVE_WEED_AD);
                Ads::showRewarded(Ads::REMOVE_WEED_AD);
            });
        }
    }
    w.updateAction = [this] { follow(); };
    // All rows of the chainsaw type, and the pesticides row by its id, cheapest first.
    if (CarouselStore* store = w.Store.get())
        store->init(carouselItems(StoreItemTypes::Chainsaw, {StoreItemIDS::Pesticides}));
}

void WeedPopupState::follow() {
    GameEntity* e = liveWeed();
    if (!e) {
        // Only this popup closes: a store opened over it stays open, and this one goes when the
        // player is back.
        if (isCurrent(this)) popThisState();
        return;
    }
    _moveCamera.update2(cellPoint(*e));
}

void WeedPopupState::xExit() {
    weedEntity = {};
    MapDerivedState<WeedPopupUI>::xExit();
}

void WeedPopupState::OnAnyWeedTools(GameEntity&, int32_t) {
    // The event's arguments are left aside; the count is read from MapLogic, the same source as on
    // entry.
    updateToolsButton();
}

void WeedPopupState::updateToolsButton() {
    WeedPopupWindow* w = window();
    MapLogic* logic = Logic();
    SimpleButton2* b = w ? w->ButtonUseTools.get() : nullptr;
    if (!b || !logic) return;
    const int n = logic->getWeedTools();
    // Written without comparing to an earlier value, since this runs only on entry and when the
    // number of tools changes. At 0 the button stays visible but disabled.
    b->setText1(fillCount(Localization::Localize("weedpopup.remove"), "{count}", n));
    b->SetEnabled1(n > 0);
}

WeedPopupWindow* WeedPopupWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{960, 1040};
    window_builder::DialogParts parts = window_builder::pointedPopup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<WeedPopupWindow>();
    w->dialog = parts.dialog;
    w->Panel = &rectOf(*parts.panel);

    using presentation::ButtonColorType;
    // Two buttons here instead of three, so they are wider: 420 units at x = -225 and 225 leave 30
    // between them. The captions take the same width.
    const Vec2 size{420, 130};
    const float rowY = -215;
    SimpleButton2* use = window_builder::button(engine, parts.panel, ui_names::kButtonUseTools,
                                                ButtonColorType::Green, "-", {0.5f, 1.0f}, size);
    rectOf(use->gameObject()).setAnchoredPosition({-225, rowY});
    w->ButtonUseTools = use;
    w->CaptionUseTools = captionUnder(engine, parts.panel, "CaptionUseTools", -225, rowY, size.y, size.x);
    w->CaptionAd = captionUnder(engine, parts.panel, "CaptionAd", 225, rowY, size.y, size.x);

    SimpleButton2* ad =
        window_builder::button(engine, parts.panel, "ButtonAd", ButtonColorType::Blue,
                               Utils::createTMPSprite(art::textSprite("ad")), {0.5f, 1.0f}, size);
    rectOf(ad->gameObject()).setAnchoredPosition({225, rowY});
    w->ButtonAd = ad->gameObject().addComponent<AdButton>();
    ad->Text[0]->setFontSize(kAdIconSize);

    w->Store = carouselAtBottom(engine, parts.panel);
    window_builder::carouselBesideInLandscape(parts, rectOf(w->Store->gameObject()));
    return w;
}

void WeedPopupUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = WeedPopupWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<WeedPopupState>(engine));
    // The entity goes straight to open; one without a position would be shown at the origin by
    // cellPoint.
    map_hooks::openWeedPopup = [](GameEntity& weed) { WeedPopupState::open(weed); };
}

}  // namespace vh
