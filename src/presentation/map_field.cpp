/*
 * Draws the ground under built cells from tiles chosen at the cells' corner points. putBuilding
 * records a cell in the four nodes around it and queues them; redrawNext takes one node from the
 * queue, fades its old sprites out and adds the tiles its flags call for through addTile.
 * coroBackground works the queue off slowly, fillAll at once. A skin change reloads tiles_ and
 * queues every node again. The dirty flag and dirtyList must change together, so that a node waits
 * in the queue only once.
 */
#include "presentation/map_field.h"

#include <algorithm>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

namespace {

constexpr float kH = CellPositionUtils::CELL_HEIGHT_UNITS;

using style::kTilePixelsX;
using style::kTilePixelsY;
constexpr float kBleedX = style::kTileBleedX;
constexpr float kBleedY = style::kTileBleedY;
const Vec2 kTileSize{style::kTileWidth, style::kTileHeight};

// Tiles by index: the four flags as a binary number a b c d, and "center" at 0 (no node has all
// flags clear).
constexpr int kCenter = 0;
constexpr const auto& kTileNames = art::kSkinTiles;

// The shift from the node's cell to the cell where the tile is placed. A tile with one flag lands
// on its built cell: 0b1000 has only a, the cell (X - 1, Y), and moves one unit left.
Vec2 offsetOf(int tile) {
    switch (tile) {
        case 0b0001:
        case 0b1010:
        case 0b1110:
            return {0, -kH};
        case 0b0010:
        case 0b0101:
        case 0b1100:
        case 0b1101:
            return {-1, -kH};
        case 0b1000:
        case 0b0011:
        case 0b0111:
            return {-1, 0};
        default:
            return {0, 0};
    }
}

// Edge tiles are drawn around their node's corner, which lies half a cell down and left of the
// node's cell; the anchor is the tile's corner that lands on the placement point, so the art of
// every edge tile covers the same corner box whatever its offset.
Vec2 pivotOf(int tile) {
    if (tile == kCenter) return {0.5f, 0.5f};
    // For 0b1000 the offset {-1, 0} gives the corner {0, 1}, the tile's upper left; for a tile
    // without offset it is {1, 1}, the upper right. Leaving the bleed aside, both then reach from
    // one unit left of the placement point of the node to that point, and from kH below it up to
    // it. A changed offset therefore needs no change here.
    const Vec2 o = offsetOf(tile);
    const Vec2 corner{o.x + 1.0f, (o.y + kH) / kH};  // 0 or 1 on each axis, within the tile
    return {(kBleedX + corner.x) / (1 + 2 * kBleedX), (kBleedY + corner.y) / (1 + 2 * kBleedY)};
}

int flagsOf(const MapFieldCell& n) {
    return (n.a ? 8 : 0) | (n.b ? 4 : 0) | (n.c ? 2 : 0) | (n.d ? 1 : 0);
}

}  // namespace

// Makes the same choice as redrawNext, so the two must change together. With only b set it gives
// "center" and then the name at index 4.
std::vector<std::string> tilesOfNode(bool a, bool b, bool c, bool d) {
    MapFieldCell n;
    n.a = a, n.b = b, n.c = c, n.d = d;
    std::vector<std::string> out;
    if (b) out.push_back("center");
    const int f = flagsOf(n);
    if (f == 0b0110) {
        out.push_back("0111");
        out.push_back("1110");
    } else if (f == 0b1001) {
        out.push_back("1101");
        out.push_back("1011");
    } else {
        out.emplace_back(kTileNames[f]);
    }
    return out;
}

MapField::MapField() {
    map.reserve(1000);
}

MapField::~MapField() = default;

void MapField::onCreate() {
    pool = std::make_unique<PoolMono<SpriteRenderer>>([this]() -> SpriteRenderer* {
        ViewServices* services = ViewServices::current();
        Global* global = Global::instance();
        if (!services || !global) return nullptr;
        Engine& engine = services->engine();
        GameObject* o = engine.templates().instantiate(engine.scene(), global->skinCellPrefab, &gameObject());
        return o ? o->getComponent<SpriteRenderer>() : nullptr;
    });
    startRoutine(coroBackground());
}

void MapField::onDestroy() {
    unregister();
}

void MapField::init() {
    init(Contexts::sharedInstance());
    // The other init marks the contexts as the caller's own; the shared ones can be replaced, so
    // unregister has to check them before it touches the entity.
    ownContexts_ = false;
}

void MapField::init(Contexts& contexts) {
    EconomicEntity* entity = contexts.economic().currentSkinEntity();
    if (!entity) {
        Log::error("map field: no current skin entity");
        return;
    }
    // The entity was looked up first, so a failed init leaves an earlier registration in place,
    // and a repeated one moves the listener instead of adding a second.
    unregister();
    entity->AddAnyCurrentSkinListener(this);
    contexts_ = &contexts;
    ownContexts_ = true;
    skinEntity_ = entity;
}

void MapField::deinit() {
    unregister();
}

void MapField::unregister() {
    // A full reload discards the contexts before the scene goes, and their entities with them:
    // only the contexts still current may be touched.
    const bool current =
        ownContexts_ || (Contexts::hasSharedInstance() && &Contexts::sharedInstance() == contexts_);
    if (contexts_ && current) {
        if (EconomicEntity* e = skinEntity_.get(); e && e->hasAnyCurrentSkinListener())
            e->RemoveAnyCurrentSkinListener(this, true);
    }
    contexts_ = nullptr;
    skinEntity_ = nullptr;
}

// Creates the node if it is new. A node already waiting is not queued again, since its redraw
// reads the flags as they are by then.
void MapField::markDirty(Point p) {
    MapFieldCell& node = map[p];
    if (node.dirty) return;
    node.dirty = true;
    dirtyList.push(p);
}

void MapField::putBuilding(Point pos, bool built) {
    // Each node is named after the flag that this cell has in it. For the cell (3, 5), b is set in
    // node (3, 5), d in (3, 6), c in (4, 6) and a in (4, 5).
    const Point b = pos, d{pos.x, pos.y + 1}, c{pos.x + 1, pos.y + 1}, a{pos.x + 1, pos.y};
    map[b].b = built;
    markDirty(b);
    map[d].d = built;
    markDirty(d);
    map[c].c = built;
    markDirty(c);
    map[a].a = built;
    markDirty(a);
}

void MapField::fillAll() {
    while (!dirtyList.empty()) redrawNext();
}

// Only adds built cells and clears none. Missing data or a size below 1 counts as one cell. A 2 by
// 2 building at (0, 0) touches the nine nodes from (0, 0) to (2, 2), and node (1, 1) ends with all
// four flags set.
void MapField::build(GameContext& game) {
    for (ecs::Entity* entity : game.GetGroup(GameMatcher::Building())) {
        auto* e = static_cast<GameEntity*>(entity);
        if (!e->hasPosition()) continue;
        const GBuilding* data = e->building().data;
        const int w = data ? std::max(1, data->sizeX) : 1;
        const int h = data ? std::max(1, data->sizeY) : 1;
        const Point at = e->position().value;
        for (int dx = 0; dx < w; ++dx)
            for (int dy = 0; dy < h; ++dy) putBuilding({at.x + dx, at.y + dy}, true);
    }
}

void MapField::OnAnyCurrentSkin(EconomicEntity& /*entity*/, const std::string& value) {
    atlas = std::string(art::kSkins) + value + "/";
    loadSkinSprites();
    while (!dirtyList.empty()) map[dirtyList.pop()].dirty = false;
    // The queue was emptied and its flags cleared just before, so each node enters it exactly once
    // here.
    for (auto& [p, node] : map) {
        node.dirty = true;
        dirtyList.push(p);
    }
}

void MapField::loadSkinSprites() {
    ViewServices* services = ViewServices::current();
    if (!services) return;
    SpriteAtlas& sprites = services->engine().sprites();
    for (int i = 0; i < 16; ++i) {
        // The two diagonal names are drawn as two tiles each and have no art of their own.
        if (kTileNames[i].empty()) continue;
        tiles_[i] = &sprites.load(atlas + std::string(kTileNames[i]), kTilePixelsX, kTilePixelsY);
    }
}

void MapField::addTile(MapFieldCell& node, int tile, Vec3 at) {
    SpriteRenderer* r = pool ? pool->Get() : nullptr;
    if (!r) return;
    if (tile == kCenter) {
        r->setSortingOrder(kCenterOrder);
    } else {
        r->setSortingOrder(sortingOrder);
        // Edge tiles take the orders 0 to 1000 in turn and then start again at 0, which stays
        // above kCenterOrder, so the fill lies under the rims.
        if (++sortingOrder > kMaxEdgeOrder) sortingOrder = 0;
    }
    GameObject& o = r->gameObject();
    if (o.parent() != &gameObject()) o.setParent(&gameObject(), true);
    const Vec2 off = offsetOf(tile);
    o.setPosition({at.x + off.x, at.y + off.y, at.z});
    r->setSprite(tiles_[tile]);
    r->setPivot(pivotOf(tile));
    r->setSize(kTileSize);
    o.setName(std::string(kTileNames[tile]));
    // The tile is made invisible before it is activated, so that it fades in from nothing.
    r->setAlpha(0);
    o.setActive(true);
    if (ViewServices* services = ViewServices::current()) services->tweens().alphaTo(r, 1, kFadeInSeconds);
    node.sprites.push_back(r);
}

void MapField::redrawNext() {
    if (dirtyList.empty()) return;
    const Point p = dirtyList.pop();
    auto it = map.find(p);
    if (it == map.end()) return;
    MapFieldCell& node = it->second;
    node.dirty = false;

    ViewServices* services = ViewServices::current();
    for (SpriteRenderer* old : node.sprites) {
        if (!old->alive()) continue;
        if (!services) {
            pool->Put(old);
            continue;
        }
        Handle<MapField> self(this);
        // The sprite returns to the pool only when its fade has ended, as an earlier reuse would
        // cut the fade short. The field may be gone by then, so it is reached through a handle.
        services->tweens().alphaTo(old, 0, kFadeOutSeconds).onComplete([self, old] {
            if (MapField* field = self.get()) field->pool->Put(old);
        });
    }
    // The fading sprites now belong to their callbacks; if they stayed listed, another redraw
    // would return them to the pool twice.
    node.sprites.clear();

    const Vec3 at = CellPositionUtils::Point2Vector(p);
    const int f = flagsOf(node);
    if (node.b) addTile(node, kCenter, at);
    // b and c are built and meet only at this corner, as a and d do in the next case. One tile
    // does not cover this, so two tiles with three flags each are laid over the same box.
    if (f == 0b0110) {
        addTile(node, 0b0111, at);
        addTile(node, 0b1110, at);
    } else if (f == 0b1001) {
        addTile(node, 0b1101, at);
        addTile(node, 0b1011, at);
    } else {
        addTile(node, f, at);
    }
}

Routine MapField::coroBackground() {
    co_await nextFrame();
    while (true) {
        // At most one node is redrawn per interval, so 20 queued nodes take about a second.
        if (!dirtyList.empty()) redrawNext();
        co_await waitSeconds(kRedrawInterval);
    }
}

}  // namespace vh::presentation
