#pragma once
// The cell selection painter of the map's edit modes. It listens to the map camera's taps and
// held-touch drawing, keeps the selected cells with one marker each, and leaves the choice of
// what may be selected to its mode: mapPositionAction turns a touched cell into the cell to
// select (or none to ignore the touch), onDrawAction is asked to select a cell (the mode checks
// it and calls draw), and onChangeAction hears of every change of the selection.
//
// A tap toggles: a selected cell is deselected, another one offered to the mode. A drawing stroke
// takes its mode from its first usable cell: one that starts on a selected cell only deselects,
// one that starts elsewhere only offers cells; the stroke ends when the touch does.
//
// Each edit mode makes a new painter on every entry and calls enter, then exit when it leaves;
// exit returns the markers to the marker pool and keeps the table of selected cells.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "presentation/multicast.h"
#include "presentation/pools.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {
struct Sprite;
}

namespace vh::presentation {

class BuildingMarker;
class StrategicCameraControl;

class MapDraw {
  public:
    // The sorting order of the painter's markers, over the map view's own build and erase markers.
    static constexpr int kMarkerSortingOrder = 1;
    // erasing: the mode of the current stroke.
    static constexpr int kNoStroke = 0;
    static constexpr int kErasing = 1;
    static constexpr int kDrawing = -1;

    // The camera whose hooks it follows and the pool its markers come from; none takes the live
    // camera and the live map view's marker pool when entered.
    explicit MapDraw(StrategicCameraControl* camera = nullptr, PoolMono<BuildingMarker>* markers = nullptr);
    ~MapDraw();
    MapDraw(const MapDraw&) = delete;
    MapDraw& operator=(const MapDraw&) = delete;

    // The selected cells with their markers, in the order they were selected.
    std::vector<std::pair<Point, Handle<BuildingMarker>>> selected;
    std::function<std::optional<Point>(Point)> mapPositionAction = [](Point p) {
        return std::optional<Point>(p);
    };
    std::function<void(Point)> onDrawAction;
    std::function<void()> onChangeAction;
    int erasing = kNoStroke;

    // Follows the camera's taps and drawing, then reports a change.
    void enter();
    // Returns every selected marker to the pool and stops following the camera.
    void exit();

    bool isSelected(Point pos) const;
    int getSelectedCount() const { return static_cast<int>(selected.size()); }
    std::vector<Point> getSelected() const;

    // A tap on a cell.
    void onCellClick(Point pos);
    // A frame of a held touch that draws, over the cell pos; none when the touch has ended.
    void onCellDraw(std::optional<Point> pos);
    // Selects pos with a marker showing sprite at worldPos; nothing when pos is selected already.
    void draw(Point pos, Vec2 worldPos, const Sprite* sprite);
    // Deselects point; nothing when it is not selected.
    void erase(Point point);

  private:
    PoolMono<BuildingMarker>* pool() const;
    std::optional<Point> usable(Point pos) const;
    void changed() const;

    Handle<StrategicCameraControl> camera_;
    PoolMono<BuildingMarker>* markers_;
    Multicast<Point>::Id clickHook_ = 0;
    Multicast<std::optional<Point>>::Id drawHook_ = 0;
};

}  // namespace vh::presentation
