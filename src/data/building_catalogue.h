#pragma once
// The building catalogue ("NewBuildings"): for each building id, the names of the view templates
// that show it at successive visual stages. The engine layer resolves the names to art.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct NewBuildingData {
    std::string id;
    // One template per visual stage; the first is the stage of the lowest levels and the default.
    std::vector<std::string> prefabs;

    // (visLevel - 1) / divisor truncated toward zero, at least 0; 0 for divisor 0. Without a
    // divisor, the published configuration's `visual_level_divisor`.
    static int visualLevel2Index(int visLevel);
    static int visualLevel2Index(int visLevel, int divisor);
    // The stage number min(maxIndex, index + 1) with at least two digits ("01", "02", ...).
    static std::string visualLevel2String01(int visLevel, int maxIndex);
    static std::string visualLevel2String01(int visLevel, int maxIndex, int divisor);
    // def when assets is empty, else the element at min(visualLevel2Index(level), count - 1).
    static std::optional<std::string> getByLevel(int level, const std::vector<std::string>& assets,
                                                 std::optional<std::string> def);
    // The template for a visual level; none, with an error line, for an entry without templates.
    std::optional<std::string> getPrefab(int level) const;
};

// The catalogue resource as authored: eight lists, in this declaration order.
struct NewBuildings {
    std::vector<NewBuildingData> energy, research, batteries, oreSales, factories, robots, refillers,
        engineers;

    // Every entry, list after list in the lookup order: batteries, energy, oreSales, research,
    // robots, factories, refillers, engineers.
    std::vector<const NewBuildingData*> getAll() const;

    // Reads the JSON form; throws std::runtime_error naming the fault. Entries without templates are
    // accepted with a warning.
    static NewBuildings parse(std::string_view text);
};

class BuildingsDB {
  public:
    // Reads the packed resource "NewBuildings"; throws std::runtime_error when it is missing or
    // malformed.
    BuildingsDB();
    explicit BuildingsDB(NewBuildings catalogue) : _buildingsSo(std::move(catalogue)) {}
    BuildingsDB(const BuildingsDB&) = delete;
    BuildingsDB& operator=(const BuildingsDB&) = delete;

    void Init() { _buildings = _buildingsSo.getAll(); }
    // The first entry of the lookup order whose id equals id ignoring case, or nullptr.
    const NewBuildingData* _FindById(std::string_view id) const;
    const std::vector<const NewBuildingData*>& all() const { return _buildings; }

  private:
    NewBuildings _buildingsSo;
    std::vector<const NewBuildingData*> _buildings;
};

}  // namespace vh
