/*
 * Carries out purchases paid with gold, credits or an advertisement, and restores of earlier ones.
 * Execute takes each command through affordable, processProduct, sendAnalytics and takePrice in
 * that order, so a refused product costs nothing. Some effects are written directly, while others
 * become new input commands for obstacles, weeds, skins and upgrades that other systems apply.
 * Items that last get a Store entity, which later purchases raise by a level.
 */
#include "simulation/systems/store_system.h"

#include <algorithm>
#include <memory>
#include <string>

#include "data/design_data.h"
#include "platform/analytics.h"
#include "platform/analytics_backends.h"
#include "platform/error_reporter.h"
#include "platform/log.h"
#include "platform/text_format.h"
#include "simulation/entity_links.h"
#include "simulation/services.h"

namespace vh {

// Each character is a flag of its own: "ac" against the set "cd" matches through c, and an item
// without flags matches nothing.
bool StoreFlags::hasAny(std::string_view flags, std::string_view set) {
    return flags.find_first_of(set) != std::string_view::npos;
}

bool StoreFlags::lasts(const GStore& item) {
    return hasAny(item.flags, PCM);
}

namespace {

// Check, charge and station analytics all convert the price here, so they agree on the same whole
// number.
int priceInGold(const InputPurchasePriceComponent& price) {
    return price.price.ToInt();
}

// Callers create entities and replace components while they loop, so they walk a copy and not the
// live group.
template <class E>
std::vector<E*> snapshot(ecs::Group& group) {
    std::vector<E*> out;
    group.GetEntities(out);
    return out;
}

int openedStations(GameContext& game) {
    return static_cast<int>(game.GetGroup(GameMatcher::Station()).count());
}

}  // namespace

StoreSystem::StoreSystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(
          contexts, InputMatcher::AllOf({InputMatcher::InputPurchasePrice(), InputMatcher::ApplyReward()})),
      services_(services) {}

// A balance equal to the price is enough: 50 gold buys an item for 50. A missing gold component or
// an unknown type refuses the purchase.
bool StoreSystem::affordable(const InputEntity& command) {
    const InputPurchasePriceComponent& price = command.inputPurchasePrice();
    switch (price.type) {
        case BuyType::Gold:
            return gameContext().hasGold() && gameContext().gold().value >= priceInGold(price);
        case BuyType::Credits:
            return !(economicContext().money().value < price.price);
        case BuyType::Ad:
        case BuyType::Restore:
            return true;
    }
    return false;
}

void StoreSystem::Execute(std::vector<InputEntity*>& entities) {
    for (InputEntity* command : entities) {
        // Checked per command and not once per batch, because an earlier purchase may have used up
        // the balance: with 100 gold and two items at 60, the second finds 40 and is skipped.
        if (!command->isEnabled() || !affordable(*command)) continue;
        if (!processProduct(*command)) continue;
        if (command->inputPurchasePrice().type != BuyType::Restore) sendAnalytics(*command);
        // The price comes off the balance as the product left it, so money or gold that the item
        // itself granted is kept.
        takePrice(*command);
        OtherEntity& event = otherContext().CreateEntity();
        // The event refers to the command and does not copy its data, and the command is destroyed
        // in this step's Cleanup.
        event.AddStorePurchasedEvent(InputEntityRef(*command));
        event.isEvent(true);
    }
    services_.economic.setNeedSyncStats();
    otherContext().isNeedSaveGame(true);
}

// The two income items have separate flags, so each can be used once for the same absence. Other
// ids, or a game without last stats, count as unused. The flags are set at the end of the income
// branch in buyGStore.
bool StoreSystem::incomeUsed(const GStore& item) {
    EconomicContext& economic = economicContext();
    if (!economic.hasLastStats()) return false;
    const LastStatsComponent& last = economic.lastStats();
    return (item.id == StoreItemIDS::IncomeAdX && last.usedIncomeAdx) ||
           (item.id == StoreItemIDS::IncomeX && last.usedIncomeX);
}

// A station is looked at first, so a command that carries both a station and an item buys only the
// station. False means that nothing was granted, and Execute then skips analytics, price and
// event.
bool StoreSystem::processProduct(InputEntity& command) {
    Log::info("StoreSystem processProduct");
    const BuyType type = command.inputPurchasePrice().type;
    if (command.hasInputPurchaseStation()) {
        const GStation* station = command.inputPurchaseStation().data;
        StationInfo* info =
            services_.level != nullptr && station != nullptr ? services_.level->GetStation(station) : nullptr;
        if (info == nullptr) {
            Log::error("station to purchase is not on this level " +
                       (station ? station->id : std::string("null")));
            return false;
        }
        // A second tap, or a dialog over a stale state, must not pay for a station already open.
        if (!GetEntitiesWithStation(gameContext(), station).empty()) {
            Log::warning("station already opened " + station->id);
            return false;
        }
        services_.entity.openStation(*info, type != BuyType::Credits);
        if (type == BuyType::Credits) LogReporter::sendError("opened station " + station->id);
        return true;
    }
    if (command.hasInputPurchaseStore() && command.inputPurchaseStore().data != nullptr) {
        const GStore& item = *command.inputPurchaseStore().data;
        // An income multiplier counts once per absence: a second tap that reached the step before
        // the first one's result showed must not multiply the gains again, nor be paid.
        if (item.type == StoreItemTypes::Income && incomeUsed(item)) {
            Log::warning("income multiplier already used " + item.id);
            return false;
        }
        buyGStore(command, item);
        return true;
    }
    Log::error("store command without an item or a station");
    return false;
}

// The branches do not exclude each other: some test the id, others the type or a flag, and one
// item can pass several. A restore runs only those not guarded by grant, so restoring AllStations
// opens the stations but adds no tools.
void StoreSystem::buyGStore(InputEntity& command, const GStore& item) {
    Log::info("buyGStore " + item.id);
    GameContext& game = gameContext();
    EconomicContext& economic = economicContext();
    InputContext& input = inputContext();
    const bool restore = command.inputPurchasePrice().type == BuyType::Restore;
    // A restored item was granted when it was bought; only what the fresh level lacks is applied
    // again, never what adds to the player's stock.
    const bool grant = !restore;

    if (item.removeAds) otherContext().isInterstitialDisabled(true);

    if (item.id == StoreItemIDS::RemoveAllJunk) {
        const std::vector<GameEntity*> obstacles =
            snapshot<GameEntity>(game.GetGroup(GameMatcher::Obstacle()));
        for (GameEntity* o : obstacles) {
            // One command per obstacle. ApplyReward is set at once because the removal system's
            // matcher and filter both require it.
            InputEntity& e = input.CreateEntity();
            e.AddInputRemoveObstacle(RemoveObstacleType::RemoveAll);
            e.AddInputTargetEntity(GameEntityRef(*o));
            e.isApplyReward(true);
        }
    }

    if (item.id == StoreItemIDS::TrainSpeed && GGlobal::trainBuildingType != nullptr) {
        const std::vector<GameEntity*> protos =
            snapshot<GameEntity>(game.GetGroup(GameMatcher::BuildingProto()));
        for (GameEntity* p : protos) {
            // Copied because ReplaceBuildingProto rewrites the component whose fields are passed
            // to it. Only the base lifetime is halved, say from 60 to 30; every other field is
            // handed back unchanged.
            const BuildingProtoComponent proto = p->buildingProto();
            if (proto.data == nullptr || proto.data->_type != GGlobal::trainBuildingType) continue;
            p->ReplaceBuildingProto(proto.data, proto.isUnlocked, proto.baseLifetimeSeconds * 0.5f,
                                    proto.lifetimeSeconds, proto.production, proto.warehouse,
                                    proto.isAvailable);
        }
        // A restored trip was saved with the seconds it had left, already shortened.
        const auto& trains = GetEntitiesWithBuildingType(game, GGlobal::trainBuildingType);
        if (grant && !trains.empty() && trains[0]->hasTimer()) {
            GameEntity& train = *trains[0];
            const double left = services_.entity.getTimerLeftSeconds(train, 0.0);
            // A trip under way loses half of the time it has left: with expiry at 180 and 80
            // seconds to go, the new expiry is 140. The max keeps an overdue timer, whose rest is
            // negative, from being moved later.
            train.ReplaceTimer(train.timer().expiresAtTime - std::max(0.0, left) * 0.5);
        }
    }

    if (item.id == StoreItemIDS::Pesticides) {
        const std::vector<GameEntity*> weeds = snapshot<GameEntity>(game.GetGroup(GameMatcher::Weed()));
        for (GameEntity* w : weeds) {
            // RemoveAll lets grown weeds go without using weed tools.
            InputEntity& e = input.CreateEntity();
            e.AddInputRemoveWeed(RemoveObstacleType::RemoveAll);
            e.AddInputTargetEntity(GameEntityRef(*w));
            e.isApplyReward(true);
        }
    }

    if (grant && item.type == StoreItemTypes::Gold) game.ReplaceGold(game.gold().value + item.value);

    if (item.id == StoreItemIDS::AllStations) {
        if (services_.level != nullptr) {
            for (const StationInfo& station : services_.level->stations)
                services_.entity.openStation(station, true);
        }
        if (grant && GGlobal::config != nullptr) {
            game.ReplaceTools(game.tools().value + GGlobal::config->allStationsPurchaseToolsBonus);
        }
    }

    // Production counts per second, so the minutes are converted first: 30 minutes at 4 per second
    // grant 7200. The rate is the one at the moment of purchase.
    const double durationSeconds = static_cast<double>(item.durationMinuts) * 60.0;
    if (grant && item.type == StoreItemTypes::RewindScience) {
        economic.ReplaceScience(economic.science().value +
                                economic.scienceStats().production * durationSeconds);
    }
    if (grant && item.type == StoreItemTypes::RewindMoney) {
        economic.ReplaceMoney(economic.money().value + economic.minersProduction().value * durationSeconds);
    }
    if (grant && item.type == StoreItemTypes::Tools) game.ReplaceTools(game.tools().value + item.value);
    if (grant && item.type == StoreItemTypes::Chainsaw)
        game.ReplaceWeedTools(game.weedTools().value + item.value);
    if (grant && item.type == StoreItemTypes::Plates) game.ReplacePlates(game.plates().value + item.value);

    if (item.type == StoreItemTypes::Premium) {
        const auto& owned = economic.playerInventory().boughtSkins;
        // A new list, so that listeners holding the old one see the change.
        auto skins = std::make_shared<std::vector<std::string>>(owned ? *owned : std::vector<std::string>{});
        // Holds only the skins that were not owned before. With a owned and a, b, b in the item,
        // it ends up as just b, since the search also covers skins pushed in this loop.
        std::vector<std::string> added;
        for (const std::string& skin : item.valueStr) {
            if (std::find(skins->begin(), skins->end(), skin) != skins->end()) continue;
            skins->push_back(skin);
            added.push_back(skin);
        }
        if (!added.empty()) economic.ReplacePlayerInventory(skins);
        // A purchase also puts the new skins on, one command each, and the last one processed
        // stays. A restore adds them to the inventory but leaves the current skin alone.
        if (grant) {
            for (const std::string& skin : added) input.CreateEntity().AddInputSetSkin(skin);
        }
    }

    if (grant && item.type == StoreItemTypes::Upgrade) {
        if (!command.hasInputPurchaseUpgrade() || command.inputPurchaseUpgrade().data == nullptr) {
            Log::error("store item " + item.id + " without the upgrade it raises");
        } else {
            const GUpgrade* upgrade = command.inputPurchaseUpgrade().data;
            // A value of 3 queues three separate buy commands, each with ApplyReward and an
            // advertisement result already attached; a value of 0 queues none.
            for (int i = 0; i < item.value; ++i) {
                InputEntity& e = input.CreateEntity();
                e.AddInputBuyUpgrade(upgrade);
                e.isApplyReward(true);
                e.AddAdViewResult("", true);
            }
        }
    }

    if (grant && item.type == StoreItemTypes::Income) {
        // A copy, because ReplaceLastStats below rewrites the component from these fields.
        const LastStatsComponent last = economic.lastStats();
        // What the absence produced when the catch-up measured it; else what came in since the
        // pause. Never less than nothing.
        std::optional<AbsenceIncome>& absence = services_.economic.absence;
        const EngNotation d = absence ? absence->credits.max(EngNotation::zero)
                                      : (economic.money().value - last.credits).max(EngNotation::zero);
        const EngNotation e = absence ? absence->science.max(EngNotation::zero)
                                      : (economic.science().value - last.science).max(EngNotation::zero);
        // The player already holds the gains once, so only the further shares are added: with a
        // value of 3 and gains of 100, money grows by 200.
        const double extra = static_cast<double>(item.value - 1);
        economic.ReplaceMoney(economic.money().value + d * extra);
        economic.ReplaceScience(economic.science().value + e * extra);
        // The stored absence is raised to the multiplied gains, so the other income item builds on
        // them: 100 becomes 300 with a value of 3, and a later value of 2 makes it 600.
        if (absence) {
            absence->credits = d * static_cast<double>(item.value);
            absence->science = e * static_cast<double>(item.value);
        }
        // The balances at the pause are written back unchanged, so without a measured absence the
        // other income item still counts from the same point. A flag that is already set stays
        // set.
        economic.ReplaceLastStats(last.science, last.credits, last.seconds, last.away,
                                  last.usedIncomeAdx || item.id == StoreItemIDS::IncomeAdX,
                                  last.usedIncomeX || item.id == StoreItemIDS::IncomeX);
    }

    if (StoreFlags::lasts(item)) grantLasting(command, item, restore);
}

// Looks for the item's entity through the link in its row, then through the store index, and
// creates one only if both fail. An existing entity goes up by one level, counting a missing level
// as 0; the level in the command is used only for a new entity.
void StoreSystem::grantLasting(InputEntity& command, const GStore& item, bool restore) {
    OtherEntity* entity = linkedEntity<OtherEntity>(item.storeEntity);
    if (entity == nullptr) {
        const auto& found = GetEntitiesWithStore(otherContext(), &item);
        if (!found.empty()) entity = found[0];
    }
    if (entity != nullptr) {
        const int level = entity->hasStoreLevel() ? entity->storeLevel().value : 0;
        entity->ReplaceStoreLevel(level + 1);
    } else {
        entity = &otherContext().CreateEntity();
        entity->AddStore(&item);
        entity->AddStoreLevel(command.inputPurchaseStore().level);
    }
    // Written even if the entity was found, so that a row without a valid link gets one and the
    // next lookup is direct.
    setEntityLink(const_cast<GStore&>(item).storeEntity, entity);
    // An item shorter than one minute gets no timer, so no expiry ends it.
    if (item.durationMinuts < 1) return;
    // A restore brings the seconds that were left, while a purchase gets the full time: 30 minutes
    // give 1800.
    const double seconds =
        restore ? static_cast<double>(command.inputPurchaseStore().seconds) : item.durationMinuts * 60.0;
    if (entity->hasTimer()) {
        // Bought again while it runs: the new time comes on top of what is left.
        entity->ReplaceTimer(entity->timer().expiresAtTime + seconds);
    } else {
        services_.entity.addTimerSeconds(*entity, seconds);
    }
}

// Runs after processProduct, so the station count is taken after the opening. Station purchases
// report this count and not which station it was.
void StoreSystem::sendAnalytics(const InputEntity& command) {
    const InputPurchasePriceComponent& price = command.inputPurchasePrice();
    if (command.hasInputPurchaseStation()) {
        const std::string stations = toText(openedStations(gameContext()));
        if (price.type == BuyType::Gold) {
            Analytics::Custom("store_gold", "station", stations, "gold", toText(priceInGold(price)));
        } else {
            Analytics::Custom("store", "station", stations);
        }
        return;
    }
    // Without a station, processProduct succeeds only if the item's data is set, so the pointer is
    // valid here.
    const GStore& item = *command.inputPurchaseStore().data;
    switch (price.type) {
        case BuyType::Gold:
            Analytics::Custom("store_gold", "item", item.id, "gold", toText(item.goldPrice), "value",
                              toText(item.value));
            SocialAnalyticsImplementation::Custom("spent_credits", static_cast<float>(item.goldPrice),
                                                  std::string("content_id"), item.id, std::string("currency"),
                                                  std::string("gold"), std::string("content_type"),
                                                  std::string("store"));
            break;
        case BuyType::Ad:
            Analytics::Custom("store_ad", "item", item.id);
            break;
        case BuyType::Credits:
            Analytics::Custom("store_credits", "item", item.id);
            break;
        // Execute does not call this for a restore; the case completes the switch.
        case BuyType::Restore:
            break;
    }
}

// Relies on affordable having passed for this command, as the balance is not checked again here.
// Advertisements and restores take nothing.
void StoreSystem::takePrice(const InputEntity& command) {
    const InputPurchasePriceComponent& price = command.inputPurchasePrice();
    if (price.type == BuyType::Gold) {
        gameContext().ReplaceGold(gameContext().gold().value - priceInGold(price));
    } else if (price.type == BuyType::Credits) {
        economicContext().ReplaceMoney(economicContext().money().value - price.price);
    }
}

}  // namespace vh
