#pragma once
// Small fixtures for the model tests: a fresh Contexts per test, a counter of group notifications,
// and stand-in design rows (the model only compares their addresses).
#include <gtest/gtest.h>

#include <memory>

#include "ecs/group.h"
#include "model/model.h"

namespace vh::test {

class ModelTest : public ::testing::Test {
  protected:
    Contexts contexts;
    GameContext& game = contexts.game();
    EconomicContext& economic = contexts.economic();
    OtherContext& other = contexts.other();
    InputContext& input = contexts.input();
};

// Counts what one group reports.
class GroupEvents : public ecs::GroupObserver {
  public:
    explicit GroupEvents(ecs::Group& group) : group_(group) { group_.addObserver(this); }
    ~GroupEvents() override { group_.removeObserver(this); }
    int added = 0, removed = 0, updated = 0;

  private:
    void onEntityAdded(ecs::Group&, ecs::Entity&, int, ecs::IComponent*) override { ++added; }
    void onEntityRemoved(ecs::Group&, ecs::Entity&, int, ecs::IComponent*) override { ++removed; }
    void onEntityUpdated(ecs::Group&, ecs::Entity&, int, ecs::IComponent*, ecs::IComponent*) override {
        ++updated;
    }
    ecs::Group& group_;
};

// Distinct addresses that stand for design rows.
template <class Row>
const Row* fakeRow(int n) {
    static char storage[8];
    return reinterpret_cast<const Row*>(&storage[n]);
}

}  // namespace vh::test
