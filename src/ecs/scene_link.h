#pragma once
// Links between scene objects and entities. A link retains its entity, so the entity a view shows
// is never recycled under it; the view still checks isEnabled() before trusting it. A full reload
// drops every link before the contexts go.
#include <unordered_map>

#include "ecs/entity.h"

namespace vh::ecs {

class SceneLinks {
  public:
    SceneLinks() = default;
    SceneLinks(const SceneLinks&) = delete;
    SceneLinks& operator=(const SceneLinks&) = delete;
    ~SceneLinks() { UnlinkAll(); }

    // Fails when the object is already linked.
    void Link(const void* object, Entity& entity);
    // Fails when the object is not linked.
    void Unlink(const void* object);
    // The linked entity (possibly destroyed meanwhile), or none.
    Entity* Find(const void* object) const;
    template <class E>
    E* Find(const void* object) const {
        return static_cast<E*>(Find(object));
    }
    void UnlinkAll();
    size_t count() const { return links_.size(); }

    // The links of the game's scene objects, one set for the process. It is never destroyed: at
    // exit the entities it would release may be gone already.
    static SceneLinks& shared();

  private:
    std::unordered_map<const void*, Entity*> links_;
};

}  // namespace vh::ecs
