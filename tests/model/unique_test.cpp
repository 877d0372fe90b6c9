// Context-side accessors of unique components and unique flags.
#include <gtest/gtest.h>

#include <string>

#include "ecs/ecs_error.h"
#include "model_test_support.h"

namespace vh {
namespace {

using test::ModelTest;

// Each case sets a component, sets it again with another value, and turns the caught exception
// into one string for comparison. For Gold and Ascension the value read back is added after a bar:
// Gold is set to 5, then 9, and the text ends in "|5", so the failed call left the first value in
// place.
TEST_F(ModelTest, SetTwiceFailsWithTheFullTextAndChangesNothing) {
    struct Case {
        // A plain function pointer, so the lambdas below can capture nothing and get the contexts
        // as their argument.
        std::string (*run)(Contexts&);
        const char* text;
    };
    const Case cases[] = {
        {[](Contexts& c) {
             c.game().SetGold(5);
             try {
                 c.game().SetGold(9);
             } catch (const EntityAlreadyHasComponentError& e) {
                 return std::string(e.what()) + "|" + std::to_string(c.game().gold().value);
             }
             return std::string("no failure");
         },
         "Could not set Gold!\nGame already has an entity with GoldComponent!\nYou should check if the "
         "context "
         "already has a goldEntity before setting it or use context.ReplaceGold().|5"},
        {[](Contexts& c) {
             c.other().SetAscension(1);
             try {
                 c.other().SetAscension(2);
             } catch (const EntityAlreadyHasComponentError& e) {
                 return std::string(e.what()) + "|" + std::to_string(c.other().ascension().value);
             }
             return std::string("no failure");
         },
         "Could not set Ascension!\nOther already has an entity with AscensionComponent!\nYou should check "
         "if the "
         "context already has a ascensionEntity before setting it or use context.ReplaceAscension().|1"},
        {[](Contexts& c) {
             // This case reads message() and hint() separately, where the two above read what(),
             // which carries both parts with a line break between them.
             c.economic().SetMoney(EngNotation(1, 0));
             try {
                 c.economic().SetMoney(EngNotation(2, 0));
             } catch (const EntityAlreadyHasComponentError& e) {
                 return e.message() + "|" + e.hint();
             }
             return std::string("no failure");
         },
         "Could not set Money!\nEconomic already has an entity with MoneyComponent!|You should check if the "
         "context "
         "already has a moneyEntity before setting it or use context.ReplaceMoney()."},
    };
    for (const auto& c : cases) {
        // A new Contexts per case, so that the first Set of a case finds no component left by
        // another.
        Contexts fresh;
        EXPECT_EQ(c.run(fresh), c.text);
    }
}

// Replace has two paths: without a carrier it creates the entity, with one it swaps the value
// there. The unchanged pointer and a count of 1 after the second call rule out that a new entity
// was made.
TEST_F(ModelTest, ReplaceCreatesOnceThenReplacesOnThatEntity) {
    EXPECT_FALSE(game.hasGold());
    game.ReplaceGold(3);
    GameEntity* entity = game.goldEntity();
    ASSERT_NE(entity, nullptr);
    game.ReplaceGold(4);
    EXPECT_EQ(game.goldEntity(), entity);
    EXPECT_EQ(game.gold().value, 4);
    EXPECT_EQ(game.count(), 1u);
}

// Absence shows in two ways: goldEntity() answers with nullptr, while gold() and RemoveGold() have
// nothing to work on and throw.
TEST_F(ModelTest, ReadsWithoutTheEntityFailInsteadOfDereferencingNone) {
    EXPECT_EQ(game.goldEntity(), nullptr);
    EXPECT_THROW(game.gold(), ecs::EcsError);
    EXPECT_THROW(game.RemoveGold(), ecs::EcsError);
    // A second carrier added on the entity side makes every context-side read fail.
    game.CreateEntity().AddEngineers(1, 2);
    // A single carrier would be a valid unique entity; it is the second one that leaves
    // engineersEntity() without one answer, and it throws instead of picking one.
    game.CreateEntity().AddEngineers(1, 2);
    EXPECT_THROW(game.engineersEntity(), ecs::EcsError);
}

TEST_F(ModelTest, RemoveDestroysTheWholeEntity) {
    // The reference is used again after RemoveTutorial(), so the check on isEnabled() relies on
    // the object still being readable once its entity is destroyed.
    OtherEntity& tutorial = other.SetTutorial(std::make_shared<std::vector<std::string>>(), std::nullopt);
    // A second component on the same entity shows that removal takes the entity and not just the
    // tutorial component: otherwise the entity would stay enabled and counted.
    tutorial.AddTutorialStartedEvent("intro");
    other.RemoveTutorial();
    EXPECT_FALSE(tutorial.isEnabled());
    EXPECT_EQ(other.count(), 0u);
}

TEST_F(ModelTest, UniqueFlags) {
    other.isNeedSaveGame(true);
    // Setting a flag that is already set must not create a second entity, hence the count of 1.
    other.isNeedSaveGame(true);
    EXPECT_EQ(other.count(), 1u);
    ASSERT_NE(other.needSaveGameEntity(), nullptr);
    EXPECT_TRUE(other.needSaveGameEntity()->isNeedSaveGame());

    other.isNeedSaveGame(false);
    EXPECT_FALSE(other.isNeedSaveGame());
    EXPECT_EQ(other.count(), 0u);
    other.isNeedSaveGame(false);  // nothing to destroy
    EXPECT_EQ(other.count(), 0u);

    // Clearing a bank's flag destroys the bank with everything on it.
    economic.isEnergyBank(true);
    EconomicEntity* bank = economic.energyBankEntity();
    bank->AddEnergy(EngNotation(5, 0), EngNotation(10, 0));
    bank->AddOverflow(EngNotation(0, 0));
    // The other bank sits on an entity of its own, so the count of 1 below is this one, untouched
    // by clearing the first flag.
    economic.isXEnergyBank(true);
    economic.isEnergyBank(false);
    EXPECT_FALSE(bank->isEnabled());
    EXPECT_EQ(economic.count(), 1u);
    EXPECT_TRUE(economic.isXEnergyBank());
}

}  // namespace
}  // namespace vh
