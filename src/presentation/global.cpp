/*
 * Fills and hands out one shared registry of sprites, template names, button looks and building
 * outlines. registerGlobalObject stores a recipe with the engine's templates; Global::instance()
 * runs it when it finds no live registry, and g_instance remembers the result. Registration and a
 * current ViewServices must therefore come before the first instance() call. Sprite entries are
 * just a name and a pixel size until sprite() loads them through the atlas.
 */
#include "presentation/global.h"

#include <cctype>
#include <cstdlib>

#include "data/records.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/style.h"
#include "presentation/view_services.h"

namespace vh::presentation {

namespace {

// Set by both onCreate and instance(), and cleared by onDestroy. It can still lead to a registry
// whose object is being destroyed, so instance() tests for that too.
Handle<Global> g_instance;
// Lives outside the registry so that it outlasts it. instance() looks at it first, so while it is
// true no registry is handed out, even if one still exists.
bool g_quitting = false;

// Takes its size in map units and converts it to pixels. The defaults cover one cell, so most
// calls pass just a name.
SpriteAsset mapSprite(std::string name, float unitsX = style::kCellWidth, float unitsY = style::kCellHeight) {
    return {std::move(name), style::mapPixels(unitsX), style::mapPixels(unitsY)};
}
// The size here is already in pixels, unlike mapSprite's.
SpriteAsset uiSprite(std::string name, int w, int h) {
    return {std::move(name), w, h};
}
SpriteAsset icon(std::string name) {
    return uiSprite(std::move(name), style::kIconPixels, style::kIconPixels);
}
// Both ends of the family are included, and list indices start at 0 whatever the family's first
// number is: a family running from 1 to 4 gives four sprites, with number 1 at index 0 and number
// 4 at index 3. A last number below the first gives an empty list.
std::vector<SpriteAsset> numbered(const art::Numbered& family, float unitsX, float unitsY) {
    std::vector<SpriteAsset> out;
    for (int i = family.first; i <= family.last; ++i)
        out.push_back(mapSprite(family.name(i), unitsX, unitsY));
    return out;
}

// Colours of the style sheet's palette.
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kInk{42, 36, 56, 255};
constexpr Color kRed{232, 82, 74, 255};
constexpr Color kGold{255, 200, 72, 255};

// Entries are plain public fields set one by one, so a new sprite or template field needs a line
// here and another in spriteEntries() or templateEntries() to be seen by their callers.
void fill(Global& g) {
    g.FontAsset = {kWhite, false};
    g.font2White = {kWhite, false};
    g.font2RedRed = {kRed, false};
    g.ColorGold = kGold;

    g.StoreBackGold = uiSprite(art::sprite("Sprites/ui/store_back_gold"), 300, 300);
    g.StoreBackSkin = uiSprite(art::sprite("Sprites/ui/store_back_skin"), 300, 300);
    g.StoreBackTurbo = uiSprite(art::sprite("Sprites/ui/store_back_turbo"), 300, 300);
    g.StoreBack = uiSprite(art::sprite("Sprites/ui/store_back"), 300, 300);
    g.MapExtend = mapSprite(art::sprite("Sprites/markers/extend"));
    g.MapExtendSelected = mapSprite(art::sprite("Sprites/markers/extend_selected"));
    g.BuildSprite = mapSprite(art::sprite("Sprites/markers/build"));
    // Two cells wide but one cell high: the height keeps its default.
    g.Build2Sprite = mapSprite(art::sprite("Sprites/markers/build_2x"), 2 * style::kCellWidth);
    g.EraseSprite = mapSprite(art::sprite("Sprites/markers/erase"));
    g.Erase2Sprite = mapSprite(art::sprite("Sprites/markers/erase_2x"), 2 * style::kCellWidth);
    g.CellUnlockedSprite = mapSprite(art::sprite("Sprites/map/cell_unlocked"));
    g.CellLockedSprite = mapSprite(art::sprite("Sprites/map/cell_locked"));
    g.BusItemIcon1 = icon(art::sprite("Sprites/ui/bus_item_1"));
    g.BusItemIcon2 = icon(art::sprite("Sprites/ui/bus_item_2"));
    g.BusItemIcon3 = icon(art::sprite("Sprites/ui/bus_item_3"));
    g.moneyIcon = icon(art::sprite("Sprites/icons/money"));
    g.scienceIcon = icon(art::sprite("Sprites/icons/science"));
    g.toWagonIcon = icon(art::sprite("Sprites/icons/to_wagon"));
    g.toEnergyBoxIcon = icon(art::sprite("Sprites/icons/to_energy_box"));
    g.energyIcon = icon(art::sprite("Sprites/icons/energy"));
    g.iconOre = icon(art::sprite("Sprites/icons/ore"));
    g.iconWarehouse = icon(art::sprite("Sprites/icons/warehouse"));
    g.timeIcon = icon(art::sprite("Sprites/icons/time"));
    g.iconWorker = icon(art::sprite("Sprites/icons/worker"));

    // One per neighbour count (1 to 4) and one per ship tier (1 to 14).
    // Platforms are drawn on the canvas of every building body, 1.25 x 1.75 units.
    g.neibStarsSprites = numbered(art::kNeibStars, 0.5f, 0.5f);
    g.minerGlowSprites = numbered(art::kMinerGlows, 1, 1);
    g.researchGlowSprites = numbered(art::kResearchGlows, 1, 1);
    g.batteryGlowSprites = numbered(art::kBatteryGlows, 1, 1);
    g.robotPlatformSprites = numbered(art::kRobotPlatforms, 1.25f, 1.75f);
    g.robotPlatformFrontSprites = numbered(art::kRobotPlatformFronts, 1.25f, 1.75f);
    // The order is part of the data, since npcSprites is indexed by character type: the sellers
    // take 0 to 2 and the driver takes 3.
    for (const char* name :
         {art::sprite("Sprites/units/npc_seller_1"), art::sprite("Sprites/units/npc_seller_2"),
          art::sprite("Sprites/units/npc_seller_3"), art::sprite("Sprites/units/npc_driver")})
        g.npcSprites.push_back(mapSprite(name, style::kNpcWidth, style::kNpcHeight));

    // These are prefixes, not sprite names. buildingIconAsset() appends the icon name to its
    // prefix without adding a separator, so the prefix has to bring its own if one is needed.
    g.StoreIconAtlas = art::kStoreIcons;
    g.BuildingIconsAtlas = art::kBuildingIcons;

    // The names below must match those given to the engine's templates. Nothing is looked up here,
    // so a misspelt name goes unnoticed until the template is instantiated or checked through
    // templateEntries().
    g.CellBuildErrorPrefab = "fx/cell_build_error";
    g.ShipBarPrefab = "views/ship_bar";
    g.WeedView = "views/weed";
    g.neibStarLevelPrefab = "views/neib_star_level";
    g.neibLevelChangedPrefab = "fx/neib_level_changed";
    g.constructingPrefab = "fx/constructing";
    g.constructingPrefab2x = "fx/constructing_2x";
    g.destructingPrefab = "fx/destructing";
    g.destructingPrefab2x = "fx/destructing_2x";
    g.IngameRewardPrefab = "fx/ingame_reward";
    g.robotRefilledPrefab = "fx/robot_refilled";
    g.CollectMoneyPrefab = "fx/collect_money";
    g.BusGroupItem = "ui/bus_group_item";
    g.ObstacleBarPrefab = "views/obstacle_bar";
    g.CellPrefab = "map/cell";
    g.skinCellPrefab = "map/skin_cell";
    g.robotPrefab = "units/robot";
    g.robotPlatformPrefab = "buildings/robot_platform";
    g.researchPrefab = "buildings/research";
    g.minerUnitPrefab = "units/miner";
    g.minerBuildingPrefab = "buildings/miner";
    g.batterbyBuildingPrefab = "buildings/battery";
    g.workerUnitPrefab = "units/worker";
    g.officeShipFlyingView = "units/office_ship";
    g.factoryBuildingPrefab = "buildings/factory";
    g.forestObstaclePrefab = "views/forest_obstacle";
    g.buildingMarkerPrefab = "map/building_marker";
    g.conveyorPrefab = "views/conveyor";
    g.buildingStatusZzzPrefab = "status/zzz";
    g.buildingStatusSparksPrefab = "status/sparks";
    g.buildingStatusLightningPrefab = "status/lightning";
    g.buildingStatusSmokePrefab = "status/smoke";
    g.buildingStatusExclPrefab = "status/exclamation";
    g.NoFuelPrefab = "status/no_fuel";
    g.CellConstructingPrefab = "map/cell_constructing";
    g.CellUnlockingPrefab = "map/cell_unlocking";
    g.npcSellerPrefab = "npc/seller";
    g.npcDriverPrefab = "npc/driver";

    const int bx = style::kButtonPixelsX, by = style::kButtonPixelsY;
    g.ButtonRed = {{kWhite}, uiSprite(art::sprite("Sprites/ui/button_red"), bx, by)};
    g.ButtonGreen = {{kWhite}, uiSprite(art::sprite("Sprites/ui/button_green"), bx, by)};
    g.ButtonPurple = {{kWhite}, uiSprite(art::sprite("Sprites/ui/button_purple"), bx, by)};
    g.ButtonSuperGreen = {{kWhite}, uiSprite(art::sprite("Sprites/ui/button_supergreen"), bx, by)};
    g.ButtonGray = {{{238, 240, 244, 255}}, uiSprite(art::sprite("Sprites/ui/button_gray"), bx, by)};
    g.ButtonYellow = {{kInk}, uiSprite(art::sprite("Sprites/ui/button_yellow"), bx, by)};
    g.ButtonBlue = {{kWhite}, uiSprite(art::sprite("Sprites/ui/button_blue"), bx, by)};
}

// Outlines in the building's own units: the footprint of one cell, or of two side by side
// around their middle, a little inside the cell edges so neighbours never overlap.
std::vector<Vec2> outline(float cells) {
    // The inset comes off each half, so an outline is 0.12 narrower than its cells in total,
    // whether it spans one or two. The width grows with the cell count while the height stays that
    // of one cell.
    const float hw = cells * style::kCellWidth * 0.5f - 0.06f;
    const float hh = style::kCellHeight * 0.5f - 0.08f;
    const float bevel = 0.18f;
    // Eight points, counter-clockwise with y up, starting at the left end of the bottom edge. Each
    // corner is cut by the bevel along both axes, which needs both half sizes to be larger than
    // the bevel, or the edges would cross.
    return {{-hw + bevel, -hh}, {hw - bevel, -hh}, {hw, -hh + bevel}, {hw, hh - bevel},
            {hw - bevel, hh},   {-hw + bevel, hh}, {-hw, hh - bevel}, {-hw, -hh + bevel}};
}

// Pads the digits before the sign goes on, so 7 gives "07", -3 gives "-03" and 120 stays "120".
std::string twoDigitsAtLeast(int n) {
    std::string digits = std::to_string(std::abs(n));
    if (digits.size() < 2) digits = "0" + digits;
    return n < 0 ? "-" + digits : digits;
}

// Just the text is lowered, so the tag must be passed in lower case. The position must not lie
// beyond the end of the text, because the unsigned subtraction would wrap to a huge length;
// formatTierUpgradeName's loop condition ensures that.
bool startsWithTag(std::string_view text, size_t at, std::string_view tag) {
    if (text.size() - at < tag.size()) return false;
    for (size_t i = 0; i < tag.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and char may be signed, so
        // bytes above 127 need the cast.
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != tag[i]) return false;
    }
    return true;
}

}  // namespace

// A plain switch: passing false lets instance() make registries again.
void Global::setApplicationQuitting(bool quitting) {
    g_quitting = quitting;
}

// Callers have to handle null. It comes back after quitting, when no ViewServices is current, when
// the template cannot be instantiated and when the object made from it carries no Global.
Global* Global::instance() {
    if (g_quitting) {
        Log::warning(
            "[Singleton] Instance Global already destroyed on application quit.Won't create again - "
            "returning "
            "null.");
        return nullptr;
    }
    // A registry whose object is already being destroyed counts as gone. A call in the middle of a
    // teardown then makes a replacement instead of returning one that is about to vanish.
    if (Global* g = g_instance.get(); g && !g->gameObject().destroying()) return g;
    ViewServices* services = ViewServices::current();
    if (!services) return nullptr;
    Engine& engine = services->engine();
    GameObject* object = engine.templates().instantiate(engine.scene(), "GlobalObject");
    if (!object) return nullptr;
    object->setName("GlobalObject");
    Global* g = object->getComponent<Global>();
    if (!g) {
        Log::error("template GlobalObject has no registry");
        // Without this, each failed call would leave one more useless object in the scene.
        engine.scene().destroy(object);
        return nullptr;
    }
    g_instance = g;  // also when its onCreate waits for an outer template to be finished
    return g;
}

void Global::onCreate() {
    g_instance = this;
    // The recipe in registerGlobalObject assigns both handles after adding this component, so the
    // outlines are switched off here only if onCreate runs once the recipe is done. With empty
    // handles these lines do nothing.
    if (GameObject* o = collider1.get()) o->setActive(false);
    if (GameObject* o = collider2.get()) o->setActive(false);
}

void Global::onDestroy() {
    Log::info("Global destroyed");
    // The old registry may be destroyed after instance() has already stored a replacement.
    // Comparing first keeps the old one from clearing the handle to the new one.
    if (g_instance.get() == this) g_instance = {};
}

// The result points into this registry's own fields, so it must not be kept beyond the registry's
// life.
const ButtonColor* Global::getButtonColorByType(ButtonColorType type) const {
    switch (type) {
        case ButtonColorType::Red:
            return &ButtonRed;
        case ButtonColorType::Green:
            return &ButtonGreen;
        case ButtonColorType::Purple:
            return &ButtonPurple;
        case ButtonColorType::SuperGreen:
            return &ButtonSuperGreen;
        case ButtonColorType::Gray:
            return &ButtonGray;
        case ButtonColorType::Yellow:
            return &ButtonYellow;
        case ButtonColorType::Blue:
            return &ButtonBlue;
    }
    // Reached by a value outside the listed kinds, such as an integer cast to the enum. With no
    // default case in the switch, compilers that warn about unhandled enumerators can point out a
    // newly added kind.
    Log::error("unknown type " + buttonColorTypeName(type));
    return nullptr;
}

const Sprite* Global::getBuildingIcon(const GBuilding& building, int upgrade) const {
    const SpriteAsset asset = buildingIconAsset(building, upgrade);
    // Null has two causes: a building without a type, which gives an empty asset, and a registry
    // without an atlas, which sprite() reports.
    return asset.empty() ? nullptr : sprite(asset);
}

SpriteAsset Global::buildingIconAsset(const GBuilding& building, int upgrade) const {
    if (!building._type) {
        Log::errorF("building without a type: {0}", building.id);
        return {};
    }
    // With tier 3, upgrade 1 and the icon pattern "hut_{t}_{up}", the name is the prefix followed
    // by "hut_03_01".
    return {BuildingIconsAtlas + formatTierUpgradeName(building._type->icon, building.tier, upgrade),
            style::kBuildingIconPixels, style::kBuildingIconPixels};
}

// Goes through the pattern once from left to right, so inserted numbers are not scanned again.
// Text that matches neither tag, such as "{x}" or a lone brace, is copied one character at a time.
// For example, "a{T}b{Up}" with tier 12 and upgrade 0 gives "a12b00".
std::string Global::formatTierUpgradeName(std::string_view pattern, int tier, int upgrade) {
    std::string out;
    out.reserve(pattern.size() + 4);
    for (size_t i = 0; i < pattern.size();) {
        if (startsWithTag(pattern, i, "{up}")) {
            // The index moves by the length of the tag in the pattern, not by the length of the
            // number written.
            out += twoDigitsAtLeast(upgrade);
            i += 4;
        } else if (startsWithTag(pattern, i, "{t}")) {
            out += twoDigitsAtLeast(tier);
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

// Changes this registry's look alone. A new registry gets its FontAsset from fill(), so the call
// has to be repeated after a reload.
void Global::fixFont() {
    FontAsset.fixedDigits = true;
}

const Sprite* Global::sprite(const SpriteAsset& asset) const {
    // registerGlobalObject is what sets the atlas. A Global added to an object in another way has
    // none, and its sprites come back as null with an error in the log.
    if (!atlas_) {
        Log::errorF("registry without an atlas: {0}", asset.name);
        return nullptr;
    }
    return &asset.load(*atlas_);
}

// The pointers lead into this registry, so the result must not outlive it, and adding to one of
// the sprite lists may move the elements it points to. A button contributes the sprite inside its
// look.
std::vector<std::pair<std::string, const SpriteAsset*>> Global::spriteEntries() const {
    std::vector<std::pair<std::string, const SpriteAsset*>> out = {
        {"StoreBackGold", &StoreBackGold},
        {"StoreBackSkin", &StoreBackSkin},
        {"StoreBackTurbo", &StoreBackTurbo},
        {"StoreBack", &StoreBack},
        {"MapExtend", &MapExtend},
        {"MapExtendSelected", &MapExtendSelected},
        {"BuildSprite", &BuildSprite},
        {"Build2Sprite", &Build2Sprite},
        {"EraseSprite", &EraseSprite},
        {"Erase2Sprite", &Erase2Sprite},
        {"CellUnlockedSprite", &CellUnlockedSprite},
        {"CellLockedSprite", &CellLockedSprite},
        {"BusItemIcon1", &BusItemIcon1},
        {"BusItemIcon2", &BusItemIcon2},
        {"BusItemIcon3", &BusItemIcon3},
        {"moneyIcon", &moneyIcon},
        {"scienceIcon", &scienceIcon},
        {"toWagonIcon", &toWagonIcon},
        {"toEnergyBoxIcon", &toEnergyBoxIcon},
        {"energyIcon", &energyIcon},
        {"iconOre", &iconOre},
        {"iconWarehouse", &iconWarehouse},
        {"timeIcon", &timeIcon},
        {"iconWorker", &iconWorker},
        {"ButtonRed", &ButtonRed.sprite},
        {"ButtonGreen", &ButtonGreen.sprite},
        {"ButtonPurple", &ButtonPurple.sprite},
        {"ButtonSuperGreen", &ButtonSuperGreen.sprite},
        {"ButtonGray", &ButtonGray.sprite},
        {"ButtonYellow", &ButtonYellow.sprite},
        {"ButtonBlue", &ButtonBlue.sprite},
    };
    const std::pair<const char*, const std::vector<SpriteAsset>*> lists[] = {
        {"neibStarsSprites", &neibStarsSprites},
        {"minerGlowSprites", &minerGlowSprites},
        {"researchGlowSprites", &researchGlowSprites},
        {"batteryGlowSprites", &batteryGlowSprites},
        {"robotPlatformSprites", &robotPlatformSprites},
        {"robotPlatformFrontSprites", &robotPlatformFrontSprites},
        {"npcSprites", &npcSprites},
    };
    for (const auto& [name, list] : lists) {
        // Elements are named by index, such as "npcSprites[3]" for the driver. The inner
        // parentheses make a std::string first; without them the expression would add two C
        // strings, which does not compile.
        for (size_t i = 0; i < list->size(); ++i)
            out.emplace_back(name + ("[" + std::to_string(i) + "]"), &(*list)[i]);
    }
    return out;
}

// Pairs each field's name with a pointer to its value, under the same lifetime rule as
// spriteEntries(). The list is kept by hand next to fill(). The two atlas prefixes are in neither
// list, as they are just parts of names.
std::vector<std::pair<std::string, const std::string*>> Global::templateEntries() const {
    return {
        {"CellBuildErrorPrefab", &CellBuildErrorPrefab},
        {"ShipBarPrefab", &ShipBarPrefab},
        {"WeedView", &WeedView},
        {"neibStarLevelPrefab", &neibStarLevelPrefab},
        {"neibLevelChangedPrefab", &neibLevelChangedPrefab},
        {"constructingPrefab", &constructingPrefab},
        {"constructingPrefab2x", &constructingPrefab2x},
        {"destructingPrefab", &destructingPrefab},
        {"destructingPrefab2x", &destructingPrefab2x},
        {"IngameRewardPrefab", &IngameRewardPrefab},
        {"robotRefilledPrefab", &robotRefilledPrefab},
        {"CollectMoneyPrefab", &CollectMoneyPrefab},
        {"BusGroupItem", &BusGroupItem},
        {"ObstacleBarPrefab", &ObstacleBarPrefab},
        {"CellPrefab", &CellPrefab},
        {"skinCellPrefab", &skinCellPrefab},
        {"robotPrefab", &robotPrefab},
        {"robotPlatformPrefab", &robotPlatformPrefab},
        {"researchPrefab", &researchPrefab},
        {"minerUnitPrefab", &minerUnitPrefab},
        {"minerBuildingPrefab", &minerBuildingPrefab},
        {"batterbyBuildingPrefab", &batterbyBuildingPrefab},
        {"workerUnitPrefab", &workerUnitPrefab},
        {"officeShipFlyingView", &officeShipFlyingView},
        {"factoryBuildingPrefab", &factoryBuildingPrefab},
        {"forestObstaclePrefab", &forestObstaclePrefab},
        {"buildingMarkerPrefab", &buildingMarkerPrefab},
        {"conveyorPrefab", &conveyorPrefab},
        {"buildingStatusZzzPrefab", &buildingStatusZzzPrefab},
        {"buildingStatusSparksPrefab", &buildingStatusSparksPrefab},
        {"buildingStatusLightningPrefab", &buildingStatusLightningPrefab},
        {"buildingStatusSmokePrefab", &buildingStatusSmokePrefab},
        {"buildingStatusExclPrefab", &buildingStatusExclPrefab},
        {"NoFuelPrefab", &NoFuelPrefab},
        {"CellConstructingPrefab", &CellConstructingPrefab},
        {"CellUnlockingPrefab", &CellUnlockingPrefab},
        {"npcSellerPrefab", &npcSellerPrefab},
        {"npcDriverPrefab", &npcDriverPrefab},
    };
}

std::string buttonColorTypeName(ButtonColorType type) {
    switch (type) {
        case ButtonColorType::Red:
            return "Red";
        case ButtonColorType::Green:
            return "Green";
        case ButtonColorType::Purple:
            return "Purple";
        case ButtonColorType::SuperGreen:
            return "SuperGreen";
        case ButtonColorType::Gray:
            return "Gray";
        case ButtonColorType::Yellow:
            return "Yellow";
        case ButtonColorType::Blue:
            return "Blue";
    }
    // Gives the log something to show for a value outside the enum: 42 cast to the type yields
    // "42".
    return std::to_string(static_cast<int>(type));
}

// Only stores the recipe; the lambda runs at each instantiation of the template. It holds a
// pointer to the engine's sprite atlas, which must therefore live as long as the template and the
// registries made from it.
void registerGlobalObject(Engine& engine) {
    engine.templates().add("GlobalObject", [atlas = &engine.sprites()](GameObject& root) {
        auto* g = root.addComponent<Global>();
        // atlas_ is private, and the friend declaration in Global is what allows this assignment.
        g->atlas_ = atlas;
        fill(*g);
        Scene& scene = root.scene();
        GameObject* one = scene.create("collider1", &root);
        one->addComponent<PolygonCollider>(outline(1));
        GameObject* two = scene.create("collider2", &root);
        two->addComponent<PolygonCollider>(outline(2));
        // Wider buildings share the two-cell outline, so callers choose between these two handles
        // by width.
        g->collider1 = one;
        g->collider2 = two;
    });
}

}  // namespace vh::presentation
