#pragma once
// The marker sprite laid over a cell: the painter's selection, the map view's build and erase
// markers and the markers of the edit modes' lists. Markers are pooled (MapView's
// poolBuildingMarkers, template Global.buildingMarkerPrefab, layer "markers").
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "values/point.h"

namespace vh {
struct Sprite;
}

namespace vh::presentation {

// What a marker of a list shows: the anchor cell, the cells covered and the sprite.
struct BuildingMarkerInfo {
    BuildingMarkerInfo() = default;
    BuildingMarkerInfo(Point pos, Point size, const Sprite* sprite) : pos(pos), size(size), sprite(sprite) {}
    Point pos;
    Point size{1, 1};
    const Sprite* sprite = nullptr;
};

class BuildingMarker : public Component {
  public:
    SpriteRenderer* sprite = nullptr;
    // The info the marker shows; a marker of a list was made from the info that is this object.
    const BuildingMarkerInfo* info = nullptr;

    void Init(const Sprite* sprite);
    // Keeps info (which must outlive the marker's use) and places the marker over its cells:
    // the anchor cell's world position plus the building offset of the size.
    void UpdateInfo(const BuildingMarkerInfo& info);

  protected:
    void onCreate() override;
};

}  // namespace vh::presentation
