/*
 * Moves energy through one step: from the converters to the main bank, limited by office capacity,
 * and from there to the cargo bank while the train is at home. What the bank cannot take stays in
 * the converter's own store as far as it has room, and the rest counts as lost. Amounts are worked
 * out in local values first and written to the banks at the end, so the train can load energy
 * delivered in the same step. The rates and the office load are published along the way for other
 * readers.
 */
#include "simulation/systems/factory_production_system.h"

#include "data/design_data.h"
#include "simulation/entity_service.h"
#include "simulation/time_utils.h"

namespace vh {

// The groups given to inputs_ cover what Execute reads, and needsRun uses them to decide whether a
// step can be skipped. A new input to the calculation belongs in this list too.
FactoryProductionSystem::FactoryProductionSystem(Contexts& contexts, Services& services, StaticDatabase* db)
    : contexts_(contexts),
      services_(services),
      db_(db),
      converters_(contexts.game().GetGroup(GameMatcher::CollectedBuildingEnergy())),
      inputs_({&converters_, &contexts.game().GetGroup(GameMatcher::Factory()),
               &contexts.game().GetGroup(GameMatcher::Building()),
               &contexts.game().GetGroup(GameMatcher::BuildingType()),
               &contexts.game().GetGroup(GameMatcher::BuildingProto()),
               &contexts.game().GetGroup(GameMatcher::Removed()),
               &contexts.game().GetGroup(GameMatcher::Blocked()),
               &contexts.game().GetGroup(GameMatcher::AllOf({GameMatcher::Building(), GameMatcher::Timer()})),
               &contexts.economic().GetGroup(EconomicMatcher::EnergyBank()),
               &contexts.economic().GetGroup(EconomicMatcher::XEnergyBank()),
               &contexts.economic().GetGroup(EconomicMatcher::Energy()),
               &contexts.economic().GetGroup(EconomicMatcher::EnergyProduction()),
               &contexts.economic().GetGroup(EconomicMatcher::Overflow()),
               &contexts.economic().GetGroup(EconomicMatcher::OfficesProduction()),
               &contexts.economic().GetGroup(EconomicMatcher::OfficesStats()),
               &contexts.economic().GetGroup(EconomicMatcher::WarehousesProduction())}) {}

namespace {

// Free room turns negative when a store holds more than its capacity; the clamp keeps that from
// becoming a transfer backwards.
EngNotation clampZero(const EngNotation& v) {
    return v < EngNotation::zero ? EngNotation::zero : v;
}

GameEntity* trainEntity(GameContext& game) {
    if (GGlobal::trainBuildingType == nullptr) return nullptr;
    for (GameEntity* e : GetEntitiesWithBuildingType(game, GGlobal::trainBuildingType)) {
        if (e->hasBuilding()) return e;
    }
    return nullptr;
}

}  // namespace

void FactoryProductionSystem::Execute() {
    GameContext& game = contexts_.game();
    EconomicContext& economic = contexts_.economic();
    EconomicEntity* bank = economic.energyBankEntity();
    EconomicEntity* xbank = economic.xEnergyBankEntity();
    if (bank == nullptr || xbank == nullptr || !bank->hasEnergy() || !xbank->hasEnergy()) return;
    const double delta = TimeUtils::DELTA_TIME;
    // Written as a negation so that NaN is refused as well as zero and negative steps; delta is a
    // divisor further down.
    if (!(delta > 0.0)) return;
    if (!inputs_.needsRun(delta)) return;

    const EnergyComponent bankEnergy = bank->energy();
    const EnergyComponent cargo = xbank->energy();
    EngNotation ev = bankEnergy.value;
    const EngNotation emax = bankEnergy.maxValue;
    EngNotation xv = cargo.value;
    const EngNotation xmax = cargo.maxValue;

    const EngNotation officeRate =
        economic.hasOfficesProduction() ? economic.officesProduction().production : EngNotation::zero;
    const EngNotation o = officeRate * delta;
    EngNotation r = o;                     // office capacity left this step
    EngNotation a = EngNotation::zero;     // converters' output
    EngNotation b = EngNotation::zero;     // net into the bank
    EngNotation lost = EngNotation::zero;  // neither carried nor stored

    // A snapshot: replacing a store may reach listeners that add or remove converters.
    converters_.GetEntities(snapshot_);
    // Office capacity and bank room are shared, so converters earlier in the snapshot are served
    // first and later ones get what is left.
    for (GameEntity* f : snapshot_) {
        if (!f->isEnabled() || f->isRemoved() || f->isBlocked() || !f->hasFactory()) continue;
        const EngNotation p = f->factory().productionPerSecond * delta;
        a += p;
        // The tightest limit wins. With output 10, a bank at 95 of 100 and office capacity 8 left,
        // 5 is carried; the bank is then full and capacity 3 remains for the next converter.
        const EngNotation carried = clampZero(p.min(emax).min(emax - ev).min(r));
        r -= carried;
        ev += carried;
        b += carried;

        // Without a building or prototype the store size is zero, so everything not carried is
        // lost.
        GameEntity* proto = f->hasBuilding() ? EntityService::protoOf(f->building().data) : nullptr;
        const EngNotation w = proto != nullptr ? proto->buildingProto().warehouse : EngNotation::zero;
        const EngNotation collected = f->collectedBuildingEnergy().collected;
        // Continuing that example, 5 is left over; a store holding 18 of 20 keeps 2 and the other
        // 3 is lost.
        const EngNotation kept = clampZero((p - carried).min(w - collected).min(w));
        if (kept != EngNotation::zero) f->ReplaceCollectedBuildingEnergy(collected + kept);
        lost += p - carried - kept;
    }
    snapshot_.clear();

    // Skipped without office capacity, which would otherwise be a division by zero.
    if (!o.isZero()) {
        const EngNotation loadA = a / o;
        const EngNotation used = EngNotation::one - r / o;
        // Above one, the rate shows how far output exceeds capacity: 30 against 20 gives 1.5.
        // Otherwise it is the share really used: output 10 against 20 with only 6 carried leaves
        // 14, so the rate is 0.3 and not 0.5.
        const EngNotation rate = loadA > EngNotation::one ? loadA : used;
        const EngNotation leftPerSecond = r / delta;
        const EngNotation capacityPerSecond = o / delta;
        const EngNotation outputPerSecond = a / delta;
        // Compared per second with what is stored, so an unchanged state tells the listeners
        // nothing.
        const bool same =
            economic.hasOfficesStats() && economic.officesStats().productionA == leftPerSecond &&
            economic.officesStats().productionB == capacityPerSecond &&
            economic.officesStats().productionC == outputPerSecond && economic.officesStats().rate == rate;
        if (!same) economic.ReplaceOfficesStats(leftPerSecond, capacityPerSecond, outputPerSecond, rate);
    }

    // The battery rate is an amount per default-length step; a longer catch-up step loads in
    // proportion, so what the train earns offline does not depend on the step chosen.
    EngNotation loaded = EngNotation::zero;
    GameEntity* train = trainEntity(game);
    if (train != nullptr && !train->hasTimer()) {
        const EngNotation batteryRate =
            economic.hasWarehousesProduction() ? economic.warehousesProduction().value : EngNotation::zero;
        // At a battery rate of 4, a step three times the default length may load 12.
        const EngNotation perStep = batteryRate * (delta / TimeUtils::DELTA_TIME_DEFAULT);
        // Also limited by what the bank holds after this step's deliveries and by the room left in
        // the cargo bank.
        loaded = clampZero(ev.min(perStep).min(xmax - xv));
        ev -= loaded;
        b -= loaded;
        xv += loaded;
    }

    // A loss is reported as overflow only if the bank is still full after the train has loaded.
    // Energy lost for want of office capacity, with room in the bank, gives zero.
    const EngNotation overflow = ev < emax ? EngNotation::zero : clampZero(lost);
    if (!bank->hasOverflow() || bank->overflow().value != overflow) bank->ReplaceOverflow(overflow);

    // Needed when the bank began the step above its capacity: nothing is carried in then, but the
    // excess is still there.
    ev = ev.min(emax);
    if (ev != bankEnergy.value) bank->ReplaceEnergy(ev, emax);
    if (xv != cargo.value) xbank->ReplaceEnergy(xv, xmax);

    const EngNotation xRate = loaded / delta;
    if (!xbank->hasEnergyProduction() || xbank->energyProduction().value != xRate)
        xbank->ReplaceEnergyProduction(xRate);
    // A net rate, negative while the train loads faster than the converters deliver: 5 in and 8
    // out over one second gives -3.
    const EngNotation bankRate = b / delta;
    if (!bank->hasEnergyProduction() || bank->energyProduction().value != bankRate)
        bank->ReplaceEnergyProduction(bankRate);
}

}  // namespace vh
