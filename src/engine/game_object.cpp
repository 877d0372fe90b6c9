/*
 * Keeps a scene object's active state, tree position, placement and component list in step with
 * one another. State changes run downward: setActive, setParent and setEnabled end in syncEnabled,
 * which compares the wanted state with the last one delivered and calls onEnable or onDisable.
 * Placement is lazy: setters only mark the object and its descendants stale, and the next read
 * rebuilds matrices from the root down. Lookups of nearby component kinds are cached against the
 * scene's hierarchy count, so code that changes a parent or a component set has to call
 * hierarchyChanged.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/scene.h"
#include "platform/log.h"

namespace vh {

bool GameObject::survivesSceneLoads() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->survivesLoads_;
}

// The lengths are compared first, so the loop can index both names. Only A to Z are folded: 'M'
// (77) becomes 77 - 65 + 97 = 109, 'm'. Bytes outside that range, such as those of UTF-8 letters,
// must be equal.
bool namesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// --- Component

Scene& Component::scene() const {
    // object_ is null until attach sets it, so a component's constructor must not call this or
    // time().
    return object_->scene();
}
const EngineTime& Component::time() const {
    return object_->scene().time();
}

void Component::setEnabled(bool enabled) {
    enabled_ = enabled;
    syncEnabled();
}

bool Component::isActiveAndEnabled() const {
    return alive() && enabled_ && object_ && object_->activeInHierarchy();
}

void Component::syncEnabled() {
    // isActiveAndEnabled comes before the tearingDown_ test because it also checks that object_ is
    // not null. While created_ is false the result is false, so setEnabled on such a component
    // only stores the flag.
    const bool want = created_ && isActiveAndEnabled() && !object_->tearingDown_;
    if (want == enableDelivered_) return;
    // Recorded before the callback, so a callback that switches its own component is handled
    // correctly: setEnabled(false) inside onEnable finds true here, and the nested call delivers
    // the matching onDisable once.
    enableDelivered_ = want;
    if (want) {
        onEnable();
    } else {
        onDisable();
    }
}

RoutineHandle Component::startRoutine(Routine routine) {
    // The object is the host, so disabling this component does not stop the routine; deactivating
    // the object does.
    return object_->startRoutine(std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    object_->stopRoutine(handle);
}

// --- GameObject

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Under an inactive parent only the object's own flag changes; it takes effect when the parent
// becomes active and refreshActive reaches this object.
void GameObject::setActive(bool active) {
    if (!alive() || tearingDown_) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    const bool want = activeSelf_ && !tearingDown_ && (!parent_ || parent_->activeInHierarchy_);
    if (want == activeInHierarchy_) return;  // then nothing below changes either
    // Stored before the children are visited, since each child works out its own state from this
    // flag.
    activeInHierarchy_ = want;
    scene_->drawOrderChanged();
    if (!want) stopAllRoutines();
    // Callbacks may add, remove or destroy things, so they run over handles taken beforehand. The
    // handles go on two stacks shared by every call, nested ones included (a callback or a child may
    // change another object's state): each call works on its own segment above `base` and cuts the
    // stack back when it leaves, so switching objects on and off allocates nothing once warm.
    thread_local std::vector<Handle<Component>> compStack;
    thread_local std::vector<ObjectHandle> kidStack;
    const size_t compBase = compStack.size();
    const size_t kidBase = kidStack.size();
    struct Cut {
        size_t compBase, kidBase;
        ~Cut() {
            compStack.erase(compStack.begin() + static_cast<std::ptrdiff_t>(compBase), compStack.end());
            kidStack.erase(kidStack.begin() + static_cast<std::ptrdiff_t>(kidBase), kidStack.end());
        }
    } cut{compBase, kidBase};
    for (const auto& c : components_) compStack.emplace_back(c.get());
    // The end is fixed before any callback runs, because nested calls push their own entries above
    // it.
    const size_t compEnd = compStack.size();
    for (size_t i = compBase; i < compEnd; ++i) {
        const Handle<Component> c = compStack[i];  // a copy: a nested call may grow the stack
        if (Component* live = c.get()) live->syncEnabled();
    }
    kidStack.insert(kidStack.end(), children_.begin(), children_.end());
    const size_t kidEnd = kidStack.size();
    for (size_t i = kidBase; i < kidEnd; ++i) {
        const ObjectHandle k = kidStack[i];
        // A child that a callback moved elsewhere is skipped here: setParent has already refreshed
        // it under its new parent.
        if (GameObject* live = k.get(); live && live->parent_ == this) live->refreshActive();
    }
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (!alive() || tearingDown_) return;
    if (parent == parent_) return;
    // Refusing these moves keeps the tree free of cycles; with one, the loops that follow parent_
    // to the root would never end.
    if (parent == this || (parent && parent->isChildOf(this))) {
        Log::errorF("cannot move {0} under {1}: it is its own child", name_, parent->name_);
        return;
    }
    if (parent && (&parent->scene() != scene_ || !parent->alive() || parent->tearingDown_)) {
        Log::errorF("cannot move {0} under {1}: not a live object of the same scene", name_, parent->name_);
        return;
    }
    // The world placement has to be read while parent_ is still the old parent; after the switch
    // the same calls would describe a different chain.
    const Affine2 world = worldMatrix();
    const float worldZ = position().z;
    scene_->detachFromParent(this);
    parent_ = parent;
    scene_->siblingsOf(this).push_back(this);
    scene_->drawOrderChanged();
    scene_->hierarchyChanged();
    if (keepWorld) {
        // With a parent at (10, 0), unrotated and scaled by 2, an unrotated object of scale 1 at
        // world (14, 0) gets local position (2, 0) and scale 0.5. The z is a plain difference:
        // world 5 under a parent at 3 gives 2. The scale's z is left as it was, since a 2D matrix
        // has none.
        const Affine2 local = parent ? parent->worldMatrix().inverse() * world : world;
        Vec2 t, s;
        float degrees;
        local.decompose(t, degrees, s);
        localPosition_ = {t.x, t.y, worldZ - (parent ? parent->position().z : 0.0f)};
        localRotation_ = degrees;
        localScale_ = {s.x, s.y, localScale_.z};
    }
    worldStale_ = false;  // so that the mark goes down to every child
    placementChanged();
    refreshActive();
}

// Strict: an object is not its own child, and a null ancestor gives false.
bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

int GameObject::siblingIndex() const {
    const auto& list = scene_->siblingsOf(const_cast<GameObject*>(this));
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void GameObject::setSiblingIndex(int index) {
    auto& list = scene_->siblingsOf(this);
    list.erase(std::find(list.begin(), list.end(), this));
    // The index counts positions after the object was taken out. In A B C, moving B to 2 leaves A
    // C and inserts at the end: A C B. A negative or too large index also means the end.
    if (index < 0 || static_cast<size_t>(index) > list.size()) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, this);
    scene_->drawOrderChanged();
}

namespace {

// The first object of that name exactly depth levels below o, in breadth-first order; deeper is
// set when some object lies below that level.
GameObject* findAtDepth(const GameObject& o, std::string_view name, int depth, bool& deeper) {
    for (GameObject* c : o.children()) {
        if (depth == 0) {
            if (namesMatch(c->name(), name)) return c;
            if (!c->children().empty()) deeper = true;
        } else if (GameObject* found = findAtDepth(*c, name, depth - 1, deeper)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// Level by level without a queue: animators look their targets up every frame, and the trees are
// shallow.
GameObject* GameObject::findDeep(std::string_view name) const {
    for (int depth = 0;; ++depth) {
        bool deeper = false;
        if (GameObject* found = findAtDepth(*this, name, depth, deeper)) return found;
        if (!deeper) return nullptr;
    }
}

namespace {

// The slot of nearestWith's kept answer for kind; -1 for a kind not kept.
int nearestSlot(uint32_t kind) {
    // Single bits use their bit number, 0 to 8 for kSortGroup to kRectMask, and slot 9 holds the
    // canvas pair. A new kind above kRectMask that should be kept needs its own slot here and a
    // larger kNearestSlots.
    if (kind == (component_kind::kCanvas | component_kind::kCanvasGroup)) return 9;
    if (std::has_single_bit(kind) && kind <= component_kind::kRectMask) return std::countr_zero(kind);
    return -1;
}

}  // namespace

const GameObject* GameObject::nearestWith(uint32_t kind) const {
    const int slot = nearestSlot(kind);
    if (slot < 0) {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (o->mayHave(kind)) return o;
        }
        return nullptr;
    }
    // Answers are dropped lazily: a changed count empties this object's known bits at its next
    // lookup, with no walk over the scene.
    if (nearestCount_ != scene_->hierarchyCount_) {
        nearestCount_ = scene_->hierarchyCount_;
        nearestKnown_ = 0;
    }
    const auto bit = static_cast<uint16_t>(1u << slot);
    if ((nearestKnown_ & bit) == 0) {
        const auto i = static_cast<size_t>(slot);
        // The recursion stores an answer at each level it passes, so siblings share the work done
        // above them. Null is an answer too, which is why nearestKnown_ is kept apart from the
        // pointers.
        nearest_[i] = mayHave(kind) ? this : parent_ ? parent_->nearestWith(kind) : nullptr;
        nearestKnown_ = static_cast<uint16_t>(nearestKnown_ | bit);
    }
    return nearest_[static_cast<size_t>(slot)];
}

Affine2 GameObject::localMatrix() const {
    return Affine2::trs(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
}

namespace {

// Exactly the same floats: an assignment that changes nothing (the layout places most
// rectangles where they were each frame) keeps the cached matrices.
bool sameBits(float a, float b) {
    // Unlike ==, this treats 0.0 and -0.0 as different, and a NaN as equal to the same NaN, so
    // storing that NaN again does not mark the tree stale.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool sameBits(Vec3 a, Vec3 b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace

void GameObject::setLocalPosition(Vec3 p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    placementChanged();
}

void GameObject::setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    placementChanged();
}

void GameObject::setLocalRotation(float degrees) {
    if (sameBits(degrees, localRotation_)) return;
    localRotation_ = degrees;
    placementChanged();
}

void GameObject::placementChanged() {
    if (worldStale_) return;
    worldStale_ = true;
    worldZKnown_ = false;
    for (GameObject* c : children_) c->placementChanged();
}

Affine2 GameObject::worldMatrix() const {
    if (worldStale_) {
        // Asking the parent first cleans the whole chain above before this object is marked clean.
        // placementChanged relies on that when it stops at a stale object.
        world_ = parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
        worldStale_ = false;
    }
    return world_;
}

Vec3 GameObject::position() const {
    const Vec2 p = parent_ ? parent_->worldMatrix().apply(localPosition_.xy()) : localPosition_.xy();
    // The z is kept under the world matrix's mark: a clean object has clean parents, so any change
    // up the chain reaches this object and forgets it.
    worldMatrix();
    // Without the worldMatrix call above, this object could stay stale, and placementChanged would
    // then return before clearing the kept z.
    if (!worldZKnown_) {
        float z = 0;
        for (const GameObject* o = this; o; o = o->parent_) z += o->localPosition_.z;
        worldZ_ = z;
        worldZKnown_ = true;
    }
    return {p.x, p.y, worldZ_};
}

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    const Vec2 p = parent_->worldMatrix().inverse().apply(world.xy());
    // Parents' scales do not affect z, so a difference is enough, unlike x and y.
    setLocalPosition({p.x, p.y, world.z - parent_->position().z});
}

float GameObject::rotation() const {
    Vec2 t, s;
    float degrees;
    worldMatrix().decompose(t, degrees, s);
    return degrees;
}

void GameObject::setRotation(float worldDegrees) {
    if (!parent_) {
        setLocalRotation(worldDegrees);
        return;
    }
    // For a parent at 30 degrees and a target of 50, the local angle is 20, or -20 when the
    // parent's determinant is negative.
    const float parentDegrees = parent_->rotation();
    // Under a mirroring parent a local turn shows as the opposite turn in the world.
    setLocalRotation(parent_->worldMatrix().determinant() < 0 ? parentDegrees - worldDegrees
                                                              : worldDegrees - parentDegrees);
}

Vec2 GameObject::lossyScale() const {
    Vec2 t, s;
    float degrees;
    worldMatrix().decompose(t, degrees, s);
    return s;
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    const Vec2 p = worldMatrix().apply(local.xy());
    return {p.x, p.y, position().z + local.z};
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    const Vec2 p = worldMatrix().inverse().apply(world.xy());
    return {p.x, p.y, world.z - position().z};
}

void GameObject::attach(std::unique_ptr<Component> component) {
    if (!alive() || tearingDown_) {
        Log::errorF("component not added: object {0} is destroyed", name_);
        return;
    }
    Component* c = component.get();
    c->object_ = this;
    kinds_ |= c->kinds();
    if (c->drawable_) scene_->drawOrderChanged();
    scene_->hierarchyChanged();
    components_.push_back(std::move(component));
    // Registered last, so the scene receives a component whose object, kind bits and place in the
    // list are already set.
    scene_->registerComponent(c);
}

void GameObject::removeComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& c) { return c.get() == component; });
    if (it == components_.end()) {
        Log::errorF("component not removed: not on object {0}", name_);
        return;
    }
    // Taken out of the list before its callbacks run, so lookups made from them no longer find it,
    // and removing it again from there only logs an error.
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    if (owned->drawable_) scene_->drawOrderChanged();
    // Rebuilt from the remaining components, because another one may carry the same bit.
    kinds_ = 0;
    for (const auto& c : components_) kinds_ |= c->kinds();
    scene_->hierarchyChanged();
    // Forces the wanted state to false, so onDisable runs only if onEnable was delivered, and
    // before onDestroy.
    owned->enabled_ = false;
    owned->syncEnabled();
    if (owned->created_) owned->onDestroy();
    scene_->unregisterComponent(owned.get());
    owned->kill();
    scene_->retireComponent(std::move(owned));
}

RoutineHandle GameObject::startRoutine(Routine routine) {
    RoutineScheduler& s = scene_->routines();
    // Handles of finished routines are dropped at each start, so an object that keeps starting
    // short routines does not collect them.
    std::erase_if(routines_, [&](RoutineHandle h) { return !s.isRunning(h); });
    if (!alive() || tearingDown_) {
        Log::errorF("routine not started: object {0} is destroyed", name_);
        return {};
    }
    return s.start(*this, std::move(routine));
}

void GameObject::stopRoutine(RoutineHandle handle) {
    scene_->routines().stop(handle);
}

void GameObject::stopAllRoutines() {
    // The list is moved out first, so the loop does not depend on routines_ if stopping a routine
    // leads back to this object.
    std::vector<RoutineHandle> list = std::move(routines_);
    routines_.clear();
    for (RoutineHandle h : list) scene_->routines().stop(h);
}

}  // namespace vh
