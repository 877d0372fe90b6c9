#pragma once
// The map window's reward effects: the coin shower of a train sale, the gold rain of a gold
// purchase, the flying icon of any other store item, and the texts an effect animation fills in.
// The two showers hide themselves when their animation raises its first event; restarting one is
// hiding and showing its object, which plays the animation from its start.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/engine.h"
#include "presentation/animation_receivers.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

struct Sprite;

class CoinShowerFx : public Component {
  public:
    static constexpr std::string_view kName = "CoinShowerFx";
    static constexpr float kSeconds = 2.4f;
    static CoinShowerFx* create(Engine& engine, GameObject* parent);

    Handle<presentation::AnimatorEvent> Event;
    void restart();

  protected:
    void onStart() override;
    void onEnable() override;
};

class GoldRain : public Component {
  public:
    static constexpr std::string_view kName = "GoldRainFx";
    static constexpr float kSeconds = 2.4f;
    static GoldRain* create(Engine& engine, GameObject* parent);

    Handle<presentation::AnimatorEvent> Event;
    void restart();

  protected:
    void onStart() override;
    void onEnable() override;
};

// The icon of a bought item flying up from the store; the pool's items.
class RewardFxUI : public Component {
  public:
    static constexpr std::string_view kName = "RewardFxUI";
    static constexpr float kSeconds = 1.5f;
    static RewardFxUI* create(Engine& engine, GameObject* parent);

    Handle<vh::Image> IconImage;
    std::function<void()> actionDone;
    const Sprite* sprite = nullptr;

    // The icon at a fifth of the sprite's own size; order is not used.
    void setSprite(const Sprite* sprite, int order);
    // Raised by the icon's animation at its end.
    void eventDone() {
        if (actionDone) actionDone();
    }

    // Counts the times the icon was taken from its pool, so a late return of an earlier flight
    // leaves a later one alone; free while it sits in the pool.
    unsigned flight = 0;
    bool free = false;

  protected:
    void onEnable() override;
};

// Fills its texts with the animation's first argument when that is a string, else empties them.
class TextFx : public presentation::AnimationCallback {
  public:
    std::vector<Handle<UiText>> text;
    void Init(std::vector<std::any> args) override;
};

}  // namespace vh
