/*
 * Takes the key once, from CustomKey or else from the label's first text, before any translation
 * overwrites that text, then writes the localised string to the label.
 */
#include "screens/localized_text.h"

#include "data/localization.h"
#include "ui/canvas.h"

namespace vh {

void LocalizedText::Init() {
    if (_inited) return;
    _inited = true;
    UiText* t = gameObject().getComponent<UiText>();
    text = t;
    _key = !CustomKey.empty() ? CustomKey : t ? t->text() : std::string();
}

void LocalizedText::UpdateLocalization() {
    UiText* t = text.get();
    if (!t) return;
    t->setText(Localization::Localize(_key));
    if (needLayoutRebuild) {
        if (Canvas* c = gameObject().getComponentInParent<Canvas>()) c->updateLayout();
    }
}

void LocalizedText::SetKey(std::string_view key) {
    // Init first, so that no later Init can replace the key set here.
    Init();
    _key = std::string(key);
    UpdateLocalization();
}

}  // namespace vh
