/*
 * A button's state hangs on one list of disabling flags: it is enabled exactly while the list is
 * empty, so independent reasons can block it without undoing one another. Changes to the flags,
 * the colour type or the click-while-disabled setting end in updateState, which derives the
 * sprite, the content objects, the label colours and the interactable state afresh. The first call
 * of nearly any method runs init, which finds or adds the parts on the same object, so callers
 * need no set-up order.
 */
#include "screens/simple_button.h"

#include <algorithm>

#include "data/localization.h"
#include "engine/engine.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/sound_port.h"
#include "presentation/style.h"
#include "presentation/view_services.h"

namespace vh {

namespace {
// Null without a Global; updateState then leaves the label colours alone and changes the sprite
// only for a custom state.
const presentation::ButtonColor* lookOf(presentation::ButtonColorType type) {
    presentation::Global* global = presentation::Global::instance();
    return global ? global->getButtonColorByType(type) : nullptr;
}

const presentation::ButtonColor& waitingLook() {
    static const presentation::ButtonColor look{
        {presentation::style::kTextOnPanel},
        {std::string(art::sprite("Sprites/ui/button_video_wait")), presentation::style::kButtonPixelsX,
         presentation::style::kButtonPixelsY}};
    return look;
}
}  // namespace

// The waiting look needs every flag to be Flag3 or AdState: AdState alone gives it, AdState with
// AlreadyPurchased gives the grey one. The empty check matters because all_of is true for an empty
// list.
bool SimpleButton2::waitingForVideo() const {
    if (!WaitsForVideo || disabledBy_.empty()) return false;
    return std::all_of(disabledBy_.begin(), disabledBy_.end(), [](SimpleButtonFlags f) {
        return f == SimpleButtonFlags::Flag3 || f == SimpleButtonFlags::AdState;
    });
}

void SimpleButton2::init() {
    if (_initialized) return;
    // Set before the work below, since updateState calls init again and would otherwise recurse
    // without end.
    _initialized = true;
    presentation::ViewServices* services = presentation::ViewServices::current();
    color_ = lookOf(Color);
    // An Image assigned before the first call is kept.
    if (!Image && services) {
        vh::Image* own = gameObject().getComponent<vh::Image>();
        if (!own) own = gameObject().addComponent<vh::Image>(services->engine().sprites());
        Image = own;
    }
    Button* button = gameObject().getComponent<Button>();
    if (!button) button = gameObject().addComponent<Button>();
    // The disabled look is the grey art; the toolkit's disabled tint would dim it a second time.
    Button::Tints tints = button->tints();
    tints.disabled = tints.normal;
    button->setTints(tints);
    _button = button;
    disabledColor_ = lookOf(ButtonColorType::Gray);
    for (const ObjectHandle& content : {ContentEnabled, ContentDisabled}) {
        if (GameObject* o = content.get()) o->setParent(&gameObject(), false);
    }
    // The services are looked up at each click, so a click without them is merely silent.
    button->addListener([] {
        if (presentation::ViewServices* s = presentation::ViewServices::current())
            s->sound().play2d(kClickSound);
    });
    updateState();
}

const presentation::ButtonColor* SimpleButton2::look() {
    init();
    if (disabledBy_.empty()) return color_;
    return waitingForVideo() ? &waitingLook() : disabledColor_;
}

void SimpleButton2::updateState() {
    init();
    const bool enabled = disabledBy_.empty();
    // With the override a disabled button keeps its disabled look but still takes clicks.
    if (Button* b = _button.get()) b->setInteractable(enabled || _interactableWhenDisabled);
    const ButtonColor* shown = enabled ? color_ : waitingForVideo() ? &waitingLook() : disabledColor_;
    const auto& custom = enabled ? CustomNormalState : CustomDisabledState;
    if (vh::Image* img = Image.get()) {
        // Custom art replaces only the sprite; the label colours still come from the shown look.
        const presentation::SpriteAsset* art = custom ? &*custom : shown ? &shown->sprite : nullptr;
        if (art) img->setSprite(art->name, art->width, art->height);
    }
    if (GameObject* o = ContentEnabled.get()) o->setActive(enabled);
    if (GameObject* o = ContentDisabled.get()) o->setActive(!enabled);
    if (shown) {
        for (const Handle<UiText>& label : Text) {
            if (UiText* t = label.get()) {
                const vh::Color c = shown->font.color;
                // Each label keeps its own alpha.
                t->setColor({c.r, c.g, c.b, t->color().a});
                t->setFixedDigits(shown->font.fixedDigits);
            }
        }
    }
}

// A flag is held at most once, so one enabling call undoes any number of disabling ones. With
// AdState and AlreadyPurchased both set, enabling AdState leaves the button disabled by the other.
void SimpleButton2::setEnabled(SimpleButtonFlags flag, bool enabled) {
    init();
    const auto it = std::find(disabledBy_.begin(), disabledBy_.end(), flag);
    if (enabled) {
        if (it == disabledBy_.end()) return;
        disabledBy_.erase(it);
    } else {
        if (it != disabledBy_.end()) return;
        disabledBy_.push_back(flag);
    }
    updateState();
}

void SimpleButton2::resetDisableFlags() {
    init();
    disabledBy_.clear();
    updateState();
}

bool SimpleButton2::hasDisabledFlag(SimpleButtonFlags flag) {
    init();
    return std::find(disabledBy_.begin(), disabledBy_.end(), flag) != disabledBy_.end();
}

bool SimpleButton2::isEnabled() {
    init();
    return disabledBy_.empty();
}

const std::vector<SimpleButtonFlags>& SimpleButton2::disabledBy() {
    init();
    return disabledBy_;
}

void SimpleButton2::setInteractableWhenDisabled(bool value) {
    init();
    _interactableWhenDisabled = value;
    updateState();
}

bool SimpleButton2::getInteractableWhenDisabled() {
    init();
    return _interactableWhenDisabled;
}

// Goes straight to the Button and is not remembered: the next updateState, such as after a flag
// change, overwrites it.
void SimpleButton2::setInteractable(bool value) {
    init();
    if (Button* b = _button.get()) b->setInteractable(value);
}

// An index without a label is ignored, so setText2 on a one-label button does nothing.
void SimpleButton2::setText(size_t index, std::string_view s) {
    init();
    if (index < Text.size()) {
        if (UiText* t = Text[index].get()) t->setText(s);
    }
}

void SimpleButton2::setText1(std::string_view s) {
    setText(0, s);
}
void SimpleButton2::setText2(std::string_view s) {
    setText(1, s);
}
void SimpleButton2::setAndLocalizeText1(std::string_view key) {
    setText1(Localization::Localize(key));
}

// Assigning Color directly after init has no effect on the look, because the look is cached here.
void SimpleButton2::setColor(ButtonColorType type) {
    init();
    Color = type;
    color_ = lookOf(type);
    updateState();
}

vh::Image* SimpleButton2::getImage() {
    init();
    return Image.get();
}

Button* SimpleButton2::getButton() {
    init();
    return _button.get();
}

int SimpleButton2::addClickListener(Button::Listener listener) {
    init();
    Button* b = _button.get();
    return b ? b->addListener(std::move(listener)) : 0;
}

}  // namespace vh
