/*
 * Drives the look of a building on the map from its model data and its entity's neighbour
 * component. init stores both, finds the body clip and then runs the look, neighbour and hook
 * steps that read them. Later, upgraded changes the clip's sequence, while updateNeibLevel
 * compares the neighbour state with the last one shown and refreshes connectors, badge and effect.
 * destroy drops both references, after which the methods that test them do nothing.
 */
#include "presentation/building_view.h"

#include <algorithm>

#include "data/building_catalogue.h"
#include "data/records.h"
#include "engine/animator.h"
#include "engine/clip.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/art_names.h"
#include "presentation/clip_ext.h"
#include "presentation/global.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"

namespace vh::presentation {

bool levelRunning() {
    return MapLogic::instance != nullptr && MapLogic::instance->hasContexts();
}

namespace {

// Types other than research and battery, Energy among them, share the miner glows.
const std::vector<SpriteAsset>& glowsFor(const Global& g, BuildingType type) {
    switch (type) {
        case BuildingType::Research:
            return g.researchGlowSprites;
        case BuildingType::Battery:
            return g.batteryGlowSprites;
        default:
            return g.minerGlowSprites;
    }
}

void setSprite(SpriteRenderer* renderer, const Global& g, const SpriteAsset* asset) {
    if (renderer && asset) renderer->setSprite(g.sprite(*asset));
}

}  // namespace

// Without view services only the culling flag is set and no visibility test is installed. The test
// holds the camera by plain pointer, so the camera must outlive it; the object is held by handle
// and counts as invisible once gone.
void cullOffMapView(Animator& animator) {
    animator.setCullOffScreen(true);
    ViewServices* services = ViewServices::current();
    if (!services) return;
    const Camera* camera = &services->engine().mapCamera();
    Handle<GameObject> object = &animator.gameObject();
    animator.setVisibility([camera, object] {
        const GameObject* o = object.get();
        if (!o) return false;
        const Vec3 p = o->position();
        // A building's art, its badge and its icon reach about a unit and a half around its anchor.
        return camera->visibleRect().overlaps({p.x - 1.5f, p.y - 1.5f, p.x + 1.5f, p.y + 2});
    });
}

void NeibLevelChanged::setUp(bool up) {
    if (Controller) Controller->play(up ? "fx_level_up" : "fx_level_down");
}

// Builds the clip sequence name from type, tier and visual level. An empty result means the type
// has no sequence here, and xupgraded then leaves the clip as it is.
std::string BuildingView::lookSequence(const GBuilding& data, int visualLevel) {
    switch (data.type) {
        case BuildingType::Energy:
            return "miner_bac_" + NewBuildingData::visualLevel2String01(visualLevel, 6);
        case BuildingType::Research:
            return "building_research_0" + std::to_string(data.tier) + "_up_" +
                   NewBuildingData::visualLevel2String01(visualLevel, 5);
        case BuildingType::Battery:
            // Each tier has two looks: tier 2 gives number 3 below visual level 300 and number 4
            // from 300 on.
            return "ore_warehouse_up" + twoDigits(visualLevel < 300 ? 2 * data.tier - 1 : 2 * data.tier);
        case BuildingType::OreConverter:
            return Global::formatTierUpgradeName("ore_station_{t}", data.tier, 0);
        default:
            return {};
    }
}

// The order matters: entity, data and mainClip must be set before the calls at the end, which read
// them. The neighbour update passes false so that a view being set up plays no level effect.
void BuildingView::init(const GBuilding& data, GameEntity& entity) {
    _entity = &entity;
    _data = &data;
    GameObject& self = gameObject();
    Global* g = Global::instance();

    // The tap and blocking shape, unless the template brings its own.
    if (!self.getComponent<PolygonCollider>() && g) {
        GameObject* outline = (data.sizeX == 1 ? g->collider1 : g->collider2).get();
        const auto* shape = outline ? outline->getComponent<PolygonCollider>() : nullptr;
        if (shape) self.addComponent<PolygonCollider>(shape->points());
    }
    // A building two or more cells wide is shifted half a unit right of its parent's origin; a
    // narrower one sits on it.
    self.setLocalPosition(data.size.x >= 2 ? Vec3{0.5f, 0, 0} : Vec3{});

    if (auto* animator = self.getComponent<Animator>()) cullOffMapView(*animator);
    mainClip = self.getComponentInChildren<ClipController>();

    showTier();
    updateNeibLevel(false);
    xinit();
    xupgraded();
}

void BuildingView::showTier() {
    if (!_data || _data->type != BuildingType::Energy) return;
    if (ClipController* clip = mainClip.get())
        clip->setPartSprite("accent", art::kMinerAccents.name(_data->tier));
}

void BuildingView::xupgraded() {
    ClipController* clip = mainClip.get();
    if (!clip || !_data) return;
    const std::string sequence = lookSequence(*_data, _visualLevel);
    if (sequence.empty()) return;
    clip->setLoopMode(LoopMode::Loop);
    clip->play(sequence);
}

void BuildingView::updateNeibLevel(bool anim) {
    GameEntity* e = _entity.get();
    if (!e || !e->hasBuildingNeighbour()) return;
    const BuildingNeighbourComponent& neighbours = e->buildingNeighbour();
    // The same count may come from other sides: a neighbour gone on the left, a new one on the
    // right. The connectors follow the sides; the effect plays only for a changed count.
    const bool countChanged = neighbours.count != _neibLevel;
    if (!countChanged && neighbours.left == _neibLeft && neighbours.bottom == _neibDown) return;
    // Must run before _neibLevel is overwritten, as the direction comes from old against new: 1 to
    // 3 plays up, 3 to 1 plays down.
    if (anim && countChanged) placeNeibLevelEffect(_neibLevel < neighbours.count);
    _neibLevel = neighbours.count;
    _neibLeft = neighbours.left;
    _neibDown = neighbours.bottom;

    if (SpriteRenderer* left = NeibLeftSprite.get()) left->gameObject().setActive(neighbours.left);
    if (SpriteRenderer* down = NeibDownSprite.get()) down->gameObject().setActive(neighbours.bottom);

    Global* g = Global::instance();
    if (!g || !_data) return;
    // The badge is made on the first change that gets here and then kept; if none could be made,
    // the next change tries again.
    if (!NeibStarLevel) {
        if (ViewServices* services = ViewServices::current()) {
            GameObject* badge = services->engine().templates().instantiate(
                gameObject().scene(), g->neibStarLevelPrefab, &gameObject());
            NeibStarLevel = badge ? badge->getComponent<presentation::NeibStarLevel>() : nullptr;
        }
    }
    if (presentation::NeibStarLevel* badge = NeibStarLevel.get()) {
        badge->gameObject().setActive(_neibLevel > 0);
        // Level 1 uses entry 0, so level 0 must not reach the lookup; its badge is just hidden.
        if (_neibLevel > 0) {
            setSprite(badge->StarsSpriteRenderer.get(), *g,
                      clampedEntry(g->neibStarsSprites, _neibLevel - 1));
            setSprite(badge->GlowSpriteRenderer.get(), *g,
                      clampedEntry(glowsFor(*g, _data->type), _neibLevel - 1));
        }
    }
    xchangeNeibLevel();
}

void BuildingView::placeNeibLevelEffect(bool up) {
    PoolMono<NeibLevelChanged>* pool = poolNeibLevel;
    if (!pool) return;
    NeibLevelChanged* fx = pool->GetActive();
    if (!fx) return;
    fx->gameObject().setPosition(gameObject().position());
    fx->setUp(up);
    // With no clip there is no duration to wait for, so the effect returns to the pool at once.
    if (!fx->Controller) {
        pool->Put(fx);
        return;
    }
    // The effect may be destroyed before the clip's time is up; the handle is then null and
    // nothing is put back. The pool is a plain pointer and must outlive the callback.
    Handle<NeibLevelChanged> back = fx;
    ClipExt::whenDoneByDuration(*fx->Controller, [pool, back] {
        if (NeibLevelChanged* item = back.get()) pool->Put(item);
    });
}

// A new entity skips the wait once, since its flag is cleared here; later calls wait 10 seconds
// plus up to 90 more, for example 55 for a random value of 0.5.
Routine BuildingView::coroInitialWait() {
    GameEntity* e = _entity.get();
    if (!e) co_return;
    if (e->isNew()) {
        e->isNew(false);
        co_return;
    }
    co_await waitSeconds(10.0 + 90.0 * platform().random().value01());
}

void BuildingView::upgraded(int level) {
    // An unchanged level returns early, so the running clip is not started again.
    if (level == _visualLevel) return;
    _visualLevel = level;
    xupgraded();
}

void BuildingView::destroy() {
    // The hook runs first, while the entity and data can still be read.
    xdestroy();
    _entity = nullptr;
    _data = nullptr;
}

void BuildingView::postResume() {
    xpostResume();
}

}  // namespace vh::presentation
