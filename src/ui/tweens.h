#pragma once
// Tweens of widget properties, on the scene's Tweens. Images and labels are graphics with a colour
// (and images a fill amount), so Tweens::colorTo, alphaTo and fillTo take them as they are; what
// follows covers the rest: a canvas group's alpha, one axis of an anchored position, and a scroll
// view's normalised position. Each tween is bound to the component it writes and dies with it.
//
//     ui_tweens::groupAlphaTo(tweens, group, 0, 0.2).onComplete([=] { hide(); });
//     ui_tweens::anchoredYTo(tweens, &rectOf(*panel), -400, 0.3);
//     ui_tweens::scrollTo(tweens, view, 1, 0.2);
#include <concepts>
#include <functional>

#include "engine/tween.h"

namespace vh {

class CanvasGroup;
class Graphic;
class RectTransform;

// What a scroll view offers to tweens: its normalised position along one axis (0 the start, 1
// the end). The view implements it, or scrollTarget() wraps a getter and a setter.
class NormalizedScroll {
  public:
    virtual ~NormalizedScroll() = default;
    virtual float normalizedPosition() const = 0;
    virtual void setNormalizedPosition(float position) = 0;
};

namespace ui_tweens {

// A graphic's alpha (images, labels), the other channels left as they are.
TweenRef alphaTo(Tweens& tweens, Graphic* graphic, float alpha, double seconds);
// The alpha of a canvas group, which multiplies into everything below it.
TweenRef groupAlphaTo(Tweens& tweens, CanvasGroup* group, float alpha, double seconds);
// One axis of the anchored position; the other axis stays free for a tween of its own.
TweenRef anchoredXTo(Tweens& tweens, RectTransform* rect, float x, double seconds);
TweenRef anchoredYTo(Tweens& tweens, RectTransform* rect, float y, double seconds);
// A uniform scale of the widget's object (a dialog popping in from 0).
TweenRef scaleTo(Tweens& tweens, RectTransform* rect, float scale, double seconds);
// The normalised scroll position, through the scroll's own setter. owner is what the tween dies
// with (the scroll view component); without one the caller keeps the scroll alive.
TweenRef scrollTo(Tweens& tweens, const Tracked* owner, NormalizedScroll* scroll, float position,
                  double seconds);
// A scroll view that implements NormalizedScroll is its own owner.
template <typename View>
requires std::derived_from<View, Tracked> && std::derived_from<View, NormalizedScroll> TweenRef
scrollTo(Tweens& tweens, View* view, float position, double seconds) {
    return scrollTo(tweens, view, view, position, seconds);
}
// The same through a getter and a setter, for a view that does not implement NormalizedScroll.
TweenRef scrollTo(Tweens& tweens, const Tracked* owner, std::function<float()> get,
                  std::function<void(float)> set, float position, double seconds);

}  // namespace ui_tweens

}  // namespace vh
