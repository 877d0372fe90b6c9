#include "devtools/dev_input_field.h"

#include "engine/input_events.h"
#include "engine/templates.h"
#include "ui/rect.h"

namespace vh {

namespace {

// SDL key codes: the digit row is the digits' own characters, the keypad's are scan codes with
// bit 30 set, 1 to 9 then 0.
constexpr int32_t kBackspace = 0x08;
constexpr int32_t kKeypad1 = 0x40000059;
constexpr int32_t kKeypad0 = 0x40000062;

// The digit a key types, or 0.
char digitOf(int32_t key) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= kKeypad1 && key < kKeypad0) return static_cast<char>('1' + (key - kKeypad1));
    if (key == kKeypad0) return '0';
    return 0;
}

constexpr Color kFieldBack{236, 238, 244, 255};
constexpr Color kFocusedBack{255, 250, 220, 255};
constexpr Color kInk{16, 18, 24, 255};
constexpr Color kPlaceholderInk{120, 124, 136, 255};

}  // namespace

void DevInputField::registerTemplate(Engine& engine) {
    if (engine.templates().has(kTemplate)) return;
    Engine* e = &engine;
    engine.templates().add(kTemplate, [e](GameObject& root) {
        root.setName("DevInputField");
        rectOf(root);
        // The cell takes the taps; its back leaves the same gap as the buttons' backs.
        root.addComponent<Image>(e->sprites())->setColor({0, 0, 0, 0});
        GameObject* backObject = e->scene().create("Back", &root);
        rectOf(*backObject).stretch(4, 4, 4, 4);
        auto* back = backObject->addComponent<Image>(e->sprites());
        back->setRaycastTarget(false);
        GameObject* label = e->scene().create("Text", &root);
        rectOf(*label).stretch(10, 6, 10, 6);
        auto* text = label->addComponent<UiText>(e->text());
        text->setFontSize(32);
        text->setWrap(true);
        text->setAlignment(TextAlign::Center, VerticalAlign::Middle);
        text->setRaycastTarget(false);
        auto* button = root.addComponent<vh::Button>();
        button->setTargetGraphic(back);
        auto* field = root.addComponent<DevInputField>();
        field->Back = back;
        field->Text = text;
        field->Button = button;
    });
    // One route per engine; the field that has the focus takes the keys while it is on screen.
    engine.addInputListener([](const InputEvent& event) {
        if (event.type != InputEvent::Type::KeyDown) return;
        DevInputField* field = focused_.get();
        if (field != nullptr && field->gameObject().activeInHierarchy()) field->keyDown(event.key);
    });
}

DevInputField* DevInputField::create(Engine& engine, GameObject* parent) {
    registerTemplate(engine);
    GameObject* o = engine.templates().instantiate(engine.scene(), kTemplate, parent);
    return o != nullptr ? o->getComponent<DevInputField>() : nullptr;
}

void DevInputField::onCreate() {
    if (vh::Button* button = Button.get()) button->addListener([this] { focus(); });
    focus();
}

void DevInputField::onDestroy() {
    if (focused_.get() == this) focused_ = {};
}

void DevInputField::focus() {
    DevInputField* previous = focused_.get();
    focused_ = this;
    if (previous != nullptr && previous != this) previous->refresh();
    refresh();
}

void DevInputField::setText(std::string_view text) {
    text_.clear();
    for (const char c : text) {
        if (c >= '0' && c <= '9' && text_.size() < kMaxLength) text_.push_back(c);
    }
    refresh();
}

void DevInputField::keyDown(int32_t key) {
    if (key == kBackspace) {
        if (!text_.empty()) text_.pop_back();
    } else if (const char digit = digitOf(key); digit != 0 && text_.size() < kMaxLength) {
        text_.push_back(digit);
    }
    refresh();
}

void DevInputField::refresh() {
    const bool hasFocus = focused_.get() == this;
    // The button tints its back in every state: the tints carry the colour.
    const Color color = hasFocus ? kFocusedBack : kFieldBack;
    if (Image* back = Back.get()) back->setColor(color);
    if (vh::Button* button = Button.get()) button->setTints({color, color, color});
    if (UiText* label = Text.get()) {
        // A caret while the field takes the keys.
        label->setText(text_.empty() && !hasFocus ? std::string(kPlaceholder)
                                                  : text_ + (hasFocus ? "_" : ""));
        label->setColor(text_.empty() && !hasFocus ? kPlaceholderInk : kInk);
    }
}

}  // namespace vh
