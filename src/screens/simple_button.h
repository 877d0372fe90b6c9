#pragma once
// The game's button: a colour look from the asset registry, and a set of reasons that disable it.
// A button is enabled while no reason is set; each reason is set and cleared on its own, so two
// callers disabling it for different reasons both have to clear theirs. A disabled button looks
// grey and takes no taps, unless it is asked to stay clickable while disabled (it then still
// looks disabled). A button paid by a video that is held back only until a video has loaded looks
// waiting (a dark face with a dashed rim), not grey: grey says the player cannot pay. Every click
// plays the click sound.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "presentation/assets.h"
#include "presentation/button_color.h"
#include "presentation/sound_names.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

enum class SimpleButtonFlags {
    Flag1,
    Flag2,
    Flag3,
    AdState,
    NotEnoughResources,
    AlreadyPurchased,
    AlreadyPurchasedForever,
    MaxLevel,
    NotAvailable,
};

class SimpleButton2 : public Component {
  public:
    using ButtonColorType = presentation::ButtonColorType;
    using ButtonColor = presentation::ButtonColor;

    SimpleButton2() = default;
    // The colour is known before the set-up that runs when the component is made.
    explicit SimpleButton2(ButtonColorType color) : Color(color) {}

    // The sound every click plays.
    static constexpr std::string_view kClickSound = presentation::sounds::kTab;

    // --- set before the button is first used (or made in a build scope)
    ButtonColorType Color = ButtonColorType::Green;
    std::vector<Handle<UiText>> Text;
    std::optional<presentation::SpriteAsset> CustomNormalState;
    std::optional<presentation::SpriteAsset> CustomDisabledState;
    ObjectHandle ContentEnabled;
    ObjectHandle ContentDisabled;
    Handle<vh::Image> Image;
    // Paid by watching a video: while its only reasons are the video's (Flag3, AdState) it shows
    // the waiting look.
    bool WaitsForVideo = false;

    void setEnabled(SimpleButtonFlags flag, bool enabled);
    void SetEnabled1(bool enabled) { setEnabled(SimpleButtonFlags::Flag1, enabled); }
    void SetEnabled2(bool enabled) { setEnabled(SimpleButtonFlags::Flag2, enabled); }
    void SetEnabled3(bool enabled) { setEnabled(SimpleButtonFlags::Flag3, enabled); }
    void setDisabledBy(SimpleButtonFlags flag) { setEnabled(flag, false); }
    void setEnabledBy(SimpleButtonFlags flag) { setEnabled(flag, true); }
    void resetDisableFlags();
    bool hasDisabledFlag(SimpleButtonFlags flag);
    bool isEnabled();
    const std::vector<SimpleButtonFlags>& disabledBy();

    void setInteractableWhenDisabled(bool value);
    bool getInteractableWhenDisabled();
    // The button's own flag, leaving the reasons alone; the next refresh recomputes it.
    void setInteractable(bool value);

    void setText1(std::string_view s);
    void setText2(std::string_view s);
    void setAndLocalizeText1(std::string_view key);

    void setColor(ButtonColorType type);
    vh::Image* getImage();
    Button* getButton();
    int addClickListener(Button::Listener listener);

    // The look shown now (null when the registry gave none).
    const ButtonColor* look();
    // Disabled only until a video has loaded.
    bool waitingForVideo() const;
    // Recomputes interactable, sprite, content and label looks from the reasons.
    void updateState();

  protected:
    void onCreate() override { init(); }

  private:
    void init();
    void setText(size_t index, std::string_view s);

    Handle<Button> _button;
    const ButtonColor* color_ = nullptr;
    const ButtonColor* disabledColor_ = nullptr;
    std::vector<SimpleButtonFlags> disabledBy_;
    bool _initialized = false;
    bool _interactableWhenDisabled = false;
};

}  // namespace vh
