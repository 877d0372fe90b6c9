/*
 * Helpers that fit the UI to the screen and turn pointer input into events. SceneSetup owns the
 * HUD canvas and is the shared way to the engine's screen, so the anchors, the fitter and the
 * orientation trigger all ask it for sizes and do little or nothing without it. Safe-area anchors
 * register themselves and wait for one common update; those created later apply themselves at
 * once. The fitter and the orientation trigger instead compare the screen size on each update, and
 * the button trigger works from pointer callbacks alone.
 */
#include "screens/layout_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace vh {

// --- SceneSetup

SceneSetup* SceneSetup::create(Engine& engine) {
    GameObject* o = engine.scene().create("SceneSetup");
    return o->addComponent<SceneSetup>(engine);
}

void SceneSetup::onCreate() {
    instance_ = this;
    auto* c = gameObject().addComponent<Canvas>(engine_->uiCamera());
    c->setSortingLayer("hud");
    canvas_ = c;
}

void SceneSetup::onDestroy() {
    // Clears the pointer only if it is still this one, so destroying an old setup after a new one
    // was created leaves the new one in place.
    if (instance_.get() == this) instance_ = {};
}

// --- SafeZoneAnchor3

void SafeZoneAnchor3::onCreate() {
    RectTransform& r = rectOf(gameObject());
    // The insets are added to these values, so the rect must have its designed position and size
    // before this component is created.
    originalAnchoredPosition_ = r.anchoredPosition();
    originalSizeDelta_ = r.sizeDelta();
    instances_.push_back(this);
    if (updateAllCalled_) apply();
}

void SafeZoneAnchor3::onDestroy() {
    std::erase(instances_, this);
}

void SafeZoneAnchor3::UpdateInstances() {
    // Runs once until clear() resets the flag; further calls neither log nor move anything.
    if (updateAllCalled_) return;
    updateAllCalled_ = true;
    if (SceneSetup* setup = SceneSetup::instance()) {
        const PixelRect a = setup->engine().screen().safeArea();
        Log::infoF("Safe Area {0}", "(x:" + std::to_string(a.x) + ", y:" + std::to_string(a.y) + ", width:" +
                                        std::to_string(a.w) + ", height:" + std::to_string(a.h) + ")");
    }
    for (SafeZoneAnchor3* anchor : instances_) anchor->apply();
}

void SafeZoneAnchor3::clear() {
    // Anchors alive at this point drop out of the list too, so the next UpdateInstances reaches
    // only those created afterwards.
    updateAllCalled_ = false;
    instances_.clear();
}

void SafeZoneAnchor3::apply() {
    SceneSetup* setup = SceneSetup::instance();
    if (!setup || !setup->canvas()) return;
    const Screen& screen = setup->engine().screen();
    const float S = static_cast<float>(screen.height());
    if (S <= 0) return;
    const float H = setup->canvas()->size().y;
    // The screen reports the safe area from its top edge; the insets are in canvas units.
    const PixelRect a = screen.safeArea();
    // Pixels become canvas units through the ratio of heights. On a screen 2400 high with a canvas
    // 1920 high, a safe area at y 120 and 2200 high gives a top inset of 120 / 2400 * 1920 = 96
    // and a bottom inset of 80 / 2400 * 1920 = 64.
    const float topInset = static_cast<float>(a.y) / S * H;
    const float bottomInset = (S - static_cast<float>(a.y + a.h)) / S * H;

    RectTransform& r = rectOf(gameObject());
    // This and the next two cases start from the stored originals, so applying again doesn't add
    // the inset twice. Top and bottomAnchoredPosition both write the position; with both set, the
    // later one wins.
    if (sides_.top) r.setAnchoredPosition(originalAnchoredPosition_ + Vec2{0, -topInset});
    if (sides_.bottom) r.setSizeDelta(originalSizeDelta_ + Vec2{0, bottomInset});
    if (sides_.bottomAnchoredPosition)
        r.setAnchoredPosition(originalAnchoredPosition_ + Vec2{0, bottomInset});
    // Pulls the top and bottom edges in by the insets and keeps the horizontal offsets. The
    // vertical offsets are replaced, not added to.
    if (sides_.center) {
        r.setOffsetMax({r.offsetMax().x, -topInset});
        r.setOffsetMin({r.offsetMin().x, bottomInset});
    }
    // The opposite of center: pushes the edges out by the insets, so a child stretched over an
    // inset parent reaches the full height again.
    if (sides_.invCenter) {
        r.setOffsetMax({r.offsetMax().x, topInset});
        r.setOffsetMin({r.offsetMin().x, -bottomInset});
    }
}

// --- MyAspectRatioFitter

void MyAspectRatioFitter::onLateUpdate(float) {
    const SceneSetup* setup = SceneSetup::instance();
    if (!setup) return;
    const Screen& s = setup->engine().screen();
    // The size is stored only when a fit goes through, so one that returned early, with no canvas
    // or an empty rect, is tried again next frame.
    if (static_cast<float>(s.width()) != screenW_ || static_cast<float>(s.height()) != screenH_) fit();
}

void MyAspectRatioFitter::fit() {
    RectTransform& own = rectOf(gameObject());
    Canvas* canvas = gameObject().getComponentInParent<Canvas>();
    if (!canvas) return;
    const Vec2 c = canvas->size();
    const Vec2 r = own.size();
    if (r.x <= 0 || r.y <= 0) return;
    // The larger ratio makes the rect cover the canvas, overflowing on the other axis. With scale2
    // at 1, a 1000 by 2000 rect on a 1080 by 2400 canvas takes max(1.08, 1.2) = 1.2 and is drawn
    // 1200 by 2400.
    const float s = std::max(c.x / r.x, c.y / r.y) * scale2;
    gameObject().setLocalScale({s, s, s});
    if (const SceneSetup* setup = SceneSetup::instance()) {
        screenW_ = static_cast<float>(setup->engine().screen().width());
        screenH_ = static_cast<float>(setup->engine().screen().height());
    }
    // Local scale doesn't change the rect's own size, so the parent is given the scaled height
    // explicitly.
    if (RectTransform* parent = own.parentRect()) parent->setSizeDelta({parent->sizeDelta().x, r.y * s});
}

// --- OrientationTrigger

namespace {
Vec2 screenSize() {
    const SceneSetup* setup = SceneSetup::instance();
    if (!setup) return {};
    return {static_cast<float>(setup->engine().screen().width()),
            static_cast<float>(setup->engine().screen().height())};
}
}  // namespace

void OrientationTrigger::onStart() {
    // Taking the size at the start keeps the first update from reporting a change.
    resolution = screenSize();
}

void OrientationTrigger::onUpdate(float) {
    const Vec2 now = screenSize();
    if (now.x == resolution.x && now.y == resolution.y) return;
    // Fires on any change of size, not just a rotation. The new size is stored and the list copied
    // before the calls, so a listener may change the list while it runs.
    resolution = now;
    const auto listeners = OnResolutionChange;
    for (const auto& l : listeners) l();
}

// --- RightButtonTrigger

namespace {
void raise(const RightButtonTrigger::Event& event, const UiPointerEventData& d) {
    // A copy on purpose: a listener may add or remove listeners of the same event while it runs.
    const auto listeners = event;  // NOLINT(performance-unnecessary-copy-initialization)
    for (const auto& l : listeners) l(d);
}
}  // namespace

void RightButtonTrigger::moved(const UiPointerEventData& d) {
    // Drops repeats at the same position, so entering or pressing where the pointer was last seen
    // raises no move.
    if (d.canvasPosition.x == lastIntersection.x && d.canvasPosition.y == lastIntersection.y) return;
    lastIntersection = d.canvasPosition;
    raise(onMouseMove, d);
}

void RightButtonTrigger::onPointerEnter(const UiPointerEventData& d) {
    isOver = true;
    moved(d);
}

void RightButtonTrigger::onPointerExit(const UiPointerEventData&) {
    // The pressed flags stay set, so a button let go outside still raises its up event.
    isOver = false;
}

void RightButtonTrigger::onPointerDown(const UiPointerEventData& d) {
    // Listeners get the move to the pressed position before the press itself.
    moved(d);
    if (d.button == MouseButton::Right) {
        isRightPressed = true;
        raise(onRightDown, d);
    } else if (d.button == MouseButton::Left) {
        isLeftPressed = true;
        raise(onLeftDown, d);
    }
}

void RightButtonTrigger::onPointerUp(const UiPointerEventData& d) {
    // Where the release happened decides: the exit of a pointer that moved off and let go in one
    // frame arrives after its up.
    const bool stillOver = !d.cancelled && rectOf(gameObject()).containsWorld(d.canvasPosition);
    // Only a release whose press began here counts. Up comes before click, and a cancelled pointer
    // or a release outside the rect gives up without click.
    if (d.button == MouseButton::Right && isRightPressed) {
        isRightPressed = false;
        raise(onRightUp, d);
        if (stillOver) raise(onRightClick, d);
    } else if (d.button == MouseButton::Left && isLeftPressed) {
        isLeftPressed = false;
        raise(onLeftUp, d);
        if (stillOver) raise(onLeftClick, d);
    }
}

}  // namespace vh
