#pragma once
// The station and cell markers of a level's cell map.
#include <optional>
#include <string>
#include <string_view>

#include "values/point.h"

namespace vh {

// The stations of the level maps; a value's name is the id of the station's design record.
enum class StationId {
    unknown = 0,
    alpha = 1,
    alpha2 = 5,
    beta = 10,
    gamma = 20,
    delta = 30,
    epsilon = 40,
    zeta = 50,
    eta = 60,
    theta = 70,
    iota = 80,
    kappa = 90,
    lambda = 100,
};

// "alpha", "alpha2", ...; "unknown" for unknown.
std::string_view stationIdName(StationId id);
// Exact (case-sensitive) name of a value, or none.
std::optional<StationId> parseStationId(std::string_view name);

enum class CellType {
    Empty = 0,
    ObstacleNormal = 1,
    ObstacleSmall = 4,
};

// One cell of a station in a level's cell map.
struct StationCell {
    int x = 0;
    int y = 0;
    CellType type = CellType::Empty;

    Point pos() const { return {x, y}; }
};

// A cell of a loaded station: its address and the hit points of the obstacle on it (0 for none).
struct CellData {
    Point pos;
    int obstacleHP = 0;
};

// The order in which a station's cells are listed: from the top row down and, within a row,
// from left to right. A strict weak order for any cell coordinates.
struct CellsSort {
    // Negative when a comes first, positive when b comes first, 0 for the same cell.
    static int Compare(const StationCell& a, const StationCell& b) {
        if (a.y != b.y) return a.y > b.y ? -1 : 1;
        if (a.x != b.x) return a.x < b.x ? -1 : 1;
        return 0;
    }
    bool operator()(const StationCell& a, const StationCell& b) const { return Compare(a, b) < 0; }
    bool operator()(const StationCell* a, const StationCell* b) const { return Compare(*a, *b) < 0; }
};

}  // namespace vh
