/*
 * Starts tweens on widget properties by handing the scene's Tweens a target value and, where it
 * has no ready-made tween, a getter and a setter. Those callbacks hold raw pointers, so the object
 * passed as the tween's owner is what ties their lifetime to the widget. A null target is logged
 * and still yields a TweenRef.
 */
#include "ui/tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/rect.h"

namespace vh::ui_tweens {

namespace {

// Only the first slot carries a value, matching the count of 1 given to custom.
TweenFloats one(float v) {
    return {{v, 0, 0, 0}};
}

// Alphas and normalised positions live in [0, 1]; a NaN counts as 0.
float unit(float v) {
    // The NaN test comes first because clamp cannot be relied on to bring a NaN into range; 1.5
    // becomes 1 and -0.2 becomes 0.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

TweenRef none(Tweens& tweens, const char* what) {
    Log::errorF("{0} tween without a target", what);
    return {tweens, {}};
}

}  // namespace

TweenRef alphaTo(Tweens& tweens, Graphic* graphic, float alpha, double seconds) {
    if (!graphic) return none(tweens, "alpha");
    return tweens.alphaTo(graphic, unit(alpha), seconds);
}

TweenRef groupAlphaTo(Tweens& tweens, CanvasGroup* group, float alpha, double seconds) {
    if (!group) return none(tweens, "canvas group");
    return tweens.custom(
        group, TweenProperty::Custom, 1, [group] { return one(group->alpha()); },
        [group](const TweenFloats& f) { group->setAlpha(f.v[0]); }, one(unit(alpha)), seconds);
}

TweenRef anchoredXTo(Tweens& tweens, RectTransform* rect, float x, double seconds) {
    if (!rect) return none(tweens, "anchored");
    return tweens.custom(
        rect, TweenProperty::AnchoredX, 1, [rect] { return one(rect->anchoredPosition().x); },
        [rect](const TweenFloats& f) { rect->setAnchoredX(f.v[0]); }, one(x), seconds);
}

TweenRef anchoredYTo(Tweens& tweens, RectTransform* rect, float y, double seconds) {
    if (!rect) return none(tweens, "anchored");
    return tweens.custom(
        rect, TweenProperty::AnchoredY, 1, [rect] { return one(rect->anchoredPosition().y); },
        [rect](const TweenFloats& f) { rect->setAnchoredY(f.v[0]); }, one(y), seconds);
}

TweenRef scaleTo(Tweens& tweens, RectTransform* rect, float scale, double seconds) {
    if (!rect) return none(tweens, "scale");
    // Read once, at the call, and passed as the target so that the uniform scale leaves z as it
    // is.
    const float z = rect->gameObject().localScale().z;
    return tweens.scaleTo(&rect->gameObject(), {scale, scale, z}, seconds);
}

TweenRef scrollTo(Tweens& tweens, const Tracked* owner, NormalizedScroll* scroll, float position,
                  double seconds) {
    // Checked here because the lambdas below are never empty, so the other overload's test would
    // not catch a null scroll.
    if (!scroll) return none(tweens, "scroll");
    return scrollTo(
        tweens, owner, [scroll] { return scroll->normalizedPosition(); },
        [scroll](float p) { scroll->setNormalizedPosition(p); }, position, seconds);
}

TweenRef scrollTo(Tweens& tweens, const Tracked* owner, std::function<float()> get,
                  std::function<void(float)> set, float position, double seconds) {
    if (!get || !set) return none(tweens, "scroll");
    // Only the target is limited to 0 to 1; what get returns is passed on unchanged. A null owner
    // is let through.
    return tweens.custom(
        owner, TweenProperty::Custom, 1, [get = std::move(get)] { return one(get()); },
        [set = std::move(set)](const TweenFloats& f) { set(f.v[0]); }, one(unit(position)), seconds);
}

}  // namespace vh::ui_tweens
