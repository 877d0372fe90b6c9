// Compiled, not run: with no REFUSE_* definition it builds, with one it must not, because the name
// it uses is missing from the art or sound registry (tests/presentation/CMakeLists.txt). The names
// are passed the way the game passes them, as arguments.
#include "presentation/art_names.h"
#include "presentation/sound_names.h"

namespace vh {

void loadSprite(const char* name);
void loadClip(art::ClipName name);
void playSound(presentation::sounds::Name name);

void useNames() {
    loadSprite(art::sprite("Sprites/ui/panel"));
    loadSprite(art::sprite("Sprites/buildings/robot_platform_14"));
    loadSprite(art::textSprite("money"));
    loadClip("fx/ship_dust");
    playSound("tab");
    playSound(presentation::sounds::kTab);
#if defined(REFUSE_SPRITE)
    loadSprite(art::sprite("Sprites/ui/nowhere"));
#elif defined(REFUSE_FAMILY)
    loadSprite(art::sprite("Sprites/buildings/robot_platform_15"));
#elif defined(REFUSE_TEXT_SPRITE)
    loadSprite(art::textSprite("nowhere"));
#elif defined(REFUSE_CLIP)
    loadClip("fx/nowhere");
#elif defined(REFUSE_SOUND)
    playSound("nowhere");
#endif
}

}  // namespace vh
