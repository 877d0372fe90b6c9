#pragma once
// A reactive system: a collector, a filter evaluated when the system runs, and an execute step over
// the entities that passed. Each run keeps its own list and retains with its own owner, so a run
// started from inside Execute (a callback that runs a nested step) neither retains an entity twice
// nor disturbs the list the outer run is walking. The kept entities are released when Execute
// returns or throws.
//
// A subclass's Execute(list) hides the per-step Execute(); subclasses that are run directly rather
// than through a System& add `using ReactiveSystem<E>::Execute;`.
#include <memory>
#include <utility>
#include <vector>

#include "ecs/collector.h"
#include "ecs/context.h"
#include "ecs/systems.h"

namespace vh::ecs {

template <class E = Entity>
class ReactiveSystem : public System {
  public:
    explicit ReactiveSystem(std::unique_ptr<Collector> collector) : collector_(std::move(collector)) {}
    ReactiveSystem(Context& context, const Matcher& trigger, GroupEvent event = GroupEvent::Added)
        : ReactiveSystem(context.CreateCollector(trigger, event)) {}

    void Execute() final {
        if (collector_->count() == 0) return;
        if (!worthRunning()) {
            collector_->ClearCollectedEntities();
            return;
        }
        Run run(*this);
        std::vector<E*>& kept = *run.kept;
        for (Entity* e : collector_->collectedEntities()) {
            E* typed = static_cast<E*>(e);
            if (Filter(*typed)) {
                // Each collected once, into a list that holds nothing yet.
                typed->RetainNew(run.kept);
                kept.push_back(typed);
            }
        }
        collector_->ClearCollectedEntities();
        if (!kept.empty()) Execute(kept);
    }

    void ActivateReactiveSystems() override { collector_->Activate(); }
    void DeactivateReactiveSystems() override { collector_->Deactivate(); }
    void ClearReactiveSystems() override { collector_->ClearCollectedEntities(); }
    Collector* idleWhenEmpty() final { return collector_.get(); }

    Collector& collector() { return *collector_; }
    // How many runs are on the stack right now (0 outside Execute).
    int depth() const { return depth_; }

  protected:
    virtual bool Filter(E& entity) = 0;
    virtual void Execute(std::vector<E*>& entities) = 0;
    // A run that could not have any effect may skip the filtering and just drop what was collected.
    virtual bool worthRunning() { return true; }

  private:
    // One kept list per nesting depth; the list's address is the retain owner of that run.
    struct Run {
        ReactiveSystem& system;
        std::vector<E*>* kept;
        explicit Run(ReactiveSystem& s) : system(s) {
            if (static_cast<size_t>(s.depth_) == s.lists_.size())
                s.lists_.push_back(std::make_unique<std::vector<E*>>());
            kept = s.lists_[static_cast<size_t>(s.depth_)].get();
            ++s.depth_;
        }
        ~Run() {
            for (E* e : *kept) e->Release(kept);
            kept->clear();
            --system.depth_;
        }
    };

    std::unique_ptr<Collector> collector_;
    std::vector<std::unique_ptr<std::vector<E*>>> lists_;
    int depth_ = 0;
};

}  // namespace vh::ecs
