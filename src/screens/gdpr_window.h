#pragma once
// The consent window: before the main scene is loaded the player accepts the terms of service and
// the privacy policy, once per app version. Its text marks two spans, the one between two "<1>"
// and the one between two "<2>", which become underlined links to the configured pages; a tap on
// a link opens its page outside the game. The window has no close button: only accepting ends it
// (the start-up's consent step wires the accept button).
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "screens/base_window.h"
#include "screens/simple_button.h"
#include "ui/events.h"
#include "ui/text.h"

namespace vh {

class GDPRWindow : public BaseWindow, public UiPointerHandler {
  public:
    static constexpr std::string_view kName = "GDPRWindow";
    static constexpr std::string_view kAcceptName = "ButtonAccept";
    static constexpr std::string_view kTextName = "TextLine1";
    static constexpr std::string_view kTermsTag = "<1>";
    static constexpr std::string_view kPrivacyTag = "<2>";
    static constexpr std::string_view kTextKey = "Consent.Text";
    static constexpr std::string_view kTitleKey = "Consent.Title";
    static constexpr std::string_view kAcceptKey = "Consent.Accept";

    Handle<SimpleButton2> acceptButton;
    Handle<UiText> textLine1;

    // Builds the window, hidden, on a canvas of its own in the dialogs layer, under parent (null:
    // the scene root).
    static GDPRWindow* create(Engine& engine, GameObject* parent = nullptr);

    // The text with the span between the two occurrences of tag made a link to url:
    //   before + <u><link="url"> + span + </link></u> + after, without the tags.
    // The tag is removed and no link is made when the tag does not occur exactly twice, when the
    // address is one the opener would refuse or holds a character of the link markup ('"', '<',
    // '>'), and when the span would cross or hold another link.
    static std::string wrap(std::string_view tag, std::string_view txt, std::string_view url);
    // The localised consent text with both links, to the configuration's pages.
    static std::string consentText();

    // Opens the page of the link under the pointer, if there is one.
    void OnPointerClick(const UiPointerEventData& eventData);

    void show();
    void hide();
    bool isShown() const;

  protected:
    void onStart() override;
    void onPointerClick(const UiPointerEventData& eventData) override { OnPointerClick(eventData); }
};

}  // namespace vh
