/*
 * Turns a level's JSON cell map into the LevelData used in play. fromMap reads the resource,
 * LevelMap::parse checks its form and build joins it to the published design rows, so design data
 * has to be published first. parse judges only the shape of the text; build rejects unknown
 * stations, repeated cells and maps without cells. A failure at either step gives up the whole
 * level.
 */
#include "data/level_data.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "data/design_data.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace vh {

namespace {

// Names match exactly, case included; a name outside these three makes parse reject the map.
std::optional<CellType> parseCellType(std::string_view name) {
    if (name == "Empty") return CellType::Empty;
    if (name == "ObstacleNormal") return CellType::ObstacleNormal;
    if (name == "ObstacleSmall") return CellType::ObstacleSmall;
    return std::nullopt;
}

// Checks the range before parse narrows to int. A number written as 1.0 is stored as floating
// point and is refused.
bool isInt(const nlohmann::json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
}

}  // namespace

std::optional<LevelMap> LevelMap::parse(std::string_view text, std::string* error) {
    // error may be null when the caller does not want the reason.
    auto failWith = [error](std::string why) -> std::optional<LevelMap> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return failWith(std::string("malformed json: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("stations") || !doc["stations"].is_array())
        return failWith("no stations list");
    LevelMap map;
    for (const nlohmann::json& s : doc["stations"]) {
        // s and c are const, and nlohmann's const operator[] requires the key to exist, so each
        // contains test has to come before the access.
        if (!s.is_object() || !s.contains("id") || !s["id"].is_string())
            return failWith("a station without an id");
        Station station;
        station.id = s["id"].get<std::string>();
        if (!s.contains("cells") || !s["cells"].is_array())
            return failWith("station " + station.id + " has no cells list");
        for (const nlohmann::json& c : s["cells"]) {
            if (!c.is_object() || !c.contains("x") || !c.contains("y") || !isInt(c["x"]) || !isInt(c["y"]))
                return failWith("a cell of station " + station.id + " without integer x and y");
            StationCell cell;
            cell.x = c["x"].get<int>();
            cell.y = c["y"].get<int>();
            // type is optional: without it the cell keeps StationCell's default, but a value that
            // is present and not a known name is an error.
            if (c.contains("type")) {
                const auto type =
                    c["type"].is_string() ? parseCellType(c["type"].get<std::string>()) : std::nullopt;
                if (!type) return failWith("cell " + cell.pos().ToString() + " has an unknown type");
                cell.type = *type;
            }
            station.cells.push_back(cell);
        }
        map.stations.push_back(std::move(station));
    }
    return map;
}

// The pointer stays good while other cells are added, as unordered_map does not move its elements;
// it ends when that cell is erased.
MapCell* LevelData::getCell(Point p, bool allowNull) {
    auto it = cells.find(p);
    if (it != cells.end()) return &it->second;
    if (!allowNull) Log::errorF("missing cell with pos {0}", p);
    return nullptr;
}

// Compares addresses, so a row of an earlier design set does not match even if its id is the same.
StationInfo* LevelData::GetStation(const GStation* id) {
    for (StationInfo& s : stations)
        if (s.data == id) return &s;
    return nullptr;
}

StationInfo* LevelData::GetStation(std::string_view id) {
    for (StationInfo& s : stations)
        if (s.data && s.data->id == id) return &s;
    return nullptr;
}

std::unique_ptr<LevelData> LevelData::build(const LevelMap& map, std::string_view name) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<LevelData> {
        Log::error(std::string(name) + ": " + why);
        return nullptr;
    };
    // Without a published configuration normal obstacles get 0.
    const int obstacleTools = GGlobal::config ? GGlobal::config->obstacleTools : 0;
    auto level = std::make_unique<LevelData>();
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const LevelMap::Station& s : map.stations) {
        // A map names stations by the station enumeration; the name is also the design row's id.
        if (!parseStationId(s.id)) return fail("unknown station id '" + s.id + "'");
        // The lookup reads the published data, so before the first publication this fails for any
        // station.
        GStation* row = GStation::find(s.id);
        if (!row) return fail("no station row for '" + s.id + "'");
        // A station listed twice in the map gets two entries, and GetStation returns the first.
        StationInfo& info = level->stations.emplace_back();
        info.data = row;
        for (const StationCell& c : s.cells) {
            // With obstacleTools at 3, a normal obstacle gets 3, a small one 1 and an empty cell
            // 0.
            const int hp = c.type == CellType::ObstacleSmall    ? 1
                           : c.type == CellType::ObstacleNormal ? obstacleTools
                                                                : 0;
            info.cells.push_back(CellData{c.pos(), hp});
            MapCell cell;
            cell.station = &info;
            cell.x = c.x;
            cell.y = c.y;
            cell.authored = c;
            // emplace leaves an existing entry alone and reports false. The map spans all
            // stations, so two stations claiming one position fail as well.
            if (!level->cells.emplace(c.pos(), cell).second)
                return fail("cell " + c.pos().ToString() + " appears twice (station " + s.id + ")");
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
    }
    // Has to come before the span, since without cells the minima and maxima still hold their
    // starting values.
    if (level->cells.empty()) return fail("no cells");
    // Computed in 64 bits because the difference of two ints can exceed int. Columns 2 to 9 and
    // rows -3 to 1 give max(7, 4) = 7; a single cell gives 0.
    const int64_t span = std::max(int64_t{maxX} - minX, int64_t{maxY} - minY);
    level->maxRadius = static_cast<int>(std::min<int64_t>(span, INT_MAX));
    return level;
}

std::unique_ptr<LevelData> LevelData::fromMap(std::string_view levelId) {
    const std::string resource = "Maps/" + std::string(levelId);
    // A slash is refused separately, so an id cannot name a resource in a folder below Maps.
    if (levelId.find('/') != std::string_view::npos || !Resources::isValidName(resource)) {
        Log::error("bad level id '" + std::string(levelId) + "'");
        return nullptr;
    }
    const std::optional<std::string> text = platform().resources().readText(resource);
    if (!text) {
        Log::error("level map " + resource + " not found");
        return nullptr;
    }
    std::string why;
    const std::optional<LevelMap> map = LevelMap::parse(*text, &why);
    if (!map) {
        Log::error("level map " + resource + ": " + why);
        return nullptr;
    }
    return build(*map, "level map " + resource);
}

}  // namespace vh
