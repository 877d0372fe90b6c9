#pragma once
// The layout of the level being played, built from the level's cell map ("Maps/<level id>"):
// its stations in map order, every cell with the station it belongs to, and the map's span.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/records.h"
#include "values/point.h"
#include "values/station_cell.h"

namespace vh {

// A weak link to a scene object or component of the map view, as the two numbers of the view
// layer's handle (its slot and generation). The level data cannot see the view's types; the view
// layer turns a link back into a handle, which reads as none once the object is gone.
struct ViewLink {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: none
};

// One station of the loaded level.
struct StationInfo {
    GStation* data = nullptr;
    std::vector<CellData> cells;
};

// The per-cell record of the map view.
struct MapCell {
    StationInfo* station = nullptr;
    int x = 0;
    int y = 0;
    StationCell authored;  // as the level's cell map gives it
    // The view side: the cell's sprite behaviour, the obstacle shown on it, the building over it.
    ViewLink stationCell;
    ViewLink obstacleView;
    ViewLink buildingViewProxy;
};

// A level's cell map as authored: stations in order, each with its cells in order.
struct LevelMap {
    struct Station {
        std::string id;
        std::vector<StationCell> cells;
    };
    std::vector<Station> stations;

    // Reads the JSON form; none, with the reason in *error, when it is malformed.
    static std::optional<LevelMap> parse(std::string_view text, std::string* error);
};

class LevelData {
  public:
    LevelData() = default;
    // Cells point at their station, so a level is never copied.
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    // The larger of the column span and the row span of the cells the level was built with.
    int maxRadius = 0;
    std::unordered_map<Point, MapCell> cells;
    // Appending keeps the addresses that cells point at.
    std::deque<StationInfo> stations;

    // The cell at p, or nullptr; unless allowNull, a missing cell logs "missing cell with pos {p}".
    MapCell* getCell(Point p, bool allowNull);
    // The first station whose record is that very row.
    StationInfo* GetStation(const GStation* id);
    // The first station whose record id equals id exactly (case-sensitive).
    StationInfo* GetStation(std::string_view id);

    // Builds the level from a parsed map against the published design data (station rows, the
    // configuration's obstacle tools). An unknown station, a repeated cell or an empty map logs an
    // error and gives nullptr.
    static std::unique_ptr<LevelData> build(const LevelMap& map, std::string_view name = "level map");
    // Reads "Maps/<levelId>" and builds it; nullptr with an error line when the id does not make a
    // valid resource name, the map is missing or malformed, or build fails.
    static std::unique_ptr<LevelData> fromMap(std::string_view levelId);
};

}  // namespace vh
