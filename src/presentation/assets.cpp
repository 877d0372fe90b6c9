/*
 * Hands art names and raster sizes to the atlas or an image, and text looks to labels.
 */
#include "presentation/assets.h"

#include <algorithm>

#include "engine/sprite_atlas.h"
#include "engine/text.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "ui/image.h"

namespace vh::presentation {

bool SpriteAsset::exists() const {
    const std::string file = name + ".svg";
    // The name is checked first, so an invalid one never reaches the resource lookup.
    return Resources::isValidName(file) && platform().resources().exists(file);
}

const Sprite& SpriteAsset::load(SpriteAtlas& atlas) const {
    return atlas.load(name, width, height);
}

void SpriteAsset::applyTo(Image& image) const {
    if (empty()) {
        image.clearSprite();
        return;
    }
    image.setSprite(name, width, height);
}

void TextLook::applyTo(Label& label) const {
    // Keeps the label's own alpha, so a new look does not undo a fade.
    label.setColor({color.r, color.g, color.b, label.color().a});
    label.setFixedDigits(fixedDigits);
}

const SpriteAsset* clampedEntry(const std::vector<SpriteAsset>& list, int index) {
    // Must precede the clamp, whose upper bound would be -1. With three entries, index 7 gives the
    // last and -1 the first.
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

}  // namespace vh::presentation
