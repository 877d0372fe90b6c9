#pragma once
// Conversion between cell addresses and world positions. Cell (x, y) has its reference point at
// (x, 1.1403508 * y, 0); cells are 1 unit wide and 390/342 units high so the ground tiles meet.
#include "values/point.h"
#include "values/vec.h"

namespace vh {

struct CellPositionUtils {
    static constexpr float CELL_WIDTH_PIXELS = 342.0f;
    static constexpr float CELL_HEIGHT_PIXELS = 390.0f;
    static constexpr float CELL_WIDTH_UNITS = 1.0f;
    static constexpr float CELL_HEIGHT_UNITS = 1.1403508f;

    static Vec3 Point2Vector(Point point, float unitsOffsetX = 0.0f, float unitsOffsetY = 0.0f);
    // The nearest cell (halves to even) of a world position, in cells of sw by sh units.
    static Point Vector2Point(Vec3 vec, float sw = CELL_WIDTH_UNITS, float sh = CELL_HEIGHT_UNITS);
    // The world position of the cell nearest to point, with the offsets.
    static Vec3 SnapVector(Vec3 point, float unitsOffsetX = 0.0f, float unitsOffsetY = 0.0f);
    static Vec3 Point2VectorAdv(Point point, float sw, float sh);
    // Where the view of a building of that footprint sits inside its cell's object.
    static Vec3 getBuildingLocalOffset(int sizeX, int sizeY);
};

}  // namespace vh
