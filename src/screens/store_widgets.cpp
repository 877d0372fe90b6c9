/*
 * Runs the price buttons, item cards and item carousel of the store, and builds their object
 * trees. A builder makes the objects, init ties them to a design data row, and refresh then
 * re-reads the purchase entity, the gold or the advertisement state and rewrites a text when what
 * it shows has changed. A click changes no game state itself: it creates an input entity that
 * carries the price and the purchase. With a null row the buttons and cards stay inert, so init
 * must come before refresh has any effect. The carousel turns a ring of mini cards and binds one
 * purchase button to the card at index 2, the centre.
 */
#include "screens/store_widgets.h"

#include <algorithm>
#include <cmath>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/view_services.h"
#include "screens/base_window.h"
#include "screens/store_state.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/systems/store_system.h"
#include "ui/button.h"
#include "ui/graphic.h"
#include "ui/scene_utils.h"
#include "ui/tweens.h"
#include "values/plural.h"
#include "values/utils.h"

namespace vh {

namespace {

using presentation::ButtonColorType;
using presentation::Global;

constexpr int kStoreIconPixels = 220;
// A price button with a second line: the price (or the video mark) in the face's upper half, the
// line below it clear of the face's lower rim (the art's face ends a sixth above the foot).
constexpr float kMainLineY = 0.14f;
// A fraction of the button height, measured from its middle: on a button 130 high the second line
// sits 20.8 below the centre, and kMainLineY lifts the main text 18.2 above it.
constexpr float kSecondLineY = -0.16f;
// Replaces the dark ink the builder gives the description, value and state texts.
constexpr Color kOnDarkBack{232, 220, 196, 255};

// Null while no view services exist. Callers must cope without animation: the carousel then jumps
// straight to its end position.
Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

// A non-null result is what this code treats as a purchase in effect. The link is resolved anew at
// each call, so callers notice when the entity appears or goes away.
OtherEntity* storeEntityOf(const GStore& item) {
    return linkedEntity<OtherEntity>(item.storeEntity);
}

// The level's logic once it has its contexts.
MapLogic* logic() {
    MapLogic* l = MapLogic::instance;
    return l && l->hasContexts() ? l : nullptr;
}

// Without a level the player counts as having 0 gold, so any positive price is unaffordable rather
// than an error.
int playerGold() {
    MapLogic* l = logic();
    return l ? l->GetPlayerGold() : 0;
}

// The check must come before levelContexts() is used. The same holds for the two accessors below,
// and their callers test for null.
EconomicContext* economic() {
    return screens_detail::hasLevelContexts() ? &screens_detail::levelContexts().economic() : nullptr;
}

InputContext* input() {
    return screens_detail::hasLevelContexts() ? &screens_detail::levelContexts().input() : nullptr;
}

GameContext* game() {
    return screens_detail::hasLevelContexts() ? &screens_detail::levelContexts().game() : nullptr;
}

std::string sprite(std::string_view name) {
    return Utils::createTMPSprite(name);
}

// An empty handle is skipped. Mini cards rely on this, since the builder gives them no texts,
// state line or button.
void setActive(const ObjectHandle& o, bool active) {
    if (GameObject* g = o.get()) g->setActive(active);
}

template <typename C>
void setActive(const Handle<C>& c, bool active) {
    if (C* p = c.get()) p->gameObject().setActive(active);
}

template <typename C>
void setText(const Handle<C>& label, std::string_view text) {
    if (UiText* t = label.get()) t->setText(text);
}

void setStoreIcon(vh::Image* image, std::string_view icon, int pixels) {
    if (!image) return;
    Global* global = Global::instance();
    const std::string atlas = global ? global->StoreIconAtlas : std::string(art::kStoreIcons);
    image->setSprite(atlas + std::string(icon), pixels, pixels);
}

// Empty art leaves the present back in place, so a missing special back falls back to the one set
// before it.
void setBack(vh::Image* image, const presentation::SpriteAsset& art) {
    if (image && !art.empty()) image->setSprite(art.name, art.width, art.height);
}

}  // namespace

// --- price button

SimpleButton2* StoreButton::getButton() {
    // Finds the SimpleButton2 on the same object or adds one on first use, so the component works
    // whether or not a builder assigned button beforehand.
    if (!button) {
        SimpleButton2* b = gameObject().getComponent<SimpleButton2>();
        if (!b) b = gameObject().addComponent<SimpleButton2>(ButtonColorType::Yellow);
        button = b;
    }
    SimpleButton2* b = button.get();
    // wired_ keeps the click listener to one per component. Without it each call here would add
    // another, and one press would run onClick2 several times.
    if (b && !wired_) {
        wired_ = true;
        b->addClickListener([this] { onClick2(); });
    }
    return b;
}

// Clears what an earlier item left on the button before binding the new one, because the carousel
// reuses a single button for all its items. Setting shown_ to Other makes the next refresh write
// the label even if the new item is of the same kind.
void StoreButton::init(const GStore* item) {
    data = item;
    shown_ = Shown::Other;
    SimpleButton2* b = getButton();
    if (!b) return;
    b->setInteractableWhenDisabled(false);
    b->WaitsForVideo = false;
    b->resetDisableFlags();
    b->setColor(ButtonColorType::Green);
    setReasonNote("");
    if (!item) return;
    if (item->goldPrice > 0) {
        // A gold button must still take clicks while it is disabled for lack of gold, since that
        // click is what sends the player to the gold tab in onClick2.
        b->setInteractableWhenDisabled(true);
    } else {
        b->setColor(ButtonColorType::Yellow);
    }
    refresh();
}

void StoreButton::init(std::string_view id) {
    const GStore* item = GStore::find(id);
    if (!item) {
        // Design data can come from a download that lacks a row the screens name.
        Log::error("store item not found " + std::string(id));
        // Dropping the old item first means the hidden button cannot go on selling what it showed
        // before.
        init(static_cast<const GStore*>(nullptr));
        gameObject().setActive(false);
        return;
    }
    // Brings back a button that an earlier lookup of a missing row had hidden.
    gameObject().setActive(true);
    init(item);
}

bool StoreButton::isAdButton() const {
    return data && data->goldPrice == 0;
}

// The standing note of the button. It is kept apart from the reason note, so it reappears by
// itself once the reason is cleared.
void StoreButton::setAdditionalText(std::string_view text) {
    ownNote_ = std::string(text);
    showNote();
}

// Safe to call on each refresh: an unchanged note returns before any text or layout is touched.
void StoreButton::setReasonNote(std::string note) {
    if (note == reasonNote_) return;
    reasonNote_ = std::move(note);
    showNote();
}

// Picks one note by rank: none for a running purchase, then the reason, then the button's own
// note. It needs both texts of a button made by priceButton; with fewer than two it does nothing.
void StoreButton::showNote() {
    // A running purchase says so on its own: no price note, no "watch a video" under it.
    static const std::string kNone;
    const std::string& text = shown_ == Shown::Purchased ? kNone
                              : reasonNote_.empty()      ? ownNote_
                                                         : reasonNote_;
    SimpleButton2* b = getButton();
    if (!b || b->Text.size() < 2) return;
    if (UiText* second = b->Text[1].get()) {
        second->setText(text);
        second->gameObject().setActive(!text.empty());
    }
    // The main text makes room for the second one below it.
    if (UiText* main = b->Text[0].get()) {
        RectTransform& r = rectOf(main->gameObject());
        const float h = rectOf(b->gameObject()).height();
        r.setAnchoredY(text.empty() ? 0 : h * kMainLineY);
    }
}

// Decides between three faces in order: purchased, advertisement, gold. shown_ remembers the face,
// so the main label is written on a change of face, while the enabled flags and the reason note
// are brought up to date on each call that reaches them.
void StoreButton::refresh() {
    const GStore* item = data;
    if (!item) return;
    SimpleButton2* b = button.get();
    if (!b) return;
    // Collectible items skip this check and can be bought again while their purchase entity
    // exists. For the others with a PM flag, an existing entity means the purchase is running.
    if (!Utils::containsFlag(item->flags, StoreFlags::Collectible) &&
        Utils::containsAnyFlag(item->flags, StoreFlags::PM)) {
        const bool owned = storeEntityOf(*item) != nullptr;
        b->setEnabled(SimpleButtonFlags::AlreadyPurchased, !owned);
        if (owned) {
            setReasonNote("");
            if (shown_ != Shown::Purchased) {
                shown_ = Shown::Purchased;
                b->setAndLocalizeText1("purchased");
                // setReasonNote has already run with the old shown_ and may have returned early,
                // so the note has to be drawn again now that Purchased suppresses it.
                showNote();
            }
            return;
        }
    }
    if (item->goldPrice <= 0) {
        if (shown_ != Shown::Ad) {
            shown_ = Shown::Ad;
            b->setText1(sprite(art::textSprite("ad")));
            showNote();
        }
        b->WaitsForVideo = true;
        const bool ready = Ads::IsRewardedReady(Ads::STORE);
        // Readiness can change between refreshes, so the flag and the note follow it each time.
        // When a video becomes ready the empty reason lets the button's own note show again.
        b->setEnabled(SimpleButtonFlags::AdState, ready);
        setReasonNote(ready ? "" : Localization::Localize("store.NoVideo"));
        return;
    }
    // Having exactly the price is enough: 50 gold buys an item that costs 50. onClick2 tests the
    // same limit from the other side.
    const bool affordable = playerGold() >= item->goldPrice;
    b->setEnabled(SimpleButtonFlags::NotEnoughResources, affordable);
    setReasonNote(affordable ? "" : Localization::Localize("store.NotEnoughGold"));
    if (shown_ != Shown::Gold) {
        shown_ = Shown::Gold;
        b->setText1(std::to_string(item->goldPrice) + " " + sprite(art::textSprite("gold")));
        showNote();
    }
}

// Turns a press into a purchase command, or into a visit to the gold tab when the gold does not
// suffice. It checks gold and advertisement readiness again, because the button may have been
// refreshed some time before the press.
void StoreButton::onClick2() {
    const GStore* item = data;
    SimpleButton2* b = button.get();
    if (!item || !b || b->hasDisabledFlag(SimpleButtonFlags::AlreadyPurchased)) return;
    const double now = time().time();
    // A press inside the window leaves lastClickTime alone, so rapid tapping does not keep
    // extending the wait.
    if (now - lastClickTime < kDoubleClickSeconds) {
        Log::info("disabled StoreButton fast double click");
        return;
    }
    lastClickTime = now;
    InputContext* commands = input();
    if (item->goldPrice <= 0) {
        // A command made without an advertisement to show would wait for a result that never
        // comes, and the next reward of any placement would apply it.
        if (!Ads::IsRewardedReady(Ads::STORE)) {
            Log::info("no rewarded advertisement ready for " + item->id);
            return;
        }
        if (!commands) return;
        // The command is complete before the video starts, so it is already there when the result
        // arrives. Unlike the gold command it is not marked with isApplyReward here, as the reward
        // still depends on the video.
        InputEntity& e = commands->CreateEntity();
        e.AddInputWatchRewardedAd(Ads::STORE);
        e.AddInputPurchasePrice(EngNotation::zero, BuyType::Ad);
        // The design data holds minutes and the command takes seconds: 30 minutes become 1800.
        e.AddInputPurchaseStore(item, item->durationMinuts * 60, 1);
        // Runs after the standard inputs are on the entity, so the hook can add to them or adjust
        // them.
        if (customInputEntityAction) customInputEntityAction(e);
        Ads::showRewarded(item->id);
        return;
    }
    if (playerGold() < item->goldPrice) {
        StoreState::showGoldTab();
        return;
    }
    if (!commands) return;
    InputEntity& e = commands->CreateEntity();
    // The gold is not deducted here. The command carries the price along with the purchase, and
    // isApplyReward marks it as ready to apply without waiting for a video.
    e.AddInputPurchasePrice(EngNotation(item->goldPrice, 0), BuyType::Gold);
    e.AddInputPurchaseStore(item, item->durationMinuts * 60, 1);
    e.isApplyReward(true);
    if (customInputEntityAction) customInputEntityAction(e);
}

// --- card

std::string StoreItem::getItemTitle(const GStore& item) {
    // The text is looked up under a key made from the type and one made from the id, which lets
    // items of a type share a wording. The item's value replaces {value} first, then the duration
    // in minutes is filled in.
    std::string title = Localization::localizedWithFallback("store." + item.type, "store." + item.id);
    title = fillCount(title, "{value}", item.value);
    return Utils::smartDurationReplaceMinutes(title, item.durationMinuts);
}

std::string StoreItem::getItemDescription(const GStore& item) {
    std::string desc =
        Localization::localizedWithFallback("store." + item.type + ".desc", "store." + item.id + ".desc");
    desc = fillCount(desc, "{value}", item.value);
    return Utils::smartDurationReplaceMinutes(desc, item.durationMinuts);
}

// Binds the card to a row and picks how it updates itself. A mini card takes just the icon and the
// no-ads mark from the row; titles, backs, state line and button are left to full cards. The row
// is kept by pointer and read again on later refreshes, so it must outlive the card.
void StoreItem::init(const GStore* item, bool isMini) {
    data = item;
    mini = isMini;
    if (!item) return;
    setActive(ImageNoAds, item->removeAds);
    setStoreIcon(Image.get(), item->icon, kStoreIconPixels);
    Global* global = Global::instance();
    const std::string_view type = item->type;
    if (!mini) {
        setActive(RectAds, item->removeAds);
        setActive(ImageSelected, false);
        // The plain back goes on first, and the gold and turbo types replace it below.
        if (global) setBack(ImageBack.get(), global->StoreBack);
        if (type == StoreItemTypes::Gold) {
            if (UiText* t = TextTitle.get(); t && global) t->setColor(global->ColorGold);
            if (global) setBack(ImageBack.get(), global->StoreBackGold);
            // The gold back is dark.
            for (const Handle<UiText>& t : {TextDescription, TextValue, TextState}) {
                if (UiText* label = t.get()) label->setColor(kOnDarkBack);
            }
        } else if (type == StoreItemTypes::Boost || type == StoreItemTypes::RewindMoney ||
                   type == StoreItemTypes::Research || type == StoreItemTypes::RewindScience ||
                   type == StoreItemTypes::Transport || type == StoreItemTypes::TrainSpeed ||
                   type == StoreItemTypes::Income) {
            if (global) setBack(ImageBack.get(), global->StoreBackTurbo);
        }
        setStateLine(false);
        if (StoreButton* b = Button.get()) {
            b->init(item);
            // Must follow b->init, because isAdButton reads the row that init stores.
            if (b->isAdButton()) b->setAdditionalText(Localization::Localize("store.WatchAD"));
        }
        setText(TextTitle, getItemTitle(*item));
        setText(TextDescription, getItemDescription(*item));
    }
    setActive(ValuesRect, false);

    // Drops the action of an earlier item, as types without a branch below would otherwise keep
    // running it. The lambdas read data without a check; that holds because refresh returns on a
    // null row and initAsInventory clears the action too.
    updateAction = nullptr;
    if (type == StoreItemTypes::Research || type == StoreItemTypes::Transport ||
        type == StoreItemTypes::TrainSpeed) {
        updateAction = [this] {
            OtherEntity* e = storeEntityOf(*data);
            if (!e) {
                setStateLine(false);
                return;
            }
            // The bonus grows by the item's value per level: level 3 with a value of 5 shows +15%.
            // An entity without a level counts as level 0.
            const int percent = (e->hasStoreLevel() ? e->storeLevel().value : 0) * data->value;
            if (percent != shownPercent_ || !RectState.get() || !RectState->activeSelf()) {
                shownPercent_ = percent;
                showRectState(Utils::replaceKey("+{0}%", "{0}", std::to_string(percent)));
            }
        };
    } else if (type == StoreItemTypes::Gold) {
        updateAction = [this] {
            GameContext* g = game();
            setCount(art::textSprite("gold"), g && g->hasGold() ? g->gold().value : 0, data->value);
        };
    } else if (type == StoreItemTypes::Tools) {
        updateAction = [this] {
            GameContext* g = game();
            setCount(art::textSprite("tool"), g && g->hasTools() ? g->tools().value : 0, data->value);
        };
    } else if (type == StoreItemTypes::Chainsaw) {
        updateAction = [this] {
            GameContext* g = game();
            setCount(art::textSprite("saw"), g && g->hasWeedTools() ? g->weedTools().value : 0, data->value);
        };
    } else if (type == StoreItemTypes::Plates) {
        updateAction = [this] {
            GameContext* g = game();
            setCount(art::textSprite("plate"), g && g->hasPlates() ? g->plates().value : 0, data->value);
        };
    }
    setEntity();
    // refresh returns early for a mini card, so this direct call is the one run of the action that
    // init gives it.
    if (updateAction) updateAction();
    refresh();
}

// Turns a full card into a skin card. With no row, refresh, updateState and setEntity all return
// at once, so what is set here stays as it is.
void StoreItem::initAsInventory(std::string_view skin) {
    data = nullptr;
    mini = false;
    updateAction = nullptr;
    gameObject().setName(std::string(skin));
    setActive(ImageNoAds, false);
    setActive(RectAds, false);
    setActive(ImageSelected, false);
    setStateLine(false);
    setActive(ValuesRect, false);
    setActive(TextDescription, false);
    if (Global* global = Global::instance()) setBack(ImageBack.get(), global->StoreBackSkin);
    if (vh::Image* icon = Image.get()) {
        setStoreIcon(icon, "preview_" + std::string(skin), kStoreIconPixels);
        rectOf(icon->gameObject()).setAnchoredY(kSkinPreviewY);
    }
    setText(TextTitle, Localization::Localize(skin));
    StoreButton* b = Button.get();
    if (!b) return;
    // The null row makes onClick2 return without buying, which leaves the press to the listener
    // added below.
    b->init(static_cast<const GStore*>(nullptr));
    if (SimpleButton2* sb = b->getButton()) {
        // The lambda owns a copy of the name, since the string_view may be gone by the time of the
        // click. The skin is requested through a command, and a press without a level does
        // nothing.
        sb->addClickListener([type = std::string(skin)] {
            if (InputContext* commands = input()) commands->CreateEntity().AddInputSetSkin(type);
        });
    }
}

// Labels the button of a running purchase at once. The text goes straight to the button, past the
// shown_ check in StoreButton::refresh, which is why forgetShownText follows.
void StoreItem::setEntity() {
    if (!data || mini) return;
    if (storeEntityOf(*data) && !Utils::containsFlag(data->flags, StoreFlags::Collectible)) {
        if (StoreButton* b = Button.get()) {
            if (SimpleButton2* sb = b->getButton()) sb->setText1(Localization::Localize("Activated") + " ");
            b->forgetShownText();
        }
    }
}

// Hides offers that would have no effect yet: rewinds need a production above or below zero, and
// the driver and train speed items need a train with a building. Without a level these are hidden;
// other types keep their present visibility.
void StoreItem::updateState() {
    if (!data) return;
    const std::string_view type = data->type;
    EconomicContext* eco = economic();
    if (type == StoreItemTypes::RewindMoney) {
        gameObject().setActive(eco && eco->hasMinersProduction() &&
                               eco->minersProduction().value.isNotZero());
    } else if (type == StoreItemTypes::Driver || type == StoreItemTypes::TrainSpeed) {
        MapLogic* l = logic();
        GameEntity* train = l ? l->getTrainEntity() : nullptr;
        gameObject().setActive(train != nullptr && train->hasBuilding());
    } else if (type == StoreItemTypes::RewindScience) {
        gameObject().setActive(eco && eco->hasScienceStats() && eco->scienceStats().production.isNotZero());
    }
}

// Flashes the frame: full alpha for the hold time, then a fade to zero.
void StoreItem::select(bool sel) {
    vh::Image* frame = ImageSelected.get();
    if (!frame) return;
    frame->gameObject().setActive(sel);
    utils::SetAlpha(*frame, 1);
    Tweens* t = tweens();
    if (!t) return;
    // A fade left from an earlier flash would go on dimming the frame, so it is ended before the
    // new one starts.
    t->killTarget(frame);
    t->alphaTo(frame, 0, kHighlightFadeSeconds).delay(kHighlightHoldSeconds);
}

// The no-ads line occupies the same place on the card as the state line, so it is hidden before
// the state text is shown.
void StoreItem::showRectState(std::string_view text) {
    if (mini || !data || data->type == StoreItemTypes::Gold) return;
    setActive(RectAds, false);
    setStateLine(true);
    setText(TextState, text);
}

void StoreItem::setStateLine(bool shown) {
    if (GameObject* o = RectState.get()) {
        if (o->activeSelf() != shown) o->setActive(shown);
    }
    // Shown times are 0 or more, so -1 matches none of them and the next timer text is sure to be
    // written.
    if (!shown) shownSeconds_ = -1;
}

void StoreItem::setValueLine(std::string_view icon, int value) {
    // Comes before the comparison because init hides the line without resetting shownValue_: an
    // unchanged value still has its old text and just needs to be shown again.
    if (GameObject* o = ValuesRect.get(); o && !o->activeSelf()) o->setActive(true);
    if (value == shownValue_) return;
    shownValue_ = value;
    setText(TextValue, sprite(icon) + " " + std::to_string(value));
}

// Two numbers go to two places: the reward to the value line, the player's stock to the state
// line. A card that gives 5 tools to a player with 12 shows 5 above and "you have" 12 below.
void StoreItem::setCount(std::string_view icon, int count, int reward) {
    setValueLine(icon, reward);
    // Gold cards and mini cards have no state line (showRectState would drop it after the text
    // was formatted, every frame).
    if (mini || !data || data->type == StoreItemTypes::Gold) return;
    // An equal count is not enough to skip the work, as the line may have been hidden since it was
    // written.
    if (count == shownCount_ && RectState.get() && RectState->activeSelf()) return;
    shownCount_ = count;
    showRectState(Localization::Localize("you_have") + " " + sprite(icon) + " " + std::to_string(count));
}

// Runs the type's own action, then the countdown of a running purchase. It does nothing while the
// shell restarts.
void StoreItem::refresh() {
    if (mini || !data || Shell::restarting()) return;
    if (updateAction) updateAction();
    // The state line of these cards belongs to updateAction. Going on would hide the count just
    // written whenever the item has no purchase entity.
    if (Utils::containsFlag(data->flags, StoreFlags::Collectible) ||
        Utils::containsFlag(data->flags, StoreFlags::DisplayCount))
        return;
    OtherEntity* e = storeEntityOf(*data);
    if (!e) {
        setStateLine(false);
        return;
    }
    if (!e->hasTimer()) return;
    double left = 0;
    if (MapLogic* l = logic()) left = l->services().entity.getTimerLeftSeconds(*e, 0.0);
    // Whole seconds keep the text steady between frames: 90.7 and 90.2 seconds left both give 90
    // and cause one write. A timer that has run past its end reads 0.
    const long whole = static_cast<long>(std::floor(std::max(0.0, left)));
    if (whole == shownSeconds_ && RectState.get() && RectState->activeSelf()) return;
    showRectState(Utils::formatLeftTime(static_cast<float>(whole)));
    shownSeconds_ = whole;
}

void StoreItem::showRewindValue(std::string_view icon, const EngNotation& amount) {
    if (GameObject* o = ValuesRect.get(); o && !o->activeSelf()) o->setActive(true);
    if (amount == shownRewind_) return;
    shownRewind_ = amount;
    setText(TextValue, sprite(icon) + " " + amount.ToString());
}

// --- carousel

StoreItem* CarouselStore::card(size_t i) const {
    return i < items.size() ? items[i].get() : nullptr;
}

// Rebuilds the ring from the rows that have an icon. The order matters: old cards go first, then
// the layout is brought up to date, then the width is measured, and the cards are placed by the
// step derived from it.
void CarouselStore::init(const std::vector<const GStore*>& list) {
    std::vector<const GStore*> iconed;
    for (const GStore* item : list) {
        if (item && !item->icon.empty()) iconed.push_back(item);
    }
    const int n = static_cast<int>(iconed.size());
    itemCount_ = n;
    singleItem = n < 2;
    built_ = true;
    if (vh::Button* left = ButtonLeft.get()) {
        // Left moves the strip by +1 and right by -1, the direction of the automatic scroll. A
        // press ends that scroll until restartAutoScroll is called, so it does not work against
        // the player.
        left->addListener([this] {
            stopAutoScroll();
            move(+1);
        });
    }
    if (vh::Button* right = ButtonRight.get()) {
        right->addListener([this] {
            stopAutoScroll();
            move(-1);
        });
    }
    if (RectTransform* strip = Movable.get()) utils::DestroyChildren(&strip->gameObject(), true);
    items.clear();
    // The width is read right after this. A stale width of 0 would make the step 0 and put all the
    // cards on one spot.
    ui::forceLayout(gameObject());
    width = MovableParent ? MovableParent->width() : 0;
    step = kStepOfWidth * width;

    if (GridLayoutGroup* grid = GridPoints.get()) utils::DestroyChildren(&grid->gameObject(), true);
    points.clear();

    const bool any = n > 0;
    if (RectTransform* strip = Movable.get()) strip->gameObject().setActive(any);
    if (GridLayoutGroup* grid = GridPoints.get()) grid->gameObject().setActive(any);
    if (StoreButton* buy = ButtonPurchase.get()) buy->gameObject().setActive(any);
    if (TextItemName) TextItemName->gameObject().setActive(any);
    if (!any) {
        Log::warning("carousel without an item to show");
        if (vh::Button* l = ButtonLeft.get()) l->gameObject().setActive(false);
        if (vh::Button* r = ButtonRight.get()) r->gameObject().setActive(false);
        stopAutoScroll();
        return;
    }

    // A short list is repeated until the ring has enough cards. Doubling keeps the count a
    // multiple of n, so the sequence has no jump where the ring closes: with 4 items the last card
    // shows item 1 and the first shows item 2.
    int count = n;
    while (count < kMinCards) count *= 2;
    RectTransform* strip = Movable.get();
    for (int k = 2; k < count + 2; ++k) {
        if (!ItemMiniPrefab || !strip) break;
        StoreItem* c = ItemMiniPrefab(&strip->gameObject());
        if (!c) continue;
        c->init(iconed[static_cast<size_t>(k % n)], true);
        RectTransform& r = rectOf(c->gameObject());
        r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // The position follows the number of cards made so far, not k, so a card that could not be
        // created leaves no gap.
        r.setAnchoredPosition({step * static_cast<float>(items.size()), 0});
        items.emplace_back(c);
    }
    if (GridLayoutGroup* grid = GridPoints.get()) {
        for (int i = 0; i < n && ImagePointPrefab; ++i) {
            if (vh::Image* dot = ImagePointPrefab(&grid->gameObject())) points.emplace_back(dot);
        }
    }
    // Card i lies at i steps on the strip, so shifting the strip by -2 steps brings card 2 to the
    // centre with two cards on its left.
    current = -2;
    for (size_t i = kVisibleCards; i < items.size(); ++i) {
        if (StoreItem* c = card(i)) c->gameObject().setActive(false);
    }
    if (strip) strip->setAnchoredX(step * static_cast<float>(current));
    if (StoreItem* c = card(2)) updatePoints(*c);
    if (vh::Button* l = ButtonLeft.get()) l->gameObject().setActive(!singleItem);
    if (vh::Button* r = ButtonRight.get()) r->gameObject().setActive(!singleItem);
    restartAutoScroll();
}

// Brings the dots, the name and the purchase button in line with the centre card. The dots are
// coloured even if the card has no row; the name and button then keep what they had.
void CarouselStore::updatePoints(const StoreItem& cardShown) {
    static constexpr Color kGrey{120, 126, 140, 255};
    static constexpr Color kWhite{255, 255, 255, 255};
    const int lit = litPoint();
    for (size_t i = 0; i < points.size(); ++i) {
        if (vh::Image* dot = points[i].get()) dot->setColor(static_cast<int>(i) == lit ? kWhite : kGrey);
    }
    if (!cardShown.data) return;
    if (UiText* name = TextItemName.get()) name->setText(StoreItem::getItemTitle(*cardShown.data));
    if (StoreButton* buy = ButtonPurchase.get()) buy->init(cardShown.data);
}

int CarouselStore::litPoint() const {
    if (itemCount_ <= 0) return -1;
    const int n = itemCount_;
    // The remainder of a negative number is negative in C++, hence the added n. With 4 items,
    // current -2 gives 0, -3 gives 1, and -1 gives -1 + 4 = 3.
    return ((-current - 2) % n + n) % n;
}

// Null before init and when the ring has fewer than three cards.
const GStore* CarouselStore::centred() const {
    StoreItem* c = card(2);
    return c ? c->data : nullptr;
}

// Expects +1 or -1. Instead of letting the strip run out of cards, it takes the card from one end
// of the ring, puts it one step beyond the other end, and slides the strip by a step. The vector
// order changes along with the positions, so index 2 remains the centre.
void CarouselStore::move(int dir) {
    if (singleItem || items.size() < 3) return;
    current += dir;
    Shell::activateHighFps();
    if (dir == -1) {
        Handle<StoreItem> first = items.front();
        items.erase(items.begin());
        StoreItem* moved = first.get();
        StoreItem* last = items.back().get();
        if (moved && last) {
            moved->gameObject().setAsLastSibling();
            // Positions on the strip keep growing rather than wrapping. After the first move from
            // the start the strip goes to -3 steps, and the card now at index 2 lies at +3, which
            // is the centre again.
            rectOf(moved->gameObject()).setAnchoredX(rectOf(last->gameObject()).anchoredPosition().x + step);
        }
        items.push_back(first);
        if (items.size() > kVisibleCards) {
            if (StoreItem* c = card(0)) c->gameObject().setActive(true);
            if (StoreItem* c = card(4)) c->gameObject().setActive(true);
            if (StoreItem* c = card(5)) c->gameObject().setActive(false);
        }
    } else {
        Handle<StoreItem> lastHandle = items.back();
        items.pop_back();
        StoreItem* moved = lastHandle.get();
        StoreItem* second = items.empty() ? nullptr : items.front().get();
        if (moved && second) {
            moved->gameObject().setAsFirstSibling();
            rectOf(moved->gameObject())
                .setAnchoredX(rectOf(second->gameObject()).anchoredPosition().x -
                              step * static_cast<float>(dir));
        }
        items.insert(items.begin(), lastHandle);
        // Putting a card in front pushes the one at index 4 to index 5, out of the visible range,
        // while the new first card may have been hidden until now.
        if (items.size() > kVisibleCards) {
            if (StoreItem* c = card(5)) c->gameObject().setActive(false);
            if (StoreItem* c = card(0)) c->gameObject().setActive(true);
        }
    }
    if (StoreItem* c = card(2)) updatePoints(*c);
    RectTransform* strip = Movable.get();
    Tweens* t = tweens();
    if (!strip) return;
    if (!t) {
        strip->setAnchoredX(step * static_cast<float>(current));
        return;
    }
    // Quick presses can arrive during a slide. The old slide is ended and the new one heads for an
    // absolute position, so interrupted moves add up to no drift.
    t->killTarget(strip);
    ui_tweens::anchoredXTo(*t, strip, step * static_cast<float>(current), kMoveSeconds);
}

void CarouselStore::stopAutoScroll() {
    if (coro) stopRoutine(coro);
    coro = {};
}

// Stopping first ensures that two scroll routines never run side by side. An inactive carousel
// starts none, so this has to be called again once it is shown.
void CarouselStore::restartAutoScroll() {
    stopAutoScroll();
    if (!built_ || singleItem || items.size() < 3 || !isActiveAndEnabled()) return;
    coro = startRoutine(autoScroll());
}

// The first move comes after both waits together, later ones after kStepSeconds. The loop has no
// exit of its own and ends through stopAutoScroll.
Routine CarouselStore::autoScroll() {
    co_await waitSeconds(kFirstWaitSeconds);
    co_await waitSeconds(kStepSeconds);
    for (;;) {
        move(-1);
        co_await waitSeconds(kStepSeconds);
    }
}

// --- builders

namespace store_builder {

namespace {

constexpr Color kInk{42, 36, 56, 255};
constexpr Color kSoftInk{74, 68, 92, 255};

// Decoration that takes no raycasts, so a press on it is left to the controls around it. An empty
// sprite name leaves the image blank for init to fill.
vh::Image* art(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
               Vec2 anchor, Vec2 size, Vec2 position = {0, 0}) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    rectOf(*o).place(anchor, size, position);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    if (!sprite.empty()) img->setSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y));
    img->setRaycastTarget(false);
    return img;
}

UiText* text(Engine& engine, GameObject* parent, std::string_view name, float fontSize, Vec2 anchor,
             Vec2 size, Vec2 position, TextAlign align, VerticalAlign vertical) {
    UiText* t = window_builder::label(engine, parent, name, "", fontSize, anchor, size);
    rectOf(t->gameObject()).place(anchor, size, position);
    t->setAlignment(align, vertical);
    t->setColor(kInk);
    return t;
}

vh::Button* arrow(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                  Vec2 anchor, Vec2 position) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    rectOf(*o).place(anchor, {120, 120}, position);
    o->addComponent<vh::Image>(engine.sprites())->setSprite(sprite, 120, 120);
    return o->addComponent<vh::Button>();
}

}  // namespace

// Builds a two-line price button. The second text is appended after the main one because
// StoreButton::showNote expects them at indices 1 and 0, and it starts hidden until there is a
// note.
StoreButton* priceButton(Engine& engine, GameObject* parent, std::string_view name, Vec2 anchor, Vec2 size) {
    SimpleButton2* b =
        window_builder::button(engine, parent, name, ButtonColorType::Yellow, " ", anchor, size);
    UiText* second = window_builder::label(engine, &b->gameObject(), "Text2", "", size.y * 0.22f,
                                           {0.5f, 0.5f}, {size.x - 24, size.y * 0.36f});
    rectOf(second->gameObject()).setAnchoredY(size.y * kSecondLineY);
    second->gameObject().setActive(false);
    b->Text.push_back(second);
    b->updateState();
    auto* sb = b->gameObject().addComponent<StoreButton>();
    // Assigned before getButton so that it uses this button; the call then attaches the click
    // listener right away rather than at the first init.
    sb->button = b;
    sb->getButton();
    return sb;
}

// Builds an empty card for StoreItem::init to fill. A mini card gets just the back, icon, no-ads
// mark and frame, and its other handles stay empty.
StoreItem* card(Engine& engine, GameObject* parent, bool mini) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create(mini ? "StoreItemMini" : "StoreItem", parent);
    const Vec2 size = mini ? kMiniCardSize : kCardSize;
    rectOf(*o).place({0.5f, 0.5f}, size);
    auto* item = o->addComponent<StoreItem>();

    vh::Image* back = art(engine, o, "ImageBack", art::sprite("Sprites/ui/store_back"), {0.5f, 0.5f}, size);
    rectOf(back->gameObject()).stretch();
    back->setSprite(art::sprite("Sprites/ui/store_back"), 300, 300);
    // Slicing keeps the 64 wide borders at their size while the middle stretches, so one sprite
    // serves both card sizes without distorted corners.
    back->setType(ImageType::Sliced);
    back->setBorders({64, 64, 64, 64});
    item->ImageBack = back;

    if (mini) {
        item->Image = art(engine, o, "Image", "", {0.5f, 0.5f}, {200, 200});
        item->ImageNoAds =
            art(engine, o, "ImageNoAds", art::sprite("Sprites/store/no_ads"), {0, 1}, {88, 88}, {6, -6});
    } else {
        item->Image = art(engine, o, "Image", "", {0, 0.5f}, {210, 210}, {24, 0});
        item->ImageNoAds =
            art(engine, o, "ImageNoAds", art::sprite("Sprites/store/no_ads"), {0, 1}, {88, 88}, {12, -12});
        item->TextTitle = text(engine, o, "TextTitle", 38, {0, 1}, {440, 60}, {252, -20}, TextAlign::Left,
                               VerticalAlign::Middle);
        UiText* desc = text(engine, o, "TextDescription", 26, {0, 1}, {640, 112}, {252, -84}, TextAlign::Left,
                            VerticalAlign::Top);
        desc->setWrap(true);
        desc->setColor(kSoftInk);
        item->TextDescription = desc;

        GameObject* state = scene.create("RectState", o);
        rectOf(*state).place({0, 0}, {340, 52}, {252, 34});
        item->TextState = text(engine, state, "TextState", 30, {0.5f, 0.5f}, {340, 52}, {0, 0},
                               TextAlign::Left, VerticalAlign::Middle);
        item->RectState = state;

        GameObject* ads = scene.create("RectAds", o);
        rectOf(*ads).place({0, 0}, {340, 52}, {252, 34});
        UiText* adsText = text(engine, ads, "TextAds", 30, {0.5f, 0.5f}, {340, 52}, {0, 0}, TextAlign::Left,
                               VerticalAlign::Middle);
        adsText->setText(Localization::Localize("store.NoAds"));
        // A benefit, not a warning: the card's own ink, not red.
        adsText->setColor(kInk);
        item->RectAds = ads;

        GameObject* values = scene.create("ValuesRect", o);
        rectOf(*values).place({1, 1}, {210, 60}, {-22, -20});
        item->TextValue = text(engine, values, "TextValue", 38, {0.5f, 0.5f}, {210, 60}, {0, 0},
                               TextAlign::Right, VerticalAlign::Middle);
        item->ValuesRect = values;

        item->Button = priceButton(engine, o, "ButtonBuy", {1, 0}, kPriceButtonSize);
        rectOf(item->Button->gameObject()).setAnchoredPosition({-22, 24});
    }
    vh::Image* frame = art(engine, o, "ImageSelected", "", {0.5f, 0.5f}, size);
    rectOf(frame->gameObject()).stretch(-10, -10, -10, -10);
    frame->setSprite(art::sprite("Sprites/ui/store_highlight"), 300, 300);
    frame->setType(ImageType::Sliced);
    frame->setBorders({70, 70, 70, 70});
    frame->gameObject().setActive(false);
    item->ImageSelected = frame;
    return item;
}

// Builds the frame of the carousel without cards or dots. CarouselStore::init makes those later
// through the two prefab functions set at the end.
CarouselStore* carousel(Engine& engine, GameObject* parent, std::string_view name) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create(std::string(name), parent);
    rectOf(*o).place({0.5f, 0.5f}, kCarouselSize);
    auto* c = o->addComponent<CarouselStore>();

    GameObject* view = scene.create("MovableParent", o);
    rectOf(*view).place({0.5f, 1}, {kCarouselSize.x, 300}, {0, 0});
    // The strip is longer than the view, so the cards beyond its edges have to be clipped.
    view->addComponent<RectMask>();
    GameObject* strip = scene.create("Movable", view);
    rectOf(*strip).place({0.5f, 0.5f}, {0, 0});
    c->MovableParent = &rectOf(*view);
    c->Movable = &rectOf(*strip);

    c->ButtonLeft =
        arrow(engine, o, "ButtonLeft", art::sprite("Sprites/ui/carousel_arrow_left"), {0, 1}, {0, -90});
    c->ButtonRight =
        arrow(engine, o, "ButtonRight", art::sprite("Sprites/ui/carousel_arrow_right"), {1, 1}, {0, -90});

    GameObject* dots = scene.create("GridPoints", o);
    rectOf(*dots).place({0.5f, 1}, {kCarouselSize.x, 32}, {0, -318});
    auto* grid = dots->addComponent<GridLayoutGroup>();
    grid->setCellSize({30, 30});
    grid->setSpacing({18, 0});
    grid->setConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->setConstraintCount(1);
    grid->setChildAlignment(UiAlignment::MiddleCenter);
    c->GridPoints = grid;

    UiText* title = text(engine, o, "TextItemName", 44, {0.5f, 1}, {kCarouselSize.x - 40, 70}, {0, -366},
                         TextAlign::Center, VerticalAlign::Middle);
    title->setColor({255, 255, 255, 255});
    c->TextItemName = title;
    c->ButtonPurchase = priceButton(engine, o, "ButtonPurchase", {0.5f, 0}, {320, 130});
    rectOf(c->ButtonPurchase->gameObject()).setAnchoredY(20);

    // The prefab functions run after this function has returned, so they hold a copy of the
    // pointer. The engine must outlive the carousel.
    Engine* e = &engine;
    c->ItemMiniPrefab = [e](GameObject* p) { return card(*e, p, true); };
    c->ImagePointPrefab = [e](GameObject* p) {
        return art(*e, p, "Point", art::sprite("Sprites/ui/carousel_dot"), {0.5f, 0.5f}, {30, 30});
    };
    return c;
}

}  // namespace store_builder

}  // namespace vh
