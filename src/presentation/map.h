#pragma once
// The behaviours on a level's template: the map on its root, one station per group of cells, one
// cell behaviour per cell sprite, and the markers of test scenes. The view side of a level's cell
// records (MapCell) is reached through the helpers at the end.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/level_data.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "values/station_cell.h"

namespace vh::presentation {

// Cell sprites lie in the ground layer below every ground tile.
inline constexpr int kCellSortingOrder = -2000;

class Station;

class Map : public Component {
  public:
    // The loaded level's map; none before one is made and after a full reload's reset.
    static Map* instance();

    Handle<EdgeCollider> target;
    ObjectHandle Drivers;
    // Every station below the map, in hierarchy order, collected when the map is made.
    std::vector<Station*> stations;

    // The first station whose id has that name, letters compared without case. An id no station
    // has logs an error and gives none: it is asked from the model's event delivery, where a
    // throw would leave the rest of the step's changes undelivered.
    Station* getStation(std::string_view id) const;

  protected:
    void onCreate() override;
    void onDestroy() override;
};

class StationCell;

class Station : public Component {
  public:
    explicit Station(StationId id = StationId::unknown) : id(id) {}
    StationId id;
    // The cell behaviours below the station, top row first and left to right within a row.
    std::vector<StationCell*> cells;

  protected:
    void onCreate() override;
};

class StationCell : public Component {
  public:
    static constexpr int kUnset = -9999;
    int x = kUnset;
    int y = kUnset;
    CellType type = CellType::Empty;
    SpriteRenderer* spriteRenderer = nullptr;  // on the same object

    Point pos() const { return {x, y}; }
    // The level designer's view of cell types: black for a big obstacle, green for a small one,
    // white otherwise.
    void tintByType();

  protected:
    void onCreate() override;
};

// Where a building of a test scene stands: the id of its building record.
class MapElement : public Component {
  public:
    std::string id;
};

// Placeholders on scene objects; they do nothing.
class MapBackGrid : public Component {};
class WorldEnv : public Component {};

// --- the view side of MapCell. A link always names a component (the cell behaviour, the
// obstacle view, the building view proxy), so it can be checked for its type when read; it reads
// as none once that component or its object is gone.
template <typename T>
requires std::is_base_of_v<Component, T> ViewLink linkTo(const T* view) {
    Handle<T> h(view);
    return {h.index(), h.generation()};
}
template <typename T>
requires std::is_base_of_v<Component, T> T* viewOf(const ViewLink& link) {
    if (link.generation == 0) return nullptr;
    Tracked* t = vh::detail::lookupSlot(link.index, link.generation);
    return t ? dynamic_cast<T*>(static_cast<Component*>(t)) : nullptr;
}
inline StationCell* stationCellOf(const MapCell& cell) {
    return viewOf<StationCell>(cell.stationCell);
}

}  // namespace vh::presentation
