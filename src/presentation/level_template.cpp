/*
 * Turns a level's map JSON into a tree of game objects under one root. The overload taking just an
 * id reads the resource and parses the text twice, as a LevelMap for stations and cells and as a
 * LevelScene for placement, then passes both to the other overload, which builds the tree. Inside
 * the scene parser errors travel as SceneError; LevelScene::parse turns them into an empty result
 * with a message, and the builders log and return null. Creation order matters: Station is added
 * after its cells, and Map comes last.
 */
#include "presentation/level_template.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "presentation/global.h"
#include "presentation/map.h"
#include "presentation/map_parallax.h"
#include "presentation/npc.h"
#include "presentation/style.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

namespace {

using nlohmann::json;

// Malformed scene data stops the parse with the key path that is wrong.
struct SceneError {
    // Not derived from std::exception, so a handler for that type would miss it. LevelScene::parse
    // catches it by its own type.
    std::string what;
};

// The key is tested first because operator[] on a const json object has undefined behaviour for a
// missing key. The result refers into the caller's document, which must stay alive while it is
// used. A missing size in the area reads "scene.area.size is missing".
const json& member(const json& object, const char* key, const std::string& path) {
    if (!object.is_object() || !object.contains(key)) throw SceneError{path + "." + key + " is missing"};
    return object[key];
}

// Testing the type before get() turns a wrong value into a SceneError with its path. The library's
// own type exception would pass through LevelScene::parse uncaught.
float number(const json& v, const std::string& path) {
    if (!v.is_number()) throw SceneError{path + " is not a number"};
    return v.get<float>();
}

// Exactly two elements are required, so a stray third one is an error. A bad element is reported
// under the path of the pair, without its index.
Vec2 vec2(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 2) throw SceneError{path + " is not [x, y]"};
    return {number(v[0], path), number(v[1], path)};
}

Vec3 vec3(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 3) throw SceneError{path + " is not [x, y, z]"};
    return {number(v[0], path), number(v[1], path), number(v[2], path)};
}

// An empty string is refused as well, since the results serve as template, sprite and type names.
std::string text(const json& v, const std::string& path) {
    if (!v.is_string() || v.get<std::string>().empty()) throw SceneError{path + " is not a name"};
    return v.get<std::string>();
}

// The key is added to the path for messages, so a train without its template reads
// "scene.train.template is missing".
LevelScene::Placed placed(const json& object, const char* templateKey, const std::string& path) {
    return {text(member(object, templateKey, path), path + "." + templateKey),
            vec2(member(object, "position", path), path + ".position")};
}

// The first problem ends the parse, and the half-filled result is dropped with the exception. The
// parts are required, except for "parallax".
LevelScene parseScene(const json& s) {
    LevelScene out;
    const std::string p = "scene";
    const json& area = member(s, "area", p);
    out.areaCenter = vec2(member(area, "center", p + ".area"), p + ".area.center");
    out.areaSize = vec2(member(area, "size", p + ".area"), p + ".area.size");
    // No cell could fit in an area of zero or negative size, and the map's box collider takes this
    // size too.
    if (out.areaSize.x <= 0 || out.areaSize.y <= 0) throw SceneError{"scene.area.size is not positive"};

    const json& target = member(s, "target", p);
    out.targetPosition = vec2(member(target, "position", p + ".target"), p + ".target.position");
    const json& points = member(target, "points", p + ".target");
    // An edge needs two ends, so a single point could not form the target's line.
    if (!points.is_array() || points.size() < 2)
        throw SceneError{"scene.target.points has fewer than two points"};
    for (const json& pt : points) out.targetPoints.push_back(vec2(pt, p + ".target.points"));

    const json& drivers = member(s, "drivers", p);
    out.driversPosition = vec2(member(drivers, "position", p + ".drivers"), p + ".drivers.position");
    out.driver = placed(member(drivers, "driver", p + ".drivers"), "template", p + ".drivers.driver");

    const json& sellers = member(s, "sellers", p);
    if (!sellers.is_array()) throw SceneError{"scene.sellers is not a list"};
    for (const json& seller : sellers) {
        std::string type = text(member(seller, "type", p + ".sellers"), p + ".sellers.type");
        const std::optional<NpcType> known = parseNpcType(type);
        // Driver is a valid type name but belongs to the "drivers" part, so it is refused here
        // along with unknown names. The empty case is tested first because it must not be
        // dereferenced.
        if (!known || *known == NpcType::Driver)
            throw SceneError{"scene.sellers.type '" + type + "' is not Seller1, Seller2 or Seller3"};
        out.sellers.push_back({std::move(type), placed(seller, "template", p + ".sellers")});
    }
    out.train = placed(member(s, "train", p), "template", p + ".train");
    out.cameraStart = vec2(member(member(s, "camera", p), "position", p + ".camera"), p + ".camera.position");

    const json& background = member(s, "background", p);
    out.background = text(member(background, "sprite", p + ".background"), p + ".background.sprite");
    out.backgroundPosition =
        vec2(member(background, "position", p + ".background"), p + ".background.position");
    out.backgroundSize = vec2(member(background, "size", p + ".background"), p + ".background.size");
    out.backgroundTile = vec2(member(background, "tile", p + ".background"), p + ".background.tile");
    // buildLevelTemplate divides the backdrop's size by the tile's, so zero would break its tile
    // counts.
    if (out.backgroundTile.x <= 0 || out.backgroundTile.y <= 0)
        throw SceneError{"scene.background.tile is not positive"};

    // Without this key the list stays empty and the builder makes no "Parallax" object.
    if (s.contains("parallax")) {
        const json& list = s["parallax"];
        if (!list.is_array()) throw SceneError{"scene.parallax is not a list"};
        for (const json& o : list) {
            const std::string q = p + ".parallax";
            out.parallax.push_back(
                {text(member(o, "sprite", q), q + ".sprite"), vec2(member(o, "size", q), q + ".size"),
                 vec3(member(o, "min", q), q + ".min"), vec3(member(o, "max", q), q + ".max")});
        }
    }
    return out;
}

// The backdrop is a far field under everything, drawn at the map art's density: its sprite is one
// seamless tile whose art reaches this many pixels beyond the tile on each side, with the content
// of the neighbouring tile, so tiles overlap instead of leaving a hairline where they meet.
constexpr int kBackdropBleedPixels = 4;

// Sets the position relative to the parent, with z at 0.
GameObject* child(Scene& scene, const char* name, GameObject* parent, Vec2 at) {
    GameObject* o = scene.create(name, parent);
    o->setLocalPosition({at.x, at.y, 0});
    return o;
}

// Replaces x and y but keeps the z the template chose. If the template cannot be instantiated, the
// place stays empty and the level is still built.
void placeFromTemplate(Engine& engine, const LevelScene::Placed& what, GameObject* parent) {
    GameObject* o = engine.templates().instantiate(engine.scene(), what.templateName, parent);
    if (o) o->setLocalPosition({what.position.x, what.position.y, o->localPosition().z});
}

}  // namespace

std::optional<LevelScene> LevelScene::parse(std::string_view mapJson, std::string* error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value to
    // be tested. The error pointer may be null, and its string is left alone on success.
    json doc = json::parse(mapJson, nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = "malformed json";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("scene")) {
        if (error) *error = "no scene part";
        return std::nullopt;
    }
    try {
        return parseScene(doc["scene"]);
    } catch (const SceneError& e) {
        if (error) *error = e.what;
        return std::nullopt;
    }
}

// Gives the first cell, in station order, that does not lie fully inside the area, or nothing when
// they all do. The cell's edges are tested, not its centre, and touching the border counts as
// inside: if cells were 2 wide in an area from -5 to 5, a centre at x = 4 would pass and one at
// 4.5 would not.
std::optional<Point> LevelScene::cellOutsideArea(const LevelMap& map) const {
    const float halfW = style::kCellWidth * 0.5f, halfH = style::kCellHeight * 0.5f;
    for (const LevelMap::Station& s : map.stations) {
        for (const vh::StationCell& c : s.cells) {
            const Vec3 at = CellPositionUtils::Point2Vector(c.pos());
            const bool inside = at.x - halfW >= areaCenter.x - areaSize.x * 0.5f &&
                                at.x + halfW <= areaCenter.x + areaSize.x * 0.5f &&
                                at.y - halfH >= areaCenter.y - areaSize.y * 0.5f &&
                                at.y + halfH <= areaCenter.y + areaSize.y * 0.5f;
            if (!inside) return c.pos();
        }
    }
    return std::nullopt;
}

// Builds directly into the engine's scene and returns the root, or null for an unknown station id.
// The level may be null, in which case the cells are built without being linked to any game
// records.
GameObject* buildLevelTemplate(Engine& engine, std::string_view levelId, const LevelMap& map,
                               const LevelScene& sceneData, LevelData* level, LevelTemplateOptions options) {
    Scene& scene = engine.scene();
    Global* global = Global::instance();
    // With no registry to be had, the cells get a null sprite and the level is built all the same.
    const Sprite* locked = global ? global->sprite(global->CellLockedSprite) : nullptr;

    GameObject* root = scene.create("Map_" + std::string(levelId));

    // Background and parallax first: drawn in their own layers, kept out of the way of lookups.
    GameObject* background = child(scene, "Background", root, sceneData.backgroundPosition);
    background->addComponent<WorldEnv>();
    {
        // Enough tiles to cover the backdrop's size, centred on it; the last ones may reach past it.
        const Vec2 tile = sceneData.backgroundTile;
        const int pixelsX = style::mapPixels(tile.x), pixelsY = style::mapPixels(tile.y);
        // Rasterised on a worker thread while the level's views are made and offline time is
        // replayed; the tiles take it at their first draw.
        const int artX = pixelsX + 2 * kBackdropBleedPixels, artY = pixelsY + 2 * kBackdropBleedPixels;
        // The quad grows by the same share as the art, so the pixel density stays the same. A tile
        // of 2 units and 64 pixels has art of 72 pixels and is drawn 2 * (1 + 8 / 64) = 2.25 units
        // wide, which is 32 pixels per unit in both cases. The spacing between tiles remains 2.
        const Vec2 drawn{tile.x * (1 + 2.0f * kBackdropBleedPixels / static_cast<float>(pixelsX)),
                         tile.y * (1 + 2.0f * kBackdropBleedPixels / static_cast<float>(pixelsY))};
        // Rounded up, so a backdrop 10 units wide with tiles of 4 gets 3 tiles spanning 12. At
        // least one tile is made even for a size of zero.
        const int across = std::max(1, static_cast<int>(std::ceil(sceneData.backgroundSize.x / tile.x)));
        const int down = std::max(1, static_cast<int>(std::ceil(sceneData.backgroundSize.y / tile.y)));
        for (int i = 0; i < across; ++i) {
            for (int j = 0; j < down; ++j) {
                // Centres the grid on the parent: three tiles of 4 units sit at -4, 0 and 4, and
                // two sit at -2 and 2. The division is done in float to keep the half step of even
                // counts.
                const Vec2 at{(static_cast<float>(i) - static_cast<float>(across - 1) / 2) * tile.x,
                              (static_cast<float>(j) - static_cast<float>(down - 1) / 2) * tile.y};
                auto* r = child(scene, "BackgroundTile", background, at)
                              ->addComponent<SpriteRenderer>(nullptr, drawn);
                r->setSpriteAhead(engine.sprites(), sceneData.background, artX, artY);
                r->setSortingLayer("background");
            }
        }
    }
    if (!sceneData.parallax.empty()) {
        GameObject* group = child(scene, "Parallax", root, {});
        auto* parallax = group->addComponent<MapParallax>();
        int order = 0;
        for (const LevelScene::Parallax& p : sceneData.parallax) {
            // Starts at the x and y of the range's maximum; the z values of min and max go just to
            // the ParallaxFieldObject below.
            GameObject* o = child(scene, "ParallaxObject", group, {p.max.x, p.max.y});
            auto* r = o->addComponent<SpriteRenderer>(nullptr, p.size);
            r->setSpriteAhead(engine.sprites(), p.sprite, style::mapPixels(p.size.x),
                              style::mapPixels(p.size.y));
            r->setSortingLayer("background");
            // Orders run 1, 2, 3 in the list's order, so a later entry has the higher one.
            r->setSortingOrder(++order);
            auto* po = o->addComponent<ParallaxFieldObject>();
            po->min = p.min;
            po->max = p.max;
            // Called once both limits are in place, so that init() can already read them.
            po->init();
            parallax->objects.push_back(po);
        }
    }

    // Cells before their station and stations before the map: each behaviour collects what is
    // below it when it is made.
    for (const LevelMap::Station& s : map.stations) {
        const std::optional<StationId> id = parseStationId(s.id);
        if (!id) {
            Log::error("level " + std::string(levelId) + ": unknown station id '" + s.id + "'");
            // Everything made so far hangs below the root, so destroying it leaves no half-built
            // level in the scene.
            scene.destroyNow(root);
            return nullptr;
        }
        GameObject* station = scene.create("Station_" + s.id, root);
        for (const vh::StationCell& c : s.cells) {
            GameObject* cellObject = scene.create("Cell_" + c.pos().ToString(), station);
            // Sets a world position, unlike child(). It uses the same conversion as
            // cellOutsideArea(), so that check speaks about the places where cells really end up.
            cellObject->setPosition(CellPositionUtils::Point2Vector(c.pos()));
            auto* renderer =
                cellObject->addComponent<SpriteRenderer>(locked, Vec2{style::kCellWidth, style::kCellHeight});
            renderer->setSortingLayer("ground");
            renderer->setSortingOrder(kCellSortingOrder);
            auto* cell = cellObject->addComponent<StationCell>();
            cell->x = c.x;
            cell->y = c.y;
            cell->type = c.type;
            // Has to follow the assignment of type above, which the tint is based on.
            if (options.tintCellsByType) cell->tintByType();
            if (level) {
                // Ties the game's record of this cell to the view just made; a cell for which
                // getCell() gives no record stays unlinked.
                if (MapCell* record = level->getCell(c.pos(), true)) record->stationCell = linkTo(cell);
            }
        }
        station->addComponent<Station>(*id);
    }

    GameObject* target = child(scene, "target", root, sceneData.targetPosition);
    auto* edge = target->addComponent<EdgeCollider>(sceneData.targetPoints);
    GameObject* drivers = child(scene, "Drivers", root, sceneData.driversPosition);
    placeFromTemplate(engine, sceneData.driver, drivers);
    for (const LevelScene::Seller& seller : sceneData.sellers) {
        // Done here instead of through placeFromTemplate() because a seller also needs its name
        // and type set. A seller whose template cannot be instantiated is skipped, and the others
        // are still placed.
        GameObject* o = engine.templates().instantiate(scene, seller.placed.templateName, root);
        if (!o) continue;
        o->setName(seller.type);
        // An object without an Npc component is still named and placed. Scenes from
        // LevelScene::parse hold just the three seller types, so the Seller1 fallback matters for
        // scene data put together in code.
        if (Npc* npc = o->getComponent<Npc>())
            npc->setType(parseNpcType(seller.type).value_or(NpcType::Seller1));
        o->setLocalPosition({seller.placed.position.x, seller.placed.position.y, o->localPosition().z});
    }
    placeFromTemplate(engine, sceneData.train, root);
    child(scene, "CameraStart", root, sceneData.cameraStart);

    // The root keeps the default layer: the map's taps go to the camera control's copy of this
    // area, which the map window puts on "map", and a second collider there would cover it.
    root->addComponent<BoxCollider>(sceneData.areaSize, sceneData.areaCenter);
    auto* mapBehaviour = root->addComponent<Map>();
    mapBehaviour->target = edge;
    mapBehaviour->Drivers = drivers;
    return root;
}

GameObject* buildLevelTemplate(Engine& engine, std::string_view levelId, LevelData* level,
                               LevelTemplateOptions options) {
    const std::string resource = "Maps/" + std::string(levelId);
    // Logs the reason with the level's id and returns null, so a failing step can leave in one
    // statement.
    const auto fail = [&](const std::string& why) -> GameObject* {
        Log::error("level " + std::string(levelId) + ": " + why);
        return nullptr;
    };
    // The id has to be a single name directly under "Maps/", so "a/b" is refused even if the
    // combined resource name would be valid.
    if (levelId.find('/') != std::string_view::npos || !Resources::isValidName(resource))
        return fail("bad level id");
    const std::optional<std::string> textOfMap = platform().resources().readText(resource);
    if (!textOfMap) return fail(resource + " not found");
    std::string why;
    const std::optional<LevelMap> map = LevelMap::parse(*textOfMap, &why);
    if (!map) return fail(why);
    // Reads the same text a second time, looking just at its "scene" part, so a map with valid
    // stations but no scene still fails here with "no scene part".
    const std::optional<LevelScene> sceneData = LevelScene::parse(*textOfMap, &why);
    if (!sceneData) return fail(why);
    return buildLevelTemplate(engine, levelId, *map, *sceneData, level, options);
}

}  // namespace vh::presentation
