/*
 * Owns a tree of objects and drives their components through each frame. Components are created on
 * registering, or together when the outermost build ends; update() starts and updates them, and
 * lateUpdate() passes over those not yet started. destroy() puts objects off to endOfFrame(),
 * while destroyNow() runs the callbacks at once but parks the dead objects. The stage lists and
 * the draw list hold plain pointers, so endOfFrame() drops dead components from the stage lists
 * before it frees the memory, and must not be called from within a stage.
 */
#include "engine/scene.h"

#include <algorithm>
#include <deque>
#include <exception>

#include "engine/engine_time.h"
#include "platform/log.h"

namespace vh {

Scene::Scene(const EngineTime& time) : time_(time), routines_(time) {}

Scene::~Scene() {
    while (!roots_.empty()) destroyNow(roots_.back());
    routines_.stopAll();
    deadComponents_.clear();
    deadObjects_.clear();
}

GameObject* Scene::create(std::string name, GameObject* parent) {
    // destroyNow() has already gathered the subtree of a parent being torn down, so a child added
    // then would be missed.
    if (parent && (&parent->scene() != this || !parent->alive() || parent->tearingDown_)) {
        Log::errorF("object {0} not created: its parent {1} is not a live object of this scene", name,
                    parent->name());
        return nullptr;
    }
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    o->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    o->parent_ = parent;
    siblingsOf(o).push_back(o);
    o->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    return o;
}

// Searches breadth first, so a match nearer the roots wins. Inactive objects are found too.
GameObject* Scene::find(std::string_view name) const {
    std::deque<GameObject*> queue(roots_.begin(), roots_.end());
    while (!queue.empty()) {
        GameObject* o = queue.front();
        queue.pop_front();
        if (namesMatch(o->name(), name)) return o;
        queue.insert(queue.end(), o->children().begin(), o->children().end());
    }
    return nullptr;
}

void Scene::destroy(GameObject* object) {
    if (!object || !object->alive() || object->destroyPending_ || object->tearingDown_) return;
    object->destroyPending_ = true;
    pendingDestroy_.push_back(object);
}

namespace {

// Gathers parents before their children; the caller sets the flags and walks the list backwards
// for onDestroy.
void markTearingDown(GameObject* o, std::vector<GameObject*>& subtree) {
    subtree.push_back(o);
    for (GameObject* c : o->children()) markTearingDown(c, subtree);
}

}  // namespace

size_t Scene::destroyAllButSurvivors() {
    // Handles, because an onDestroy may destroy other roots on the list; those are then not
    // counted in the result.
    std::vector<ObjectHandle> doomed;
    for (GameObject* root : roots_) {
        if (!root->survivesSceneLoads()) doomed.emplace_back(root);
    }
    size_t gone = 0;
    // Last made first, as the scene's own teardown; one root's onDestroy may take another along.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (GameObject* o = it->get()) {
            destroyNow(o);
            ++gone;
        }
    }
    return gone;
}

void Scene::destroyNow(GameObject* object) {
    if (!object || !object->alive() || object->tearingDown_) return;
    std::vector<GameObject*> subtree;
    markTearingDown(object, subtree);
    // The flags go up on the whole subtree before any callback runs, so a callback that destroys
    // one of these objects again returns at once.
    for (GameObject* o : subtree) o->tearingDown_ = true;
    // Leaving the active hierarchy delivers onDisable and stops the routines, top down.
    object->refreshActive();
    // onDestroy bottom up: children before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        o->stopAllRoutines();
        std::vector<std::unique_ptr<Component>> comps = std::move(o->components_);
        o->components_.clear();
        o->kinds_ = 0;
        for (auto& c : comps) {
            // A component whose onCreate has not run gets no onDestroy.
            if (c->created_) c->onDestroy();
            unregisterComponent(c.get());
            c->kill();
            retireComponent(std::move(c));
        }
        o->kill();
    }
    detachFromParent(object);
    drawOrderChanged();
    hierarchyChanged();
    object->parent_ = nullptr;
    object->placementChanged();
    for (GameObject* o : subtree) {
        // The last object fills the gap. Removing index 1 of five moves object 4 to index 1 and
        // updates its sceneIndex_; the index is therefore read afresh for each object.
        const size_t i = o->sceneIndex_;
        deadObjects_.push_back(std::move(objects_[i]));
        if (i + 1 != objects_.size()) {
            objects_[i] = std::move(objects_.back());
            objects_[i]->sceneIndex_ = i;
        }
        objects_.pop_back();
    }
}

void Scene::destroyChildren(GameObject* parent, bool immediate) {
    if (!parent) return;
    // A copy made of handles, as destroying changes the child list and one child's onDestroy may
    // take another; both calls below ignore null.
    std::vector<ObjectHandle> kids(parent->children().begin(), parent->children().end());
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        GameObject* o = it->get();
        if (immediate) {
            destroyNow(o);
        } else {
            destroy(o);
        }
    }
}

// Builds nest: with a depth of 2 the first call just lowers it to 1, and the second delivers
// onCreate for what was queued. An unmatched call does nothing.
void Scene::endBuild() {
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    while (!pendingCreate_.empty()) {
        std::vector<Handle<Component>> list = std::move(pendingCreate_);
        pendingCreate_.clear();
        for (auto& h : list) {
            Component* c = h.get();
            if (!c || c->created_) continue;
            c->created_ = true;
            c->onCreate();
            if (c->alive()) c->syncEnabled();
        }
    }
}

void Scene::registerComponent(Component* c) {
    c->sceneIndex_ = components_.size();
    components_.push_back(c);
    unstarted_.push_back(c);
    updating_.push_back(c);
    lateUpdating_.push_back(c);
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(c);
        return;
    }
    c->created_ = true;
    c->onCreate();
    if (c->alive()) c->syncEnabled();
}

// The slot is set to null instead of erased, so the other indices hold until compactComponents().
void Scene::unregisterComponent(Component* c) {
    if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) {
        components_[c->sceneIndex_] = nullptr;
        ++removedComponents_;
    }
}

// o must be in its sibling list: erasing the end iterator is undefined.
void Scene::detachFromParent(GameObject* o) {
    auto& list = siblingsOf(o);
    list.erase(std::find(list.begin(), list.end(), o));
}

namespace {

// One failing behaviour is logged and skipped; the others still get their frame.
template <typename F>
void isolated(Component* c, const F& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::errorF("component on {0} failed: {1}", c->gameObject().name(), e.what());
    } catch (...) {
        Log::errorF("component on {0} failed", c->gameObject().name());
    }
}

}  // namespace

namespace {

// Runs stage on the first n entries of list and keeps those that keep returns true for after it,
// in their order, with what was added meanwhile behind them.
template <typename Stage, typename Keep>
void runStage(std::vector<Component*>& list, const Stage& stage, const Keep& keep) {
    // Entries are read by index because a stage may append and move the storage. With A, B, C
    // where B is not kept and D is added meanwhile, kept ends at 2, slot 2 is erased and A, C, D
    // remain.
    const size_t n = list.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        stage(c);
        if (keep(c)) list[kept++] = c;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
               list.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

// Starting comes first, so a component can get onStart and onUpdate in the same frame. One that is
// disabled stays in unstarted_ until it is enabled.
void Scene::update(float dt) {
    // Components added during this stage wait for the next frame.
    runStage(
        unstarted_,
        [](Component* c) {
            if (c->alive() && c->created_ && !c->started_ && c->isActiveAndEnabled()) {
                // Set before the call, so an onStart that throws is not tried again.
                c->started_ = true;
                isolated(c, [&] { c->onStart(); });
            }
        },
        [](Component* c) { return c->alive() && !c->started_; });
    runStage(
        updating_,
        [dt](Component* c) {
            if (c->started_ && !c->skipsUpdate_ && c->isActiveAndEnabled()) {
                isolated(c, [&] { c->onUpdate(dt); });
            }
        },
        [](Component* c) { return c->alive() && !c->skipsUpdate_; });
}

void Scene::lateUpdate(float dt) {
    runStage(
        lateUpdating_,
        [dt](Component* c) {
            if (c->started_ && !c->skipsLateUpdate_ && c->isActiveAndEnabled()) {
                isolated(c, [&] { c->onLateUpdate(dt); });
            }
        },
        [](Component* c) { return c->alive() && !c->skipsLateUpdate_; });
}

void Scene::endOfFrame() {
    // onDestroy may mark further objects; they go in the same frame.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectHandle> list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& h : list) destroyNow(h.get());
    }
    // Comes before the freeing, as it asks the listed components whether they are alive.
    compactComponents();
    deadComponents_.clear();
    deadObjects_.clear();
}

// Closes the gaps in place, keeping the order. out stays at or behind the entry being read, so
// nothing unread is overwritten.
void Scene::compactComponents() {
    if (removedComponents_ == 0) return;
    const auto gone = [](const Component* c) { return !c->alive(); };
    std::erase_if(unstarted_, gone);
    std::erase_if(updating_, gone);
    std::erase_if(lateUpdating_, gone);
    size_t out = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->sceneIndex_ = out;
        components_[out++] = c;
    }
    components_.resize(out);
    removedComponents_ = 0;
}

void Scene::drawOrderChanged() {
    drawListStale_ = true;
}

void Scene::draw(RenderContext& context) {
    if (drawListStale_) {
        // Cleared before drawing, so a flag found set in the loop below means that something
        // changed during this pass.
        drawListStale_ = false;
        drawList_.clear();
        for (const GameObject* o : roots_) collectDrawables(o);
    }
    for (Drawable* d : drawList_) {
        // A drawable taken off or an object switched off by an earlier draw of this pass: the
        // list is stale, and such an entry is left out as the hierarchy now stands.
        if (drawListStale_ && (!d->alive() || !d->object_->activeInHierarchy_)) continue;
        // enabled_ is asked at each draw and not when the list is built, so switching a drawable
        // on or off needs no new list.
        if (d->enabled_ && d->created_) d->draw(context);
    }
}

// Depth first, parents before their children, an object's drawables in the order they were added.
void Scene::collectDrawables(const GameObject* o) {
    if (!o->activeInHierarchy_) return;
    if (o->mayHave(component_kind::kDrawable)) {
        for (const auto& c : o->components_) {
            // drawable_ must be set on Drawable objects alone, as the cast is unchecked.
            if (c->drawable_) drawList_.push_back(static_cast<Drawable*>(c.get()));
        }
    }
    for (const GameObject* child : o->children_) collectDrawables(child);
}

}  // namespace vh
