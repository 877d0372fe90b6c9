// The building info popup over a booted level: the warning each building type raises from the
// level's figures, the neighbour bonus, the engineers' counts, a warning that goes with its cause,
// and buildings that lack a control or vanish while the popup is open.
#include "screens/building_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "data/design_data.h"
#include "data/localization.h"
#include "popup_fixture.h"
#include "presentation/global.h"
#include "simulation/map_logic.h"
#include "values/plural.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::PopupFixture;

// Each test gets its own booted level. The figures are written straight into the components, and
// open or a further fixed step then makes the popup read them, so a figure set after the last step
// is not on the screen yet.
struct Info : ::testing::Test {
    PopupFixture f;

    // Opens the popup for the building and lets one fixed step write its lines and warning.
    void open(GameEntity& building) {
        BuildingInfoState::open(building);
        f.fixedStep();
    }
    // Fetched from the window on each call, so a test can ask again after the popup was closed and
    // reopened.
    BuildingWarning& warning() { return *f.infoWindow().warningDialog.get(); }
    std::string line1() { return f.infoWindow().descText->text(); }
    std::string line2() { return f.infoWindow().descText2->text(); }
    // The rate is derived as made / capacity, so capacity must not be zero: officeStats(100, 50)
    // gives 0.5 and officeStats(100, 200) gives 2.
    void officeStats(double capacity, double made) {
        f.economic().ReplaceOfficesStats(EngNotation::zero, EngNotation(capacity, 0), EngNotation(made, 0),
                                         EngNotation(made / capacity, 0));
    }
    EconomicEntity& bank() { return *f.economic().energyBankEntity(); }
};

// The background a case expects; None means the warning is hidden altogether.
enum class Box { None, Red, Yellow };

// All cases share one set of buildings and run in table order. Links, factory figures, fuel
// amounts and office figures stay as the previous case left them, so each setUp must write those
// it depends on; only the bank and the ship's out-of-fuel flag are put back after every case.
TEST_F(Info, EachTypeWarnsFromTheLevelsFigures) {
    GameEntity* office = f.place("Office1");
    GameEntity* converter = f.place("OreConverter1");
    GameEntity* ship = f.place("Ship1");
    GameEntity* battery = f.place("Battery1");
    GameEntity* miner = f.place("Energy1");
    ASSERT_TRUE(office && converter && ship && battery && miner);
    // The link is kept on both sides, so both lists are replaced together. Passing false writes
    // two empty lists, which leaves the ship without a converter and the converter without ships.
    auto linkShip = [&](bool linked) {
        auto list = std::make_shared<std::vector<GameEntityRef>>();
        if (linked) list->push_back(GameEntityRef(*converter));
        ship->ReplaceLinkedBuildings(list);
        auto back = std::make_shared<std::vector<GameEntityRef>>();
        if (linked) back->push_back(GameEntityRef(*ship));
        converter->ReplaceLinkedBuildings(back);
    };
    // The ship earns ratio times its cost over a tank of one second.
    const EngNotation shipCost = ship->building().data->cost;
    GameEntity& shipProto = *EntityService::protoOf(ship->building().data);
    // A copy, because the component it comes from is replaced in the next statement. Every value
    // but the lifetime is handed back as it was.
    const BuildingProtoComponent p = shipProto.buildingProto();
    shipProto.ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, 1.0f, p.production,
                                   p.warehouse, p.isAvailable);
    // Puts the ship in a healthy state apart from its profit: fuelled, not flagged as out of fuel,
    // and linked. A case that wants one of these broken must break it after this call, or the call
    // would undo it.
    auto shipEarns = [&](double ratio) {
        ship->ReplaceShip(shipCost * ratio);
        ship->ReplaceFuel(100, true);
        ship->isOutOfFuel(false);
        linkShip(true);
    };
    // The first research that lists a refiller wins: the loops run on to the end, but a value once
    // found is kept. Null entries in a research's building list are skipped.
    const GResearch* refillerResearch = nullptr;
    for (const GResearch* r : GResearch::items())
        for (const GBuilding* b : r->buildings)
            if (b && b->type == BuildingType::Refiller)
                refillerResearch = refillerResearch ? refillerResearch : r;
    ASSERT_TRUE(refillerResearch);

    // With Box::None the title key is null and is not looked at. An empty inText matches whatever
    // text is shown, since an empty string is found in any string.
    struct Case {
        const char* name;
        GameEntity* building;
        std::function<void()> setUp;
        Box box;
        const char* titleKey;
        std::string inText;  // a part of the warning's text
        // The kind the warning's button opens the build panel on, if it has one.
        std::optional<BuildingType> offers{};
    };
    using BT = BuildingType;
    const std::string officeCost = office->building().data->cost.ToString();
    // The expected percentages follow from the figures. At office rate 0.5 half is missing, hence
    // 50%; at rate 2 half of what is made is too much, 1 - 1/2, hence 50% again, so the box
    // colour, title and offered building tell the two apart.
    const Case cases[] = {
        {"offices at rate 0.5", office, [&] { officeStats(100, 50); }, Box::Yellow,
         "InfoWarning.office.zzz.title", "50%", BT::OreConverter},
        {"offices at rate 2", office, [&] { officeStats(100, 200); }, Box::Red,
         "InfoWarning.office.sparks.title", "50%", BT::Office},
        {"offices at rate 1 with a full bank", office,
         [&] {
             // A rate of exactly 1 raises no warning of its own, so what shows here comes from the
             // bank holding 500 of 500.
             officeStats(100, 100);
             bank().ReplaceEnergy(EngNotation(500, 0), EngNotation(500, 0));
         },
         Box::Red, "infowarning.overflow.title", officeCost, BT::Battery},
        {"offices at rate 1 otherwise", office,
         [&] {
             // The same rate with the bank at 100 of 500: room is left, so nothing may be shown.
             officeStats(100, 100);
             bank().ReplaceEnergy(EngNotation(100, 0), EngNotation(500, 0));
         },
         Box::None, nullptr, ""},
        {"a converter at 1.5 times its rate", converter,
         [&] {
             // In each factory case the third figure is the smaller of the first two. Here 15
             // stands against 10, and the part too much is 1 - 10/15, shown as 33%.
             linkShip(true);
             converter->ReplaceFactory(EngNotation(15, 0), EngNotation(10, 0), EngNotation(10, 0));
         },
         Box::Red, "InfoWarning.Factory.sparks.title", "33%"},
        {"a converter without ships", converter,
         [&] {
             // The figures balance at 10 against 10, so only the missing ships can raise this
             // warning.
             linkShip(false);
             converter->ReplaceFactory(EngNotation(10, 0), EngNotation(10, 0), EngNotation(10, 0));
         },
         Box::Red, "InfoWarning.Factory.zzz.title", Localization::Localize("InfoWarning.Factory.zzz.ships"),
         BT::Ship},
        {"a converter short of ore", converter,
         [&] {
             // 5 against 10 leaves half missing, hence 50%. The ship stays linked, otherwise the
             // text about missing ships would be expected instead.
             linkShip(true);
             converter->ReplaceFactory(EngNotation(5, 0), EngNotation(10, 0), EngNotation(5, 0));
         },
         Box::Yellow, "InfoWarning.Factory.zzz.title", "50%", BT::Ship},
        // More platforms would not help platforms that stand for want of fuel.
        {"a converter short of ore whose platform is out of fuel", converter,
         [&] {
             // The same factory figures as the case before; only the flag differs. It turns the
             // yellow box that offers ships into a red one that offers nothing and counts the one
             // platform standing still.
             linkShip(true);
             ship->isOutOfFuel(true);
             converter->ReplaceFactory(EngNotation(5, 0), EngNotation(10, 0), EngNotation(5, 0));
         },
         Box::Red, "infoWarning.NotEnoughResources.Caption",
         fillCount(Localization::Localize("InfoWarning.Factory.fuel"), "{count}", 1)},
        {"a converter whose prototype makes nothing", converter,
         [&] {
             // Neither the missing ships nor the 4 against zero may raise a warning when the
             // second figure is zero.
             linkShip(false);
             converter->ReplaceFactory(EngNotation(4, 0), EngNotation::zero, EngNotation::zero);
         },
         Box::None, nullptr, ""},
        {"a ship earning exactly 1.05 times its cost", ship, [&] { shipEarns(1.05); }, Box::None, nullptr,
         ""},
        {"a ship earning less", ship, [&] { shipEarns(1.04); }, Box::Red, "InfoWarning.ship.zzz.title",
         shipCost.ToString()},
        {"a ship out of fuel", ship,
         [&] {
             // A ratio of 2 is well above the 1.05 limit, so the low-profit warning cannot be what
             // shows. The flag is set after shipEarns, which clears it.
             shipEarns(2);
             ship->isOutOfFuel(true);
         },
         Box::Red, "infoWarning.NotEnoughResources.Caption", shipCost.ToString()},
        {"a ship without a converter", ship,
         [&] {
             // The link is cut after shipEarns, which would restore it.
             shipEarns(2);
             linkShip(false);
         },
         Box::Red, "infoWarning.NoFactory.Caption", "", BT::OreConverter},
        {"a ship whose converter is full", ship,
         [&] {
             // The second call overrides the true that shipEarns passed to ReplaceFuel, and that
             // alone marks this case.
             shipEarns(2);
             ship->ReplaceFuel(100, false);
         },
         Box::Red, "infowarning.overflow.title", shipCost.ToString()},
        {"a profitable ship once the refiller is researched", ship,
         [&] {
             // The research is not taken back after the case, so this one stands behind the other
             // ship cases, which expect a level without it.
             shipEarns(2);
             f.level.services().entity.createResearch(const_cast<GResearch&>(*refillerResearch));
         },
         Box::Yellow, "advice", Localization::Localize("InfoWarning.ship.refiller"), BT::Refiller},
        {"a battery while the bank overflows", battery, [&] { bank().ReplaceOverflow(EngNotation(7, 0)); },
         Box::Yellow, "InfoWarning.warehouse.sparks.title", "7", BT::Battery},
        {"a miner, whatever the bank does", miner, [&] { bank().ReplaceOverflow(EngNotation(7, 0)); },
         Box::None, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The figures must be in place before the popup opens, because open runs just one fixed
        // step before the checks.
        c.setUp();
        open(*c.building);
        ASSERT_EQ(f.h.currentScreen(), "BuildingInfoState");
        BuildingWarning& w = warning();
        // The warning's own state and the activity of its object are checked apart, so that one
        // cannot change without the other.
        EXPECT_EQ(w.isShown(), c.box != Box::None);
        EXPECT_EQ(w.gameObject().activeSelf(), c.box != Box::None);
        if (c.box != Box::None) {
            EXPECT_EQ(w.isYellow(), c.box == Box::Yellow);
            EXPECT_EQ(w.dialog->BackgroundImage->spriteName(),
                      c.box == Box::Yellow ? "Sprites/ui/warning_yellow" : "Sprites/ui/warning_red");
            EXPECT_EQ(w.title(), Localization::Localize(c.titleKey));
            // Besides the expected part, no brace may be left, which would mean a placeholder that
            // was not filled in.
            EXPECT_NE(w.text().find(c.inText), std::string::npos) << w.text();
            EXPECT_EQ(w.text().find('{'), std::string::npos) << w.text();
        }
        // Two empty optionals compare equal, so a case without an offer also checks that nothing
        // is offered, and the next line that the button is hidden.
        EXPECT_EQ(w.offered(), c.offers);
        EXPECT_EQ(w.buttonAction->gameObject().activeSelf(), c.offers.has_value());
        EXPECT_EQ(line1().find('{'), std::string::npos) << line1();
        States::Pop();
        // The converter cases do not go through shipEarns, so without this a platform flagged in
        // one case would still stand still in the next.
        ship->isOutOfFuel(false);
        // Each case starts from a quiet bank.
        bank().ReplaceEnergy(EngNotation::zero, EngNotation(500, 0));
        bank().ReplaceOverflow(EngNotation::zero);
    }
}

TEST_F(Info, AWarningGoesWithinOneFixedStepOfItsCause) {
    GameEntity* office = f.place("Office1");
    ASSERT_TRUE(office);
    // The bank has room, so that the warning can go at rate 1 instead of giving way to the
    // overflow one.
    bank().ReplaceEnergy(EngNotation(100, 0), EngNotation(500, 0));
    officeStats(100, 50);
    open(*office);
    ASSERT_TRUE(warning().isShown());
    // Taken after the first step has written the lines; the three fixed steps that follow must not
    // raise it.
    const int drawsBefore = f.infoWindow().descText->renderCount();
    officeStats(100, 100);
    f.fixedStep();
    EXPECT_FALSE(warning().isShown());
    EXPECT_FALSE(warning().gameObject().activeSelf());
    // At rate 3 the part too much is 1 - 1/3, or 66.67%, which the text cuts to 66%. The popup
    // stays open throughout, so the same warning object goes from yellow to hidden to red.
    officeStats(100, 300);
    f.fixedStep();
    EXPECT_TRUE(warning().isShown());
    EXPECT_FALSE(warning().isYellow());
    EXPECT_NE(warning().text().find("66%"), std::string::npos) << warning().text();
    // The lines did not change, so they were not drawn again.
    f.fixedStep();
    EXPECT_EQ(f.infoWindow().descText->renderCount(), drawsBefore);
}

TEST_F(Info, NeighboursRaiseTheIconTheStarsAndTheProduction) {
    // The expected bonuses rest on 0.1 for each neighbour: 2 give +20% and a factor of 1.2, 6 give
    // +60% and 1.6. Another value in the config would make the table below wrong, so the test
    // stops here.
    ASSERT_NEAR(GGlobal::config->neibEffect, 0.1f, 1e-6);
    GameEntity* miner = f.place("Energy1");
    ASSERT_TRUE(miner);
    // The base figure comes from the prototype, without any neighbour bonus, so the factor is
    // applied just once in the check below.
    const EngNotation production = EntityService::protoOf(miner->building().data)->buildingProto().production;
    presentation::Global& global = *presentation::Global::instance();
    struct Case {
        int neighbours;
        bool block;
        const char* bonus;
        const char* stars;  // the sprite shown; the last one past the end of the list
        double factor;
    };
    // Two neighbours show the second stars sprite; six are past the end of the list and stay at
    // the fourth. With none the whole block is hidden, so its bonus and stars are not compared.
    const Case cases[] = {
        {0, false, "", "", 1.0},
        {2, true, "+20%", "Sprites/buildings/neib_stars_2", 1.2},
        {6, true, "+60%", "Sprites/buildings/neib_stars_4", 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbours);
        miner->ReplaceBuildingNeighbour(c.neighbours, false, false, false, false);
        open(*miner);
        BuildingInfoWindow& w = f.infoWindow();
        EXPECT_EQ(w.Neib->activeSelf(), c.block);
        if (c.block) {
            EXPECT_EQ(w.NeibBonusText->text(), c.bonus);
            EXPECT_EQ(w.NeibLevelImage->spriteName(), c.stars);
        }
        // The icon level is one more than the neighbours: no neighbour asks for 1, two ask for 3.
        const Sprite* icon = global.getBuildingIcon(*miner->building().data, c.neighbours + 1);
        EXPECT_EQ(w.image->drawnSprite() == nullptr || w.image->sprite() == icon, true);
        EXPECT_NE(line1().find((production * c.factor).ToString()), std::string::npos) << line1();
        EXPECT_EQ(w.dialog->TextTitle->text(), Localization::Localize("building.Energy1"));
        States::Pop();
    }
}

// Placeholders are found with or without braces and in any letter case, but only as whole words:
// the max in "maximum" and the free in "freedom" stay. The Russian text shows that letters outside
// ASCII around the words come through unchanged.
TEST(EngineersLine, CountsReplaceTheirPlaceholdersAndTheWholeWordsOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Engineers ready: {free} of {max}.", "Engineers ready: 2 of 5."},
        {"Engineers ready: free of max.", "Engineers ready: 2 of 5."},
        {"FREE/Max", "2/5"},
        {"At maximum, free", "At maximum, 2"},
        {"freedom maxed {FREE}", "freedom maxed 2"},
        {"Готовы: free из max", "Готовы: 2 из 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildingInfoEngineersControl::fill(c.text, 2, 5), c.expected) << c.text;
}

TEST_F(Info, ThePlateAndABuildingThatGoesAwayNeitherFail) {
    // The plate has no figures: its title and icon with empty lines, through any number of steps.
    {
        // Made by hand with nothing but its building component, so the popup must cope with an
        // entity that has none of the components a placed building would get.
        GameEntity& plate = f.level.contexts().game().CreateEntity();
        plate.AddBuilding(&GBuilding::get("plate"));
        open(plate);
        ASSERT_EQ(f.h.currentScreen(), "BuildingInfoState");
        f.h.advance(0.1);
        EXPECT_EQ(line1(), "");
        EXPECT_EQ(line2(), "");
        EXPECT_FALSE(warning().isShown());
        EXPECT_EQ(f.infoWindow().dialog->TextTitle->text(), Localization::Localize("building.plate"));
        States::Pop();
    }

    struct Case {
        const char* name;
        std::function<void(GameEntity&)> lose;
    };
    const Case cases[] = {
        {"destroyed", [](GameEntity& e) { e.Destroy(); }},
        {"flagged removed", [](GameEntity& e) { e.isRemoved(true); }},
        {"no longer a building", [](GameEntity& e) { e.RemoveBuilding(); }},
    };
    // Every case needs its own miner, since the one before was lost. The popup has to notice the
    // loss by itself in a single fixed step and return to the map screen below it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameEntity* miner = f.place("Energy1");
        ASSERT_TRUE(miner);
        open(*miner);
        ASSERT_EQ(f.h.currentScreen(), "BuildingInfoState");
        // The loss happens while the popup is open and showing this entity, so the next step runs
        // with a building that can no longer be read as usual.
        c.lose(*miner);
        f.fixedStep();
        EXPECT_EQ(f.h.currentScreen(), "PopupMapState");
        EXPECT_FALSE(f.infoWindow().gameObject().activeSelf());
    }
}

TEST_F(Info, AMissingSecondLineIsEmptyAndTheFirstShowsItsMarker) {
    GameEntity* miner = f.place("Energy1");
    ASSERT_TRUE(miner);
    // A downloaded table that lacks both lines of the miners.
    GDLoader loader;
    // The row holds only the building's name. Without its text the first line falls back to a
    // marker naming the key, while the second, which may be absent, is left empty.
    loader.load(R"(<local timestamp="1"><Item>
        <row id="building.Energy1" en="Miner" ru="Шахта" de="" pt="" pt_br="" es="" es_mx="" fr=""/>
        </Item></local>)");
    loader.assignStaticInstances();
    open(*miner);
    EXPECT_EQ(line1(), "$'building.Energy.info'");
    EXPECT_EQ(line2(), "");
    States::Pop();
    // The short table was installed for the whole process, so the full one is loaded again before
    // the popup reopens. The checks above are EXPECT and carry on after a failure, so this line is
    // still reached.
    Localization::loadTable();
    open(*miner);
    // Compared with the table and then checked not to be empty, because a text missing on both
    // sides would also compare equal.
    EXPECT_EQ(line2(), Localization::Localize("building.Energy.info2"));
    EXPECT_FALSE(line2().empty());
}

TEST_F(Info, TheCloseButtonClosesItAndTheDimLetsTapsThrough) {
    GameEntity* miner = f.place("Energy1");
    ASSERT_TRUE(miner);
    open(*miner);
    EXPECT_TRUE(f.log.contains(LogLevel::Info, "BuildingInfoState Energy1 - "));
    // The dim beside the panel takes no tap: the map gets it and closes the popup.
    EXPECT_FALSE(f.infoWindow().gameObject().findDeep("Dim")->getComponent<vh::Image>()->raycastTarget());
    ASSERT_TRUE(f.h.tap("BuildingInfoWindow/ButtonClose"));
    EXPECT_EQ(f.h.currentScreen(), "PopupMapState");
    // The whole list is compared, so opening the popup must have played nothing and the tap just
    // this one sound.
    EXPECT_EQ(f.h.sound.names(), std::vector<std::string>{"quit_button"});
}

}  // namespace
}  // namespace vh
