/*
 * Turns the level's object tree into flat lists as its behaviours are created: the map gathers the
 * stations below it, each station its sorted cells, each cell its sprite. The lists are filled
 * only then, so children added later are missing from them. A static handle leads to the latest
 * map.
 */
#include "presentation/map.h"

#include <algorithm>

#include "data/ascii.h"
#include "platform/destroy_list.h"
#include "platform/log.h"

namespace vh::presentation {

namespace {
Handle<Map> g_map;

// Depth first, a parent before its children; the starting object's own stations are left out.
void collectBelow(GameObject& object, std::vector<Station*>& stations) {
    for (GameObject* child : object.children()) {
        for (Station* s : child->getComponents<Station>()) stations.push_back(s);
        collectBelow(*child, stations);
    }
}

// Unlike collectBelow, this counts cells on the starting object too.
void collectCells(GameObject& object, std::vector<StationCell*>& cells) {
    for (StationCell* c : object.getComponents<StationCell>()) cells.push_back(c);
    for (GameObject* child : object.children()) collectCells(*child, cells);
}

}  // namespace

Map* Map::instance() {
    return g_map.get();
}

void Map::onCreate() {
    g_map = this;
    // A full reload drops the map with the old scene; the reset makes sure nobody reaches it
    // through the static in between.
    DestroyList::Register([] { g_map = {}; });
    stations.clear();
    collectBelow(gameObject(), stations);
}

void Map::onDestroy() {
    // A newer map may already hold the handle, and destroying the old one must not clear it.
    if (g_map.get() == this) g_map = {};
}

Station* Map::getStation(std::string_view id) const {
    for (Station* s : stations)
        if (asciiEqualsIgnoreCase(stationIdName(s->id), id)) return s;
    Log::errorF("no station with id {0}", std::string(id));
    return nullptr;
}

void Station::onCreate() {
    cells.clear();
    collectCells(gameObject(), cells);
    // Reads x, y and type as they stand now; cells that compare equal keep their hierarchy order.
    std::stable_sort(cells.begin(), cells.end(), [](const StationCell* a, const StationCell* b) {
        return CellsSort::Compare(vh::StationCell{a->x, a->y, a->type},
                                  vh::StationCell{b->x, b->y, b->type}) < 0;
    });
}

void StationCell::onCreate() {
    spriteRenderer = gameObject().getComponent<SpriteRenderer>();
}

void StationCell::tintByType() {
    if (!spriteRenderer) return;
    const Color c = type == CellType::ObstacleNormal  ? Color{0, 0, 0, 255}
                    : type == CellType::ObstacleSmall ? Color{0, 255, 0, 255}
                                                      : Color{255, 255, 255, 255};
    spriteRenderer->setColor(c);
}

}  // namespace vh::presentation
