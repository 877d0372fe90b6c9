#pragma once
// Systems and ordered systems lists. A system overrides the phases it takes part in; a list runs
// its members phase by phase in the order they were added, nested lists in place. The lists are
// only read while a phase runs, so a member may start a nested step through the same list.
//
// A reactive member with nothing collected does nothing when executed, so the list passes over it
// without a call (its collector keeps the list's board up to date).
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/fill_board.h"

namespace vh::ecs {

class Collector;

class System {
  public:
    virtual ~System() = default;
    virtual void Initialize() {}
    virtual void Execute() {}
    virtual void Cleanup() {}
    virtual void TearDown() {}
    // Reactive systems and lists act on these; other systems ignore them.
    virtual void ActivateReactiveSystems() {}
    virtual void DeactivateReactiveSystems() {}
    virtual void ClearReactiveSystems() {}
    // A reactive system's collector, when its Execute does nothing while the collector is empty.
    virtual Collector* idleWhenEmpty() { return nullptr; }
};

class Systems : public System {
  public:
    Systems() = default;
    // The name is for readers of the code only; it is not kept.
    explicit Systems(std::string_view /*name*/) {}

    System& Add(std::unique_ptr<System> system) {
        join(*system);
        members_.push_back(std::move(system));
        return *members_.back();
    }
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *made;
        join(ref);
        members_.push_back(std::move(made));
        return ref;
    }
    size_t size() const { return members_.size(); }

    void Initialize() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->Initialize();
    }
    void Execute() override {
        if (board_->allIdle()) return;
        // The board is read afresh after each call: a member may fill one after it.
        for (size_t i = board_->nextCalled(0); i < members_.size(); i = board_->nextCalled(i + 1)) {
            members_[i]->Execute();
        }
    }
    void Cleanup() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->Cleanup();
    }
    void TearDown() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->TearDown();
    }
    void ActivateReactiveSystems() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->ActivateReactiveSystems();
    }
    void DeactivateReactiveSystems() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->DeactivateReactiveSystems();
    }
    void ClearReactiveSystems() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->ClearReactiveSystems();
    }

  protected:
    // Whether the member at that position (in the order added) is reactive with nothing collected.
    bool idle(size_t member) const { return board_->idle(member); }

  private:
    // Gives the new member its place on the board.
    void join(System& system);

    // Before the members: their collectors still tell the board while the members go.
    std::unique_ptr<FillBoard> board_ = std::make_unique<FillBoard>();
    std::vector<std::unique_ptr<System>> members_;
};

}  // namespace vh::ecs
