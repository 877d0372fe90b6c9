#pragma once
// The dialog windows: a panel with a title and a close button (BaseDialog) inside a window
// behaviour (BaseWindow) that wires the screen's controls once and closes the screen with the
// close button. Also the builders that make such windows and the game's buttons in code.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "presentation/sound_names.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

class FSMState;

class BaseDialog : public Component {
  public:
    Handle<Button> ButtonClose;
    Handle<UiText> TextTitle;
    Handle<vh::Image> BackgroundImage;
};

class BaseWindow : public Component {
  public:
    static constexpr std::string_view kCloseSound = presentation::sounds::kQuitButton;

    Handle<BaseDialog> dialog;
    std::function<void()> updateAction;
    bool initialized = false;
    // Windows that are no screen of the stack (the error and update dialogs over everything) wire
    // their close button themselves: popping the stack would close the screen under them.
    bool closePopsScreen = true;

    // Only the first call does anything: fn wires the window's controls, then the close button
    // plays its sound and pops the screen stack (when closePopsScreen). The state is not used.
    void init(FSMState* state, const std::function<void()>& fn);
    void notClosable();

  protected:
    void onUpdate(float) override {
        if (updateAction) updateAction();
    }
};

// How a panel built for the portrait layout fits a window wider than tall, whose canvas is shorter
// (1280 units): a panel that cannot sit in the middle clear of `bottom` hangs `top` units below the
// safe area's top, and where it is still taller than the room between, a panel whose content
// stretches (a scroll list) gets shorter and any other is scaled down to the room. A window that
// lays itself out anew for the shape gives its landscape size and is told when the shape changes.
// A portrait window keeps the panel as it was built.
//
// A panel placed by its window at a point (a map popup at its cell) keeps its place (Mode::Point):
// in a landscape window it is only scaled about its pivot, so that what stands above the pivot is
// no taller than the room between `top` and `bottom`.
class WindowFit : public Component, public UiLayoutController {
  public:
    enum class Mode { Scale, Shrink, Point };
    // Margins of a window the bottom bar is drawn over and of one drawn over the bar.
    static constexpr float kMargin = 16;
    static constexpr float kBarClearance = 250 + kMargin;
    // Beside a hung panel, on each side: the right panel's buttons at the window's edge.
    static constexpr float kSideClearance = 200;
    // Below the top bar's counters (their strip and a margin), as the map popups stand.
    static constexpr float kCountersClearance = 172 + 8;

    void setMode(Mode mode) { mode_ = mode; }
    void setRoom(float top, float bottom) {
        top_ = top;
        bottom_ = bottom;
    }
    void setLandscapeSize(Vec2 size) { landscapeSize_ = size; }
    std::function<void(bool landscape)> onShapeChanged;

    bool landscape() const { return landscape_ == 1; }
    void applyLayout() override;

  private:
    struct Placement {
        Vec2 anchorMin, anchorMax, pivot, position, size;
    };
    Mode mode_ = Mode::Scale;
    float top_ = kMargin;
    float bottom_ = kMargin;
    Vec2 landscapeSize_{0, 0};
    std::optional<Placement> built_;
    int landscape_ = -1;  // unknown until the first layout pass
    bool hung_ = false;   // hung from the top in a landscape window
};

// The pointer under a map popup, from the panel's foot down to the popup's cell. Where the cell
// lies under the bottom bar, the pointer ends at the bar's top rather than reaching over its
// buttons, and goes altogether when too little of it would be left.
class PopupPointer : public Component, public UiLayoutController {
  public:
    static constexpr Vec2 kSize{120, 80};
    // Shorter than this it would read as a notch in the panel's rim, not as a pointer.
    static constexpr float kMinReach = 24;

    void applyLayout() override;
    // How far under the panel's foot it reaches, in the panel's units.
    float reach() const { return reach_; }

  private:
    float reach_ = -1;
};

namespace window_builder {

// Between a panel kept in the safe area and the area's top.
inline constexpr float kSafeTopMargin = 16;

struct DialogParts {
    GameObject* window = nullptr;  // stretched over its parent, with a dim
    BaseDialog* dialog = nullptr;  // on the panel
    GameObject* panel = nullptr;
    WindowFit* fit = nullptr;  // on the panel
};

// A window object under parent (null: the scene root) named name: a dim over everything, a
// centred panel of the given size with a title at its top and a close button in its top-right
// corner (named as the tutorial names close buttons).
DialogParts dialog(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize);

// A popup over the map: the dialog on the light popup panel with a dark title, whose dim lets taps
// beside it through to the map (which closes it).
DialogParts popup(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize);

// Hangs the dialog's panel from the top of the safe area rather than centring it on the whole
// screen: for panels nearly as tall as the screen, which would otherwise reach under the notch or
// sink behind the bottom bar. dialog() does it for every such panel.
void keepInSafeArea(Engine& engine, const DialogParts& parts);

// A dialog's panel given another height after it was built (rows that come and go): short enough
// to clear the bars, it stands in the middle; as tall as keepInSafeArea is for, it hangs from the
// safe area's top with the cover over the top bar. A panel told to hang does so at any height.
void setPanelHeight(GameObject& panel, float height, bool hang = false);

// A map popup that points at the cell it belongs to: the popup with a pointer under its panel,
// whose pivot is the pointer's tip, so placing the panel at a point puts the tip there.
inline constexpr float kPointerReach = 66;
DialogParts pointedPopup(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize);

// A pointed popup whose carousel stands over its foot: in a landscape window the carousel stands
// beside the rest of the content instead, so the popup is about half as tall and its texts keep
// their size between the counters and the bottom bar. Call once the panel's content is built.
void carouselBesideInLandscape(const DialogParts& parts, RectTransform& carousel);

// A label centred in its rectangle.
UiText* label(Engine& engine, GameObject* parent, std::string_view name, std::string_view text,
              float fontSize, Vec2 anchor, Vec2 size);

// The game's button: the colour's art sliced over the size, a centred caption as its first label.
SimpleButton2* button(Engine& engine, GameObject* parent, std::string_view name,
                      presentation::ButtonColorType color, std::string_view caption, Vec2 anchor, Vec2 size);

}  // namespace window_builder

}  // namespace vh
