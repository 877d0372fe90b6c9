// The driver popup, the upgrade offer, the economy warning and the ascension dialog on level1:
// the driver's time left and the map view's driver taps, the levels each offer grants and the
// purchase that raises the upgrade, the warning closing itself, and the ascension it performs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/design_data.h"
#include "engine/touch_input.h"
#include "map_popups_fixture.h"
#include "presentation/map_view.h"
#include "presentation/npc.h"
#include "simulation/entity_links.h"
#include "simulation/map_logic.h"
#include "values/plural.h"
#include "values/utils.h"

namespace vh {
namespace {

using Fixture = test::MapPopupsFixture;

// Creates a driver in the fixture's own scene, so the reference is good only while that fixture
// lives. The component is made directly, without the map view that would otherwise place drivers.
presentation::Npc& driverOnMap(Fixture& f) {
    GameObject* o = f.h.engine.scene().create("Driver");
    o->setPosition({0, 0, 0});
    return *o->addComponent<presentation::Npc>(presentation::NpcType::Driver);
}

// The timer follows the store modifiers while the popup is open, so one opening goes through
// several values of the time left.
TEST(DriverPopup, TheTimerHidesWithoutADriverAndCountsDownWithOne) {
    Fixture f;
    presentation::Npc& npc = driverOnMap(f);
    DriverPopupState::open(npc);
    f.h.frame();
    ASSERT_EQ(f.h.currentScreen(), "DriverPopupState");
    DriverPopupWindow& w = f.driverWindow();
    EXPECT_FALSE(w.Timer->activeInHierarchy());

    struct Step {
        float left;
        const char* shown;  // null: hidden
    };
    // Zero stands between running times to show that the timer both hides and comes back. 125.5
    // seconds read 02:05 with the half dropped, and a full hour adds the hours field.
    for (const Step s :
         {Step{125.5f, "02:05"}, Step{61, "01:01"}, Step{0, nullptr}, Step{3600, "01:00:00"}}) {
        SCOPED_TRACE(s.left);
        // Replacing the component sets all its values, so the boosts are read and written back
        // unchanged and only the driver's time differs.
        StoreModifiersComponent m = f.economic().storeModifiers();
        f.economic().ReplaceStoreModifiers(m.transportBoost, m.buildingsBoost, m.scienceBoost, m.premiumBoost,
                                           s.left);
        f.h.frame();
        EXPECT_EQ(w.Timer->activeInHierarchy(), s.shown != nullptr);
        if (s.shown) {
            EXPECT_EQ(w.TextTimeLeft->text(), s.shown);
        }
    }

    // The advertisement offer is its own button; the carousel sells the other driver offers.
    EXPECT_EQ(w.ButtonAd->getData()->id, "driver_ad");
    std::vector<std::string> ids;
    for (const Handle<StoreItem>& card : w.Store->items)
        if (card && card->data) ids.push_back(card->data->id);
    ASSERT_EQ(w.Store->itemCount(), 3);
    // The strip may repeat its cards, so the check goes over all the ids found, not just the first
    // three.
    for (const std::string& id : ids) EXPECT_NE(id, "driver_ad");
}

// The callbacks are tried through the same branches a tap takes: with no popup the stack is
// cleared to the map and the popup pushed, with the popup already current it is only cleared.
TEST(DriverPopup, FillsTheMapViewsDriverCallbacksSoASecondTapReturnsToTheMap) {
    Fixture f;
    presentation::Npc& npc = driverOnMap(f);
    presentation::MapViewScreens screens;
    DriverPopupState::bindMapView(screens);
    ASSERT_TRUE(screens.isDriverPopupCurrent && screens.pushDriverPopup && screens.PopToMapState);
    // The map view's handling of a driver tap, twice.
    for (const bool popupBefore : {false, true}) {
        SCOPED_TRACE(popupBefore);
        EXPECT_EQ(screens.isDriverPopupCurrent(), popupBefore);
        if (screens.isDriverPopupCurrent()) {
            screens.PopToMapState();
        } else {
            screens.PopToMapState();
            screens.pushDriverPopup(npc);
        }
        f.h.frame();
        EXPECT_EQ(f.h.currentScreen(), popupBefore ? "MapPopupsRootState" : "DriverPopupState");
    }
    // The state still refers to the driver it was given, even though the popup has been closed by
    // then.
    EXPECT_EQ(States::State<DriverPopupState>()->npc.get(), &npc.gameObject());
}

// The first upgrade of the level whose entity exists, with its level now.
const GUpgrade* levelUpgrade(Fixture&, int& level) {
    // The fixture parameter is unnamed because the upgrades come from global tables, but the
    // entities they link to belong to a level, so a fixture must be alive. The level argument is
    // written only when an upgrade is found.
    for (const GUpgrade* u : GUpgrade::items()) {
        if (GameEntity* e = linkedEntity<GameEntity>(u->upgradeEntity); e && e->hasUpgrade()) {
            level = e->upgrade().level;
            return u;
        }
    }
    return nullptr;
}

int levelOf(const GUpgrade& u) {
    // The entity is looked up again on each call, so the level is the current one. The -1 marks an
    // upgrade without an entity here and lets callers filter such upgrades out.
    GameEntity* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e && e->hasUpgrade() ? e->upgrade().level : -1;
}

TEST(UpgradeOffer, ShowsEachOffersLevelsAndAPurchaseRaisesThatUpgrade) {
    struct Case {
        const char* name;
        const char* button;
        const char* item;
        std::vector<AdOutcome> script;
        // The advertisement case has no gold, so its levels cannot have been paid for with gold.
        int gold;
    };
    const Case cases[] = {
        {"for gold", "WatchAdWindow/ButtonGold", "upgrade", {}, 100},
        {"for an advertisement", "WatchAdWindow/ButtonAd", "upgrade_ad", {AdOutcome::Rewarded}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.game().ReplaceGold(c.gold);
        for (AdOutcome o : c.script) f.h.ads.script(o);
        int before = 0;
        const GUpgrade* upgrade = levelUpgrade(f, before);
        ASSERT_TRUE(upgrade);
        WatchAdState::open(*upgrade);
        f.h.frame();
        ASSERT_EQ(f.h.currentScreen(), "WatchAdState");
        WatchAdWindow& w = f.watchAdWindow();
        // The counts come from the store rows, so a change in the design data does not break the
        // test as long as the two differ.
        const int adLevels = GStore::find("upgrade_ad")->value;
        const int goldLevels = GStore::find("upgrade")->value;
        ASSERT_NE(adLevels, goldLevels) << "the two offers are told apart by their counts";
        // Each count with its word in the form the count takes.
        EXPECT_EQ(w.DescTextAd->text(),
                  fillCount(Localization::Localize("Upgrade_dialog.desc.ad"), "{levels}", adLevels));
        EXPECT_EQ(w.DescTextGold->text(),
                  fillCount(Localization::Localize("Upgrade_dialog.desc.gold"), "{levels}", goldLevels));
        // A brace left in the text would mean a placeholder that was not filled.
        EXPECT_EQ(w.DescTextGold->text().find('{'), std::string::npos) << w.DescTextGold->text();
        ASSERT_TRUE(f.tap(c.button));
        // The purchase is given two steps to reach the upgrade before its level is read.
        f.step();
        f.step();
        EXPECT_EQ(levelOf(*upgrade), before + GStore::find(c.item)->value);
        EXPECT_EQ(f.h.currentScreen(), "WatchAdState") << "open until the player closes it";
    }
}

TEST(UpgradeOffer, IsSetUpAgainForEachUpgradeAndATapBesideItCloses) {
    Fixture f;
    f.game().ReplaceGold(100);
    std::vector<const GUpgrade*> upgrades;
    for (const GUpgrade* u : GUpgrade::items())
        if (levelOf(*u) >= 0 && upgrades.size() < 2) upgrades.push_back(u);
    ASSERT_EQ(upgrades.size(), 2u);
    const int second = levelOf(*upgrades[1]);
    WatchAdState::open(*upgrades[0]);
    f.h.frame();
    // The tap lands on a text inside the panel, not on a button, and must neither close the popup
    // nor fall through to the map.
    ASSERT_TRUE(f.h.tap("WatchAdWindow/DescTextAd"));
    EXPECT_EQ(f.h.currentScreen(), "WatchAdState") << "the panel takes its own taps";
    // A tap on the map beside the panel.
    synthetic::mouseButtonDown(MouseButton::Left, 30, 900);
    // The frame between press and release lets the interface see them as two separate events.
    f.h.frame();
    synthetic::mouseButtonUp(MouseButton::Left, 30, 900);
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "MapPopupsRootState");
    // The same popup is opened for another upgrade, so anything kept from the first opening would
    // send the purchase to the wrong one.
    WatchAdState::open(*upgrades[1]);
    f.h.frame();
    ASSERT_TRUE(f.tap("WatchAdWindow/ButtonGold"));
    f.step();
    f.step();
    EXPECT_EQ(levelOf(*upgrades[1]), second + GStore::find("upgrade")->value)
        << "the purchase went to the second";
}

TEST(EconomyWarning, ShowsBothBanksAndClosesOnTheFirstStepWithoutOverflow) {
    Fixture f;
    EconomicEntity* bank = f.economic().energyBankEntity();
    EconomicEntity* train = f.economic().xEnergyBankEntity();
    ASSERT_TRUE(bank && train);
    // The bank is full at 500 of 500 and the train has room at 10 of 200, so at first only the
    // overflow keeps the warning open.
    bank->ReplaceEnergy(EngNotation(500, 0), EngNotation(500, 0));
    train->ReplaceEnergy(EngNotation(10, 0), EngNotation(200, 0));
    bank->ReplaceOverflow(EngNotation(35, 0));
    EconomyWarningState::open();
    f.h.frame();
    ASSERT_EQ(f.h.currentScreen(), "EconomyWarningState");
    std::string want = Localization::Localize("EconomyWarning.Description");
    // The warehouse figure is the two capacities together, 500 + 200 = 700, not the energy held;
    // the loss is the overflow of 35.
    want = Utils::replaceKey(want, "{warehouse}", EngNotation(700, 0).ToString());
    want = Utils::replaceKey(want, "{lose}", EngNotation(35, 0).ToString());
    EXPECT_EQ(f.warningWindow().descriptionText->text(), want);

    struct Step {
        const char* name;
        double overflow, train;
        bool open;
    };
    // Either cause alone keeps the warning open: an overflow of 35 with room in the train, or no
    // overflow with the train full at 200 of 200. The closing case must come last, as the popup is
    // gone after it.
    for (const Step s : {Step{"still overflowing", 35, 10, true}, Step{"the train full", 0, 200, true},
                         Step{"nothing lost, room in the train", 0, 10, false}}) {
        SCOPED_TRACE(s.name);
        bank->ReplaceOverflow(EngNotation(s.overflow, 0));
        train->ReplaceEnergy(EngNotation(s.train, 0), EngNotation(200, 0));
        f.h.frame();
        EXPECT_EQ(f.h.currentScreen(), s.open ? "EconomyWarningState" : "MapPopupsRootState");
    }
}

TEST(Ascension, ShowsTheBonusAndTheNextLevelAndThePressAscends) {
    EXPECT_EQ(AscensionState::bonusText(1.5f), "+50%");
    EXPECT_EQ(AscensionState::bonusText(2.0f), "+100%");
    // The bonus is the factor less one, in percent, and must be rounded: 1.15f gives slightly less
    // than 15, which cutting off the fraction would turn into 14.
    EXPECT_EQ(AscensionState::bonusText(1.15f), "+15%") << "a float a hair under 1.15";
    EXPECT_EQ(AscensionState::bonusText(1.1f), "+10%");

    Fixture f;
    // The configuration is global and const to its users, so the test casts that away to fix the
    // factor at 1.5. The old value is kept and put back at the end, because later tests read the
    // same object.
    GConfig& config = const_cast<GConfig&>(*GGlobal::config);
    const float before = config.ascensionModifier;
    config.ascensionModifier = 1.5f;
    f.level.contexts().other().ReplaceAscension(0);
    f.game().ReplaceAscensionAvailable(true);
    AscensionState::open();
    f.h.frame();
    ASSERT_EQ(f.h.currentScreen(), "AscensionState");
    AscensionWindow& w = f.ascensionWindow();
    std::string want =
        Utils::replaceKey(Localization::Localize("AscensionDialog.Description"), "{procent}", "+50%");
    // The ascension was set to 0 above, so the dialog announces the level that pressing the button
    // will reach, which is 1.
    want = Utils::replaceKey(want, "{level}", "1");
    EXPECT_EQ(w.DescriptionText->text(), want);
    EXPECT_EQ(f.text1("AscensionWindow/ButtonAscension"),
              Utils::replaceKey(Localization::Localize("AscensionDialog.Button"), "{procent}", "+50%"));
    ASSERT_TRUE(f.tap("AscensionWindow/ButtonAscension"));
    // The press is carried out by the simulation's step, so the closed dialog and the new level
    // are checked after it.
    f.step();
    EXPECT_EQ(f.h.currentScreen(), "MapPopupsRootState");
    EXPECT_EQ(f.level.contexts().other().ascension().value, 1) << "the level the dialog showed";
    config.ascensionModifier = before;
}

TEST(MapPopups, AMissingStoreRowHidesItsButtonWithOneErrorLine) {
    struct Case {
        const char* id;
        const char* button;
        void (*open)(Fixture&);
    };
    const Case cases[] = {
        {"tools_3", "ObstaclesPopupWindow/ButtonBuyTools",
         [](Fixture& f) {
             // Without tools the popup puts the buy button in place of the use button. Otherwise
             // the buy button would be hidden anyway and the case would prove nothing.
             f.game().ReplaceTools(0);
             GameEntity* rock = f.rock(1);
             f.frameCell(*rock);
             ObstaclesPopupState::open(rock->position().value);
         }},
        {"driver_ad", "DriverPopupWindow/ButtonAd",
         [](Fixture& f) { DriverPopupState::open(driverOnMap(f)); }},
        {"upgrade_ad", "WatchAdWindow/ButtonAd",
         [](Fixture&) { WatchAdState::open(*GUpgrade::items().front()); }},
        {"upgrade", "WatchAdWindow/ButtonGold",
         [](Fixture&) { WatchAdState::open(*GUpgrade::items().front()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Fixture f;
        // The row out of the lookup, as a downloaded design document without it would leave it.
        auto& lookup = DesignData::current()->table<GStore>().itemsMap;
        // The row must be found before it is erased, as the pointer is what puts it back
        // afterwards.
        GStore* row = GStore::find(c.id);
        ASSERT_TRUE(row);
        lookup.erase(c.id);
        // Drops whatever the fixture logged while starting, so the count below covers only this
        // opening.
        f.log.clear();
        c.open(f);
        f.h.frame();
        // The second frame shows that the missing row is reported once and not again with each
        // refresh.
        f.h.frame();
        GameObject* b = f.widget(c.button);
        EXPECT_TRUE(!b || !b->activeInHierarchy());
        EXPECT_EQ(f.log.count(LogLevel::Error), 1u);
        EXPECT_TRUE(f.log.contains(LogLevel::Error, std::string("store item not found ") + c.id));
        // The lookup belongs to the current design data, not to the fixture, so the row is
        // restored for the cases and tests that follow.
        lookup[c.id] = row;
    }
}

}  // namespace
}  // namespace vh
