/*
 * Ties the XML attributes of each design record to its members, and adds two helpers: names for
 * building types and a test for placeholder addresses. Each `init` hands a compile-time list of
 * columns to `RowReader::columns`, which reads, converts and stores them one after another and
 * throws at the first fault. Link columns are resolved by id in the tables the reader holds, so
 * the rows they can name must be registered before any `init` runs.
 */
#include "data/records.h"

#include "data/ascii.h"
#include "data/loader.h"

namespace vh {

// The views point at string literals, so callers may keep them for as long as they like.
std::string_view buildingTypeName(BuildingType t) {
    // There is no default case, so compilers that check switches over enums can warn when a new
    // enumerator lacks a name. A value outside the list, such as one cast from a number, falls
    // through to the empty text.
    switch (t) {
        case BuildingType::Energy:
            return "Energy";
        case BuildingType::Research:
            return "Research";
        case BuildingType::Battery:
            return "Battery";
        case BuildingType::Office:
            return "Office";
        case BuildingType::OreConverter:
            return "OreConverter";
        case BuildingType::Ship:
            return "Ship";
        case BuildingType::Refiller:
            return "Refiller";
        case BuildingType::Engineers:
            return "Engineers";
        case BuildingType::Train:
            return "Train";
        case BuildingType::Plate:
            return "Plate";
    }
    return "";
}

// Each `init` lists its table's columns in the order a row reads them, so that a row with several
// faults always reports the same one; the member's type picks the conversion (see Column).
void GBuilding::init(RowReader& r) {
    // `Column` deduces the member's type from the pointer, so changing a member's type in the
    // record also changes how its text is parsed. A type without a matching `read` in `RowReader`,
    // `int64_t` for one, does not compile until an overload is added.
    static constexpr std::tuple kColumns{
        Column{"_type", &GBuilding::_type},
        Column{"tier", &GBuilding::tier},
        Column{"base_warehouse", &GBuilding::baseWarehouse},
        Column{"base_cost", &GBuilding::baseCost},
        Column{"value", &GBuilding::value},
        Column{"lifetime", &GBuilding::lifetime},
        Column{"base_production", &GBuilding::baseProduction},
        Column{"size_x", &GBuilding::sizeX},
        Column{"size_y", &GBuilding::sizeY},
    };
    // Members are written directly into the row as they are read. If `tier` is faulty, `_type` is
    // already set when the exception leaves, so a row whose `init` threw must not be used.
    r.columns(*this, kColumns);
}

void GBuildingType::init(RowReader& r) {
    // `columns` deduces one record type for the whole list, so an entry copied from another record
    // with its `&GOther::member` left in place fails to compile.
    static constexpr std::tuple kColumns{
        Column{"value", &GBuildingType::value},
        Column{"unique", &GBuildingType::unique},
        Column{"neighbour_bonus", &GBuildingType::neighbourBonus},
        Column{"icon", &GBuildingType::icon},
        Column{"not_building", &GBuildingType::notBuilding},
    };
    r.columns(*this, kColumns);
}

void GConfig::init(RowReader& r) {
    // Each setting listed here is required: adding a line makes every document whose rows lack
    // that attribute fail to load, so the document has to gain the attribute first or together
    // with the code.
    static constexpr std::tuple kColumns{
        Column{"ad_interstitial_period_minutes", &GConfig::adInterstitialPeriodMinutes},
        Column{"all_stations_purchase_tools_bonus", &GConfig::allStationsPurchaseToolsBonus},
        Column{"ascension_modifier", &GConfig::ascensionModifier},
        Column{"auto_save_game_minutes", &GConfig::autoSaveGameMinutes},
        Column{"dev_config_url", &GConfig::devConfigUrl},
        Column{"dev_localization_url", &GConfig::devLocalizationUrl},
        Column{"discord_url", &GConfig::discordUrl},
        Column{"google_last_version", &GConfig::googleLastVersion},
        Column{"google_min_version", &GConfig::googleMinVersion},
        Column{"hello", &GConfig::hello},
        Column{"music_by_url", &GConfig::musicByUrl},
        Column{"initial_gold", &GConfig::initialGold},
        Column{"initial_plates", &GConfig::initialPlates},
        Column{"initial_tools", &GConfig::initialTools},
        Column{"initial_weed_tools", &GConfig::initialWeedTools},
        Column{"languages", &GConfig::languages},
        Column{"latest_ascension_ship_level", &GConfig::latestAscensionShipLevel},
        Column{"money", &GConfig::money},
        Column{"neib_effect", &GConfig::neibEffect},
        Column{"obstacle_tools", &GConfig::obstacleTools},
        Column{"privacy_policy_url", &GConfig::privacyPolicyUrl},
        Column{"prod_config_url", &GConfig::prodConfigUrl},
        Column{"resume_ad_x", &GConfig::resumeAdX},
        Column{"resume_show_minutes", &GConfig::resumeShowMinutes},
        Column{"science", &GConfig::science},
        Column{"show_right_panel", &GConfig::showRightPanel},
        Column{"support_email", &GConfig::supportEmail},
        Column{"terms_of_service_url", &GConfig::termsOfServiceUrl},
        Column{"version", &GConfig::version},
        Column{"visual_level_divisor", &GConfig::visualLevelDivisor},
        Column{"wagon_levels", &GConfig::wagonLevels},
        Column{"weed_first_spawn_hours", &GConfig::weedFirstSpawnHours},
        Column{"weed_grow_hours", &GConfig::weedGrowHours},
        Column{"weed_spawn_hours", &GConfig::weedSpawnHours},
        Column{"weeds_ui_hidden", &GConfig::weedsUiHidden},
        Column{"upgrade_cost_split", &GConfig::upgradeCostSplit},
        Column{"reset_save_bonus_gold", &GConfig::resetSaveBonusGold},
        Column{"refuel_cost_mult", &GConfig::refuelCostMult},
        Column{"single_station_purchase_gold", &GConfig::singleStationPurchaseGold},
        Column{"local_notifications", &GConfig::localNotifications},
        Column{"split_test_single_level", &GConfig::splitTestSingleLevel},
    };
    r.columns(*this, kColumns);
}

// Tells whether an address names a real host and not a documentation placeholder. It reduces web
// addresses, mail addresses and bare hosts to the host alone and compares that. The form is not
// validated: a bare word counts as a host.
bool GConfig::isPublishedAddress(std::string_view address) {
    // Lower-cased because the comparisons below are exact. `host` is a view into this string, so
    // `a` has to stay alive and unchanged to the end.
    const std::string a = asciiLower(trimAscii(address));
    if (a.empty()) return false;
    // The host: after "scheme://" and any user, or after the "@" of a mail address.
    std::string_view host = a;
    // Path, query and fragment go before the search for "@", since they may contain one that does
    // not belong to the user part.
    if (const size_t slashes = host.find("://"); slashes != std::string_view::npos) {
        host = host.substr(slashes + 3);
        host = host.substr(0, host.find_first_of("/?#"));
    } else if (host.rfind("mailto:", 0) == 0) {
        // 7 is the length of "mailto:". The query is cut for the same reason as above: a copy
        // recipient in it would bring a second "@".
        host = host.substr(7);
        host = host.substr(0, host.find_first_of("?#"));
    }
    // The last "@" counts, so a user part that itself contains one is dropped whole.
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    // Only after the user part is gone, because a "user:password" pair has a colon too and cutting
    // there would leave the user name as the host. This also removes the path of an address
    // written without a scheme. The loop after it drops trailing dots, so "example.com." still
    // matches.
    host = host.substr(0, host.find_first_of(":/"));
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    // These domains are reserved for documentation.
    for (std::string_view example : {"example.com", "example.org", "example.net"}) {
        if (host == example) return false;
        // Catches subdomains. For "shop.example.com" the lengths are 16 and 11, so the character
        // checked is at index 4, the dot. A longer name that merely ends in the same letters has
        // no dot there and passes. The size test keeps the index from wrapping below zero.
        if (host.size() > example.size() && host.ends_with(example) &&
            host[host.size() - example.size() - 1] == '.')
            return false;
    }
    // Nothing may be left, as with a scheme that has no host behind it or a text of dots alone.
    return !host.empty();
}

void GCurrency::init(RowReader& r) {
    static constexpr std::tuple kColumns{
        Column{"money", &GCurrency::money},
        Column{"science", &GCurrency::science},
        Column{"energy", &GCurrency::energy},
    };
    r.columns(*this, kColumns);
}

void GGoal::init(RowReader& r) {
    // The strings are the document's attribute names and the pointers are ours: a member can be
    // renamed freely, but a changed string no longer finds its attribute.
    static constexpr std::tuple kColumns{
        Column{"level", &GGoal::level},
        Column{"type", &GGoal::type},
        Column{"count", &GGoal::count},
        Column{"value", &GGoal::value},
    };
    r.columns(*this, kColumns);
}

void GLevel::init(RowReader& r) {
    static constexpr std::tuple kColumns{
        Column{"tutorial", &GLevel::tutorial},
        Column{"ascension", &GLevel::ascension},
        Column{"rewards", &GLevel::rewards},
    };
    r.columns(*this, kColumns);
}

void GModifierType::init(RowReader& r) {
    // The compiler cannot tell when two names are swapped between members of the same type; such a
    // row would load without a fault and carry the wrong values.
    static constexpr std::tuple kColumns{
        Column{"multiply", &GModifierType::multiply},
        Column{"add", &GModifierType::add},
    };
    r.columns(*this, kColumns);
}

void GResearch::init(RowReader& r) {
    // Reads this row's own columns and nothing more. Whether the `prev` values of several rows
    // form a cycle cannot be seen from here.
    static constexpr std::tuple kColumns{
        Column{"base_cost", &GResearch::baseCost},
        Column{"currency", &GResearch::currency},
        Column{"buildings", &GResearch::buildings},
        Column{"prev", &GResearch::prev},
        Column{"ascension_level", &GResearch::ascensionLevel},
    };
    r.columns(*this, kColumns);
}

void GRewardType::init(RowReader& r) {
    // A single column is still wrapped in a tuple, the only form `columns` takes.
    static constexpr std::tuple kColumns{
        Column{"value", &GRewardType::value},
    };
    r.columns(*this, kColumns);
}

void GStation::init(RowReader& r) {
    // With two columns to a line, the reading order runs left to right and then down: `index`,
    // `opened`, `base_cost_k`, and so on.
    static constexpr std::tuple kColumns{
        Column{"index", &GStation::index},           Column{"opened", &GStation::opened},
        Column{"base_cost_k", &GStation::baseCostK}, Column{"fixed_cost", &GStation::fixedCost},
        Column{"gold_price", &GStation::goldPrice},  Column{"only_gold", &GStation::onlyGold},
    };
    r.columns(*this, kColumns);
}

void GStationCost::init(RowReader& r) {
    static constexpr std::tuple kColumns{
        Column{"cost", &GStationCost::cost},
        Column{"level0_cost", &GStationCost::level0Cost},
    };
    r.columns(*this, kColumns);
}

void GStore::init(RowReader& r) {
    // Names are matched exactly as spelled here, `duration_minuts` included, so a spelling can
    // change only together with the documents.
    static constexpr std::tuple kColumns{
        Column{"inapp", &GStore::inapp},
        Column{"priority", &GStore::priority},
        Column{"remove_ads", &GStore::removeAds},
        Column{"type", &GStore::type},
        Column{"gold_price", &GStore::goldPrice},
        Column{"flags", &GStore::flags},
        Column{"value", &GStore::value},
        Column{"value_str", &GStore::valueStr},
        Column{"duration_minuts", &GStore::durationMinuts},
        Column{"seller", &GStore::seller},
        Column{"icon", &GStore::icon},
    };
    r.columns(*this, kColumns);
}

void GTutorial::init(RowReader& r) {
    // A step that has no use for a column such as `param` or `value2` must still carry the
    // attribute; left empty it reads as zero or empty text, left out it fails the load.
    static constexpr std::tuple kColumns{
        Column{"thread_id", &GTutorial::threadId},
        Column{"mode", &GTutorial::mode},
        Column{"target", &GTutorial::target},
        Column{"hole_radius", &GTutorial::holeRadius},
        Column{"dialog_pos", &GTutorial::dialogPos},
        Column{"text", &GTutorial::text},
        Column{"text_en", &GTutorial::textEn},
        Column{"image", &GTutorial::image},
        Column{"thread_id_next", &GTutorial::threadIdNext},
        Column{"delay", &GTutorial::delay},
        Column{"param", &GTutorial::param},
        Column{"value1", &GTutorial::value1},
        Column{"value2", &GTutorial::value2},
    };
    r.columns(*this, kColumns);
}

void GUpgrade::init(RowReader& r) {
    // Read in pairs along each line, so `buildings` and `_type` come before the modifiers, and a
    // fault in them is the one reported.
    static constexpr std::tuple kColumns{
        Column{"buildings", &GUpgrade::buildings},        Column{"_type", &GUpgrade::_type},
        Column{"modifier_mult", &GUpgrade::modifierMult}, Column{"modifier_add", &GUpgrade::modifierAdd},
        Column{"base_cost", &GUpgrade::baseCost},         Column{"cost_modifier", &GUpgrade::costModifier},
        Column{"max_level", &GUpgrade::maxLevel},
    };
    r.columns(*this, kColumns);
}

void GUpgradeType::init(RowReader& r) {
    static constexpr std::tuple kColumns{
        Column{"value", &GUpgradeType::value},
    };
    r.columns(*this, kColumns);
}

}  // namespace vh
