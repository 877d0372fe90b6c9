#pragma once
// A button: click listeners in the order they were added, an interactable flag (its own and the
// canvas groups' above it), and the look of its target graphic per state.
#include <functional>
#include <vector>

#include "engine/backend.h"
#include "engine/game_object.h"
#include "ui/events.h"
#include "ui/graphic.h"

namespace vh {

class Button : public Component, public UiPointerHandler {
  public:
    using Listener = std::function<void()>;
    enum class State { Normal, Pressed, Disabled };
    // The colour the target graphic takes in each state.
    struct Tints {
        Color normal{255, 255, 255, 255};
        Color pressed{200, 200, 200, 255};
        Color disabled{200, 200, 200, 128};
    };

    // Listeners run in this order at every click. One added while a click is told runs from the
    // next click on; one removed meanwhile no longer runs. Returns the id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Its own flag, every canvas group above, and the button active and enabled.
    bool isInteractable() const;
    // Held down by a pointer now.
    bool isPressed() const { return pressed_; }
    State state() const;

    // The graphic that shows the state; without one set, the Graphic on the button's object.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* graphic);
    const Tints& tints() const { return tints_; }
    void setTints(const Tints& tints);

    void onPointerDown(const UiPointerEventData& d) override;
    void onPointerUp(const UiPointerEventData& d) override;
    void onPointerClick(const UiPointerEventData& d) override;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onUpdate(float dt) override;

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    // Lets go of a press that the button can no longer take.
    void release();
    void refreshLook();

    std::vector<Entry> listeners_;
    int nextListener_ = 1;
    bool interactable_ = true;
    bool pressed_ = false;
    Handle<Graphic> target_;
    bool targetSet_ = false;
    Tints tints_;
    State shown_ = State::Normal;
};

}  // namespace vh
