/*
 * Builds the tappable characters from their templates and gives each the sprite that belongs to
 * its type. A template adds the sprite renderer first and the Npc last, and the Npc looks that
 * renderer up when it is created; setting the type later only swaps the sprite.
 */
#include "presentation/npc.h"

#include <array>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/templates.h"
#include "presentation/global.h"
#include "presentation/style.h"

namespace vh::presentation {

namespace {

// In the order of NpcType, whose values start at 1: entry i names type i + 1, so "Driver" at index
// 3 reads as type 4. Both lookups below rely on this order.
constexpr std::array<std::string_view, 4> kNames = {"Seller1", "Seller2", "Seller3", "Driver"};

// The sprite's feet: the object's position is where the character stands.
constexpr Vec2 kPivot{0.5f, 13.0f / 192.0f};
// The tap area: the body from the feet to the top of the hat, a little narrower than the art.
constexpr Vec2 kColliderSize{0.85f, 1.3f};
constexpr Vec2 kColliderOffset{0.0f, 0.7f};

void build(GameObject& root, NpcType type) {
    root.setLayer(Npc::kLayer);
    auto* look = root.addComponent<SpriteRenderer>(nullptr, Vec2{style::kNpcWidth, style::kNpcHeight});
    look->setPivot(kPivot);
    look->setSortingLayer("objects");
    root.addComponent<BoxCollider>(kColliderSize, kColliderOffset);
    root.addComponent<Npc>(type);
}

}  // namespace

std::optional<NpcType> parseNpcType(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<NpcType>(i + 1);
    }
    return std::nullopt;
}

std::string_view npcTypeName(NpcType type) {
    // A type of 0 wraps round to the largest size_t here, so the one bound check turns away values
    // on either side and gives an empty name.
    const auto i = static_cast<size_t>(type) - 1;
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

void Npc::onCreate() {
    look_ = gameObject().getComponent<SpriteRenderer>();
    showLook();
}

void Npc::setType(NpcType type) {
    type_ = type;
    showLook();
}

void Npc::showLook() {
    // A type set before onCreate has found the renderer is only stored; onCreate then shows it.
    if (!look_) return;
    const Global* g = Global::instance();
    const auto i = static_cast<size_t>(type_) - 1;
    if (!g || i >= g->npcSprites.size()) return;
    look_->setSprite(g->sprite(g->npcSprites[i]));
}

void Npc::onPointerClick(const PointerEventData&) {
    if (OnClick) OnClick(type_);
}

void registerNpcTemplates(Engine& engine) {
    engine.templates().add(Npc::kSellerTemplate, [](GameObject& root) { build(root, NpcType::Seller1); });
    engine.templates().add(Npc::kDriverTemplate, [](GameObject& root) { build(root, NpcType::Driver); });
}

}  // namespace vh::presentation
