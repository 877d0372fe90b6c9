#pragma once
// Checks the packed content as a whole: the design document, the localisation table, the building
// catalogue and the level maps each load on their own, and what one of them names exists in the
// others; the art, clips and sounds that the code registers (presentation/art_names.h,
// presentation/sound_names.h) and that the content names (view templates, icons, skins, store
// pictures, inline text sprites, tutorial pictures) are packed. Every problem is one line that
// names the document, file, row or key at fault.
#include <string>
#include <vector>

namespace vh {

// Checks the content the installed platform's resources serve ("Data/data", "Data/local",
// "NewBuildings", "Maps/...", "Sprites/...", "Clips/...", "Sounds/..."). Installs nothing; publishes nothing.
std::vector<std::string> checkContent();

}  // namespace vh
