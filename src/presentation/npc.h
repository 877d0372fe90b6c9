#pragma once
// The characters standing on the map that the player can tap: three sellers, each with a tab of
// the store, and the train's driver. Their objects are on the layer "npc", with a box collider
// over the body; the map camera's tap routing finds them there before anything under them.
//
// The templates "npc/seller" (one for the three sellers: the level names the object after the
// seller and sets the type, which picks the look) and "npc/driver".
#include <functional>
#include <optional>
#include <string_view>

#include "engine/game_object.h"
#include "engine/pointer_events.h"

namespace vh {
class Engine;
class SpriteRenderer;
}  // namespace vh

namespace vh::presentation {

enum class NpcType { Seller1 = 1, Seller2 = 2, Seller3 = 3, Driver = 4 };

// "Seller1" .. "Seller3", "Driver"; none for anything else.
std::optional<NpcType> parseNpcType(std::string_view name);
std::string_view npcTypeName(NpcType type);

class Npc : public Component, public PointerHandler {
  public:
    static constexpr const char* kLayer = "npc";
    static constexpr const char* kSellerTemplate = "npc/seller";
    static constexpr const char* kDriverTemplate = "npc/driver";

    explicit Npc(NpcType type = NpcType::Seller1) : type_(type) {}

    NpcType type() const { return type_; }
    // Also shows the look of that character.
    void setType(NpcType type);

    // A click delivered to the character itself (by pointer events that look at its layer),
    // with its type.
    std::function<void(NpcType)> OnClick;
    void onPointerClick(const PointerEventData& data) override;

  protected:
    void onCreate() override;

  private:
    void showLook();
    NpcType type_;
    SpriteRenderer* look_ = nullptr;
};

// Registers "npc/seller" and "npc/driver".
void registerNpcTemplates(Engine& engine);

}  // namespace vh::presentation
