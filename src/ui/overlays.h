#pragma once
// Full-screen overlays of the interface, each a top canvas in a layer of its own:
//   SceneFade       "fade":     black over everything, 0.5 s in before a scene change and out once
//                               the new one stands;
//   BlockingOverlay "blocking": a dim that swallows every pointer while the game waits, 0.2 s fades;
//   HoleOverlay     "tutorial": darkens the canvas except for a hole (a rounded rectangle, or a
//                               circle), through which taps reach the widget beneath;
//   ErrorDialog     "dialogs":  a panel with a title, a text and an OK button that closes it.
// The fades run on the Tweens they are given (and their tweens die with the overlay). The dims and
// panels are plain Images.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tween.h"
#include "ui/events.h"
#include "ui/graphic.h"

namespace vh {

class Button;
class Engine;
class UiText;

// Fades a canvas group in and out. Showing while shown or showing, and hiding while hidden or
// hiding, change nothing (a completion handed to them runs when that fade ends, or at once when
// it already has); showing during a hide turns the fade back from where it stands, and the other
// way round, and the turned-back fade's completions are dropped. A hidden overlay is inactive.
class OverlayFader : public Component {
  public:
    enum class State { Hidden, Showing, Shown, Hiding };

    OverlayFader(Tweens& tweens, double seconds) : tweens_(&tweens), seconds_(seconds) {}

    State state() const { return state_; }
    bool visible() const { return state_ != State::Hidden; }
    void show(std::function<void()> done = nullptr);
    void hide(std::function<void()> done = nullptr);
    // Shown or hidden at once, without a fade (a scene that starts behind the fade).
    void showNow();
    void hideNow();
    double fadeSeconds() const { return seconds_; }

  protected:
    void onCreate() override;

  private:
    void fadeTo(float alpha, State during, State after, std::function<void()> done);
    void finish(State after);
    CanvasGroup* group() const;

    Tweens* tweens_;
    double seconds_;
    State state_ = State::Hidden;
    TweenHandle fade_;
    std::vector<std::function<void()>> waiting_;
};

// The overlay of a scene change. fadeIn covers the screen, fadeOut uncovers it; both 0.5 s. The
// overlay is a scene object: once it is gone (a full reload took it), asking for a fade logs an
// error and calls back at once, so whatever waits for it goes on.
class SceneFade {
  public:
    static constexpr double kSeconds = 0.5;

    // A top canvas in the "fade" layer, hidden.
    SceneFade(Engine& engine, Tweens& tweens);
    void fadeIn(std::function<void()> done = nullptr);
    void fadeOut(std::function<void()> done = nullptr);
    // Null once the overlay is gone.
    OverlayFader* fader() const { return fader_.get(); }
    GameObject* object() const { return fader_ ? &fader_->gameObject() : nullptr; }

  private:
    Handle<OverlayFader> fader_;
};

// A dim over the whole interface that takes every pointer while it is up; 0.2 s fades. Once the
// overlay is gone, show and hide log an error and do nothing.
class BlockingOverlay {
  public:
    static constexpr double kSeconds = 0.2;

    // A top canvas in the "blocking" layer, hidden.
    BlockingOverlay(Engine& engine, Tweens& tweens);
    void show();
    void hide();
    OverlayFader* fader() const { return fader_.get(); }
    GameObject* object() const { return fader_ ? &fader_->gameObject() : nullptr; }

  private:
    Handle<OverlayFader> fader_;
};

// Darkens its whole rectangle except a hole: a rounded rectangle that hugs what it uncovers, a
// circle being the one whose corners meet. Drawn as a generated soft-edged disc cut into nine
// pieces (its quarters at the corners, its middle lines stretched along the edges) and four dark
// rectangles around that, so the rim is as sharp along a wide hole as round a small one. Pointers
// are taken everywhere except in the hole, so a tap there reaches the widget beneath.
class HoleOverlay : public Graphic {
  public:
    static constexpr Color kDark{0, 0, 0, 178};

    // A top canvas in the "tutorial" layer, stretched over it, with no hole until one is set.
    static HoleOverlay* create(Engine& engine);

    HoleOverlay() { setColor(kDark); }
    // A round hole: its centre in world units of the canvas (a widget's worldBounds().center(),
    // or canvas.screenToWorld(pixels)) and its radius in canvas units. A radius of 0 or less: no
    // hole.
    void setHole(Vec2 centre, float radius);
    // A rounded rectangle: its centre, half its width and height, and the radius of its corners
    // (at most half its shorter side). No hole when either half is 0 or less.
    void setHole(Vec2 centre, Vec2 halfSize, float cornerRadius);
    // A hole round a widget: its rectangle with the margin on every side, its corners as round as
    // they can be with the widget's corners still inside.
    void setHoleAround(const RectTransform& widget, float margin = 0);
    // The same round a rectangle in world units of the canvas.
    void setHoleAround(const UiRect& box, float margin);
    bool hasHole() const { return half_.x > 0 && half_.y > 0; }
    Vec2 holeCentre() const { return centre_; }
    Vec2 holeHalfSize() const { return half_; }
    float holeCornerRadius() const { return corner_; }
    // The rectangle the hole spans (empty when there is none).
    UiRect holeBounds() const;
    bool inHole(Vec2 world) const;

    bool raycast(Vec2 world) const override;
    void draw(RenderContext& context) override;

  private:
    Vec2 centre_;
    Vec2 half_;
    float corner_ = 0;
};

// The error message: a dimmed screen with a panel of a title, a text and an OK button. Show
// brings it up over everything but the blocking overlay and the fade; OK closes it (the button's
// first listener; others added to okButton() run after it).
class ErrorDialog : public Component {
  public:
    // A top canvas in the "dialogs" layer, hidden.
    static ErrorDialog* create(Engine& engine);

    explicit ErrorDialog(Engine& engine) : engine_(&engine) {}
    void Show(std::string_view title, std::string_view text);
    void close();
    bool isShown() const { return gameObject().activeSelf(); }
    const std::string& title() const { return title_; }
    const std::string& text() const { return body_; }
    Button* okButton() const { return ok_.get(); }

  protected:
    void onCreate() override;

  private:
    Engine* engine_;
    std::string title_, body_;
    Handle<UiText> titleText_, bodyText_;
    Handle<Button> ok_;
};

}  // namespace vh
