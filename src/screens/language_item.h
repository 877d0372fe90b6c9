#pragma once
// One entry of the settings menu's language list: the language's flag, a mark while it is the
// game language, and a tap that reports the entry's code. An entry for a language the game
// cannot show is drawn in grey and takes no taps.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "presentation/assets.h"
#include "ui/button.h"
#include "ui/image.h"

namespace vh {

class LanguageItem : public Component {
  public:
    static constexpr std::string_view kName = "LanguageItem";
    static constexpr Vec2 kSize{220, 170};

    std::function<void(const std::string& lang)> OnClicked;
    std::vector<ObjectHandle> selectionMark;
    Handle<vh::Image> icon;
    Handle<Button> button;
    ImageLook inactiveMaterial = ImageLook::Greyscale;

    // The template of an entry: a flag button with its selection mark, under parent.
    static LanguageItem* create(Engine& engine, GameObject* parent);

    void Init(std::string_view lang, bool isSupported, bool isSelected,
              const presentation::SpriteAsset& sprite);
    void UpdateSelection(bool isSelected);
    void OnClick();
    const std::string& GetLang() const { return _lang; }
    bool isSupported() const { return _isSupported; }

  private:
    std::string _lang;
    bool _isSupported = false;
};

}  // namespace vh
