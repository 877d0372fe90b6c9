// Rates recomputed on request, one step of income per step, store boosts and the ascension
// multiplier.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "simulation/economic_service.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "support/level_harness.h"
#include "support/saved_level.h"

namespace vh {
namespace {

using test::LevelHarness;

// The first tiers' rates, from the packed design rows (the harness has loaded them).
double minerRate() {
    return GBuilding::get("Energy1").production.toDouble();
}
double labRate() {
    return GBuilding::get("Research1").production.toDouble();
}

// First-tier miners on every other cell of the first rows, so none has a neighbour.
void buildMiners(LevelHarness& h, int count) {
    // Miner i goes to column (i % 6) * 2 of row (i / 6) * 2, so 20 miners fill rows 0, 2 and 4
    // with six each and put two in row 6. A neighbour would add its bonus and break the plain
    // count × rate sums below. A failed ASSERT leaves this helper only; the calling test runs on.
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(h.build("Energy1", Point((i % 6) * 2, (i / 6) * 2)), nullptr) << i;
    }
}

TEST(Balance, AddsOneStepOfIncomeAndStampsTheRealTime) {
    LevelHarness h;
    buildMiners(h, 20);
    // 20 miners, each earning its rate per second, over a step of half a second.
    const double perStep = 20 * minerRate() * 0.5;
    h.economic.setNeedSyncStats();
    h.step();
    EconomicContext& economic = h.contexts.economic();
    EXPECT_NEAR(economic.minersProduction().value.toDouble(), 20 * minerRate(), 1e-9);
    EXPECT_NEAR(h.money().toDouble(), perStep, 1e-9);

    // A step earns one step of income, however much real time passed.
    for (int i = 2; i <= 4; ++i) {
        // 7.25 seconds of clock time is far more than the half second of a step, so income taken
        // from the clock would show up at once in the balance.
        h.utcClock().advanceSeconds(7.25);
        h.step();
        EXPECT_NEAR(h.money().toDouble(), perStep * i, 1e-9);
        EXPECT_EQ(economic.lastWorldTime().time.ticks, h.utcClock().utcTicks());
        EXPECT_EQ(economic.maxMoney().credits, h.money());
        // The total is expected one step's income ahead of the balance: at i = 2 the balance holds
        // two steps of income and the total three.
        EXPECT_NEAR(economic.maxMoney().totalCredits.toDouble(), perStep * (i + 1), 1e-9);
    }
}

TEST(Balance, CountsTheTimeAwayOnlyWhileAway) {
    LevelHarness h;
    EconomicContext& economic = h.contexts.economic();
    h.step(2);
    EXPECT_EQ(economic.lastStats().seconds, 0.0f);
    // From here the steps add to the seconds counted: three steps of 0.5 give 1.5. The two steps
    // before this call left the count at zero. Both values are exact in a float, so they can be
    // compared with EXPECT_EQ.
    economic.ReplaceLastStats(EngNotation::zero, EngNotation::zero, 0, true, false, false);
    h.step(3);
    EXPECT_EQ(economic.lastStats().seconds, 1.5f);
}

TEST(Balance, RatesWaitForASyncRequest) {
    LevelHarness h;
    buildMiners(h, 4);
    h.step(3);
    EXPECT_TRUE(h.money().isZero()) << "buildings alone request no sync";
    // The request takes effect in the next step, which already pays with the new rates. The three
    // steps before it earned nothing, so the balance holds the income of one step.
    h.economic.setNeedSyncStats();
    h.step();
    EXPECT_NEAR(h.money().toDouble(), 4 * minerRate() * 0.5, 1e-9);
}

TEST(Balance, CatchUpWithACoarseStepEarnsTheSame) {
    LevelHarness fine;
    LevelHarness coarse;
    for (LevelHarness* h : {&fine, &coarse}) {
        buildMiners(*h, 7);
        h->economic.setNeedSyncStats();
    }
    // The step length is shared by both levels, so the fine one has to finish at the default
    // length before it changes. Both cover the same hour: 7200 × 0.5 and 360 × 10 seconds.
    fine.step(7200);  // one hour in steps of half a second
    TimeUtils::DELTA_TIME = 10;
    coarse.step(360);
    // The step length outlives the test; left at 10, it would stretch the steps of whatever test
    // runs next in this process.
    TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
    EXPECT_NEAR(fine.money().toDouble(), 7 * minerRate() * 3600, 1e-6);
    EXPECT_NEAR(coarse.money().toDouble(), fine.money().toDouble(), 1e-6);
}

TEST(SyncStats, NeighbourBonusRaisesEachAdjacentMiner) {
    LevelHarness h;
    ASSERT_NE(h.build("Energy1", Point(3, 3)), nullptr);
    ASSERT_NE(h.build("Energy1", Point(4, 3)), nullptr);
    // Recomputes the rates on the spot, so the production can be read without taking a step.
    h.economic.SyncStatsNow();
    // One equal neighbour each: each miner earns 1 + neib_effect times its rate.
    const double neib = GGlobal::config->neibEffect;
    // With an effect of zero the expectation below would hold even if neighbours were ignored.
    ASSERT_GT(neib, 0);
    EXPECT_NEAR(h.contexts.economic().minersProduction().value.toDouble(), 2 * minerRate() * (1 + neib),
                1e-6);
}

TEST(SyncStats, BlockedAndRemovedBuildingsCountForNothing) {
    LevelHarness h;
    GameEntity* miner = h.build("Energy1", Point(0, 0));
    GameEntity* lab = h.build("Research1", Point(2, 0));
    GameEntity* battery = h.build("Battery1", Point(4, 0));
    GameEntity* office = h.build("Office1", Point(6, 0));
    ASSERT_TRUE(miner && lab && battery && office);
    h.economic.SyncStatsNow();
    EconomicContext& economic = h.contexts.economic();
    EXPECT_EQ(economic.minersProduction().value, GBuilding::get("Energy1").production);
    EXPECT_EQ(economic.scienceStats().production, GBuilding::get("Research1").production);
    // The battery feeds two figures: its store of 6000 sets the bank's maximum, and its production
    // of 75 is counted with the warehouses, apart from the offices' 75.
    EXPECT_EQ(economic.energyBankEntity()->energy().maxValue, EngNotation(6000, 0));
    EXPECT_EQ(economic.warehousesProduction().value, EngNotation(75, 0));
    EXPECT_EQ(economic.officesProduction().production, EngNotation(75, 0));

    // Both flags are tried, each on two of the four buildings: miner and battery are blocked, lab
    // and office removed. The buildings still exist as entities, so the sums have to pass over
    // them by flag.
    miner->isBlocked(true);
    lab->isRemoved(true);
    battery->isBlocked(true);
    office->isRemoved(true);
    h.economic.SyncStatsNow();
    EXPECT_TRUE(economic.minersProduction().value.isZero());
    EXPECT_TRUE(economic.scienceStats().production.isZero());
    EXPECT_TRUE(economic.energyBankEntity()->energy().maxValue.isZero());
    EXPECT_TRUE(economic.warehousesProduction().value.isZero());
    EXPECT_TRUE(economic.officesProduction().production.isZero());
    // A direct sync leaves no request pending, so the next step has none to serve.
    EXPECT_FALSE(h.contexts.game().isNeedSyncStats());
}

TEST(SyncStats, RepeatedSyncsWithABoostKeepProductionConstant) {
    LevelHarness h;
    buildMiners(h, 20);
    h.addStoreItem("boost_x2", 1, 3600);  // +100 %
    // Each sync has to start from the design row. If it multiplied its own last result, the second
    // round would already show 4 × the rate instead of 2 ×.
    for (int i = 0; i < 10; ++i) {
        h.economic.SyncStatsNow();
        EXPECT_NEAR(h.proto("Energy1").buildingProto().production.toDouble(), 2 * minerRate(), 1e-9)
            << "sync " << i;
        EXPECT_NEAR(h.contexts.economic().minersProduction().value.toDouble(), 40 * minerRate(), 1e-9)
            << "sync " << i;
    }
}

TEST(SyncStats, AscensionSurvivesProductionUpgrades) {
    LevelHarness::Options options;
    options.ascension = 2;  // × 2²
    LevelHarness h(options);
    GameEntity& up = h.upgrade("Energy1_production");  // × 1.06 per level
    for (int level = 0; level <= 3; ++level) {
        // Sets the level directly and keeps the upgrade's row, so no purchase or price is
        // involved. Level 0 gives 1.06^0 = 1, which leaves the ascension's factor of 4 alone.
        up.ReplaceUpgrade(up.upgrade().data, level);
        h.economic.SyncStatsNow();
        // The second sync would show either factor being applied to a result that already contains
        // it.
        h.economic.SyncStatsNow();
        // The factor is a float widened to double, as in the design data. 1.06f lies about 6e-8
        // below 1.06, a gap that the tolerance of 1e-9 is too tight to ignore.
        EXPECT_NEAR(h.proto("Energy1").buildingProto().production.toDouble(),
                    minerRate() * 4 * std::pow(double{1.06f}, level), 1e-9)
            << "level " << level;
    }
}

TEST(SyncStats, UpgradesOfEachKindStartFromTheBase) {
    LevelHarness h;
    GameEntity& warehouse = h.upgrade("Battery1_warehouse");  // × 1.1
    GameEntity& lifetime = h.upgrade("Engineers1_lifetime");  // × 0.9, whole seconds
    warehouse.ReplaceUpgrade(warehouse.upgrade().data, 2);
    lifetime.ReplaceUpgrade(lifetime.upgrade().data, 3);
    // Three syncs with unchanged levels: if a sync started from the last result, the lifetime
    // would shrink from 87 to about 63 in the second one.
    for (int i = 0; i < 3; ++i) h.economic.SyncStatsNow();
    // 6000 × 1.21 is about 7260. Writing 1.1 instead of 1.1f would move the expected value by
    // about 3e-4, well past the tolerance of 1e-6.
    EXPECT_NEAR(h.proto("Battery1").buildingProto().warehouse.toDouble(), 6000 * std::pow(double{1.1f}, 2),
                1e-6);
    EXPECT_EQ(h.proto("Engineers1").buildingProto().lifetimeSeconds, 87.0f);  // 120 × 0.729 = 87.48
}

TEST(StoreModifiers, FollowTheActiveItems) {
    struct Item {
        const char* id;
        int level;
        double seconds;
    };
    // The expected modifiers for a set of active items. A multiplier nobody touches is 1; the
    // driver value is seconds left, so its neutral value is 0.
    struct Case {
        std::vector<Item> items;
        float transport, buildings, science, premium, driver;
    };
    // The levelled boosts add 0.25 a level: level 2 gives 1.5, level 3 gives 1.75. Two building
    // boosts add their bonuses, 1 + 1 + 0.5 = 2.5, rather than multiply to 3. Of two drivers the
    // longer time counts, 90 and not 90 + 30. The tools item moves none of the five values.
    const Case cases[] = {
        {{}, 1, 1, 1, 1, 0},
        {{{"transport_boost", 2, 0}}, 1.5f, 1, 1, 1, 0},
        {{{"research_boost", 3, 0}}, 1, 1, 1.75f, 1, 0},
        {{{"boost_x2", 1, 60}, {"boost_ad", 1, 60}}, 1, 2.5f, 1, 1, 0},
        {{{"skin_meadow", 1, 0}}, 1, 1, 1, 1.1f, 0},
        {{{"driver_1h", 1, 90}, {"driver_4h", 1, 30}}, 1, 1, 1, 1, 90},
        {{{"tools_3", 1, 0}}, 1, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.empty() ? "none" : c.items.front().id);
        // A fresh level for each case, so that no item of the case before is still active.
        LevelHarness h;
        for (const Item& item : c.items) h.addStoreItem(item.id, item.level, item.seconds);
        h.economic.updateStoreModifiers();
        const StoreModifiersComponent& m = h.contexts.economic().storeModifiers();
        EXPECT_FLOAT_EQ(m.transportBoost, c.transport);
        EXPECT_FLOAT_EQ(m.buildingsBoost, c.buildings);
        EXPECT_FLOAT_EQ(m.scienceBoost, c.science);
        EXPECT_FLOAT_EQ(m.premiumBoost, c.premium);
        EXPECT_FLOAT_EQ(m.trainDriverLeft, c.driver);
    }
}

TEST(StoreModifiers, BoostTheirBuildingTypes) {
    LevelHarness h;
    h.addStoreItem("transport_boost", 2);  // offices × 1.5
    h.addStoreItem("research_boost", 1);   // labs × 1.25
    h.addStoreItem("boost_ad", 1, 600);    // producers × 1.5
    h.economic.SyncStatsNow();
    // The type's own boost and the producers' boost multiply: 75 × 1.5 × 1.5 = 168.75 for the
    // office. The ship below has no boost of its own type here and gets 15 × 1.5 = 22.5.
    EXPECT_NEAR(h.proto("Office1").buildingProto().production.toDouble(), 75 * 1.5 * 1.5, 1e-4);
    EXPECT_NEAR(h.proto("Research1").buildingProto().production.toDouble(), labRate() * 1.25 * 1.5, 1e-6);
    EXPECT_NEAR(h.proto("Ship1").buildingProto().production.toDouble(), 15 * 1.5, 1e-6);
    // The battery has a production too, but none of the three boosts reaches it.
    EXPECT_EQ(h.proto("Battery1").buildingProto().production, EngNotation(75, 0));
}

TEST(Ascension, MultipliesProductionByTheModifierPerAscension) {
    LevelHarness h;  // ascension_modifier 2
    // 10 × 2³ = 80. With no ascension the factor is 2⁰ = 1, and ten ascensions turn 1E3 into 1024
    // × 1000 = 1.024E6.
    EXPECT_EQ(EconomicService::AscensionModifiedProduction(3, EngNotation(10, 0)), EngNotation(80, 0));
    EXPECT_EQ(EconomicService::AscensionModifiedProduction(0, EngNotation(10, 0)), EngNotation(10, 0));
    EXPECT_EQ(EconomicService::AscensionModifiedProduction(10, EngNotation(1, 3)), EngNotation(1.024, 6));
    // 2^2000 is past the double range: the power is carried as a big number (about 1.15E602)
    // instead of overflowing into the normaliser's fallback.
    const EngNotation far = EconomicService::AscensionModifiedProduction(2000, EngNotation(10, 0));
    // 2^2000 is about 1.148E602, and the production of 10 lifts the exponent to 603.
    EXPECT_EQ(far.o, 603);
    EXPECT_NEAR(far.m, 1.148, 1e-3);
}

// Sets a design value for one test and puts the old one back however the test ends.
template <class T>
class ScopedValue {
  public:
    // The old value is copied before the body overwrites it. The object referred to has to outlive
    // this one, because the destructor writes to it.
    ScopedValue(T& ref, T value) : ref_(ref), saved_(ref) { ref_ = value; }
    ~ScopedValue() { ref_ = saved_; }
    // A copy would put the old value back when it died, while the first object's test might still
    // rely on the new one.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& ref_;
    T saved_;
};

// A new game moved on to level 1, with level 0 done.
void bootOnLevel1(test::SavedLevel& level) {
    // The new game provides the last save that is copied and dereferenced on the next line. The
    // edits go into the copy, so the stored record stays as it was.
    level.bootNewGame();
    auto record = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    record->shared.currentLevel3 = "level1";
    record->shared.completedLevels = {"level0"};
    level.bootFromRecord(record);
}

// An ascension pays off in the next level built: until then production stays what the level was
// built with, however many syncs run; the count and the research level move at once.
TEST(Ascension, RaisesProductionWhenTheLevelIsBuiltAgain) {
    test::SavedLevel level;
    // The level above is declared first because the design rows have to be loaded before
    // references to them can be taken. Locals die in reverse order, so the values are put back
    // before the level goes.
    const ScopedValue<float> modifier(GGlobal::config->ascensionModifier, 2);
    const ScopedValue<int> ascensions(GLevel::get("level1").ascension, 1);
    bootOnLevel1(level);
    level.contexts().economic().ReplaceMoney(EngNotation(1, 6));
    std::vector<Point> cells;
    for (const StationInfo& st : level.layout().stations)
        for (const CellData& c : st.cells)
            if (level.logic().isCellReady4Building(c.pos)) cells.push_back(c.pos);
    // Four cells for the miners and one for the lab built later.
    ASSERT_GE(cells.size(), 5u);
    for (int i = 0; i < 4; ++i) level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[i]);
    level.step();
    EconomicContext& economic = level.contexts().economic();
    const double built = economic.minersProduction().value.toDouble();
    ASSERT_GT(built, 0);
    const int researchLevel = level.logic().GetResearchLevel();

    std::vector<OtherEntity*> goals;
    level.contexts().other().GetGroup(OtherMatcher::Goal()).GetEntities(goals);
    // Marks the goals as done without playing for them; the evaluation that follows turns that
    // into an offer, which PlayerAscension then takes.
    for (OtherEntity* goal : goals) goal->isCompleted(true);
    level.logic().evaluateAscensionAvailable();
    level.logic().PlayerAscension();
    level.step();
    EXPECT_EQ(level.contexts().other().ascension().value, 1);
    EXPECT_EQ(level.logic().GetResearchLevel(), researchLevel + 100);
    // Syncs asked for by hand and by a build, then a while of play.
    for (int i = 0; i < 3; ++i) {
        level.services().economic.setNeedSyncStats();
        level.step();
    }
    level.logic().PlayerBuild(GBuilding::get("Research1"), cells[4]);
    // 100 steps are 50 seconds of play. The lab just built must leave the miners' figure alone, so
    // the comparison with the value before the ascension can be strict.
    level.step(100);
    EXPECT_DOUBLE_EQ(economic.minersProduction().value.toDouble(), built);

    level.saveNow();
    ASSERT_EQ(SaveStore::getLastSave()->shared.ascension, 1);
    level.bootFromFile();
    // One ascension at a modifier of 2 doubles the rate. The contexts are asked for again because
    // the reference above was taken before this boot.
    EXPECT_DOUBLE_EQ(level.contexts().economic().minersProduction().value.toDouble(), 2 * built);
}

// A level offers one ascension however often it is built: the offer taken stays taken through the
// save file, and a save written before the field existed still offers it.
TEST(Ascension, ALevelBuiltAgainFromItsSaveOffersNoSecondAscension) {
    test::SavedLevel level;
    // Set above the count of 1 reached below, so a missing second offer cannot be put down to the
    // count having reached this value.
    const ScopedValue<int> ascensions(GLevel::get("level1").ascension, 3);
    bootOnLevel1(level);
    // Returns whether an ascension is on offer once the goals are done. It looks up the contexts
    // on each call, so it can be used again after a boot; the step is what evaluates the goals.
    const auto completeGoals = [&level] {
        std::vector<OtherEntity*> goals;
        level.contexts().other().GetGroup(OtherMatcher::Goal()).GetEntities(goals);
        for (OtherEntity* goal : goals) goal->isCompleted(true);
        level.step();
        return level.contexts().game().ascensionAvailable().value;
    };
    ASSERT_TRUE(completeGoals());
    level.logic().PlayerAscension();
    level.step();
    ASSERT_EQ(level.contexts().other().ascension().value, 1);
    level.saveNow();
    EXPECT_EQ(SaveStore::getLastSave()->shared.ascendedLevels, std::vector<std::string>{"level1"});

    level.bootFromFile();
    EXPECT_FALSE(completeGoals()) << "the level built again from the file";
    // Taking the ascension without an offer must change nothing either: the count stays at 1.
    level.logic().PlayerAscension();
    level.step();
    EXPECT_EQ(level.contexts().other().ascension().value, 1);

    // The same record without the field: a save of an older build, whose offer is still open.
    auto older = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    older->shared.ascendedLevels.clear();
    level.bootFromRecord(older);
    // The count in this record is still 1, so the list of levels alone decides whether the offer
    // is open.
    EXPECT_TRUE(completeGoals());
}

// One ascension count, one multiplier: the buildings' rates, the live income of money and science
// and an hour's catch-up all grow by ascension_modifier to the power of the count the level was
// built with.
TEST(Ascension, ProductionIncomeAndCatchUpReadOneCount) {
    { const test::SavedLevel loaded; }  // the design data, loaded once for the process
    // Held across both runs below. Each run creates its own level, and since the data is loaded
    // only once, that does not overwrite the value set here.
    const ScopedValue<float> modifier(GGlobal::config->ascensionModifier, 2);
    struct Figures {
        double miner, lab, money, science, awayMoney, awayScience;
    };
    auto play = [](int ascension) {
        test::SavedLevel level;
        level.bootNewGame();
        auto record = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
        record->shared.currentLevel3 = "level1";
        record->shared.completedLevels = {"level0"};
        // The count is in the record before the boot, so the level is built with it; no ascension
        // is played.
        record->shared.ascension = ascension;
        level.bootFromRecord(record);
        EconomicContext& economic = level.contexts().economic();
        economic.ReplaceMoney(EngNotation(1, 6));
        level.logic().PlayerCheatResearchAll();
        std::vector<Point> cells;
        for (const StationInfo& st : level.layout().stations)
            for (const CellData& c : st.cells)
                if (level.logic().isCellReady4Building(c.pos)) cells.push_back(c.pos);
        // An ASSERT would return without a value, which a lambda returning Figures does not allow.
        EXPECT_GE(cells.size(), 4u);
        level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[0]);
        level.logic().PlayerBuild(GBuilding::get("Research1"), cells[3]);
        // Bought in both runs, so the upgrade's factor cancels out of the ratios unless it
        // disturbs the ascension's factor.
        level.logic().PlayerBuyUpgrade(GUpgrade::get("Energy1_production"));
        level.step(4);
        Figures f{};
        f.miner = EntityService::protoOf(&GBuilding::get("Energy1"))->buildingProto().production.toDouble();
        f.lab = EntityService::protoOf(&GBuilding::get("Research1"))->buildingProto().production.toDouble();
        f.money = economic.minersProduction().value.toDouble();
        f.science = economic.scienceStats().production.toDouble();
        const int64_t now = platform().clock().utcTicks();
        // Moves the last stamp an hour back, which resumeGame then sees as an hour away. The live
        // rates are read before this, so the catch-up cannot affect them.
        economic.ReplaceLastWorldTime(UtcTime(now - 3600 * kTicksPerSecond));
        const CatchUpReport away = OfflineCatchUp::resumeGame(level.logic(), false);
        f.awayMoney = away.moneyEarned().toDouble();
        f.awayScience = away.scienceEarned().toDouble();
        return f;
    };
    const Figures base = play(0);
    const Figures twice = play(2);
    // These four are divisors below; a zero would make a ratio infinite or not a number.
    ASSERT_GT(base.money, 0);
    ASSERT_GT(base.science, 0);
    ASSERT_GT(base.awayMoney, 0);
    ASSERT_GT(base.awayScience, 0);
    const std::pair<const char*, double> ratios[] = {
        {"miner's rate", twice.miner / base.miner},
        {"lab's rate", twice.lab / base.lab},
        {"money a second", twice.money / base.money},
        {"science a second", twice.science / base.science},
        {"money while away", twice.awayMoney / base.awayMoney},
        {"science while away", twice.awayScience / base.awayScience},
    };
    // Two ascensions at a modifier of 2 give 2² = 4 for each figure. A ratio of 16 would mean the
    // factor was applied twice, a ratio of 1 that it was missed.
    for (const auto& [what, ratio] : ratios) EXPECT_NEAR(ratio, 4.0, 1e-6) << what;
}

}  // namespace
}  // namespace vh
