#pragma once
// The looks of the shared button: a colour kind and, per kind, the background sprite and the
// look of its labels.
#include <string>

#include "presentation/assets.h"

namespace vh::presentation {

enum class ButtonColorType { Red = 0, Green = 1, Purple = 2, SuperGreen = 3, Gray = 4, Yellow = 5, Blue = 6 };

// "Green" for a known kind, the number for any other value.
std::string buttonColorTypeName(ButtonColorType type);

struct ButtonColor {
    TextLook font;
    SpriteAsset sprite;
};

}  // namespace vh::presentation
