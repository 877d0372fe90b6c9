/*
 * Runs four popups over the map: hiring a driver, buying upgrade levels, the warning about
 * overflowing energy, and the ascension. Each UI's onCreate builds its window and registers its
 * state; the last three also install a hook for other code, while the driver popup is tied to the
 * map view by bindMapView. Entering a state checks what it needs, and on failure logs an error and
 * pops; otherwise it hands any wiring to the window's init and then fills the texts, so they
 * follow the current language. The driver popup is refreshed by the window's update, the energy
 * warning by its tick.
 */
#include "screens/offer_popups.h"

#include <cmath>
#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/records.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/map_view.h"
#include "presentation/npc.h"
#include "presentation/view_services.h"
#include "screens/bus_hooks.h"
#include "screens/hud_hooks.h"
#include "screens/obstacle_popups.h"
#include "screens/states.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/systems/store_system.h"
#include "values/plural.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kLightInk{238, 240, 246, 255};

// Places the image by its top edge, y units from the panel's top (negative is down), and asks for
// the sprite at the same size cut to whole units.
vh::Image* picture(Engine& engine, GameObject* panel, const char* name, const char* sprite, Vec2 size,
                   float y) {
    GameObject* o = engine.scene().create(name, panel);
    rectOf(*o).place({0.5f, 1.0f}, size, {0, y});
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    img->setSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y));
    return img;
}

// The title in the language of the moment.
void titleOf(BaseWindow& w, std::string_view key) {
    if (BaseDialog* d = w.dialog.get())
        if (UiText* t = d->TextTitle.get()) t->setText(Localization::Localize(key));
}

// Wrapped text in a fixed box, placed like picture by its top edge; it starts empty and is filled
// later by the state.
UiText* body(Engine& engine, GameObject* panel, const char* name, float fontSize, Vec2 size, float y) {
    UiText* t = window_builder::label(engine, panel, name, "", fontSize, {0.5f, 1.0f}, size);
    rectOf(t->gameObject()).setAnchoredY(y);
    t->setWrap(true);
    t->setColor(kLightInk);
    return t;
}

// A store button of a row the popup names, with the advertisement's second line when the row is
// paid by one; hidden (with one error line) when the design data lacks the row.
bool initOffer(StoreButton* button, std::string_view id) {
    // True means the button exists and has its store row, so a caller may read getData() after it
    // without a further test.
    if (!button) return false;
    button->init(id);
    if (!button->getData()) return false;
    // The second line is also cleared for a row that is not paid by an advertisement, so no
    // earlier text stays on the button.
    button->setAdditionalText(button->isAdButton() ? Localization::Localize("store.WatchAD") : "");
    return true;
}

}  // namespace

// --- the driver popup

void DriverPopupState::open(presentation::Npc& driver) {
    DriverPopupState* state = States::State<DriverPopupState>();
    if (!state) return;
    // Keeps the driver's game object, not the Npc; follow asks the handle each time and copes with
    // an object that has gone.
    state->npc = &driver.gameObject();
    States::Instance().Push(state);
}

void DriverPopupState::bindMapView(presentation::MapViewScreens& screens) {
    // Answers false both when there is no state machine and when another state, or none, is
    // current: the cast gives null in each of these cases.
    screens.isDriverPopupCurrent = [] {
        return States::exists() &&
               dynamic_cast<DriverPopupState*>(States::Instance().currentState()) != nullptr;
    };
    screens.pushDriverPopup = [](presentation::Npc& driver) { open(driver); };
    // Filled in only if nobody has set it, so an earlier binding keeps its own way back to the
    // map.
    if (!screens.PopToMapState) screens.PopToMapState = [] { States::PopToMapState(); };
}

DriverPopupWindow* DriverPopupState::window() const {
    return ui ? ui->window.get() : nullptr;
}

// Only the window is required; the driver may be missing, in which case the camera is simply not
// given a point to follow.
void DriverPopupState::xOnEntered() {
    DriverPopupWindow* w = window();
    if (!w) {
        Log::error("DriverPopupState without its window");
        popThisState();
        return;
    }
    w->init(this, [this, w] { setUp(*w); });
    titleOf(*w, "driverpopup.title");
    // The video's offer says what it gives: a driver for its time.
    if (StoreButton* ad = w->ButtonAd.get(); ad && ad->getData())
        ad->setAdditionalText(Localization::Localize("popup.watch_video") + ": " +
                              Utils::smartTimeFormat(ad->getData()->durationMinuts));
    // Resets what follow believes is on show, so the time and the description are written again
    // for this opening, in its language.
    shownLeft_ = -1;
    shownOffer_ = nullptr;
    if (RectTransform* panel = w->Panel.get()) _moveCamera.init(*panel);
    if (w->updateAction) w->updateAction();
}

void DriverPopupState::setUp(DriverPopupWindow& w) {
    // Looked up first, because the carousel below leaves this row out: it already has a button of
    // its own. Were the row missing, null would exclude nothing.
    storeAdItem = GStore::find(StoreItemIDS::DriverAd);
    initOffer(w.ButtonAd.get(), StoreItemIDS::DriverAd);
    if (CarouselStore* store = w.Store.get())
        store->init(carouselItems(StoreItemTypes::Driver, {}, storeAdItem));
    w.updateAction = [this] { follow(); };
}

void DriverPopupState::follow() {
    DriverPopupWindow* w = window();
    if (!w) return;
    // The driver stands where it stood when it went (a reload takes it with the map).
    if (GameObject* driver = npc.get()) _moveCamera.update2(driver->position());
    MapLogic* logic = Logic();
    EconomicContext* economic = logic ? &logic->getEconomicContext() : nullptr;
    // The seconds a hired driver still has; without the logic or the modifiers component this is
    // 0, which hides the timer.
    const float s =
        economic && economic->hasStoreModifiers() ? economic->storeModifiers().trainDriverLeft : 0.0f;
    // What a driver does, for the time of the offer in the middle of the carousel.
    const CarouselStore* store = w->Store.get();
    const GStore* offer = store ? store->centred() : nullptr;
    // The rows are compared by address, so the description is rewritten only when another offer
    // moves to the middle, not at each update. No centred offer clears the text.
    if (offer != shownOffer_) {
        shownOffer_ = offer;
        if (UiText* t = w->TextDescription.get())
            t->setText(offer ? StoreItem::getItemDescription(*offer) : "");
    }
    GameObject* timer = w->Timer.get();
    if (s > 0) {
        // Cut to whole seconds: 59.8 and 59.1 both give 59 and the text is written once. Between 1
        // and 0 seconds the whole part is 0, but s is still above 0, so the timer stays visible
        // until the time has really run out.
        const long whole = static_cast<long>(s);
        if (whole != shownLeft_) {
            if (UiText* t = w->TextTimeLeft.get()) t->setText(Utils::formatLeftTime(s));
            shownLeft_ = whole;
        }
        if (timer && !timer->activeSelf()) timer->setActive(true);
    } else if (timer && timer->activeSelf()) {
        timer->setActive(false);
        // Forgotten together with hiding, so a driver hired later gets the time written even if it
        // starts at the same second.
        shownLeft_ = -1;
    }
}

// The upper half has two columns, the portrait with the timer on the left and the description with
// the video's button on the right; the carousel is anchored to the bottom.
DriverPopupWindow* DriverPopupWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{960, 1120};
    window_builder::DialogParts parts = window_builder::pointedPopup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<DriverPopupWindow>();
    w->dialog = parts.dialog;
    w->Panel = &rectOf(*parts.panel);

    // The portrait with what a driver does beside it; under them the video's offer and, under
    // the portrait, the time a hired driver has left.
    vh::Image* portrait =
        picture(engine, parts.panel, "Portrait", art::sprite("Sprites/ui/driver_portrait"), {176, 176}, -170);
    rectOf(portrait->gameObject()).setAnchoredX(-290);
    // The portrait ends at -290 + 88 = -202 and the text begins at 110 - 280 = -170, which leaves
    // 32 units between them.
    w->TextDescription = body(engine, parts.panel, "TextDescription", 38, {560, 176}, -170);
    rectOf(w->TextDescription->gameObject()).setAnchoredX(110);

    GameObject* timer = engine.scene().create("Timer", parts.panel);
    // The portrait's lower edge is at -170 - 176 = -346, so the timer begins 30 units under it.
    // Inside, the icon's 72 and the text's 220 units share the 300 of the row.
    rectOf(*timer).place({0.5f, 1.0f}, {300, 80}, {-290, -376});
    GameObject* icon = engine.scene().create("TimerIcon", timer);
    rectOf(*icon).place({0.0f, 0.5f}, {72, 72}, {0, 0});
    icon->addComponent<vh::Image>(engine.sprites())->setSprite(art::sprite("Sprites/ui/timer"), 72, 72);
    UiText* left = window_builder::label(engine, timer, "TextTimeLeft", "", 44, {1.0f, 0.5f}, {220, 80});
    left->setColor(kLightInk);
    w->TextTimeLeft = left;
    w->Timer = timer;
    // Hidden from the start; follow shows it when it finds time left.
    timer->setActive(false);

    StoreButton* ad = store_builder::priceButton(engine, parts.panel, "ButtonAd", {0.5f, 1.0f}, {520, 136});
    rectOf(ad->gameObject()).setAnchoredPosition({110, -350});
    w->ButtonAd = ad;

    CarouselStore* store = store_builder::carousel(engine, parts.panel, "Store");
    RectTransform& r = rectOf(store->gameObject());
    // Anchored to the bottom edge, so the offset of 330 counts upwards from there.
    r.setAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    r.setAnchoredPosition({0, 330});
    w->Store = store;
    window_builder::carouselBesideInLandscape(parts, r);
    return w;
}

void DriverPopupUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = DriverPopupWindow::create(engine, &gameObject());
    onWindowCreated();
    // No hook is set here: the map view opens this popup through what bindMapView gives it.
    States::Instance().RegisterState(std::make_unique<DriverPopupState>(engine));
}

// --- the upgrade offer

void WatchAdState::open(const GUpgrade& upgrade) {
    WatchAdState* state = States::State<WatchAdState>();
    if (!state) return;
    // Only the address is kept, and the purchase action passes it on, so the upgrade must outlive
    // the popup.
    state->data = &upgrade;
    States::Instance().Push(state);
}

void WatchAdState::xOnEntered() {
    WatchAdWindow* w = ui ? ui->window.get() : nullptr;
    // An upgrade is as necessary as the window: both offers below are made for it.
    if (!w || !data) {
        Log::error(!w ? "WatchAdState without its window" : "WatchAdState without an upgrade");
        popThisState();
        return;
    }
    // Goes through init because the listener is only added, never taken away; wired on each entry,
    // one tap could pop more than this popup.
    w->init(this, [w] {
        if (Button* back = w->BackFadeButton.get()) back->addListener([] { States::Pop(); });
    });
    titleOf(*w, "Upgrade_dialog.title");
    const GUpgrade* upgrade = data;
    // The pointer is copied now, so the buttons act on the upgrade of this opening. For that
    // reason the action is set on every entry, outside the init callback.
    const auto levelsFor = [upgrade](InputEntity& e) { e.AddInputPurchaseUpgrade(upgrade); };
    struct Offer {
        StoreButton* button;
        UiText* text;
        const char* id;
        const char* key;
    };
    // Both offers take the same path: set up the button, attach the upgrade to its purchase, then
    // show and fill the text above it. The id names the store row, the key the localized sentence.
    for (const Offer& o :
         {Offer{w->ButtonAd.get(), w->DescTextAd.get(), "upgrade_ad", "Upgrade_dialog.desc.ad"},
          Offer{w->ButtonGold.get(), w->DescTextGold.get(), "upgrade", "Upgrade_dialog.desc.gold"}}) {
        const bool shown = initOffer(o.button, o.id);
        // Attached even if the row was not found; it is the upgrade that is added to the input
        // entity, next to what the store button does itself.
        if (o.button) o.button->customInputEntityAction = levelsFor;
        if (!o.text) continue;
        // The text disappears with its button, so no description stands over an empty place.
        o.text->gameObject().setActive(shown);
        // shown also guards getData() here, as initOffer returns true only for a button with a
        // row. The row's value fills {levels}.
        if (shown)
            o.text->setText(fillCount(Localization::Localize(o.key), "{levels}", o.button->getData()->value));
    }
}

WatchAdWindow* WatchAdWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{900, 880};
    window_builder::DialogParts parts = window_builder::popup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<WatchAdWindow>();
    w->dialog = parts.dialog;

    // The dim over the whole screen under the panel takes taps: one beside the panel closes the
    // offer.
    if (GameObject* dim = parts.window->findDeep("Dim")) {
        // Found by its old name and then renamed, so a later search for Dim would no longer find
        // it.
        dim->setName("BackFadeButton");
        auto* img = dim->getComponent<vh::Image>();
        // The image has to accept taps, or the button added below would never receive one.
        if (img) img->setRaycastTarget(true);
        // The dim keeps its own colour in every state of the button (the button tints it).
        const Color c = img ? img->color() : Color{0, 0, 0, 0};
        Button* back = dim->addComponent<Button>();
        back->setTints({c, c, c});
        w->BackFadeButton = back;
    }

    // Picture, two texts, two buttons from top to bottom. The texts end at -470 - 220 = -690, 10
    // units above the buttons, and each text shares its x of -215 or 215 with its button.
    picture(engine, parts.panel, "Image", art::sprite("Sprites/ui/upgrade_offer"), {420, 260}, -200);
    w->DescTextAd = body(engine, parts.panel, "DescTextAd", 34, {390, 220}, -470);
    rectOf(w->DescTextAd->gameObject()).setAnchoredX(-215);
    w->DescTextGold = body(engine, parts.panel, "DescTextGold", 34, {390, 220}, -470);
    rectOf(w->DescTextGold->gameObject()).setAnchoredX(215);

    StoreButton* ad = store_builder::priceButton(engine, parts.panel, "ButtonAd", {0.5f, 1.0f}, {380, 150});
    rectOf(ad->gameObject()).setAnchoredPosition({-215, -700});
    w->ButtonAd = ad;
    StoreButton* gold =
        store_builder::priceButton(engine, parts.panel, "ButtonGold", {0.5f, 1.0f}, {380, 150});
    rectOf(gold->gameObject()).setAnchoredPosition({215, -700});
    w->ButtonGold = gold;
    return w;
}

void WatchAdUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = WatchAdWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<WatchAdState>());
    // The upgrade is passed by reference all the way to open, which stores its address.
    bus_hooks::showUpgradeOffer = [](const GUpgrade& upgrade) { WatchAdState::open(upgrade); };
}

// --- the economy warning

void EconomyWarningState::open() {
    States::Push<EconomyWarningState>();
}

void EconomyWarningState::xOnEntered() {
    EconomyWarningWindow* w = ui ? ui->window.get() : nullptr;
    MapLogic* logic = Logic();
    if (!w || !logic) {
        Log::error("EconomyWarningState without its window");
        popThisState();
        return;
    }
    // No callback, as this popup has no button of its own to wire.
    w->init(this, nullptr);
    titleOf(*w, "EconomyWarning.Title");
    EconomicContext& economic = logic->getEconomicContext();
    const EconomicEntity* bank = economic.energyBankEntity();
    const EconomicEntity* train = economic.xEnergyBankEntity();
    // What can be stored is the sum of both banks: limits of 500 and 200 give 700. A bank that is
    // missing or has no energy component adds nothing.
    EngNotation hold = EngNotation::zero;
    if (bank && bank->hasEnergy()) hold = hold + bank->energy().maxValue;
    if (train && train->hasEnergy()) hold = hold + train->energy().maxValue;
    // The loss is read from the energy bank alone, and is zero when it has no overflow.
    const EngNotation lose = bank && bank->hasOverflow() ? bank->overflow().value : EngNotation::zero;
    std::string text = Localization::Localize("EconomyWarning.Description");
    // Both replacements work on one text, so the second must start from the result of the first.
    text = Utils::replaceKeyOpt(text, "{warehouse}", hold.ToString());
    text = Utils::replaceKeyOpt(text, "{lose}", lose.ToString());
    if (UiText* t = w->descriptionText.get()) t->setText(text);
}

void EconomyWarningState::xTick() {
    EntityService* service = EntityService::instance;
    if (!service) return;
    // Closes by itself once neither condition holds; as long as the energy overflows or the second
    // store is full, the warning stays.
    if (!service->isEnergyOverflow() && !service->isXEnergyFull()) popThisState();
}

EconomyWarningWindow* EconomyWarningWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{880, 800};
    window_builder::DialogParts parts = window_builder::popup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<EconomyWarningWindow>();
    w->dialog = parts.dialog;
    picture(engine, parts.panel, "Image", art::sprite("Sprites/ui/energy_warning"), {420, 260}, -200);
    // Begins 20 units below the picture, whose lower edge is at -200 - 260 = -460, and ends at
    // -730 in a panel 800 high.
    w->descriptionText = body(engine, parts.panel, "descriptionText", 40, {780, 250}, -480);
    return w;
}

void EconomyWarningUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = EconomyWarningWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<EconomyWarningState>());
    // Hands over the state without pushing it; that is up to the caller. The state is looked up at
    // each call, not kept in the hook.
    HudHooks::current().economyWarning = []() -> FSMState* { return States::State<EconomyWarningState>(); };
}

// --- the ascension dialog

void AscensionState::open() {
    States::Push<AscensionState>();
}

// Turns a factor into its gain in percent. The plus sign is fixed, so the factor is expected to be
// 1 or more; exactly 1 gives +0%.
std::string AscensionState::bonusText(float ascensionModifier) {
    // The modifier is a float: 1.15 is a little less than that, and its whole percent is 15.
    const double percent = (static_cast<double>(ascensionModifier) - 1.0) * 100.0;
    // The small addition lifts a value just under a whole number over it before rounding down:
    // 1.15 gives about 14.999998, with 0.001 added 15.000998, and so 15. A real fraction is still
    // cut: 1.125 gives 12.5 and shows 12.
    const long whole = static_cast<long>(std::floor(percent + 1e-3));
    return "+" + std::to_string(whole) + "%";
}

void AscensionState::xOnEntered() {
    AscensionWindow* w = ui ? ui->window.get() : nullptr;
    MapLogic* logic = Logic();
    if (!w || !logic) {
        Log::error("AscensionState without its window");
        popThisState();
        return;
    }
    w->init(this, [this, w] {
        if (SimpleButton2* b = w->ButtonAscension.get()) {
            b->addClickListener([this] {
                // The dialog leaves first and the ascension follows, so the game is not changed
                // with the dialog still on the stack. The logic is fetched again at the press
                // instead of using the pointer from entry.
                popThisState();
                if (MapLogic* l = Logic()) l->PlayerAscension();
            });
        }
    });
    titleOf(*w, "AscensionDialog.Title");
    // Without a configuration the factor is 1, and the texts promise +0%.
    const float modifier = GGlobal::config ? GGlobal::config->ascensionModifier : 1.0f;
    const std::string p = bonusText(modifier);
    OtherContext& other = logic->getOtherContext();
    // The level the player would reach: 1 if there has been no ascension yet, 4 after three.
    const int next = (other.hasAscension() ? other.ascension().value : 0) + 1;
    std::string text =
        Utils::replaceKey(Localization::Localize("AscensionDialog.Description"), "{procent}", p);
    text = Utils::replaceKey(text, "{level}", std::to_string(next));
    if (UiText* t = w->DescriptionText.get()) t->setText(text);
    // Shows the same percentage as the description, both from the one string computed above, so
    // they cannot differ.
    if (SimpleButton2* b = w->ButtonAscension.get())
        b->setText1(Utils::replaceKey(Localization::Localize("AscensionDialog.Button"), "{procent}", p));
}

AscensionWindow* AscensionWindow::create(Engine& engine, GameObject* parent) {
    const Vec2 panelSize{880, 1040};
    window_builder::DialogParts parts = window_builder::popup(engine, parent, kName, panelSize);
    auto* w = parts.window->addComponent<AscensionWindow>();
    w->dialog = parts.dialog;
    picture(engine, parts.panel, "Image", art::sprite("Sprites/ui/ascension"), {360, 300}, -200);
    w->DescriptionText = body(engine, parts.panel, "DescriptionText", 36, {780, 290}, -510);
    SimpleButton2* b =
        window_builder::button(engine, parts.panel, "ButtonAscension",
                               presentation::ButtonColorType::SuperGreen, "-", {0.5f, 0.0f}, {700, 150});
    // Counted up from the panel's bottom edge. The button's top is then 200 units up, at -840 from
    // the top, 40 below the end of the text at -510 - 290 = -800.
    rectOf(b->gameObject()).setAnchoredY(50);
    w->ButtonAscension = b;
    return w;
}

void AscensionUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = AscensionWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<AscensionState>());
    // As with the economy warning, the hook returns the state and leaves the push to its caller;
    // open is the direct way in.
    HudHooks::current().ascension = []() -> FSMState* { return States::State<AscensionState>(); };
}

}  // namespace vh
