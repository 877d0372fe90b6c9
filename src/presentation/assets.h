#pragma once
// How the asset registry names its art. A sprite entry is a sprite name with the one raster size
// the style sheet gives it; it is loaded from the engine's atlas when asked for, so entries whose
// art is not drawn yet cost nothing until used. A text look is the colour (and the fixed digits)
// that a label takes.
#include <string>
#include <vector>

#include "engine/backend.h"

namespace vh {
class Image;
class Label;
class SpriteAtlas;
struct Sprite;
}  // namespace vh

namespace vh::presentation {

struct SpriteAsset {
    std::string name;  // "Sprites/icons/money"
    int width = 0;     // raster pixels
    int height = 0;

    bool empty() const { return name.empty(); }
    // Whether its art is packed ("<name>.svg" among the resources).
    bool exists() const;
    // From the atlas (a visible placeholder and one warning when the art is missing).
    const Sprite& load(SpriteAtlas& atlas) const;
    // Gives an image this art by name and size, leaving the raster to the image's first draw at
    // its canvas's density; an empty entry clears the image's art.
    void applyTo(Image& image) const;
};

// A list entry by a number that comes from the model or the data (a tier, a neighbour count):
// clamped to the list, none for an empty one.
const SpriteAsset* clampedEntry(const std::vector<SpriteAsset>& list, int index);

struct TextLook {
    Color color;
    bool fixedDigits = false;

    void applyTo(Label& label) const;
};

}  // namespace vh::presentation
