/*
 * Turns the model's change events into what the bars, counters, buttons and reward effects of the
 * map window show. create() builds the widgets once and gives the auto-moving camera the screen
 * edges it must respect. init1() drops earlier registrations, registers the HUD on its listener
 * carriers, the two energy banks and the current level, and resets the widgets to a hidden or
 * neutral state. From then on the event handlers reveal items and run numbers, while updateFrame()
 * polls what it needs from the train and the ascension flag. Deinit() undoes the registrations and
 * clears the logic pointer, after which updateFrame() returns early until the next init1().
 */
#include "screens/map_hud.h"

#include <algorithm>
#include <string>

#include "data/design_data.h"
#include "data/records.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/auto_move_camera.h"
#include "presentation/global.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "screens/hud_bars.h"
#include "screens/hud_effects.h"
#include "screens/hud_hooks.h"
#include "screens/states.h"
#include "screens/tasks.h"
#include "screens/tutorial_overlay.h"
#include "screens/tween_value.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "ui/canvas.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kWhite{255, 255, 255, 255};
// Same colour channels as kWhite with zero alpha, so a blink between the two changes the opacity
// alone.
constexpr Color kClearWhite{255, 255, 255, 0};

// Null while there are no view services. Callers then set the final value at once or skip the
// animation.
Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

void play2d(presentation::sounds::Name name) {
    if (presentation::ViewServices* s = presentation::ViewServices::current()) s->sound().play2d(name.view());
}

template <typename T>
void show(const Handle<T>& h, bool on) {
    if (T* t = h.get()) t->gameObject().setActive(on);
}

// Reads the widget's own active flag, not that of its parents. A widget that is gone counts as
// hidden.
template <typename T>
bool shown(const Handle<T>& h) {
    const T* t = h.get();
    return t && t->gameObject().activeSelf();
}

void setText(const Handle<UiText>& h, std::string_view s) {
    if (UiText* t = h.get()) t->setText(s);
}

// Screen height in target pixels from the top of a widget's lowest or highest edge.
float screenEdge(const Handle<RectTransform>& rect, bool bottom) {
    const RectTransform* r = rect.get();
    // A missing widget or canvas gives 0, the top of the screen, so in a maximum it gives way to a
    // real edge further down.
    if (!r) return 0;
    const Canvas* canvas = r->gameObject().getComponentInParent<Canvas>();
    if (!canvas) return 0;
    const auto corners = r->worldCorners();
    float y = canvas->worldToScreen(corners[0]).y;
    // Compares all four corners, so the result does not depend on their order. With corners at y
    // 40, 40, 96 and 96 the lowest edge is 96 and the highest 40, as y grows downwards here.
    for (const Vec2& c : corners) {
        const float s = canvas->worldToScreen(c).y;
        y = bottom ? std::max(y, s) : std::min(y, s);
    }
    return y;
}

}  // namespace

// Creation order matters in places: right2UI must exist before its task panel can be taken from
// it, and the effects' parent must exist before the effects. The camera hooks come last because
// they look up icons inside finished bars.
MapHud* MapHud::create(Engine& engine, GameObject* canvasObject) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("MapHud", canvasObject);
    rectOf(*o).stretch();
    auto* hud = o->addComponent<MapHud>();
    hud->right2UI = RightPanel2::create(engine, canvasObject);
    // The task panel belongs to the second right panel; the HUD just keeps a handle to it.
    hud->tasks = hud->right2UI->Tasks.get();
    hud->rightUI = RightPanelUI::create(engine, canvasObject);
    hud->TopUI = SharedTopUI::create(engine, canvasObject);
    hud->bottomUI = SharedBottomUI::create(engine, canvasObject);
    // The effects draw over the bars, the tutorial over everything.
    GameObject* fx = scene.create("Effects", canvasObject);
    rectOf(*fx).stretch();
    fx->addComponent<Canvas>(engine.uiCamera());
    hud->CoinShowerFx = CoinShowerFx::create(engine, fx);
    hud->GoldRainFx = GoldRain::create(engine, fx);
    hud->RewardFxUI = RewardFxUI::create(engine, fx);
    hud->tutorialOverlay = TutorialOverlay::create(engine);

    // The popups that pan the map keep clear of the bars.
    // The sell button, once shown, stands over the map under the counters: they keep clear of it too.
    Handle<RectTransform> gold, sell, build;
    if (TopMenuItem* g = hud->TopUI->GoldItem.get())
        if (vh::Image* icon = g->IconImage.get()) gold = &rectOf(icon->gameObject());
    if (SellButton2* s = hud->TopUI->sellButton2.get()) sell = &rectOf(s->gameObject());
    if (vh::Button* b = hud->bottomUI->ButtonBuild.get())
        if (GameObject* icon = b->gameObject().findDeep("Icon")) build = &rectOf(*icon);
    // Both hooks hold handles and measure on each call, so they follow the present layout. With
    // the gold icon ending at 96 and the sell button at 180, the result is 180 while the button is
    // visible and 96 while it is hidden.
    presentation::AutoMoveCamera::goldIconBottom = [gold, sell] {
        const RectTransform* s = sell.get();
        const bool sellShown = s && s->gameObject().activeInHierarchy();
        return std::max(screenEdge(gold, true), sellShown ? screenEdge(sell, true) : 0.0f);
    };
    presentation::AutoMoveCamera::buildButtonTop = [build] { return screenEdge(build, false); };
    return hud;
}

// The bank listeners sit on the banks' own entities, not on the carriers, so destroying the
// carriers alone would leave the banks pointing at a dead HUD.
void MapHud::onDestroy() {
    removeBankListeners();
    carriers_.destroy();
}

void MapHud::Show() {
    if (SharedBottomUI* b = bottomUI.get()) b->Show();
    if (SharedTopUI* t = TopUI.get()) t->Show();
    const bool right = GGlobal::config && GGlobal::config->showRightPanel;
    // Set in both directions, so the panel is hidden when the option is off or there is no config.
    show(rightUI, right);
}

// Mixes work done once (the pool, the button listeners) with work repeated on each entry
// (registrations, hiding, counter resets). It keeps the addresses of both arguments, so they must
// live until Deinit() clears them.
void MapHud::init1(MapLogic& logic, Contexts& contexts) {
    _logic = &logic;
    _contexts = &contexts;
    instance_ = this;

    // The template is the pool's first icon; a returned icon goes back once, whichever of its
    // animation's end and the timed return comes first.
    if (!fxPool) {
        fxPool = std::make_unique<presentation::PoolMono<vh::RewardFxUI>>([this]() -> vh::RewardFxUI* {
            vh::RewardFxUI* t = RewardFxUI.get();
            if (!t) return nullptr;
            Engine* engine = States::exists() ? States::Instance().engine() : nullptr;
            if (!engine) return nullptr;
            vh::RewardFxUI* icon = vh::RewardFxUI::create(*engine, t->gameObject().parent());
            // Reads the flight number when the animation ends, so the number matches and the free
            // flag decides. The timed return passes the number it was launched with instead.
            icon->actionDone = [this, icon] { returnIcon(icon, icon->flight); };
            return icon;
        });
        if (vh::RewardFxUI* t = RewardFxUI.get()) {
            t->actionDone = [this, t] { returnIcon(t, t->flight); };
            // Marked free before it goes into the pool, so a stray end of its animation cannot put
            // it in a second time.
            t->free = true;
            fxPool->Put(t);
        }
    }

    carriers_.destroy();
    // Must run before the refs below are overwritten, as they are the HUD's way back to the banks
    // it registered on earlier. Removing first also keeps a repeated entry from registering twice.
    removeBankListeners();
    EconomicEntity& eco = carriers_.economic();
    eco.AddAnyMoneyListener(this);
    eco.AddAnyScienceListener(this);
    eco.AddAnyMinersProductionListener(this);
    eco.AddAnyScienceStatsListener(this);
    // Both banks report to the same handlers, which tell them apart by isEnergyBank() and
    // isXEnergyBank(). A bank that does not exist is skipped.
    for (EconomicEntity* bank :
         {contexts.economic().xEnergyBankEntity(), contexts.economic().energyBankEntity()}) {
        if (!bank) continue;
        bank->AddEnergyListener(this);
        bank->AddEnergyProductionListener(this);
        bank->AddOverflowListener(this);
    }
    if (EconomicEntity* x = contexts.economic().xEnergyBankEntity()) xEnergyBank_ = EconomicEntityRef(*x);
    if (EconomicEntity* e = contexts.economic().energyBankEntity()) energyBank_ = EconomicEntityRef(*e);
    GameEntity& game = carriers_.game();
    game.AddAnyBuildingListener(this);
    game.AddAnyResearchListener(this);
    game.AddAnyGoldListener(this);
    game.AddAnySellEnergyEventListener(this);
    carriers_.other().AddAnyStorePurchasedEventListener(this);
    if (OtherEntity* level = contexts.other().currentMapLevelEntity()) level->AddAnyCompletedListener(this);

    SharedBottomUI* bottom = bottomUI.get();
    if (bottom) {
        show(bottom->ButtonMapCompleted, false);
        bottom->init(&logic);
    }
    if (RightPanelUI* r = rightUI.get()) r->init(&logic);
    if (vh::Tasks* t = tasks.get()) t->init();

    SharedTopUI* top = TopUI.get();
    if (top) {
        // These items start hidden and come back through OnAnyResearch, OnAnyBuilding, OnOverflow
        // and updateFrame. Hiding them after such an event would undo what it revealed.
        show(top->ScienceItem, false);
        show(top->EnergyItem, false);
        show(top->sellButton2, false);
        show(top->OverflowButton, false);
        show(top->ascensionButton, false);
        // Mirrors the button's active state and must be reset with it; otherwise updateFrame would
        // see no change and leave an available ascension hidden.
        ascensionShown_ = false;
        if (!wired_) {
            // The buttons outlive one map entry, so adding the listeners again would push the
            // screen twice on one tap.
            wired_ = true;
            if (vh::Button* b = top->ascensionButton.get())
                b->addListener([] {
                    // The hook is looked up at the tap, so the screen may be installed after the
                    // HUD is wired.
                    FSMState* s = HudHooks::current().ascension ? HudHooks::current().ascension() : nullptr;
                    if (!s) {
                        Log::warning("no ascension screen");
                        return;
                    }
                    States::Instance().Push(s);
                });
            if (vh::Button* b = top->OverflowButton.get())
                b->addListener([] {
                    // Returns to the map first, so the warning opens directly over it whatever was
                    // on top.
                    States::PopToMapState();
                    FSMState* s =
                        HudHooks::current().economyWarning ? HudHooks::current().economyWarning() : nullptr;
                    if (!s) {
                        Log::warning("no economy warning screen");
                        return;
                    }
                    States::Instance().Push(s);
                });
        }
        // The sale is a command for the next step; hooked on the first entry only.
        if (!sellHooked_)
            if (SellButton2* sell = top->sellButton2.get())
                if (SimpleButton2* b = sell->Button.get()) {
                    // Set once the button has been found; while it is missing, the next entry
                    // tries again.
                    sellHooked_ = true;
                    // Asks for the current MapLogic at the tap rather than capturing this entry's,
                    // because the listener stays on the button for later entries.
                    b->addClickListener([] {
                        if (MapLogic* l = MapLogic::instance; l && l->hasContexts())
                            l->getInputContext().CreateEntity().isInputSell(true);
                    });
                }
        // The countdown is clamped to 0 or more, so -1 matches no real value and the first frame
        // with a running timer writes the text.
        if (SellButton2* sell = top->sellButton2.get()) sell->shownLeftSeconds = -1;
    }
    // The sell bar's number starts from zero, while the four counters below start at minus one,
    // which stays distinct from a real balance of zero.
    currentXEnergyValue = EngNotation::zero;
    for (TopMenuItem* item : {top ? top->CreditsItem.get() : nullptr, top ? top->ScienceItem.get() : nullptr,
                              top ? top->EnergyItem.get() : nullptr, top ? top->GoldItem.get() : nullptr})
        if (item) item->currentValue = EngNotation::minusOne;
    stopBlinking();

    show(RewardFxUI, false);
    show(GoldRainFx, false);
    show(CoinShowerFx, false);
}

// Can be called repeatedly and from init1, Deinit and onDestroy alike: the refs are emptied at the
// end, so a second call finds no bank. Each removal first checks that the entity still has
// listeners of that kind.
void MapHud::removeBankListeners() {
    for (EconomicEntityRef* ref : {&energyBank_, &xEnergyBank_}) {
        if (EconomicEntity* bank = ref->get()) {
            if (bank->hasEnergyListener()) bank->RemoveEnergyListener(this, true);
            if (bank->hasEnergyProductionListener()) bank->RemoveEnergyProductionListener(this, true);
            if (bank->hasOverflowListener()) bank->RemoveOverflowListener(this, true);
        }
        *ref = EconomicEntityRef();
    }
}

// The level's listener is reached through _contexts, so it has to go before that pointer is
// cleared. The null checks let this run without a preceding init1().
void MapHud::Deinit() {
    removeBankListeners();
    if (_contexts)
        if (OtherEntity* level = _contexts->other().currentMapLevelEntity();
            level && level->hasAnyCompletedListener())
            level->RemoveAnyCompletedListener(this, true);
    carriers_.destroy();
    if (vh::Tasks* t = tasks.get()) t->deinit();
    stopBlinking();
    if (Tweens* t = tweens()) {
        // The fill tweens are found by the ids OnEnergy gave them; left running, they would go on
        // moving the bars after the screen is left.
        t->killId("EnergyProgress");
        t->killId("XEnergyProgress");
    }
    _logic = nullptr;
    _contexts = nullptr;
}

// --- counters

void MapHud::OnAnyMoney(EconomicEntity&, const EngNotation& value) {
    if (TopMenuItem* i = TopUI ? TopUI->CreditsItem.get() : nullptr) i->tweenTo(value, false);
}

void MapHud::OnAnyScience(EconomicEntity&, const EngNotation& value) {
    if (TopMenuItem* i = TopUI ? TopUI->ScienceItem.get() : nullptr) i->tweenTo(value, false);
}

void MapHud::OnAnyGold(GameEntity&, int32_t value) {
    if (TopMenuItem* i = TopUI ? TopUI->GoldItem.get() : nullptr)
        i->tweenTo(EngNotation(static_cast<double>(value), 0), true);
}

// The production rate goes to the income text beside the credits and is set at once; the balance
// itself comes through OnAnyMoney.
void MapHud::OnAnyMinersProduction(EconomicEntity&, const EngNotation& value) {
    if (TopMenuItem* i = TopUI ? TopUI->CreditsItem.get() : nullptr)
        setText(i->IncomeText, HudNumbers::formatAddPerSeconds(value));
}

void MapHud::OnAnyScienceStats(EconomicEntity&, const EngNotation& production) {
    if (TopMenuItem* i = TopUI ? TopUI->ScienceItem.get() : nullptr)
        setText(i->IncomeText, HudNumbers::formatAddPerSeconds(production));
}

// Registered on both banks: the energy bank's rate belongs to the energy counter, the other's to
// the sell button.
void MapHud::OnEnergyProduction(EconomicEntity& entity, const EngNotation& value) {
    SharedTopUI* top = TopUI.get();
    if (!top) return;
    if (entity.isEnergyBank()) {
        if (TopMenuItem* i = top->EnergyItem.get())
            setText(i->IncomeText, HudNumbers::formatAddPerSeconds(value));
    } else if (entity.isXEnergyBank()) {
        if (SellButton2* s = top->sellButton2.get())
            setText(s->TextProduction, HudNumbers::formatAddPerSeconds(value));
    }
}

// Serves both banks. One drives the sell bar, its number and the blinking, the other the energy
// counter and its bar. During the catch-up, or without tweens, the fills jump to their values.
void MapHud::OnEnergy(EconomicEntity& entity, const EngNotation& value, const EngNotation& maxValue) {
    SharedTopUI* top = TopUI.get();
    if (!top) return;
    Tweens* t = tweens();
    const bool resuming = HudNumbers::resuming();
    if (entity.isXEnergyBank()) {
        // Avoids dividing by a zero capacity and leaves bar, number and blinking as they are.
        if (maxValue.isZero()) return;
        SellButton2* sell = top->sellButton2.get();
        vh::Image* bar = sell ? sell->ProgressImage.get() : nullptr;
        // An empty bank gives 0.014, a half-full one 0.5 / 1.028 + 0.014, about 0.500, and a full
        // one about 0.987, so the fill stays a little short of both ends of the image.
        const float f = (value / maxValue).ToFloat() / kSellFillScale + kSellFillStart;
        if (bar) {
            if (resuming || !t) {
                // A fill tween still running would overwrite the value set on the next line.
                if (t) t->killId("XEnergyProgress");
                bar->setFillAmount(f);
            } else {
                // Linear over one simulation step, so successive changes join into an even
                // movement.
                t->fillTo(bar, f, TimeUtils::DELTA_TIME).ease(Ease::Linear).id("XEnergyProgress");
            }
        }
        // The bar blinks while the bank is full.
        if (maxValue <= value) {
            // The catch-up starts nothing; the first change after it finds the bank full.
            if (!blinking() && !resuming) startBlinking();
        } else {
            stopBlinking();
        }
        if (sell)
            HudNumbers::TweenValue(currentXEnergyValue, value, sell->TextMoney.get(), std::nullopt, true);
        return;
    }
    if (!entity.isEnergyBank()) return;
    TopMenuItem* item = top->EnergyItem.get();
    if (!item) return;
    // Zero capacity shows an empty bar here, and the number below is still updated.
    const float f = maxValue.isZero() ? 0.0f : (value / maxValue).ToFloat();
    if (vh::Image* bar = item->ProgressImage.get()) {
        if (resuming || !t) {
            if (t) t->killId("EnergyProgress");
            bar->setFillAmount(f);
        } else {
            t->fillTo(bar, f, TimeUtils::DELTA_TIME).ease(Ease::Linear).id("EnergyProgress");
        }
    }
    item->tweenTo(value, false);
}

void MapHud::OnOverflow(EconomicEntity& entity, const EngNotation&) {
    // The event's value is not used: it is a prompt to ask the entity service. Events from the
    // other bank are ignored, though it shares this listener.
    if (!entity.isEnergyBank() || !_logic) return;
    if (SharedTopUI* top = TopUI.get())
        show(top->OverflowButton, _logic->services().entity.isEnergyOverflow());
}

// Reveals the sell button when a train building is reported. Hiding it is left to init1() and to
// updateFrame(), which does so while there is no train entity.
void MapHud::OnAnyBuilding(GameEntity&, const GBuilding* data) {
    if (!data || data->type != BuildingType::Train) return;
    if (SharedTopUI* top = TopUI.get()) show(top->sellButton2, true);
}

void MapHud::OnAnyResearch(GameEntity&, const GResearch* data) {
    SharedTopUI* top = TopUI.get();
    if (!data || !top || data->buildings.empty()) return;
    bool research = false;
    bool energy = false;
    // Collects both flags over the whole list before touching the widgets. A Research building
    // counts by its type alone, while an OreConverter or Ship counts only if its prototype is
    // marked available.
    for (const GBuilding* b : data->buildings) {
        if (!b) continue;
        if (b->type == BuildingType::Research) research = true;
        const GameEntity* proto = EntityService::protoOf(b);
        if (proto && proto->hasBuildingProto() && proto->buildingProto().isAvailable &&
            (b->type == BuildingType::OreConverter || b->type == BuildingType::Ship))
            energy = true;
    }
    if (research) show(top->ScienceItem, true);
    // On the tutorial level the energy counter stays hidden even when such a building is unlocked.
    if (energy && !(_logic && _logic->isTutorialLevel())) show(top->EnergyItem, true);
}

void MapHud::OnAnyCompleted(OtherEntity& entity) {
    if (!entity.isCurrentMapLevel()) return;
    if (SharedBottomUI* b = bottomUI.get()) show(b->ButtonMapCompleted, true);
}

// --- sell bar blinking

bool MapHud::blinking() const {
    // Checks that the sequence is still active as well as that a handle is held, so a handle to an
    // ended one does not count as blinking.
    Tweens* t = tweens();
    return t && sendTrainAnimation && t->isActive(sendTrainAnimation);
}

void MapHud::startBlinking() {
    Tweens* t = tweens();
    SellButton2* sell = TopUI ? TopUI->sellButton2.get() : nullptr;
    vh::Image* bar = sell ? sell->ProgressImage.get() : nullptr;
    if (!t || !bar) return;
    SequenceRef seq = t->sequence(bar);
    // A fade out and a fade in of 0.3 s each make one blink of 0.6 s, repeated until
    // stopBlinking() kills the sequence through the stored handle.
    seq.append(t->colorTo(bar, kClearWhite, kBlinkSeconds));
    seq.append(t->colorTo(bar, kWhite, kBlinkSeconds));
    seq.loops(-1);
    sendTrainAnimation = seq;
}

// Works whether or not a blink is running, which lets init1(), Deinit() and each change below full
// call it freely. A kill can land in mid-fade, so the bar is set back to full white or it would
// stay half transparent.
void MapHud::stopBlinking() {
    if (Tweens* t = tweens(); t && sendTrainAnimation) t->kill(sendTrainAnimation);
    sendTrainAnimation = {};
    SellButton2* sell = TopUI ? TopUI->sellButton2.get() : nullptr;
    if (vh::Image* bar = sell ? sell->ProgressImage.get() : nullptr) bar->setColor(kWhite);
}

// --- effects

void MapHud::OnAnySellEnergyEvent(GameEntity&, const EngNotation&) {
    // Sales replayed in the offline catch-up start no shower.
    if (HudNumbers::resuming()) return;
    const double now = unscaledNow ? unscaledNow() : time().unscaledTime();
    // After a shower at 100 s, a sale at 130 s or exactly 140 s plays none and one at 141 s does.
    // A suppressed sale leaves the time alone, so frequent sales do not push the next shower back.
    if (now > lastCoinShowerTime + kCoinShowerInterval) {
        if (vh::CoinShowerFx* fx = CoinShowerFx.get()) fx->restart();
        lastCoinShowerTime = now;
    }
    // Outside the interval check, because a sale ends the full-bank blink even when no shower
    // plays.
    stopBlinking();
}

void MapHud::returnIcon(vh::RewardFxUI* icon, unsigned flight) {
    // The flight number rejects a late timer. If flight 4 ends early and the icon is reused as
    // flight 5, the timer of flight 4 still fires but finds 5 and does nothing. The free flag
    // stops a second return within the same flight.
    if (!icon || !icon->alive() || icon->free || icon->flight != flight || !fxPool) return;
    icon->free = true;
    fxPool->Put(icon);
}

void MapHud::OnAnyStorePurchasedEvent(OtherEntity&, const InputEntityRef& inputEntity) {
    Log::info("OnAnyStorePurchasedEvent");
    // Keeps an exception in showing the reward from reaching the code that sent the event; it is
    // logged instead.
    try {
        InputEntity* command = inputEntity.get();
        if (!command || !command->hasInputPurchaseStore()) return;
        // Restoring earlier purchases shows no reward.
        if (command->hasInputPurchasePrice() && command->inputPurchasePrice().type == BuyType::Restore)
            return;
        const GStore* item = command->inputPurchaseStore().data;
        if (!item || !fxPool) return;
        presentation::Global* global = presentation::Global::instance();
        const std::string atlas = global ? global->StoreIconAtlas : std::string(art::kStoreIcons);
        const presentation::SpriteAsset asset{atlas + item->icon, 480, 480};
        // Without a name or an existing sprite the handler stops here, so such an item gets no
        // icon, rain or sound.
        if (item->icon.empty() || !asset.exists()) return;
        Engine* engine = States::exists() ? States::Instance().engine() : nullptr;
        if (!engine) return;
        const Sprite& sprite = asset.load(engine->sprites());
        vh::RewardFxUI* icon = fxPool->GetActive();
        if (!icon) return;
        icon->free = false;
        // A new number for each use makes the timed return of an earlier use void.
        const unsigned flight = ++icon->flight;
        // Puts the icon above its siblings, including icons still in flight.
        icon->gameObject().setAsLastSibling();
        icon->setSprite(&sprite, 0);
        icon->gameObject().setActive(true);
        // The values are passed as parameters because a coroutine copies those into its frame,
        // while captures would die with the temporary lambda at the first wait. The handle yields
        // null for an icon destroyed meanwhile, which returnIcon ignores.
        startRoutine([](MapHud* hud, Handle<vh::RewardFxUI> h, unsigned f) -> Routine {
            co_await waitSeconds(kRewardIconSeconds);
            hud->returnIcon(h.get(), f);
        }(this, Handle<vh::RewardFxUI>(icon), flight));
        // Gold adds the rain and a sound of its own; the icon has been launched in either case.
        if (item->type == "gold") {
            if (GoldRain* fx = GoldRainFx.get()) fx->restart();
            play2d(presentation::sounds::kCoinsMax);
        } else {
            play2d(presentation::sounds::kPurchase);
        }
    } catch (const std::exception& e) {
        Log::error(std::string("OnAnyStorePurchasedEvent failed: ") + e.what());
    }
}

// --- every frame

void MapHud::updateFrame() {
    MapLogic* logic = _logic;
    if (!logic || !logic->hasContexts()) return;
    SharedTopUI* top = TopUI.get();
    if (!top) return;
    if (vh::Button* b = top->ascensionButton.get()) {
        const GameContext& game = logic->getGameContext();
        const bool available = game.hasAscensionAvailable() && game.ascensionAvailable().value;
        // Touches the button only when the flag differs from what is shown, not on every frame.
        if (available != ascensionShown_) {
            ascensionShown_ = available;
            b->gameObject().setActive(available);
        }
    }
    SellButton2* sell = top->sellButton2.get();
    GameEntity* train = logic->getTrainEntity();
    if (!sell) return;
    if (!train) {
        // Every level is expected to have a train; without one there is nothing to sell.
        if (sell->gameObject().activeSelf()) sell->gameObject().setActive(false);
        return;
    }
    // A timer on the train means it is away: selling is then disabled and the time left replaces
    // the sell text.
    const bool away = train->hasTimer();
    if (away) {
        const double left = logic->services().entity.getTimerLeftSeconds(*train, 0);
        // Cuts to whole seconds and clamps negatives, so 12.7 shows as 12 and an overdue timer as
        // 0. The comparison below rewrites the text once per second instead of once per frame.
        const int seconds = left > 0 ? static_cast<int>(left) : 0;
        if (seconds != sell->shownLeftSeconds) {
            sell->shownLeftSeconds = seconds;
            setText(sell->TextLeftTime, Utils::formatLeftTime(static_cast<float>(seconds)));
        }
    }
    // Enabled should be the opposite of away, so equality means the button is out of date and
    // needs switching. The two texts below follow the same pattern, and one is visible while the
    // other is hidden.
    if (SimpleButton2* b = sell->Button.get(); b && b->isEnabled() == away) b->SetEnabled1(!away);
    if (shown(sell->TextSell) == away) show(sell->TextSell, !away);
    if (shown(sell->TextLeftTime) != away) show(sell->TextLeftTime, away);
}

}  // namespace vh
