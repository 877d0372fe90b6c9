#pragma once
// Every piece of packed art the code names: sprites, numbered sprite families, the prefixes that
// design data completes, the inline sprites of texts and the clips. Code names art only through
// this header: `art::sprite("Sprites/ui/panel")`, `art::textSprite("money")` and a `ClipName`
// are checked while compiling, so a name missing here does not build, and the content check
// (tools/content_check) looks for every name listed here in the packed assets. Sounds have their
// own list (sound_names.h).
#include <array>
#include <string>
#include <string_view>

namespace vh::art {

// Sprites named in full ("<name>.svg" under the packed assets).
inline constexpr std::string_view kSprites[] = {
    // map markers, cells and the building parts the templates add
    "Sprites/buildings/connector_down",
    "Sprites/buildings/connector_left",
    "Sprites/buildings/fuel_bar_back",
    "Sprites/buildings/fuel_bar_fill",
    // the tiles of an area not open yet, named by its cells round one corner (locked_areas.h)
    "Sprites/map/area_0001",
    "Sprites/map/area_0010",
    "Sprites/map/area_0011",
    "Sprites/map/area_0100",
    "Sprites/map/area_0101",
    "Sprites/map/area_0110",
    "Sprites/map/area_0111",
    "Sprites/map/area_1000",
    "Sprites/map/area_1001",
    "Sprites/map/area_1010",
    "Sprites/map/area_1011",
    "Sprites/map/area_1100",
    "Sprites/map/area_1101",
    "Sprites/map/area_1110",
    "Sprites/map/area_1111",
    "Sprites/map/area_sign",
    "Sprites/map/area_sign_ready",
    "Sprites/map/cell_locked",
    "Sprites/map/cell_unlocked",
    "Sprites/map/world",
    "Sprites/markers/build",
    "Sprites/markers/build_2x",
    "Sprites/markers/converter_full",
    "Sprites/markers/erase",
    "Sprites/markers/erase_2x",
    "Sprites/markers/error_flash",
    "Sprites/markers/extend",
    "Sprites/markers/extend_selected",
    "Sprites/obstacles/dot",
    "Sprites/status/exclamation",
    "Sprites/status/lightning",
    "Sprites/status/smoke",
    "Sprites/status/sparks",
    "Sprites/status/zzz",
    "Sprites/units/npc_driver",
    "Sprites/units/npc_seller_1",
    "Sprites/units/npc_seller_2",
    "Sprites/units/npc_seller_3",
    "Sprites/fx/spark",
    // icons
    "Sprites/completed",
    "Sprites/icons/energy",
    "Sprites/icons/gold",
    "Sprites/icons/money",
    "Sprites/icons/ore",
    "Sprites/icons/science",
    "Sprites/icons/time",
    "Sprites/icons/to_energy_box",
    "Sprites/icons/to_wagon",
    "Sprites/icons/warehouse",
    "Sprites/icons/weed",
    "Sprites/icons/worker",
    "Sprites/store/no_ads",
    "Sprites/store/store_income_ad_x",
    "Sprites/store/store_income_x",
    // windows, buttons and panels
    "Sprites/ui/ascension",
    "Sprites/ui/bus_arrow",
    "Sprites/ui/bus_cell",
    "Sprites/ui/bus_glow",
    "Sprites/ui/bus_group_header",
    "Sprites/ui/bus_info_back",
    "Sprites/ui/bus_item_1",
    "Sprites/ui/bus_item_2",
    "Sprites/ui/bus_item_3",
    "Sprites/ui/bus_level_badge",
    "Sprites/ui/bus_selected",
    "Sprites/ui/bus_scroll_hint",
    "Sprites/ui/button",
    "Sprites/ui/button_blue",
    "Sprites/ui/button_gray",
    "Sprites/ui/button_green",
    "Sprites/ui/button_purple",
    "Sprites/ui/button_red",
    "Sprites/ui/button_supergreen",
    "Sprites/ui/button_video_wait",
    "Sprites/ui/button_yellow",
    "Sprites/ui/carousel_arrow_left",
    "Sprites/ui/carousel_arrow_right",
    "Sprites/ui/carousel_dot",
    "Sprites/ui/discount_badge",
    "Sprites/ui/driver_portrait",
    "Sprites/ui/edit_panel",
    "Sprites/ui/energy_warning",
    "Sprites/ui/flag_en",
    "Sprites/ui/flag_ru",
    "Sprites/ui/house_ad",
    "Sprites/ui/icon_back",
    "Sprites/ui/level_completed_burst",
    "Sprites/ui/level_completed_ribbon",
    "Sprites/ui/menu_panel",
    "Sprites/ui/multiplier_badge",
    "Sprites/ui/music_off",
    "Sprites/ui/music_on",
    "Sprites/ui/panel",
    "Sprites/ui/popup_panel",
    "Sprites/ui/popup_pointer",
    "Sprites/ui/selection_mark",
    "Sprites/ui/sound_off",
    "Sprites/ui/sound_on",
    "Sprites/ui/splash_clip",
    "Sprites/ui/splash_logo",
    "Sprites/ui/star_off",
    "Sprites/ui/star_on",
    "Sprites/ui/station_flag",
    "Sprites/ui/store_back",
    "Sprites/ui/store_back_gold",
    "Sprites/ui/store_back_skin",
    "Sprites/ui/store_back_turbo",
    "Sprites/ui/store_frame",
    "Sprites/ui/store_highlight",
    "Sprites/ui/store_tab_back",
    "Sprites/ui/store_tab_front",
    "Sprites/ui/store_tab_unknown",
    "Sprites/ui/timer",
    "Sprites/ui/title_band",
    "Sprites/ui/upgrade_offer",
    "Sprites/ui/vibration_off",
    "Sprites/ui/vibration_on",
    "Sprites/ui/warning_red",
    "Sprites/ui/warning_yellow",
    "Sprites/ui/world_lock",
    "Sprites/ui/world_marker",
    "Sprites/ui/world_name_plate",
    "Sprites/ui/world_point_blue",
    "Sprites/ui/world_point_glow",
    "Sprites/ui/world_point_green",
    "Sprites/ui/world_point_locked",
    // the map's HUD
    "Sprites/ui/hud/ascension",
    "Sprites/ui/hud/bottom_bar",
    "Sprites/ui/hud/bottom_build",
    "Sprites/ui/hud/bottom_erase",
    "Sprites/ui/hud/bottom_map",
    "Sprites/ui/hud/bottom_menu",
    "Sprites/ui/hud/bottom_store",
    "Sprites/ui/hud/build_fade",
    "Sprites/ui/hud/coin_shower",
    "Sprites/ui/hud/completed_mark",
    "Sprites/ui/hud/counter",
    "Sprites/ui/hud/fill_energy",
    "Sprites/ui/hud/fill_sell",
    "Sprites/ui/hud/fill_track",
    "Sprites/ui/hud/gold_rain",
    "Sprites/ui/hud/info",
    "Sprites/ui/hud/overflow",
    "Sprites/ui/hud/panel_boost",
    "Sprites/ui/hud/panel_reward",
    "Sprites/ui/hud/panel_reward_science",
    "Sprites/ui/hud/panel_shop",
    "Sprites/ui/hud/panel_upgrades",
    "Sprites/ui/hud/reward_icon",
    "Sprites/ui/hud/task_frame",
    "Sprites/ui/hud/task_row",
    "Sprites/ui/hud/task_tab",
    "Sprites/ui/hud/task_tick",
    "Sprites/ui/hud/top_bar",
    "Sprites/ui/hud/tutorial_arrow",
    "Sprites/ui/hud/tutorial_dialog",
};

// Sprites named by a prefix and a number from first to last ("neib_stars_3",
// "robot_platform_07").
struct Numbered {
    std::string_view prefix;
    int first = 1;
    int last = 1;
    bool twoDigits = false;

    // The member of number n (n is not checked: callers clamp it into the range).
    std::string name(int n) const {
        std::string digits = std::to_string(n);
        if (twoDigits && digits.size() < 2) digits.insert(0, "0");
        return std::string(prefix) + digits;
    }
};

inline constexpr Numbered kNeibStars{"Sprites/buildings/neib_stars_", 1, 4};
inline constexpr Numbered kMinerGlows{"Sprites/buildings/miner_glow_", 1, 4};
inline constexpr Numbered kResearchGlows{"Sprites/buildings/research_glow_", 1, 4};
inline constexpr Numbered kBatteryGlows{"Sprites/buildings/battery_glow_", 1, 4};
inline constexpr Numbered kRobotPlatforms{"Sprites/buildings/robot_platform_", 1, 14, true};
inline constexpr Numbered kRobotPlatformFronts{"Sprites/buildings/robot_platform_front_", 1, 14, true};
// the miner's roof cap, by tier
inline constexpr Numbered kMinerAccents{"Sprites/buildings/miner_accent_", 1, 6, true};
// the dark back of a rock's hit-point dots, by the number of dots
inline constexpr Numbered kObstacleBarBacks{"Sprites/obstacles/bar_back_", 1, 6};

inline constexpr std::array<const Numbered*, 8> kNumbered = {
    &kNeibStars,      &kMinerGlows,          &kResearchGlows, &kBatteryGlows,
    &kRobotPlatforms, &kRobotPlatformFronts, &kMinerAccents,  &kObstacleBarBacks,
};

// Prefixes that design data completes; the content check completes each from the same rows.
inline constexpr std::string_view kStoreIcons = "Sprites/store/";              // + a store row's icon
inline constexpr std::string_view kSkinPreviews = "Sprites/store/preview_";    // + a skin
inline constexpr std::string_view kBuildingIcons = "Sprites/building_icons/";  // + a kind's icon pattern
inline constexpr std::string_view kSkins = "Sprites/skins/";                   // + a skin + "/" + a tile
inline constexpr std::string_view kStoreTabIcons = "Sprites/ui/store_tab_";    // + a seller's tab
inline constexpr std::string_view kTutorialPictures = "Tutorial/";             // + a tutorial row's image
// A building icon's stages: its neighbour count (0 to 4) plus one.
inline constexpr int kBuildingIconStages = 5;

// The ground tiles of a skin by index: the four corner flags (upper left, upper right, lower
// left, lower right) as a binary number, and "center" at 0 (no corner has all flags clear). The
// two diagonal cases are drawn as two tiles each and have no art of their own.
inline constexpr std::array<std::string_view, 16> kSkinTiles = {
    "center", "0001", "0010", "0011", "0100", "0101", "",     "0111",
    "1000",   "",     "1010", "1011", "1100", "1101", "1110", "1111"};

// Sprites put into texts ("<sprite name=...>"), named relative to "Sprites/". Texts of the
// localisation table name theirs as "[name]"; the content check reads those from the table.
inline constexpr std::string_view kTextSpritePrefix = "Sprites/";
inline constexpr std::string_view kTextSprites[] = {"ad",    "completed", "crystals", "gold", "money",
                                                    "plate", "saw",       "science",  "tool", "worker"};

// Large icons of the local notifications, named relative to "Sprites/" as well.
inline constexpr std::string_view kNotificationIcons[] = {"notification_miner", "notifications_miner",
                                                          "notifications_research"};

// Clips ("Clips/<name>").
inline constexpr std::string_view kClips[] = {
    "buildings/battery",
    "buildings/engineers",
    "buildings/factory",
    "buildings/miner",
    "buildings/office",
    "buildings/refiller",
    "buildings/refiller_gate",
    "buildings/research",
    "fx/collect_money",
    "fx/constructing",
    "fx/constructing_2x",
    "fx/destructing",
    "fx/destructing_2x",
    "fx/neib_level_changed",
    "fx/ship_dust",
    "map/cell_constructing",
    "map/cell_unlocking",
    "map/obstacle",
    "map/weed",
    "status/no_fuel",
    "train/locomotive",
    "train/wagon",
    "units/miner",
    "units/office_ship",
    "units/office_ship_crystals",
    "units/refiller_drone",
    "units/robot",
    "units/worker",
    "views/conveyor",
};

namespace detail {

template <size_t N>
consteval bool listed(const std::string_view (&list)[N], std::string_view name) {
    for (std::string_view s : list)
        if (s == name) return true;
    return false;
}

consteval bool inFamily(const Numbered& f, std::string_view name) {
    if (name.size() <= f.prefix.size() || name.substr(0, f.prefix.size()) != f.prefix) return false;
    const std::string_view digits = name.substr(f.prefix.size());
    if (f.twoDigits && digits.size() < 2) return false;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n >= f.first && n <= f.last;
}

// Reaching the throw while compiling fails the build: the name is not listed here.
consteval void require(bool registered) {
    if (!registered) throw "art name not registered in presentation/art_names.h";
}

}  // namespace detail

// A sprite of kSprites or a member of a numbered family, checked while compiling.
consteval const char* sprite(const char* name) {
    bool found = detail::listed(kSprites, name);
    for (const Numbered* f : kNumbered) found = found || detail::inFamily(*f, name);
    detail::require(found);
    return name;
}

// An inline sprite of kTextSprites, checked while compiling.
consteval const char* textSprite(const char* name) {
    detail::require(detail::listed(kTextSprites, name));
    return name;
}

// A notification icon of kNotificationIcons, checked while compiling.
consteval const char* notificationIcon(const char* name) {
    detail::require(detail::listed(kNotificationIcons, name));
    return name;
}

// A clip of kClips; made only from a listed name while compiling.
class ClipName {
  public:
    // Implicit, so that a listed name passes as it is written: addClip(engine, o, "fx/ship_dust").
    consteval ClipName(const char* name) : name_(name) { detail::require(detail::listed(kClips, name_)); }
    std::string_view view() const { return name_; }
    std::string str() const { return std::string(name_); }

  private:
    std::string_view name_;
};

}  // namespace vh::art
