/*
 * Builds and runs the build panel, in which the player picks a building, sees what it does, and
 * builds it, researches it or buys its upgrades. BusUI creates the window, registers BusState and
 * installs the hooks through which the map and the bottom bar open the panel. BusState fills the
 * list once per window. A tapped cell calls back through its group into selectBuilding, which
 * repaints the info block, and the selected cell is what the build, research and upgrade handlers
 * read their data from. Purchases go to MapLogic, and changes come back through the listeners,
 * which refresh just the parts affected.
 */
#include "screens/bus_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "data/design_data.h"
#include "data/localization.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/style.h"
#include "presentation/train_views.h"
#include "presentation/view_services.h"
#include "screens/bus_hooks.h"
#include "screens/hud_hooks.h"
#include "screens/map_extend.h"
#include "screens/map_hooks.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "ui/canvas.h"
#include "ui/scene_utils.h"
#include "values/rate_text.h"
#include "values/utils.h"

namespace vh {

namespace {

using presentation::Global;

constexpr Color kLightInk{238, 240, 246, 255};

// The panel whose actions the map's hooks hold.
const BusUI* hooksOwner = nullptr;
constexpr double kFrameFade = 0.2;

// The window's layout.
constexpr Vec2 kPanelSize{1040, 1620};
// Five cells and their four gaps of 14 take 5 * 172 + 4 * 14 = 916, which leaves 44 of the
// 960-wide grid for its padding. Widening a cell by 9 or more would overflow the row, so the
// column count in group() has to follow this size.
constexpr Vec2 kCellSize{172, 172};
// The top of the info block, measured down from the panel's top edge. Upright, the list begins at
// 170 + 730 + 24 = 924 and ends 40 above the panel's bottom, which leaves it 1620 - 924 - 40 = 656
// of height.
constexpr float kInfoTop = 170;
// The upgrade cards stand right under the build button.
constexpr float kInfoHeight = 730;
// In a landscape window: the info block and the list side by side, as tall as the room under the
// title and above the bottom bar.
constexpr Vec2 kLandscapePanelSize{2 * kPanelSize.x - 20, 980};
constexpr float kHeaderHeight = 84;
constexpr float kCardWidth = 470;
// A lone upgrade card takes the whole row.
constexpr float kWideCardWidth = kPanelSize.x - 60 - 2 * 28;

// Null while no view services exist. The three accessors here look the services up at the time of
// the call, so their callers have to test the result, and the code that uses them then does
// without the sound or the animation.
presentation::SoundPort* sound() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->sound() : nullptr;
}
void play(presentation::sounds::Name name) {
    if (presentation::SoundPort* s = sound()) s->play2d(name.view());
}
Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}
Engine* engine() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->engine() : nullptr;
}

// Handles that are unset, or whose object is gone, are passed over silently. The code below relies
// on this and updates optional parts of the window without testing for them first.
template <typename C>
void show(const Handle<C>& c, bool shown) {
    if (C* p = c.get()) p->gameObject().setActive(shown);
}
void show(const ObjectHandle& o, bool shown) {
    if (GameObject* p = o.get()) p->setActive(shown);
}
void setText(const Handle<UiText>& t, std::string_view s) {
    if (UiText* p = t.get()) p->setText(s);
}

GameEntity* protoOf(const GBuilding& b) {
    return EntityService::protoOf(&b);
}
// A row without a prototype entity counts as locked.
bool isUnlocked(const GBuilding& b) {
    GameEntity* p = protoOf(b);
    return p && p->buildingProto().isUnlocked;
}
// A missing link or a missing upgrade component reads as level 0, so the card then shows the price
// of the first purchase.
int upgradeLevel(const GUpgrade& u) {
    auto* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e && e->hasUpgrade() ? e->upgrade().level : 0;
}
// Null until the level has its contexts, and the plate count then reads as 0.
GameContext* game() {
    return screens_detail::hasLevelContexts() ? &screens_detail::levelContexts().game() : nullptr;
}
int plates() {
    GameContext* g = game();
    return g && g->hasPlates() ? g->plates().value : 0;
}
// The tier of the train built on the level, or none.
std::optional<int> builtTrainTier() {
    // No logic, no train entity, or a train entity without a building row all give "none", which
    // callers treat as no train built: no tier is filtered out of the list then.
    MapLogic* logic = MapLogic::instance;
    GameEntity* train = logic ? logic->getTrainEntity() : nullptr;
    if (!train || !train->hasBuilding() || !train->building().data) return std::nullopt;
    return train->building().data->tier;
}

// A double as the statistics show it: the shortest text that reads back the same.
std::string doubleText(double v) {
    // Fifteen significant digits hide the binary error of ordinary decimals: 0.1 prints as "0.1",
    // where seventeen digits would give "0.10000000000000001". The default stream format also
    // drops trailing zeros.
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

}  // namespace

// --- cells

void BusGroupItem::init(const GBuilding& building) {
    // The row is stored first because updateState returns at once without it. The frame's alpha is
    // set directly, with no fade, so a cell that is initialised again for another building starts
    // out unselected.
    data = &building;
    if (vh::Image* frame = Selected.get()) frame->setAlpha(0);
    if (Global* g = Global::instance()) {
        if (vh::Image* icon = Image.get()) g->buildingIconAsset(building, 1).applyTo(*icon);
    }
    updateState();
    gameObject().setName(std::string(ui_names::kBuildingCellPrefix) + building.id);
}

// Picks the corner badge and the icon's look from three cases: open, research depth 2, and any
// other locked building. A type marked notBuilding counts as open whatever its prototype says. The
// method can be repeated at will, and the group calls it again on a visibility pass to pick up an
// unlock.
void BusGroupItem::updateState() {
    Global* g = Global::instance();
    if (!data || !g) return;
    const bool open = (data->_type && data->_type->notBuilding) || isUnlocked(*data);
    const presentation::SpriteAsset* badge = &g->BusItemIcon1;
    SpriteVariant look = g->HSVMaterial0;
    if (!open) {
        if (GExt::getResearchDeep(*data) == 2) {
            badge = &g->BusItemIcon3;
            look = g->HSVMaterial2;
        } else {
            badge = &g->BusItemIcon2;
            look = g->HSVMaterial1;
        }
    }
    if (vh::Image* top = TopImage.get()) top->setSprite(badge->name, badge->width, badge->height);
    if (vh::Image* icon = Image.get()) {
        icon->setLook(static_cast<ImageLook>(look));
        // The look is taken when the image is enabled again.
        icon->setEnabled(false);
        icon->setEnabled(true);
    }
}

void BusGroupItem::setSelected(bool selected) {
    vh::Image* frame = Selected.get();
    if (!frame) return;
    frame->gameObject().setActive(true);
    if (Tweens* t = tweens()) {
        // The fade still running on this frame is stopped first. Otherwise, tapping back and forth
        // between two cells would leave an old fade and a new one writing the same alpha.
        t->killTarget(frame);
        t->alphaTo(frame, selected ? 1.0f : 0.0f, kFrameFade);
    } else {
        frame->setAlpha(selected ? 1.0f : 0.0f);
    }
}

// --- groups

void BusGroup::init(const GBuildingType& buildingType) {
    // The type has to be stored before updateVisibility runs at the end, because the visibility
    // pass skips items while it is null. The handles are dropped before the old cells are
    // destroyed, so the list holds none of them when the new ones are added.
    type = &buildingType;
    setText(text, Localization::Localize("building." + buildingType.id + ".line"));
    items.clear();
    if (GridLayoutGroup* g = grid.get()) {
        utils::DestroyChildren(&g->gameObject(), true);
        // The group starts hidden, and the visibility pass below does no more than switch it on
        // when something in it may be shown. A group whose buildings are all unavailable therefore
        // stays out of the list, caption included.
        gameObject().setActive(false);
        for (GBuilding* b : buildingType.buildings) {
            if (!b || !itemPrefab) continue;
            BusGroupItem* item = itemPrefab(&g->gameObject());
            if (!item) continue;
            item->init(*b);
            // The listener keeps the data row and not the cell. The callback is looked up at the
            // moment of the tap, so replacing onSelectedBuilding later also affects cells that
            // already exist.
            const GBuilding* building = b;
            if (vh::Button* button = item->Button.get()) {
                button->addListener([this, building] {
                    if (onSelectedBuilding) onSelectedBuilding(*building);
                });
            }
            items.emplace_back(item);
        }
    } else {
        gameObject().setActive(false);
    }
    updateVisibility();
    gameObject().setName(std::string(ui_names::kGroupCellPrefix) + buildingType.id);
}

// Cells are matched by the address of the row, not by its id, so the caller has to pass the row
// from the loaded design data. A copy with the same id finds nothing.
BusGroupItem* BusGroup::getItem(const GBuilding& building) const {
    for (const Handle<BusGroupItem>& h : items) {
        if (BusGroupItem* item = h.get(); item && item->data == &building) return item;
    }
    return nullptr;
}

void BusGroup::updateVisibility() {
    for (const Handle<BusGroupItem>& h : items) {
        if (BusGroupItem* item = h.get()) updateItemVisibility(*item);
    }
}

// A building is listed when it is available and either unlocked or at research depth 1. Trains
// must also reach the built tier: with a tier 3 train on the level, tiers 1 and 2 disappear while
// 3 and above stay subject to the first rule. The item's cell and its group are both switched
// here, but the group only ever on.
void BusGroup::updateItemVisibility(BusGroupItem& item) {
    const GBuilding* b = item.data;
    if (!b || !type) return;
    MapLogic* logic = MapLogic::instance;
    // Entries that are not buildings skip the prototype checks. Their group is shown everywhere
    // except on the tutorial level, and the cell itself is left as it was created.
    if (type->notBuilding) {
        if (!logic || !logic->isTutorialLevel()) gameObject().setActive(true);
        return;
    }
    GameEntity* proto = protoOf(*b);
    if (!proto || !proto->buildingProto().isAvailable) {
        item.gameObject().setActive(false);
        return;
    }
    bool visible = proto->buildingProto().isUnlocked || GExt::getResearchDeep(*b) == 1;
    if (b->type == BuildingType::Train) {
        if (std::optional<int> tier = builtTrainTier()) visible = visible && b->tier >= *tier;
    }
    // The badge is repainted before the cell is shown, because the reason for this pass may be
    // that the building has just been unlocked.
    item.updateState();
    item.gameObject().setActive(visible);
    if (visible) gameObject().setActive(true);
}

// --- sparks

void BusSparks::onUpdate(float dt) {
    Engine* e = engine();
    for (size_t i = 0; i < sparks_.size();) {
        Spark& s = sparks_[i];
        vh::Image* img = s.image.get();
        s.age += dt;
        if (!img || s.age >= 0.6f) {
            if (img) {
                img->gameObject().setActive(false);
                spare_.push_back(s.image);
            }
            // The finished spark is replaced by the last one and the index stays where it is, so
            // the spark that was moved here is advanced in this same pass. The order of the sparks
            // does not matter, which makes this cheaper than erasing from the middle.
            sparks_[i] = sparks_.back();
            sparks_.pop_back();
            continue;
        }
        RectTransform& r = rectOf(img->gameObject());
        r.setAnchoredPosition(r.anchoredPosition() + s.velocity * dt);
        img->setAlpha(1.0f - s.age / 0.6f);
        ++i;
    }
    // The fraction of a spark that is due carries over between frames. At a rate of 50 and a step
    // of 0.016 each frame adds 0.8: the first frame makes no spark, the second reaches 1.6, makes
    // one and keeps 0.6. Rounding per frame would lose slow rates altogether.
    due_ += rate * dt;
    while (due_ >= 1 && e) {
        due_ -= 1;
        vh::Image* img = nullptr;
        // Finished images are reused before a new object is made. A spare handle whose image has
        // been destroyed yields null and is dropped, and the search goes on to the next one.
        while (!spare_.empty() && !img) {
            img = spare_.back().get();
            spare_.pop_back();
        }
        if (!img) {
            GameObject* o = e->scene().create("Spark", &gameObject());
            rectOf(*o).place({0.5f, 0.5f}, {28, 28});
            img = o->addComponent<vh::Image>(e->sprites());
            img->setSprite(art::sprite(art::sprite("Sprites/fx/spark")), 32, 32);
            img->setRaycastTarget(false);
        }
        img->gameObject().setActive(true);
        // One number in the range 0 to 0.999 sets the start, the drift and the speed together. At
        // 0 the spark starts at x = -130 and moves by (-78, 220) per second; at 0.5 it starts in
        // the middle and rises straight up at 280. Sparks therefore spread outwards from the
        // centre.
        seed_ = seed_ * 1103515245u + 12345u;
        const float a = static_cast<float>((seed_ >> 8) % 1000) / 1000.0f;
        const float x = (a - 0.5f) * 260;
        rectOf(img->gameObject()).setAnchoredPosition({x, -30});
        sparks_.push_back({Handle<vh::Image>(img), 0, {x * 0.6f, 220 + 120 * a}});
    }
}

// --- upgrade button

std::string BusUpgradeButton::effectText(const GUpgrade& data) {
    const double d = static_cast<double>(data.modifierMult) - 1.0;
    // A multiplier of 1 means the upgrade works by addition, so the added amount is shown instead
    // of a percentage. The tolerance absorbs rounding in the stored float. A negative amount
    // brings its own minus sign, which is why only the plus is added here.
    if (std::fabs(d) < 1e-6) {
        const EngNotation add(data.modifierAdd);
        return (add > 0.0 ? "+" : "") + add.ToString();
    }
    // The modifier is a float: 1.05 is a little less than that, and its whole percent is 5. The
    // nudge away from zero takes the float's error back before the cut, as the ascension dialog does.
    const double percent = d * 100.0;
    int p = static_cast<int>(percent + (percent < 0 ? -1e-3 : 1e-3));
    // A change smaller than one percent would be cut to 0 and read as no effect. It is shown as
    // one percent in its own direction: a multiplier of 1.004 gives "+1%" and 0.996 gives "-1%".
    if (p == 0) p = d < 0 ? -1 : 1;
    return (p > 0 ? "+" : "") + std::to_string(p) + "%";
}

void BusUpgradeButton::onStart() {
    // The arrow built with the card serves the first purchase; later ones come from the pool. The
    // pool's factory reads arrowPrefab and the original arrow when a new arrow is needed, and
    // places the copy right after the original among its siblings. Without a prefab or a parent it
    // returns null, and playClick copes with that.
    nextArrow = Arrow;
    arrowsPool_ = std::make_unique<presentation::PoolMono<presentation::AnimatorEvent>>([this] {
        presentation::AnimatorEvent* a = nullptr;
        presentation::AnimatorEvent* original = Arrow.get();
        if (arrowPrefab && original && original->gameObject().parent()) {
            a = arrowPrefab(original->gameObject().parent());
            if (a) a->gameObject().setSiblingIndex(original->gameObject().siblingIndex() + 1);
        }
        return a;
    });
}

void BusUpgradeButton::init() {
    // A card the player can't afford still has to react to a press: the hold routine passes the
    // click on, and applyUpgrade answers with the refusal sound or the upgrade offer. Without this
    // flag such presses would be dropped in holdRoutine.
    if (SimpleButton2* b = Button.get()) b->setInteractableWhenDisabled(true);
    if (BusSparks* s = Particles.get()) s->rate = 0;
}

void BusUpgradeButton::onDestroy() {
    if (arrowsPool_) arrowsPool_.reset();
}

int BusUpgradeButton::spareArrows() {
    return arrowsPool_ ? arrowsPool_->getSize() : 0;
}

// Repaints the whole card for one upgrade of one building. The building matters as well as the
// upgrade, because it selects the production icon, the text keys and the numbers put into the
// second line. Pass anim only when the same upgrade has changed level; for a newly selected
// building the price would otherwise run from the previous building's price to this one.
void BusUpgradeButton::update(const GBuilding& building, const GUpgrade& data, bool anim) {
    const int level = upgradeLevel(data);
    show(Level, false);
    if (Global* g = Global::instance()) {
        const presentation::SpriteAsset* icon = nullptr;
        switch (data.type) {
            case UpgradeType::Lifetime:
                icon = &g->timeIcon;
                break;
            case UpgradeType::Warehouse:
                icon = &g->iconWarehouse;
                break;
            // A production upgrade means something different for each kind of building, so its
            // icon follows the building type. Two types have no icon for it, and the pointer then
            // stays null, which clears the image below so that the icon of the building shown
            // before does not remain.
            case UpgradeType::Production:
                switch (building.type) {
                    case BuildingType::Energy:
                        icon = &g->moneyIcon;
                        break;
                    case BuildingType::Research:
                        icon = &g->scienceIcon;
                        break;
                    case BuildingType::Battery:
                        icon = &g->toWagonIcon;
                        break;
                    case BuildingType::Office:
                        icon = &g->toEnergyBoxIcon;
                        break;
                    case BuildingType::OreConverter:
                    case BuildingType::Ship:
                        icon = &g->iconOre;
                        break;
                    case BuildingType::Engineers:
                        icon = &g->iconWorker;
                        break;
                    case BuildingType::Train:
                        icon = &g->iconWarehouse;
                        break;
                    case BuildingType::Refiller:
                    case BuildingType::Plate:
                        break;
                }
                break;
        }
        if (vh::Image* img = IconImage.get()) {
            if (icon) {
                img->setSprite(icon->name, icon->width, icon->height);
                img->setEnabled(true);
            } else {
                img->clearSprite();
                img->setEnabled(false);
            }
        }
    }
    // The price is that of the next purchase, computed from the level already reached.
    tweenPrice(GExt::getCost(data, level), anim);
    setText(TextUpgrade, Localization::Localize("upgrade") + " " + effectText(data));

    // The text keys have the form "upgrade.<type>.<upgrade>.line1" and "line2". The type name
    // comes from the linked type row when there is one, otherwise from the enum.
    const std::string typeId =
        building._type ? building._type->id : std::string(buildingTypeName(building.type));
    const std::string upgradeId = data._type ? data._type->id : std::string();
    const std::string key = "upgrade." + typeId + "." + upgradeId;
    setText(Text1, Localization::Localize(key + ".line1"));
    std::string line2 = Localization::Localize(key + ".line2");
    if (GameEntity* proto = protoOf(building)) {
        const BuildingProtoComponent& p = proto->buildingProto();
        // Inserts the prototype's current figures into the second line, each in yellow with the
        // text returning to white after it. The lifetime is cut to whole seconds, so 90.7 appears
        // as 90.
        auto yellow = [](const std::string& v) { return "<#ffff00>" + v + "<#ffffff>"; };
        line2 = Utils::replaceKeyOpt(line2, "{prod}", yellow(rateText(p.production)));
        line2 = Utils::replaceKeyOpt(line2, "{warehouse}", yellow(p.warehouse.ToString()));
        line2 = Utils::replaceKeyOpt(line2, "{lifetime}",
                                     yellow(std::to_string(static_cast<int>(p.lifetimeSeconds))));
    }
    setText(Text2, line2);

    // At the maximum level the price, the caption and both arrows go away while the two
    // description lines stay. The badge is shown strictly between the ends: with a maximum of 10
    // it appears at levels 1 to 9 and is hidden at 0 and 10.
    const bool enabled = level < data.maxLevel;
    show(TextPrice, enabled);
    show(TextUpgrade, enabled);
    show(Arrow, enabled);
    show(nextArrow, enabled);
    setText(TextLevel, std::to_string(level));
    show(Level, level > 0 && level < data.maxLevel);
    // Two separate flags decide whether the button is enabled: this one for levels left to buy,
    // the other, set by updateState1, for having the money. A change of credits can then update
    // its own flag without recomputing the level.
    if (SimpleButton2* b = Button.get()) b->SetEnabled2(enabled);
    updateState1(data);
}

void BusUpgradeButton::updateState1(const GUpgrade& data) {
    MapLogic* logic = MapLogic::instance;
    if (SimpleButton2* b = Button.get()) b->SetEnabled1(logic && logic->isEnoughMoney(data));
}

void BusUpgradeButton::showPrice(const EngNotation& price) {
    setText(TextPrice, Utils::createTMPSprite(art::textSprite("money")) + price.ToString());
}

// Shows a new price at once, or runs the number to it. currentPrice holds what is on the screen,
// even halfway through a run, so quick purchases continue smoothly: a run from 100 to 150 stopped
// at 0.4 shows 120, and the next one starts from 120.
void BusUpgradeButton::tweenPrice(const EngNotation& to, bool anim) {
    Tweens* t = tweens();
    // The old run has to stop before currentPrice is written, or its next step would put an
    // outdated price back on the label.
    if (t && t->isActive(priceTween_)) t->kill(priceTween_);
    if (!anim || !t || !TextPrice) {
        currentPrice = to;
        showPrice(to);
        return;
    }
    const EngNotation from = currentPrice;
    priceTween_ = t->floatTo(TextPrice.get(), 0, 1, TimeUtils::DELTA_TIME, [this, from, to](float f) {
        currentPrice = from + (to - from) * static_cast<double>(f);
        showPrice(currentPrice);
    });
}

// Clicks on an upgrade card come from this press, not from a click listener on the button. The
// routine started here makes the first click as well as the repeats while the card is held.
void BusUpgradeButton::pointerDown() {
    isPressed = true;
    startRoutine(holdRoutine());
}

void BusUpgradeButton::pointerUp() {
    isPressed = false;
}

void BusUpgradePress::onPointerDown(const UiPointerEventData&) {
    if (BusUpgradeButton* b = owner.get()) b->pointerDown();
}

void BusUpgradePress::onPointerUp(const UiPointerEventData&) {
    if (BusUpgradeButton* b = owner.get()) b->pointerUp();
}

Routine BusUpgradeButton::holdRoutine() {
    // The body runs before the press is tested, so a tap that is released during the first wait
    // still counts as one click. While the card is held the waits are taken from the table in
    // order, and the last entry repeats from then on. The button is tested again on each round,
    // since a purchase may have disabled it.
    size_t n = 0;
    do {
        co_await waitSeconds(kRepeatWaits[std::min(n, std::size(kRepeatWaits) - 1)]);
        SimpleButton2* b = Button.get();
        if (b && (b->isEnabled() || b->getInteractableWhenDisabled()) && clickHandler) clickHandler();
        ++n;
    } while (isPressed);
}

void BusUpgradeButton::putArrow(presentation::AnimatorEvent& arrow) {
    // An arrow may finish its animation after onDestroy has released the pool; it is then simply
    // not returned.
    if (arrowsPool_) arrowsPool_->Put(&arrow);
}

void BusUpgradeButton::playClick() {
    // Each click adds to the glow, and onUpdate takes off one unit per second and limits the sum
    // to 1. A single click therefore glows for about 0.3 seconds, while fast repeats build up to
    // full brightness.
    targetAlpha += 0.3f;
    if (presentation::AnimatorEvent* arrow = nextArrow.get()) {
        arrow->gameObject().setActive(true);
        // The arrow's event is fired by its own animation, half a second later, so it holds a
        // handle to the card and not a bare pointer. The event at the end of "upgrade" is what
        // puts the arrow back into the pool.
        Handle<BusUpgradeButton> self(this);
        arrow->event1Action = [self](presentation::AnimatorEvent& a) {
            if (BusUpgradeButton* b = self.get()) b->putArrow(a);
        };
        arrow->event2Action = nullptr;
        if (arrow->Animator) arrow->Animator->play("upgrade", 0);
    }
    // Cleared before the pool is asked: if the pool gives nothing, the next click must not restart
    // the arrow that is already on its way.
    nextArrow = {};
    if (arrowsPool_) {
        if (presentation::AnimatorEvent* a = arrowsPool_->GetActive()) {
            // A reused arrow still carries the action from its last flight. It is removed so that
            // the arrow waiting on the card can't be returned to the pool before it has been used.
            a->event1Action = nullptr;
            if (a->Animator) a->Animator->play("show", 0);
            nextArrow = a;
        }
    }
    Shell::activateHighFps();
}

void BusUpgradeButton::onUpdate(float dt) {
    // Glow and sparks are both driven by this one value: at 0.3 the sparks come at 15 per second,
    // at full strength at 50, and both end together.
    targetAlpha = std::clamp(targetAlpha - dt, 0.0f, 1.0f);
    if (vh::Image* glow = GlowImage.get()) glow->setAlpha(targetAlpha);
    if (BusSparks* s = Particles.get()) s->rate = targetAlpha * 50;
}

// --- info block

void BusBuildingInfo::init() {
    for (const Handle<BusUpgradeButton>& h : {ButtonUpgrade1, ButtonUpgrade2}) {
        if (BusUpgradeButton* b = h.get()) {
            // The sparks draw over the whole block, not inside the button.
            if (BusSparks* s = b->Particles.get()) s->gameObject().setParent(&gameObject(), true);
            b->init();
        }
    }
    if (BusButtonResearch* built = ButtonBuilt.get()) {
        if (SimpleButton2* b = built->Button.get()) {
            b->setAndLocalizeText1("built");
            b->setColor(presentation::ButtonColorType::Gray);
        }
    }
    if (BusButtonResearch* build = ButtonBuild.get()) {
        if (SimpleButton2* b = build->Button.get()) b->setColor(presentation::ButtonColorType::Green);
    }
    if (BusButtonResearch* research = ButtonResearch.get()) {
        if (SimpleButton2* b = research->Button.get()) b->setColor(presentation::ButtonColorType::Yellow);
    }
}

// Repaints the block for a newly selected building. The row is stored first because the research
// and build button updates at the end of their branches read it from the member. Upgrade cards
// belong to unlocked buildings and the research button to locked ones that can be researched now;
// a locked building further off gets neither.
void BusBuildingInfo::update(const GBuilding& building) {
    data = &building;
    if (BusGroupItem* item = Item.get()) {
        item->init(building);
        // Only the list's cells carry the building's name: the tutorial taps them by it.
        item->gameObject().setName("Item");
    }
    setText(TitleText, Localization::Localize("building." + building.id));
    setText(DescText, Localization::Localize("building." + building.id + ".description"));
    // All three are hidden first, and the branches below switch on what applies. Otherwise a
    // building with one upgrade would keep the second card of the building selected before it.
    show(ButtonResearch, false);
    show(ButtonUpgrade1, false);
    show(ButtonUpgrade2, false);
    if (GameEntity* proto = protoOf(building)) {
        if (proto->buildingProto().isUnlocked) {
            const std::vector<GUpgrade*>& ups = building.upgrades;
            // An empty list is normal and just shows no card, whereas an empty entry in the list
            // means broken design data and is logged.
            if (!ups.empty() && ups[0]) {
                show(ButtonUpgrade1, true);
                ButtonUpgrade1->update(building, *ups[0], false);
            } else if (!ups.empty()) {
                Log::errorF("no upgrade row for {0}", building.id);
            }
            if (ups.size() >= 2 && ups[1]) {
                show(ButtonUpgrade2, true);
                ButtonUpgrade2->update(building, *ups[1], false);
            } else if (ups.size() >= 2) {
                Log::errorF("no second upgrade row for {0}", building.id);
            }
        } else if (building.research && GExt::isCouldBeResearched(building)) {
            show(ButtonResearch, true);
            const GResearch& r = *building.research;
            if (BusButtonResearch* research = ButtonResearch.get()) {
                if (SimpleButton2* b = research->Button.get()) {
                    // The price carries the icon of the research's own currency, or the science
                    // icon when the row names none.
                    b->setText1(
                        Localization::Localize("research") + " " +
                        Utils::createTMPSprite(r.currency ? r.currency->id : art::textSprite("science")) +
                        r.cost.ToString());
                }
            }
            updateResearchButton();
        }
    }
    // A train of a higher tier than the built one shows what its upgrades do but sells none: they
    // belong to the train being built. Every other block, the built train's too, sells them.
    bool upgradesSold = true;
    // With a tier 2 train built, the tier 3 block shows its cards without buttons, while the tier
    // 2 block sells as usual. With no train built, every tier sells. Only the button inside the
    // card is hidden, so the texts, which are its siblings, stay readable.
    if (building.type == BuildingType::Train) {
        const std::optional<int> tier = builtTrainTier();
        upgradesSold = !(tier && *tier < building.tier);
    }
    for (const Handle<BusUpgradeButton>& h : {ButtonUpgrade1, ButtonUpgrade2}) {
        if (BusUpgradeButton* u = h.get()) show(u->Button, upgradesSold);
    }
    // This is a first setting by whether upgrades exist; BusState::updateLevel runs after it on a
    // selection and hides the label again while no level has been bought.
    show(LevelText, !building.upgrades.empty());
    MapLogic* logic = MapLogic::instance;
    if (logic && logic->isTutorialLevel() && building.type == BuildingType::Engineers)
        show(ButtonUpgrade2, false);
    // A lone card fills its row rather than leaving half of it empty.
    if (BusUpgradeButton* first = ButtonUpgrade1.get()) {
        // This comes after the tutorial has had its chance to hide the second card, since the
        // width depends on the result. The card's own active flag is read, so the answer is right
        // even while the panel around it is hidden.
        const BusUpgradeButton* second = ButtonUpgrade2.get();
        const bool alone = !second || !second->gameObject().activeSelf();
        RectTransform& r = rectOf(first->gameObject());
        r.setSizeDelta({alone ? kWideCardWidth : kCardWidth, r.sizeDelta().y});
    }
    updateBuildButton();
}

// Updates only whether the research can be paid for, because it runs at each change of credits or
// science. The label with the price is written once, in update. Research already bought leaves the
// button untouched.
void BusBuildingInfo::updateResearchButton() {
    MapLogic* logic = MapLogic::instance;
    if (!logic || !data || !data->research) return;
    const GResearch& r = *data->research;
    if (logic->HasResearch(r)) return;
    if (BusButtonResearch* research = ButtonResearch.get()) {
        if (SimpleButton2* b = research->Button.get())
            b->SetEnabled1(logic->HasEnoughResources(r.cost, r.currency));
    }
}

void BusBuildingInfo::updateBuildButton() {
    // Each button is shown or hidden once, at the end: hiding a button that is held down cancels
    // the press, and this runs at every change of the credits, so a hide-and-show would swallow a
    // tap on Build whenever the credits ticked during it.
    bool buildShown = false;
    bool builtShown = false;
    // Each way out of the method goes through this, so both buttons get a definite state even on
    // an early return. A new branch has to do the same, or the buttons keep the state of the
    // building shown before.
    const auto apply = [&] {
        show(ButtonBuild, buildShown);
        show(ButtonBuilt, builtShown);
    };
    MapLogic* logic = MapLogic::instance;
    if (!data || !logic) return apply();
    SimpleButton2* build = ButtonBuild ? ButtonBuild->Button.get() : nullptr;
    // A plate has no price in credits: the button is always shown and is enabled while at least
    // one plate is left.
    if (data->_type && data->_type->notBuilding) {
        buildShown = true;
        if (build) {
            build->SetEnabled1(plates() > 0);
            build->setText1(Localization::Localize("build"));
        }
        return apply();
    }
    if (!isUnlocked(*data)) return apply();
    if (data->type == BuildingType::Engineers && logic->HasEngineers()) {
        builtShown = true;
        return apply();
    }
    if (build)
        build->setText1(Localization::Localize("build") + " " +
                        Utils::createTMPSprite(art::textSprite("money")) + data->cost.ToString());
    // A unique building is compared with the one that already stands. With tier 2 on the level,
    // tier 1 gets no button, tier 2 says "built", and tier 3 can be built. The first entity in the
    // set is enough, since the type allows one at a time.
    if (data->_type && data->_type->unique) {
        GameContext* g = game();
        const auto* set = g ? &GetEntitiesWithBuildingType(*g, data->_type) : nullptr;
        GameEntity* single = set && !set->empty() ? (*set)[0] : nullptr;
        if (single && single->hasBuilding() && single->building().data) {
            const int builtTier = single->building().data->tier;
            if (builtTier == data->tier) {
                builtShown = true;
                return apply();
            }
            if (data->tier < builtTier) return apply();
        }
    }
    buildShown = true;
    if (build) build->SetEnabled1(logic->GetPlayerMoney() >= data->cost);
    apply();
}

// --- developer statistics

std::string BusStats::statsText() {
    // Times are converted from seconds to minutes and cut to whole ones before formatting. With
    // 7200 seconds in total and 1800 offline the lines stand for 120, 30 and 90 minutes. Missing
    // components read as zero, so the text can be made before the economy has run.
    MapLogic* logic = MapLogic::instance;
    if (!logic) return "";
    GameContext& g = logic->getGameContext();
    EconomicContext& e = logic->getEconomicContext();
    const double total = g.hasCurrentTime() ? g.currentTime().totalSeconds : 0;
    const double offline = g.hasCurrentTime() ? g.currentTime().offlineSeconds : 0;
    auto minutes = [](double m) { return Utils::smartTimeFormatEn(static_cast<int>(m)); };
    std::string s;
    s += "total   time: " + minutes(total / 60) + "\n";
    s += "offline time: " + minutes(offline / 60) + "\n";
    s += "online  time: " + minutes(total / 60 - offline / 60) + "\n";
    s += "\n";
    const double rate = e.hasOfficesStats() ? e.officesStats().rate.toDouble() : 0;
    s += "offices  rate: " + doubleText(rate) + "\n";
    EconomicEntity* energy = e.energyBankEntity();
    EconomicEntity* xenergy = e.xEnergyBankEntity();
    const std::string eo = energy && energy->hasOverflow() ? energy->overflow().value.ToString() : "0";
    const std::string xo = xenergy && xenergy->hasOverflow() ? xenergy->overflow().value.ToString() : "0";
    s += Utils::replaceKey("energy overflow: {0}", "{0}", eo) + "\n";
    s += Utils::replaceKey("xenergy overflow: {0}", "{0}", xo) + "\n";
    return s;
}

void BusStats::onUpdate(float) {
    if (MapLogic::instance) setText(Text, statsText());
}

// --- the state

void BusState::openAt(Point pos) {
    BusState* state = States::State<BusState>();
    if (!state) {
        Log::warning("no build panel");
        return;
    }
    state->initWithPosition(pos);
    States::Instance().Push(state);
}

BusBuildingInfo* BusState::info() const {
    BusWindow* w = ui ? ui->window.get() : nullptr;
    return w ? w->buildingInfo.get() : nullptr;
}

// The selection is kept as a cell and the row is read through it. Clearing selectedItem therefore
// also loses the building, and a caller that still needs the row has to take it beforehand.
const GBuilding* BusState::selectedData() const {
    BusGroupItem* item = selectedItem.get();
    return item ? item->data : nullptr;
}

// Null covers three cases at once: nothing selected, fewer upgrades than asked for, and an empty
// entry in the list. Callers need a single test.
const GUpgrade* BusState::upgradeOf(size_t i) const {
    const GBuilding* b = selectedData();
    return b && b->upgrades.size() > i ? b->upgrades[i] : nullptr;
}

// Fills the window and connects its buttons. It adds listeners without removing earlier ones, so
// running it twice on the same window would make one tap act twice; both callers hand it to the
// window's init for that reason and do not call it directly.
void BusState::setUp(BusWindow& w) {
    show(w.Stats, false);
    show(w.ButtonStats, false);
    if (DevMode::isActive()) show(w.ButtonStats, true);
    if (vh::Button* stats = w.ButtonStats.get()) {
        Handle<BusStats> s = w.Stats;
        stats->addListener([s] { show(s, true); });
    }
    if (BusStats* s = w.Stats.get()) {
        if (vh::Button* close = s->ButtonClose.get()) {
            Handle<BusStats> h(s);
            close->addListener([h] { show(h, false); });
        }
    }
    groups.clear();
    if (VerticalLayoutGroup* layout = w.groupsLayout.get()) {
        utils::DestroyChildren(&layout->gameObject(), true);
        for (GBuildingType* type : GBuildingType::items()) {
            if (!type || !w.groupPrefab) continue;
            BusGroup* group = w.groupPrefab(&layout->gameObject());
            if (!group) continue;
            // The callback is set before init so that the cells are ready to report taps as soon
            // as they exist. Groups are added in the order of the type table, and OnEntered takes
            // the first cell of the first group as the default selection.
            group->onSelectedBuilding = [this](const GBuilding& b) { selectBuilding(b); };
            group->init(*type);
            groups.emplace_back(group);
        }
    }
    if (BusBuildingInfo* bi = w.buildingInfo.get()) {
        // The layout is brought up to date before init moves the sparks from their cards to the
        // info block, so their positions are computed when they change parents.
        Canvas::updateAll(w.gameObject().scene());
        bi->init();
        if (BusButtonResearch* b = bi->ButtonBuild.get())
            if (SimpleButton2* sb = b->Button.get()) sb->addClickListener([this] { build(); });
        if (BusButtonResearch* b = bi->ButtonResearch.get())
            if (SimpleButton2* sb = b->Button.get()) sb->addClickListener([this] { research(); });
        if (BusUpgradeButton* u = bi->ButtonUpgrade1.get()) {
            Handle<BusUpgradeButton> h(u);
            // The upgrade is looked up when the click happens and not stored in the handler. The
            // handlers are connected once, and the same card serves whichever building is selected
            // at that time.
            u->clickHandler = [this, h] {
                if (const GUpgrade* up = upgradeOf(0); up && h) applyUpgrade(*h, *up);
            };
        }
        if (BusUpgradeButton* u = bi->ButtonUpgrade2.get()) {
            Handle<BusUpgradeButton> h(u);
            u->clickHandler = [this, h] {
                if (const GUpgrade* up = upgradeOf(1); up && h) applyUpgrade(*h, *up);
            };
        }
    }
    if (ScrollView* scroll = w.scrollRect.get()) {
        Handle<ScrollView> h(scroll);
        // The position is written to the window's shared ScrollY at each movement. The map's view
        // record reads it from there, and the first entry of a new scene restores it.
        scroll->addValueChangedListener([h](Vec2) {
            if (ScrollView* s = h.get()) BusWindow::ScrollY = BusWindow::scrollOf(*s);
            Shell::activateHighFps();
        });
    }
}

// Builds the contents ahead of the first opening. It returns false while the level has no
// contexts, and BusUI::onUpdate then tries again on a later frame.
bool BusState::prepare(BusWindow& w) {
    MapLogic* logic = Logic();
    if (!logic || !logic->hasContexts()) return false;
    w.init(this, [this, &w] { setUp(w); });
    return true;
}

void BusState::OnEntered() {
    GameState<BusUI>::OnEntered();
    BusWindow* w = ui ? ui->window.get() : nullptr;
    if (!w) return;
    // Covers the case in which the player opens the panel before it could be prepared in the
    // background.
    w->init(this, [this, w] { setUp(*w); });
    if (BaseDialog* d = w->dialog.get())
        if (UiText* title = d->TextTitle.get()) title->setText(Localization::Localize("bus.title"));

    // The panel reacts to events and does not poll: credits and science affect what can be
    // afforded, the other four affect what is unlocked, bought or standing on the map.
    economicEntityListener().AddAnyMoneyListener(static_cast<IAnyMoneyListener*>(this));
    economicEntityListener().AddAnyScienceListener(static_cast<IAnyScienceListener*>(this));
    GameEntity& g = gameEntityListener();
    g.AddAnyUpgradeListener(static_cast<IAnyUpgradeListener*>(this));
    g.AddAnyBuildingProtoListener(static_cast<IAnyBuildingProtoListener*>(this));
    g.AddAnyResearchListener(static_cast<IAnyResearchListener*>(this));
    g.AddAnyBuildingListener(static_cast<IAnyBuildingListener*>(this));

    // A selection from an earlier visit is kept, and only the first visit needs a default.
    if (!selectedItem) {
        BusGroup* first = groups.empty() ? nullptr : groups.front().get();
        BusGroupItem* item = first && !first->items.empty() ? first->items.front().get() : nullptr;
        if (item && item->data) {
            selectBuilding(*item->data);
        } else {
            Log::error("no building in the first building type to select");
        }
    }
    // A kept selection does not pass through selectBuilding, so what may have changed while the
    // panel was closed is refreshed here: the plate count, the listed cells and the build button.
    updateShortDesc();
    updateVisibility();
    if (BusBuildingInfo* bi = info()) bi->updateBuildButton();
    // After the groups have their cells: the list has its full height to stand in.
    if (firstOpen) {
        if (ScrollView* scroll = w->scrollRect.get()) {
            // The layout is computed first, because the list has no height to scroll in before its
            // groups are measured. On later entries the list is left where the player put it.
            Canvas::updateAll(w->gameObject().scene());
            BusWindow::setScroll(*scroll, BusWindow::ScrollY);
        }
        firstOpen = false;
    }
}

BusGroup* BusState::getGroup(const GBuildingType& type) const {
    for (const Handle<BusGroup>& h : groups) {
        if (BusGroup* g = h.get(); g && g->type == &type) return g;
    }
    return nullptr;
}

// Makes a building the current one. The search comes first, so an unknown building is logged and
// the old selection stays intact. Choosing the current cell again does nothing; to force a
// repaint, selectedItem has to be cleared first, as OnAnyResearch does.
void BusState::selectBuilding(const GBuilding& data) {
    BusGroup* group = data._type ? getGroup(*data._type) : nullptr;
    BusGroupItem* item = group ? group->getItem(data) : nullptr;
    if (!item) {
        Log::errorF("no build panel cell for {0}", data.id);
        return;
    }
    if (item == selectedItem.get()) return;
    if (BusGroupItem* old = selectedItem.get()) old->setSelected(false);
    // Set before the calls below, since updateShortDesc and updateLevel read the building through
    // it. updateLevel must also follow the block's update, which shows the level label for any
    // building with upgrades, even at a sum of 0.
    selectedItem = item;
    if (BusBuildingInfo* bi = info()) bi->update(data);
    item->setSelected(true);
    updateShortDesc();
    updateLevel();
    if (BusBuildingInfo* bi = info()) bi->updateBuildButton();
}

void BusState::updateVisibility() {
    for (const Handle<BusGroup>& h : groups) {
        if (BusGroup* g = h.get()) g->updateVisibility();
    }
}

void BusState::updateLevel() {
    BusBuildingInfo* bi = info();
    const GBuilding* b = selectedData();
    if (!bi || !b) return;
    // The label shows the levels of all the building's upgrades added up: levels 3 and 2 give 5.
    // At 0 it is hidden.
    int sum = 0;
    for (const GUpgrade* u : b->upgrades) {
        if (u) sum += upgradeLevel(*u);
    }
    setText(bi->LevelText,
            Utils::replaceKey(Localization::Localize("Level"), "{level}", std::to_string(sum)));
    show(bi->LevelText, sum > 0);
}

void BusState::updateShortDesc() {
    BusBuildingInfo* bi = info();
    if (!bi) return;
    // This label stands in the same place as the level label, so it is hidden unless the entry is
    // a plate.
    show(bi->YouHaveText, false);
    const GBuilding* b = selectedData();
    if (b && b->_type && b->_type->notBuilding) {
        show(bi->YouHaveText, true);
        setText(bi->YouHaveText, Utils::replaceKey(Localization::Localize("you_have_plates"), "{plates}",
                                                   std::to_string(plates())));
    }
}

void BusState::build() {
    // The row is taken before the panel is popped, and the panel is popped before anything else is
    // pushed, so that the mode opened next lies on the state below and not on top of the panel.
    const GBuilding* b = selectedData();
    MapLogic* logic = Logic();
    if (!b || !logic) return;
    States::Pop();
    play("tab_building");
    if (b->_type && b->_type->unique) {
        // A unique building has no cell to choose, so it is built at once at the zero point and
        // the drawing mode is skipped. The camera then moves to the train's head, if the hook is
        // installed and finds one.
        logic->PlayerBuild(*b, std::vector<Point>{Point::zeroVector});
        std::optional<Vec3> head =
            bus_hooks::trainHeadPosition ? bus_hooks::trainHeadPosition() : std::nullopt;
        if (head) {
            if (presentation::StrategicCameraControl* camera =
                    presentation::StrategicCameraControl::instance())
                camera->focusAtWorldPos(*head);
        }
        return;
    }
    if (b->id == "plate") {
        if (MapExtendState* extend = States::State<MapExtendState>()) {
            States::Instance().Push(extend);
        } else {
            Log::warning("no map extension mode");
        }
        return;
    }
    if (MapDrawBuildingsState* draw = States::State<MapDrawBuildingsState>()) {
        // The drawing mode gets its building and starting cell before it is pushed, so both are in
        // place when it is entered.
        draw->currentBuilding = b;
        draw->selectedCell = selectedPos;
        States::Instance().Push(draw);
    } else {
        Log::warning("no draw mode");
    }
}

void BusState::research() {
    const GBuilding* b = selectedData();
    MapLogic* logic = Logic();
    if (!b || !logic || !b->research) return;
    const GResearch& r = *b->research;
    // The check is repeated here although the button shows the same condition, and a failed one is
    // answered with the refusal sound. After a purchase nothing is repainted at this point; that
    // happens in OnAnyResearch.
    if (logic->HasResearch(r) || !logic->HasEnoughResources(r.cost, r.currency)) {
        play("not_money");
        return;
    }
    logic->PlayerBuyResearch(r);
    play("research_button");
}

void BusState::applyUpgrade(BusUpgradeButton& btn, const GUpgrade& data) {
    MapLogic* logic = Logic();
    if (!logic) return;
    const EngNotation money = logic->GetPlayerMoney();
    // Level and cost are read before the purchase, because buying raises the level and with it the
    // price. At the maximum level the click ends without any sound.
    const int level = upgradeLevel(data);
    const EngNotation cost = GExt::getCost(data, level);
    if (level >= data.maxLevel) return;
    if (money >= cost) {
        logic->PlayerBuyUpgrade(data);
        presentation::SoundPort* s = sound();
        // Whether the clip is still playing has to be asked before it is started again. Purchases
        // in quick succession climb in pitch, 1.0, 1.2, 1.4 and so on, and a pause longer than the
        // clip starts over at 1.0. The coin sounds go round in fours: step 5 plays the one at
        // index 1.
        pitch = s && s->isPlaying(ClipUpgradeButton) ? pitch + 1 : 0;
        if (s) {
            s->play2dPitched(ClipUpgradeButton, 1.0f + 0.2f * static_cast<float>(pitch));
            s->play2d(presentation::sounds::kCoinsMini[static_cast<size_t>(pitch % 4)]);
        }
        btn.playClick();
        return;
    }
    play("not_money");
    // The offer is made outside the tutorial and for upgrades with more than 100 levels: a maximum
    // of 101 qualifies, 100 does not.
    if (!logic->isTutorialLevel() && data.maxLevel > 100) {
        if (bus_hooks::showUpgradeOffer) {
            bus_hooks::showUpgradeOffer(data);
        } else {
            Log::warning("no upgrade offer");
        }
    }
}

// --- listeners

void BusState::OnAnyMoney(EconomicEntity&, const EngNotation&) {
    // Credits change often, so only the enabled flags and the build button are updated. Prices and
    // descriptions don't depend on the credits and are left alone.
    BusBuildingInfo* bi = info();
    if (!bi) return;
    if (const GUpgrade* u = upgradeOf(0); u && bi->ButtonUpgrade1) bi->ButtonUpgrade1->updateState1(*u);
    if (const GUpgrade* u = upgradeOf(1); u && bi->ButtonUpgrade2) bi->ButtonUpgrade2->updateState1(*u);
    bi->updateResearchButton();
    bi->updateBuildButton();
}

void BusState::OnAnyUpgrade(GameEntity&, const GUpgrade* data, int) {
    BusBuildingInfo* bi = info();
    const GBuilding* b = selectedData();
    if (!bi || !b || !data) return;
    // The event reports upgrades of any building; comparing rows picks out those on the two cards.
    // The price is animated here because the card still shows the same upgrade, one level on.
    if (data == upgradeOf(0) && bi->ButtonUpgrade1) bi->ButtonUpgrade1->update(*b, *data, true);
    if (data == upgradeOf(1) && bi->ButtonUpgrade2) bi->ButtonUpgrade2->update(*b, *data, true);
    if (std::find(b->upgrades.begin(), b->upgrades.end(), data) != b->upgrades.end()) updateLevel();
}

void BusState::OnAnyBuildingProto(GameEntity&, const GBuilding* data, bool, float, float, const EngNotation&,
                                  const EngNotation&, bool) {
    if (data && data == selectedData()) updateShortDesc();
}

void BusState::OnAnyResearch(GameEntity&, const GResearch*) {
    // The row is saved in b before the selection is cleared, since it can't be read afterwards.
    // Clearing makes selectBuilding repaint the same building, whose block may turn from the
    // research button to the upgrade cards. The list is then checked for buildings that have come
    // within reach.
    if (const GBuilding* b = selectedData()) {
        selectedItem = {};
        selectBuilding(*b);
    }
    updateVisibility();
}

void BusState::OnAnyScience(EconomicEntity&, const EngNotation&) {
    if (BusBuildingInfo* bi = info()) bi->updateResearchButton();
}

void BusState::OnAnyBuilding(GameEntity&, const GBuilding* data) {
    // A newly built train changes which tiers are offered, so the cells of its group are checked
    // again; other buildings have no such effect.
    if (data && data->type == BuildingType::Train && data->_type) {
        if (BusGroup* g = getGroup(*data->_type)) g->updateVisibility();
    }
}

// --- the window

namespace {

vh::Image* image(Engine& engine, GameObject* parent, const char* name, const char* sprite, int w, int h,
                 Vec2 anchor, Vec2 size, Vec2 at = {0, 0}) {
    GameObject* o = engine.scene().create(name, parent);
    rectOf(*o).place(anchor, size, at);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    // A null sprite leaves the image empty, to be filled later by the cell's init or the card's
    // update. The image ignores taps, so that decoration lying over a button does not catch the
    // press meant for it.
    if (sprite) img->setSprite(sprite, w, h);
    img->setRaycastTarget(false);
    return img;
}

UiText* text(Engine& engine, GameObject* parent, const char* name, float font, Vec2 anchor, Vec2 size,
             Vec2 at, TextAlign align = TextAlign::Left, Color color = kLightInk) {
    UiText* t = window_builder::label(engine, parent, name, "", font, anchor, size);
    rectOf(t->gameObject()).setAnchoredPosition(at);
    t->setAlignment(align, VerticalAlign::Middle);
    t->setColor(color);
    return t;
}

void writeAlpha(GameObject& o, float a) {
    if (auto* img = o.getComponent<vh::Image>()) img->setAlpha(a);
}

// The arrow that rises from an upgrade button's icon on each purchase.
presentation::AnimatorEvent* arrow(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    scene.beginBuild();
    vh::Image* img = image(engine, parent, "Arrow", art::sprite("Sprites/ui/bus_arrow"), 64, 64, {0.0f, 1.0f},
                           {64, 64}, {56, -52});
    GameObject& o = img->gameObject();
    auto* animator = o.addComponent<Animator>();
    animator->alphaWriter = writeAlpha;
    AnimatorState idle;
    idle.name = "idle";
    idle.length = 0.1f;
    AnimatorTrack still;
    still.alpha = {{0, 1}};
    idle.tracks.push_back(still);
    animator->addState(std::move(idle));
    AnimatorState showState;
    // The three states match the card's use: "show" brings the next arrow in within 0.2 seconds,
    // and "upgrade" enlarges it to 1.8 times its size while it fades over half a second. The names
    // are the ones playClick asks for.
    showState.name = "show";
    showState.length = 0.2f;
    AnimatorTrack grow;
    grow.alpha = {{0, 0}, {0.2f, 1}};
    grow.scale = {{0, {0.5f, 0.5f, 1}}, {0.2f, {1, 1, 1}}};
    showState.tracks.push_back(grow);
    animator->addState(std::move(showState));
    AnimatorState up;
    up.name = "upgrade";
    up.length = 0.5f;
    AnimatorTrack rise;
    rise.alpha = {{0, 1}, {0.5f, 0}};
    rise.scale = {{0, {1, 1, 1}}, {0.5f, {1.8f, 1.8f, 1}}};
    up.tracks.push_back(rise);
    // Placed at the very end of the animation, when the arrow is fully transparent, because this
    // event returns it to the pool. An earlier time would let an arrow be reused while it is still
    // visible.
    up.events.push_back({0.5f, "onEvent1"});
    up.events.push_back({0.25f, "onEvent2"});
    animator->addState(std::move(up));
    auto* event = o.addComponent<presentation::AnimatorEvent>();
    scene.endBuild();
    return event;
}

BusGroupItem* cell(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    // The name is just the prefix; BusGroupItem::init adds the building's id.
    GameObject* o = scene.create("building:", parent);
    rectOf(*o).place({0.0f, 1.0f}, kCellSize);
    auto* back = o->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite(art::sprite("Sprites/ui/bus_cell")), 172, 172);
    auto* item = o->addComponent<BusGroupItem>();
    item->Button = o->addComponent<vh::Button>();
    item->Image = image(engine, o, "Image", nullptr, 0, 0, {0.5f, 0.5f}, {140, 140}, {0, -4});
    // The selection frame under the corner badge, which stays whole on a selected cell.
    vh::Image* frame = image(engine, o, "Selected", art::sprite(art::sprite("Sprites/ui/bus_selected")), 172,
                             172, {0.5f, 0.5f}, kCellSize);
    frame->setAlpha(0);
    item->Selected = frame;
    item->TopImage = image(engine, o, "TopImage", art::sprite(art::sprite("Sprites/ui/bus_item_1")), 56, 56,
                           {1.0f, 1.0f}, {56, 56}, {4, 4});
    return item;
}

BusGroup* group(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("group:", parent);
    rectOf(*o).place({0.0f, 1.0f}, {kPanelSize.x - 80, 100});
    auto* column = o->addComponent<VerticalLayoutGroup>();
    column->setSpacing(10);
    // The children keep their own heights: the header's is fixed and the grid's comes from its own
    // fitter, so the group grows with the number of rows. Two rows of cells take 2 * 172 + 14 =
    // 358 before padding.
    column->setChildControlHeight(false);
    column->setPadding({0, 0, 0, 16});
    auto* fitter = o->addComponent<ContentSizeFitter>();
    fitter->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* g = o->addComponent<BusGroup>();

    // The caption in the middle of the bar's face, under its highlight and clear of its lower rim.
    vh::Image* header = image(engine, o, "Header", art::sprite(art::sprite("Sprites/ui/bus_group_header")),
                              960, 72, {0.0f, 1.0f}, {kPanelSize.x - 80, kHeaderHeight});
    header->setType(ImageType::Sliced);
    header->setBorders({36, 20, 36, 20});
    g->text = text(engine, &header->gameObject(), "Text", 38, {0.0f, 0.5f}, {kPanelSize.x - 140, 54}, {30, 2},
                   TextAlign::Left, kLightInk);

    GameObject* gridObject = scene.create("Grid", o);
    rectOf(*gridObject).place({0.0f, 1.0f}, {kPanelSize.x - 80, kCellSize.y});
    auto* grid = gridObject->addComponent<GridLayoutGroup>();
    grid->setCellSize(kCellSize);
    grid->setSpacing({14, 14});
    grid->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    // A sixth column would need 6 * 172 + 5 * 14 = 1102, more than the grid's 960.
    grid->setConstraintCount(5);
    grid->setPadding({10, 10, 0, 0});
    auto* gridFitter = gridObject->addComponent<ContentSizeFitter>();
    gridFitter->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    g->grid = grid;
    Engine* e = &engine;
    g->itemPrefab = [e](GameObject* p) { return cell(*e, p); };
    return g;
}

BusButtonResearch* infoButton(Engine& engine, GameObject* parent, std::string_view name,
                              presentation::ButtonColorType color) {
    // As wide as the upgrade card below it and in line with its right edge, the caption a little
    // smaller than other buttons': the verb and the price share one line, up to the longer
    // language's "Исследовать" with a seven-character price.
    constexpr Vec2 kSize{470, 124};
    SimpleButton2* b = window_builder::button(engine, parent, name, color, "-", {1.0f, 1.0f}, kSize);
    // The three buttons made here share this place. For a building, updateBuildButton shows at
    // most one of build and built, and neither while it is locked, which is when the research
    // button may appear. The button ends at 236 + 124 = 360 from the top and the cards begin at
    // 730 - 24 - 330 = 376, which leaves a gap of 16.
    rectOf(b->gameObject()).setAnchoredPosition({-28, -236});
    if (!b->Text.empty()) b->Text.front()->setFontSize(34);
    auto* r = b->gameObject().addComponent<BusButtonResearch>();
    r->Button = b;
    if (!b->Text.empty()) r->Text = b->Text.front();
    return r;
}

BusUpgradeButton* upgradeButton(Engine& engine, GameObject* parent, std::string_view name, float x) {
    Scene& scene = engine.scene();
    constexpr Vec2 kSize{kCardWidth, 330};
    GameObject* o = scene.create(std::string(name), parent);
    rectOf(*o).place({0.0f, 0.0f}, kSize, {x, 24});
    auto* u = o->addComponent<BusUpgradeButton>();
    // The button under the texts: hiding it leaves the texts standing.
    SimpleButton2* b = window_builder::button(engine, o, "Button", presentation::ButtonColorType::Blue, "",
                                              {0.5f, 0.5f}, kSize);
    if (vh::Image* art = b->getImage()) {
        art->setType(ImageType::Sliced);
        art->setBorders({48, 48, 48, 48});
    }
    // Press and release go to the card through this component, which is what makes holding the
    // button repeat the purchase.
    b->gameObject().addComponent<BusUpgradePress>()->owner = u;
    u->Button = b;
    // The face, the glow and the texts' widths follow the card's width (a lone card is wider).
    rectOf(b->gameObject()).stretch();
    vh::Image* glow = image(engine, o, "GlowImage", art::sprite(art::sprite("Sprites/ui/bus_glow")), 470, 330,
                            {0.5f, 0.5f}, kSize);
    rectOf(glow->gameObject()).stretch();
    glow->setAlpha(0);
    u->GlowImage = glow;
    u->IconImage = image(engine, o, "IconImage", nullptr, 0, 0, {0.0f, 1.0f}, {96, 96}, {20, -20});
    u->Text1 = text(engine, o, "Text1", 36, {0.0f, 1.0f}, {320, 70}, {130, -32});
    // The insets are left, bottom, right and top. On a 470-wide card they give the same 320 by 70
    // as above; on the 924-wide lone card the line grows to 924 - 130 - 20 = 774. The second text
    // is treated the same way.
    rectOf(u->Text1->gameObject()).stretch(130, 330 - 102, kCardWidth - 130 - 320, 32);
    UiText* line2 = text(engine, o, "Text2", 28, {0.0f, 1.0f}, {430, 110}, {20, -126});
    rectOf(line2->gameObject()).stretch(20, 330 - 236, kCardWidth - 20 - 430, 126);
    line2->setWrap(true);
    line2->setAlignment(TextAlign::Left, VerticalAlign::Top);
    u->Text2 = line2;
    // The caption takes the longer languages' word on one line; the price keeps room for "1.23M".
    u->TextUpgrade = text(engine, o, "TextUpgrade", 30, {0.0f, 0.0f}, {270, 70}, {20, 20});
    u->TextPrice = text(engine, o, "TextPrice", 34, {1.0f, 0.0f}, {170, 70}, {-20, 20}, TextAlign::Right);
    vh::Image* badge = image(engine, o, "Level", art::sprite("Sprites/ui/bus_level_badge"), 72, 72,
                             {1.0f, 1.0f}, {72, 72}, {12, 12});
    u->Level = &badge->gameObject();
    u->TextLevel = text(engine, &badge->gameObject(), "TextLevel", 32, {0.5f, 0.5f}, {72, 72}, {0, 0},
                        TextAlign::Center);
    u->Arrow = arrow(engine, o);
    Engine* e = &engine;
    // Copies for the pool come from the same builder as the first arrow, so the animation states
    // and events are identical.
    u->arrowPrefab = [e](GameObject* p) { return arrow(*e, p); };
    GameObject* sparks = scene.create("Particles", o);
    rectOf(*sparks).place({0.5f, 0.5f}, {10, 10}, {0, 60});
    u->Particles = sparks->addComponent<BusSparks>();
    return u;
}

// A down chevron at the list's lower edge while more of the list lies below it.
class BusScrollHint : public Component {
  public:
    Handle<ScrollView> scroll;
    Handle<vh::Image> image;

  protected:
    void onLateUpdate(float) override {
        const ScrollView* view = scroll.get();
        vh::Image* img = image.get();
        if (!view || !img) return;
        const RectTransform* content = view->content();
        // Without a viewport of its own, the scroll view's rectangle is taken as the visible
        // window.
        const RectTransform* viewport = view->viewport() ? view->viewport() : &rectOf(view->gameObject());
        bool more = false;
        if (content && viewport) {
            // What is left below is the content's height less the visible height less the distance
            // scrolled. With 1000 of content, 656 visible and 300 scrolled, 44 remain and the
            // chevron shows; at 320 only 24 remain and it goes.
            const float below = content->rect().height - viewport->rect().height - BusWindow::scrollOf(*view);
            more = below > kMoreBelow;
        }
        // The image is switched and not its object, because this component sits on the same object
        // and would be switched off along with it.
        img->setEnabled(more);
    }

  private:
    // Less of the list than this below the edge is its bottom padding.
    static constexpr float kMoreBelow = 30;
};

}  // namespace

float BusWindow::scrollOf(const ScrollView& scroll) {
    // The distance scrolled is the content's offset from the viewport's top: 0 at the start of the
    // list, growing as the content moves up. A view without content reads as 0.
    const RectTransform* content = scroll.content();
    return content ? content->anchoredPosition().y : 0;
}

void BusWindow::setScroll(ScrollView& scroll, float y) {
    // The content's local y, from its place under the viewport's top edge.
    scroll.setContentLocalY(scroll.contentLocalY() - scrollOf(scroll) + y);
}

BusWindow* BusWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* root = scene.create(std::string(kName), parent);
    rectOf(*root).stretch();
    window_builder::DialogParts parts = window_builder::dialog(engine, root, "Dialog", kPanelSize);
    parts.dialog->TextTitle->setText(Localization::Localize("bus.title"));
    parts.dialog->TextTitle->setColor(kLightInk);
    auto* window = root->addComponent<BusWindow>();
    window->dialog = parts.dialog;

    // The info block of the selected building.
    GameObject* infoObject = scene.create(std::string(ui_names::kBuildingInfo), parts.panel);
    rectOf(*infoObject).place({0.5f, 1.0f}, {kPanelSize.x - 60, kInfoHeight}, {0, -kInfoTop});
    auto* infoBack = infoObject->addComponent<vh::Image>(engine.sprites());
    infoBack->setSprite(art::sprite(art::sprite("Sprites/ui/bus_info_back")), 96, 96);
    infoBack->setType(ImageType::Sliced);
    infoBack->setBorders({36, 36, 36, 36});
    auto* bi = infoObject->addComponent<BusBuildingInfo>();
    BusGroupItem* large = cell(engine, infoObject);
    large->gameObject().setName("Item");
    rectOf(large->gameObject()).place({0.0f, 1.0f}, kCellSize, {28, -28});
    // This is the same cell as in the list, used here as a picture of the selected building, so
    // tapping it must do nothing.
    if (vh::Button* b = large->Button.get()) b->setInteractable(false);
    bi->Item = large;
    bi->TitleText = text(engine, infoObject, "TitleText", 50, {0.0f, 1.0f}, {700, 70}, {228, -28});
    UiText* desc = text(engine, infoObject, "DescText", 30, {0.0f, 1.0f}, {720, 120}, {228, -100});
    desc->setWrap(true);
    desc->setAlignment(TextAlign::Left, VerticalAlign::Top);
    bi->DescText = desc;
    bi->LevelText = text(engine, infoObject, "LevelText", 36, {0.0f, 1.0f}, {330, 60}, {28, -266});
    // Shares its place with LevelText. BusState shows this one for plates alone, and plates are
    // handled as entries that are not buildings.
    bi->YouHaveText = text(engine, infoObject, "YouHaveText", 36, {0.0f, 1.0f}, {480, 60}, {28, -266});
    bi->ButtonResearch =
        infoButton(engine, infoObject, ui_names::kButtonResearch, presentation::ButtonColorType::Yellow);
    bi->ButtonBuild =
        infoButton(engine, infoObject, ui_names::kButtonBuild, presentation::ButtonColorType::Green);
    bi->ButtonBuilt = infoButton(engine, infoObject, "ButtonBuilt", presentation::ButtonColorType::Gray);
    bi->ButtonUpgrade1 = upgradeButton(engine, infoObject, ui_names::kButtonUpgrade1, 28);
    bi->ButtonUpgrade2 =
        upgradeButton(engine, infoObject, "ButtonUpgrade2", kPanelSize.x - 60 - 28 - kCardWidth);
    window->buildingInfo = bi;

    // The groups.
    GameObject* scrollRoot = scene.create("ScrollRect", parts.panel);
    ScrollView* scroll = buildVerticalScrollView(*scrollRoot);
    rectOf(*scrollRoot).stretch(40, 40, 40, kInfoTop + kInfoHeight + 24);
    scroll->setHorizontal(false);
    // The groups are added to the scroll view's own column, which setUp clears and fills through
    // groupsLayout. Without that column the list stays empty.
    if (RectTransform* content = scroll->content()) {
        if (auto* column = content->gameObject().getComponent<VerticalLayoutGroup>()) {
            column->setSpacing(12);
            column->setPadding({0, 0, 6, 24});
            window->groupsLayout = column;
        }
    }
    window->scrollRect = scroll;
    vh::Image* hint = image(engine, parts.panel, "ScrollHint", art::sprite("Sprites/ui/bus_scroll_hint"), 96,
                            64, {0.5f, 0.0f}, {96, 64}, {0, 44});
    auto* hinter = hint->gameObject().addComponent<BusScrollHint>();
    hinter->scroll = scroll;
    hinter->image = hint;
    // A landscape window is too short for the info block over the list: the block stands on the
    // left and the list scrolls on the right, both under the title, above the bottom bar.
    parts.fit->setMode(WindowFit::Mode::Shrink);
    parts.fit->setRoom(window_builder::kSafeTopMargin, WindowFit::kBarClearance);
    parts.fit->setLandscapeSize(kLandscapePanelSize);
    RectTransform* info = &rectOf(*infoObject);
    RectTransform* list = &rectOf(*scrollRoot);
    RectTransform* hintRect = &rectOf(hint->gameObject());
    // Both branches set all three rectangles in full, so the window can change shape any number of
    // times without traces of the former one. The upright values repeat those used when the parts
    // were created and have to be changed together with them.
    parts.fit->onShapeChanged = [info, list, hintRect](bool landscape) {
        if (landscape) {
            info->place({0.0f, 1.0f}, {kPanelSize.x - 60, kInfoHeight}, {30, -kInfoTop});
            list->stretch(kPanelSize.x + 10, 40, 40, kInfoTop);
            // Centres the chevron under the list. In the 2060-wide panel the list runs from 1050
            // to 2020, so its middle is 1535, which is 505 right of the panel's centre at 1030,
            // and (1050 - 40) / 2 gives that 505.
            hintRect->setAnchoredX((kPanelSize.x + 10 - 40) / 2);
        } else {
            info->place({0.5f, 1.0f}, {kPanelSize.x - 60, kInfoHeight}, {0, -kInfoTop});
            list->stretch(40, 40, 40, kInfoTop + kInfoHeight + 24);
            hintRect->setAnchoredX(0);
        }
    };
    Engine* e = &engine;
    // The builder holds a bare pointer, so the engine has to outlive the window.
    window->groupPrefab = [e](GameObject* p) { return group(*e, p); };

    // The developer statistics.
    GameObject* statsButton = scene.create("ButtonStats", parts.panel);
    rectOf(*statsButton).place({0.0f, 1.0f}, {112, 112}, {36, -36});
    statsButton->addComponent<vh::Image>(engine.sprites())
        ->setSprite(art::sprite(art::sprite("Sprites/ui/button")), 96, 96);
    window_builder::label(engine, statsButton, "Text", "i", 56, {0.5f, 0.5f}, {112, 112});
    window->ButtonStats = statsButton->addComponent<vh::Button>();
    // A child of the root and created after the dialog, so it lies over the whole panel. Both this
    // and its button are built visible; setUp hides them and brings the button back in developer
    // mode.
    GameObject* statsObject = scene.create("Stats", root);
    rectOf(*statsObject).place({0.5f, 0.5f}, {900, 700});
    statsObject->addComponent<vh::Image>(engine.sprites())->setColor(Color{42, 36, 56, 235});
    auto* stats = statsObject->addComponent<BusStats>();
    UiText* statsText =
        text(engine, statsObject, "Text", 34, {0.5f, 0.5f}, {820, 600}, {0, 0}, TextAlign::Left, kLightInk);
    statsText->setAlignment(TextAlign::Left, VerticalAlign::Top);
    stats->Text = statsText;
    GameObject* statsClose = scene.create(std::string(ui_names::kButtonClose), statsObject);
    rectOf(*statsClose).place({1.0f, 1.0f}, {96, 96}, {-12, -12});
    statsClose->addComponent<vh::Image>(engine.sprites())
        ->setSprite(art::sprite(art::sprite("Sprites/ui/button")), 96, 96);
    window_builder::label(engine, statsClose, "Text", "X", 48, {0.5f, 0.5f}, {96, 96});
    stats->ButtonClose = statsClose->addComponent<vh::Button>();
    window->Stats = stats;
    return window;
}

void BusUI::onCreate() {
    // The view services must already exist when the panel is created; they are used here without a
    // test.
    Engine& engine = presentation::ViewServices::current()->engine();
    window = BusWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<BusState>());
    // The map's taps on free cells open the panel; the map's view record keeps the list's place
    // (loading one sets it, and the panel's first entry of the scene moves the list there).
    map_hooks::openBuildPanel = [](Point cell) {
        // Whatever is open above the map is closed first, so the panel always lands directly on
        // the map state.
        States::PopToMapState();
        BusState::openAt(cell);
    };
    map_hooks::getBuildPanelScroll = [] { return BusWindow::ScrollY; };
    map_hooks::setBuildPanelScroll = [](float y) { BusWindow::ScrollY = y; };
    // The bottom bar's build button opens the panel with no cell of its own.
    HudHooks& hud = HudHooks::current();
    hud.buildPanel = [] { return static_cast<FSMState*>(States::State<BusState>()); };
    hud.initBuildPanel = [] {
        if (BusState* s = States::State<BusState>()) s->init();
    };
    // Building the train (or another unique building) moves the camera to the train's head. The
    // level's template holds the train where it is shown once built.
    bus_hooks::trainHeadPosition = []() -> std::optional<Vec3> {
        presentation::TrainMono* train = presentation::TrainMono::instance();
        presentation::Locomotive* head = train ? train->head : nullptr;
        if (!head) return std::nullopt;
        return head->gameObject().position();
    };
    // Marks this panel as the owner of the hooks set above. onDestroy clears them only while the
    // mark is still its own, which keeps an old panel from removing those of its successor.
    hooksOwner = this;
}

void BusUI::onUpdate(float) {
    BusWindow* w = window.get();
    if (!w || warmer_.done()) return;
    // The work is spread over frames: wait until the level has its first frames behind it, build
    // the contents, then warm them up step by step. The return after starting keeps the building
    // and the first step in different frames.
    if (!w->initialized) {
        BusState* state = States::State<BusState>();
        if (!warmer_.levelPastFirstFrames(state ? state->Logic() : nullptr) || !state->prepare(*w)) return;
        warmer_.start(w->gameObject());
        return;
    }
    // Reached when the player opened the panel first, so its contents were built by OnEntered and
    // the warming has not begun yet.
    if (!warmer_.started()) warmer_.start(w->gameObject());
    warmer_.step();
}

void BusUI::onDestroy() {
    // A reloaded scene's panel may have installed its own already.
    if (hooksOwner != this) return;
    hooksOwner = nullptr;
    map_hooks::openBuildPanel = nullptr;
    map_hooks::getBuildPanelScroll = nullptr;
    map_hooks::setBuildPanelScroll = nullptr;
    HudHooks::current().buildPanel = nullptr;
    HudHooks::current().initBuildPanel = nullptr;
    bus_hooks::trainHeadPosition = nullptr;
}

}  // namespace vh
