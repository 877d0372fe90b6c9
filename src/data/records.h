#pragma once
// The design records: one class per table of the design document. Rows are created and filled by
// the loader (loader.h); the static database then fills the derived fields once; the running level
// sets the entity back-links. The class-wide lookups (`get`, `items`, ...) read the published
// design data (design_data.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "values/eng_notation.h"
#include "values/point.h"

namespace vh {

class RowReader;
class DesignData;
struct NewBuildingData;

// The entity framework's entity class; the records only hold links to entities.
class Entity;

// A non-owning link from a design record to the entity that holds its live state in the running
// level. The creation index lets the entity framework tell a stale link from a live one once
// entities are recycled; an empty handle means "no entity".
struct EntityHandle {
    Entity* entity = nullptr;
    uint64_t creationIndex = 0;

    bool empty() const { return entity == nullptr; }
    void reset() { *this = EntityHandle{}; }
};

enum class BuildingType {
    Energy = 0,
    Research = 1,
    Battery = 2,
    Office = 3,
    OreConverter = 4,
    Ship = 5,
    Refiller = 6,
    Engineers = 7,
    Train = 8,
    Plate = 9,
};
// "Energy", "Research", ... as building ids are spelled; "" outside the enumeration.
std::string_view buildingTypeName(BuildingType t);

enum class UpgradeType {
    Production = 0,
    Lifetime = 1,
    Warehouse = 2,
};

// The fields and lookups every record class shares. T is the record class itself.
template <typename T>
class Record {
  public:
    std::string id;
    int _indexInArray = 0;

    std::string ToString() const { return id; }

    // The rows of the published table (document order, or cost order for buildings and research).
    static const std::vector<T*>& items();
    // Lower-cased id to row; the last row wins for duplicate ids.
    static const std::unordered_map<std::string, T*>& itemsMap();
    // The row for id in any letter case; throws std::out_of_range "not found element in <class> <id>".
    static T& get(std::string_view id);
    // The row for id, or def when id is empty or unknown. Never throws.
    static T* getOrDefault(std::string_view id, T* def = nullptr);
    // The row for id, or nullptr: for ids from saves or downloads, which may name rows that a newer
    // document dropped.
    static T* find(std::string_view id);
};

class GBuildingType;
class GResearch;
class GUpgrade;
class GUpgradeType;
class GLevel;
class GCurrency;

class GBuilding : public Record<GBuilding> {
  public:
    static constexpr const char* kClassName = "GBuilding";
    static constexpr const char* kContainer = "building";

    GBuildingType* _type = nullptr;
    int tier = 0;
    std::string baseWarehouse;
    std::string baseCost;
    float value = 0;
    float lifetime = 0;
    std::string baseProduction;
    int sizeX = 0;
    int sizeY = 0;

    EngNotation cost;
    EngNotation production;
    EngNotation warehouse;
    Point size;
    BuildingType type = BuildingType::Energy;
    const NewBuildingData* assetsNew = nullptr;
    std::vector<GUpgrade*> upgrades;
    EntityHandle protoEntity;
    GResearch* research = nullptr;

    void init(RowReader& r);
};

class GBuildingType : public Record<GBuildingType> {
  public:
    static constexpr const char* kClassName = "GBuildingType";
    static constexpr const char* kContainer = "building_type";

    int value = 0;
    bool unique = false;
    bool neighbourBonus = false;
    std::string icon;
    bool notBuilding = false;

    std::vector<GBuilding*> buildings;

    void init(RowReader& r);
};

class GConfig : public Record<GConfig> {
  public:
    static constexpr const char* kClassName = "GConfig";
    static constexpr const char* kContainer = "config";

    float adInterstitialPeriodMinutes = 0;
    int allStationsPurchaseToolsBonus = 0;
    float ascensionModifier = 0;
    int autoSaveGameMinutes = 0;
    std::string devConfigUrl;
    std::string devLocalizationUrl;
    std::string discordUrl;
    std::string googleLastVersion;
    std::string googleMinVersion;
    std::string hello;
    // The music credit's page, set by the publisher like the other links.
    std::string musicByUrl;
    int initialGold = 0;
    int initialPlates = 0;
    int initialTools = 0;
    int initialWeedTools = 0;
    std::vector<std::string> languages;
    int latestAscensionShipLevel = 0;
    int money = 0;
    float neibEffect = 0;
    int obstacleTools = 0;
    std::string privacyPolicyUrl;
    std::string prodConfigUrl;
    float resumeAdX = 0;
    int resumeShowMinutes = 0;
    int science = 0;
    bool showRightPanel = false;
    std::string supportEmail;
    std::string termsOfServiceUrl;
    std::string version;
    int visualLevelDivisor = 0;
    std::vector<int> wagonLevels;
    float weedFirstSpawnHours = 0;
    float weedGrowHours = 0;
    float weedSpawnHours = 0;
    bool weedsUiHidden = false;
    int upgradeCostSplit = 0;
    int resetSaveBonusGold = 0;
    float refuelCostMult = 0;
    bool singleStationPurchaseGold = false;
    bool localNotifications = false;
    bool splitTestSingleLevel = false;

    void init(RowReader& r);

    // Whether a publisher has set this web or mail address: it is not empty and not on the
    // example domains that stand in until then (example.com, example.org, example.net and the
    // names under them). The menu shows a link only then.
    static bool isPublishedAddress(std::string_view address);
};

class GCurrency : public Record<GCurrency> {
  public:
    static constexpr const char* kClassName = "GCurrency";
    static constexpr const char* kContainer = "currency";

    bool money = false;
    bool science = false;
    bool energy = false;

    void init(RowReader& r);
};

class GGoal : public Record<GGoal> {
  public:
    static constexpr const char* kClassName = "GGoal";
    static constexpr const char* kContainer = "goal";

    GLevel* level = nullptr;
    std::string type;
    std::string count;
    std::string value;

    void init(RowReader& r);
};

class GLevel : public Record<GLevel> {
  public:
    static constexpr const char* kClassName = "GLevel";
    static constexpr const char* kContainer = "level";

    bool tutorial = false;
    int ascension = 0;
    // Empty entries of the document's list are kept as nullptr; consumers skip them.
    std::vector<GBuilding*> rewards;

    GLevel* next = nullptr;
    GLevel* prev = nullptr;
    EntityHandle levelEntity;

    void init(RowReader& r);
};

class GModifierType : public Record<GModifierType> {
  public:
    static constexpr const char* kClassName = "GModifierType";
    static constexpr const char* kContainer = "modifier_type";

    bool multiply = false;
    bool add = false;

    void init(RowReader& r);
};

class GResearch : public Record<GResearch> {
  public:
    static constexpr const char* kClassName = "GResearch";
    static constexpr const char* kContainer = "research";

    std::string baseCost;
    GCurrency* currency = nullptr;
    // Empty entries are kept as nullptr; consumers skip them.
    std::vector<GBuilding*> buildings;
    GResearch* prev = nullptr;
    int ascensionLevel = 0;

    EngNotation cost;
    EntityHandle researchEntity;
    int deep = 0;

    void init(RowReader& r);
};

class GRewardType : public Record<GRewardType> {
  public:
    static constexpr const char* kClassName = "GRewardType";
    static constexpr const char* kContainer = "reward_type";

    int value = 0;

    void init(RowReader& r);
};

class GStation : public Record<GStation> {
  public:
    static constexpr const char* kClassName = "GStation";
    static constexpr const char* kContainer = "station";

    int index = 0;
    bool opened = false;
    float baseCostK = 0;
    std::string fixedCost;
    int goldPrice = 0;
    bool onlyGold = false;

    void init(RowReader& r);
};

class GStationCost : public Record<GStationCost> {
  public:
    static constexpr const char* kClassName = "GStationCost";
    static constexpr const char* kContainer = "station_cost";

    std::string cost;
    std::string level0Cost;

    void init(RowReader& r);
};

class GStore : public Record<GStore> {
  public:
    static constexpr const char* kClassName = "GStore";
    static constexpr const char* kContainer = "store";

    std::string inapp;
    int priority = 0;
    bool removeAds = false;
    std::string type;
    int goldPrice = 0;
    std::string flags;
    int value = 0;
    std::vector<std::string> valueStr;
    int durationMinuts = 0;
    int seller = 0;
    std::string icon;

    EntityHandle storeEntity;

    void init(RowReader& r);
};

class GTutorial : public Record<GTutorial> {
  public:
    static constexpr const char* kClassName = "GTutorial";
    static constexpr const char* kContainer = "tutorial";

    std::string threadId;
    std::string mode;
    std::string target;
    float holeRadius = 0;
    std::string dialogPos;
    std::string text;
    std::string textEn;
    std::string image;
    std::string threadIdNext;
    int delay = 0;
    std::string param;
    int value1 = 0;
    float value2 = 0;

    void init(RowReader& r);
};

class GUpgrade : public Record<GUpgrade> {
  public:
    static constexpr const char* kClassName = "GUpgrade";
    static constexpr const char* kContainer = "upgrade";

    // Empty entries are kept as nullptr; consumers skip them.
    std::vector<GBuilding*> buildings;
    GUpgradeType* _type = nullptr;
    float modifierMult = 0;
    std::string modifierAdd;
    std::string baseCost;
    float costModifier = 0;
    int maxLevel = 0;

    EngNotation cost;
    EntityHandle upgradeEntity;
    UpgradeType type = UpgradeType::Production;

    void init(RowReader& r);
};

class GUpgradeType : public Record<GUpgradeType> {
  public:
    static constexpr const char* kClassName = "GUpgradeType";
    static constexpr const char* kContainer = "upgrade_type";

    int value = 0;

    void init(RowReader& r);
};

// A table with no container in the document: its lookups exist, its table stays empty.
class GReward : public Record<GReward> {
  public:
    static constexpr const char* kClassName = "GReward";
    static constexpr const char* kContainer = nullptr;

    GRewardType* type = nullptr;
    int levels = 0;
};

}  // namespace vh
