/*
 * Sells a locked area through a dialog that can offer a money price, a gold price or both.
 * BuyStationUI builds the window once and registers the state; after that, open() stores the
 * tapped station in the state and pushes it. Entering works out both prices, hands each button its
 * price and an action, and lays out whichever offers apply. Prices are fixed at entry, while the
 * buttons compare them with the player's balance on each update. The state also listens for store
 * purchases through a carrier entity that lives from entry to exit.
 */
#include "screens/buy_station.h"

#include <algorithm>
#include <cstdint>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/locked_areas.h"
#include "presentation/view_services.h"
#include "screens/states.h"
#include "screens/store_hooks.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kLightInk{238, 240, 246, 255};
constexpr Color kBadgeInk{255, 255, 255, 255};
// The offers' heights on the panel: two stack between the art and the separator, a lone one sits
// midway between them.
// The title's size, and the least a long area name takes it down to.
constexpr float kTitleSize = 60;
constexpr float kLeastTitleSize = 44;
// The buttons are built 150 high, so the 180 between these two heights leaves a gap of 30 when
// both offers show.
constexpr float kCreditsY = -30;
constexpr float kGoldY = -210;
constexpr float kLoneOfferY = -84;

}  // namespace

// --- gold button

SimpleButton2* GoldButton::getButton() {
    // The lookup and the listener run only while the handle is empty, so repeated calls from
    // init(), updateText() and refresh() don't stack up click listeners, which would run the
    // purchase several times for one tap.
    if (!_button) {
        SimpleButton2* b = gameObject().getComponent<SimpleButton2>();
        if (!b) return nullptr;
        _button = b;
        // Clicks must still arrive when refresh() has marked the price as unaffordable, because
        // onClick2() answers them by opening the gold tab.
        b->setInteractableWhenDisabled(true);
        b->addClickListener([this] { onClick2(); });
    }
    return _button.get();
}

void GoldButton::init(int price, std::function<void()> action) {
    getButton();
    _price = price;
    _custom = std::move(action);
    updateText();
    refresh();
}

void GoldButton::updateText() {
    if (SimpleButton2* b = getButton())
        b->setText1(std::to_string(_price) + " " + Utils::createTMPSprite(art::textSprite("gold")));
}

// Runs on each update as well as from init(), so the look follows gold gained or spent while the
// dialog is open. Exactly the price is enough: 99 gold affords a price of 99.
void GoldButton::refresh() {
    MapLogic* logic = MapLogic::instance;
    SimpleButton2* b = getButton();
    if (!b || !logic) return;
    b->SetEnabled3(logic->GetPlayerGold() >= _price);
}

void GoldButton::onClick2() {
    MapLogic* logic = MapLogic::instance;
    if (!logic) return;
    // The balance is read again at the click instead of relying on the button's look. With too
    // little gold the purchase action is not run, whether or not a store hook is set.
    if (logic->GetPlayerGold() < _price) {
        if (store_hooks::showGoldTab) {
            store_hooks::showGoldTab();
        } else {
            Log::warning("no store to sell gold");
        }
        return;
    }
    if (_custom) _custom();
}

// --- credits button

void CreditsButton::onCreate() {
    // Needs the SimpleButton2 to be on the same object before this component is added, which is
    // the order BuyStationWindow::create() keeps. Without it the handle stays empty, and init()
    // and refresh() leave the look alone.
    if (SimpleButton2* b = gameObject().getComponent<SimpleButton2>()) {
        _button = b;
        b->addClickListener([this] { onClick2(); });
    }
}

void CreditsButton::init(const EngNotation& price, std::function<void()> action) {
    _price = price;
    _action = std::move(action);
    if (SimpleButton2* b = _button.get())
        b->setText1(_price.ToString() + " " + Utils::createTMPSprite(art::textSprite("money")));
    refresh();
}

void CreditsButton::refresh() {
    MapLogic* logic = MapLogic::instance;
    SimpleButton2* b = _button.get();
    if (!b || !logic) return;
    b->SetEnabled1(logic->GetPlayerMoney() >= _price);
}

void CreditsButton::onClick2() {
    if (_action) _action();
}

// --- the state

void BuyStationState::open(const StationInfo& station) {
    BuyStationState* state = States::State<BuyStationState>();
    if (!state) return;
    // Entering reads info, so it has to be filled before the push. The state is one shared
    // instance, and each call overwrites the station of the last one.
    state->info = station;
    States::Instance().Push(state);
}

// Divides the price by the most money held and maps the ratio to a step. The bounds are strict: a
// price of 50 times the record gives 0.7, exactly 10 times gives 0.5, and a price equal to the
// record gives 0.3.
float BuyStationState::getMult(const EngNotation& price) {
    MapLogic* logic = MapLogic::instance;
    EconomicContext* economic = logic ? &logic->getEconomicContext() : nullptr;
    const EngNotation most =
        economic && economic->hasMaxMoney() ? economic->maxMoney().credits : EngNotation::zero;
    // Nothing held yet (or a damaged record): no division, the price counts as very expensive.
    if (!(most > 0.0)) {
        Log::infoF("ss1: {0}", std::string("none"));
        return 0.9f;
    }
    const EngNotation ratio = price / most;
    Log::infoF("ss1: {0}", ratio.ToString());
    if (ratio > 1000.0) return 0.9f;
    if (ratio > 100.0) return 0.8f;
    if (ratio > 10.0) return 0.7f;
    if (ratio > 5.0) return 0.5f;
    if (ratio > 1.0) return 0.4f;
    return 0.3f;
}

// Rounds the multiplied price to a multiple of 25, moves full hundreds down by one and never
// returns more than g. For g 500 and m 0.4 the product is 200, which rounds to 200 and becomes
// 199; 199 of 500 is 39.8 percent, so shown is 39. g must be above zero because it is the divisor;
// xOnEntered() checks that first.
BuyStationState::GoldPrice BuyStationState::goldPrice(int g, float m) {
    GoldPrice out;
    // In float, as the prices were designed; a product beyond the int range is held at its end.
    const float product = m * static_cast<float>(g);
    const int64_t truncated = product >= 2147483520.0f    ? int64_t{2147483520}
                              : product <= -2147483520.0f ? int64_t{-2147483520}
                                                          : static_cast<int64_t>(product);
    // Adding 12 before the whole division rounds to the nearest 25: 212 goes to 200, while 213
    // becomes 225 and goes to 225.
    const int64_t e = truncated + 12;
    int64_t f = e / 25 * 25;
    // Zero counts as a full hundred too and becomes -1, which is why the next test is for zero or
    // less and not just zero.
    if (f % 100 == 0) f -= 1;
    if (f <= 0) f = 25;
    // The floor of 25 can exceed a small full price. With g 20 and m 0.3, the product 6 rounds to
    // 0, is raised to 25 and is cut back to 20, so no discount is shown.
    out.price = static_cast<int>(std::min<int64_t>(f, g));
    const float pct = static_cast<float>(out.price) / static_cast<float>(g) * 100.0f;
    const int percent = pct >= 2147483520.0f ? 2147483520 : static_cast<int>(pct);
    // A price at 91 percent or more of the full one is still charged as computed, but it reports
    // 100 so that badge() stays false.
    out.shown = percent < 91 ? percent : 100;
    return out;
}

void BuyStationState::xOnEntered() {
    const GStation* station = info.data;
    MapLogic* logic = Logic();
    BuyStationWindow* w = ui ? ui->window.get() : nullptr;
    // Checked before anything touches the window, since all the code below uses these three
    // without testing them again.
    if (!station || !logic || !w) {
        Log::error("BuyStationState without a station");
        popThisState();
        return;
    }
    w->init(this, nullptr);

    const EngNotation price = logic->getNextStationPrice(*station);
    // A money price needs either the station's own fixed cost or entries in the shared cost table.
    // Otherwise the money button is hidden and the missing price is logged further down.
    const bool priced = !station->fixedCost.empty() || !GStationCost::items().empty();
    if (vh::CreditsButton* credits = w->CreditsButton.get()) {
        // The action keeps its own copy of the price, so the amount charged is the one shown on
        // the button even if the simulation's price moves while the dialog is open.
        credits->init(price, [this, price] { buyWithMoney(price); });
        credits->gameObject().setActive(!station->onlyGold && priced);
    }
    w->setTitle(Utils::replaceKey(Localization::Localize("open_station"), "{name}",
                                  presentation::areaName(logic, *station)));
    // Only one carrier may exist at a time; a leftover one would deliver each store event to this
    // state twice.
    if (OtherEntity* old = carrier_.get()) old->Destroy();
    OtherEntity& carrier = logic->getOtherContext().CreateEntity();
    carrier.AddAnyStorePurchasedEventListener(this);
    carrier_ = OtherEntityRef(carrier);

    // The window is reused between stations, so the badge and gold button are hidden first and
    // shown again only on the paths below that earn them.
    if (GameObject* badge = w->DiscountImage.get()) badge->setActive(false);
    vh::GoldButton* gold = w->GoldButton.get();
    if (gold) gold->gameObject().setActive(false);
    const GConfig* config = GGlobal::config;
    if ((config && config->singleStationPurchaseGold) || station->onlyGold) {
        if (station->goldPrice <= 0) {
            Log::errorF("station {0} has no gold price", station->id);
        } else {
            int p = station->goldPrice;
            // An area sold for gold only costs its full gold price. The discount applies only
            // where gold stands beside money as a second way to pay.
            if (!station->onlyGold) {
                const GoldPrice gp = goldPrice(station->goldPrice, getMult(price));
                p = gp.price;
                Log::infoF("station gold price: ${0} ${1} ${2} ${3}", station->goldPrice, gp.price, gp.price,
                           gp.shown);
                if (gp.badge()) {
                    if (GameObject* badge = w->DiscountImage.get()) badge->setActive(true);
                    // shown is a percent of the full price, so subtracting 100 gives the signed
                    // discount: 39 becomes -61%.
                    if (UiText* t = w->DiscountText.get()) t->setText(std::to_string(gp.shown - 100) + "%");
                }
            }
            if (gold) {
                gold->gameObject().setActive(true);
                gold->init(p, [this, p] { buyWithGold(p); });
            }
        }
    }
    if (!station->onlyGold && !priced) Log::errorF("station {0} has no money price", station->id);
    if (vh::CreditsButton* credits = w->CreditsButton.get()) {
        GameObject& c = credits->gameObject();
        // Reads the active flags, so it must come after both buttons have been shown or hidden. A
        // single offer takes the lone height whichever button it is.
        const bool both = c.activeSelf() && gold && gold->gameObject().activeSelf();
        rectOf(c).setAnchoredY(both ? kCreditsY : kLoneOfferY);
        if (gold) rectOf(gold->gameObject()).setAnchoredY(both ? kGoldY : kLoneOfferY);
    }

    // The gold price's rule is told only beside a gold price.
    const bool tutorial = logic->isTutorialLevel();
    const bool goldOffered = gold && gold->gameObject().activeSelf();
    const char* tipKey = tutorial      ? "BuyStation.Tooltip_tutorial"
                         : goldOffered ? "BuyStation.Tooltip"
                                       : "BuyStation.Tooltip_credits";
    if (UiText* tip = w->TooltipText.get()) tip->setText(Localization::Localize(tipKey));
    if (GameObject* separator = w->Separator.get()) separator->setActive(!tutorial);
}

// The carrier goes before the base class exits, so no store event can reach a state whose dialog
// is closing.
void BuyStationState::xExit0() {
    if (OtherEntity* carrier = carrier_.get()) carrier->Destroy();
    carrier_ = {};
    MapDerivedState<BuyStationUI>::xExit0();
}

void BuyStationState::buyWithMoney(const EngNotation& price) {
    MapLogic* logic = Logic();
    if (!logic || !info.data) return;
    logic->playerBuyNextStation(price, *info.data);
    // The purchase's own store event may have closed the dialog already.
    if (States::Instance().currentState() == this) States::Pop();
}

// Does not take the gold itself: it describes the purchase as one input entity carrying the price,
// the reward flag and the station, then closes the dialog.
void BuyStationState::buyWithGold(int price) {
    MapLogic* logic = Logic();
    if (!logic || !info.data) return;
    InputEntity& e = logic->getInputContext().CreateEntity();
    e.AddInputPurchasePrice(EngNotation(static_cast<double>(price), 0), BuyType::Gold);
    e.isApplyReward(true);
    e.AddInputPurchaseStation(info.data);
    States::Pop();
}

void BuyStationState::OnAnyStorePurchasedEvent(OtherEntity&, const InputEntityRef&) {
    // popThis() closes only the current state, so a purchase made while another screen lies on top
    // leaves that screen open.
    States::Instance().popThis(this);
}

// --- the window

void BuyStationWindow::setTitle(const std::string& text) {
    BaseDialog* d = dialog.get();
    UiText* title = d ? d->TextTitle.get() : nullptr;
    if (!title) return;
    title->setText(text);
    // The size goes back to 60 first, since an earlier long name may have shrunk it. At 60, text
    // taller than 90 counts as wrapped; the loop takes off 2 at a time and stops at 44 even if the
    // name still wraps.
    title->setFontSize(kTitleSize);
    // A second line would make it half as tall again as its type.
    while (title->fontSize() > kLeastTitleSize && title->textSize().y > 1.5f * title->fontSize())
        title->setFontSize(title->fontSize() - 2);
}

BuyStationWindow* BuyStationWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    // As wide as the title needs for the longest area name.
    const Vec2 panelSize{960, 1062};
    window_builder::DialogParts parts = window_builder::popup(engine, parent, kName, panelSize);
    auto* window = parts.window->addComponent<BuyStationWindow>();
    window->dialog = parts.dialog;

    GameObject* art = scene.create("StationImage", parts.panel);
    rectOf(*art).place({0.5f, 1.0f}, {270, 180}, {0, -219});
    art->addComponent<vh::Image>(engine.sprites())
        ->setSprite(art::sprite("Sprites/ui/station_flag"), 270, 180);

    SimpleButton2* credits =
        window_builder::button(engine, parts.panel, ui_names::kCreditsButton,
                               presentation::ButtonColorType::Green, "-", {0.5f, 0.5f}, {520, 150});
    rectOf(credits->gameObject()).setAnchoredY(kCreditsY);
    window->CreditsButton = credits->gameObject().addComponent<vh::CreditsButton>();

    SimpleButton2* gold =
        window_builder::button(engine, parts.panel, "GoldButton", presentation::ButtonColorType::Yellow, "-",
                               {0.5f, 0.5f}, {520, 150});
    rectOf(gold->gameObject()).setAnchoredY(kGoldY);
    window->GoldButton = gold->gameObject().addComponent<vh::GoldButton>();

    // Being a child of the gold button, the badge disappears with it; its own flag matters only
    // while the button is shown.
    GameObject* badge = scene.create("DiscountImage", &gold->gameObject());
    rectOf(*badge).place({1.0f, 1.0f}, {150, 150}, {-6, -8});
    badge->addComponent<vh::Image>(engine.sprites())
        ->setSprite(art::sprite("Sprites/ui/discount_badge"), 150, 150);
    UiText* discount = window_builder::label(engine, badge, "DiscountText", "", 34, {0.5f, 0.5f}, {126, 60});
    discount->setColor(kBadgeInk);
    window->DiscountImage = badge;
    window->DiscountText = discount;
    badge->setActive(false);

    GameObject* separator = scene.create("Separator", parts.panel);
    rectOf(*separator).place({0.5f, 0.0f}, {760, 6}, {0, 232});
    separator->addComponent<vh::Image>(engine.sprites())->setColor(Color{42, 36, 56, 90});
    window->Separator = separator;

    // Room for four lines, which the longer languages need.
    UiText* tip = window_builder::label(engine, parts.panel, "TooltipText", "", 34, {0.5f, 0.0f}, {800, 196});
    rectOf(tip->gameObject()).setAnchoredY(22);
    tip->setWrap(true);
    tip->setColor(kLightInk);
    window->TooltipText = tip;
    return window;
}

void BuyStationUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    // The window has to exist before the state is registered, because a pushed state fills it
    // straight away.
    window = BuyStationWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<BuyStationState>());
}

}  // namespace vh
