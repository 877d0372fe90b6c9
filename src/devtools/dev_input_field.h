#pragma once
// The developer panel's one-line number field ("DEV/DevInputField"). The interface toolkit has no
// text field, so this one reads the engine's key events: while the field has the focus and is on
// screen a digit key adds its digit, backspace takes the last one away, and every other key is
// ignored. A tap on the field gives it the focus; a new field takes it at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/handle.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

class DevInputField : public Component {
  public:
    static constexpr const char* kTemplate = "DEV/DevInputField";
    // A log id has at most 18 digits.
    static constexpr size_t kMaxLength = 18;
    static constexpr const char* kPlaceholder = "log id";

    // The template, and the engine's key events routed to the focused field.
    static void registerTemplate(Engine& engine);
    // A field under parent.
    static DevInputField* create(Engine& engine, GameObject* parent);
    static DevInputField* focused() { return focused_.get(); }

    Handle<UiText> Text;
    Handle<Image> Back;
    Handle<vh::Button> Button;

    const std::string& text() const { return text_; }
    // Keeps the digits of text, at most kMaxLength of them.
    void setText(std::string_view text);
    void focus();
    // One key pressed (an SDL key code).
    void keyDown(int32_t key);

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    void refresh();
    static inline Handle<DevInputField> focused_;
    std::string text_;
};

}  // namespace vh
