#include "data/records.h"

#include "data/loader.h"

namespace vh {

std::string_view buildingTypeName(BuildingType t) {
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

void GBuilding::init(RowReader& r) {
    _type = r.ref<GBuildingType>("_type");
    tier = r.i32("tier");
    baseWarehouse = r.text("base_warehouse");
    baseCost = r.text("base_cost");
    value = r.f32("value");
    lifetime = r.f32("lifetime");
    baseProduction = r.text("base_production");
    sizeX = r.i32("size_x");
    sizeY = r.i32("size_y");
}

void GBuildingType::init(RowReader& r) {
    value = r.i32("value");
    unique = r.flag("unique");
    neighbourBonus = r.flag("neighbour_bonus");
    icon = r.text("icon");
    notBuilding = r.flag("not_building");
}

void GConfig::init(RowReader& r) {
    adInterstitialPeriodMinutes = r.f32("ad_interstitial_period_minutes");
    allStationsPurchaseToolsBonus = r.i32("all_stations_purchase_tools_bonus");
    ascensionModifier = r.f32("ascension_modifier");
    autoSaveGameMinutes = r.i32("auto_save_game_minutes");
    devConfigUrl = r.text("dev_config_url");
    devLocalizationUrl = r.text("dev_localization_url");
    discordUrl = r.text("discord_url");
    googleLastVersion = r.text("google_last_version");
    googleMinVersion = r.text("google_min_version");
    hello = r.text("hello");
    initialGold = r.i32("initial_gold");
    initialPlates = r.i32("initial_plates");
    initialTools = r.i32("initial_tools");
    initialWeedTools = r.i32("initial_weed_tools");
    languages = r.textList("languages");
    latestAscensionShipLevel = r.i32("latest_ascension_ship_level");
    money = r.i32("money");
    neibEffect = r.f32("neib_effect");
    obstacleTools = r.i32("obstacle_tools");
    privacyPolicyUrl = r.text("privacy_policy_url");
    prodConfigUrl = r.text("prod_config_url");
    resumeAdX = r.f32("resume_ad_x");
    resumeShowMinutes = r.i32("resume_show_minutes");
    science = r.i32("science");
    showRightPanel = r.flag("show_right_panel");
    supportEmail = r.text("support_email");
    termsOfServiceUrl = r.text("terms_of_service_url");
    version = r.text("version");
    visualLevelDivisor = r.i32("visual_level_divisor");
    wagonLevels = r.intList("wagon_levels");
    weedFirstSpawnHours = r.f32("weed_first_spawn_hours");
    weedGrowHours = r.f32("weed_grow_hours");
    weedSpawnHours = r.f32("weed_spawn_hours");
    weedsUiHidden = r.flag("weeds_ui_hidden");
    upgradeCostSplit = r.i32("upgrade_cost_split");
    resetSaveBonusGold = r.i32("reset_save_bonus_gold");
    refuelCostMult = r.f32("refuel_cost_mult");
    singleStationPurchaseGold = r.flag("single_station_purchase_gold");
    localNotifications = r.flag("local_notifications");
    splitTestSingleLevel = r.flag("split_test_single_level");
}

void GCurrency::init(RowReader& r) {
    money = r.flag("money");
    science = r.flag("science");
    energy = r.flag("energy");
}

void GGoal::init(RowReader& r) {
    level = r.ref<GLevel>("level");
    type = r.text("type");
    count = r.text("count");
    value = r.text("value");
}

void GLevel::init(RowReader& r) {
    tutorial = r.flag("tutorial");
    ascension = r.i32("ascension");
    rewards = r.refList<GBuilding>("rewards");
}

void GModifierType::init(RowReader& r) {
    multiply = r.flag("multiply");
    add = r.flag("add");
}

void GResearch::init(RowReader& r) {
    baseCost = r.text("base_cost");
    currency = r.ref<GCurrency>("currency");
    buildings = r.refList<GBuilding>("buildings");
    prev = r.ref<GResearch>("prev");
    ascensionLevel = r.i32("ascension_level");
}

void GRewardType::init(RowReader& r) {
    value = r.i32("value");
}

void GStation::init(RowReader& r) {
    index = r.i32("index");
    opened = r.flag("opened");
    baseCostK = r.f32("base_cost_k");
    fixedCost = r.text("fixed_cost");
    goldPrice = r.i32("gold_price");
    onlyGold = r.flag("only_gold");
}

void GStationCost::init(RowReader& r) {
    cost = r.text("cost");
    level0Cost = r.text("level0_cost");
}

void GStore::init(RowReader& r) {
    inapp = r.text("inapp");
    priority = r.i32("priority");
    removeAds = r.flag("remove_ads");
    type = r.text("type");
    goldPrice = r.i32("gold_price");
    flags = r.text("flags");
    value = r.i32("value");
    valueStr = r.textList("value_str");
    durationMinuts = r.i32("duration_minuts");
    seller = r.i32("seller");
    icon = r.text("icon");
}

void GTutorial::init(RowReader& r) {
    threadId = r.text("thread_id");
    mode = r.text("mode");
    target = r.text("target");
    holeRadius = r.f32("hole_radius");
    dialogPos = r.text("dialog_pos");
    text = r.text("text");
    textEn = r.text("text_en");
    image = r.text("image");
    threadIdNext = r.text("thread_id_next");
    delay = r.i32("delay");
    param = r.text("param");
    value1 = r.i32("value1");
    value2 = r.f32("value2");
}

void GUpgrade::init(RowReader& r) {
    buildings = r.refList<GBuilding>("buildings");
    _type = r.ref<GUpgradeType>("_type");
    modifierMult = r.f32("modifier_mult");
    modifierAdd = r.text("modifier_add");
    baseCost = r.text("base_cost");
    costModifier = r.f32("cost_modifier");
    maxLevel = r.i32("max_level");
}

void GUpgradeType::init(RowReader& r) {
    value = r.i32("value");
}

}  // namespace vh
