#pragma once
// Widget names other code relies on. The tutorial rows of the design data target widgets by path,
// the camera reads the places of a few bar buttons, and tests tap widgets by path, so these names
// are an interface: a window that builds one of these widgets names it from here, and a test
// checks that every widget path the design data's tutorial names is listed below.
#include <array>
#include <string_view>

namespace vh::ui_names {

// Windows and bars (the first segment of a path).
inline constexpr std::string_view kSharedBottomUI = "SharedBottomUI";
inline constexpr std::string_view kBuildingInfo = "buildingInfo";
inline constexpr std::string_view kMapExtendWindow = "MapExtendWindow";
inline constexpr std::string_view kBuyStationWindow = "BuyStationWindow";
inline constexpr std::string_view kObstaclesPopupWindow = "ObstaclesPopupWindow";
inline constexpr std::string_view kTasks = "Tasks";

// Buttons in them.
inline constexpr std::string_view kButtonBuild = "ButtonBuild";
inline constexpr std::string_view kButtonErase = "ButtonErase";
inline constexpr std::string_view kButtonUpgrade1 = "ButtonUpgrade1";
inline constexpr std::string_view kButtonResearch = "ButtonResearch";
inline constexpr std::string_view kButtonOk = "ButtonOk";
inline constexpr std::string_view kCreditsButton = "CreditsButton";
inline constexpr std::string_view kButtonUseTools = "ButtonUseTools";
inline constexpr std::string_view kButtonClose = "ButtonClose";
inline constexpr std::string_view kButtonInfo = "ButtonInfo";

// Whole paths, as the tutorial names them.
inline constexpr std::string_view kBottomBuild = "SharedBottomUI/ButtonBuild";
inline constexpr std::string_view kBottomErase = "SharedBottomUI/ButtonErase";
inline constexpr std::string_view kInfoBuild = "buildingInfo/ButtonBuild";
inline constexpr std::string_view kInfoUpgrade1 = "buildingInfo/ButtonUpgrade1";
inline constexpr std::string_view kInfoResearch = "buildingInfo/ButtonResearch";
inline constexpr std::string_view kMapExtendOk = "MapExtendWindow/ButtonOk";
inline constexpr std::string_view kBuyStationCredits = "BuyStationWindow/CreditsButton";
inline constexpr std::string_view kObstaclesUseTools = "ObstaclesPopupWindow/ButtonUseTools";
inline constexpr std::string_view kTasksClose = "Tasks/ButtonClose";
inline constexpr std::string_view kTasksInfo = "Tasks/ButtonInfo";

inline constexpr std::array<std::string_view, 10> kPaths = {
    kBottomBuild, kBottomErase,       kInfoBuild,         kInfoUpgrade1, kInfoResearch,
    kMapExtendOk, kBuyStationCredits, kObstaclesUseTools, kTasksClose,   kTasksInfo};

// Build-panel cells are named by what they offer: the prefix and the building or group id.
inline constexpr std::string_view kBuildingCellPrefix = "building:";
inline constexpr std::string_view kGroupCellPrefix = "group:";

// Tutorial targets starting with this are map functions (cells, rocks), not widgets.
inline constexpr std::string_view kMapTargetPrefix = "!";

}  // namespace vh::ui_names
