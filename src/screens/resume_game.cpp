#include "screens/resume_game.h"

#include <algorithm>
#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/view_services.h"
#include "screens/states.h"
#include "screens/tween_value.h"
#include "simulation/map_logic.h"
#include "simulation/services.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kLightInk{238, 240, 246, 255};
constexpr Color kInset{42, 36, 56, 110};

vh::Image* picture(Engine& engine, GameObject* parent, const char* name, const char* sprite, Vec2 anchor,
                   Vec2 size, Vec2 position, Vec2 raster) {
    GameObject* o = engine.scene().create(name, parent);
    rectOf(*o).place(anchor, size, position);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    img->setSprite(sprite, static_cast<int>(raster.x), static_cast<int>(raster.y));
    return img;
}

GameObject* inset(Engine& engine, GameObject* parent, const char* name, Vec2 size, Vec2 position) {
    GameObject* o = engine.scene().create(name, parent);
    rectOf(*o).place({0.5f, 1.0f}, size, position);
    o->addComponent<vh::Image>(engine.sprites())->setColor(kInset);
    return o;
}

UiText* leftLabel(Engine& engine, GameObject* parent, const char* name, float fontSize, Vec2 size,
                  Vec2 position) {
    UiText* t = window_builder::label(engine, parent, name, "", fontSize, {0.0f, 0.5f}, size);
    rectOf(t->gameObject()).setAnchoredPosition(position);
    t->setAlignment(TextAlign::Left, VerticalAlign::Middle);
    t->setColor(kLightInk);
    return t;
}

// The multiplier's record: its value ("x2") from the store row.
std::string multiplierText(const StoreButton* button, bool used) {
    const GStore* item = button ? button->getData() : nullptr;
    if (!item) return {};
    std::string text =
        Utils::replaceKey(Localization::Localize("income_x"), "{value}", std::to_string(item->value));
    if (used) text += " " + Utils::createTMPSprite(art::textSprite("completed"));
    return text;
}

}  // namespace

// --- the state

bool ResumeGameState::isOpen() {
    if (!States::exists()) return false;
    auto* state = States::State<ResumeGameState>();
    if (!state) return false;
    States& states = States::Instance();
    return states.currentState() == state || states.isPaused(state);
}

bool ResumeGameState::open() {
    auto* state = States::State<ResumeGameState>();
    if (!state) return false;
    if (isOpen()) {
        Log::info("welcome-back dialog already open");
        return false;
    }
    States::Instance().Push(state);
    return true;
}

int ResumeGameState::weedCount(GameContext& game) {
    int count = 0;
    for (ecs::Entity* entity : game.GetGroup(GameMatcher::Weed())) {
        auto* e = static_cast<GameEntity*>(entity);
        if (e->isRemoved()) continue;
        // One for each weed, young or grown: a grown weed is the same weed, not a second one.
        const int level = e->weed().level;
        if (level == 1 || level == 2) count += 1;
    }
    return count;
}

void ResumeGameState::xOnEntered() {
    MapLogic* logic = Logic();
    ResumeGameWindow* w = ui ? ui->window.get() : nullptr;
    if (!logic || !w) {
        Log::error("ResumeGameState without a level or a window");
        popThisState();
        return;
    }
    pendingAdx_ = {};
    pendingX_ = {};
    amountsShown_ = false;
    w->init(this, [this, w] {
        w->notClosable();
        if (SimpleButton2* b = w->ButtonContinue.get()) b->addClickListener([this] { continueGame(); });
        if (StoreButton* b = w->Button2x.get()) {
            b->init("income_ad_x");
            b->customInputEntityAction = [this](InputEntity&) {
                holdUntilApplied(pendingAdx_);
                refreshButtons();
            };
        }
        if (StoreButton* b = w->Button3x.get()) {
            b->init("income_x");
            b->customInputEntityAction = [this](InputEntity&) {
                holdUntilApplied(pendingX_);
                refreshButtons();
            };
        }
        refreshButtons();
        // The weed row and the offers are shown or hidden at every step (xTick).
        if (Logic() && Logic()->isTutorialLevel()) {
            for (ObjectHandle& o : w->tutorialHidden)
                if (GameObject* g = o.get()) g->setActive(false);
        }
    });
    // The texts that do not change while the dialog is open, in the language of this entry.
    if (BaseDialog* d = w->dialog.get())
        if (UiText* title = d->TextTitle.get()) title->setText(Localization::Localize("resumegame.title"));
    if (SimpleButton2* b = w->ButtonContinue.get()) b->setAndLocalizeText1("resumegame.continue");
    if (StoreButton* b = w->ButtonWeeds.get()) {
        b->init("pesticides");
        b->setAdditionalText(Localization::Localize("remove_all_weeds"));
    }
    if (UiText* t = w->TextOffers.get()) t->setText(Localization::Localize("resumegame.offers"));
    if (UiText* t = w->TextWeed2.get()) t->gameObject().setActive(false);

    economicEntityListener().AddAnyLastStatsListener(this);
    refreshButtons();
    xTick();
}

void ResumeGameState::holdUntilApplied(Pending& pending) {
    pending.on = true;
    pending.stepAt = Logic() ? Logic()->lastTickTime() : 0;
}

void ResumeGameState::refreshMultiplier(StoreButton* button, bool used, Pending& pending) {
    if (!button) return;
    if (used) pending = {};
    button->setAdditionalText(multiplierText(button, used));
    if (SimpleButton2* b = button->getButton())
        b->setEnabled(SimpleButtonFlags::AlreadyPurchased, !used && !pending.on);
}

void ResumeGameState::refreshButtons() {
    MapLogic* logic = Logic();
    ResumeGameWindow* w = liveUI() ? ui->window.get() : nullptr;
    if (!logic || !w) return;
    EconomicContext& economic = logic->getEconomicContext();
    const bool usedAdx = economic.hasLastStats() && economic.lastStats().usedIncomeAdx;
    const bool usedX = economic.hasLastStats() && economic.lastStats().usedIncomeX;
    refreshMultiplier(w->Button2x.get(), usedAdx, pendingAdx_);
    refreshMultiplier(w->Button3x.get(), usedX, pendingX_);
}

void ResumeGameState::OnAnyLastStats(EconomicEntity&, const EngNotation&, const EngNotation&, float, bool,
                                     bool, bool) {
    refreshButtons();
}

void ResumeGameState::xTick() {
    MapLogic* logic = Logic();
    ResumeGameWindow* w = liveUI() ? ui->window.get() : nullptr;
    if (!logic || !w) return;
    // A multiplier whose step went by without applying it (an advertisement not watched to the
    // end) may be tapped again; the store refuses it once it is used.
    bool released = false;
    for (Pending* p : {&pendingAdx_, &pendingX_}) {
        if (p->on && logic->lastTickTime() > p->stepAt) {
            *p = {};
            released = true;
        }
    }
    if (released) refreshButtons();

    EconomicContext& economic = logic->getEconomicContext();
    if (!economic.hasLastStats()) return;
    // The absence as the catch-up measured it: the time and the earnings stand still while the
    // dialog is open (the level runs on under it), and move only when a multiplier is applied.
    // Without a measurement (a dialog opened by hand), what came in since the pause.
    const LastStatsComponent& last = economic.lastStats();
    const std::optional<AbsenceIncome>& absence = logic->services().economic.absence;
    const double seconds = absence ? absence->seconds : static_cast<double>(last.seconds);
    if (UiText* t = w->TextDuration.get()) {
        const int minutes = static_cast<int>(seconds / 60.0);
        t->setText(
            Utils::smartDurationReplaceMinutes(Localization::Localize("resumegame.timepassed"), minutes));
    }
    const EngNotation money =
        (absence ? absence->credits : logic->GetPlayerMoney() - last.credits).max(EngNotation::zero);
    const EngNotation science =
        (absence ? absence->science : logic->GetPlayerScience() - last.science).max(EngNotation::zero);
    // The first figures of an opening stand at once; a later change (a multiplier applied) counts up.
    const bool animate = amountsShown_;
    amountsShown_ = true;
    if (!animate || money != currentMoney)
        HudNumbers::TweenValue(currentMoney, money, w->TextCredits.get(), std::nullopt, animate);
    if (!animate || science != currentScience)
        HudNumbers::TweenValue(currentScience, science, w->TextSicence.get(), std::nullopt, animate);
    const int weeds = weedCount(logic->getGameContext());
    if (UiText* t = w->TextWeed1.get()) t->setText(std::to_string(weeds));
    // No weeds, nothing for the pesticide to remove: the row goes, its button with it.
    const bool weedsShown = weeds > 0 && !(GGlobal::config && GGlobal::config->weedsUiHidden);
    // The multipliers only over earnings worth multiplying: at least a minute of the miners'
    // income (a colony that stood still while the player was away has nothing to triple). One
    // used already stays in view with its mark.
    const EngNotation minute =
        economic.hasMinersProduction() ? economic.minersProduction().value * 60.0 : EngNotation::zero;
    const bool worth = money > EngNotation::zero && money >= minute;
    const bool offersShown = !logic->isTutorialLevel() && (worth || last.usedIncomeAdx || last.usedIncomeX);
    w->showRows(weedsShown, offersShown);
}

void ResumeGameState::continueGame() {
    MapLogic* logic = Logic();
    if (!logic) return;
    if (presentation::ViewServices* services = presentation::ViewServices::current()) {
        const double period = GGlobal::config ? GGlobal::config->adInterstitialPeriodMinutes : 0;
        Ads::lastInterstitialTime =
            static_cast<float>(services->engine().time().unscaledTime() - period * 60.0 * 0.5);
    }
    logic->getEconomicContext().ReplaceLastStats(logic->GetPlayerScience(), logic->GetPlayerMoney(), 0, false,
                                                 false, false);
    logic->services().economic.absence.reset();
    logic->addNeedSaveGame();
    if (States::Instance().currentState() == this) States::Pop();
}

// --- the window

namespace {
// The rows' heights and the gaps between them, top down; the earnings' inset ends at kRowsTop.
constexpr float kRowsTop = 690;
constexpr float kRowGap = 25;
constexpr float kWeedsHeight = 170;
constexpr float kOffersHeight = 450;
// Under the last row: Continue (150 high) with 45 above it and 45 below, to the panel's foot.
constexpr float kFootHeight = 240;
constexpr float kPanelWidth = 940;
// A landscape window is too short for the rows one under another: the offers stand beside them,
// level with the clock, and the panel keeps its type unscaled.
constexpr float kLandscapeWidth = 1800;
constexpr float kColumnX = 450;
constexpr float kLandscapeOffersTop = 205;
}  // namespace

void ResumeGameWindow::layoutForShape(bool landscape) {
    landscape_ = landscape;
    for (ObjectHandle& o : leftColumn)
        if (GameObject* g = o.get()) rectOf(*g).setAnchoredX(landscape ? -kColumnX : 0);
    if (GameObject* g = Offers.get()) rectOf(*g).setAnchoredX(landscape ? kColumnX : 0);
    showRows(weedsShown_, offersShown_);
}

void ResumeGameWindow::showRows(bool weeds, bool offers) {
    weedsShown_ = weeds;
    offersShown_ = offers;
    float depth = kRowsTop;
    const auto stack = [&depth](GameObject* row, bool on, float height) {
        if (row == nullptr) return;
        if (row->activeSelf() != on) row->setActive(on);
        if (!on) return;
        RectTransform& r = rectOf(*row);
        if (r.anchoredPosition().y != -(depth + kRowGap)) r.setAnchoredY(-(depth + kRowGap));
        depth += kRowGap + height;
    };
    for (ObjectHandle& o : weedObjects) stack(o.get(), weeds, kWeedsHeight);
    if (landscape_) {
        if (GameObject* row = Offers.get()) {
            if (row->activeSelf() != offers) row->setActive(offers);
            if (rectOf(*row).anchoredPosition().y != -kLandscapeOffersTop)
                rectOf(*row).setAnchoredY(-kLandscapeOffersTop);
        }
        if (offers) depth = std::max(depth, kLandscapeOffersTop + kOffersHeight);
    } else {
        stack(Offers.get(), offers, kOffersHeight);
    }
    GameObject* panel = dialog ? &dialog->gameObject() : nullptr;
    if (panel == nullptr) return;
    RectTransform& r = rectOf(*panel);
    const float width = landscape_ ? kLandscapeWidth : kPanelWidth;
    if (r.sizeDelta().x != width) r.setSizeDelta({width, r.sizeDelta().y});
    // Beside each other the rows leave the panel nearly as tall as the window: it hangs from the
    // top over the counters, as the tall panels do.
    if (r.sizeDelta().y != depth + kFootHeight || landscape_ != hung_) {
        window_builder::setPanelHeight(*panel, depth + kFootHeight, landscape_);
        hung_ = landscape_;
    }
}

ResumeGameWindow* ResumeGameWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    const Vec2 panelSize{kPanelWidth, kRowsTop + 2 * kRowGap + kWeedsHeight + kOffersHeight + kFootHeight};
    window_builder::DialogParts parts = window_builder::dialog(engine, parent, kName, panelSize);
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
        back->setBorders({30, 30, 30, 30});
    }
    auto* window = parts.window->addComponent<ResumeGameWindow>();
    window->dialog = parts.dialog;
    GameObject* panel = parts.panel;

    // Time away. Positions are of the edge at the anchor: the top edge for the rows below.
    picture(engine, panel, "ImageClock", art::sprite("Sprites/icons/time"), {0.5f, 1.0f}, {96, 96}, {0, -205},
            {96, 96});
    UiText* duration = window_builder::label(engine, panel, "TextDuration", "", 40, {0.5f, 1.0f}, {840, 110});
    rectOf(duration->gameObject()).setAnchoredY(-310);
    duration->setWrap(true);
    duration->setColor(kLightInk);
    window->TextDuration = duration;

    // Earnings.
    GameObject* earned = inset(engine, panel, "Earned", {840, 250}, {0, -440});
    picture(engine, earned, "ImageMoney", art::sprite("Sprites/icons/money"), {0.0f, 0.5f}, {96, 96},
            {60, 58}, {96, 96});
    UiText* credits = leftLabel(engine, earned, "TextCredits", 64, {600, 96}, {190, 58});
    window->TextCredits = credits;
    GameObject* scienceRow = scene.create("ScienceRow", earned);
    rectOf(*scienceRow).stretch();
    picture(engine, scienceRow, "ImageScience", art::sprite("Sprites/icons/science"), {0.0f, 0.5f}, {96, 96},
            {60, -58}, {96, 96});
    UiText* science = leftLabel(engine, scienceRow, "TextSicence", 64, {600, 96}, {190, -58});
    window->TextSicence = science;

    // Weeds and the pesticide.
    GameObject* weeds = inset(engine, panel, "Weeds", {840, kWeedsHeight}, {0, -(kRowsTop + kRowGap)});
    picture(engine, weeds, "ImageWeed", art::sprite("Sprites/icons/weed"), {0.0f, 0.5f}, {96, 96}, {60, 0},
            {96, 96});
    window->TextWeed1 = leftLabel(engine, weeds, "TextWeed1", 60, {180, 96}, {190, 0});
    window->TextWeed2 = leftLabel(engine, weeds, "TextWeed2", 60, {100, 96}, {300, 0});
    window->ButtonWeeds = store_builder::priceButton(engine, weeds, "ButtonWeeds", {1.0f, 0.5f}, {420, 130});
    rectOf(window->ButtonWeeds->gameObject()).setAnchoredX(-25);
    window->weedObjects.emplace_back(weeds);

    // The two multipliers.
    GameObject* offers = scene.create("Offers", panel);
    rectOf(*offers).place({0.5f, 1.0f}, {840, kOffersHeight}, {0, -(kRowsTop + 2 * kRowGap + kWeedsHeight)});
    UiText* caption = window_builder::label(engine, offers, "TextOffers", "", 40, {0.5f, 1.0f}, {840, 60});
    caption->setColor(kLightInk);
    window->TextOffers = caption;
    struct Offer {
        const char* name;
        const char* icon;
        const char* badge;
        float x;
        Handle<StoreButton>* slot;
    };
    const Offer list[] = {
        {"Button2x", art::sprite("Sprites/store/store_income_ad_x"), "x2", -210, &window->Button2x},
        {"Button3x", art::sprite("Sprites/store/store_income_x"), "x3", 210, &window->Button3x},
    };
    for (const Offer& o : list) {
        GameObject* column = scene.create(std::string(o.name) + "Offer", offers);
        rectOf(*column).place({0.5f, 1.0f}, {380, 370}, {o.x, -80});
        picture(engine, column, "Image", o.icon, {0.5f, 1.0f}, {200, 200}, {0, 0}, {220, 220});
        vh::Image* badge = picture(engine, column, "Badge", art::sprite("Sprites/ui/multiplier_badge"),
                                   {0.5f, 1.0f}, {120, 120}, {110, 10}, {120, 120});
        UiText* badgeText = window_builder::label(engine, &badge->gameObject(), "TextBadge", o.badge, 46,
                                                  {0.5f, 0.5f}, {110, 70});
        badgeText->setColor(Color{255, 255, 255, 255});
        *o.slot = store_builder::priceButton(engine, column, o.name, {0.5f, 0.0f}, {340, 130});
    }
    window->tutorialHidden.emplace_back(offers);
    window->tutorialHidden.emplace_back(scienceRow);
    window->Offers = offers;
    for (const char* name : {"ImageClock", "TextDuration", "Earned", "Weeds"})
        if (GameObject* o = panel->findDeep(name)) window->leftColumn.emplace_back(o);
    Handle<ResumeGameWindow> self(window);
    parts.fit->onShapeChanged = [self](bool landscape) {
        if (ResumeGameWindow* w = self.get()) w->layoutForShape(landscape);
    };

    SimpleButton2* next = window_builder::button(
        engine, panel, "ButtonContinue", presentation::ButtonColorType::Green, "-", {0.5f, 0.0f}, {560, 150});
    rectOf(next->gameObject()).setAnchoredY(45);
    window->ButtonContinue = next;
    return window;
}

void ResumeGameUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = ResumeGameWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<ResumeGameState>());
}

}  // namespace vh
