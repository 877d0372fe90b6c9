#pragma once
// Templates: named C++ builder functions that fill a fresh object with children and components.
// Components added while a template is built receive onCreate only after the whole template
// exists (nested instantiations included).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "values/vec.h"

namespace vh {

class GameObject;
class Scene;

class Templates {
  public:
    using Builder = std::function<void(GameObject& root)>;

    // A second builder under the same name is refused with an error line.
    bool add(std::string name, Builder builder);
    bool has(std::string_view name) const;

    // Under parent (null: at the root) with the placement the builder gave it. An unknown name
    // logs an error and gives null.
    GameObject* instantiate(Scene& scene, std::string_view name, GameObject* parent = nullptr) const;
    // As above, then placed at a world position (rotation and scale as the builder left them).
    GameObject* instantiateAt(Scene& scene, std::string_view name, Vec3 worldPosition,
                              GameObject* parent = nullptr) const;

  private:
    std::unordered_map<std::string, Builder> builders_;
};

}  // namespace vh
