// Entity-side accessors: data, flag, listener and shared-component accessors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ecs/ecs_error.h"
#include "model_test_support.h"

namespace vh {
namespace {

using test::GroupEvents;
using test::ModelTest;

// The group is fetched before the first change, so its counters cover the whole life of the
// component. Add needs the component to be absent, while Remove and the getter need it to be
// present; breaking either rule throws EcsError.
TEST_F(ModelTest, DataAccessorsAddReplaceRemove) {
    GameEntity& e = game.CreateEntity();
    GroupEvents events(game.GetGroup(GameMatcher::BuildingNeighbour()));

    EXPECT_FALSE(e.hasBuildingNeighbour());
    e.AddBuildingNeighbour(2, true, false, true, false);
    ASSERT_TRUE(e.hasBuildingNeighbour());
    const BuildingNeighbourComponent& first = e.buildingNeighbour();
    EXPECT_EQ(first.count, 2);
    // The arguments after the count run left, right, top, bottom, so true, false, true, false sets
    // left and top. Swapping two of these bools still compiles, which is why all four are checked.
    EXPECT_TRUE(first.left && first.top && !first.right && !first.bottom);
    EXPECT_THROW(e.AddBuildingNeighbour(1, false, false, false, false), ecs::EcsError);

    // Equal values still make a new instance and still notify.
    e.ReplaceBuildingNeighbour(2, true, false, true, false);
    // Only the address of the old instance is used from here on. Its fields must not be relied on
    // after the replacement, because instances can be recycled.
    EXPECT_NE(&e.buildingNeighbour(), &first);
    // The first add counts one. The replacement then reports a removal, an addition and an update
    // together, giving 2 added, 1 removed and 1 updated.
    EXPECT_EQ(events.added, 2);
    EXPECT_EQ(events.removed, 1);
    EXPECT_EQ(events.updated, 1);

    e.RemoveBuildingNeighbour();
    EXPECT_FALSE(e.hasBuildingNeighbour());
    EXPECT_THROW(e.RemoveBuildingNeighbour(), ecs::EcsError);
    EXPECT_THROW(e.buildingNeighbour(), ecs::EcsError);
}

// With no component to replace, Replace acts as a plain Add: one addition is reported and no
// update.
TEST_F(ModelTest, ReplaceWithoutComponentAdds) {
    GameEntity& e = game.CreateEntity();
    GroupEvents events(game.GetGroup(GameMatcher::Gold()));
    e.ReplaceGold(7);
    EXPECT_EQ(e.gold().value, 7);
    EXPECT_EQ(events.added, 1);
    EXPECT_EQ(events.updated, 0);
}

TEST_F(ModelTest, RecycledInstancesShowOnlyTheNewValues) {
    GameEntity& a = game.CreateEntity();
    a.AddFuel(12.5f, true);
    // The pointer is kept past the removal solely to compare addresses later.
    const FuelComponent* used = &a.fuel();
    a.RemoveFuel();

    GameEntity& b = game.CreateEntity();
    // Both values differ from the 12.5 and true stored before, so a field left over from the
    // earlier use would show up. The second entity also proves that instances are reused across
    // entities, not just within one.
    b.AddFuel(0.f, false);
    EXPECT_EQ(&b.fuel(), used);  // the pool handed the same instance back
    EXPECT_EQ(b.fuel().secondsLeft, 0.f);
    EXPECT_FALSE(b.fuel().working);
}

// Unlike Replace on a data component, writing the value a flag already has reports nothing. Two
// writes of true give one addition, and two writes of false give one removal.
TEST_F(ModelTest, FlagWritesNotifyOnlyOnChange) {
    GameEntity& e = game.CreateEntity();
    GroupEvents events(game.GetGroup(GameMatcher::Blocked()));
    e.isBlocked(true);
    e.isBlocked(true);
    EXPECT_TRUE(e.isBlocked());
    EXPECT_EQ(events.added, 1);
    e.isBlocked(false);
    e.isBlocked(false);
    EXPECT_FALSE(e.isBlocked());
    EXPECT_EQ(events.removed, 1);
}

TEST_F(ModelTest, ListsKeepTheirIdentity) {
    OtherEntity& e = other.CreateEntity();
    auto completed = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"t1"});
    e.AddTutorial(completed, std::nullopt);
    // The list read from the component goes straight back in, so only the active entry changes.
    // The new instance must hold the same shared list and not a copy of its elements.
    e.ReplaceTutorial(e.tutorial().completed, std::string("t2"));
    EXPECT_EQ(e.tutorial().completed, completed);
    // A push through the local pointer is visible through the component, taking the size from 1 to
    // 2 without any Replace. Code that holds the list can therefore change it without going
    // through an accessor.
    completed->push_back("t2");
    EXPECT_EQ(e.tutorial().completed->size(), 2u);
    EXPECT_EQ(e.tutorial().active, std::optional<std::string>("t2"));
}

// The callback is empty because no event system runs in the test below; the objects serve only as
// distinct addresses in the list.
class MoneyListener : public IAnyMoneyListener {
  public:
    void OnAnyMoney(EconomicEntity&, const EngNotation&) override {}
};

TEST_F(ModelTest, ListenerAccessors) {
    MoneyListener l1, l2;
    EconomicEntity& carrier = economic.CreateEntity();
    GroupEvents events(economic.GetGroup(EconomicMatcher::AnyMoneyListener()));

    // Removing a listener before any was added throws, since there is no listener component to
    // take it from.
    EXPECT_THROW(carrier.RemoveAnyMoneyListener(&l1, true), ecs::EcsError);

    carrier.AddAnyMoneyListener(&l1);
    // Keeps the pointer to the list, not its elements, so the identity check below can tell an
    // append from a rebuilt list.
    auto list = carrier.anyMoneyListener().value;
    carrier.AddAnyMoneyListener(&l1);  // no check for one already there
    carrier.AddAnyMoneyListener(&l2);
    EXPECT_EQ(carrier.anyMoneyListener().value, list);  // every add keeps the same list
    EXPECT_EQ(*list, (std::vector<IAnyMoneyListener*>{&l1, &l1, &l2}));
    EXPECT_EQ(events.added, 3);  // one add, then two replacements
    EXPECT_EQ(events.updated, 2);

    // One call takes out one entry: the list goes from l1, l1, l2 to l1, l2. The true argument has
    // no effect yet, because it drops the component only when the list becomes empty.
    carrier.RemoveAnyMoneyListener(&l1, true);
    EXPECT_EQ(*carrier.anyMoneyListener().value, (std::vector<IAnyMoneyListener*>{&l1, &l2}));
    carrier.RemoveAnyMoneyListener(&l1, true);
    carrier.RemoveAnyMoneyListener(&l2, false);
    ASSERT_TRUE(carrier.hasAnyMoneyListener());  // false keeps an empty list
    EXPECT_TRUE(carrier.anyMoneyListener().value->empty());

    carrier.AddAnyMoneyListener(&l2);
    carrier.RemoveAnyMoneyListener(&l2, true);
    EXPECT_FALSE(carrier.hasAnyMoneyListener());
}

TEST_F(ModelTest, SharedComponentsThroughTheirInterfaces) {
    // Each context has its own index for the shared class.
    EconomicEntity& bank = economic.CreateEntity();
    // The calls go through the interface and the checks through the concrete entity, which shows
    // that both reach the same component slot in the economic context.
    ITimerEntity& timed = bank;
    EXPECT_THROW(timed.timer(), ecs::EcsError);
    timed.AddTimer(3.5f);
    EXPECT_TRUE(bank.HasComponent(EconomicComponentsLookup::Timer));
    EXPECT_EQ(bank.timer().expiresAtTime, 3.5f);

    OtherEntity& event = other.CreateEntity();
    IEventEntity& flagged = event;
    flagged.isEvent(true);
    EXPECT_TRUE(event.HasComponent(OtherComponentsLookup::Event));
    ITimerStoppedEntity& stopped = event;
    stopped.isTimerStopped(true);
    EXPECT_TRUE(event.isTimerStopped());
}

TEST_F(ModelTest, EntityReferencesReadNoneOnceTheEntityIsGone) {
    GameEntity& building = game.CreateEntity();
    GameEntity& cell = game.CreateEntity();
    cell.AddBuildingLink(GameEntityRef(building));
    EXPECT_EQ(cell.buildingLink().value.get(), &building);
    building.Destroy();
    // The cell keeps its link component after the building is destroyed; only the reference inside
    // reads null. Callers must test the pointer even when the component is present.
    EXPECT_EQ(cell.buildingLink().value.get(), nullptr);
}

}  // namespace
}  // namespace vh
