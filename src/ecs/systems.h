#pragma once
// Systems and ordered systems lists. A system overrides the phases it takes part in; a list runs
// its members phase by phase in the order they were added, nested lists in place. The lists are
// only read while a phase runs, so a member may start a nested step through the same list.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::ecs {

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
};

class Systems : public System {
  public:
    Systems() = default;
    // The name is for readers of the code only; it is not kept.
    explicit Systems(std::string_view /*name*/) {}

    System& Add(std::unique_ptr<System> system) {
        members_.push_back(std::move(system));
        return *members_.back();
    }
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *made;
        members_.push_back(std::move(made));
        return ref;
    }
    size_t size() const { return members_.size(); }

    void Initialize() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->Initialize();
    }
    void Execute() override {
        for (size_t i = 0; i < members_.size(); ++i) members_[i]->Execute();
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

  private:
    std::vector<std::unique_ptr<System>> members_;
};

}  // namespace vh::ecs
