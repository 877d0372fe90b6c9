#pragma once
// Checks the packed content as a whole: the design document, the localisation table, the building
// catalogue and the level maps each load on their own, and what one of them names exists in the
// others. Every problem is one line that names the document and the row or key at fault.
#include <string>
#include <vector>

namespace vh {

// Checks the content the installed platform's resources serve ("Data/data", "Data/local",
// "NewBuildings", "Maps/..."). Installs nothing; publishes nothing.
std::vector<std::string> checkContent();

}  // namespace vh
