#include "screens/gdpr_window.h"

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/address_opener.h"
#include "platform/platform.h"
#include "ui/canvas.h"

namespace vh {

namespace {

// Light on the dark panel, as the game's other dialogs write their texts.
constexpr Color kTitleInk{255, 255, 255, 255};
constexpr Color kTextInk{232, 236, 244, 255};

// An address the opener would take and that cannot break out of the link markup.
bool linkable(std::string_view url) {
    if (AddressOpener::refusal(url)) return false;
    return url.find_first_of("\"<>") == std::string_view::npos;
}

void removeAll(std::string& text, std::string_view tag) {
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
        text.erase(at, tag.size());
}

}  // namespace

std::string GDPRWindow::wrap(std::string_view tag, std::string_view txt, std::string_view url) {
    std::string out(txt);
    if (tag.empty()) return out;
    const size_t first = txt.find(tag);
    const size_t second = first == std::string_view::npos ? first : txt.find(tag, first + tag.size());
    const bool pair =
        second != std::string_view::npos && txt.find(tag, second + tag.size()) == std::string_view::npos;
    if (pair && linkable(url)) {
        const std::string_view span = txt.substr(first + tag.size(), second - first - tag.size());
        // A pair that crosses or encloses a link made before would nest links.
        if (span.find("<link=") == std::string_view::npos && span.find("</link>") == std::string_view::npos) {
            out = std::string(txt.substr(0, first));
            out += "<u><link=\"";
            out += url;
            out += "\">";
            out += span;
            out += "</link></u>";
            out += txt.substr(second + tag.size());
        }
    }
    removeAll(out, tag);
    return out;
}

std::string GDPRWindow::consentText() {
    const GConfig* config = GGlobal::config;
    // A page the publisher has not set (empty, or still the placeholder) is plain text, not a link
    // to nowhere.
    auto published = [config](std::string GConfig::*field) {
        return config && GConfig::isPublishedAddress(config->*field) ? config->*field : std::string();
    };
    const std::string terms = published(&GConfig::termsOfServiceUrl);
    const std::string privacy = published(&GConfig::privacyPolicyUrl);
    return wrap(kPrivacyTag, wrap(kTermsTag, Localization::Localize(kTextKey), terms), privacy);
}

GDPRWindow* GDPRWindow::create(Engine& engine, GameObject* parent) {
    GameObject* root = engine.scene().create(std::string(kName), parent);
    auto* canvas = root->addComponent<Canvas>(engine.uiCamera());
    canvas->setSortingLayer("dialogs");
    const Vec2 panelSize{940, 1080};
    window_builder::DialogParts parts = window_builder::dialog(engine, root, "Dialog", panelSize);
    parts.dialog->TextTitle->setText(Localization::Localize(kTitleKey));
    parts.dialog->TextTitle->setColor(kTitleInk);

    UiText* text = window_builder::label(engine, parts.panel, kTextName, "", 44, {0.5f, 0.56f}, {820, 600});
    text->setWrap(true);
    text->setColor(kTextInk);
    // Taps on the text reach the window, which looks for a link under them.
    text->setRaycastTarget(true);

    SimpleButton2* accept =
        window_builder::button(engine, parts.panel, kAcceptName, presentation::ButtonColorType::Green,
                               Localization::Localize(kAcceptKey), {0.5f, 0.12f}, {480, 150});

    auto* window = root->addComponent<GDPRWindow>();
    window->dialog = parts.dialog;
    window->acceptButton = accept;
    window->textLine1 = text;
    root->setActive(false);
    return window;
}

void GDPRWindow::onStart() {
    if (UiText* text = textLine1.get()) text->setText(consentText());
}

void GDPRWindow::OnPointerClick(const UiPointerEventData& eventData) {
    UiText* text = textLine1.get();
    if (!text) return;
    if (const auto address = text->linkAt(eventData.canvasPosition)) platform().opener().open(*address);
}

void GDPRWindow::show() {
    gameObject().setActive(true);
}

void GDPRWindow::hide() {
    gameObject().setActive(false);
}

bool GDPRWindow::isShown() const {
    return gameObject().activeInHierarchy();
}

}  // namespace vh
