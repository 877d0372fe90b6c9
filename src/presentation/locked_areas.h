#pragma once
// The areas of the map that are not open yet. Each is drawn as one region: dimmed ground over all of
// its cells with an outline that follows them, and one sign on it with the area's name and price.
// The sign of an area the player can pay for now (credits, or gold where only gold buys it) is green
// with its padlock open; any other is grey and shut. A tap anywhere on the area stays the map's cell
// tap, which the map screen turns into the area's dialog. Opening an area takes its region and sign
// away: faded out in play, at once while a level is built or resumed.
//
// The region is made of tiles around the grid's corner points, as the ground under buildings is:
// each names which of the four cells round its corner belong to the area (upper left, upper right,
// lower left, lower right) and draws that corner of the area, so two areas side by side keep their
// own outlines. The sign's texts are drawn by the engine and read again from the model a few times a
// second: prices change with every area bought, and what the player can pay with every credit.
#include <string>
#include <string_view>
#include <vector>

#include "data/level_data.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "presentation/map.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {
class MapLogic;
class GStation;
}  // namespace vh

namespace vh::presentation {

class LockedAreas : public Component {
  public:
    // The region lies under the cells' own sprites (the stake on each locked cell).
    static constexpr int kTileOrder = kCellSortingOrder - 500;
    static constexpr double kRefreshSeconds = 0.25;
    static constexpr double kFadeSeconds = 0.4;
    // The sign in world units, and its art in pixels at the map's density.
    static constexpr float kSignWidth = 3.25f;
    static constexpr float kSignHeight = 1.25f;
    // The sizes a sign is tried at, largest first, until one fits on its area.
    static constexpr float kSignScales[] = {1.0f, 0.9f, 0.8f, 0.7f};
    // The room for the texts on the sign, right of its badge, in label pixels.
    static constexpr int kTextWidth = 260;
    static constexpr int kNameFontSize = 34;
    static constexpr int kMinFontSize = 20;
    static constexpr int kPriceFontSize = 42;

    struct Area {
        const StationInfo* info = nullptr;
        std::vector<Point> cells;
        GameObject* root = nullptr;  // the tiles and the sign below it
        std::vector<SpriteRenderer*> tiles;
        GameObject* sign = nullptr;
        SpriteRenderer* board = nullptr;
        Label* name = nullptr;
        Label* price = nullptr;
        bool open = false;
        // The player can pay for it now: the sign shows the open padlock.
        bool ready = false;
    };

    // Builds the region and the sign of every area of the level; each shows until open() takes
    // it away. The logic gives prices and balances; without it the signs carry the names alone.
    void init(LevelData& level, MapLogic* logic);
    // Forgets the logic (the level is going); the signs keep what they show.
    void deinit() { logic_ = nullptr; }
    // The area of that row was opened: its region and sign go, faded out unless atOnce.
    void open(const GStation* station, bool atOnce);
    // The signs' texts and looks from the model now.
    void refresh();

    const std::vector<Area>& areas() const { return areas_; }
    const Area* find(const GStation* station) const;

  protected:
    void onUpdate(float dt) override;

  private:
    void build(Area& area);
    void buildSign(Area& area);
    void refresh(Area& area);

    MapLogic* logic_ = nullptr;
    std::vector<Area> areas_;
    float sinceRefresh_ = 0;
};

// The name of the tile round one corner of an area, by which of its four cells are the area's
// (upper left, upper right, lower left, lower right): "0001" ... "1111"; empty when none is.
std::string areaTileName(bool a, bool b, bool c, bool d);
// Where the middle of an area's sign stands, in world units: the point nearest the middle of the
// area's cells where a sign of that size covers only cells of the area (a cell's middle, or the
// point between two or four cells); where no such point exists, the middle of the cell nearest the
// area's middle. *fits, when given, says which of the two it is.
Vec2 signPlace(const std::vector<Point>& cells, Vec2 size, bool* fits = nullptr);
// An area's name on a level: the level's own ("station.<level>.<area>") where the texts give one,
// else the area's ("station.<area>"); the same areas come back on later levels under new names.
std::string areaName(const MapLogic* logic, const GStation& station);
std::string areaName(std::string_view levelId, const GStation& station);

}  // namespace vh::presentation
