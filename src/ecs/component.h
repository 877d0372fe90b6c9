#pragma once
// Components are plain structs deriving from IComponent. The context owns every instance it ever
// made; spare instances wait in a last-in-first-out pool per component index, so the steady flow of
// replacements allocates nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh::ecs {

class IComponent {
  public:
    virtual ~IComponent() = default;
    // Text form inside an entity's text form; the default is the component's name alone. A component
    // may append its field values after the name.
    virtual void appendText(std::string& out, std::string_view name) const { out += name; }
};

// The pools of one context: one spare stack per component index, and the arena that owns every
// instance (nothing is freed before the context goes, so a pointer to a pooled instance never
// dangles while the context lives).
class ComponentPools {
  public:
    explicit ComponentPools(int count) : spare_(static_cast<size_t>(count)) {}

    IComponent* pop(int index) {
        auto& stack = spare_[static_cast<size_t>(index)];
        if (stack.empty()) return nullptr;
        IComponent* c = stack.back();
        stack.pop_back();
        return c;
    }
    void push(int index, IComponent* c) { spare_[static_cast<size_t>(index)].push_back(c); }
    IComponent* adopt(std::unique_ptr<IComponent> c) {
        owned_.push_back(std::move(c));
        return owned_.back().get();
    }
    size_t spareCount(int index) const { return spare_[static_cast<size_t>(index)].size(); }
    size_t ownedCount() const { return owned_.size(); }

  private:
    std::vector<std::vector<IComponent*>> spare_;
    std::vector<std::unique_ptr<IComponent>> owned_;
};

}  // namespace vh::ecs
