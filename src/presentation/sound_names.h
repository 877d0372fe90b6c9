#pragma once
// Every sound the game plays by name, and the music tracks in playing order. Each is a clip under
// "Sounds/" in the packed content (assets/Sounds, made by tools/sounds/make_sounds.sh); a test
// loads every one of them.
#include <array>
#include <string_view>

namespace vh::presentation::sounds {

// Interface
inline constexpr std::string_view kTab = "tab";  // every shared button's click
inline constexpr std::string_view kQuitButton = "quit_button";
inline constexpr std::string_view kTabBuilding = "tab_building";
inline constexpr std::string_view kNotMoney = "not_money";
inline constexpr std::string_view kResearchButton = "research_button";
inline constexpr std::string_view kUpgradeButton = "upgrade_button";
// Money and building
inline constexpr std::array<std::string_view, 4> kCoinsMini = {"coins_mini_1", "coins_mini_2", "coins_mini_3",
                                                               "coins_mini_4"};
inline constexpr std::string_view kCoinsMax = "coins_max";
inline constexpr std::string_view kPurchase = "purchase";
inline constexpr std::string_view kBlockDeletion = "block_deletion";
inline constexpr std::string_view kBuildingConstruction = "building_construction";
inline constexpr std::string_view kDrawingMode = "drawing_mode";
// Destruction
inline constexpr std::string_view kDestroyRock = "destroy_rock2";
inline constexpr std::string_view kBuildingAnimation = "building_animation";
inline constexpr std::string_view kDestroyBuilding = "destroy_building";
inline constexpr std::string_view kPlantMiniDestroy = "plant_mini_dest";
inline constexpr std::string_view kPlantDestroy = "plant_dest";
// Crystals, robots and transport
inline constexpr std::string_view kGetCrystals = "get_crystals";
inline constexpr std::string_view kRefuelRobot = "refuel_robot";
inline constexpr std::string_view kLoadingCrystals = "loading_crystals";
inline constexpr std::string_view kBoardingTransport = "boarding_transport";
inline constexpr std::string_view kUnloadingRobots = "unloading_robots";
inline constexpr std::array<std::string_view, 4> kClatterStone = {"clatter_stone_01", "clatter_stone_02",
                                                                  "clatter_stone_03", "clatter_stone_04"};

inline constexpr std::array<std::string_view, 29> kEffects = {kTab,
                                                              kQuitButton,
                                                              kTabBuilding,
                                                              kNotMoney,
                                                              kResearchButton,
                                                              kUpgradeButton,
                                                              kCoinsMini[0],
                                                              kCoinsMini[1],
                                                              kCoinsMini[2],
                                                              kCoinsMini[3],
                                                              kCoinsMax,
                                                              kPurchase,
                                                              kBlockDeletion,
                                                              kBuildingConstruction,
                                                              kDrawingMode,
                                                              kDestroyRock,
                                                              kBuildingAnimation,
                                                              kDestroyBuilding,
                                                              kPlantMiniDestroy,
                                                              kPlantDestroy,
                                                              kGetCrystals,
                                                              kRefuelRobot,
                                                              kLoadingCrystals,
                                                              kBoardingTransport,
                                                              kUnloadingRobots,
                                                              kClatterStone[0],
                                                              kClatterStone[1],
                                                              kClatterStone[2],
                                                              kClatterStone[3]};

// The music, in playing order (the playlist repeats it).
inline constexpr std::array<std::string_view, 1> kMusicTracks = {"music_colony"};

namespace detail {
consteval bool listed(std::string_view name) {
    for (std::string_view s : kEffects)
        if (s == name) return true;
    for (std::string_view s : kMusicTracks)
        if (s == name) return true;
    return false;
}
// Reaching the throw while compiling fails the build: the sound is not listed here.
consteval void require(bool registered) {
    if (!registered) throw "sound not registered in presentation/sound_names.h";
}
}  // namespace detail

// A sound the code plays: a name of the lists above, checked while compiling, so that screens
// name their sounds through this list and the content check finds every one of them.
class Name {
  public:
    // Implicit, so that a listed name passes as it is written: play("tab") or play(kTab).
    consteval Name(const char* name) : name_(name) { detail::require(detail::listed(name_)); }
    consteval Name(std::string_view name) : name_(name) { detail::require(detail::listed(name_)); }
    constexpr std::string_view view() const { return name_; }

  private:
    std::string_view name_;
};

}  // namespace vh::presentation::sounds
