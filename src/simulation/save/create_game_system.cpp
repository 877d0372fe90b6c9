/*
 * Turns a saved game and the level layout into the entities the simulation runs on. Initialize()
 * picks the level and then works in stages: shared values and banks, cells, prototypes, buildings,
 * weeds and goals. Later stages lean on earlier ones: buildings need cells to stand on and
 * prototypes with their upgrades applied, and weeds block buildings that already exist. The stages
 * share cells_, the set of occupied positions, and the links from design rows to their entities.
 * Saved entries that no longer fit the design or layout are skipped, mostly with a logged error,
 * so that the rest still loads.
 */
#include "simulation/save/create_game_system.h"

#include <charconv>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "model/utc_time.h"
#include "platform/error_reporter.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/cell_lookup.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "simulation/services.h"

namespace vh {

namespace {

// Returns a separate list, so a caller can add or remove components, and so change the set, while
// it loops.
template <class E>
std::vector<E*> copyOf(const ecs::EntitySet<E>& set) {
    return set.entities();
}

// The single entity at p carrying an obstacle, or nullptr.
GameEntity* obstacleAt(GameContext& game, Point p) {
    for (GameEntity* e : copyOf(GetEntitiesWithPosition(game, p)))
        if (e->hasObstacle()) return e;
    return nullptr;
}

// The total has to be read before RemoveObstacle() takes the component away; the destroyed marker
// keeps it.
void destroyObstacle(GameEntity& e) {
    const int total = e.obstacle().totalHp;
    e.AddDestroyedObstacle(total);
    e.RemoveObstacle();
}

// from_chars leaves v untouched when it fails, so empty, non-numeric or too large text logs an
// error and gives 0.
int parseInt(const std::string& text) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc()) Log::errorF("goal count is not a whole number {0}", text);
    return v;
}

}  // namespace

// Keeps pointers into services, which must therefore outlive this system or its TearDown(). The
// save is shared, so it stays alive as long as the system does.
CreateGameSystem::CreateGameSystem(Contexts& contexts, Services& services, StaticDatabase* db,
                                   std::shared_ptr<PlayerSave> save)
    : contexts_(contexts),
      entityService_(&services.entity),
      economicService_(&services.economic),
      db_(db),
      save_(std::move(save)),
      map_(services.level) {}

// With the pointer cleared, a later Initialize() stops at its first check.
void CreateGameSystem::TearDown() {
    entityService_ = nullptr;
}

void CreateGameSystem::Initialize() {
    Log::info("CreateGameSystem");
    if (!save_ || !map_ || !entityService_) {
        // A level put together by hand (tools, tests) has nothing to build from.
        Log::warning("CreateGameSystem without a save or a level layout");
        return;
    }
    // Positions left from an earlier run would make each layout cell look like a duplicate.
    cells_.clear();
    const SharedSave& shared = save_->shared;
    const GLevel* level = GLevel::find(shared.currentLevel3);
    if (level == nullptr) {
        // A design update dropped the level: build the first one rather than no level at all.
        Log::errorF("unknown level {0} in save", shared.currentLevel3);
        // With no levels in the design data there is nothing to fall back on, and no entity is
        // created.
        if (GLevel::items().empty()) return;
        level = GLevel::items().front();
    }
    createShared(level);
    createCells();
    createPrototypes(level);
    createBuildings();
    createWeeds(level);
    createGoals(level);
    economicService_->updateStoreModifiers();
    // Production and statistics values were set to zero during the build, so they are flagged as
    // needing a sync.
    contexts_.game().isNeedSyncStats(true);
}

// Runs first because later stages build on it: createCells() may raise the plate count set here,
// and createBuildings() replaces the energy of the bank created here.
void CreateGameSystem::createShared(const GLevel* currentLevel) {
    GameContext& game = contexts_.game();
    EconomicContext& economic = contexts_.economic();
    OtherContext& other = contexts_.other();
    InputContext& input = contexts_.input();
    const SharedSave& shared = save_->shared;
    const EconomicSave& eco = save_->economic;
    const EngNotation zero = EngNotation::zero;

    game.SetGold(shared.goldCoins);
    other.isInterstitialDisabled(shared.interstitialDisabled);
    economic.SetOfficesStats(zero, zero, zero, zero);
    // The first time value starts again at 0, while the total and offline durations carry on from
    // the save.
    game.SetCurrentTime(0.0, save_->map.gameDuration, save_->map.gameDurationOffline,
                        UtcTime(platform().clock().utcTicks()));
    other.SetAscension(shared.ascension);
    game.SetPlates(shared.plates);
    economic.SetLastStats(eco.lastActiveScience, eco.lastActiveMoney, static_cast<float>(eco.lastSeconds),
                          true, eco.usedIncomeAdx, eco.usedIncomeX);
    other.SetTutorial(std::make_shared<std::vector<std::string>>(save_->tutorial.completed), std::nullopt);
    if (!shared.additionalSharedSave.empty())
        other.SetAdditionalSharedSave(
            std::make_shared<AdditionalSharedSave>(AdditionalSharedSave{shared.additionalSharedSave}));

    // Setting the flag creates the entity that the loop below fetches for the current level's row,
    // so it has to come first.
    other.isCurrentMapLevel(true);
    for (GLevel* row : GLevel::items()) {
        OtherEntity* e = row == currentLevel ? other.currentMapLevelEntity() : &other.CreateEntity();
        setEntityLink(row->levelEntity, e);
        e->AddMapLevel(row);
        for (const std::string& id : shared.completedLevels)
            if (id == row->id) e->isCompleted(true);
    }
    // A second pass, because a level's availability depends on the completed flag of the one
    // before it, which may come later in the table. In a chain A, B, C with only A completed, A
    // and B are available and C is not.
    for (GLevel* row : GLevel::items()) {
        OtherEntity* e = linkedEntity<OtherEntity>(row->levelEntity);
        OtherEntity* prev = row->prev ? linkedEntity<OtherEntity>(row->prev->levelEntity) : nullptr;
        e->isAvailable(row->prev == nullptr || (prev && prev->isCompleted()));
    }

    economic.SetMoney(eco.money);
    economic.SetScience(eco.science);
    economic.SetMaxMoney(eco.maxCredits, eco.maxScience, eco.totalCredits, eco.totalScience);
    economic.isXEnergyBank(true);
    EconomicEntity* xbank = economic.xEnergyBankEntity();
    // The second value is the capacity. It starts equal to the saved amount and is replaced in
    // createBuildings(), once the train's storage is known.
    xbank->AddEnergy(eco.xEnergy, eco.xEnergy);
    xbank->AddOverflow(zero);
    xbank->AddEnergyProduction(zero);
    economic.isEnergyBank(true);
    EconomicEntity* bank = economic.energyBankEntity();
    bank->AddEnergy(eco.energy, eco.energy);
    bank->AddOverflow(zero);
    bank->AddEnergyProduction(zero);
    // The saved time, not the present one: OfflineCatchUp measures the absence from it.
    economic.SetLastWorldTime(UtcTime(eco.lastTime));

    game.SetTools(shared.tools);
    economic.SetPlayerInventory(std::make_shared<std::vector<std::string>>(shared.skins));
    economic.SetCurrentSkin(shared.currentSkin);
    economic.SetWarehousesProduction(zero);
    game.SetWeedTools(shared.weedTools);

    // Past purchases are not applied here. Each becomes an Input entity with a zero price, marked
    // as a restore, carrying its saved seconds and level. An item no longer in the store table is
    // dropped without a message.
    for (const StoreItemSave& item : shared.storePurchases) {
        const GStore* row = GStore::find(item.id);
        if (row == nullptr) continue;
        InputEntity& e = input.CreateEntity();
        e.AddInputPurchasePrice(zero, BuyType::Restore);
        e.AddInputPurchaseStore(row, item.seconds, item.level);
        e.isApplyReward(true);
    }
    game.SetAscensionAvailable(false);
}

// Works in four passes: closed cells from the layout, stations the player has opened, damage to
// obstacles, then cells the player built. Damage needs the obstacles of the first pass, and built
// cells are checked against the positions it recorded.
void CreateGameSystem::createCells() {
    GameContext& game = contexts_.game();
    for (const StationInfo& station : map_->stations) {
        for (const CellData& cell : station.cells) {
            // When a position is listed twice, the first entry decides its station and obstacle.
            if (cells_.contains(cell.pos)) {
                Log::errorF("wtfz {0}", cell.pos);
                continue;
            }
            GameEntity& e = game.CreateEntity();
            e.AddPosition(cell.pos, station.data);
            e.isCellNotOpened(true);
            cells_.insert(cell.pos);
            // A layout value of zero or less means a free cell. An obstacle starts with its
            // current points equal to its total.
            if (cell.obstacleHP > 0) e.AddObstacle(cell.obstacleHP, cell.obstacleHP);
        }
    }
    const auto& stations = save_->map.stations;
    // The saved list is walked from its end, so stations open in the reverse of their saved order.
    for (auto it = stations.rbegin(); it != stations.rend(); ++it) {
        const StationInfo* info = map_->GetStation(std::string_view(it->id));
        if (info == nullptr) {
            Log::errorF("station {0} from save is not on this level", it->id);
            continue;
        }
        entityService_->openStation(*info, it->isPaidWithHard);
    }
    for (const ObstacleSave& o : save_->map.obstacles) {
        if (!cells_.contains(o.pos)) {
            Log::errorF("cant create obstacle at {0}", o.pos);
            continue;
        }
        GameEntity* e = obstacleAt(game, o.pos);
        if (e == nullptr) continue;
        const ObstacleComponent ob = e->obstacle();
        // The save holds the damage done, not the points left. An obstacle with 100 points and 30
        // damage keeps 70 of 100; with damage of 100 or more it is destroyed.
        if (o.damage < ob.hp)
            e->ReplaceObstacle(ob.totalHp, ob.hp - o.damage);
        else
            destroyObstacle(*e);
    }
    for (const BuiltCell& c : save_->map.builtCells) {
        if (cells_.contains(c.p)) {
            Log::errorF("wtf double build cell: {0}", c.p);
            // The position is already taken, by the layout or by an earlier built cell, so the
            // player gets one plate back in place of the cell.
            game.ReplacePlates(game.plates().value + 1);
            continue;
        }
        // Built cells name their station by its index field rather than by id, hence the search
        // through the table; the first match is used.
        const GStation* station = nullptr;
        for (const GStation* row : GStation::items())
            if (row->index == c.station) {
                station = row;
                break;
            }
        if (station == nullptr) {
            Log::errorF("station is null {0} {1}", c.p, c.station);
            continue;
        }
        GameEntity& e = game.CreateEntity();
        e.AddPosition(c.p, station);
        e.AddCell(true);
        // Recording the position catches a repeated entry later in this loop and lets
        // createWeeds() accept a weed on this cell.
        cells_.insert(c.p);
    }
}

// Each prototype is made with its base values, then the saved upgrades, researches and visual
// levels are laid over it in turn. A new kind of saved change must come after the first loop,
// which sets the links that protoOf() and the upgrade lookup follow.
void CreateGameSystem::createPrototypes(const GLevel* level) {
    GameContext& game = contexts_.game();
    const int ascension = save_->shared.ascension;
    entityService_->setLevelAscension(ascension);
    entityService_->setAscendedLevels(save_->shared.ascendedLevels);
    for (GBuilding* row : GBuilding::items()) {
        if (row->_type && row->_type->notBuilding) continue;
        int depth = -1;
        bool available = true;
        // A building of a reward's type at the same or a higher tier is not available on this
        // level, and depth is its distance from the reward. With a reward of tier 3, tier 5 gets
        // depth 2 and tier 2 stays available. The first matching reward in the list decides.
        for (const GBuilding* reward : level->rewards) {
            if (reward && reward->_type == row->_type && reward->tier <= row->tier) {
                available = false;
                depth = row->tier - reward->tier;
                break;
            }
        }
        // Tiers that the next level's rewards also cover lose their depth but stay unavailable. If
        // this level rewards tier 3 and the next one tier 5, tiers 3 and 4 keep depths 0 and 1,
        // and tier 5 has none.
        if (level->next) {
            for (const GBuilding* reward : level->next->rewards)
                if (reward && reward->_type == row->_type && reward->tier <= row->tier) depth = -1;
        }
        float lifetime = row->lifetime;
        // On a tutorial level the Engineers building lasts 300 s, whatever its design row says;
        // upgrades then work from that figure.
        if (level->tutorial && row->type == BuildingType::Engineers) lifetime = 300.0f;
        GameEntity& p = game.CreateEntity();
        // A building with no research is unlocked from the start. Lifetime is passed twice, as
        // base and as current value, so that upgrades can change the second and still compute from
        // the first. Production already includes the ascension bonus.
        p.AddBuildingProto(row, row->research == nullptr, lifetime, lifetime,
                           EconomicService::AscensionModifiedProduction(ascension, row->production),
                           row->warehouse, available);
        p.AddVisualUpgrade(1);
        // Depth 0 is a real value, the rewarded tier itself; only -1 means the component is left
        // out.
        if (depth >= 0) p.AddNextLevelReward(depth);
        setEntityLink(row->protoEntity, &p);
    }
    // Every upgrade gets an entity at level 0, including those the save does not mention; the next
    // loop raises the saved ones.
    for (GUpgrade* row : GUpgrade::items()) {
        GameEntity& u = game.CreateEntity();
        u.AddUpgrade(row, 0);
        setEntityLink(row->upgradeEntity, &u);
    }

    for (const UpgradeSave& saved : save_->map.upgrades) {
        GUpgrade* row = GUpgrade::find(saved.id);
        GameEntity* entity = row ? linkedEntity<GameEntity>(row->upgradeEntity) : nullptr;
        if (entity == nullptr) {
            Log::errorF("unknown upgrade {0} in save", saved.id);
            continue;
        }
        int lvl = saved.level;
        // A maxLevel of zero or less sets no limit. With a last level of 10, a saved 12 is logged
        // and loaded as 10.
        if (row->maxLevel > 0 && lvl > row->maxLevel) {
            Log::errorF("upgrade {0} level {1} above its last level", saved.id, lvl);
            lvl = row->maxLevel;
        }
        entity->ReplaceUpgrade(row, lvl);
        for (const GBuilding* b : row->buildings) {
            GameEntity* proto = EntityService::protoOf(b);
            if (proto == nullptr) continue;
            // A copy is changed and then written back whole, so the fields this upgrade does not
            // touch keep their values.
            BuildingProtoComponent p = proto->buildingProto();
            switch (row->type) {
                case UpgradeType::Lifetime:
                    // Whole seconds, saturating as the prototype update's: a modified lifetime past
                    // the int range is no undefined conversion.
                    p.lifetimeSeconds = static_cast<float>(
                        GExt::GetModified(*row, EngNotation(p.baseLifetimeSeconds, 0), lvl).ToInt());
                    break;
                // Production and warehouse start from the current value, so several upgrades on
                // one building build on each other in saved order; lifetime starts from the base
                // each time.
                case UpgradeType::Production:
                    p.production = GExt::GetModified(*row, p.production, lvl);
                    break;
                case UpgradeType::Warehouse:
                    p.warehouse = GExt::GetModified(*row, p.warehouse, lvl);
                    break;
            }
            proto->ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, p.lifetimeSeconds,
                                        p.production, p.warehouse, p.isAvailable);
        }
    }
    // Runs after the upgrades and passes their results through unchanged; only the unlocked flag
    // is forced to true.
    for (const ResearchSave& saved : save_->map.researches) {
        GResearch* row = GResearch::find(saved.id);
        if (row == nullptr) {
            Log::errorF("unknown research {0} in save", saved.id);
            continue;
        }
        entityService_->createResearch(*row);
        for (const GBuilding* b : row->buildings) {
            GameEntity* proto = EntityService::protoOf(b);
            if (proto == nullptr) continue;
            BuildingProtoComponent p = proto->buildingProto();
            proto->ReplaceBuildingProto(p.data, true, p.baseLifetimeSeconds, p.lifetimeSeconds, p.production,
                                        p.warehouse, p.isAvailable);
        }
    }
    for (const BuildingProtoSave& saved : save_->proto.buildings) {
        GameEntity* proto = EntityService::protoOf(GBuilding::find(saved.id));
        if (proto == nullptr) {
            Log::errorF("unknown building prototype {0} in save", saved.id);
            continue;
        }
        // Overwrites the level 1 that each prototype was given when it was created.
        proto->ReplaceVisualUpgrade(saved.visualLevel);
    }
    EconomicContext& economic = contexts_.economic();
    economic.SetScienceStats(EngNotation::zero);
    economic.SetMinersProduction(EngNotation::zero);
}

// Unique buildings are laid onto an entity that already exists, while the others are created at
// their saved position. The bank's capacity is worked out last, as it depends on which train was
// loaded.
void CreateGameSystem::createBuildings() {
    GameContext& game = contexts_.game();
    EconomicContext& economic = contexts_.economic();
    const GBuildingType* trainType = GGlobal::trainBuildingType;
    // The train's entity exists even if the save has no train. It must be created before the loop,
    // where a unique building looks for exactly one entity of its type.
    game.CreateEntity().AddBuildingType(trainType);

    for (const BuildingSave& saved : save_->map.buildings) {
        GBuilding* data = GBuilding::find(saved.id);
        GameEntity* proto = EntityService::protoOf(data);
        if (data == nullptr || proto == nullptr) {
            Log::errorF("unknown building {0} in save", saved.id);
            continue;
        }
        if (data->_type && data->_type->unique) {
            const auto same = copyOf(GetEntitiesWithBuildingType(game, data->_type));
            if (same.size() != 1) {
                Log::errorF("no single entity for building type {0}", data->_type->id);
                continue;
            }
            GameEntity* train = same.front();
            if (train->hasBuilding())
                train->ReplaceBuilding(data);
            else
                train->AddBuilding(data);
            // A timer is added only if time is left and the entity has none yet.
            if (saved.secondsLeft > 0 && !train->hasTimer())
                entityService_->addTimerSeconds(*train, saved.secondsLeft);
            continue;
        }
        // A saved building wins over an obstacle on its cell, so the obstacle is cleared before
        // the building is created.
        if (GameEntity* obstacle = obstacleAt(game, saved.pos)) destroyObstacle(*obstacle);
        const auto atPos = copyOf(GetEntitiesWithPosition(game, saved.pos));
        if (atPos.empty()) {
            Log::errorF("no cell for building {0} at {1}", saved.id, saved.pos);
            continue;
        }
        // The building takes the station of the first entity found at its position, since the save
        // does not supply one here.
        const GStation* station = atPos.front()->position().station;
        GameEntity* created = entityService_->createBuilding(
            *data, proto->buildingProto(), station, saved.pos, saved.secondsLeft, saved.fuelSecondsLeft,
            data->size, saved.collected);
        if (created == nullptr) continue;
        // Engineers at work are sent out again only once their building exists. One whose obstacle
        // is gone is reported and skipped, and the others still go.
        if (data->type == BuildingType::Engineers) {
            for (const EngineersSave& eng : save_->map.engineers) {
                GameEntity* obstacle = obstacleAt(game, eng.p);
                if (obstacle == nullptr) {
                    LogReporter::sendError("obstacle not found");
                    continue;
                }
                entityService_->SendEngineerSec(*obstacle, eng.seconds);
            }
        }
    }

    EconomicEntity* xbank = economic.xEnergyBankEntity();
    GameEntity* train = nullptr;
    // The type alone is not enough: the entity made above has it from the start, and only a saved
    // train gives it a building.
    for (GameEntity* e : copyOf(GetEntitiesWithBuildingType(game, trainType)))
        if (e->hasBuilding()) train = e;
    if (train != nullptr) {
        GameEntity* proto = EntityService::protoOf(train->building().data);
        // The capacity is the warehouse value of the train's prototype, which by now includes the
        // saved upgrades. Without a train, both the amount and the capacity are zero.
        xbank->ReplaceEnergy(save_->economic.xEnergy,
                             proto ? proto->buildingProto().warehouse : EngNotation::zero);
    } else {
        xbank->ReplaceEnergy(EngNotation::zero, EngNotation::zero);
    }
    economic.ReplaceOfficesProduction(EngNotation::zero);
    economic.ReplaceMinersProduction(EngNotation::zero);
}

void CreateGameSystem::createWeeds(const GLevel* level) {
    GameContext& game = contexts_.game();
    game.isWeedSpawn(true);
    // The tutorial's spawn timer of 999999 s is about eleven and a half days, so in practice it
    // does not run out during a tutorial.
    entityService_->addTimerSeconds(*game.weedSpawnEntity(),
                                    level->tutorial ? 999999.0 : save_->spawnWeedSecondsLeft);

    for (const WeedSave& w : save_->map.weeds) {
        // Layout cells and built cells both count, so a weed is dropped only when its position
        // belongs to neither.
        if (!cells_.contains(w.pos)) {
            Log::errorF("cant create weed at {0}", w.pos);
            continue;
        }
        // The weed takes its cell's station: the position index answers station questions for the
        // cell with whichever entity it finds first.
        GameEntity* cell = cellAt(game, w.pos);
        // If the lookup finds no cell entity, the first station in the table is used.
        const GStation* station = cell ? cell->position().station : GStation::items().front();
        GameEntity& e = game.CreateEntity();
        e.AddWeed(w.level);
        e.AddPosition(w.pos, station);
        // The saved seconds matter only at level 1; a weed of another level gets no timer here.
        if (w.level == 1) entityService_->addTimerSeconds(e, w.secondsLeft);
        if (GameEntity* building = buildingAt(game, w.pos)) {
            // The building is marked as blocked before its ship's factories are updated, so the
            // update can see the new state.
            building->isBlocked(true);
            if (building->hasShip()) entityService_->updateShipFactories(*building);
        }
    }
}

// Each goal is an entity with its id, a target component chosen by the row's type, and a progress
// state. A row whose building or type is unknown still gets its entity and state, but no target.
void CreateGameSystem::createGoals(const GLevel* level) {
    OtherContext& other = contexts_.other();
    const EngNotation zero = EngNotation::zero;
    std::vector<OtherEntity*> goals;
    for (GGoal* row : GGoal::items()) {
        if (row->level != level) continue;
        OtherEntity& e = other.CreateEntity();
        e.AddGoal(row->id);
        if (row->type == "credits") {
            // Credit targets are read as EngNotation, which can hold amounts beyond an int; the
            // building goals count in whole numbers through parseInt().
            e.AddGoalCollectCredits(EngNotation(row->count));
        } else if (row->type == "all_stations") {
            // The target is the number of stations in the layout; the row's own count is not used.
            e.AddGoalStations(static_cast<int>(map_->stations.size()));
        } else if (row->type == "buildings_type") {
            const GBuildingType* type = GBuildingType::find(row->value);
            if (type)
                e.AddGoalBuildingType(type, parseInt(row->count));
            else
                Log::errorF("goal {0}: unknown building type {1}", row->id, row->value);
        } else if (row->type == "buildings") {
            const GBuilding* b = GBuilding::find(row->value);
            if (b)
                e.AddGoalBuilding(b, parseInt(row->count));
            else
                Log::errorF("goal {0}: unknown building {1}", row->id, row->value);
        }
        e.AddGoalState(zero, zero);
        goals.push_back(&e);
    }
    for (OtherEntity* e : goals) e->ReplaceGoalState(zero, zero);
    // Done last, when the goals exist to be found by id. A completed goal keeps zero progress and
    // is known only by its flag; a saved id that matches no goal of this level has no effect.
    for (const std::string& id : save_->map.completedGoals) {
        for (OtherEntity* e : copyOf(GetEntitiesWithGoal(other, id))) {
            e->ReplaceGoalState(zero, zero);
            e->isCompleted(true);
        }
    }
}

}  // namespace vh
