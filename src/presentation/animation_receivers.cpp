/*
 * Connects named animator events to member functions of components. Receivers do this in onCreate
 * through bindAnimatorHandler, which ties the callback to the receiver's lifetime;
 * ApplyAnimationOffset instead sets two animator parameters once, in onStart.
 */
#include "presentation/animation_receivers.h"

#include "engine/scene.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vh::presentation {

void bindAnimatorHandler(vh::Animator* animator, const Component& receiver, const char* handler,
                         std::function<void()> fn) {
    if (!animator) return;
    // The callbacks passed in this file capture a raw this, and the animator keeps the handler.
    // The handle is tested at each event, so an event arriving after the receiver is gone does
    // nothing.
    Handle<Component> alive(&receiver);
    animator->on(handler, [alive, fn = std::move(fn)] {
        if (alive) fn();
    });
}

void AnimatorEvent::onCreate() {
    if (!Animator) Animator = gameObject().getComponent<vh::Animator>();
    bindAnimatorHandler(Animator, *this, "onEvent1", [this] { onEvent1(); });
    bindAnimatorHandler(Animator, *this, "onEvent2", [this] { onEvent2(); });
}

void AnimationCallback::AnimEnded() {
    _args.clear();
    gameObject().scene().destroy(&gameObject());
    if (OnAnimEnded) OnAnimEnded();
}

void AnimationCallback::onCreate() {
    bindAnimatorHandler(gameObject().getComponent<vh::Animator>(), *this, "AnimEnded",
                        [this] { AnimEnded(); });
}

void RobotRefilled::onCreate() {
    bindAnimatorHandler(gameObject().getComponent<vh::Animator>(), *this, "eventAnimationDone",
                        [this] { eventAnimationDone(); });
}

void ApplyAnimationOffset::onStart() {
    if (auto* animator = gameObject().getComponent<vh::Animator>()) {
        Random& random = platform().random();
        animator->setFloat("offset", static_cast<float>(random.value01()));
        animator->setFloat("speed", static_cast<float>(1.0 + random.value01()));
    }
    // Runs with or without an animator: the work is done once, so the component has no reason to
    // stay.
    gameObject().removeComponent(this);
}

}  // namespace vh::presentation
