#pragma once
// One complete set of design tables. A load builds a fresh DesignData and publishes it only once
// everything succeeded; the class-wide lookups of the records (GBuilding::get, ...) read the
// published one. It is held in a shared_ptr so that data of an old load stays alive while anything
// still points into it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "data/ascii.h"
#include "data/records.h"

namespace vh {

class BuildingsDB;

// `get` of an id that names no row.
class NotFoundError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

template <typename T>
struct Table {
    // Owns the rows, in document order.
    std::vector<std::unique_ptr<T>> rows;
    // The list the game reads: document order, re-sorted by cost for buildings and research.
    std::vector<T*> items;
    // Lower-cased id to row; the last row of an id wins.
    std::unordered_map<std::string, T*> itemsMap;

    T* find(std::string_view id) const {
        if (id.empty()) return nullptr;
        auto it = itemsMap.find(asciiLower(id));
        return it == itemsMap.end() ? nullptr : it->second;
    }
    T& get(std::string_view id) const {
        if (T* row = find(id)) return *row;
        throw NotFoundError(std::string("not found element in ") + T::kClassName + " " + std::string(id));
    }
    void clear() {
        rows.clear();
        items.clear();
        itemsMap.clear();
    }
};

// The rows that code reaches by fixed id (see GGlobal).
struct GlobalRows {
    GCurrency* Money = nullptr;
    GCurrency* Research = nullptr;
    GCurrency* Energy = nullptr;
    GConfig* config = nullptr;
    GBuildingType* trainBuildingType = nullptr;
    GBuildingType* refillerBuildingType = nullptr;
    GBuildingType* minerBuildingType = nullptr;
    GBuildingType* officeBuildingType = nullptr;
    GBuildingType* factoryBuildingType = nullptr;
    GBuildingType* engBuildingType = nullptr;
    GBuildingType* warehouseBuildingType = nullptr;
    GBuildingType* robotBuildingType = nullptr;
};

class DesignData {
  public:
    DesignData() = default;
    DesignData(const DesignData&) = delete;
    DesignData& operator=(const DesignData&) = delete;

    // The document root's "timestamp".
    int64_t timestamp = 0;
    GlobalRows global;
    // The building catalogue that the buildings' `assetsNew` links point into.
    std::shared_ptr<const BuildingsDB> buildings;

    template <typename T>
    Table<T>& table() {
        return std::get<Table<T>>(tables_);
    }
    template <typename T>
    const Table<T>& table() const {
        return std::get<Table<T>>(tables_);
    }

    // The published data, or nullptr before the first publication.
    static DesignData* current();
    static std::shared_ptr<DesignData> currentShared();
    // Makes data the one the lookups read and fills the GGlobal shortcuts from it.
    static void publish(std::shared_ptr<DesignData> data);

  private:
    std::tuple<Table<GBuilding>, Table<GBuildingType>, Table<GConfig>, Table<GCurrency>, Table<GGoal>,
               Table<GLevel>, Table<GModifierType>, Table<GResearch>, Table<GRewardType>, Table<GStation>,
               Table<GStationCost>, Table<GStore>, Table<GTutorial>, Table<GUpgrade>, Table<GUpgradeType>,
               Table<GReward>>
        tables_;
};

// Shortcuts to the configuration row and the rows that code names by fixed id. They follow the
// published design data.
class GGlobal {
  public:
    static inline GCurrency* Money = nullptr;
    static inline GCurrency* Research = nullptr;
    static inline GCurrency* Energy = nullptr;
    static inline GConfig* config = nullptr;
    static inline GBuildingType* trainBuildingType = nullptr;
    static inline GBuildingType* refillerBuildingType = nullptr;
    static inline GBuildingType* minerBuildingType = nullptr;
    static inline GBuildingType* officeBuildingType = nullptr;
    static inline GBuildingType* factoryBuildingType = nullptr;
    static inline GBuildingType* engBuildingType = nullptr;
    static inline GBuildingType* warehouseBuildingType = nullptr;
    static inline GBuildingType* robotBuildingType = nullptr;

    // Fill data.global; they throw NotFoundError for a missing row, as the tables' get does.
    static void init0(DesignData& data);
    static void init(DesignData& data);

    // Wagons of the train at a visual level, from the published configuration's wagon levels.
    static int getWagonsCount(int visLevel);
    // One more than the position of the first entry greater than visLevel; the length + 1 when
    // there is none.
    static int getWagonsCount(const std::vector<int>& wagonLevels, int visLevel);
};

}  // namespace vh
