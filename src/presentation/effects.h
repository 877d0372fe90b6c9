#pragma once
// The one-shot effects of the map: the clips shown while a building is put up or taken down, the
// collect clip and the floating reward text, and the particle burst that shows a bought item's
// icon. The map view keeps them in pools and places them.
#include <functional>

#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/text.h"

namespace vh::presentation {

class Constructing : public Component {
  public:
    ClipController* Controller = nullptr;
    // Plays the sequence "Default" from its start.
    void play();
};

class Destructing : public Component {
  public:
    ClipController* Controller = nullptr;
};

class CollectMoney : public Component {
  public:
    ClipController* Controller = nullptr;
};

// The reward text that rises over a building whose stock was collected.
class IngameReward : public Component {
  public:
    Label* Text = nullptr;
    std::function<void(IngameReward&)> onDone;

    // Raised by the reward's own animation when it ends.
    void eventAnimationDone() {
        if (onDone) onDone(*this);
    }

  protected:
    void onCreate() override;
};

// An icon shown by a particle emitter. An emitter draws with its own sprite, so showing another
// icon never touches a shared resource; what is made on the first switch is the emitter's
// private copy that draws youngest in front (the template's draws oldest in front).
class PurchaseFx : public Component {
  public:
    ObjectHandle IconGo;               // the object with the emitter
    Handle<ParticleEmitter> material;  // the private copy, none until the first switch
    const Sprite* sprite = nullptr;    // the template's icon

    // The emitter gets the sorting order; a sprite other than the template's is shown from now.
    void setSprite(const Sprite* sprite, int order);
};

// Marks the moment a flying ship touches down; it does nothing itself.
class Landing : public Component {};

}  // namespace vh::presentation
