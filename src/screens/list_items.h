#pragma once
// Items of long lists that build their view only while they are shown (the build panel's rows):
// the proxy holds the data and a factory, and makes the view when it is shown and destroys it
// when it is hidden. The tutorial points at a row through its position, view or not.
#include <functional>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace vh {

class SmartListItem : public Component {
  public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Deinit() = 0;
    virtual Vec3 GetPosition() = 0;
};

template <typename D>
class IPoolable {
  public:
    virtual ~IPoolable() = default;
    virtual void Show(const D& data) = 0;
    virtual void Hide() = 0;
};

class ITutorialListItem {
  public:
    virtual ~ITutorialListItem() = default;
    virtual Vec3 GetPosition() = 0;
};

// V is a component that is an IPoolable<D> and an ITutorialListItem; the template makes one under
// the parent it is given.
template <typename V, typename D>
class ListItemProxy : public SmartListItem {
  public:
    using Template = std::function<V*(GameObject* parent)>;
    static constexpr float Height = 300;

    void Init(Template viewTemplate, D data) {
        template_ = std::move(viewTemplate);
        _data = std::move(data);
    }
    void Show() override {
        if (view.get() || !template_) return;
        V* v = template_(&gameObject());
        if (!v) return;
        view = v;
        v->Show(_data);
    }
    void Hide() override {
        V* v = view.get();
        if (!v) return;
        v->Hide();
        v->gameObject().scene().destroy(&v->gameObject());
        view = {};
    }
    void Deinit() override { Hide(); }
    Vec3 GetPosition() override {
        if (V* v = view.get()) return v->GetPosition();
        return gameObject().position();
    }
    const D& Data() const { return _data; }

    Handle<V> view;

  private:
    Template template_;
    D _data{};
};

}  // namespace vh
