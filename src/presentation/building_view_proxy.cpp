/*
 * Binds a scene object to a building's entity and turns model changes into a view and a status
 * icon. init fills in the entity, level and template name, registers the listeners, runs the
 * status rules and then makes the view; the other methods rely on that state and return early or
 * skip the view when it is missing. Model callbacks and postResume lead to the update rules, which
 * read the entity afresh and end in setState, the one place where icons are switched. destroy
 * undoes the registrations and clears the entity, so later rule calls do nothing.
 */
#include "presentation/building_view_proxy.h"

#include <cmath>

#include "data/building_catalogue.h"
#include "data/design_data.h"
#include "data/records.h"
#include "ecs/scene_link.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/sorting.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/global.h"
#include "presentation/refiller_building_view.h"
#include "presentation/view_services.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

namespace {

// A big number that a ratio may be divided by: dividing by zero (or by a broken value) would run
// the normaliser to its limit and report an error for every event.
bool usableDenominator(const EngNotation& v) {
    return !v.isZero() && std::isfinite(v.m);
}

}  // namespace

// The result points into g, so it is valid only as long as g is. Null leaves the catalogue's
// template in force in init.
const std::string* fixedTemplate(const Global& g, BuildingType type) {
    switch (type) {
        case BuildingType::Ship:
            return &g.robotPlatformPrefab;
        case BuildingType::Research:
            return &g.researchPrefab;
        case BuildingType::Energy:
            return &g.minerBuildingPrefab;
        case BuildingType::Battery:
            return &g.batterbyBuildingPrefab;
        case BuildingType::OreConverter:
            return &g.factoryBuildingPrefab;
        default:
            return nullptr;
    }
}

void BuildingViewProxy::init(const GBuilding& data, GameEntity& entity) {
    // Only the address is kept, so the record must outlive the proxy or its destroy call.
    _data = &data;
    _entity = &entity;
    GameObject& self = gameObject();
    if (!self.getComponent<SortGroup>()) self.addComponent<SortGroup>();
    if (entity.hasPosition())
        self.setPosition(CellPositionUtils::Point2Vector(entity.position().value, 0, 0));

    // The visual level is read from the prototype entity of the record, not from this building's
    // entity; without one it counts as 0, which also selects the catalogue template below.
    GameEntity* proto = EntityService::protoOf(&data);
    _visualUpgradeLevel = proto && proto->hasVisualUpgrade() ? proto->visualUpgrade().level : 0;

    _viewPrefab.clear();
    if (data.assetsNew) {
        if (auto prefab = data.assetsNew->getPrefab(_visualUpgradeLevel)) _viewPrefab = *prefab;
    }
    // This runs after the catalogue lookup so that a fixed template overwrites the catalogue's. If
    // neither gives a name, _viewPrefab stays empty and the proxy works without a view.
    if (Global* g = Global::instance()) {
        if (const std::string* fixed = fixedTemplate(*g, data.type)) _viewPrefab = *fixed;
    }

    if (sceneLinks) sceneLinks->Link(&self, entity);
    entity.AddShipListener(this);
    entity.AddFactoryListener(this);
    entity.AddOutOfFuelListener(this);

    // The first icon is chosen before the view exists. _state starts as Ok, so a building without
    // trouble makes no icon object here.
    updateShip();
    updateOreConverter();

    if (!_viewPrefab.empty()) makeView(data, entity);
    // The hooks come last so that a kind's proxy finds the view, if one could be made, already
    // initialised.
    xinit();
    xvisualLevelChanged();
}

GameObject* BuildingViewProxy::makeView(const GBuilding& data, GameEntity& entity) {
    ViewServices* services = ViewServices::current();
    if (!services) return nullptr;
    GameObject& self = gameObject();
    GameObject* object =
        services->engine().templates().instantiateAt(self.scene(), _viewPrefab, self.position(), &self);
    if (!object) return nullptr;
    BuildingView* view = object->getComponent<BuildingView>();
    if (!view) {
        // The instance is already in the scene at this point, so it is destroyed again rather than
        // left below the building without anything to drive it.
        Log::errorF("template {0} has no building view", _viewPrefab);
        self.scene().destroy(object);
        return nullptr;
    }
    object->setLocalRotation(0);
    object->setLayer("building");
    _view = view;
    // The pool has to be handed over before the view's init, which expects it to be set.
    view->poolNeibLevel = poolNeibLevel;
    view->init(data, entity);
    // A view starts at visual level 0. With a level of 2, for example, the view is given 2 and
    // then xupgraded shows it; with level 0 the numbers agree and the hook is not called.
    if (_visualUpgradeLevel != view->visualLevel()) {
        view->setVisualLevel(_visualUpgradeLevel);
        view->xupgraded();
    }
    return object;
}

// The reported production is ignored: updateShip reads it from the entity, which must therefore
// hold the new value when this is called.
void BuildingViewProxy::OnShip(GameEntity& /*entity*/, const EngNotation& /*effectiveProduction*/) {
    updateShip();
}

void BuildingViewProxy::OnFactory(GameEntity& /*entity*/, const EngNotation& /*notClampedProduction*/,
                                  const EngNotation& /*protoProduction*/, const EngNotation& /*production*/) {
    updateOreConverter();
}

void BuildingViewProxy::OnOutOfFuel(GameEntity& /*entity*/) {
    updateShip();
}

void BuildingViewProxy::updateShip() {
    GameEntity* e = _entity.get();
    if (MapLogic::instanceResuming() || !e || !e->hasShip() || !_data) return;
    // Being out of fuel is tested first, so it outranks a fuel component that is merely not
    // working; profitability is judged only when neither holds.
    if (e->isOutOfFuel()) {
        setState(BuildingState::OutOfFuel);
    } else if (e->hasFuel() && !e->fuel().working) {
        setState(BuildingState::Zzz);
    } else {
        GameEntity* proto = EntityService::protoOf(_data);
        // Without a prototype the lifetime is 0, so the earnings are 0 and a building with a
        // positive cost gets the exclamation icon. With a cost of 1000 the limit is 1050: 0.5 per
        // second over 2000 s gives 1000 and shows the icon, 0.6 gives 1200 and does not.
        const double lifetime = proto ? proto->buildingProto().lifetimeSeconds : 0.0;
        // Whether the ship earns back its price with a 5 % margin over its lifetime.
        const bool earns = e->ship().effectiveProduction * lifetime >= _data->cost * 1.05;
        setState(earns ? BuildingState::Ok : BuildingState::Exclamation);
    }
}

void BuildingViewProxy::updateOreConverter() {
    GameEntity* e = _entity.get();
    if (MapLogic::instanceResuming() || !e || !e->hasFactory()) return;
    const FactoryComponent& f = e->factory();
    // Ok is set rather than the old state kept, so an icon from earlier values disappears when no
    // ratio can be formed.
    if (!usableDenominator(f.protoProductionPerSecond) || !std::isfinite(f.notClampedProductionPerSecond.m)) {
        setState(BuildingState::Ok);
        return;
    }
    const EngNotation r = f.notClampedProductionPerSecond / f.protoProductionPerSecond;
    // With a prototype production of 10 per second, 6 gives 0.6 and Zzz, 13 gives 1.3 and Sparks.
    // Exactly 0.75 and 1.25 still count as Ok.
    if (r < 0.75) {
        setState(BuildingState::Zzz);
    } else if (r > 1.25) {
        setState(BuildingState::Sparks);
    } else {
        setState(BuildingState::Ok);
    }
}

// Unlike the ship and converter rules, this one also runs while the simulation catches up. The
// state depends on the overflow of the whole entity service, so all warehouses agree.
void BuildingViewProxy::updateWarehouse() {
    GameEntity* e = _entity.get();
    if (!e || !e->hasBuildingType() || e->buildingType().type != GGlobal::warehouseBuildingType) return;
    const bool overflow = EntityService::instance != nullptr && EntityService::instance->isEnergyOverflow();
    setState(overflow ? BuildingState::Sparks : BuildingState::Ok);
}

void BuildingViewProxy::updateOverflow() {
    updateWarehouse();
    updateShip();
}

GameObject* BuildingViewProxy::iconOf(BuildingState state) const {
    switch (state) {
        case BuildingState::Zzz:
            return iconZzz_.get();
        case BuildingState::OutOfFuel:
            return iconOutOfFuel_.get();
        case BuildingState::Sparks:
            return stateSparks.get();
        case BuildingState::Lightning:
            return stateLightning.get();
        case BuildingState::Exclamation:
            return stateExclamation.get();
        case BuildingState::Ok:
            break;
    }
    return nullptr;
}

// Finds the icon made earlier or instantiates it below this object and stores it in the slot that
// iconOf reads, so each state has at most one icon object. Null means that the state has no icon
// or that it could not be made.
GameObject* BuildingViewProxy::icon(BuildingState state) {
    if (GameObject* made = iconOf(state)) return made;
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    if (!g || !services) return nullptr;
    const std::string* prefab = nullptr;
    ObjectHandle* slot = nullptr;
    switch (state) {
        case BuildingState::Zzz:
            prefab = &g->buildingStatusZzzPrefab;
            slot = &iconZzz_;
            break;
        case BuildingState::OutOfFuel:
            prefab = &g->NoFuelPrefab;
            slot = &iconOutOfFuel_;
            break;
        case BuildingState::Sparks:
            prefab = &g->buildingStatusSparksPrefab;
            slot = &stateSparks;
            break;
        case BuildingState::Exclamation:
            prefab = &g->buildingStatusExclPrefab;
            slot = &stateExclamation;
            break;
        case BuildingState::Lightning:  // no rule shows it
        case BuildingState::Ok:
            return nullptr;
    }
    GameObject* object =
        services->engine().templates().instantiate(gameObject().scene(), *prefab, &gameObject());
    if (!object) return nullptr;
    *slot = object;
    // Icons pulse every frame; off the map camera's view they need not.
    if (auto* animator = object->getComponent<Animator>()) cullOffMapView(*animator);
    if (state == BuildingState::Zzz) animatorZzz = object->getComponent<Animator>();
    if (state == BuildingState::OutOfFuel) stateOutOfFuel = object->getComponent<ClipController>();
    return object;
}

void BuildingViewProxy::setState(BuildingState state) {
    // An unchanged state leaves the running icon alone; otherwise each model event would give its
    // animation a new random offset.
    if (state == _state) return;
    _state = state;
    // Icons are hidden, not destroyed, so a returning state reuses its object. Hiding all of them
    // first keeps two from showing together, and Ok needs no more than this.
    for (GameObject* made : {iconZzz_.get(), iconOutOfFuel_.get(), stateSparks.get(), stateLightning.get(),
                             stateExclamation.get()}) {
        if (made) made->setActive(false);
    }
    GameObject* shown = icon(state);
    if (!shown) return;
    shown->setActive(true);
    // Icons of different buildings must not pulse in step.
    if (auto* animator = shown->getComponent<Animator>())
        animator->setFloat("offset", static_cast<float>(platform().random().value01()));
}

void BuildingViewProxy::postResume() {
    updateShip();
    updateOreConverter();
    updateWarehouse();
    if (BuildingView* view = _view.get()) view->xpostResume();
    xpostResume();
}

void BuildingViewProxy::visualLevelChanged(int level) {
    // A repeated level is dropped, so neither the hook nor the view's upgrade runs twice for it.
    // The new level is stored before the hook, which can read it.
    if (level == _visualUpgradeLevel) return;
    _visualUpgradeLevel = level;
    xvisualLevelChanged();
    if (BuildingView* view = _view.get()) view->upgraded(level);
}

void BuildingViewProxy::updateNeighboursView() {
    GameEntity* e = _entity.get();
    BuildingView* view = _view.get();
    if (e && view && e->hasBuildingNeighbour() && !e->isRemoved()) view->updateNeibLevel(true);
}

void BuildingViewProxy::tryToRequestRefill(Vec3 position) {
    // Only the refiller station's view sends drones; other views let the request pass.
    if (auto* refiller = dynamic_cast<RefillerBuildingView*>(_view.get())) refiller->RequestRefill(position);
}

void BuildingViewProxy::destroy() {
    // The view goes first, while the proxy still holds its entity and record.
    if (BuildingView* view = _view.get()) view->destroy();
    GameObject& self = gameObject();
    if (GameEntity* e = _entity.get()) {
        // Every listener this proxy registered goes, so none is left pointing at a freed proxy.
        if (e->hasShipListener()) e->RemoveShipListener(this, true);
        if (e->hasFactoryListener()) e->RemoveFactoryListener(this, true);
        if (e->hasOutOfFuelListener()) e->RemoveOutOfFuelListener(this, true);
        // The link holds a plain pointer to this object, which is freed at the end of the frame.
        if (e->hasGameObjectLink() && e->gameObjectLink().go == &self) e->RemoveGameObjectLink();
    }
    if (sceneLinks && sceneLinks->Find(&self)) sceneLinks->Unlink(&self);
    _data = nullptr;
    _entity = nullptr;
    self.scene().destroy(&self);
}

BuildingViewProxy* getBuildingViewProxy(GameEntity& entity, bool couldBeNull) {
    BuildingViewProxy* proxy = nullptr;
    if (entity.hasGameObjectLink()) {
        // A destroyed object lives on until the end of the frame, so one already marked counts as
        // having no proxy.
        if (GameObject* object = entity.gameObjectLink().go; object && !object->destroying())
            proxy = object->getComponent<BuildingViewProxy>();
    }
    if (!proxy && !couldBeNull) Log::warning("getBuildingViewProxy null " + entity.ToString());
    return proxy;
}

}  // namespace vh::presentation
