// The asset registry: made from its template on first use and once only, outlines hidden, gone
// with its object, none after quit; button looks by kind; tier and upgrade names; building icons;
// fixed digits; and which of its entries have art and templates so far.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/records.h"
#include "engine/collider.h"
#include "engine/scene.h"
#include "platform/log.h"
#include "presentation/global.h"
#include "ui/image.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// The tests follow the registry from its creation on demand, through being remade and being
// refused after quit, to its lookups and the names it forms for building icons. Lookups that
// return a pointer are expected to give null and log one error on bad input, and a LogCapture
// opened just before such a call keeps earlier messages out of the comparison. The last test holds
// the sprite and template entries against hand-kept lists, which must change together with the art
// and templates.
struct GlobalTest : test::ViewFixture {
    // The quitting flag is static and outlives the test, so it is cleared here even when an
    // assertion ended the test early; otherwise later tests in the same process would get null
    // from instance().
    ~GlobalTest() override { Global::setApplicationQuitting(false); }
};

TEST_F(GlobalTest, InstanceIsMadeOnceFromItsTemplateWithItsOutlinesHidden) {
    Global* g = Global::instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gameObject().name(), "GlobalObject");
    EXPECT_EQ(Global::instance(), g);
    ASSERT_TRUE(g->collider1);
    ASSERT_TRUE(g->collider2);
    EXPECT_FALSE(g->collider1->activeSelf());
    EXPECT_FALSE(g->collider2->activeSelf());
    // The wide outline covers two cells side by side, the narrow one stays inside one.
    const auto* narrow = g->collider1->getComponent<PolygonCollider>();
    const auto* wide = g->collider2->getComponent<PolygonCollider>();
    ASSERT_TRUE(narrow && wide);
    // Only the largest x counts: the narrow outline has to end before 0.5, the wide one between
    // 0.5 and 1.
    float narrowX = 0, wideX = 0;
    for (Vec2 p : narrow->points()) narrowX = std::max(narrowX, p.x);
    for (Vec2 p : wide->points()) wideX = std::max(wideX, p.x);
    EXPECT_LT(narrowX, 0.5f);
    EXPECT_GT(wideX, 0.5f);
    EXPECT_LT(wideX, 1.0f);
}

TEST_F(GlobalTest, ADestroyedRegistryIsMadeAgainOnTheNextUse) {
    LogCapture log;
    Global* first = Global::instance();
    const Handle<Global> firstHandle = first;
    scene.destroy(&first->gameObject());
    frame();
    EXPECT_TRUE(firstHandle.isNone());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Global destroyed"));
    Global* second = Global::instance();
    ASSERT_NE(second, nullptr);
    // The new pointer is not compared with the old one, since the memory may be used again; the
    // scene lookup shows that the new registry is the live object.
    EXPECT_EQ(scene.find("GlobalObject"), &second->gameObject());
}

TEST_F(GlobalTest, AfterQuitThereIsNoneAndAWarning) {
    LogCapture log;
    // The flag is set before this test's first use of the registry, so the lookup at the end also
    // shows that the refused call made no object.
    Global::setApplicationQuitting(true);
    EXPECT_EQ(Global::instance(), nullptr);
    EXPECT_EQ(
        log.texts(LogLevel::Warning),
        std::vector<std::string>{"[Singleton] Instance Global already destroyed on application quit.Won't "
                                 "create again - returning null."});
    EXPECT_EQ(scene.find("GlobalObject"), nullptr);
}

TEST_F(GlobalTest, ButtonLooksByKindAndAnUnknownKindIsAnError) {
    const Global& g = *Global::instance();
    const struct {
        ButtonColorType type;
        const ButtonColor* look;
        const char* sprite;
    } cases[] = {
        {ButtonColorType::Red, &g.ButtonRed, "Sprites/ui/button_red"},
        {ButtonColorType::Green, &g.ButtonGreen, "Sprites/ui/button_green"},
        {ButtonColorType::Purple, &g.ButtonPurple, "Sprites/ui/button_purple"},
        {ButtonColorType::SuperGreen, &g.ButtonSuperGreen, "Sprites/ui/button_supergreen"},
        {ButtonColorType::Gray, &g.ButtonGray, "Sprites/ui/button_gray"},
        {ButtonColorType::Yellow, &g.ButtonYellow, "Sprites/ui/button_yellow"},
        {ButtonColorType::Blue, &g.ButtonBlue, "Sprites/ui/button_blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite);
        EXPECT_EQ(g.getButtonColorByType(c.type), c.look);
        EXPECT_EQ(c.look->sprite.name, c.sprite);
    }
    LogCapture log;
    EXPECT_EQ(g.getButtonColorByType(static_cast<ButtonColorType>(9)), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"unknown type 9"});
}

TEST(GlobalFormat, TierAndUpgradeTagsInAnyCaseWithAtLeastTwoDigits) {
    // Numbers are padded to two digits and longer ones stay whole: 3 gives 03, 123 stays 123, and
    // the minus sign does not count, so -1 gives -01. With tier 10 and upgrade 0, {UP}{t}{t}
    // becomes 00, 10, 10. A tag must match whole, so an unclosed {t and {tier} stay as they are.
    const struct {
        const char* pattern;
        int tier, upgrade;
        const char* expected;
    } cases[] = {
        {"icon_energy_{t}_{up}", 3, 12, "icon_energy_03_12"},
        {"icon_{T}_{Up}", 3, 12, "icon_03_12"},
        {"{UP}{t}{t}", 10, 0, "001010"},
        {"plain", 1, 1, "plain"},
        {"{t", 5, 5, "{t"},
        {"{tier}", 5, 5, "{tier}"},
        {"x{t}y", 123, 0, "x123y"},
        {"{t}", -1, 0, "-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Global::formatTierUpgradeName(c.pattern, c.tier, c.upgrade), c.expected) << c.pattern;
    }
}

TEST_F(GlobalTest, BuildingIconComesFromTheIconAtlasByTypeTierAndUpgrade) {
    GBuildingType type;
    type.icon = "icon_energy_{t}_{up}";
    GBuilding building;
    building.id = "Energy3";
    building._type = &type;
    building.tier = 3;
    // Tier 3 comes from the building and 2 from the call, so the pattern gives icon_energy_03_02,
    // with the atlas folder put in front.
    const Sprite* icon = Global::instance()->getBuildingIcon(building, 2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, "Sprites/building_icons/icon_energy_03_02");

    LogCapture log;
    // The pattern lives in the type, so without one no name can be formed; the id is what the
    // error reports.
    building._type = nullptr;
    EXPECT_EQ(Global::instance()->getBuildingIcon(building, 2), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"building without a type: Energy3"});
}

TEST_F(GlobalTest, BuildingIconEntryNamesTheSameArtAndLeavesTheRasterToTheImage) {
    GBuildingType type;
    type.icon = "icon_energy_{t}_{up}";
    GBuilding building;
    building.id = "Energy4";
    building._type = &type;
    building.tier = 4;
    const SpriteAsset entry = Global::instance()->buildingIconAsset(building, 1);
    vh::Image image(views.engine.sprites());
    entry.applyTo(image);
    EXPECT_EQ(image.spriteName(), "Sprites/building_icons/icon_energy_04_01");
    // Nothing may be in the atlas at the entry's own size after applyTo. This has to be asked
    // before getBuildingIcon, which may load the icon itself.
    EXPECT_EQ(views.engine.sprites().find(entry.name, entry.width, entry.height), nullptr);
    EXPECT_EQ(image.sprite(), Global::instance()->getBuildingIcon(building, 1));

    LogCapture log;
    building._type = nullptr;
    // The image still shows the earlier icon here, so an entry for a building without a type has
    // to clear it, not leave it alone.
    Global::instance()->buildingIconAsset(building, 1).applyTo(image);
    EXPECT_FALSE(image.hasSprite());
}

TEST_F(GlobalTest, FixFontGivesTheMainFontFixedDigits) {
    Global& g = *Global::instance();
    // Checked before the call so the test fails if digits are fixed from the start and fixFont
    // does nothing.
    EXPECT_FALSE(g.FontAsset.fixedDigits);
    g.fixFont();
    EXPECT_TRUE(g.FontAsset.fixedDigits);
    Label label(views.engine.text(), "0123");
    g.FontAsset.applyTo(label);
    EXPECT_EQ(label.color(), g.FontAsset.color);
}

// Which entries have their art and templates now. Later work adds to these lists.
TEST_F(GlobalTest, EntriesWithArtAndTemplates) {
    const Global& g = *Global::instance();
    std::set<std::string> drawn = {
        "MapExtend",     "MapExtendSelected", "BuildSprite",      "Build2Sprite",       "EraseSprite",
        "Erase2Sprite",  "moneyIcon",         "scienceIcon",      "toWagonIcon",        "toEnergyBoxIcon",
        "energyIcon",    "iconOre",           "iconWarehouse",    "timeIcon",           "iconWorker",
        "ButtonRed",     "ButtonGreen",       "ButtonPurple",     "ButtonSuperGreen",   "ButtonGray",
        "ButtonYellow",  "ButtonBlue",        "CellLockedSprite", "CellUnlockedSprite", "StoreBack",
        "StoreBackGold", "StoreBackSkin",     "StoreBackTurbo",
    };
    drawn.insert({"npcSprites[0]", "npcSprites[1]", "npcSprites[2]", "npcSprites[3]"});
    // The build panel's corner badges.
    drawn.insert({"BusItemIcon1", "BusItemIcon2", "BusItemIcon3"});
    // The buildings' lists: badges and glows per neighbour count, platforms per tier.
    for (const char* list :
         {"neibStarsSprites", "minerGlowSprites", "researchGlowSprites", "batteryGlowSprites"}) {
        for (int i = 0; i < 4; ++i) drawn.insert(std::string(list) + "[" + std::to_string(i) + "]");
    }
    for (const char* list : {"robotPlatformSprites", "robotPlatformFrontSprites"}) {
        for (int i = 0; i < 14; ++i) drawn.insert(std::string(list) + "[" + std::to_string(i) + "]");
    }
    std::set<std::string> exist, names;
    for (const auto& [field, asset] : g.spriteEntries()) {
        EXPECT_FALSE(asset->empty()) << field;
        EXPECT_GT(asset->width, 0) << field;
        // insert() reports false for a name already seen, so two fields sharing one picture fail
        // here, even when the picture is not drawn yet.
        EXPECT_TRUE(names.insert(asset->name).second) << "two entries name " << asset->name;
        if (asset->exists()) exist.insert(field);
    }
    // Set equality works both ways: listed art that is missing fails, and so does new art that
    // nobody listed.
    EXPECT_EQ(exist, drawn);

    std::set<std::string> built = {
        "CellBuildErrorPrefab",
        "neibLevelChangedPrefab",
        "constructingPrefab",
        "constructingPrefab2x",
        "destructingPrefab",
        "destructingPrefab2x",
        "IngameRewardPrefab",
        "robotRefilledPrefab",
        "CollectMoneyPrefab",
        "CellPrefab",
        "skinCellPrefab",
        "CellConstructingPrefab",
        "CellUnlockingPrefab",
        "buildingMarkerPrefab",
        // the buildings' views, badge and status icons
        "minerBuildingPrefab",
        "researchPrefab",
        "batterbyBuildingPrefab",
        "factoryBuildingPrefab",
        "robotPlatformPrefab",
        "neibStarLevelPrefab",
        "buildingStatusZzzPrefab",
        "buildingStatusSparksPrefab",
        "buildingStatusLightningPrefab",
        "buildingStatusSmokePrefab",
        "buildingStatusExclPrefab",
        "NoFuelPrefab",
        // the walking units
        "minerUnitPrefab",
        "robotPrefab",
        "workerUnitPrefab",
        // the parts the views make
        "officeShipFlyingView",
        "conveyorPrefab",
        "ShipBarPrefab",
    };
    built.insert({"npcSellerPrefab", "npcDriverPrefab"});
    // the rocks, their dots and the weeds
    built.insert({"forestObstaclePrefab", "ObstacleBarPrefab", "WeedView"});
    std::set<std::string> registered;
    for (const auto& [field, name] : g.templateEntries()) {
        EXPECT_FALSE(name->empty()) << field;
        // An entry may name a template that is not registered; it is then only left out of this
        // set.
        if (views.engine.templates().has(*name)) registered.insert(field);
    }
    EXPECT_EQ(registered, built);
    // The list above has 37 fields, so one of the 38 entries is still without a template.
    EXPECT_EQ(g.templateEntries().size(), 38u);
    EXPECT_EQ(g.neibStarsSprites.size(), 4u);
    EXPECT_EQ(g.robotPlatformSprites.size(), 14u);
}

}  // namespace
}  // namespace vh::presentation
