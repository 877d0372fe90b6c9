#pragma once
// Receivers of the animators' marked moments. An animation calls them by name ("onEvent1",
// "onEvent2", "AnimEnded", "eventAnimationDone"); each receiver answers its names on the animator
// of its object once the object's template is built. ApplyAnimationOffset sets a looping
// decoration's cycle apart from its neighbours' and then removes itself.
#include <any>
#include <functional>
#include <vector>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/text.h"

namespace vh::presentation {

// Makes handler call fn while the receiver lives. Without an animator, nothing is bound.
void bindAnimatorHandler(vh::Animator* animator, const Component& receiver, const char* handler,
                         std::function<void()> fn);

class AnimatorEvent : public Component {
  public:
    vh::Animator* Animator = nullptr;  // its object's animator unless set before it is created
    std::function<void(AnimatorEvent&)> event1Action;
    std::function<void(AnimatorEvent&)> event2Action;

    void onEvent1() {
        if (event1Action) event1Action(*this);
    }
    void onEvent2() {
        if (event2Action) event2Action(*this);
    }

  protected:
    void onCreate() override;
};

// Base of the animated texts and effects that end themselves.
class AnimationCallback : public Component {
  public:
    std::function<void()> OnAnimEnded;

    virtual void Init(std::vector<std::any> args) { _args = std::move(args); }
    // Clears the arguments, destroys its own object, then calls OnAnimEnded.
    void AnimEnded();

  protected:
    void onCreate() override;

    std::vector<std::any> _args;
};

// The floating text over a refilled robot platform (pooled).
class RobotRefilled : public Component {
  public:
    Label* Text = nullptr;
    std::function<void(RobotRefilled&)> onDone;

    void eventAnimationDone() {
        if (onDone) onDone(*this);
    }

  protected:
    void onCreate() override;
};

class ApplyAnimationOffset : public Component {
  protected:
    // Offset uniform in [0, 1], speed uniform in [1, 2], on the object's animator.
    void onStart() override;
};

}  // namespace vh::presentation
