/*
 * Turns pointer events into listener calls and keeps the target graphic's colour in step with the
 * button's state. Setters, pointer handlers and the enable hooks change what the state depends on,
 * then call refreshLook, which works the state out anew and keeps it in shown_. onUpdate compares
 * against shown_ to catch changes made elsewhere. A press the button can no longer take goes
 * through release, which also ends it in the event systems.
 */
#include "ui/button.h"

#include <algorithm>

#include "ui/canvas.h"

namespace vh {

int Button::addListener(Listener listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

void Button::removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Button::removeAllListeners() {
    listeners_.clear();
}

void Button::setInteractable(bool on) {
    interactable_ = on;
    if (!isInteractable()) release();
    refreshLook();
}

bool Button::isInteractable() const {
    return interactable_ && isActiveAndEnabled() && canvas_groups::interactable(gameObject());
}

Button::State Button::state() const {
    if (!isInteractable()) return State::Disabled;
    return pressed_ ? State::Pressed : State::Normal;
}

Graphic* Button::targetGraphic() const {
    // Once a graphic was set, even null, the one on the button's object is no longer looked up, so
    // setting null leaves the button without a tint.
    if (targetSet_) return target_.get();
    return gameObject().getComponent<Graphic>();
}

void Button::setTargetGraphic(Graphic* graphic) {
    target_ = graphic;
    targetSet_ = true;
    refreshLook();
}

void Button::setTints(const Tints& tints) {
    tints_ = tints;
    refreshLook();
}

void Button::onPointerDown(const UiPointerEventData& d) {
    if (d.button != MouseButton::Left || !isInteractable()) return;
    pressed_ = true;
    refreshLook();
}

void Button::onPointerUp(const UiPointerEventData&) {
    pressed_ = false;
    refreshLook();
}

void Button::onPointerClick(const UiPointerEventData& d) {
    if (d.button != MouseButton::Left || d.cancelled || !isInteractable()) return;
    // A listener may add or remove listeners, or close the window the button sits in.
    const std::vector<Entry> now = listeners_;
    for (const Entry& e : now) {
        const bool still =
            std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& x) { return x.id == e.id; });
        if (still) e.fn();
    }
}

void Button::release() {
    if (!pressed_) return;
    // Cleared before the cancel, which comes back here as onPointerUp; a nested release() then
    // returns at once.
    pressed_ = false;
    UiEventSystem::cancelPressesEverywhere(gameObject());
}

void Button::refreshLook() {
    Graphic* g = targetGraphic();
    // Kept even without a graphic, or onUpdate would call this again every frame.
    shown_ = state();
    if (!g) return;
    switch (shown_) {
        case State::Normal:
            g->setColor(tints_.normal);
            break;
        case State::Pressed:
            g->setColor(tints_.pressed);
            break;
        case State::Disabled:
            g->setColor(tints_.disabled);
            break;
    }
}

void Button::onEnable() {
    refreshLook();
}

void Button::onDisable() {
    release();
    refreshLook();
}

void Button::onUpdate(float) {
    // A canvas group above may have turned interaction off since the last frame.
    if (pressed_ && !isInteractable()) release();
    // Only a change of state repaints, so a tween on the graphic's colour is not undone.
    if (state() != shown_) refreshLook();
}

}  // namespace vh
