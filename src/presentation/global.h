#pragma once
// The registry of shared visual assets that views and screens read: text looks, sprite variants
// for locked items, sprites and sprite lists, sprite atlases (as name prefixes), templates (as
// names of the engine's templates), the two collision outlines of buildings, the seven button
// looks and the music tracks.
//
// It lives on the object made from the template "GlobalObject", made on first use and gone with
// the scene (a full reload makes it again). Once the application's scene is torn down, no new one is made.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/sprite_atlas.h"
#include "presentation/assets.h"
#include "presentation/button_color.h"

namespace vh {
class Engine;
class GBuilding;
}  // namespace vh

namespace vh::presentation {

class Global : public Component {
  public:
    // The registry; made from "GlobalObject" when there is none. None after quit (with a warning).
    static Global* instance();
    // Set by the shell when the application's scene is torn down at the end of the program.
    static void setApplicationQuitting(bool quitting);

    // --- text looks and materials
    TextLook FontAsset;
    TextLook font2White;
    TextLook font2RedRed;
    SpriteVariant HSVMaterial0 = SpriteVariant::Normal;     // available
    SpriteVariant HSVMaterial1 = SpriteVariant::Greyscale;  // locked, researchable
    SpriteVariant HSVMaterial2 = SpriteVariant::Darkened;   // locked deeper
    Color ColorGold;

    // --- sprites
    SpriteAsset StoreBackGold, StoreBackSkin, StoreBackTurbo, StoreBack;
    SpriteAsset MapExtend, MapExtendSelected, BuildSprite, Build2Sprite, EraseSprite, Erase2Sprite;
    SpriteAsset CellUnlockedSprite, CellLockedSprite;
    SpriteAsset BusItemIcon1, BusItemIcon2, BusItemIcon3;
    SpriteAsset moneyIcon, scienceIcon, toWagonIcon, toEnergyBoxIcon, energyIcon, iconOre, iconWarehouse,
        timeIcon, iconWorker;

    // --- sprite lists
    std::vector<SpriteAsset> neibStarsSprites, minerGlowSprites, researchGlowSprites, batteryGlowSprites,
        robotPlatformSprites, robotPlatformFrontSprites;
    // The map's characters by type: the three sellers, then the driver.
    std::vector<SpriteAsset> npcSprites;

    // --- atlases: prefixes of sprite names
    std::string StoreIconAtlas;
    std::string BuildingIconsAtlas;

    // --- view templates
    std::string CellBuildErrorPrefab, ShipBarPrefab, WeedView, neibStarLevelPrefab, neibLevelChangedPrefab,
        constructingPrefab, constructingPrefab2x, destructingPrefab, destructingPrefab2x, IngameRewardPrefab,
        robotRefilledPrefab, CollectMoneyPrefab, BusGroupItem, ObstacleBarPrefab, CellPrefab, skinCellPrefab,
        robotPrefab, robotPlatformPrefab, researchPrefab, minerUnitPrefab, minerBuildingPrefab,
        batterbyBuildingPrefab, workerUnitPrefab, officeShipFlyingView, factoryBuildingPrefab,
        forestObstaclePrefab, buildingMarkerPrefab, conveyorPrefab, buildingStatusZzzPrefab,
        buildingStatusSparksPrefab, buildingStatusLightningPrefab, buildingStatusSmokePrefab,
        buildingStatusExclPrefab;
    // --- clip templates
    std::string NoFuelPrefab, CellConstructingPrefab, CellUnlockingPrefab;
    // --- the map's characters, as the level templates name them
    std::string npcSellerPrefab, npcDriverPrefab;

    // --- outlines of building colliders (inactive children of the registry's object)
    ObjectHandle collider1;  // buildings one cell wide
    ObjectHandle collider2;  // wider buildings

    // --- button looks
    ButtonColor ButtonRed, ButtonGreen, ButtonPurple, ButtonSuperGreen, ButtonGray, ButtonYellow, ButtonBlue;

    // --- music tracks in playing order
    std::vector<std::string> music;

    // The look of a kind; an unknown value logs "unknown type <name>" and gives none.
    const ButtonColor* getButtonColorByType(ButtonColorType type) const;
    // The build panel's icon of a building at an upgrade level, from BuildingIconsAtlas.
    const Sprite* getBuildingIcon(const GBuilding& building, int upgrade) const;
    // The same icon's name and size without rasterising it (for an image, which rasterises at its
    // canvas's density when drawn); empty for a building without a type.
    SpriteAsset buildingIconAsset(const GBuilding& building, int upgrade) const;
    // "{t}" becomes the tier and "{up}" the upgrade, in any letter case, each number in at least
    // two digits.
    static std::string formatTierUpgradeName(std::string_view pattern, int tier, int upgrade);
    // Digits of the main font take one width from now on, so changing numbers do not jitter.
    void fixFont();

    // A sprite entry from the engine's atlas.
    const Sprite* sprite(const SpriteAsset& asset) const;

    // Every sprite entry (lists by element) and every template entry, by field name, for content
    // checks.
    std::vector<std::pair<std::string, const SpriteAsset*>> spriteEntries() const;
    std::vector<std::pair<std::string, const std::string*>> templateEntries() const;

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    friend void registerGlobalObject(Engine& engine);
    SpriteAtlas* atlas_ = nullptr;
};

// The template "GlobalObject": the registry's object with its outlines, every entry filled.
void registerGlobalObject(Engine& engine);

}  // namespace vh::presentation
