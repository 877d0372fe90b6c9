/*
 * Converts between integer cell addresses and world positions. One way scales the address by the
 * cell size, the other divides by it and rounds to the nearest cell. Snapping chains the two, and
 * z comes out as 0.
 */
#include "values/cell_position_utils.h"

#include <cmath>

namespace vh {
namespace {

// Nearest integer with halves to even, saturated to the int range (NaN gives 0).
int nearestCell(float v) {
    if (std::isnan(v)) return 0;
    const float r = std::nearbyint(v);
    // As a float this literal rounds up to 2147483648, so whatever passes both bounds fits an int.
    if (r >= 2147483647.0f) return 2147483647;
    if (r <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(r);
}

}  // namespace

Vec3 CellPositionUtils::Point2Vector(Point point, float unitsOffsetX, float unitsOffsetY) {
    // The y offset is added before scaling, so it counts in cell heights: 0.5 moves the position
    // by about 0.57.
    return {static_cast<float>(point.x) + unitsOffsetX,
            (static_cast<float>(point.y) + unitsOffsetY) * CELL_HEIGHT_UNITS, 0.0f};
}

Point CellPositionUtils::Vector2Point(Vec3 vec, float sw, float sh) {
    return {nearestCell(vec.x / sw), nearestCell(vec.y / sh)};
}

Vec3 CellPositionUtils::SnapVector(Vec3 point, float unitsOffsetX, float unitsOffsetY) {
    return Point2Vector(Vector2Point(point, CELL_WIDTH_UNITS, CELL_HEIGHT_UNITS), unitsOffsetX, unitsOffsetY);
}

Vec3 CellPositionUtils::Point2VectorAdv(Point point, float sw, float sh) {
    return {static_cast<float>(point.x) * sw, static_cast<float>(point.y) * sh, 0.0f};
}

Vec3 CellPositionUtils::getBuildingLocalOffset(int sizeX, int sizeY) {
    // Sizes must not be zero; 1 gives 0, 2 gives 0.5, 4 gives 0.75.
    return {static_cast<float>(sizeX - 1) / static_cast<float>(sizeX),
            static_cast<float>(sizeY - 1) / static_cast<float>(sizeY), 0.0f};
}

}  // namespace vh
