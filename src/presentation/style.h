#pragma once
// Raster sizes of the art (assets/Sprites/STYLE.md): map art at 128 pixels per world unit, so a
// cell (1 x 1.1403508 units) is 128 x 146 pixels; interface art at one pixel per pixel of the
// 1080 x 1920 reference layout.
#include <cmath>

#include "engine/backend.h"
#include "values/cell_position_utils.h"

namespace vh::presentation::style {

inline constexpr int kPixelsPerUnit = 128;
inline constexpr float kCellWidth = 1.0f;
inline constexpr float kCellHeight = CellPositionUtils::CELL_HEIGHT_UNITS;

// Raster pixels of a map sprite that many world units long.
inline int mapPixels(float units) {
    return static_cast<int>(std::lround(units * kPixelsPerUnit));
}

// The map's characters stand 1.5 units tall on a 1.125-unit wide sprite (144 x 192 pixels).
inline constexpr float kNpcWidth = 1.125f;
inline constexpr float kNpcHeight = 1.5f;

inline constexpr int kCellPixelsX = 128;
inline constexpr int kCellPixelsY = 146;
// Ground tiles (tools/ground_art) reach this many raster pixels beyond their cell on each side,
// with the neighbouring tile's content there, so that tiles overlap instead of leaving a hairline
// where their edges meet.
inline constexpr int kTileBleedPixels = 4;
inline constexpr int kTilePixelsX = kCellPixelsX + 2 * kTileBleedPixels;
inline constexpr int kTilePixelsY = kCellPixelsY + 2 * kTileBleedPixels;
inline constexpr float kTileBleedX = static_cast<float>(kTileBleedPixels) / kCellPixelsX;
inline constexpr float kTileBleedY = static_cast<float>(kTileBleedPixels) / kCellPixelsY;
// A ground tile's size in world units, bleed included.
inline constexpr float kTileWidth = kCellWidth * (1 + 2 * kTileBleedX);
inline constexpr float kTileHeight = kCellHeight * (1 + 2 * kTileBleedY);
inline constexpr int kIconPixels = 96;  // resource and status icons of the interface
inline constexpr int kBuildingIconPixels = 192;
inline constexpr int kButtonPixelsX = 320;
inline constexpr int kButtonPixelsY = 128;

// The interface's text colours (tools/popup_art draws the panels and buttons they stand on):
// light text on the panel family's body and title band and on every button face but the yellow,
// which carries ink.
inline constexpr Color kTextOnPanel{238, 240, 246, 255};
inline constexpr Color kTextOnButton{255, 255, 255, 255};
inline constexpr Color kInk{42, 36, 56, 255};
// Secondary text on the panel body (captions, hints): still 7:1 on it.
inline constexpr Color kSoftTextOnPanel{184, 194, 214, 255};
// The body and the darkest edge of the panel art, for plain rectangles that join it.
inline constexpr Color kPanelBody{36, 49, 73, 255};
inline constexpr Color kPanelShadow{20, 28, 43, 255};

}  // namespace vh::presentation::style
