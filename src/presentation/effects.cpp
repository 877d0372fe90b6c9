/*
 * Starts effect clips, passes the end of the reward's animation to its owner's callback, and
 * switches the icon a particle burst draws.
 */
#include "presentation/effects.h"

#include "engine/animator.h"
#include "platform/log.h"
#include "presentation/animation_receivers.h"

namespace vh::presentation {

void Constructing::play() {
    if (Controller) Controller->play("Default");
}

void IngameReward::onCreate() {
    bindAnimatorHandler(gameObject().getComponent<Animator>(), *this, "eventAnimationDone",
                        [this] { eventAnimationDone(); });
}

void PurchaseFx::setSprite(const Sprite* newSprite, int order) {
    GameObject* icon = IconGo.get();
    ParticleEmitter* emitter = icon ? icon->getComponent<ParticleEmitter>() : nullptr;
    if (!emitter) {
        Log::error("purchase fx without a particle emitter");
        return;
    }
    // The order is applied before the sprite is compared, so it takes effect even when the icon
    // stays the same.
    emitter->setSortingOrder(order);
    if (newSprite == sprite) return;
    if (!material) {
        ParticleSettings settings = emitter->settings();
        settings.youngestInFront = true;
        auto* copy = icon->addComponent<ParticleEmitter>(settings, emitter->sprite());
        copy->setSortingLayer(emitter->sortingLayer());
        copy->setSortingOrder(order);
        // The old emitter goes only after the copy has taken its settings, sprite and layer; later
        // calls then find the copy.
        icon->removeComponent(emitter);
        material = copy;
    }
    material->setSprite(newSprite);
}

}  // namespace vh::presentation
