/*
 * Turns the level's buildings, upgrades and store rows into the totals held in the economic
 * context. Callers raise a flag with setNeedSyncStats; SyncStatsNow refreshes the store modifiers,
 * recomputes the building prototypes from them, sums the prototypes' rates over the active
 * buildings and lowers the flag. The order matters because each stage reads what the one before it
 * wrote. The contexts and services are not owned: Init sets the pointers and Deinit clears them.
 */
#include "simulation/economic_service.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "data/design_data.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"
#include "simulation/services.h"

namespace vh {

EconomicService* EconomicService::instance = nullptr;

EconomicService::~EconomicService() {
    // A newer service may have claimed the pointer already, so only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void EconomicService::Init(Contexts& contexts, StaticDatabase* staticDatabase, Services& services) {
    instance = this;
    DestroyList::Register([] { instance = nullptr; });
    contexts_ = &contexts;
    staticDatabase_ = staticDatabase;
    services_ = &services;
}

void EconomicService::Deinit() {
    contexts_ = nullptr;
    staticDatabase_ = nullptr;
    services_ = nullptr;
}

void EconomicService::setNeedSyncStats() {
    // Before Init and after Deinit there is no game context to flag, so the request is dropped.
    if (contexts_ == nullptr) return;
    contexts_->game().isNeedSyncStats(true);
}

EngNotation EconomicService::AscensionModifiedProduction(int ascensionValue, const EngNotation& production) {
    const float modifier = GGlobal::config != nullptr ? GGlobal::config->ascensionModifier : 1.0f;
    // Zero ascensions leave the production exactly as it came.
    if (ascensionValue == 0) return production;
    return GExt::timesPower(production, modifier, ascensionValue);
}

const std::vector<EconomicService::StoreRow>& EconomicService::storeRows() {
    using namespace std::string_view_literals;
    const DesignData* data = DesignData::current();
    // Equal addresses are not enough: once the old data is freed, new data may sit at the same
    // address, and the expired weak pointer tells the two apart. With no design data the rows are
    // rebuilt on each call.
    if (data == storeRowsData_ && data != nullptr && !storeRowsOf_.expired()) return storeRows_;
    storeRows_.clear();
    storeRowsOf_ = DesignData::currentShared();
    storeRowsData_ = data;
    for (const GStore* row : GStore::items()) {
        const std::string_view type = row->type;
        if (type == "driver"sv) {
            storeRows_.push_back({row, StoreKind::Driver});
        } else if (type == "transport"sv) {
            storeRows_.push_back({row, StoreKind::Transport});
        } else if (type == "boost"sv) {
            storeRows_.push_back({row, StoreKind::Boost});
        } else if (type == "research"sv) {
            storeRows_.push_back({row, StoreKind::Research});
        } else if (type == "premium"sv) {
            storeRows_.push_back({row, StoreKind::Premium});
        }
    }
    return storeRows_;
}

void EconomicService::updateStoreModifiers() {
    // The four boosts start at 1, which means no boost, and percentages are added rather than
    // multiplied: two boost rows of value 50 give 1 + 0.5 + 0.5 = 2.
    float transport = 1, buildings = 1, science = 1, premium = 1, driverLeft = 0;
    EntityService* entities = services_ != nullptr ? &services_->entity : nullptr;
    // In the rows' order, so the sums come out as they always have.
    for (const StoreRow& r : storeRows()) {
        const GStore* row = r.row;
        OtherEntity* e = linkedEntity<OtherEntity>(row->storeEntity);
        // A row counts only while its linked entity is alive; an entity without a level component
        // counts as level 1.
        if (e == nullptr) continue;
        const int level = e->hasStoreLevel() ? e->storeLevel().value : 1;
        switch (r.kind) {
            case StoreKind::Driver: {
                const double left = entities != nullptr ? entities->getTimerLeftSeconds(*e, 0.0) : 0.0;
                // Several drivers do not add up: the longest time left wins. An expired timer
                // gives a negative time, which the starting 0 holds off.
                driverLeft = std::max(driverLeft, static_cast<float>(left));
                break;
            }
            case StoreKind::Transport:
                // The level scales the value: a row of value 20 at level 3 adds 20 * 3 / 100 =
                // 0.6.
                transport += static_cast<float>(row->value * level) / 100.0f;
                break;
            case StoreKind::Boost:
                buildings += static_cast<float>(row->value) / 100.0f;
                break;
            case StoreKind::Research:
                science += static_cast<float>(row->value * level) / 100.0f;
                break;
            case StoreKind::Premium:
                premium += static_cast<float>(row->value) / 100.0f;
                break;
        }
    }
    EconomicContext& economic = contexts_->economic();
    // Called in every step. Nothing listens to the modifiers or keeps their component, so the same
    // five values (to the bit) are left in place rather than written again.
    if (EconomicEntity* holder = economic.storeModifiersEntity()) {
        const StoreModifiersComponent& now = holder->storeModifiers();
        const auto same = [](float a, float b) {
            return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
        };
        if (same(now.transportBoost, transport) && same(now.buildingsBoost, buildings) &&
            same(now.scienceBoost, science) && same(now.premiumBoost, premium) &&
            same(now.trainDriverLeft, driverLeft))
            return;
    }
    economic.ReplaceStoreModifiers(transport, buildings, science, premium, driverLeft);
}

void EconomicService::SyncStatsNow() {
    GameContext& game = contexts_->game();
    EconomicContext& economic = contexts_->economic();
    EngNotation maxEnergy = EngNotation::zero;
    EngNotation science = EngNotation::zero;
    EngNotation miners = EngNotation::zero;
    EngNotation offices = EngNotation::zero;
    EngNotation batteries = EngNotation::zero;

    updateStoreModifiers();

    EntityService* service = services_ != nullptr ? &services_->entity : nullptr;
    if (service != nullptr) {
        // A snapshot: a recomputation may reach a listener that adds a prototype. Taken out of
        // its member for the walk, so that a sync reached from inside one gets a list of its own.
        std::vector<GameEntity*> protos;
        protos.swap(protos_);
        game.GetGroup(GameMatcher::BuildingProto()).GetEntities(protos);
        for (GameEntity* p : protos) {
            // A listener may have destroyed a prototype earlier in this walk, while the snapshot
            // still lists it.
            if (p->isEnabled()) service->updateBuildingProto(*p);
        }
        protos.clear();
        // Handing the emptied vector back keeps its capacity for the next sync.
        protos_.swap(protos);
    }

    // Removed and blocked buildings add nothing, neither to the rates nor to the bank's capacity.
    static const ecs::Matcher active =
        ecs::Matcher::AllOf({GameComponentsLookup::Building})
            .NoneOf({GameComponentsLookup::Removed, GameComponentsLookup::Blocked});
    game.GetGroup(active).GetEntities(buffer_);
    const float neib = GGlobal::config != nullptr ? GGlobal::config->neibEffect : 0.0f;
    for (GameEntity* b : buffer_) {
        const GBuilding* data = b->building().data;
        GameEntity* proto = EntityService::protoOf(data);
        if (proto == nullptr) {
            Log::error("building without prototype " + (data != nullptr ? data->id : std::string("null")));
            continue;
        }
        const BuildingProtoComponent& p = proto->buildingProto();
        float g = 1;
        // The bonus grows with the count: an effect of 0.1 and 3 like neighbours give 1.3.
        if (b->hasBuildingNeighbour()) g = neib * static_cast<float>(b->buildingNeighbour().count) + 1.0f;
        const double gd = static_cast<double>(g);
        switch (data->type) {
            case BuildingType::Energy:
                miners += p.production * gd;
                break;
            case BuildingType::Research:
                science += p.production * gd;
                break;
            case BuildingType::Battery:
                maxEnergy += p.warehouse * gd;
                batteries += p.production * gd;
                break;
            case BuildingType::Office:
                offices += p.production * gd;
                break;
            // Other types, ships and ore converters among them, add to none of these totals.
            default:
                break;
        }
    }

    economic.ReplaceWarehousesProduction(batteries);
    if (EconomicEntity* bank = economic.energyBankEntity()) {
        // The stored energy is carried over unchanged; a sync replaces only the capacity.
        const EngNotation value = bank->hasEnergy() ? bank->energy().value : EngNotation::zero;
        bank->ReplaceEnergy(value, maxEnergy);
    }
    economic.ReplaceMinersProduction(miners);
    economic.ReplaceOfficesProduction(offices);
    economic.ReplaceScienceStats(science);
    // Rebalancing ships and factories above raises the flag again through requestSync. Lowering it
    // last keeps one sync from asking for the next without end.
    game.isNeedSyncStats(false);
}

}  // namespace vh
