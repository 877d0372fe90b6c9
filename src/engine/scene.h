#pragma once
// The objects of one scene, the order of their callbacks within a frame, and the destroy rules:
// destroy() takes effect at the end of the frame, destroyNow() at once. Either way handles read
// as none from that moment; the memory is given back at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/render_context.h"
#include "engine/routine.h"

namespace vh {

class EngineTime;

class Scene {
  public:
    explicit Scene(const EngineTime& time);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const EngineTime& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }

    // A new, active object under parent (null: at the root) with identity local placement.
    GameObject* create(std::string name, GameObject* parent = nullptr);
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Goes up whenever an object moves to another parent, comes or goes, or gains or loses a
    // component: what was worked out from the chain of parents stays right while it stands.
    uint64_t hierarchyCount() const { return hierarchyCount_; }
    size_t objectCount() const { return objects_.size(); }
    // First object of that name, breadth first over the whole scene, case ignored.
    GameObject* find(std::string_view name) const;

    // Marks the object and its children; they go at the end of the frame.
    void destroy(GameObject* object);
    // Destroys the object and its children at once.
    void destroyNow(GameObject* object);
    // Destroys the children of parent, last child first.
    void destroyChildren(GameObject* parent, bool immediate);
    // What a scene load does first: every root object not kept across loads goes at once, the
    // last made first. Returns how many roots went.
    size_t destroyAllButSurvivors();

    // Objects built while a build scope is open receive onCreate (and onEnable) only when the
    // outermost scope closes, so a component's onCreate sees the whole template it belongs to.
    void beginBuild() { ++buildDepth_; }
    void endBuild();

    // --- frame stages, called by the engine loop in this order
    void update(float dt);  // onStart for new components, then onUpdate
    void runRoutines() { routines_.tick(); }
    void lateUpdate(float dt);  // onLateUpdate
    void endOfFrame();          // pending destroys, then memory of everything destroyed
    void draw(RenderContext& context);

  private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void retireComponent(std::unique_ptr<Component> c) { deadComponents_.push_back(std::move(c)); }
    void detachFromParent(GameObject* o);
    std::vector<GameObject*>& siblingsOf(GameObject* o) {
        return o->parent_ ? o->parent_->children_ : roots_;
    }
    // The draw list is to be built again before the next draw: an object came, went, moved in
    // the hierarchy or changed its activity, or a drawable was added or removed.
    void drawOrderChanged();
    // An object moved to another parent, came or went, or an object's components changed: the
    // objects' kept answers to nearestWith are to be worked out again.
    void hierarchyChanged() { ++hierarchyCount_; }
    void collectDrawables(const GameObject* o);
    void compactComponents();

    const EngineTime& time_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // creation order; null where removed
    size_t removedComponents_ = 0;
    // In creation order, what the stages still have to look at: components not yet started, and
    // those not yet known to do nothing in onUpdate or onLateUpdate. Most components do nothing
    // each frame; these lists spare the stages a look at each of them every frame. Entries of
    // removed components go when the scene compacts its components.
    std::vector<Component*> unstarted_;
    std::vector<Component*> updating_;
    std::vector<Component*> lateUpdating_;
    std::vector<Handle<Component>> pendingCreate_;
    int buildDepth_ = 0;
    std::vector<ObjectHandle> pendingDestroy_;
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    // The drawables of the active objects in draw order, kept while the hierarchy stays as it
    // is: a frame looks at the drawables alone rather than at every object of the scene.
    std::vector<Drawable*> drawList_;
    bool drawListStale_ = true;
    uint64_t hierarchyCount_ = 1;
};

}  // namespace vh
