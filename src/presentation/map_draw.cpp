/*
 * Keeps the list of selected map cells with their pooled markers and turns camera events into
 * changes of that list. A touched cell first goes through usable; if the result is selected it can
 * be erased directly, otherwise it is only offered to onDrawAction, whose owner answers by calling
 * draw. draw and erase change the list and the marker together and then report through changed.
 * enter hooks the camera, exit unhooks it, and erasing carries the stroke's mode from one drawing
 * event to the next.
 */
#include "presentation/map_draw.h"

#include <algorithm>

#include "engine/sprite_atlas.h"
#include "engine/sprite_renderer.h"
#include "presentation/building_marker.h"
#include "presentation/map_view.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/style.h"
#include "presentation/view_services.h"

namespace vh::presentation {

namespace {

void play(sounds::Name sound) {
    if (ViewServices* services = ViewServices::current()) services->sound().play2d(sound.view());
}

// The world size of a marker sprite: map art is drawn cell for cell, so a two-cell sprite covers
// two cells whatever a pooled marker covered before.
Vec2 markerSize(const Sprite* sprite) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) return {style::kCellWidth, style::kCellHeight};
    // A sprite 2 * kCellPixelsX wide and kCellPixelsY high becomes two cell widths by one cell
    // height.
    return {style::kCellWidth * static_cast<float>(sprite->width) / style::kCellPixelsX,
            style::kCellHeight * static_cast<float>(sprite->height) / style::kCellPixelsY};
}

}  // namespace

MapDraw::MapDraw(StrategicCameraControl* camera, PoolMono<BuildingMarker>* markers)
    : camera_(camera), markers_(markers) {}

MapDraw::~MapDraw() {
    // A mode that went without leaving leaves no hook that calls into a painter that is gone.
    if (StrategicCameraControl* c = camera_.get()) {
        if (clickHook_ != 0) c->onCellClick.remove(clickHook_);
        if (drawHook_ != 0) c->onCellDraw.remove(drawHook_);
    }
}

// A pool given to the constructor wins; otherwise the live map view is asked on each call, so no
// pointer to its pool is kept. The result can be null, and callers must test it.
PoolMono<BuildingMarker>* MapDraw::pool() const {
    if (markers_) return markers_;
    return MapView::instance ? &MapView::instance->poolBuildingMarkers : nullptr;
}

void MapDraw::changed() const {
    if (onChangeAction) onChangeAction();
}

void MapDraw::enter() {
    if (camera_.isNone()) camera_ = StrategicCameraControl::instance();
    if (StrategicCameraControl* c = camera_.get()) {
        // An id of 0 means not hooked, so a second enter adds no second hook and no touch is
        // handled twice.
        if (clickHook_ == 0) clickHook_ = c->onCellClick.add([this](Point p) { onCellClick(p); });
        if (drawHook_ == 0) drawHook_ = c->onCellDraw.add([this](std::optional<Point> p) { onCellDraw(p); });
    }
    changed();
}

void MapDraw::exit() {
    PoolMono<BuildingMarker>* markers = pool();
    for (auto& [pos, marker] : selected) {
        if (BuildingMarker* m = marker.get(); m && markers) markers->Put(m);
    }
    if (StrategicCameraControl* c = camera_.get()) {
        c->onCellClick.remove(clickHook_);
        c->onCellDraw.remove(drawHook_);
    }
    clickHook_ = 0;
    drawHook_ = 0;
    // A stroke cut off by leaving must not pass its mode on to the next one.
    erasing = kNoStroke;
}

bool MapDraw::isSelected(Point pos) const {
    return std::any_of(selected.begin(), selected.end(), [pos](const auto& s) { return s.first == pos; });
}

std::vector<Point> MapDraw::getSelected() const {
    std::vector<Point> cells;
    cells.reserve(selected.size());
    for (const auto& s : selected) cells.push_back(s.first);
    return cells;
}

std::optional<Point> MapDraw::usable(Point pos) const {
    return mapPositionAction ? mapPositionAction(pos) : std::optional<Point>(pos);
}

void MapDraw::onCellClick(Point pos) {
    // The selection is tested on the mapped cell, not the touched one: if the mode maps (5, 5) to
    // (4, 4), a tap on (5, 5) deselects (4, 4).
    const std::optional<Point> p = usable(pos);
    if (!p) return;
    if (isSelected(*p)) {
        erase(*p);
    } else if (onDrawAction) {
        onDrawAction(*p);
    }
}

void MapDraw::onCellDraw(std::optional<Point> pos) {
    if (!pos) {
        erasing = kNoStroke;
        return;
    }
    const std::optional<Point> p = usable(*pos);
    if (!p) return;
    // Unusable cells have already returned, so they leave the mode undecided. Once set, it holds
    // until the touch ends: a stroke begun on a selected cell passes over unselected ones without
    // offering them.
    if (erasing == kNoStroke) {
        erasing = isSelected(*p) ? kErasing : kDrawing;
        play(sounds::kDrawingMode);
    }
    if (erasing == kErasing) {
        if (isSelected(*p)) erase(*p);
    } else if (onDrawAction) {
        // A held touch can offer the same cell frame after frame; draw ignores a cell that is
        // already selected.
        onDrawAction(*p);
    }
}

void MapDraw::draw(Point pos, Vec2 worldPos, const Sprite* sprite) {
    if (isSelected(pos)) return;
    PoolMono<BuildingMarker>* markers = pool();
    BuildingMarker* marker = markers ? markers->GetActive() : nullptr;
    if (!marker) return;
    marker->Init(sprite);
    if (SpriteRenderer* r = marker->sprite) {
        r->setSize(markerSize(sprite));
        r->setAlpha(1);
        r->setSortingOrder(kMarkerSortingOrder);
    }
    marker->gameObject().setPosition({worldPos.x, worldPos.y, 0});
    selected.emplace_back(pos, Handle<BuildingMarker>(marker));
    play(sounds::kTab);
    changed();
}

void MapDraw::erase(Point point) {
    const auto it =
        std::find_if(selected.begin(), selected.end(), [point](const auto& s) { return s.first == point; });
    if (it == selected.end()) return;
    play(sounds::kBlockDeletion);
    if (BuildingMarker* m = it->second.get()) {
        if (PoolMono<BuildingMarker>* markers = pool()) markers->Put(m);
    }
    // The entry goes only after its marker was read through the iterator, and before changed, so
    // that the listener sees the selection without this cell.
    selected.erase(it);
    changed();
}

}  // namespace vh::presentation
