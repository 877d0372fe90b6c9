/*
 * Runs the popup that describes one placed building, with its icon, neighbour bonus, two lines of
 * live figures and a coloured warning box that may offer a building to build.
 * BuildingInfoState::open stores the entity and pushes the state; entering it fills the fixed
 * parts through initBuildingInfo, which also picks the control for the building's type. Each tick
 * then calls updateInfo, where that control writes its figures and may raise a warning. The
 * controls share the window's two text lines and its one warning box. The UI object has to be
 * created first, since it builds the window and registers the state.
 */
#include "screens/building_info.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/view_services.h"
#include "screens/bus_panel.h"
#include "screens/hud_hooks.h"
#include "screens/states.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "values/plural.h"
#include "values/rate_text.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kInk{28, 32, 40, 255};
constexpr Color kLightInk{238, 240, 246, 255};
constexpr Color kBonusInk{255, 224, 138, 255};
// The icon's place left of the middle, beside the neighbour block on the right.
constexpr float kIconBesideNeighboursX = -190;
// The panel: its width, the height of the title, icon and two lines, and the margin under the
// warning box; without a warning the panel ends under the lines.
constexpr float kPanelWidth = 942;
constexpr float kContentHeight = 850;
// Serves both as the gap between the box and the panel's bottom edge and as extra height in
// fitPanel, so the two stay in step.
constexpr float kWarningFoot = 60;
// The warning text and the build button use this same foot. They don't overlap because apply()
// lifts the text by kActionHeight while the button is shown.
constexpr float kDescriptionFoot = 26;

std::string L(std::string_view key) {
    return Localization::Localize(key);
}

std::string R(std::string_view text, std::string_view key, std::string_view value) {
    return Utils::replaceKey(text, key, value);
}

std::string num(const EngNotation& v) {
    return v.ToString();
}

// A production a second: below a thousand the whole number would misstate it (1.26 as "1").
std::string perSecond(const EngNotation& v) {
    return rateText(v);
}

// The whole part of a value, or none when it is not a finite number in the int range.
std::optional<int> whole(double v) {
    // The range test has to come before the cast, as converting a double that doesn't fit an int
    // is undefined behaviour. NaN and infinities leave by the isfinite test.
    if (!std::isfinite(v) || v >= 2147483647.0 || v <= -2147483648.0) return std::nullopt;
    return static_cast<int>(v);  // truncated toward zero
}

// Shows a dash for a figure that has no whole part, so a broken value still yields a readable
// line.
std::string wholeText(double v) {
    const std::optional<int> w = whole(v);
    return w ? std::to_string(*w) : std::string("-");
}

// The share of a surplus or a shortfall as a whole percent; none when it is not a number.
std::optional<std::string> percent(double fraction) {
    // Truncates rather than rounds: a fraction of 0.256 gives "25". Callers drop the whole warning
    // when this returns none.
    const std::optional<int> p = whole(fraction * 100.0);
    if (!p) return std::nullopt;
    return std::to_string(*p);
}

// Half the width of the tolerance band around a ratio of 1. Ratios between 1 - rate and 1 + rate
// count as balanced and raise no surplus or shortfall warning.
float warningRate() {
    return Settings::BUILDING_WARNING_RATE;
}

}  // namespace

// --- the warning box

BuildingWarning& BuildingWarning::show(std::string_view title, std::string_view text) {
    // Sets only the visibility and the texts. Colour and build offer stay as they were, so a
    // caller starts from reset() and then chains offerBuild and makeYellow as needed; without
    // makeYellow the box is red.
    wanted_.shown = true;
    wanted_.title = std::string(title);
    wanted_.text = std::string(text);
    if (!held_) apply();
    return *this;
}

// Ignores a kind for which buildable() finds nothing, so the button doesn't appear when there is
// no building for the panel to open on.
BuildingWarning& BuildingWarning::offerBuild(BuildingType kind) {
    if (BuildingInfoWindow::buildable(kind) == nullptr) return *this;
    wanted_.build = kind;
    if (!held_) apply();
    return *this;
}

void BuildingWarning::makeYellow() {
    wanted_.yellow = true;
    if (!held_) apply();
}

// Leaves the old title and text in place, because apply() writes texts only while the box is
// wanted and show() replaces both.
void BuildingWarning::reset() {
    wanted_.shown = false;
    wanted_.yellow = false;
    wanted_.build.reset();
    if (!held_) apply();
}

// Ends a held stretch: everything gathered in wanted_ meanwhile reaches the screen in one apply().
void BuildingWarning::release() {
    held_ = false;
    apply();
}

// Brings the scene objects from applied_ to wanted_. Colour, button and visibility are touched
// only when they differ, or on the first call, when applied_ doesn't yet describe what is on
// screen.
void BuildingWarning::apply() {
    const bool changedShown = first_ || wanted_.shown != applied_.shown;
    const bool changedColour = first_ || wanted_.yellow != applied_.yellow;
    if (wanted_.shown) {
        BaseDialog* d = dialog.get();
        if (UiText* t = d ? d->TextTitle.get() : nullptr) t->setText(wanted_.title);
        if (UiText* t = textDescription.get()) t->setText(wanted_.text);
        applied_.title = wanted_.title;
        applied_.text = wanted_.text;
    }
    if (changedColour) {
        BaseDialog* d = dialog.get();
        if (vh::Image* back = d ? d->BackgroundImage.get() : nullptr) {
            const presentation::SpriteAsset& s =
                wanted_.yellow ? yellowBackgroundSprite : redBackgroundSprite;
            back->setSprite(s.name, s.width, s.height);
        }
    }
    // The button, the box height and the text position depend on the same offer, so they change
    // together. A box with a button grows by kActionHeight, and the text, anchored to the bottom,
    // rises by the same amount to clear it.
    if (first_ || wanted_.build != applied_.build) {
        SimpleButton2* button = buttonAction.get();
        if (button) {
            button->gameObject().setActive(wanted_.build.has_value());
            if (wanted_.build)
                button->setAndLocalizeText1("infowarning.build." +
                                            std::string(buildingTypeName(*wanted_.build)));
        }
        const float extra = wanted_.build ? kActionHeight : 0;
        RectTransform& box = rectOf(gameObject());
        box.setSizeDelta({box.sizeDelta().x, kHeight + extra});
        if (UiText* t = textDescription.get()) rectOf(t->gameObject()).setAnchoredY(kDescriptionFoot + extra);
    }
    first_ = false;
    // Visibility goes last, so the box appears with its texts, colour and size already set.
    if (changedShown) gameObject().setActive(wanted_.shown);
    applied_.shown = wanted_.shown;
    applied_.yellow = wanted_.yellow;
    applied_.build = wanted_.build;
}

// --- controls: shared parts

void BuildingInfoControl::updateText(BuildingType type, const TextTransform& f) {
    const std::string name(buildingTypeName(type));
    const std::string line1 = L("building." + name + ".info");
    std::string line2 = L("building." + name + ".info2");
    // A second line that comes back starting with '$' counts as no text and is blanked. The first
    // line has no such check.
    if (!line2.empty() && line2.front() == '$') line2.clear();
    // Both lines go through the same transform, so a placeholder may stand in either one.
    if (UiText* t = descText.get()) t->setText(f(line1));
    if (UiText* t = descText2.get()) t->setText(f(line2));
}

const GBuilding* BuildingInfoControl::data() const {
    GameEntity* e = buildingEntity.get();
    // Null once the entity is gone or has lost its building component; the controls fall back to
    // zero figures then.
    return e != nullptr && e->hasBuilding() ? e->building().data : nullptr;
}

const BuildingProtoComponent* BuildingInfoControl::proto() const {
    GameEntity* p = EntityService::protoOf(data());
    return p != nullptr ? &p->buildingProto() : nullptr;
}

EntityService* BuildingInfoControl::es() const {
    return EntityService::instance;
}

MapLogic* BuildingInfoControl::logic() const {
    return MapLogic::instance;
}

int BuildingInfoControl::neighbours() const {
    GameEntity* e = buildingEntity.get();
    // An entity without the neighbour component counts as having none, which makes the bonus
    // factor in the controls exactly 1.
    return e != nullptr && e->hasBuildingNeighbour() ? e->buildingNeighbour().count : 0;
}

// The bonus for one neighbour as a fraction, so 0.25 means a quarter more. Without a config there
// is no bonus.
float BuildingInfoControl::neibEffect() {
    const GConfig* config = GGlobal::config;
    return config != nullptr ? config->neibEffect : 0.0f;
}

// --- controls by type

void BuildingInfoEnergyControl::xupdate() {
    const BuildingProtoComponent* p = proto();
    // The bonus grows by addition and does not compound: a production of 10 with an effect of 0.25
    // and 2 neighbours gives 10 * (1 + 0.5) = 15.
    const EngNotation prod = p ? p->production * (1.0 + neibEffect() * neighbours()) : EngNotation::zero;
    updateText(BuildingType::Energy, [&](const std::string& s) { return R(s, "{prod}", perSecond(prod)); });
}

void BuildingInfoResearchControl::xupdate() {
    const BuildingProtoComponent* p = proto();
    const EngNotation prod = p ? p->production * (1.0 + neibEffect() * neighbours()) : EngNotation::zero;
    updateText(BuildingType::Research, [&](const std::string& s) { return R(s, "{prod}", perSecond(prod)); });
}

// Shows the storage with the neighbour bonus, then warns in yellow while energy overflows and
// offers another battery.
void BuildingInfoBatteryControl::xupdate() {
    const BuildingProtoComponent* p = proto();
    const EngNotation warehouse = p ? p->warehouse * (1.0 + neibEffect() * neighbours()) : EngNotation::zero;
    updateText(BuildingType::Battery,
               [&](const std::string& s) { return R(s, "{warehouse}", num(warehouse)); });
    EntityService* service = es();
    BuildingWarning* w = box();
    // Leaving here keeps the box closed, since updateInfo has reset it before calling the control.
    if (!service || !w || !service->initialized() || !service->isEnergyOverflow()) return;
    EconomicEntity* bank = logic() ? logic()->getEconomicContext().energyBankEntity() : nullptr;
    // The loss is read from the energy bank's overflow component. If that is absent the warning
    // still shows, with a loss of zero.
    const EngNotation lose = bank && bank->hasOverflow() ? bank->overflow().value : EngNotation::zero;
    w->show(L("InfoWarning.warehouse.sparks.title"),
            R(L("InfoWarning.warehouse.sparks"), "{lose}", num(lose)))
        .offerBuild(BuildingType::Battery)
        .makeYellow();
}

// Writes the production, then compares the offices' overall rate with 1: below the band it offers
// an ore converter in yellow, above it another office in red. Only a balanced rate gets as far as
// the check for full energy storage.
void BuildingInfoOfficeControl::xupdate() {
    const BuildingProtoComponent* p = proto();
    const EngNotation prod = p ? p->production : EngNotation::zero;
    updateText(BuildingType::Office, [&](const std::string& s) { return R(s, "{prod}", perSecond(prod)); });

    MapLogic* l = logic();
    BuildingWarning* w = box();
    if (!l || !w || !l->getEconomicContext().hasOfficesStats()) return;
    const OfficesStatsComponent& stats = l->getEconomicContext().officesStats();
    const double r = stats.rate.toDouble();
    // A rate that is not finite fits none of the cases below; NaN would fail both comparisons and
    // slip into the balanced branch.
    if (!std::isfinite(r)) return;
    if (r < 1.0 - warningRate()) {
        // The missing share of the full rate: a rate of 0.75 gives 1 - 0.75, shown as 25 percent.
        const std::optional<std::string> pct = percent(1.0 - r);
        if (!pct) return;
        std::string text = L("InfoWarning.office.zzz");
        text = R(text, "{percent}", *pct);
        text = R(text, "{prod}", perSecond(stats.productionC));
        text = R(text, "{max_prod}", perSecond(stats.productionB));
        w->show(L("InfoWarning.office.zzz.title"), text).offerBuild(BuildingType::OreConverter).makeYellow();
    } else if (r > 1.0 + warningRate()) {
        // Here the share is measured against the larger side, so it stays below 100: a rate of 2
        // gives 1 - 1/2 = 50 percent. {prod} and {max_prod} swap their sources for the same
        // reason.
        const std::optional<std::string> pct = percent(1.0 - 1.0 / r);
        if (!pct) return;
        std::string text = L("InfoWarning.office.sparks");
        text = R(text, "{percent}", *pct);
        text = R(text, "{prod}", perSecond(stats.productionB));
        text = R(text, "{max_prod}", perSecond(stats.productionC));
        w->show(L("InfoWarning.office.sparks.title"), text).offerBuild(BuildingType::Office);
    } else if (es() && es()->initialized() && es()->isEnergyFull()) {
        const GBuilding* d = data();
        w->show(L("infowarning.overflow.title"),
                R(L("InfoWarning.office.zzz.overflow"), "{credits}", d ? num(d->cost) : std::string()))
            .offerBuild(BuildingType::Battery);
    }
}

// Shows the converter's rate against its prototype rate, then raises at most one warning. A
// surplus comes first, then having no linked buildings, then a shortfall, which is split by
// whether any linked ship has run out of fuel.
void BuildingInfoOreConverterControl::xupdate() {
    GameEntity* e = buildingEntity.get();
    const BuildingProtoComponent* p = proto();
    const bool hasFactory = e && e->hasFactory();
    const EngNotation notClamped =
        hasFactory ? e->factory().notClampedProductionPerSecond : EngNotation::zero;
    const EngNotation protoRate = hasFactory ? e->factory().protoProductionPerSecond : EngNotation::zero;
    const EngNotation rate = hasFactory ? e->factory().productionPerSecond : EngNotation::zero;
    // {prod2} shows both figures only when the converter runs below its prototype rate: 3 of 10
    // reads as "3/10" and a full 10 just as "10", each in the form perSecond gives it.
    const std::string prod2 =
        rate < protoRate ? perSecond(rate) + "/" + perSecond(protoRate) : perSecond(protoRate);
    const EngNotation warehouse = p ? p->warehouse : EngNotation::zero;
    updateText(BuildingType::OreConverter, [&](const std::string& s) {
        std::string t = R(s, "{prod2}", prod2);
        t = R(t, "{prod}", perSecond(rate));
        t = R(t, "{warehouse}", num(warehouse));
        return R(t, "{max_prod}", perSecond(protoRate));
    });

    BuildingWarning* w = box();
    // Without a rate to compare with there is nothing to warn about.
    if (!w || !hasFactory || !(protoRate > 0.0)) return;
    // Uses the unclamped rate, because a clamped one could not show a surplus. With a prototype
    // rate of 10, an unclamped 20 gives q = 2 and an unclamped 5 gives q = 0.5. The test above
    // keeps the divisor positive.
    const double q = (notClamped / protoRate).toDouble();
    if (!std::isfinite(q)) return;
    auto fill = [&](std::string text, const std::string& pct) {
        text = R(text, "{percent}", pct);
        text = R(text, "{prod}", perSecond(notClamped));
        return R(text, "{max_prod}", perSecond(protoRate));
    };
    // The component may exist with no list or with an empty one, and both count as unlinked. The
    // branches after the !linked one rely on this when they dereference the list.
    const bool linked =
        e->hasLinkedBuildings() && e->linkedBuildings().entities && !e->linkedBuildings().entities->empty();
    if (q > 1.0 + warningRate()) {
        const std::optional<std::string> pct = percent(1.0 - 1.0 / q);
        // A surplus carries no build offer. For q = 2 the percent is 1 - 1/2, shown as 50.
        if (pct) w->show(L("InfoWarning.Factory.sparks.title"), fill(L("InfoWarning.Factory.sparks"), *pct));
    } else if (!linked) {
        w->show(L("InfoWarning.Factory.zzz.title"), L("InfoWarning.Factory.zzz.ships"))
            .offerBuild(BuildingType::Ship);
    } else if (q < 1.0 - warningRate()) {
        const std::optional<std::string> pct = percent(1.0 - q);
        if (!pct) return;
        // Platforms that stand still for want of fuel need fuel, not company.
        int empty = 0;
        // References to ships that no longer exist are skipped and don't count as empty.
        for (const GameEntityRef& ref : *e->linkedBuildings().entities)
            if (const GameEntity* ship = ref.get(); ship && ship->isOutOfFuel()) ++empty;
        // With no ship out of fuel the shortfall comes from too few ships, so the offer is another
        // one, in yellow. A single empty ship is enough to move on to the fuel warning below,
        // which is red.
        if (empty == 0) {
            w->show(L("InfoWarning.Factory.zzz.title"), fill(L("InfoWarning.Factory.zzz"), *pct))
                .offerBuild(BuildingType::Ship)
                .makeYellow();
            return;
        }
        MapLogic* l = logic();
        const GStation* station = e->hasPosition() ? e->position().station : nullptr;
        // True only when refillers are open to the player and this station has none yet. It picks
        // the text and also the offer, so the text that mentions a refiller comes with the button
        // for it.
        const bool refiller = l && l->IsRefillerOpened() && !l->PlayerHasRefillerAt(station);
        std::string text = fillCount(
            L(refiller ? "InfoWarning.Factory.fuel.refiller" : "InfoWarning.Factory.fuel"), "{count}", empty);
        w->show(L("infoWarning.NotEnoughResources.Caption"), text);
        if (refiller) w->offerBuild(BuildingType::Refiller);
    }
}

// Fills in production, remaining and full lifetime and cost, then picks the first warning that
// applies: out of fuel, no linked building, fuel present but not working, and last whether the
// ship earns back its cost.
void BuildingInfoShipControl::xupdate() {
    GameEntity* e = buildingEntity.get();
    const GBuilding* d = data();
    const BuildingProtoComponent* p = proto();
    // {prod} is what this ship effectively makes now, while {max_prod} is the prototype's
    // production.
    const EngNotation prod = e && e->hasShip() ? e->ship().effectiveProduction : EngNotation::zero;
    const EngNotation maxProd = p ? p->production : EngNotation::zero;
    const double lifetime = p ? static_cast<double>(p->lifetimeSeconds) : 0.0;
    const double left = e && e->hasFuel() ? static_cast<double>(e->fuel().secondsLeft) : 0.0;
    const EngNotation cost = d ? d->cost : EngNotation::zero;
    updateText(BuildingType::Ship, [&](const std::string& s) {
        std::string t = R(s, "{prod}", perSecond(prod));
        t = R(t, "{max_prod}", perSecond(maxProd));
        t = R(t, "{lefttime}", wholeText(left));
        t = R(t, "{lifetime}", wholeText(lifetime));
        return R(t, "{cost}", num(cost));
    });

    BuildingWarning* w = box();
    MapLogic* l = logic();
    if (!w || !e) return;
    const bool linked =
        e->hasLinkedBuildings() && e->linkedBuildings().entities && !e->linkedBuildings().entities->empty();
    if (e->isOutOfFuel()) {
        w->show(L("infoWarning.NotEnoughResources.Caption"),
                R(L("InfoWarning.ship.zzz.money"), "{credits}", num(cost)));
    } else if (!linked) {
        w->show(L("infoWarning.NoFactory.Caption"), L("infoWarning.NoFactory.Description"))
            .offerBuild(BuildingType::OreConverter);
    } else if (e->hasFuel() && !e->fuel().working) {
        w->show(L("infowarning.overflow.title"),
                R(L("InfoWarning.ship.zzz.overflow"), "{credits}", num(cost)));
    } else {
        // Earnings over one full lifetime at the present production, not over the time that is
        // left.
        const EngNotation earned = prod * lifetime;
        // The ship must earn 5 percent more than it costs to count as profitable. At 2 a second
        // for 600 seconds it earns 1200: a cost of 1000 needs 1050 and passes, a cost of 1150
        // needs 1207.5 and gets the unprofitable warning.
        if (earned >= cost * 1.05) {
            const GStation* station = e->hasPosition() ? e->position().station : nullptr;
            // A profitable ship gets only advice, in yellow, and only where a refiller is open to
            // the player and the station lacks one. Otherwise the box stays closed.
            if (l && !l->PlayerHasRefillerAt(station) && l->IsRefillerOpened())
                w->show(L("advice"), L("InfoWarning.ship.refiller"))
                    .offerBuild(BuildingType::Refiller)
                    .makeYellow();
        } else {
            std::string text = L("InfoWarning.ship.zzz.unprofitable");
            text = R(text, "{prod}", num(earned));
            text = R(text, "{cost}", num(cost));
            text = R(text, "{lifetime}", wholeText(lifetime));
            w->show(L("InfoWarning.ship.zzz.title"), text);
        }
    }
}

void BuildingInfoRefillerControl::xupdate() {
    // The texts are shown as they are, with no figures to fill in and no warning.
    updateText(BuildingType::Refiller, [](const std::string& s) { return s; });
}

// Puts the engineer counts into a text in two passes: first the {free} and {max} placeholders,
// then the bare words in any letter case. With 2 free of 5, both "{free}/{max}" and "Free/max"
// become "2/5".
std::string BuildingInfoEngineersControl::fill(std::string text, int free, int max) {
    const std::string f = std::to_string(free), m = std::to_string(max);
    // The placeholders must go first. In the second pass the braces would not count as letters, so
    // "{free}" would turn into "{2}".
    text = Utils::replaceKey(text, "{free}", f);
    text = Utils::replaceKey(text, "{max}", m);
    // The bare words of older texts, only where they stand alone: "maximum" keeps its letters.
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || (c & 0x80) != 0; };
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    std::string out;
    out.reserve(text.size());
    // Walks the text once and builds the result in a separate string, so an inserted number is
    // never scanned again and the neighbour tests look at the text as it was before the second
    // pass.
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [word, value] : {std::pair<std::string_view, const std::string*>{"free", &f},
                                          std::pair<std::string_view, const std::string*>{"max", &m}}) {
            if (i + word.size() > text.size()) continue;
            bool same = true;
            for (size_t k = 0; k < word.size() && same; ++k) same = lower(text[i + k]) == word[k];
            if (!same) continue;
            // Digits and bytes above 127 count as letters too, so a word that touches an accented
            // or Cyrillic letter in UTF-8 is left alone. The start and the end of the text count
            // as free borders.
            const bool before = i > 0 && letter(text[i - 1]);
            const bool after = i + word.size() < text.size() && letter(text[i + word.size()]);
            if (before || after) continue;
            out += *value;
            i += word.size();
            replaced = true;
            break;
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

void BuildingInfoEngineersControl::xupdate() {
    MapLogic* l = logic();
    // Without map logic both counts read as zero.
    const int free = l ? l->GetFreeEngineers() : 0;
    const int max = l ? l->GetMaxEngineers() : 0;
    updateText(BuildingType::Engineers, [&](const std::string& s) { return fill(s, free, max); });
}

void BuildingInfoTrainControl::xupdate() {
    const BuildingProtoComponent* p = proto();
    const EngNotation warehouse = p ? p->warehouse : EngNotation::zero;
    const float lifetime = p ? p->lifetimeSeconds : 0.0f;
    // Only a finite lifetime is formatted; otherwise {duration} becomes empty.
    const std::string duration = std::isfinite(lifetime) ? Utils::formatLeftTime(lifetime) : std::string();
    updateText(BuildingType::Train, [&](const std::string& s) {
        std::string t = R(s, "{warehouse}", num(warehouse));
        return R(t, "{duration}", duration);
    });
}

// --- the state

void BuildingInfoState::open(GameEntity& building) {
    BuildingInfoState* state = States::State<BuildingInfoState>();
    if (!state) return;
    // The entity has to be set before the push, since xOnEntered reads it and closes the popup
    // again when it finds no building.
    state->buildingEntity = GameEntityRef(building);
    States::Instance().Push(state);
}

// Checks the entity before touching the window: without a building or its data the state removes
// itself. Only the fixed parts are set here; the two lines and the warning wait for the first
// tick.
void BuildingInfoState::xOnEntered() {
    GameEntity* e = buildingEntity.get();
    if (!e || !e->hasBuilding() || !e->building().data) {
        Log::warning("BuildingInfoState without a building");
        popThisState();
        return;
    }
    const GBuilding& data = *e->building().data;
    if (e->hasPosition()) {
        Log::infoF("BuildingInfoState {0} - {1}", data.id, e->position().value.ToString());
    } else {
        Log::info("BuildingInfoState " + data.id);
    }
    if (!ui) return;
    BuildingInfoWindow* w = ui->window.get();
    if (!w) return;
    w->init(this, nullptr);
    if (BaseDialog* d = w->dialog.get()) {
        if (UiText* title = d->TextTitle.get()) title->setText(L("building." + data.id));
    }
    w->initBuildingInfo(*e);
}

// Looks at the entity anew on each tick, because it can vanish while the popup is open. The state
// pops itself only while it is the current one; otherwise it just leaves the figures alone.
void BuildingInfoState::xTick() {
    GameEntity* e = buildingEntity.get();
    if (!e || !e->hasBuilding() || e->isRemoved()) {
        // Erased, sold or recycled since the popup opened.
        if (States::Instance().currentState() == this) popThisState();
        return;
    }
    if (ui) {
        if (BuildingInfoWindow* w = ui->window.get()) w->updateInfo();
    }
}

// --- the window

std::array<BuildingInfoControl*, 9> BuildingInfoWindow::controls() const {
    // Lists the same nine controls that controlFor chooses from. A new control must be added here
    // as well, or initBuildingInfo won't hide it when another building is opened. Entries may be
    // null.
    return {energyControl.get(),   researchControl.get(),     batteryControl.get(),
            officeControl.get(),   oreConverterControl.get(), shipControl.get(),
            refillerControl.get(), engineersControl.get(),    trainControl.get()};
}

BuildingInfoControl* BuildingInfoWindow::controlFor(BuildingType type) const {
    switch (type) {
        case BuildingType::Energy:
            return energyControl.get();
        case BuildingType::Research:
            return researchControl.get();
        case BuildingType::Battery:
            return batteryControl.get();
        case BuildingType::Office:
            return officeControl.get();
        case BuildingType::OreConverter:
            return oreConverterControl.get();
        case BuildingType::Ship:
            return shipControl.get();
        case BuildingType::Refiller:
            return refillerControl.get();
        case BuildingType::Engineers:
            return engineersControl.get();
        case BuildingType::Train:
            return trainControl.get();
        // Plates have no control, so the result is null and the popup shows only the title, the
        // icon and any neighbour bonus.
        case BuildingType::Plate:
            break;
    }
    return nullptr;
}

// Prepares the window for one building: icon, neighbour block, empty texts, closed warning and the
// control to run. It must undo what the last building left behind, as the same window serves them
// all.
void BuildingInfoWindow::initBuildingInfo(GameEntity& entity) {
    const GBuilding* data = entity.hasBuilding() ? entity.building().data : nullptr;
    const int n = entity.hasBuildingNeighbour() ? entity.buildingNeighbour().count : 0;
    presentation::Global* global = presentation::Global::instance();
    if (vh::Image* icon = image.get()) {
        // The building counts itself, so one with 2 neighbours asks for the icon of 3.
        const presentation::SpriteAsset art =
            global && data ? global->buildingIconAsset(*data, n + 1) : presentation::SpriteAsset{};
        art.applyTo(*icon);
    }
    if (GameObject* neib = Neib.get()) neib->setActive(false);
    // The icon stands beside the neighbour block, or alone in the middle without one.
    if (vh::Image* icon = image.get()) {
        if (GameObject* back = icon->gameObject().parent())
            rectOf(*back).setAnchoredX(n > 0 ? kIconBesideNeighboursX : 0);
    }
    if (n > 0) {
        if (GameObject* neib = Neib.get()) neib->setActive(true);
        if (vh::Image* stars = NeibLevelImage.get(); stars && global && !global->neibStarsSprites.empty()) {
            const size_t count = global->neibStarsSprites.size();
            // One neighbour takes the first sprite, and counts beyond the list keep the last: with
            // 3 sprites and 5 neighbours the index is min(4, 2) = 2. The emptiness test above
            // keeps count - 1 from wrapping around.
            const size_t index = std::min(static_cast<size_t>(n - 1), count - 1);
            const presentation::SpriteAsset& s = global->neibStarsSprites[index];
            stars->setSprite(s.name, 160, 160);
        }
        if (UiText* bonus = NeibBonusText.get()) {
            // An effect of 0.25 with 2 neighbours gives 50 and reads "+50%". It is worked out once
            // on opening, unlike the controls' figures.
            const double pct =
                static_cast<double>(GGlobal::config ? GGlobal::config->neibEffect : 0.0f) * n * 100.0;
            bonus->setText("+" + wholeText(pct) + "%");
        }
    }

    BuildingWarning* w = warningDialog.get();
    // Clears a warning left by the last building before the panel is fitted, so the popup opens at
    // its short height.
    if (w) w->reset();
    fitPanel();
    for (BuildingInfoControl* c : controls())
        if (c) c->gameObject().setActive(false);
    _currentControl = data ? controlFor(data->type) : nullptr;
    // The texts are blanked even when a control exists, so the last building's lines don't show
    // until the first updateInfo writes new ones.
    if (UiText* t = descText.get()) t->setText("");
    if (UiText* t = descText2.get()) t->setText("");
    if (!_currentControl) {
        if (data) Log::info("BuildingInfoState: no figures for " + data->id);
        return;
    }
    _currentControl->gameObject().setActive(true);
    // The control gets the window's own lines, box and entity here. xupdate works only through
    // these, so they must be set before the next updateInfo.
    _currentControl->descText = descText;
    _currentControl->descText2 = descText2;
    _currentControl->buildingEntity = GameEntityRef(entity);
    _currentControl->warning = warningDialog;
}

void BuildingInfoWindow::updateInfo() {
    BuildingWarning* w = warningDialog.get();
    if (w) {
        // Holding the box lets the reset and the control's new warning merge into one change.
        // Without it, a lasting warning would be switched off and on again at every tick.
        w->hold();
        w->reset();
    }
    if (_currentControl) _currentControl->xupdate();
    if (w) w->release();
    // Runs after the release, since the box may have opened, closed or gained a button and the
    // panel's height follows it.
    fitPanel();
}

void BuildingInfoWindow::fitPanel() {
    BaseDialog* d = dialog.get();
    if (!d) return;
    const BuildingWarning* w = warningDialog.get();
    // Without a warning the panel is 850 high. With one it adds the box's current height and the
    // 60 below it.
    const float height = kContentHeight + (w && w->isShown() ? w->height() + kWarningFoot : 0);
    RectTransform& panel = rectOf(d->gameObject());
    // Sets the size only when the height changes, so ticks with the same warning leave the layout
    // alone.
    if (panel.sizeDelta().y != height) panel.setSizeDelta({kPanelWidth, height});
}

// Picks the building of a kind to offer: the highest unlocked tier, or the lowest tier when none
// is unlocked. With tiers 1 to 3 and the first two unlocked it returns tier 2. Entries without a
// prototype are skipped, and null means that none was left.
const GBuilding* BuildingInfoWindow::buildable(BuildingType kind) {
    const GBuilding* best = nullptr;
    const GBuilding* first = nullptr;
    for (const GBuilding* b : GBuilding::items()) {
        if (b->type != kind) continue;
        const GameEntity* p = EntityService::protoOf(b);
        if (!p) continue;
        if (!first || b->tier < first->tier) first = b;
        if (p->buildingProto().isUnlocked && (!best || b->tier > best->tier)) best = b;
    }
    // Nothing of the kind researched yet: the panel opens on its first tier, where the research is.
    return best ? best : first;
}

// Closes the popup and opens the build panel on the building chosen by buildable().
void BuildingInfoWindow::openBuildPanel(BuildingType kind) {
    const GBuilding* building = buildable(kind);
    HudHooks& hooks = HudHooks::current();
    // The panel is fetched and checked before any state is popped, so on failure the popup stays
    // open and only a log line is written.
    FSMState* panel = hooks.buildPanel ? hooks.buildPanel() : nullptr;
    if (!building || !panel) {
        Log::warning("no build panel to open");
        return;
    }
    // The order matters: go back to the map, prepare the panel, push it, and only then select the
    // building in it.
    States::PopToMapState();
    if (hooks.initBuildPanel) hooks.initBuildPanel();
    States::Instance().Push(panel);
    if (BusState* bus = States::State<BusState>()) bus->selectBuilding(*building);
}

// Lets go of the entity and the control, so a later updateInfo has nothing to run until
// initBuildingInfo chooses again.
void BuildingInfoWindow::Hide() {
    if (_currentControl) {
        _currentControl->gameObject().setActive(false);
        _currentControl->buildingEntity = {};
    }
    _state = nullptr;
    _currentControl = nullptr;
}

void BuildingInfoWindow::OnCloseClick() {
    States::Pop();
}

namespace {

template <typename C>
Handle<C> control(Scene& scene, GameObject* parent, const char* name) {
    GameObject* o = scene.create(name, parent);
    rectOf(*o).stretch();
    // Controls start hidden; initBuildingInfo switches on the one it needs.
    o->setActive(false);
    return o->addComponent<C>();
}

}  // namespace

// Builds the whole popup once and wires the handles the other methods use. Icon and texts hang
// from the panel's top and the warning box from its bottom, so when fitPanel changes the height
// the box moves and the rest keeps its distance from the top.
BuildingInfoWindow* BuildingInfoWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    const Vec2 panelSize{kPanelWidth, kContentHeight + BuildingWarning::kHeight + kWarningFoot};
    window_builder::DialogParts parts = window_builder::popup(engine, parent, kName, panelSize);

    auto* window = parts.window->addComponent<BuildingInfoWindow>();
    window->dialog = parts.dialog;

    // The icon on a round back, the neighbour block beside it.
    GameObject* iconBack = scene.create("IconBack", parts.panel);
    rectOf(*iconBack).place({0.5f, 1.0f}, {260, 260}, {kIconBesideNeighboursX, -230});
    iconBack->addComponent<vh::Image>(engine.sprites())
        ->setSprite(art::sprite("Sprites/ui/icon_back"), 260, 260);
    GameObject* icon = scene.create("Image", iconBack);
    rectOf(*icon).place({0.5f, 0.5f}, {192, 192});
    window->image = icon->addComponent<vh::Image>(engine.sprites());

    GameObject* neib = scene.create("Neib", parts.panel);
    rectOf(*neib).place({0.5f, 1.0f}, {300, 260}, {170, -230});
    GameObject* stars = scene.create("NeibLevelImage", neib);
    rectOf(*stars).place({0.5f, 0.5f}, {160, 160}, {0, 40});
    window->NeibLevelImage = stars->addComponent<vh::Image>(engine.sprites());
    UiText* bonus = window_builder::label(engine, neib, "NeibBonusText", "", 64, {0.5f, 0.5f}, {300, 90});
    rectOf(bonus->gameObject()).setAnchoredY(-80);
    bonus->setColor(kBonusInk);
    window->NeibBonusText = bonus;
    window->Neib = neib;

    UiText* line1 = window_builder::label(engine, parts.panel, "DescText", "", 44, {0.5f, 1.0f}, {820, 170});
    rectOf(line1->gameObject()).setAnchoredY(-520);
    line1->setWrap(true);
    line1->setColor(kLightInk);
    UiText* line2 = window_builder::label(engine, parts.panel, "DescText2", "", 40, {0.5f, 1.0f}, {820, 110});
    rectOf(line2->gameObject()).setAnchoredY(-700);
    line2->setWrap(true);
    line2->setColor(kLightInk);
    window->descText = line1;
    window->descText2 = line2;

    // The warning box.
    GameObject* box = scene.create("Warning", parts.panel);
    rectOf(*box).place({0.5f, 0.0f}, {840, BuildingWarning::kHeight}, {0, kWarningFoot});
    auto* boxBack = box->addComponent<vh::Image>(engine.sprites());
    boxBack->setType(ImageType::Sliced);
    boxBack->setBorders({36, 36, 36, 36});
    auto* boxDialog = box->addComponent<BaseDialog>();
    boxDialog->BackgroundImage = boxBack;
    UiText* boxTitle = window_builder::label(engine, box, "TextTitle", "", 46, {0.5f, 1.0f}, {780, 70});
    rectOf(boxTitle->gameObject()).setAnchoredY(-30);
    boxTitle->setColor(kInk);
    boxDialog->TextTitle = boxTitle;
    // The longer language's four lines fit, also where the canvas is scaled down and the font
    // rounds up to whole pixels (a landscape window).
    UiText* boxText = window_builder::label(engine, box, "TextDescription", "", 32, {0.5f, 0.0f}, {780, 190});
    rectOf(boxText->gameObject()).setAnchoredY(kDescriptionFoot);
    boxText->setWrap(true);
    boxText->setColor(kInk);
    auto* warning = box->addComponent<BuildingWarning>();
    warning->dialog = boxDialog;
    warning->textDescription = boxText;
    SimpleButton2* action = window_builder::button(
        engine, box, "ButtonAction", presentation::ButtonColorType::Green, "-", {0.5f, 0.0f}, {520, 110});
    rectOf(action->gameObject()).setAnchoredY(kDescriptionFoot);
    // Reads the offer at the moment of the click, so the one button serves whichever kind the
    // current warning names.
    action->addClickListener([warning] {
        if (const std::optional<BuildingType> kind = warning->offered())
            BuildingInfoWindow::openBuildPanel(*kind);
    });
    warning->buttonAction = action;
    warning->redBackgroundSprite = {art::sprite("Sprites/ui/warning_red"), 96, 96};
    warning->yellowBackgroundSprite = {art::sprite("Sprites/ui/warning_yellow"), 96, 96};
    // Comes after the handles and sprites are set, because the first apply() draws every part and
    // later ones only the differences. Before that, the red background would be missing until the
    // colour next changed.
    warning->reset();
    window->warningDialog = warning;

    GameObject* controlsRoot = scene.create("Controls", parts.panel);
    rectOf(*controlsRoot).stretch();
    window->energyControl = control<BuildingInfoEnergyControl>(scene, controlsRoot, "EnergyControl");
    window->researchControl = control<BuildingInfoResearchControl>(scene, controlsRoot, "ResearchControl");
    window->batteryControl = control<BuildingInfoBatteryControl>(scene, controlsRoot, "BatteryControl");
    window->officeControl = control<BuildingInfoOfficeControl>(scene, controlsRoot, "OfficeControl");
    window->oreConverterControl =
        control<BuildingInfoOreConverterControl>(scene, controlsRoot, "OreConverterControl");
    window->shipControl = control<BuildingInfoShipControl>(scene, controlsRoot, "ShipControl");
    window->refillerControl = control<BuildingInfoRefillerControl>(scene, controlsRoot, "RefillerControl");
    window->engineersControl = control<BuildingInfoEngineersControl>(scene, controlsRoot, "EngineersControl");
    window->trainControl = control<BuildingInfoTrainControl>(scene, controlsRoot, "TrainControl");
    return window;
}

// --- the UI

void BuildingInfoUI::onCreate() {
    // The window is built before the state is registered, so by the time open() can find the
    // state, its popup exists.
    Engine& engine = presentation::ViewServices::current()->engine();
    window = BuildingInfoWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<BuildingInfoState>());
}

void BuildingInfoUI::Show() {
    IStateGUIWithWindow<BuildingInfoWindow>::Show();
    // Hands the window its state after the base class has done its own showing. liveWindow() may
    // give null, in which case nothing more is done.
    if (BuildingInfoWindow* w = liveWindow()) w->Show(GetState<BuildingInfoState>());
}

void BuildingInfoUI::Hide() {
    IStateGUIWithWindow<BuildingInfoWindow>::Hide();
    if (BuildingInfoWindow* w = liveWindow()) w->Hide();
}

}  // namespace vh
