// Compiled, not run: with no REFUSE_* definition it builds, with one it must not, because the name
// it uses is missing from the art or sound registry (tests/presentation/CMakeLists.txt).
#include "presentation/art_names.h"
#include "presentation/sound_names.h"

namespace vh {

const char* const kListed = art::sprite("Sprites/ui/panel");
const char* const kLastOfFamily = art::sprite("Sprites/buildings/robot_platform_14");
const char* const kInline = art::textSprite("money");
const art::ClipName kClip = "fx/ship_dust";
const presentation::sounds::Name kSound = presentation::sounds::kTab;

#if defined(REFUSE_SPRITE)
const char* const kRefused = art::sprite("Sprites/ui/nowhere");
#elif defined(REFUSE_FAMILY)
const char* const kRefused = art::sprite("Sprites/buildings/robot_platform_15");
#elif defined(REFUSE_TEXT_SPRITE)
const char* const kRefused = art::textSprite("nowhere");
#elif defined(REFUSE_CLIP)
const art::ClipName kRefused = "fx/nowhere";
#elif defined(REFUSE_SOUND)
const presentation::sounds::Name kRefused = "nowhere";
#endif

}  // namespace vh
