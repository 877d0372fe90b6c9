/*
 * Builds and runs one entry of a language list. The entry's button calls OnClick, which only
 * passes the language code to the owner's callback; the entry doesn't select itself, so the owner
 * has to move the mark with UpdateSelection. Init must come before that, as it sets the code, the
 * flag and whether the language is supported.
 */
#include "screens/language_item.h"

#include "presentation/art_names.h"
#include "ui/rect.h"

namespace vh {

LanguageItem* LanguageItem::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* root = scene.create(std::string(kName), parent);
    rectOf(*root).place({0.5f, 0.5f}, kSize);

    // The mark sits behind the flag and shows around it.
    GameObject* mark = scene.create("SelectionMark", root);
    // Fills the 220 by 170 entry, so around the 160 by 112 flag a border of 30 units shows at the
    // sides and 29 above and below.
    rectOf(*mark).stretch();
    auto* markImage = mark->addComponent<vh::Image>(engine.sprites());
    markImage->setSprite(art::sprite("Sprites/ui/selection_mark"), 220, 170);
    markImage->setRaycastTarget(false);

    GameObject* flag = scene.create("Icon", root);
    rectOf(*flag).place({0.5f, 0.5f}, {160, 112});
    auto* flagImage = flag->addComponent<vh::Image>(engine.sprites());

    // The whole entry takes the tap, through a clear image over it.
    auto* hit = root->addComponent<vh::Image>(engine.sprites());
    auto* b = root->addComponent<Button>();
    // The flag shows the pressed look; the clear image stays clear.
    b->setTargetGraphic(flagImage);
    hit->setColor({255, 255, 255, 0});

    auto* item = root->addComponent<LanguageItem>();
    item->selectionMark.emplace_back(mark);
    item->icon = flagImage;
    item->button = b;
    // The handle lets a tap that comes after the entry is destroyed do nothing.
    b->addListener([h = Handle<LanguageItem>(item)] {
        if (LanguageItem* i = h.get()) i->OnClick();
    });
    return item;
}

void LanguageItem::Init(std::string_view lang, bool isSupported, bool isSelected,
                        const presentation::SpriteAsset& sprite) {
    _lang = std::string(lang);
    // Must be set before UpdateSelection is called below, since that returns at once for an
    // unsupported entry.
    _isSupported = isSupported;
    if (vh::Image* i = icon.get()) i->setSprite(sprite.name, sprite.width, sprite.height);
    if (isSupported) {
        UpdateSelection(isSelected);
        return;
    }
    if (vh::Image* i = icon.get()) i->setLook(inactiveMaterial);
    if (Button* b = button.get()) b->setInteractable(false);
    // Hidden whatever isSelected says: an unsupported language never carries the mark.
    for (const ObjectHandle& o : selectionMark) {
        if (GameObject* g = o.get()) g->setActive(false);
    }
}

void LanguageItem::UpdateSelection(bool isSelected) {
    if (!_isSupported) return;
    for (const ObjectHandle& o : selectionMark) {
        if (GameObject* g = o.get()) g->setActive(isSelected);
    }
}

void LanguageItem::OnClick() {
    // Without a callback the tap is dropped.
    if (OnClicked) OnClicked(_lang);
}

}  // namespace vh
