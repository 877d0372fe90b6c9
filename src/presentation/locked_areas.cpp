#include "presentation/locked_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/records.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/tween.h"
#include "presentation/art_names.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"

namespace vh::presentation {

namespace {

constexpr float kH = CellPositionUtils::CELL_HEIGHT_UNITS;

// The area's tiles overlap as the ground's do.
using style::kTilePixelsX;
using style::kTilePixelsY;
const Vec2 kTileSize{style::kTileWidth, style::kTileHeight};

// The sign's art, and where its two lines stand: right of the badge, above and below the board's
// middle (label pixels at the map's density, from the sign's middle).
constexpr int kSignPixelsX = 416;
constexpr int kSignPixelsY = 160;
constexpr float kTextX = 50.0f / style::kPixelsPerUnit;
constexpr float kNameY = 28.0f / style::kPixelsPerUnit;
constexpr float kPriceY = -24.0f / style::kPixelsPerUnit;
// The sign stands over the rocks that lie on the area.
constexpr const char* kSignLayer = "fx";
constexpr Color kInk{42, 36, 56, 255};

constexpr const char* kSignArt = art::sprite("Sprites/map/area_sign");
constexpr const char* kReadySignArt = art::sprite("Sprites/map/area_sign_ready");

// The corner point at the lower left of the cell p: the tile's middle.
Vec3 cornerOf(Point p) {
    return {static_cast<float>(p.x) - 0.5f, (static_cast<float>(p.y) - 0.5f) * kH, 0};
}

SpriteAtlas* atlas() {
    ViewServices* services = ViewServices::current();
    return services ? &services->engine().sprites() : nullptr;
}

Label* addLine(Engine& engine, GameObject& sign, const char* name, Vec2 at, int fontSize, int order) {
    GameObject* o = sign.scene().create(name, &sign);
    o->setLocalPosition({at.x, at.y, 0});
    auto* label = o->addComponent<Label>(engine.text());
    label->setSortingLayer(kSignLayer);
    label->setSortingOrder(order);
    label->setFontSize(fontSize);
    label->setUnitsPerPixel(1.0f / style::kPixelsPerUnit);
    label->setPivot({0.5f, 0.5f});
    label->setColor(kInk);
    return label;
}

// A line set to text at the largest size up to `size` that fits the sign, down to `least`; the
// same text again changes nothing.
void fitLine(Label& label, const std::string& text, int size, int least) {
    if (label.text() == text) return;
    label.setText(text);
    label.setFontSize(size);
    while (label.fontSize() > least && label.layout().textWidth > LockedAreas::kTextWidth)
        label.setFontSize(label.fontSize() - 1);
}

}  // namespace

std::string areaTileName(bool a, bool b, bool c, bool d) {
    if (!a && !b && !c && !d) return {};
    std::string name = "0000";
    name[0] = a ? '1' : '0';
    name[1] = b ? '1' : '0';
    name[2] = c ? '1' : '0';
    name[3] = d ? '1' : '0';
    return name;
}

// The art of a corner tile by its name ("0101"): one sprite for each of the fifteen ways the
// four cells round a corner can belong to the area.
static const char* areaTileSprite(const std::string& name) {
    static constexpr const char* kTiles[] = {
        art::sprite("Sprites/map/area_0001"), art::sprite("Sprites/map/area_0010"),
        art::sprite("Sprites/map/area_0011"), art::sprite("Sprites/map/area_0100"),
        art::sprite("Sprites/map/area_0101"), art::sprite("Sprites/map/area_0110"),
        art::sprite("Sprites/map/area_0111"), art::sprite("Sprites/map/area_1000"),
        art::sprite("Sprites/map/area_1001"), art::sprite("Sprites/map/area_1010"),
        art::sprite("Sprites/map/area_1011"), art::sprite("Sprites/map/area_1100"),
        art::sprite("Sprites/map/area_1101"), art::sprite("Sprites/map/area_1110"),
        art::sprite("Sprites/map/area_1111"),
    };
    int index = 0;
    for (char c : name) index = index * 2 + (c == '1' ? 1 : 0);
    return index > 0 ? kTiles[index - 1] : kTiles[0];
}

Vec2 signPlace(const std::vector<Point>& cells, Vec2 size, bool* fits) {
    if (fits) *fits = false;
    if (cells.empty()) return {};
    const std::unordered_set<Point> inArea(cells.begin(), cells.end());
    Vec2 middle;
    for (Point p : cells) {
        const Vec3 at = CellPositionUtils::Point2Vector(p);
        middle = middle + Vec2{at.x, at.y};
    }
    middle = middle * (1.0f / static_cast<float>(cells.size()));

    // Every cell the sign's box overlaps is the area's (edges that only touch do not count).
    const auto covered = [&](Vec2 c) {
        constexpr float kTouch = 0.02f;
        const float minX = c.x - size.x / 2 + kTouch, maxX = c.x + size.x / 2 - kTouch;
        const float minY = c.y / kH - size.y / kH / 2 + kTouch, maxY = c.y / kH + size.y / kH / 2 - kTouch;
        for (int x = static_cast<int>(std::ceil(minX - 0.5f)); x <= static_cast<int>(std::floor(maxX + 0.5f));
             ++x)
            for (int y = static_cast<int>(std::ceil(minY - 0.5f));
                 y <= static_cast<int>(std::floor(maxY + 0.5f)); ++y)
                if (!inArea.contains(Point{x, y})) return false;
        return true;
    };
    const auto distance = [&](Vec2 c) { return std::hypot(c.x - middle.x, c.y - middle.y); };

    bool found = false;
    Vec2 best;
    float bestDistance = std::numeric_limits<float>::max();
    for (Point p : cells) {
        const Vec3 at = CellPositionUtils::Point2Vector(p);
        for (Vec2 offset : {Vec2{0, 0}, Vec2{0.5f, 0}, Vec2{0, kH / 2}, Vec2{0.5f, kH / 2}}) {
            const Vec2 c{at.x + offset.x, at.y + offset.y};
            const float d = distance(c);
            if (d < bestDistance && covered(c)) {
                best = c;
                bestDistance = d;
                found = true;
            }
        }
    }
    if (fits) *fits = found;
    if (found) return best;
    for (Point p : cells) {
        const Vec3 at = CellPositionUtils::Point2Vector(p);
        const float d = distance({at.x, at.y});
        if (d < bestDistance) {
            best = {at.x, at.y};
            bestDistance = d;
        }
    }
    return best;
}

void LockedAreas::init(LevelData& level, MapLogic* logic) {
    logic_ = logic;
    areas_.clear();
    areas_.reserve(level.stations.size());
    for (const StationInfo& info : level.stations) {
        if (!info.data) continue;
        Area area;
        area.info = &info;
        area.cells.reserve(info.cells.size());
        for (const CellData& c : info.cells) area.cells.push_back(c.pos);
        if (area.cells.empty()) continue;
        areas_.push_back(std::move(area));
    }
    for (Area& area : areas_) build(area);
    refresh();
}

void LockedAreas::build(Area& area) {
    SpriteAtlas* sprites = atlas();
    area.root = scene().create("Area_" + area.info->data->id, &gameObject());
    const std::unordered_set<Point> inArea(area.cells.begin(), area.cells.end());
    // Every corner of the area's cells, once: the lower left corner of (x, y) is node (x, y).
    std::vector<Point> nodes;
    std::unordered_set<Point> seen;
    for (Point p : area.cells) {
        for (Point n : {p, Point{p.x + 1, p.y}, Point{p.x, p.y + 1}, Point{p.x + 1, p.y + 1}}) {
            if (seen.insert(n).second) nodes.push_back(n);
        }
    }
    area.tiles.reserve(nodes.size());
    for (Point n : nodes) {
        const std::string name =
            areaTileName(inArea.contains({n.x - 1, n.y}), inArea.contains(n),
                         inArea.contains({n.x - 1, n.y - 1}), inArea.contains({n.x, n.y - 1}));
        GameObject* tile = scene().create("Tile_" + name, area.root);
        tile->setPosition(cornerOf(n));
        const Sprite* art =
            sprites ? &sprites->load(areaTileSprite(name), kTilePixelsX, kTilePixelsY) : nullptr;
        auto* renderer = tile->addComponent<SpriteRenderer>(art, kTileSize);
        renderer->setSortingLayer("ground");
        renderer->setSortingOrder(kTileOrder);
        area.tiles.push_back(renderer);
    }
    buildSign(area);
}

void LockedAreas::buildSign(Area& area) {
    ViewServices* services = ViewServices::current();
    if (!services) return;
    Engine& engine = services->engine();
    // A narrow area gets a smaller sign rather than one that reaches over its neighbours; where
    // none fits, the full one stands on the cell nearest the area's middle.
    Vec2 at = signPlace(area.cells, {kSignWidth, kSignHeight});
    float scale = 1;
    for (const float s : kSignScales) {
        bool fits = false;
        const Vec2 spot = signPlace(area.cells, {kSignWidth * s, kSignHeight * s}, &fits);
        if (fits) {
            at = spot;
            scale = s;
            break;
        }
    }
    area.sign = scene().create("Sign", area.root);
    area.sign->setPosition({at.x, at.y, 0});
    area.sign->setLocalScale({scale, scale, 1});
    area.board = area.sign->addComponent<SpriteRenderer>(
        &engine.sprites().load(kSignArt, kSignPixelsX, kSignPixelsY), Vec2{kSignWidth, kSignHeight});
    area.board->setSortingLayer(kSignLayer);
    area.name = addLine(engine, *area.sign, "Name", {kTextX, kNameY}, kNameFontSize, 1);
    area.price = addLine(engine, *area.sign, "Price", {kTextX, kPriceY}, kPriceFontSize, 1);
}

const LockedAreas::Area* LockedAreas::find(const GStation* station) const {
    for (const Area& a : areas_)
        if (a.info->data == station) return &a;
    return nullptr;
}

void LockedAreas::open(const GStation* station, bool atOnce) {
    auto it = std::find_if(areas_.begin(), areas_.end(),
                           [station](const Area& a) { return a.info->data == station; });
    if (it == areas_.end() || it->open) return;
    Area& area = *it;
    area.open = true;
    ViewServices* services = ViewServices::current();
    if (atOnce || !services || !area.root) {
        if (area.root) area.root->setActive(false);
    } else {
        std::vector<SpriteRenderer*> sprites = area.tiles;
        if (area.board) sprites.push_back(area.board);
        std::vector<Label*> labels{area.name, area.price};
        GameObject* root = area.root;
        services->tweens()
            .floatTo(this, 1, 0, kFadeSeconds,
                     [sprites, labels](float alpha) {
                         for (SpriteRenderer* r : sprites) r->setAlpha(alpha);
                         for (Label* l : labels)
                             if (l) l->setAlpha(alpha);
                     })
            .onComplete([self = Handle<LockedAreas>(this), root] {
                if (self.get() && root->alive()) root->setActive(false);
            });
    }
    // Every other area's price may have moved with this one.
    refresh();
}

void LockedAreas::refresh() {
    sinceRefresh_ = 0;
    for (Area& area : areas_)
        if (!area.open) refresh(area);
}

void LockedAreas::refresh(Area& area) {
    const GStation& row = *area.info->data;
    if (area.name) fitLine(*area.name, areaName(logic_, row), kNameFontSize, kMinFontSize);
    if (!logic_) return;
    // As the area's dialog offers it: for credits unless only gold buys it and when a price is set;
    // for gold when only gold buys it or the configuration sells every area for gold too.
    const bool credits = !row.onlyGold && (!row.fixedCost.empty() || !GStationCost::items().empty());
    const bool gold = row.goldPrice > 0 &&
                      (row.onlyGold || (GGlobal::config && GGlobal::config->singleStationPurchaseGold));
    std::string price;
    bool ready = false;
    if (credits) {
        const EngNotation cost = logic_->getNextStationPrice(row);
        price = cost.ToString() + " " + Utils::createTMPSprite(art::textSprite("money"));
        ready = logic_->GetPlayerMoney() >= cost;
    } else if (gold) {
        price = std::to_string(row.goldPrice) + " " + Utils::createTMPSprite(art::textSprite("gold"));
    }
    // The gold price the dialog asks is the full one at most.
    if (gold && logic_->GetPlayerGold() >= row.goldPrice) ready = true;
    if (area.price) fitLine(*area.price, price, kPriceFontSize, kMinFontSize);
    if (ready != area.ready && area.board) {
        area.ready = ready;
        if (SpriteAtlas* sprites = atlas())
            area.board->setSprite(
                &sprites->load(ready ? kReadySignArt : kSignArt, kSignPixelsX, kSignPixelsY));
    }
}

void LockedAreas::onUpdate(float dt) {
    sinceRefresh_ += dt;
    if (sinceRefresh_ >= kRefreshSeconds) refresh();
}

std::string areaName(std::string_view levelId, const GStation& station) {
    const std::string own = "station." + station.id;
    if (levelId.empty()) return Localization::Localize(own);
    return Localization::localizedWithFallback("station." + std::string(levelId) + "." + station.id, own);
}

std::string areaName(const MapLogic* logic, const GStation& station) {
    const GLevel* level = logic ? logic->currentLevel() : nullptr;
    return areaName(level ? std::string_view(level->id) : std::string_view(), station);
}

}  // namespace vh::presentation
