#pragma once
// Localises the label on its object by key: the key set in code, or the label's own first text.
// The text is set once when the component is made and again only through SetKey.
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "ui/text.h"

namespace vh {

class LocalizedText : public Component {
  public:
    LocalizedText() = default;
    explicit LocalizedText(std::string customKey) : CustomKey(std::move(customKey)) {}

    std::string CustomKey;
    bool needLayoutRebuild = false;

    void Init();
    void UpdateLocalization();
    void SetKey(std::string_view key);
    const std::string& key() const { return _key; }

  protected:
    void onCreate() override {
        Init();
        UpdateLocalization();
    }

  private:
    std::string _key;
    Handle<UiText> text;
    bool _inited = false;
};

}  // namespace vh
