#pragma once
// A level's template: the cell map "Maps/<level id>" holds the stations (read by the level data)
// and, under "scene", everything else the map is built with (assets/README.md lists the keys).
// Building it makes the root with the map and its area, the target edge, the drivers' group,
// every station with one cell object per cell, the sellers, the train, the camera's start
// marker, the background and the parallax objects.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/level_data.h"
#include "values/vec.h"

namespace vh {
class Engine;
class GameObject;
}  // namespace vh

namespace vh::presentation {

struct LevelScene {
    struct Placed {
        std::string templateName;
        Vec2 position;
    };
    struct Seller {
        std::string type;  // "Seller1" .. "Seller3"
        Placed placed;
    };
    struct Parallax {
        std::string sprite;
        Vec2 size;  // world units
        Vec3 min, max;
    };

    Vec2 areaCenter, areaSize;
    Vec2 targetPosition;
    std::vector<Vec2> targetPoints;  // two or more
    Vec2 driversPosition;
    Placed driver;
    std::vector<Seller> sellers;
    Placed train;
    Vec2 cameraStart;
    std::string background;  // one seamless tile, repeated over the backdrop's size
    Vec2 backgroundPosition, backgroundSize, backgroundTile;
    std::vector<Parallax> parallax;

    // The "scene" object of a cell map; none, with the reason in *error, when it is missing or
    // malformed.
    static std::optional<LevelScene> parse(std::string_view mapJson, std::string* error);
    // Whether the area covers the whole of every cell of the map; the first cell left out, if any.
    std::optional<Point> cellOutsideArea(const LevelMap& map) const;
};

struct LevelTemplateOptions {
    // The level designer's aid: cells tinted by their type instead of the locked look.
    bool tintCellsByType = false;
};

// Builds the template of a parsed map. With level data, every cell record of the map links its
// cell object. Null, with an error line naming the level, when a station id is unknown.
GameObject* buildLevelTemplate(Engine& engine, std::string_view levelId, const LevelMap& map,
                               const LevelScene& scene, LevelData* level, LevelTemplateOptions options = {});
// Reads "Maps/<levelId>" and builds it. Null, with an error line naming the level, when the map
// is missing or malformed.
GameObject* buildLevelTemplate(Engine& engine, std::string_view levelId, LevelData* level,
                               LevelTemplateOptions options = {});

}  // namespace vh::presentation
