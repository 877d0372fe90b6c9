#pragma once
// The three event-system patterns and the listener-list accessors behind them. A generated event
// system is one of these templates with its context's entity class, the watched component (void
// for a flag), the listener component, the listener interface and a delivery function that calls
// the interface's method with the fields.
//
// Each pass copies the watched component into its own buffer when a changed entity's delivery
// begins, so every listener of that delivery gets those values even if a callback destroys the
// entity and the pooled instance is reused. Buffers are per nesting depth: a callback may start a
// nested step that runs the same system again. A changed entity or carrier that a callback took
// away before the pass reached it is skipped.
#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "ecs/entity_ref.h"
#include "ecs/reactive_system.h"

namespace vh::ecs {

template <class L>
using ListenerList = std::shared_ptr<std::vector<L*>>;

// Appends the listener to the entity's list (duplicates allowed), then replaces the listener
// component with a new instance holding the same list (added when absent).
template <class LC, class L>
void AddListener(Entity& entity, int index, L* listener) {
    ListenerList<L> list = entity.HasComponent(index) ? entity.Get<LC>(index).value : nullptr;
    if (!list) list = std::make_shared<std::vector<L*>>();
    list->push_back(listener);
    LC* c = entity.CreateComponent<LC>(index);
    c->value = std::move(list);
    entity.ReplaceComponent(index, c);
}

// Removes the first occurrence; fails when the entity has no listener component. An emptied list
// removes the component when asked, else the component is replaced with the same list.
template <class LC, class L>
void RemoveListener(Entity& entity, int index, L* listener, bool removeComponentWhenEmpty) {
    ListenerList<L> list = entity.Get<LC>(index).value;
    if (list) {
        auto it = std::find(list->begin(), list->end(), listener);
        if (it != list->end()) list->erase(it);
    }
    if (removeComponentWhenEmpty && (!list || list->empty())) {
        entity.RemoveComponent(index);
        return;
    }
    LC* c = entity.CreateComponent<LC>(index);
    c->value = std::move(list);
    entity.ReplaceComponent(index, c);
}

namespace detail {

struct NoFields {};

template <class E, class W, class L>
struct EventTypes {
    static constexpr bool isFlag = std::is_void_v<W>;
    using Value = std::conditional_t<isFlag, NoFields, W>;
    using DataDeliver = void (*)(L&, E&, const Value&);
    using FlagDeliver = void (*)(L&, E&);
    using Deliver = std::conditional_t<isFlag, FlagDeliver, DataDeliver>;
};

// The per-pass buffers of one nesting depth.
template <class E, class L, class Value>
struct PassBuffers {
    std::vector<EntityRef<E>> carriers;
    std::vector<L*> listeners;
    Value value{};
};

template <class E, class L, class Value>
class PassStack {
  public:
    PassBuffers<E, L, Value>& at(int depth) {
        while (static_cast<size_t>(depth) >= stack_.size())
            stack_.push_back(std::make_unique<PassBuffers<E, L, Value>>());
        return *stack_[static_cast<size_t>(depth)];
    }

  private:
    std::vector<std::unique_ptr<PassBuffers<E, L, Value>>> stack_;
};

// Calls the listeners of one carrier (or of the changed entity itself) from a copy of its list, so
// the list may change during the callbacks.
template <class LC, class E, class L, class Value, class Deliver>
void callListeners(const Entity& holder, int listenerIndex, std::vector<L*>& buffer, E& changed,
                   const Value& value, Deliver deliver) {
    const ListenerList<L>& list = holder.Get<LC>(listenerIndex).value;
    if (!list) return;
    buffer.assign(list->begin(), list->end());
    for (L* l : buffer) {
        if constexpr (std::is_same_v<Deliver, void (*)(L&, E&)>) {
            deliver(*l, changed);
        } else {
            deliver(*l, changed, value);
        }
    }
}

}  // namespace detail

// Any-added (any-removed with Removed = true): every listener of every carrier of the listener
// component hears of every changed entity.
template <class E, class W, class LC, class L, bool Removed = false>
class AnyEventSystem : public ReactiveSystem<E> {
    using Types = detail::EventTypes<E, std::conditional_t<Removed, void, W>, L>;

  public:
    using Value = typename Types::Value;
    using Deliver = typename Types::Deliver;

    AnyEventSystem(Context& context, int watchedIndex, int listenerIndex, Deliver deliver)
        : ReactiveSystem<E>(context, Matcher::AllOf({watchedIndex}),
                            Removed ? GroupEvent::Removed : GroupEvent::Added),
          watched_(watchedIndex),
          listenerIndex_(listenerIndex),
          carriers_(&context.GetGroup(Matcher::AllOf({listenerIndex}))),
          deliver_(deliver) {}
    using ReactiveSystem<E>::Execute;

  protected:
    bool Filter(E& entity) override { return entity.HasComponent(watched_) != Removed; }
    // With no carrier when the pass starts nobody is called, so no callback can add one.
    bool worthRunning() override { return carriers_->count() != 0; }

    void Execute(std::vector<E*>& changed) override {
        auto& b = passes_.at(this->depth() - 1);
        for (E* e : changed) {
            if constexpr (!Types::isFlag) {
                if (!e->HasComponent(watched_)) continue;
                b.value = e->template Get<W>(watched_);
            }
            b.carriers.clear();
            for (Entity* c : *carriers_) b.carriers.emplace_back(static_cast<E*>(c));
            for (const EntityRef<E>& ref : b.carriers) {
                E* carrier = ref.get();
                if (carrier == nullptr || !carrier->HasComponent(listenerIndex_)) continue;
                detail::callListeners<LC>(*carrier, listenerIndex_, b.listeners, *e, b.value, deliver_);
            }
        }
    }

  private:
    int watched_;
    int listenerIndex_;
    Group* carriers_;
    Deliver deliver_;
    detail::PassStack<E, L, Value> passes_;
};

template <class E, class W, class LC, class L>
using AnyAddedEventSystem = AnyEventSystem<E, W, LC, L, false>;
template <class E, class LC, class L>
using AnyRemovedEventSystem = AnyEventSystem<E, void, LC, L, true>;

// Self-added: the listeners on the changed entity itself.
template <class E, class W, class LC, class L>
class SelfAddedEventSystem : public ReactiveSystem<E> {
    using Types = detail::EventTypes<E, W, L>;

  public:
    using Value = typename Types::Value;
    using Deliver = typename Types::Deliver;

    SelfAddedEventSystem(Context& context, int watchedIndex, int listenerIndex, Deliver deliver)
        : ReactiveSystem<E>(context, Matcher::AllOf({watchedIndex}), GroupEvent::Added),
          watched_(watchedIndex),
          listenerIndex_(listenerIndex),
          deliver_(deliver) {}
    using ReactiveSystem<E>::Execute;

  protected:
    bool Filter(E& entity) override {
        return entity.HasComponent(watched_) && entity.HasComponent(listenerIndex_);
    }

    void Execute(std::vector<E*>& changed) override {
        auto& b = passes_.at(this->depth() - 1);
        for (E* e : changed) {
            if (!e->HasComponent(listenerIndex_)) continue;
            if constexpr (!Types::isFlag) {
                if (!e->HasComponent(watched_)) continue;
                b.value = e->template Get<W>(watched_);
            }
            detail::callListeners<LC>(*e, listenerIndex_, b.listeners, *e, b.value, deliver_);
        }
    }

  private:
    int watched_;
    int listenerIndex_;
    Deliver deliver_;
    detail::PassStack<E, L, Value> passes_;
};

}  // namespace vh::ecs
