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

void markTearingDown(GameObject* o, std::vector<GameObject*>& subtree) {
    subtree.push_back(o);
    for (GameObject* c : o->children()) markTearingDown(c, subtree);
}

}  // namespace

size_t Scene::destroyAllButSurvivors() {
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
            if (c->created_) c->onDestroy();
            unregisterComponent(c.get());
            c->kill();
            retireComponent(std::move(c));
        }
        o->kill();
    }
    detachFromParent(object);
    object->parent_ = nullptr;
    object->placementChanged();
    for (GameObject* o : subtree) {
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
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(c);
        return;
    }
    c->created_ = true;
    c->onCreate();
    if (c->alive()) c->syncEnabled();
}

void Scene::unregisterComponent(Component* c) {
    if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) {
        components_[c->sceneIndex_] = nullptr;
        ++removedComponents_;
    }
}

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

void Scene::update(float dt) {
    // Components added during this stage wait for the next frame.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->created_ && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            isolated(c, [&] { c->onStart(); });
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->skipsUpdate_ && c->isActiveAndEnabled()) {
            isolated(c, [&] { c->onUpdate(dt); });
        }
    }
}

void Scene::lateUpdate(float dt) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->skipsLateUpdate_ && c->isActiveAndEnabled()) {
            isolated(c, [&] { c->onLateUpdate(dt); });
        }
    }
}

void Scene::endOfFrame() {
    // onDestroy may mark further objects; they go in the same frame.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectHandle> list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& h : list) destroyNow(h.get());
    }
    compactComponents();
    deadComponents_.clear();
    deadObjects_.clear();
}

void Scene::compactComponents() {
    if (removedComponents_ == 0) return;
    size_t out = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->sceneIndex_ = out;
        components_[out++] = c;
    }
    components_.resize(out);
    removedComponents_ = 0;
}

void Scene::draw(RenderContext& context) {
    for (GameObject* o : roots_) drawObject(o, context);
}

void Scene::drawObject(GameObject* o, RenderContext& context) {
    if (!o->activeInHierarchy_) return;
    if (o->mayHave(component_kind::kDrawable)) {
        for (const auto& c : o->components_) {
            if (c->drawable_ && c->enabled_ && c->created_) static_cast<Drawable*>(c.get())->draw(context);
        }
    }
    for (GameObject* child : o->children_) drawObject(child, context);
}

}  // namespace vh
