// Building views on a headless level: status icons by the rules of each kind, icons held through
// a catch-up, the neighbour decorations, a view for every building row, and a proxy that leaves
// nothing behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/design_data.h"
#include "data/records.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/sorting.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vh::presentation {
namespace {

using test::BuildingLevel;

// Turns a state into text so that a failed comparison in expectShows names the states. The switch
// has no default label, so a value without a case drops out of it and comes back as "?".
const char* stateName(BuildingState s) {
    switch (s) {
        case BuildingState::Ok:
            return "Ok";
        case BuildingState::Zzz:
            return "Zzz";
        case BuildingState::OutOfFuel:
            return "OutOfFuel";
        case BuildingState::Sparks:
            return "Sparks";
        case BuildingState::Lightning:
            return "Lightning";
        case BuildingState::Exclamation:
            return "Exclamation";
    }
    return "?";
}

// The one icon shown, or none.
std::set<BuildingState> shownIcons(const BuildingViewProxy& proxy) {
    std::set<BuildingState> out;
    // Ok is left out because it stands for no icon at all; expectShows therefore expects an empty
    // set for it.
    for (BuildingState s : {BuildingState::Zzz, BuildingState::OutOfFuel, BuildingState::Sparks,
                            BuildingState::Lightning, BuildingState::Exclamation}) {
        // A null icon and an inactive one both count as not shown, so a test need not know whether
        // the proxy ever made that icon.
        if (GameObject* icon = proxy.iconOf(s); icon && icon->activeSelf()) out.insert(s);
    }
    return out;
}

// Checks a proxy from two sides: the state it reports and the icon objects that are really active.
// Comparing the whole set, not just the wanted icon, also catches an old icon left on after a
// change, such as Zzz still active beside Sparks.
void expectShows(const BuildingViewProxy& proxy, BuildingState want, const std::string& what) {
    // One side is wrapped in std::string so that the names are compared by content; two plain char
    // pointers would be compared by address.
    EXPECT_EQ(stateName(proxy.state()), std::string(stateName(want))) << what;
    const std::set<BuildingState> shown = shownIcons(proxy);
    if (want == BuildingState::Ok) {
        EXPECT_TRUE(shown.empty()) << what;
    } else {
        EXPECT_EQ(shown, std::set<BuildingState>{want}) << what;
    }
}

// GoogleTest makes a fresh fixture for each test, so every test starts on an empty level with the
// default 16 x 16 options and the Null backend. entityOf dereferences the proxy's entity
// unchecked: call it only after the proxy was asserted non-null and before it is destroyed.
struct BuildingViewTest : ::testing::Test {
    BuildingLevel world;
    GameEntity& entityOf(BuildingViewProxy& p) { return *p.Entity(); }
};

// Writes fuel, flag and production straight into the entity and calls updateShip by hand, with no
// level step in between. All cases run on one ship, so each also tests the change from the icon
// before it.
TEST_F(BuildingViewTest, ShipIconFollowsFuelAndWhetherItEarnsItsPrice) {
    BuildingViewProxy* ship = world.build("Ship1", {2, 2});
    ASSERT_NE(ship, nullptr);
    GameEntity& e = entityOf(*ship);
    const GBuilding& row = GBuilding::get("Ship1");
    const float lifetime = world.level.proto("Ship1").buildingProto().lifetimeSeconds;
    ASSERT_GT(lifetime, 0);
    // The production at which the ship just earns its price with the 5 % margin.
    const double breakEven = row.cost.toDouble() * 1.05 / lifetime;
    // The first case sits exactly on the limit, so this makes sure that rounding in EngNotation
    // does not shift it. A product a hair below price times 1.05 would turn the expected Ok into
    // an Exclamation.
    ASSERT_EQ(EngNotation(breakEven, 0) * static_cast<double>(lifetime), row.cost * 1.05);

    struct Case {
        const char* what;
        double production;
        bool working;
        bool outOfFuel;
        BuildingState want;
    };
    // With the margin at 1.05 prices over a lifetime, a factor of 0.999 earns about 1.049 prices
    // and falls short, 10 earns 10.5 and 0.5 only 0.525. The out of fuel flag outranks the rest:
    // it wins over good and bad earnings, and whether the fuel is marked as working or not.
    const Case cases[] = {
        {"exactly the margin", breakEven, true, false, BuildingState::Ok},
        {"just below the margin", breakEven * 0.999, true, false, BuildingState::Exclamation},
        {"well above", breakEven * 10, true, false, BuildingState::Ok},
        {"fuel off but not flagged", breakEven * 10, false, false, BuildingState::Zzz},
        {"out of fuel, earning", breakEven * 10, false, true, BuildingState::OutOfFuel},
        {"out of fuel, not earning", breakEven * 0.5, true, true, BuildingState::OutOfFuel},
        {"back to below the margin", breakEven * 0.5, true, false, BuildingState::Exclamation},
    };
    for (const Case& c : cases) {
        // The seconds left are written back unchanged; only the working flag differs from case to
        // case.
        e.ReplaceFuel(e.fuel().secondsLeft, c.working);
        e.isOutOfFuel(c.outOfFuel);
        e.ReplaceShip(EngNotation(c.production, 0));
        ship->updateShip();
        expectShows(*ship, c.want, c.what);
    }
}

// A converter fed by four ships around it, which work while they have fuel.
struct Yard {
    // Either pointer kind may be null, since build returns null when no building stands at the
    // cell afterwards.
    BuildingViewProxy* converter = nullptr;
    std::vector<BuildingViewProxy*> ships;
};
// Puts the converter at {3, 3} and a ship on each of its four sides, then lets the level run so
// that production and icons settle. Tests count on a fed converter showing Ok right after this
// call.
Yard buildYard(BuildingLevel& world) {
    Yard y;
    y.converter = world.build("OreConverter1", {3, 3});
    for (Point p : {Point{2, 3}, Point{4, 3}, Point{3, 2}, Point{3, 4}})
        y.ships.push_back(world.build("Ship1", p));
    world.level.advance(2);
    return y;
}

// No update method is called by hand here: the icons have to change through the level's own
// running, from the entity's events to the proxies.
TEST_F(BuildingViewTest, RunningOutOfFuelInPlayShowsItsIcon) {
    Yard yard = buildYard(world);
    ASSERT_NE(yard.converter, nullptr);
    for (BuildingViewProxy* ship : yard.ships) {
        ASSERT_NE(ship, nullptr);
        EXPECT_NE(ship->state(), BuildingState::OutOfFuel);
    }
    expectShows(*yard.converter, BuildingState::Ok, "fed converter");
    const float lifetime = world.level.proto("Ship1").buildingProto().lifetimeSeconds;
    // The ships have already burnt fuel during buildYard, so this run takes them past the end of
    // their lifetime with more than five seconds to spare.
    world.level.advance(lifetime + 5);
    for (BuildingViewProxy* ship : yard.ships) {
        ASSERT_TRUE(entityOf(*ship).isOutOfFuel());
        expectShows(*ship, BuildingState::OutOfFuel, "after its lifetime");
    }
    expectShows(*yard.converter, BuildingState::Zzz, "converter without ships");
}

// The icon depends on the first factory value divided by the second. 44.4 / 60 = 0.74 is too
// little and shows Zzz, 75.6 / 60 = 1.26 is too much and shows Sparks, and both limits, 0.75 and
// 1.25, still belong to Ok. A denominator of zero or NaN gives no usable ratio and must end in Ok
// without an error in the log.
TEST_F(BuildingViewTest, ConverterIconByTheRatioOfItsProduction) {
    BuildingViewProxy* converter = world.build("OreConverter1", {2, 2});
    ASSERT_NE(converter, nullptr);
    GameEntity& e = entityOf(*converter);
    struct Case {
        const char* what;
        EngNotation notClamped, proto;
        BuildingState want;
    };
    // A Zzz case stands between the two unusable denominators, so the last Ok has to clear an icon
    // and cannot just be left over from the case before.
    const Case cases[] = {
        {"0.74", {44.4, 0}, {60, 0}, BuildingState::Zzz},
        {"exactly 0.75", {45, 0}, {60, 0}, BuildingState::Ok},
        {"exactly 1.25", {75, 0}, {60, 0}, BuildingState::Ok},
        {"1.26", {75.6, 0}, {60, 0}, BuildingState::Sparks},
        {"zero denominator", {75.6, 0}, EngNotation::zero, BuildingState::Ok},
        {"low again", {1, 0}, {60, 0}, BuildingState::Zzz},
        {"broken denominator", {75.6, 0}, EngNotation::fromFields(std::nan(""), 0), BuildingState::Ok},
    };
    LogCapture log;
    for (const Case& c : cases) {
        e.ReplaceFactory(c.notClamped, c.proto, c.notClamped);
        converter->updateOreConverter();
        expectShows(*converter, c.want, c.what);
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << log.errors().front();
}

TEST_F(BuildingViewTest, BatteryShowsSparksWhileTheBankOverflows) {
    BuildingViewProxy* battery = world.build("Battery1", {2, 2});
    BuildingViewProxy* miner = world.build("Energy1", {4, 2});
    ASSERT_TRUE(battery && miner);
    EconomicEntity* bank = world.level.contexts.economic().energyBankEntity();
    ASSERT_NE(bank, nullptr);
    // The overflow lives on the one bank entity, not on the buildings. Both proxies are asked to
    // update from the same value, and only the battery may react to it.
    bank->ReplaceOverflow(EngNotation(5, 0));
    battery->updateOverflow();
    miner->updateOverflow();
    expectShows(*battery, BuildingState::Sparks, "overflowing");
    expectShows(*miner, BuildingState::Ok, "a miner is no store");
    bank->ReplaceOverflow(EngNotation::zero);
    battery->updateOverflow();
    expectShows(*battery, BuildingState::Ok, "overflow over");
}

// During forced ticks the model moves on while the icons stand still; postResume then brings each
// proxy up to date.
TEST_F(BuildingViewTest, IconsKeepTheirStateThroughCatchUpUntilPostResume) {
    Yard yard = buildYard(world);
    ASSERT_NE(yard.converter, nullptr);
    BuildingViewProxy* ship = yard.ships.front();
    expectShows(*ship, BuildingState::Ok, "before");
    expectShows(*yard.converter, BuildingState::Ok, "before");
    const float lifetime = world.level.proto("Ship1").buildingProto().lifetimeSeconds;
    // The loop counts a forced tick as half a second. A lifetime of 10, for example, would give 30
    // ticks, which is 15 seconds.
    for (int i = 0; i * 0.5 < lifetime + 5; ++i) world.level.logic.ForcedTick();
    // The entity must already be out of fuel here; otherwise the Ok icons below would prove
    // nothing about being held back.
    ASSERT_TRUE(entityOf(*ship).isOutOfFuel());
    expectShows(*ship, BuildingState::Ok, "ship during catch-up");
    expectShows(*yard.converter, BuildingState::Ok, "converter during catch-up");

    for (BuildingViewProxy* p : yard.ships) p->postResume();
    yard.converter->postResume();
    expectShows(*ship, BuildingState::OutOfFuel, "ship after");
    expectShows(*yard.converter, BuildingState::Zzz, "converter after");
}

TEST_F(BuildingViewTest, IdleIconsOfSeveralBuildingsPulseOutOfStep) {
    // A fixed seed makes the drawn offsets the same in every run, so the test cannot fail now and
    // then on two equal draws.
    platform().setRandom(std::make_shared<SeededRandom>(3));
    std::set<float> offsets;
    for (int x = 0; x < 4; ++x) {
        BuildingViewProxy* converter = world.build("OreConverter1", {2 * x, 4});
        ASSERT_NE(converter, nullptr);
        converter->setState(BuildingState::Zzz);
        GameObject* icon = converter->iconOf(BuildingState::Zzz);
        ASSERT_NE(icon, nullptr);
        auto* animator = icon->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        offsets.insert(animator->getFloat("offset"));
    }
    // The set drops duplicates, so a size of four means that no two of the four icons share an
    // offset.
    EXPECT_EQ(offsets.size(), 4u);
}

TEST_F(BuildingViewTest, NeighbourDecorationsFollowTheCountAndPlayOnlyWhenAskedTo) {
    BuildingViewProxy* a = world.build("Energy1", {4, 4});
    ASSERT_NE(a, nullptr);
    BuildingView* va = a->view();
    ASSERT_NE(va, nullptr);
    EXPECT_EQ(va->neibLevel(), 0);
    ASSERT_NE(va->NeibStarLevel.get(), nullptr);
    EXPECT_FALSE(va->NeibStarLevel->gameObject().activeSelf()) << "no neighbour, no badge";

    // A neighbour on the right and one below: the new ones learn it as they are made, without
    // an effect; the first building only when the map asks it.
    BuildingViewProxy* right = world.build("Energy1", {5, 4});
    // Row 3 is below row 4: y grows upwards on the map.
    BuildingViewProxy* below = world.build("Energy1", {4, 3});
    ASSERT_TRUE(right && below);
    EXPECT_EQ(world.effectsMade, 0);
    EXPECT_EQ(va->neibLevel(), 0);
    a->updateNeighboursView();
    EXPECT_EQ(va->neibLevel(), 2);
    ASSERT_EQ(world.effectsMade, 1);
    ASSERT_NE(world.lastEffect.get(), nullptr);
    EXPECT_EQ(world.lastEffect->Controller->sequenceName(), "fx_level_up");
    EXPECT_TRUE(world.lastEffect->gameObject().activeSelf());
    EXPECT_EQ(world.lastEffect->gameObject().position(), va->gameObject().position());
    EXPECT_TRUE(va->NeibStarLevel->gameObject().activeSelf());
    // Entry 1 belongs to a count of two, as the list starts with the sprite for one neighbour.
    EXPECT_EQ(va->NeibStarLevel->StarsSpriteRenderer->sprite(),
              Global::instance()->sprite(Global::instance()->neibStarsSprites[1]));
    EXPECT_FALSE(va->NeibLeftSprite->gameObject().activeSelf()) << "the right neighbour draws that one";
    EXPECT_TRUE(va->NeibDownSprite->gameObject().activeSelf());
    EXPECT_TRUE(right->view()->NeibLeftSprite->gameObject().activeSelf());
    // A few frames only, so the first effect is still running when the next one is asked for and
    // the pool has to make a second.
    world.views.frames(3);

    // Losing both: badge and connectors go, and the effect plays the way down.
    GameEntity& ea = entityOf(*a);
    // The neighbours still stand; only the entity's record is overwritten. The first flag is the
    // left side and the last one the side below.
    ea.ReplaceBuildingNeighbour(0, false, false, false, false);
    a->updateNeighboursView();
    EXPECT_EQ(va->neibLevel(), 0);
    EXPECT_FALSE(va->NeibStarLevel->gameObject().activeSelf());
    EXPECT_FALSE(va->NeibDownSprite->gameObject().activeSelf());
    EXPECT_FALSE(va->NeibLeftSprite->gameObject().activeSelf());
    EXPECT_EQ(world.effectsMade, 2) << "the first effect is still playing";
    EXPECT_EQ(world.lastEffect->Controller->sequenceName(), "fx_level_down");

    // An effect goes back to the pool when its clip has run.
    world.views.frames(60);
    ea.ReplaceBuildingNeighbour(1, true, false, false, false);
    a->updateNeighboursView();
    EXPECT_EQ(world.effectsMade, 2) << "taken from the pool again";
}

// One neighbour gone on the left and one come below keeps the count: the connectors still move.
TEST_F(BuildingViewTest, ConnectorsFollowTheSidesWhenTheCountStays) {
    BuildingViewProxy* a = world.build("Energy1", {4, 4});
    ASSERT_NE(a, nullptr);
    BuildingView* va = a->view();
    ASSERT_TRUE(va && va->NeibLeftSprite && va->NeibDownSprite);
    GameEntity& e = entityOf(*a);
    e.ReplaceBuildingNeighbour(1, true, false, false, false);
    a->updateNeighboursView();
    ASSERT_TRUE(va->NeibLeftSprite->gameObject().activeSelf());
    // Going from no neighbour to one has already shown an effect, so the later check compares with
    // this number and not with zero. No frame runs in between, so that effect cannot be back in
    // the pool, and another one would have to raise the count.
    const int effects = world.effectsMade;

    e.ReplaceBuildingNeighbour(1, false, false, false, true);
    a->updateNeighboursView();
    EXPECT_FALSE(va->NeibLeftSprite->gameObject().activeSelf()) << "no connector to a neighbour that is gone";
    EXPECT_TRUE(va->NeibDownSprite->gameObject().activeSelf());
    EXPECT_EQ(va->neibLevel(), 1);
    EXPECT_EQ(world.effectsMade, effects) << "the count did not change: no level effect";
}

TEST_F(BuildingViewTest, StarAndGlowClampToTheirLists) {
    BuildingViewProxy* a = world.build("Research1", {4, 4});
    ASSERT_NE(a, nullptr);
    // Seven is more than the four sides of a cell can give; it is written directly to reach past
    // the end of the sprite lists, where the last entry has to hold.
    entityOf(*a).ReplaceBuildingNeighbour(7, true, true, true, true);
    a->updateNeighboursView();
    const Global& g = *Global::instance();
    EXPECT_EQ(a->view()->NeibStarLevel->StarsSpriteRenderer->sprite(), g.sprite(g.neibStarsSprites.back()));
    EXPECT_EQ(a->view()->NeibStarLevel->GlowSpriteRenderer->sprite(), g.sprite(g.researchGlowSprites.back()));
}

TEST_F(BuildingViewTest, EveryBuildingRowGetsAViewAndATapShape) {
    LogCapture log;
    int x = 0, y = 0;
    for (const GBuilding* row : GBuilding::items()) {
        // Trains have a view of their own; a plate is no building.
        if ((row->_type && row->_type->notBuilding) || row->type == BuildingType::Train) continue;
        BuildingViewProxy* proxy = world.place(row->id, {x, y});
        // The level is 16 cells wide, so the 17th building goes to {0, 1}. Buildings stand side by
        // side here, which means that views with neighbours are covered too.
        if (++x == 16) {
            x = 0;
            ++y;
        }
        ASSERT_NE(proxy, nullptr) << row->id;
        EXPECT_EQ(proxy->gameObject().name(), "building_" + row->id);
        EXPECT_NE(proxy->gameObject().getComponent<SortGroup>(), nullptr) << row->id;
        BuildingView* view = proxy->view();
        ASSERT_NE(view, nullptr) << row->id << " from " << proxy->viewPrefab();
        EXPECT_EQ(view->gameObject().layer(), "building") << row->id;
        auto* shape = view->gameObject().getComponent<PolygonCollider>();
        ASSERT_NE(shape, nullptr) << row->id;
        // The proxy's own position must lie inside the tap shape, so a tap there hits the
        // building.
        EXPECT_TRUE(
            shape->overlapsPoint({proxy->gameObject().position().x, proxy->gameObject().position().y}))
            << row->id;
        // A view may do without a main clip, but one that has a clip must have found its sequence.
        if (ClipController* clip = view->mainClip.get()) {
            EXPECT_NE(clip->sequence(), nullptr) << row->id;
        }
    }
    // Keeps the test from passing on a loop that skipped nearly every row.
    EXPECT_GT(world.links.count(), 40u);
    EXPECT_TRUE(log.texts(LogLevel::Warning).empty()) << log.texts(LogLevel::Warning).front();
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// With five levels to a stage, level 6 is the first of stage 2. Level 400 would be stage 80, far
// past the last clip, so the sixth one stays.
TEST_F(BuildingViewTest, VisualLevelReachesTheViewOnlyWhenItChanges) {
    BuildingViewProxy* miner = world.build("Energy1", {4, 4});
    ASSERT_NE(miner, nullptr);
    ClipController* clip = miner->view()->mainClip.get();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sequenceName(), "miner_bac_01");
    miner->visualLevelChanged(6);
    EXPECT_EQ(clip->sequenceName(), "miner_bac_02");
    miner->visualLevelChanged(400);
    EXPECT_EQ(clip->sequenceName(), "miner_bac_06") << "the last stage holds";
    // The view keeps the level as it was given; only the choice of the clip is limited.
    EXPECT_EQ(miner->view()->visualLevel(), 400);
}

TEST_F(BuildingViewTest, DestroyedProxyLeavesNoListenerAndNoLink) {
    BuildingViewProxy* ship = world.build("Ship1", {2, 2});
    ASSERT_NE(ship, nullptr);
    GameEntity& e = entityOf(*ship);
    // Another listener on the same entity stays.
    struct Other : IShipListener {
        int calls = 0;
        void OnShip(GameEntity&, const EngNotation&) override { ++calls; }
    } other;
    e.AddShipListener(&other);
    ASSERT_EQ(world.links.count(), 1u);
    ship->destroy();
    EXPECT_EQ(world.links.count(), 0u);
    EXPECT_FALSE(e.hasGameObjectLink());
    {
        LogCapture log;
        // The second argument asks for silence: with true a missing proxy gives just null, with
        // false it also logs a warning.
        EXPECT_EQ(getBuildingViewProxy(e, true), nullptr);
        EXPECT_EQ(log.count(LogLevel::Warning), 0u);
        EXPECT_EQ(getBuildingViewProxy(e, false), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Warning, "getBuildingViewProxy null "));
    }
    // Listener components go once their last listener has left. The ship's component stays with
    // one entry, because the other listener is still in it.
    EXPECT_FALSE(e.hasFactoryListener());
    EXPECT_FALSE(e.hasOutOfFuelListener());
    ASSERT_TRUE(e.hasShipListener());
    EXPECT_EQ(e.shipListener().value->size(), 1u);
    world.views.frame();
    // Events after the object went reach only the other listener.
    e.ReplaceShip(EngNotation(1, 0));
    e.isOutOfFuel(true);
    // Replacing a component does not call the listeners at once; the step delivers the events.
    world.level.step();
    EXPECT_EQ(other.calls, 1);
    // The listener is a local object, while the level belongs to the fixture and outlives it, so
    // its pointer must leave the entity before this scope ends.
    e.RemoveShipListener(&other, true);
}

TEST_F(BuildingViewTest, NewBuildingLosesItsFlagAndOldOnesWait) {
    BuildingViewProxy* miner = world.build("Energy1", {4, 4});
    ASSERT_NE(miner, nullptr);
    GameEntity& e = entityOf(*miner);
    e.isNew(true);
    // The routine is advanced by hand. A false result means that it ended without waiting, and on
    // its way it took the flag off the entity.
    Routine first = miner->view()->coroInitialWait();
    EXPECT_FALSE(first.advance()) << "a new building goes on at once";
    EXPECT_FALSE(e.isNew());
    Routine second = miner->view()->coroInitialWait();
    // The same view now finds no flag, so the routine stops at a wait. Its length is read from the
    // routine without letting the time pass, and has to lie between 10 and 100 seconds.
    ASSERT_TRUE(second.advance());
    const double wait = second.currentWait().seconds;
    EXPECT_GE(wait, 10.0);
    EXPECT_LE(wait, 100.0);
}

}  // namespace
}  // namespace vh::presentation
