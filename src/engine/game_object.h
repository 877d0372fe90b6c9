#pragma once
// Scene objects and their components. An object has a name, a layer, an active flag, a place in
// the hierarchy, a transform (position, scale with mirroring, rotation about z) and components.
// Keep Handle<GameObject> across frames, never the raw pointer: destroyed objects stay in memory
// only until the end of the frame.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/affine.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "values/vec.h"

namespace vh {

class Backend;
class EngineTime;
class GameObject;
class Scene;
struct RenderContext;

// Bits for the component types that are looked up on most objects every frame (by the draw
// walk, the pointer's hit test, the interface's fades). An object keeps the union of its
// components' bits, so a lookup of such a type passes over objects without one before any cast.
// A type carries a bit by deriving, directly or through a base, from component_kind::Carries of
// it; addComponent gives a component every bit its type carries, so no type has to remember to.
namespace component_kind {
inline constexpr uint32_t kSortGroup = 1u << 0;
inline constexpr uint32_t kPlacementHost = 1u << 1;
inline constexpr uint32_t kCanvas = 1u << 2;
inline constexpr uint32_t kCanvasGroup = 1u << 3;
inline constexpr uint32_t kGraphic = 1u << 4;
inline constexpr uint32_t kRectTransform = 1u << 5;
inline constexpr uint32_t kLayoutController = 1u << 6;
inline constexpr uint32_t kDrawable = 1u << 7;
inline constexpr uint32_t kRectMask = 1u << 8;

// The mark of a kind. Its kKind is the bit that lookups of the type test; a type that carries
// two kinds declares its own kKind, the bit of its lookups.
template <uint32_t Bit>
struct Carries {
    static constexpr uint32_t kKind = Bit;
};

// Every bit that type T carries.
template <typename T>
constexpr uint32_t of() {
    return []<int... I>(std::integer_sequence<int, I...>) {
        return ((std::is_base_of_v<Carries<1u << I>, T> ? 1u << I : 0u) | ...);
    }
    (std::make_integer_sequence<int, 32>{});
}
}  // namespace component_kind

// Behaviour attached to an object. The callbacks run in this order over an object's life:
// onCreate (at once, or after the whole template was built), onEnable (whenever the component
// becomes active and enabled), onStart (before its first update), onUpdate and onLateUpdate each
// frame while active and enabled, onDisable, onDestroy.

class Component : public Tracked {
  public:
    Component() = default;
    virtual ~Component() = default;
    // The component_kind bits of this component's types.
    uint32_t kinds() const { return kind_; }

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    const EngineTime& time() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Routines hosted on this component's object.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);

  protected:
    virtual void onCreate() {}
    virtual void onStart() {}
    // A type that does not override these is left out of the scene's update stages after the
    // first call (most components have nothing to do each frame).
    virtual void onUpdate(float /*dt*/) { skipsUpdate_ = true; }
    virtual void onLateUpdate(float /*dt*/) { skipsLateUpdate_ = true; }
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class Drawable;

    // Delivers onEnable/onDisable when the effective state changed.
    void syncEnabled();
    void kill() { untrack(); }

    GameObject* object_ = nullptr;
    uint32_t kind_ = 0;  // component_kind bits of its type, set as it is added
    size_t sceneIndex_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool skipsUpdate_ = false;
    bool skipsLateUpdate_ = false;
    bool enableDelivered_ = false;
    bool drawable_ = false;
};

// A component that draws. The scene draws active objects depth first, parents before children.
class Drawable : public Component, public component_kind::Carries<component_kind::kDrawable> {
  public:
    Drawable() { drawable_ = true; }
    virtual void draw(RenderContext& context) = 0;
};

class GameObject final : public Tracked {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();

    Scene& scene() const { return *scene_; }
    Handle<GameObject> handle() const { return this; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // One layer name per object ("map", "npc", ...), read by queries.
    const std::string& layer() const { return layer_; }
    void setLayer(std::string layer) { layer_ = std::move(layer); }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents: only such objects update, draw and run routines.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Destroyed, or marked to be destroyed at the end of this frame.
    bool destroying() const { return destroyPending_ || !alive(); }
    // Marks the object to outlive scene loads. Only a root's mark counts: a load keeps a marked
    // root with everything under it, and a marked child goes with an unmarked root.
    void keepAcrossSceneLoads() { survivesLoads_ = true; }
    // Whether a scene load now would leave the object in place (its root is marked).
    bool survivesSceneLoads() const;

    // --- hierarchy
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Null parent: the scene root. keepWorld keeps the world placement (the local one is
    // recomputed); otherwise the local placement is kept. Moving under itself or a descendant
    // is refused with an error line.
    void setParent(GameObject* parent, bool keepWorld = true);
    bool isChildOf(const GameObject* ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(-1); }
    // First descendant of that name, breadth first, case ignored.
    GameObject* findDeep(std::string_view name) const;

    // --- transform
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Degrees about z, counter-clockwise.
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);

    Affine2 localMatrix() const;
    // Kept from the last call until this object's or a parent's placement changes.
    Affine2 worldMatrix() const;
    // z adds up along the chain of parents; x and y go through the world matrix.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    // World scale (x negative when the chain mirrors).
    Vec2 lossyScale() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // --- components
    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        static_cast<Component*>(raw)->kind_ = component_kind::of<T>();
        attach(std::move(owned));
        return raw;
    }
    // Whether a component of a type with that component_kind bit may be here (none when not).
    bool mayHave(uint32_t kind) const { return (kinds_ & kind) != 0; }
    // The bit that lookups of T test: none for a type of no kind.
    template <typename T>
    static constexpr uint32_t lookupKind() {
        constexpr uint32_t carried = component_kind::of<T>();
        if constexpr (carried == 0) {
            return 0;
        } else {
            static_assert(
                requires { T::kKind; }, "a type of two kinds declares the kKind its lookups test");
            static_assert((carried & T::kKind) == T::kKind, "a lookup bit the type does not carry");
            return T::kKind;
        }
    }
    // A type with a kind casts only the components that carry its bit: a cast that fails walks
    // the type's bases and compares their names, which adds up over every lookup of a frame.
    template <typename T>
    T* getComponent() const {
        if constexpr (lookupKind<T>() != 0) {
            if (!mayHave(lookupKind<T>())) return nullptr;
        }
        for (const auto& c : components_) {
            if constexpr (lookupKind<T>() != 0) {
                if ((c->kind_ & lookupKind<T>()) == 0) continue;
            }
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        if constexpr (lookupKind<T>() != 0) {
            if (!mayHave(lookupKind<T>())) return out;
        }
        for (const auto& c : components_) {
            if constexpr (lookupKind<T>() != 0) {
                if ((c->kind_ & lookupKind<T>()) == 0) continue;
            }
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // On this object or its descendants (depth first, this object first).
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (GameObject* c : children_) {
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    // On this object or the nearest of its parents that has one.
    template <typename T>
    T* getComponentInParent() const {
        if constexpr (lookupKind<T>() != 0) {
            constexpr uint32_t kind = lookupKind<T>();
            for (const GameObject* o = nearestWith(kind); o; o = o->aboveWith(kind)) {
                if (T* t = o->getComponent<T>()) return t;
            }
        } else {
            for (const GameObject* o = this; o; o = o->parent_) {
                if (T* t = o->getComponent<T>()) return t;
            }
        }
        return nullptr;
    }
    // This object or the nearest of its parents whose components carry a bit of kind (see
    // component_kind); null when none does. The answers for single bits and for a canvas or its
    // groups are kept per object until the scene's hierarchy or an object's set of components
    // changes, so the per-frame walks of the draw skip the levels in between.
    const GameObject* nearestWith(uint32_t kind) const;
    // The nearest of the parents (not this object) whose components carry a bit of kind.
    const GameObject* aboveWith(uint32_t kind) const {
        return parent_ ? parent_->nearestWith(kind) : nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Takes the component off at once (onDisable, onDestroy); its memory lives until the end of
    // the frame, so a component may remove itself from its own callback.
    void removeComponent(Component* component);

    // --- routines hosted here
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

  private:
    friend class Scene;
    friend class RoutineScheduler;
    friend class Component;

    void attach(std::unique_ptr<Component> component);
    void kill() { untrack(); }
    // Recomputes active-in-hierarchy below (and including) this object and delivers the callbacks.
    void refreshActive();
    // The world matrices of this object and everything below it are to be recomputed. A clean
    // object has clean parents, so the walk stops at an object already marked.
    void placementChanged();

    Scene* scene_;
    std::string name_;
    std::string layer_ = "Default";
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<RoutineHandle> routines_;
    uint32_t kinds_ = 0;  // union of the components' kinds
    Vec3 localPosition_;
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    mutable Affine2 world_;
    mutable bool worldStale_ = true;
    // nearestWith's answers, by slot, valid for the scene's hierarchy count nearestCount_.
    static constexpr int kNearestSlots = 10;
    mutable std::array<const GameObject*, kNearestSlots> nearest_{};
    mutable uint64_t nearestCount_ = 0;
    mutable uint16_t nearestKnown_ = 0;
    // The sum of the chain's z, kept while the world matrix is (depth sorting asks each frame).
    mutable float worldZ_ = 0;
    mutable bool worldZKnown_ = false;
    size_t sceneIndex_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool tearingDown_ = false;
    bool survivesLoads_ = false;
};

using ObjectHandle = Handle<GameObject>;

// Object names compare without regard to ASCII case.
bool namesMatch(std::string_view a, std::string_view b);

}  // namespace vh
