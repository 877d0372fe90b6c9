#pragma once
// The behaviour on a building's scene object ("building_<id>"): it ties the object to the
// building's entity, makes the view of the building's kind and visual level below itself, shows
// at most one status icon over the building and passes the model's changes on to the view.
//
// The object carries a sort group, so the building's parts (view, badge, connectors, icon) keep
// together in the draw order.
#include <string>

#include "data/records.h"
#include "engine/animator.h"
#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "model/game_entity.h"
#include "model/listeners.h"
#include "presentation/building_view.h"
#include "presentation/pools.h"

namespace vh {
class GBuilding;
namespace ecs {
class SceneLinks;
}
}  // namespace vh

namespace vh::presentation {

// The status icon over a building.
enum class BuildingState { Ok = 0, Zzz = 1, OutOfFuel = 2, Sparks = 3, Lightning = 4, Exclamation = 5 };

class BuildingViewProxy : public Component,
                          public IShipListener,
                          public IFactoryListener,
                          public IOutOfFuelListener {
  public:
    // Set by whoever makes the proxy, before init: the level's links between scene objects and
    // entities (none: the object is not linked), and the pool of neighbour level effects that
    // the view plays from.
    ecs::SceneLinks* sceneLinks = nullptr;
    PoolMono<NeibLevelChanged>* poolNeibLevel = nullptr;

    // Places the object at the building, links it, listens to the entity and makes the view.
    virtual void init(const GBuilding& data, GameEntity& entity);

    void OnShip(GameEntity& entity, const EngNotation& effectiveProduction) override;
    void OnFactory(GameEntity& entity, const EngNotation& notClampedProduction,
                   const EngNotation& protoProduction, const EngNotation& production) override;
    void OnOutOfFuel(GameEntity& entity) override;

    // The status rules. Ships and converters keep their icon while the simulation catches up.
    void updateShip();
    void updateOreConverter();
    void updateWarehouse();
    // An energy bank's overflow changed.
    void updateOverflow();
    void setState(BuildingState state);
    // After an offline catch-up: the rules once more, then the view's and the kind's own steps.
    void postResume();
    void visualLevelChanged(int level);
    void updateNeighboursView();
    void tryToRequestRefill(Vec3 position);
    // Stops listening, unlinks and destroys the object with everything below it.
    void destroy();

    const GBuilding* Data() const { return _data; }
    GameEntity* Entity() const { return _entity.get(); }
    BuildingView* view() const { return _view.get(); }
    BuildingState state() const { return _state; }
    const std::string& viewPrefab() const { return _viewPrefab; }
    int visualUpgradeLevel() const { return _visualUpgradeLevel; }
    // The icon objects made so far (none before their first showing).
    GameObject* iconOf(BuildingState state) const;

    // The unique building reported again with its record; the proxies of other kinds keep theirs.
    virtual void updateData(const GBuilding& /*data*/) {}

    // Hooks of the proxies of some kinds.
    virtual void xinit() {}
    virtual void xvisualLevelChanged() {}
    virtual void xpostResume() {}

  protected:
    Handle<BuildingView> _view;
    const GBuilding* _data = nullptr;
    GameEntityRef _entity;
    BuildingState _state = BuildingState::Ok;
    Handle<Animator> animatorZzz;
    Handle<ClipController> stateOutOfFuel;
    ObjectHandle stateSparks, stateLightning, stateExclamation;
    std::string _viewPrefab;
    int _visualUpgradeLevel = 0;

  private:
    GameObject* makeView(const GBuilding& data, GameEntity& entity);
    // The icon of a state, made from its template on first use.
    GameObject* icon(BuildingState state);
    ObjectHandle iconZzz_, iconOutOfFuel_;
};

// The proxy on the object of the entity's GameObjectLink; none without a link or proxy. Unless
// couldBeNull, none also logs a warning naming the entity.
BuildingViewProxy* getBuildingViewProxy(GameEntity& entity, bool couldBeNull);

class Global;
// The template every building of a kind is drawn with, in place of the catalogue's; null for
// the kinds drawn with their catalogue templates.
const std::string* fixedTemplate(const Global& g, BuildingType type);

}  // namespace vh::presentation
