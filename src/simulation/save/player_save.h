#pragma once
// The player's whole progress as one plain record tree, and its JSON form. Keys are the field names
// in declaration order; the writer is compact unless asked to indent. Reading matches keys by name,
// skips unknown keys with their values, and leaves absent (or null) keys at the record's default.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/eng_notation.h"
#include "values/point.h"

namespace vh {

class GConfig;

struct StoreItemSave {
    std::string id;
    int seconds = 0;
    int level = 0;
    bool operator==(const StoreItemSave&) const = default;
};

struct ViewSave {
    bool initialized = false;
    float x = 0;
    float y = 3;
    float size = 8;
    float busY = 0;
    bool operator==(const ViewSave&) const = default;
};

struct SharedSave {
    // The starting gold, tools, plates and weed tools are the configuration row's.
    static SharedSave withDefaults(const GConfig* config);

    int goldCoins = 0;
    int ascension = 0;
    int tools = 0;
    int plates = 0;
    int weedTools = 0;
    std::vector<std::string> skins{"skin_0"};
    std::string currentSkin = "skin_0";
    bool interstitialDisabled = false;
    std::vector<StoreItemSave> storePurchases;
    std::vector<std::string> completedLevels;
    // The levels whose ascension was taken: a level offers one, however often it is built again.
    std::vector<std::string> ascendedLevels;
    std::string currentLevel3 = "level1";
    // Other parts of the game keep a record here that this one carries through unread: the JSON
    // text of an object, or empty when there is none (then the key is not written).
    std::string additionalSharedSave;
    bool operator==(const SharedSave&) const = default;
};

struct EconomicSave {
    // UTC ticks: 100 ns units since 0001-01-01. Kept integral end to end; a double would round it.
    int64_t lastTime = 0;
    EngNotation money, energy, xEnergy, science, maxCredits, maxScience, totalCredits, totalScience,
        lastActiveScience, lastActiveMoney;
    bool usedIncomeAdx = false;
    bool usedIncomeX = false;
    int lastSeconds = 0;
    bool operator==(const EconomicSave&) const = default;
};

struct ObstacleSave {
    Point pos;
    int damage = 0;
    bool operator==(const ObstacleSave&) const = default;
};
struct WeedSave {
    Point pos;
    int level = 0;
    int secondsLeft = 0;
    bool operator==(const WeedSave&) const = default;
};
struct StationSave {
    std::string id;
    bool isPaidWithHard = false;
    bool operator==(const StationSave&) const = default;
};
struct BuildingSave {
    std::string id;
    Point pos;
    int secondsLeft = 0;
    int fuelSecondsLeft = 0;
    EngNotation collected;
    bool operator==(const BuildingSave&) const = default;
};
struct EngineersSave {
    Point p;
    int seconds = 0;
    bool operator==(const EngineersSave&) const = default;
};
struct ResearchSave {
    std::string id;
    bool operator==(const ResearchSave&) const = default;
};
struct UpgradeSave {
    std::string id;
    int level = 0;
    bool operator==(const UpgradeSave&) const = default;
};
struct BuiltCell {
    Point p;
    int station = 0;
    bool operator==(const BuiltCell&) const = default;
};

struct MapSave {
    std::vector<ObstacleSave> obstacles;
    std::vector<WeedSave> weeds;
    std::vector<StationSave> stations;
    std::vector<BuildingSave> buildings;
    std::vector<EngineersSave> engineers;
    std::vector<ResearchSave> researches;
    std::vector<UpgradeSave> upgrades;
    std::vector<BuiltCell> builtCells;
    double gameDuration = 0;
    double gameDurationOffline = 0;
    std::vector<std::string> completedGoals;
    bool operator==(const MapSave&) const = default;
};

struct TutorialSave {
    std::vector<std::string> completed;
    bool operator==(const TutorialSave&) const = default;
};

struct BuildingProtoSave {
    std::string id;
    int visualLevel = 0;
    bool operator==(const BuildingProtoSave&) const = default;
};
struct BuildingsProtoSave {
    std::vector<BuildingProtoSave> buildings;
    bool operator==(const BuildingsProtoSave&) const = default;
};

// Another part of the game's shared record, carried through the level unread: its JSON text.
// A class, as the generated model declares it.
class AdditionalSharedSave {
  public:
    std::string json;
};

class PlayerSave {
  public:
    // The format of every record the game makes.
    static constexpr int SAVE_VERSION = 3;
    // What the record writes as its configVersion; unrelated to the design data's version marker.
    static constexpr int CONFIG_VERSION = 1;

    int version = 0;
    int configVersion = CONFIG_VERSION;
    int spawnWeedSecondsLeft = 0;
    ViewSave view;
    SharedSave shared;
    EconomicSave economic;
    MapSave map;
    TutorialSave tutorial;
    BuildingsProtoSave proto;

    bool operator==(const PlayerSave&) const = default;

    // Compact by default; indented for people (the log upload). Both read back the same. An amount
    // or number that is not finite is written as 0 with an error line, so the file always reads.
    std::string ToJson(bool indented = false) const;
    // The record, or nullptr with the reason in *error when the text is not a save: not JSON, not
    // an object, a value of the wrong kind, or a whole number outside its field's range. config
    // gives the shared defaults of absent keys (nullptr: zero). Amounts read normalised.
    static std::shared_ptr<PlayerSave> FromJson(std::string_view text, const GConfig* config,
                                                std::string* error = nullptr);
};

}  // namespace vh
