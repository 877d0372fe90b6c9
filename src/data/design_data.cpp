/*
 * Holds the one published DesignData and answers the records' class-wide lookups from it. publish
 * copies the fixed rows into GGlobal, sets the plain pointer that the lookups read and stores the
 * owner that keeps the rows alive. GGlobal::init0 and init write only to the set they are given,
 * so they have to run before publish: rows filled in later would not reach the GGlobal shortcuts.
 */
#include "data/design_data.h"

namespace vh {

namespace {
// The published data: the owner, and a plain pointer for the lookups on the hot path.
std::shared_ptr<DesignData>& publishedOwner() {
    static std::shared_ptr<DesignData> owner;
    return owner;
}
DesignData* g_current = nullptr;
}  // namespace

DesignData* DesignData::current() {
    return g_current;
}
std::shared_ptr<DesignData> DesignData::currentShared() {
    return publishedOwner();
}

// A null data unpublishes: GGlobal gets the null members of a default GlobalRows, and lookups find
// nothing. The former set is released last, once nothing here refers to it.
void DesignData::publish(std::shared_ptr<DesignData> data) {
    const GlobalRows g = data ? data->global : GlobalRows{};
    GGlobal::Money = g.Money;
    GGlobal::Research = g.Research;
    GGlobal::Energy = g.Energy;
    GGlobal::config = g.config;
    GGlobal::trainBuildingType = g.trainBuildingType;
    GGlobal::refillerBuildingType = g.refillerBuildingType;
    GGlobal::minerBuildingType = g.minerBuildingType;
    GGlobal::officeBuildingType = g.officeBuildingType;
    GGlobal::factoryBuildingType = g.factoryBuildingType;
    GGlobal::engBuildingType = g.engBuildingType;
    GGlobal::warehouseBuildingType = g.warehouseBuildingType;
    GGlobal::robotBuildingType = g.robotBuildingType;
    // Must precede the move below, which leaves data empty.
    g_current = data.get();
    publishedOwner() = std::move(data);
}

// ---- the records' class-wide lookups -----------------------------------------------------------

template <typename T>
const std::vector<T*>& Record<T>::items() {
    // The result is a reference, so a shared empty list stands in while nothing is published.
    static const std::vector<T*> none;
    return g_current ? g_current->table<T>().items : none;
}

template <typename T>
const std::unordered_map<std::string, T*>& Record<T>::itemsMap() {
    static const std::unordered_map<std::string, T*> none;
    return g_current ? g_current->table<T>().itemsMap : none;
}

template <typename T>
T* Record<T>::find(std::string_view id) {
    return g_current ? g_current->table<T>().find(id) : nullptr;
}

template <typename T>
T& Record<T>::get(std::string_view id) {
    // find also gives nullptr while nothing is published, so an early call throws the same
    // NotFoundError as an unknown id.
    if (T* row = find(id)) return *row;
    throw NotFoundError(std::string("not found element in ") + T::kClassName + " " + std::string(id));
}

template <typename T>
T* Record<T>::getOrDefault(std::string_view id, T* def) {
    T* row = find(id);
    return row ? row : def;
}

// The members are defined in this source file, so a record type used elsewhere needs its
// instantiation here, and its Table in DesignData's tuple.
template class Record<GBuilding>;
template class Record<GBuildingType>;
template class Record<GConfig>;
template class Record<GCurrency>;
template class Record<GGoal>;
template class Record<GLevel>;
template class Record<GModifierType>;
template class Record<GResearch>;
template class Record<GRewardType>;
template class Record<GStation>;
template class Record<GStationCost>;
template class Record<GStore>;
template class Record<GTutorial>;
template class Record<GUpgrade>;
template class Record<GUpgradeType>;
template class Record<GReward>;

// ---- GGlobal -----------------------------------------------------------------------------------

void GGlobal::init0(DesignData& data) {
    data.global.config = &data.table<GConfig>().get("value");
}

void GGlobal::init(DesignData& data) {
    GlobalRows& g = data.global;
    g.Money = &data.table<GCurrency>().get("money");
    g.Energy = &data.table<GCurrency>().get("energy");
    g.Research = &data.table<GCurrency>().get("science");
    // Table lookups ignore ASCII case, so the mixed spelling of these ids does not matter.
    const Table<GBuildingType>& kinds = data.table<GBuildingType>();
    g.trainBuildingType = &kinds.get("train");
    g.refillerBuildingType = &kinds.get("refiller");
    g.minerBuildingType = &kinds.get("Energy");
    g.warehouseBuildingType = &kinds.get("battery");
    g.officeBuildingType = &kinds.get("office");
    g.robotBuildingType = &kinds.get("ship");
    g.factoryBuildingType = &kinds.get("oreconverter");
    g.engBuildingType = &kinds.get("engineers");
}

// With wagonLevels {5, 10}, level 4 gives 1, level 5 gives 2 (5 is not greater than 5, 10 is) and
// level 10 gives 3. The scan stops at the first greater entry, so the list works as thresholds
// only in ascending order.
int GGlobal::getWagonsCount(const std::vector<int>& wagonLevels, int visLevel) {
    for (size_t i = 0; i < wagonLevels.size(); ++i)
        if (wagonLevels[i] > visLevel) return static_cast<int>(i) + 1;
    return static_cast<int>(wagonLevels.size()) + 1;
}

int GGlobal::getWagonsCount(int visLevel) {
    static const std::vector<int> none;
    // Without a configuration the empty list yields one wagon.
    return getWagonsCount(config ? config->wagonLevels : none, visLevel);
}

}  // namespace vh
