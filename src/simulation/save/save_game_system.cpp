/*
 * Turns the live entities into a PlayerSave and hands it on as an event; nothing here touches the
 * disk. SaveGameSystem::Execute takes the request down, gives up while a tutorial runs or the game
 * is resuming, and otherwise calls SaveGameService::capture. That makes a new record and passes
 * its parts to the Save helpers, which read components from the contexts and timers through
 * EntityService. SaveMap, its sub-helpers and SaveBuildingsProto append without clearing, so they
 * need a fresh record: filling one twice would double its entries.
 */
#include "simulation/save/save_game_system.h"

#include "data/records.h"
#include "model/utc_time.h"
#include "platform/platform.h"
#include "simulation/entity_service.h"
#include "simulation/services.h"
#include "simulation/tutorial.h"

namespace vh {

namespace {

// Timers are stored as whole seconds left: the level clock restarts at 0 on every build.
int wholeSeconds(double seconds) {
    // The negated comparison also catches NaN, for which every comparison is false; `seconds <= 0`
    // would let it reach the cast.
    if (!(seconds > 0)) return 0;
    // Casting a double outside int's range is undefined behaviour, so the clamp, which also takes
    // infinity, must come before the cast.
    if (seconds >= 2147483647.0) return 2147483647;
    // Truncates: 59.9 is stored as 59, and 0.4 as 0.
    return static_cast<int>(seconds);
}

// Copies the group into a vector of its own, so a loop over the result does not depend on the
// group staying unchanged. The static_cast is unchecked: E must be the entity type of the context
// passed in. The pointers are borrowed.
template <class E>
std::vector<E*> entitiesOf(ecs::Context& context, const ecs::Matcher& matcher) {
    std::vector<E*> out;
    for (ecs::Entity* e : context.GetGroup(matcher)) out.push_back(static_cast<E*>(e));
    return out;
}

}  // namespace

// Counters whose component is absent are written as 0, while currentSkin and currentLevel3 keep
// what the record already holds: "skin_0" and "level1" in a fresh one. The lists are replaced
// rather than extended.
void SaveGameService::SaveShared(Contexts& contexts, EntityService& entities, SharedSave& shared) {
    GameContext& game = contexts.game();
    EconomicContext& economic = contexts.economic();
    OtherContext& other = contexts.other();
    shared.goldCoins = game.hasGold() ? game.gold().value : 0;
    shared.ascension = other.hasAscension() ? other.ascension().value : 0;
    shared.tools = game.hasTools() ? game.tools().value : 0;
    shared.plates = game.hasPlates() ? game.plates().value : 0;
    shared.weedTools = game.hasWeedTools() ? game.weedTools().value : 0;
    shared.interstitialDisabled = other.isInterstitialDisabled();
    if (economic.hasCurrentSkin()) shared.currentSkin = economic.currentSkin().value;
    if (OtherEntity* level = other.currentMapLevelEntity();
        level && level->hasMapLevel() && level->mapLevel().data)
        shared.currentLevel3 = level->mapLevel().data->id;

    // Taken from the service, unlike the completed levels below, which are gathered from the
    // MapLevel entities.
    shared.ascendedLevels = entities.ascendedLevels();
    shared.completedLevels.clear();
    for (OtherEntity* e : entitiesOf<OtherEntity>(other, OtherMatcher::MapLevel()))
        if (e->isCompleted() && e->mapLevel().data) shared.completedLevels.push_back(e->mapLevel().data->id);

    shared.storePurchases.clear();
    for (OtherEntity* e : entitiesOf<OtherEntity>(other, OtherMatcher::Store())) {
        if (!e->store().data) continue;
        // An item without a StoreLevel component is still recorded, with level 0.
        shared.storePurchases.push_back({e->store().data->id,
                                         wholeSeconds(entities.getTimerLeftSeconds(*e, 0)),
                                         e->hasStoreLevel() ? e->storeLevel().value : 0});
    }

    // Clearing also drops the record's default "skin_0", so the list is exactly what the inventory
    // holds.
    shared.skins.clear();
    if (economic.hasPlayerInventory() && economic.playerInventory().boughtSkins)
        shared.skins = *economic.playerInventory().boughtSkins;

    shared.additionalSharedSave.clear();
    if (other.hasAdditionalSharedSave() && other.additionalSharedSave().data)
        shared.additionalSharedSave = other.additionalSharedSave().data->json;
}

// Copies just the components that exist; a field whose component is absent keeps the record's
// default.
void SaveGameService::SaveEconomic(Contexts& contexts, EconomicSave& s) {
    EconomicContext& economic = contexts.economic();
    if (economic.hasLastWorldTime()) s.lastTime = economic.lastWorldTime().time.ticks;
    // Both banks carry the same Energy component, so the entity, not the component, decides which
    // field is filled.
    if (EconomicEntity* bank = economic.energyBankEntity(); bank && bank->hasEnergy())
        s.energy = bank->energy().value;
    if (EconomicEntity* bank = economic.xEnergyBankEntity(); bank && bank->hasEnergy())
        s.xEnergy = bank->energy().value;
    if (economic.hasMoney()) s.money = economic.money().value;
    if (economic.hasScience()) s.science = economic.science().value;
    if (economic.hasMaxMoney()) {
        const MaxMoneyComponent& max = economic.maxMoney();
        s.maxCredits = max.credits;
        s.maxScience = max.science;
        s.totalCredits = max.totalCredits;
        s.totalScience = max.totalScience;
    }
    if (economic.hasLastStats()) {
        const LastStatsComponent& last = economic.lastStats();
        s.lastActiveMoney = last.credits;
        s.lastActiveScience = last.science;
        s.lastSeconds = wholeSeconds(last.seconds);
        s.usedIncomeAdx = last.usedIncomeAdx;
        s.usedIncomeX = last.usedIncomeX;
    }
}

// Fills the map part by appending, and ends with the engineers, researches and upgrades.
void SaveGameService::SaveMap(Contexts& contexts, EntityService& entities, MapSave& map) {
    GameContext& game = contexts.game();
    OtherContext& other = contexts.other();
    if (game.hasCurrentTime()) {
        // The two durations stay doubles, fractions included, unlike the timers. The clock's
        // timeSeconds is not stored, as it starts again with each build.
        map.gameDuration = game.currentTime().totalSeconds;
        map.gameDurationOffline = game.currentTime().offlineSeconds;
    }
    for (OtherEntity* e : entitiesOf<OtherEntity>(other, OtherMatcher::Goal()))
        if (e->isCompleted()) map.completedGoals.push_back(e->goal().id);

    for (GameEntity* e : entitiesOf<GameEntity>(game, GameMatcher::Station()))
        if (e->station().station)
            map.stations.push_back({e->station().station->id, e->station().isPaidWithHard});

    for (GameEntity* e : entitiesOf<GameEntity>(
             game, GameMatcher::AllOf({GameMatcher::Obstacle(), GameMatcher::Position()}))) {
        const ObstacleComponent& o = e->obstacle();
        // Damage is stored, not remaining health: totalHp 10 with hp 7 gives 3. An untouched
        // obstacle gets no entry.
        if (o.hp < o.totalHp) map.obstacles.push_back({e->position().value, o.totalHp - o.hp});
    }
    // Destroyed obstacles join the same list with damage equal to their full totalHp, so full
    // damage is what tells them from the damaged ones.
    for (GameEntity* e : entitiesOf<GameEntity>(
             game, GameMatcher::AllOf({GameMatcher::DestroyedObstacle(), GameMatcher::Position()})))
        map.obstacles.push_back({e->position().value, e->destroyedObstacle().totalHp});

    for (GameEntity* e :
         entitiesOf<GameEntity>(game, GameMatcher::AllOf({GameMatcher::Cell(), GameMatcher::Position()}))) {
        if (!e->cell().purchased) continue;
        const GStation* st = e->position().station;
        // A cell without a station is written with station 0.
        map.builtCells.push_back({e->position().value, st ? st->index : 0});
    }

    for (GameEntity* e : entitiesOf<GameEntity>(game, GameMatcher::Building())) {
        // A building marked removed can still be in the group; without this test the record would
        // bring it back.
        if (e->isRemoved() || !e->building().data) continue;
        BuildingSave b;
        b.id = e->building().data->id;
        b.pos = e->hasPosition() ? e->position().value : Point(0, 0);
        b.secondsLeft = wholeSeconds(entities.getTimerLeftSeconds(*e, 0));
        // Fuel time comes from the Fuel component, while the building's own timer is asked of the
        // service.
        b.fuelSecondsLeft = e->hasFuel() ? wholeSeconds(e->fuel().secondsLeft) : 0;
        b.collected =
            e->hasCollectedBuildingEnergy() ? e->collectedBuildingEnergy().collected : EngNotation::zero;
        map.buildings.push_back(std::move(b));
    }

    for (GameEntity* e :
         entitiesOf<GameEntity>(game, GameMatcher::AllOf({GameMatcher::Weed(), GameMatcher::Position()}))) {
        if (e->isRemoved()) continue;
        map.weeds.push_back(
            {e->position().value, e->weed().level, wholeSeconds(entities.getTimerLeftSeconds(*e, 0))});
    }
    SaveEngineers(contexts, entities, map);
    SaveResearches(contexts, map);
    SaveUpgrades(contexts, map);
}

// An engineer is recorded as an obstacle that has a Timer: its position and the seconds left. If
// that obstacle is also damaged, SaveMap has listed it among the obstacles too.
void SaveGameService::SaveEngineers(Contexts& contexts, EntityService& entities, MapSave& map) {
    for (GameEntity* e : entitiesOf<GameEntity>(
             contexts.game(),
             GameMatcher::AllOf({GameMatcher::Timer(), GameMatcher::Obstacle(), GameMatcher::Position()})))
        map.engineers.push_back({e->position().value, wholeSeconds(entities.getTimerLeftSeconds(*e, 0))});
}

void SaveGameService::SaveResearches(Contexts& contexts, MapSave& map) {
    for (GameEntity* e : entitiesOf<GameEntity>(contexts.game(), GameMatcher::Research()))
        if (e->research().data) map.researches.push_back({e->research().data->id});
}

// Level 0 is left out, so an absent entry stands for an upgrade not yet taken.
void SaveGameService::SaveUpgrades(Contexts& contexts, MapSave& map) {
    for (GameEntity* e : entitiesOf<GameEntity>(contexts.game(), GameMatcher::Upgrade()))
        if (e->upgrade().level != 0 && e->upgrade().data)
            map.upgrades.push_back({e->upgrade().data->id, e->upgrade().level});
}

void SaveGameService::SaveTutorial(Contexts& contexts, TutorialSave& tutorial) {
    OtherContext& other = contexts.other();
    tutorial.completed.clear();
    if (other.hasTutorial() && other.tutorial().completed) tutorial.completed = *other.tutorial().completed;
}

// Being in the list is itself the mark of an unlocked building; the entry has no flag for it.
// Without a VisualUpgrade component the level is 0.
void SaveGameService::SaveBuildingsProto(Contexts& contexts, BuildingsProtoSave& proto) {
    for (GameEntity* e : entitiesOf<GameEntity>(contexts.game(), GameMatcher::BuildingProto())) {
        const BuildingProtoComponent& p = e->buildingProto();
        if (!p.isUnlocked || !p.data) continue;
        proto.buildings.push_back({p.data->id, e->hasVisualUpgrade() ? e->visualUpgrade().level : 0});
    }
}

// Each call builds a new record, which the appending helpers rely on. The weed timer stays 0 when
// there is no spawn entity.
std::shared_ptr<PlayerSave> SaveGameService::capture(Contexts& contexts, EntityService& entities) {
    auto save = std::make_shared<PlayerSave>();
    save->version = PlayerSave::SAVE_VERSION;
    if (GameEntity* spawn = contexts.game().weedSpawnEntity())
        save->spawnWeedSecondsLeft = wholeSeconds(entities.getTimerLeftSeconds(*spawn, 0));
    SaveShared(contexts, entities, save->shared);
    SaveEconomic(contexts, save->economic);
    SaveMap(contexts, entities, save->map);
    SaveTutorial(contexts, save->tutorial);
    SaveBuildingsProto(contexts, save->proto);
    save->view = viewSource ? viewSource() : ViewSave{};
    // Must follow the assignment above, which replaces the whole view and its flag with it.
    save->view.initialized = true;
    return save;
}

SaveGameSystem::SaveGameSystem(Contexts& contexts, Services& services)
    : ReactiveSystem(contexts.other(), OtherMatcher::NeedSaveGame()),
      contexts_(contexts),
      services_(services) {}

// The triggering entities are ignored, because the request is a flag on the context and one
// capture answers it.
void SaveGameSystem::Execute(std::vector<OtherEntity*>& /*entities*/) {
    OtherContext& other = contexts_.other();
    // Lowered before the early returns, so that a dropped request does not leave the flag
    // standing.
    other.isNeedSaveGame(false);
    // Dropped, not postponed: the next trigger saves the state.
    if (Tutorial::isRunning(other)) return;
    if (other.isResumingGame()) return;

    std::shared_ptr<PlayerSave> save = SaveGameService::capture(contexts_, services_.entity);

    GameContext& game = contexts_.game();
    if (game.hasCurrentTime()) {
        // A copy, so the values outlive the component being replaced. The three durations pass
        // through unchanged and the last argument becomes the present UTC time. This comes after
        // capture, so the record is taken first.
        const CurrentTimeComponent t = game.currentTime();
        game.ReplaceCurrentTime(t.timeSeconds, t.totalSeconds, t.offlineSeconds,
                                UtcTime(platform().clock().utcTicks()));
    }
    // The event travels on an entity of its own, which shares ownership of the record. It is
    // marked as an event once the record is attached.
    OtherEntity& carrier = other.CreateEntity();
    carrier.AddSaveGame(save);
    carrier.isEvent(true);
}

}  // namespace vh
