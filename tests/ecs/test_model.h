/*
 * Ties component types to fixed indices and builds on them the entity, context, position index,
 * event systems and group recorder that tests share. A setter takes a component from the entity,
 * fills it and then attaches it under its index; matchers, the position index and the event
 * systems watch those same indices. An event system finds listeners in a component stored under a
 * second index and calls them through the lambda given by its make function. Type and index are
 * passed side by side in these calls, so the two must be kept in agreement.
 */
#pragma once
// A small hand-written model over the framework, shaped like the generated one: components sorted
// by name, an entity class with named accessors, listener interfaces and event systems.
#include <string>
#include <vector>

#include "ecs/ecs.h"
#include "values/point.h"

namespace vh::ecs::test {

// Declared early because the listener interfaces and TargetComponent name the entity, while the
// entity class itself needs the components to be complete.
class TestEntity;

struct IAnyBlockedListener {
    virtual ~IAnyBlockedListener() = default;
    // Carries no value, as BlockedComponent has none.
    virtual void OnAnyBlocked(TestEntity& entity) = 0;
};
struct IAnyMoneyListener {
    virtual ~IAnyMoneyListener() = default;
    virtual void OnAnyMoney(TestEntity& entity, long long value) = 0;
};
struct IAnyPositionRemovedListener {
    virtual ~IAnyPositionRemovedListener() = default;
    // Passes the entity alone, without the position that was removed.
    virtual void OnAnyPositionRemoved(TestEntity& entity) = 0;
};
// Has the shape of IAnyMoneyListener but is called by a different system, with its list under a
// different index, so one object can implement both and be registered for either.
struct IMoneyListener {
    virtual ~IMoneyListener() = default;
    virtual void OnMoney(TestEntity& entity, long long value) = 0;
};

// Listeners are kept as component data on an entity, so registering one goes through the same
// indices as ordinary components.
struct AnyBlockedListenerComponent : IComponent {
    ListenerList<IAnyBlockedListener> value;
};
struct AnyMoneyListenerComponent : IComponent {
    ListenerList<IAnyMoneyListener> value;
};
struct AnyPositionRemovedListenerComponent : IComponent {
    ListenerList<IAnyPositionRemovedListener> value;
};
// An empty flag: whether the entity has the component is the whole value.
struct BlockedComponent : IComponent {};
struct MoneyComponent : IComponent {
    long long value = 0;
    // Appends to out and leaves what is already there; the name Money with value 7 adds "Money=7".
    void appendText(std::string& out, std::string_view name) const override {
        out += name;
        out += "=" + std::to_string(value);
    }
};
struct MoneyListenerComponent : IComponent {
    ListenerList<IMoneyListener> value;
};
struct NameComponent : IComponent {
    std::string value;
};
// The position index takes its key from value alone, so entities at one point share a key even
// when their stations differ.
struct PositionComponent : IComponent {
    Point value;
    int station = 0;
};
struct TargetComponent : IComponent {
    EntityRef<TestEntity> value;
};

// The constants, componentNames and componentTypes form one table and must keep the same order.
// Money is 4, so it is the fifth entry in both lists; a component inserted before it moves every
// later constant up by one.
struct TestLookup {
    static constexpr int AnyBlockedListener = 0;
    static constexpr int AnyMoneyListener = 1;
    static constexpr int AnyPositionRemovedListener = 2;
    static constexpr int Blocked = 3;
    static constexpr int Money = 4;
    static constexpr int MoneyListener = 5;
    static constexpr int Name = 6;
    static constexpr int Position = 7;
    static constexpr int Target = 8;
    // Must equal the length of both lists below; the context is built with it and matcherOf loops
    // up to it.
    static constexpr int TotalComponents = 9;

    // Returns a reference to a function static because matcherOf hands out the vector's address,
    // which has to stay valid as long as the cached matchers do.
    static const std::vector<std::string>& componentNames() {
        static const std::vector<std::string> names = {"AnyBlockedListener",
                                                       "AnyMoneyListener",
                                                       "AnyPositionRemovedListener",
                                                       "Blocked",
                                                       "Money",
                                                       "MoneyListener",
                                                       "Name",
                                                       "Position",
                                                       "Target"};
        return names;
    }
    // The pointers stay valid after the vector is gone, since type_info objects live until the
    // program ends.
    static std::vector<const std::type_info*> componentTypes() {
        return {&typeid(AnyBlockedListenerComponent),
                &typeid(AnyMoneyListenerComponent),
                &typeid(AnyPositionRemovedListenerComponent),
                &typeid(BlockedComponent),
                &typeid(MoneyComponent),
                &typeid(MoneyListenerComponent),
                &typeid(NameComponent),
                &typeid(PositionComponent),
                &typeid(TargetComponent)};
    }
};

using L = TestLookup;

// Holds no fields of its own: what the accessors read and write is in the components stored under
// the indices of L.
class TestEntity : public Entity {
  public:
    const MoneyComponent& money() const { return Get<MoneyComponent>(L::Money); }
    bool hasMoney() const { return HasComponent(L::Money); }
    // The value is written before AddComponent takes the component, so whatever reads it during
    // that call sees the new amount.
    void AddMoney(long long newValue) {
        auto* c = CreateComponent<MoneyComponent>(L::Money);
        c->value = newValue;
        AddComponent(L::Money, c);
    }
    // Fills a second component and does not write into the current one, which keeps the old and
    // new values apart for observers that are given both. The stress test calls this on entities
    // with and without money.
    void ReplaceMoney(long long newValue) {
        auto* c = CreateComponent<MoneyComponent>(L::Money);
        c->value = newValue;
        ReplaceComponent(L::Money, c);
    }
    void RemoveMoney() { RemoveComponent(L::Money); }

    const NameComponent& name() const { return Get<NameComponent>(L::Name); }
    void AddName(std::string newValue) {
        auto* c = CreateComponent<NameComponent>(L::Name);
        c->value = std::move(newValue);
        AddComponent(L::Name, c);
    }
    void ReplaceName(std::string newValue) {
        auto* c = CreateComponent<NameComponent>(L::Name);
        c->value = std::move(newValue);
        ReplaceComponent(L::Name, c);
    }

    const PositionComponent& position() const { return Get<PositionComponent>(L::Position); }
    void AddPosition(Point newValue, int newStation) {
        auto* c = CreateComponent<PositionComponent>(L::Position);
        c->value = newValue;
        c->station = newStation;
        AddComponent(L::Position, c);
    }
    // Sets point and station together; to change one, pass the current value of the other.
    void ReplacePosition(Point newValue, int newStation) {
        auto* c = CreateComponent<PositionComponent>(L::Position);
        c->value = newValue;
        c->station = newStation;
        ReplaceComponent(L::Position, c);
    }
    void RemovePosition() { RemoveComponent(L::Position); }

    const TargetComponent& target() const { return Get<TargetComponent>(L::Target); }
    void AddTarget(EntityRef<TestEntity> newValue) {
        auto* c = CreateComponent<TargetComponent>(L::Target);
        c->value = newValue;
        AddComponent(L::Target, c);
    }

    bool isBlocked() const { return HasComponent(L::Blocked); }
    // The overload with an argument sets the flag, the one without reads it, so
    // e->isBlocked(!e->isBlocked()) toggles it.
    void isBlocked(bool v) { SetFlag<BlockedComponent>(L::Blocked, v); }

    // The caller keeps ownership of the listener; the stress test passes the address of a local
    // object.
    void AddAnyMoneyListener(IAnyMoneyListener* l) {
        AddListener<AnyMoneyListenerComponent>(*this, L::AnyMoneyListener, l);
    }
    void RemoveAnyMoneyListener(IAnyMoneyListener* l, bool removeComponentWhenEmpty) {
        RemoveListener<AnyMoneyListenerComponent>(*this, L::AnyMoneyListener, l, removeComponentWhenEmpty);
    }
    void AddAnyBlockedListener(IAnyBlockedListener* l) {
        AddListener<AnyBlockedListenerComponent>(*this, L::AnyBlockedListener, l);
    }
    void AddAnyPositionRemovedListener(IAnyPositionRemovedListener* l) {
        AddListener<AnyPositionRemovedListenerComponent>(*this, L::AnyPositionRemovedListener, l);
    }
    void AddMoneyListener(IMoneyListener* l) {
        AddListener<MoneyListenerComponent>(*this, L::MoneyListener, l);
    }
    void RemoveMoneyListener(IMoneyListener* l, bool removeComponentWhenEmpty) {
        RemoveListener<MoneyListenerComponent>(*this, L::MoneyListener, l, removeComponentWhenEmpty);
    }
};

class TestContext : public TypedContext<TestEntity> {
  public:
    // Count, names and types come from the same table as the accessors' indices, so the context
    // and the entities agree on what each index means.
    TestContext()
        : TypedContext(L::TotalComponents, 0, ContextInfo{"Test", L::componentNames(), L::componentTypes()}) {
    }
};

// Builds one single-component matcher per index on the first call and returns references into that
// static vector, so they stay valid between calls. The index must be from 0 to 8, as the subscript
// is not checked.
inline const Matcher& matcherOf(int index) {
    static std::vector<Matcher> cache = [] {
        std::vector<Matcher> m;
        for (int i = 0; i < L::TotalComponents; ++i) {
            m.push_back(Matcher::AllOf({i}).withComponentNames(&L::componentNames()));
        }
        return m;
    }();
    return cache[static_cast<size_t>(index)];
}

using PositionIndex = EntityIndex<TestEntity, Point>;

// Indexes the entities that have a Position by their point. The key lambda casts without a check,
// so it relies on being given a PositionComponent.
inline PositionIndex& addPositionIndex(TestContext& ctx) {
    auto index = std::make_unique<PositionIndex>(
        "Position", ctx.GetGroup(matcherOf(L::Position)),
        [](const IComponent& c) { return static_cast<const PositionComponent&>(c).value; });
    // Taken before the move, which leaves index null. The context owns the object afterwards, so
    // the reference must not be used once the context is gone.
    PositionIndex& ref = *index;
    ctx.AddEntityIndex(std::move(index));
    return ref;
}

using AnyMoneyEventSystem =
    AnyAddedEventSystem<TestEntity, MoneyComponent, AnyMoneyListenerComponent, IAnyMoneyListener>;
using AnyBlockedEventSystem =
    AnyAddedEventSystem<TestEntity, void, AnyBlockedListenerComponent, IAnyBlockedListener>;
using AnyPositionRemovedEventSystem =
    AnyRemovedEventSystem<TestEntity, AnyPositionRemovedListenerComponent, IAnyPositionRemovedListener>;
using MoneyEventSystem =
    SelfAddedEventSystem<TestEntity, MoneyComponent, MoneyListenerComponent, IMoneyListener>;

// The first index is the component watched, the second is where the listeners are stored. The
// lambda unpacks the component, so the listener receives the plain amount.
inline std::unique_ptr<AnyMoneyEventSystem> makeAnyMoney(TestContext& ctx) {
    return std::make_unique<AnyMoneyEventSystem>(
        ctx, L::Money, L::AnyMoneyListener,
        [](IAnyMoneyListener& l, TestEntity& e, const MoneyComponent& c) { l.OnAnyMoney(e, c.value); });
}
// The component type in this system's alias is void, so the lambda gets no component argument.
inline std::unique_ptr<AnyBlockedEventSystem> makeAnyBlocked(TestContext& ctx) {
    return std::make_unique<AnyBlockedEventSystem>(
        ctx, L::Blocked, L::AnyBlockedListener,
        [](IAnyBlockedListener& l, TestEntity& e) { l.OnAnyBlocked(e); });
}
inline std::unique_ptr<AnyPositionRemovedEventSystem> makeAnyPositionRemoved(TestContext& ctx) {
    return std::make_unique<AnyPositionRemovedEventSystem>(
        ctx, L::Position, L::AnyPositionRemovedListener,
        [](IAnyPositionRemovedListener& l, TestEntity& e) { l.OnAnyPositionRemoved(e); });
}
// Watches the same component as makeAnyMoney but reads its listeners from L::MoneyListener.
inline std::unique_ptr<MoneyEventSystem> makeMoney(TestContext& ctx) {
    return std::make_unique<MoneyEventSystem>(
        ctx, L::Money, L::MoneyListener,
        [](IMoneyListener& l, TestEntity& e, const MoneyComponent& c) { l.OnMoney(e, c.value); });
}

// Writes every group notification as one line: "added 0 Money", "updated 2 Position".
class RecordingObserver : public GroupObserver {
  public:
    // Registers its own address with the group, so the observer has to stay at one place in memory
    // while it is registered.
    explicit RecordingObserver(Group& g) : group_(&g) { g.addObserver(this); }
    ~RecordingObserver() override {
        // Skipped when the group went first, so observer and group may be destroyed in either
        // order.
        if (group_ != nullptr) group_->removeObserver(this);
    }
    void onEntityAdded(Group&, Entity& e, int index, IComponent*) override { write("added", e, index); }
    void onEntityRemoved(Group&, Entity& e, int index, IComponent*) override { write("removed", e, index); }
    void onEntityUpdated(Group&, Entity& e, int index, IComponent*, IComponent*) override {
        write("updated", e, index);
    }
    // Forgets the group so that the destructor does not call into a destroyed object.
    void onGroupDestroyed(Group&) override { group_ = nullptr; }

    std::vector<std::string> lines;

  private:
    // Names the entity by its creation index, which a test can write down in advance, unlike an
    // address. Creation index 2 with component index 7 gives "added 2 Position".
    void write(const char* what, Entity& e, int index) {
        lines.push_back(std::string(what) + " " + std::to_string(e.creationIndex()) + " " +
                        L::componentNames()[static_cast<size_t>(index)]);
    }
    Group* group_;
};

}  // namespace vh::ecs::test
