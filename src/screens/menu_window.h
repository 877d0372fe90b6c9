#pragma once
// The settings menu over the map: sound, music and vibration toggles that say whether they are on,
// the language list, links to the privacy policy, the community and the music credit (each shown
// only once the publisher has set its address), the support mail, the rate dialog, the progress
// reset after three presses (small and apart from the rest), and the version. The mail addresses it opens are
// built here and checked: the configured support address must be a plain address, and subject and body are
// percent-encoded, so nothing in them can add a header or another recipient.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "presentation/assets.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/language_item.h"
#include "screens/simple_button.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

class MenuWindow : public BaseWindow {
  public:
    static constexpr std::string_view kName = "MenuWindow";

    std::function<LanguageItem*(GameObject* parent)> languageItemPrefab;
    Handle<UiText> languageText;
    Handle<UiText> versionText;
    ObjectHandle languageContent;
    Handle<SimpleButton2> buttonSupport;
    Handle<SimpleButton2> buttonRateGame;
    Handle<SimpleButton2> buttonPrivacyPolicy;
    Handle<SimpleButton2> buttonMusicBy;
    Handle<SimpleButton2> buttonResetProgress;
    Handle<Button> SoundButton;
    Handle<Button> MusicButton;
    Handle<Button> VibrationButton;
    Handle<SimpleButton2> discord;
    presentation::SpriteAsset SoundDisabledSprite;
    presentation::SpriteAsset MusicDisabledSprite;
    presentation::SpriteAsset VibrationDisabledSprite;
    presentation::SpriteAsset langEn;
    presentation::SpriteAsset langRu;

    // Builds the window, hidden, under parent (null: the scene root).
    static MenuWindow* create(Engine& engine, GameObject* parent);
    // Shows the link buttons whose address the publisher has set (the rate button always), two
    // to a row from the top, a lone last one in the middle.
    void layoutLinks();
    // Two columns side by side in a landscape window (the toggles and languages on the left, the
    // links and the reset on the right), one above the other in a portrait one.
    void layoutForShape(bool landscape);

  private:
    bool landscape_ = false;
    // The widgets moved to a column, each with its move.
    std::vector<std::pair<Handle<RectTransform>, Vec2>> shifted_;
};

class MenuUI : public IStateGUIWithWindow<MenuWindow> {
  public:
    explicit MenuUI(Engine& engine) : engine_(&engine) {}

  protected:
    // Builds the window and registers the menu's state.
    void onCreate() override;

  private:
    Engine* engine_;
};

class MenuState : public MapDerivedState<MenuUI> {
  public:
    // Settings keys: present means off (the stored value is 1).
    static constexpr const char* kSoundKey = "SOUND_MUTE";
    static constexpr const char* kMusicKey = "MUSIC_MUTE";
    static constexpr const char* kVibrationKey = "VIBARTION_OFF";
    static constexpr const char* kVideoWatchedKey = "VIDEO_WATCHED3";

    // Presses of the reset button since the menu was entered.
    int resetClicked = 0;
    presentation::SpriteAsset MusicEnabledSprite;
    presentation::SpriteAsset SoundEnabledSprite;
    presentation::SpriteAsset VibrationEnabledSprite;

    // "v" + the app version, then " " + the first 4 characters of the packed "version" text when
    // that resource exists.
    static std::string getVersion();

    // Uploads save and log, then opens the support mail (stars -1 or 0) or the rate mail with
    // stars times the star sign in its subject, and calls done. A support address that is not a
    // plain address opens nothing and calls done; a failure while composing is an error line and
    // done is not called.
    static void Email(int stars, std::function<void()> done);

    // --- the mail, piece by piece
    // Exactly one "@" with text on both sides; no spaces, control characters, "?", "&", "#" or "%".
    static bool isPlainMailAddress(std::string_view address);
    // UTF-8 percent-encoding: letters, digits and "*-._" as they are, a space as "%20", every
    // other byte as "%XX".
    static std::string escape(std::string_view text);
    static std::string emailSubject(int stars);
    // The body; with ok the upload's log id line ends it.
    static std::string emailBody(int stars, bool ok, std::string_view logId);
    // The "mailto:" address to the configured support address; none (with a warning) when that
    // is not a plain address.
    static std::optional<std::string> emailAddress(int stars, bool ok, std::string_view logId);

    // Deletes key when present, else stores 1 under it; the settings file is written.
    static void switchSetting(const char* key);
    void updateSettings();
    void updateResetButton();

    void xOnEntered() override;

  private:
    void setUp();
    void buildLanguages();
    void onLanguageClicked(const std::string& code);
    void onResetPressed();
};

}  // namespace vh
