/*
 * Keeps builders by name and runs one on a newly created object, between the scene's beginBuild
 * and endBuild. A builder that throws a standard exception has its object destroyed, and the
 * caller gets null.
 */
#include "engine/templates.h"

#include <exception>

#include "engine/scene.h"
#include "platform/log.h"

namespace vh {

bool Templates::add(std::string name, Builder builder) {
    if (!builder || builders_.contains(name)) {
        Log::errorF("template {0} not registered: {1}", name, builder ? "the name is taken" : "no builder");
        return false;
    }
    builders_.emplace(std::move(name), std::move(builder));
    return true;
}

bool Templates::has(std::string_view name) const {
    return builders_.contains(std::string(name));
}

GameObject* Templates::instantiate(Scene& scene, std::string_view name, GameObject* parent) const {
    auto it = builders_.find(std::string(name));
    if (it == builders_.end()) {
        Log::errorF("template not found: {0}", name);
        return nullptr;
    }
    GameObject* root = scene.create(std::string(name), parent);
    if (!root) return nullptr;
    // The builder may destroy the root, and the catch below does; asking the handle at the end
    // avoids returning a dangling pointer.
    const ObjectHandle handle = root;
    scene.beginBuild();
    try {
        it->second(*root);
    } catch (const std::exception& e) {
        // Half a template is worse than none: it goes before anything sees it.
        Log::errorF("template {0} failed: {1}", name, e.what());
        scene.destroyNow(handle.get());
    }
    // Also reached after a caught exception, so that path closes the build it opened.
    scene.endBuild();
    return handle.get();
}

GameObject* Templates::instantiateAt(Scene& scene, std::string_view name, Vec3 worldPosition,
                                     GameObject* parent) const {
    GameObject* o = instantiate(scene, name, parent);
    if (o) o->setPosition(worldPosition);
    return o;
}

}  // namespace vh
