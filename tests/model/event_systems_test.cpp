// The generated event systems: each pattern wired to its component, listener component and
// callback, the fixed order inside a feature, and the removal of event entities.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/event_systems.h"
#include "model/remove_events_systems.h"
#include "model_test_support.h"

namespace vh {
namespace {

using test::ModelTest;

// One object takes many kinds of callback and writes them all to a single list. That lets a test
// assert the order of calls across different event systems, which separate recorders could not
// show.
class Recorder : public IAnyMoneyListener,
                 public IEnergyListener,
                 public IAnyBuildingRemovedListener,
                 public IBuildingNeighbourListener,
                 public IAnyCompletedListener,
                 public ICompletedListener,
                 public IOtherTimerStoppedListener,
                 public IOtherAnyTimerStoppedListener,
                 public IOtherAnyEventListener,
                 public IAnySaveGameListener,
                 public IAnyCellListener,
                 public IAnyEngineerSentEventListener,
                 public IAnyGoldListener {
  public:
    std::vector<std::string> calls;

    void OnAnyMoney(EconomicEntity&, const EngNotation& value) override {
        calls.push_back("money " + value.ToString());
    }
    void OnEnergy(EconomicEntity& e, const EngNotation& value, const EngNotation& maxValue) override {
        // The prefix comes from a flag on the entity passed in, so the text also proves which
        // entity the callback received.
        calls.push_back(std::string(e.isEnergyBank() ? "bank" : "train") + " energy " + value.ToString() +
                        "/" + maxValue.ToString());
    }
    void OnAnyBuildingRemoved(GameEntity& e) override {
        // Records whether the entity was still enabled when the callback ran, which tells a plain
        // component removal from the destruction of the whole entity.
        calls.push_back("building removed, enabled " + std::to_string(e.isEnabled()));
    }
    void OnBuildingNeighbour(GameEntity&, int32_t count, bool left, bool right, bool top,
                             bool bottom) override {
        // The fields are joined without separators in parameter order, so count 3 with left and
        // bottom set reads 31001.
        calls.push_back("neighbours " + std::to_string(count) + std::to_string(left) + std::to_string(right) +
                        std::to_string(top) + std::to_string(bottom));
    }
    void OnAnyCompleted(OtherEntity&) override { calls.push_back("any completed"); }
    void OnCompleted(OtherEntity&) override { calls.push_back("completed"); }
    void OnTimerStopped(OtherEntity& e) override {
        calls.push_back("timer stopped " + std::to_string(e.hasTimer()));
    }
    void OnAnyTimerStopped(OtherEntity&) override { calls.push_back("any timer stopped"); }
    void OnAnyEvent(OtherEntity&) override { calls.push_back("any event"); }
    void OnAnySaveGame(OtherEntity&, const std::shared_ptr<PlayerSave>& save) override {
        // The save may be null, so it is tested here and never dereferenced.
        calls.push_back(std::string("save ") + (save ? "record" : "none"));
    }
    void OnAnyCell(GameEntity&, bool purchased) override {
        calls.push_back("cell " + std::to_string(purchased));
    }
    void OnAnyEngineerSentEvent(GameEntity&, const GameEntityRef&, const GameEntityRef&,
                                bool forward) override {
        calls.push_back("engineer " + std::to_string(forward));
    }
    void OnAnyGold(GameEntity&, int32_t value) override { calls.push_back("gold " + std::to_string(value)); }
};

// These totals are fixed by hand. Adding or dropping an event in the model changes the size of its
// feature, and the number here has to change with it.
TEST_F(ModelTest, FeaturesHoldEverySystem) {
    EXPECT_EQ(GameEventSystems(contexts).size(), 34u);
    EXPECT_EQ(EconomicEventSystems(contexts).size(), 17u);
    EXPECT_EQ(InputEventSystems(contexts).size(), 1u);
    EXPECT_EQ(OtherEventSystems(contexts).size(), 14u);
}

// Changes are gathered until Execute runs. Three writes to money therefore give one delivery per
// carrier with the last value, and two carriers sharing the recorder give two equal entries.
TEST_F(ModelTest, AnyAddedDeliversTheLastValuesOncePerCarrier) {
    EconomicEventSystems feature(contexts);
    Recorder r;
    economic.CreateEntity().AddAnyMoneyListener(&r);
    economic.CreateEntity().AddAnyMoneyListener(&r);
    economic.SetMoney(EngNotation(1, 0));
    economic.ReplaceMoney(EngNotation(2, 0));
    economic.ReplaceMoney(EngNotation(3, 0));
    feature.Execute();
    const std::string three = "money " + EngNotation(3, 0).ToString();
    EXPECT_EQ(r.calls, (std::vector<std::string>{three, three}));
}

TEST_F(ModelTest, SelfAddedHearsOnlyItsOwnEntity) {
    EconomicEventSystems feature(contexts);
    Recorder r;
    // The flags are set on the context and not on an entity; the entities that carry them are then
    // fetched by flag.
    economic.isEnergyBank(true);
    economic.isXEnergyBank(true);
    EconomicEntity* bank = economic.energyBankEntity();
    EconomicEntity* train = economic.xEnergyBankEntity();
    bank->AddEnergyListener(&r);
    train->AddEnergy(EngNotation(4, 0), EngNotation(8, 0));
    feature.Execute();
    // The train's energy changed but the listener sits on the bank, so nothing may arrive.
    // Checking before the bank changes keeps the two cases apart.
    EXPECT_TRUE(r.calls.empty());
    bank->AddEnergy(EngNotation(1, 0), EngNotation(2, 0));
    feature.Execute();
    EXPECT_EQ(r.calls, std::vector<std::string>{"bank energy " + EngNotation(1, 0).ToString() + "/" +
                                                EngNotation(2, 0).ToString()});
}

TEST_F(ModelTest, FieldsArriveInDeclarationOrderAndRemovalsReachDestroyedEntities) {
    GameEventSystems feature(contexts);
    Recorder r;
    // The removal listener sits on its own entity, so it is still there after the building has
    // been destroyed.
    game.CreateEntity().AddAnyBuildingRemovedListener(&r);
    GameEntity& building = game.CreateEntity();
    building.AddBuilding(nullptr);
    building.AddBuildingNeighbourListener(&r);
    building.AddBuildingNeighbour(3, true, false, false, true);
    // The first run delivers the neighbour values while the building is alive. Destroying it then
    // yields only the removal call, with enabled 0; losing the neighbour component adds no second
    // neighbour entry.
    feature.Execute();
    building.Destroy();
    feature.Execute();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"neighbours 31001", "building removed, enabled 0"}));
}

// Listeners and changes are both set up in the order engineer, gold, cell, and the calls come back
// reversed. The order must therefore come from the feature and not from the order of the writes.
TEST_F(ModelTest, PrioritiesPutCellsFirstAndEngineersLast) {
    GameEventSystems feature(contexts);
    Recorder r;
    GameEntity& carrier = game.CreateEntity();
    carrier.AddAnyEngineerSentEventListener(&r);
    carrier.AddAnyGoldListener(&r);
    carrier.AddAnyCellListener(&r);
    game.CreateEntity().AddEngineerSentEvent(nullptr, nullptr, true);
    game.SetGold(2);
    game.CreateEntity().AddCell(false);
    feature.Execute();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"cell 0", "gold 2", "engineer 1"}));
}

TEST_F(ModelTest, OtherFeatureOrderOnOneChange) {
    OtherEventSystems feature(contexts);
    RemoveEventsSystemOther removal(contexts);
    Recorder r;
    OtherEntity& carrier = other.CreateEntity();
    carrier.AddAnyCompletedListener(&r);
    carrier.AddOtherAnyTimerStoppedListener(&r);
    carrier.AddOtherAnyEventListener(&r);
    carrier.AddAnySaveGameListener(&r);

    OtherEntity& goal = other.CreateEntity();
    goal.AddCompletedListener(&r);
    goal.AddOtherTimerStoppedListener(&r);
    goal.isCompleted(true);
    // The goal has no timer component, which is why its own callback later records timer stopped
    // 0.
    goal.isTimerStopped(true);

    OtherEntity& save = other.CreateEntity();
    save.AddSaveGame(nullptr);
    save.isEvent(true);
    OtherEntity& kept = other.CreateEntity();
    kept.isEvent(true);
    // The flag is set and cleared before the feature runs, so this entity causes no callback. The
    // single any event entry belongs to the save entity.
    kept.isEvent(false);

    feature.Execute();
    // The removal has to run after the feature. The other way round, the save entity would be
    // destroyed before its listeners were told.
    removal.Execute();
    // The expected order differs from the order of the writes: the timer was stopped before the
    // save entity existed, yet its two calls come last.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"any completed", "completed", "any event", "save none",
                                                 "timer stopped 0", "any timer stopped"}));
    EXPECT_FALSE(save.isEnabled());
    // Removal goes by the flag as it stands when the system runs, so an entity whose flag was
    // cleared in time survives.
    EXPECT_TRUE(kept.isEnabled());
}

}  // namespace
}  // namespace vh
