/*
 * Builds a level in code rather than from a save. The constructor fills the session's contexts in
 * a fixed order: singleton values, the two banks, prototypes and upgrades, then the station and
 * its cells, and starts the session over them last. Entities are tied to design rows through links
 * stored on the rows themselves, and proto(), build() and upgrade() look them up by row id through
 * those links. The rows belong to the process-wide database, so each construction has to set or
 * clear their links again.
 */
#include "level_harness.h"

#include <stdexcept>
#include <string>

#include "data/design_data.h"
#include "data/static_database.h"
#include "simulation/economic_service.h"
#include "simulation/entity_links.h"

namespace vh::test {

namespace {

// Checks both the result and the instance, so a failed load ends the test with the loader's
// message instead of a null dereference further on.
StaticDatabase& database() {
    const auto result = StaticDatabase::init();
    if (!result.ok || StaticDatabase::instance() == nullptr) {
        throw std::runtime_error("design data did not load: " + result.error);
    }
    return *StaticDatabase::instance();
}

}  // namespace

LevelHarness::LevelHarness(const Options& options) {
    StaticDatabase& db = database();
    GameContext& game = contexts.game();
    EconomicContext& economic = contexts.economic();
    OtherContext& other = contexts.other();
    // One reading serves both the current time and the last world time below, so no elapsed time
    // lies between them at the start.
    const UtcTime now(platform().clock().utcTicks());

    game.SetCurrentTime(0.0, 0.0, 0.0, now);
    other.SetAscension(options.ascension);
    economic.SetMoney(EngNotation(options.money, 0));
    economic.SetScience(EngNotation::zero);
    economic.SetMaxMoney(EngNotation::zero, EngNotation::zero, EngNotation::zero, EngNotation::zero);
    economic.SetLastStats(EngNotation::zero, EngNotation::zero, 0.0f, false, false, false);
    economic.SetLastWorldTime(now);
    economic.SetStoreModifiers(1, 1, 1, 1, 0);
    economic.SetMinersProduction(EngNotation::zero);
    economic.SetScienceStats(EngNotation::zero);
    economic.SetOfficesProduction(EngNotation::zero);
    economic.SetWarehousesProduction(EngNotation::zero);
    EconomicEntity& bank = economic.CreateEntity();
    bank.isEnergyBank(true);
    bank.AddEnergy(EngNotation::zero, EngNotation::zero);
    bank.AddOverflow(EngNotation::zero);
    bank.AddEnergyProduction(EngNotation::zero);
    EconomicEntity& xbank = economic.CreateEntity();
    xbank.isXEnergyBank(true);
    xbank.AddEnergy(EngNotation::zero, EngNotation::zero);
    xbank.AddEnergyProduction(EngNotation::zero);

    for (GBuilding* row : GBuilding::items()) {
        // Rows of a type flagged notBuilding get no prototype here; a row without a type still
        // counts as a building.
        if (row->_type != nullptr && row->_type->notBuilding) continue;
        GameEntity& p = game.CreateEntity();
        // The first flag is true just for rows that need no research, and production is adjusted
        // for the chosen ascension before it is stored.
        p.AddBuildingProto(row, row->research == nullptr, row->lifetime, row->lifetime,
                           EconomicService::AscensionModifiedProduction(options.ascension, row->production),
                           row->warehouse, true);
        p.AddVisualUpgrade(1);
        setEntityLink(row->protoEntity, &p);
    }
    for (GUpgrade* row : GUpgrade::items()) {
        GameEntity& u = game.CreateEntity();
        u.AddUpgrade(row, 0);
        setEntityLink(row->upgradeEntity, &u);
    }
    // Store and research rows start without an entity. Clearing the links keeps a row from
    // referring to an entity of an earlier level; addStoreItem() sets a store link when a test
    // asks for one.
    for (GStore* row : GStore::items()) row->storeEntity.reset();
    for (GResearch* row : GResearch::items()) row->researchEntity.reset();

    station_ = GStation::items().front();
    game.CreateEntity().AddStation(station_, false);
    // The default 12 by 12 gives 144 cells, from (0, 0) to (11, 11), all tied to the one station.
    // A width or height of 0 gives none.
    for (int x = 0; x < options.width; ++x) {
        for (int y = 0; y < options.height; ++y) {
            GameEntity& cell = game.CreateEntity();
            cell.AddCell(true);
            cell.AddPosition(Point(x, y), station_);
        }
    }

    // Built by hand: level creation has nothing to apply, so no resuming step.
    session.startPrepared(&db, {.forcedStep = false});
}

// Stopping happens before the members are destroyed, while the clock and the platform, declared
// ahead of the session, still exist.
LevelHarness::~LevelHarness() {
    session.stop();
}

GameEntity* LevelHarness::build(std::string_view id, Point pos, int lifetimeSecondsLeft,
                                int fuelSecondsLeft) {
    GBuilding& row = GBuilding::get(id);
    GameEntity* p = EntityService::protoOf(&row);
    // A missing prototype throws, unlike a refused placement, which comes back as nullptr, so a
    // test can tell the two apart.
    if (p == nullptr) throw std::runtime_error("no prototype for " + std::string(id));
    return entities.createBuilding(row, p->buildingProto(), station_, pos, lifetimeSecondsLeft,
                                   fuelSecondsLeft, row.size, EngNotation::zero);
}

GameEntity& LevelHarness::proto(std::string_view id) {
    GameEntity* p = EntityService::protoOf(&GBuilding::get(id));
    if (p == nullptr) throw std::runtime_error("no prototype for " + std::string(id));
    return *p;
}

GameEntity& LevelHarness::upgrade(std::string_view id) {
    GameEntity* u = linkedEntity<GameEntity>(GUpgrade::get(id).upgradeEntity);
    if (u == nullptr) throw std::runtime_error("no upgrade entity for " + std::string(id));
    return *u;
}

OtherEntity& LevelHarness::addStoreItem(std::string_view id, int level, double seconds) {
    GStore& row = GStore::get(id);
    OtherEntity& e = contexts.other().CreateEntity();
    e.AddStore(&row);
    e.AddStoreLevel(level);
    // Zero or negative seconds leave the item without a timer.
    if (seconds > 0) entities.addTimerSeconds(e, seconds);
    setEntityLink(row.storeEntity, &e);
    return e;
}

ManualClock& LevelHarness::utcClock() {
    // The reference cast throws std::bad_cast if a test has installed another kind of clock.
    return dynamic_cast<ManualClock&>(platform().clock());
}

}  // namespace vh::test
