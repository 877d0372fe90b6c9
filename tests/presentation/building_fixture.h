#pragma once
// A headless level whose buildings get their views at once, as the map does while it catches up:
// a listener on a carrier entity makes "building_<id>" with a proxy for every building the model
// reports, links it and keeps the GameObjectLink. Views come from the presentation's templates on
// a headless (or offscreen) engine; the neighbour level effects come from a pool of this fixture.
#include <memory>
#include <string>

#include "ecs/scene_link.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "model/listeners.h"
#include "presentation/building_view.h"
#include "presentation/building_view_proxy.h"
#include "presentation/global.h"
#include "support/level_harness.h"
#include "view_fixture.h"

namespace vh::presentation::test {

class BuildingLevel : public IAnyBuildingListener {
  public:
    explicit BuildingLevel(vh::test::LevelHarness::Options options = {16, 16, 0, 1e15},
                           BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : level(options), views(kind, width, height) {
        carrier = &level.contexts.game().CreateEntity();
        carrier->AddAnyBuildingListener(this);
    }
    ~BuildingLevel() override {
        links.UnlinkAll();
        if (carrier->isEnabled()) carrier->RemoveAnyBuildingListener(this, true);
    }
    BuildingLevel(const BuildingLevel&) = delete;
    BuildingLevel& operator=(const BuildingLevel&) = delete;

    void OnAnyBuilding(GameEntity& entity, const GBuilding* data) override {
        if (!data || entity.hasGameObjectLink()) return;
        GameObject* object = views.scene.create("building_" + data->id);
        auto* proxy = object->addComponent<BuildingViewProxy>();
        proxy->sceneLinks = &links;
        proxy->poolNeibLevel = &poolNeibLevel;
        proxy->init(*data, entity);
        entity.AddGameObjectLink(object);
    }

    // The building of a row through the build command, paid from the level's money.
    BuildingViewProxy* build(const std::string& id, Point at) {
        level.logic.PlayerBuild(GBuilding::get(id), at);
        GameEntity* e = level.logic.GetBuildingEntityAt(at);
        return e ? getBuildingViewProxy(*e, false) : nullptr;
    }
    // The building through the entity service, for rows the player could not buy yet; its view
    // comes with the next step's events.
    BuildingViewProxy* place(const std::string& id, Point at) {
        GameEntity* e = level.build(id, at);
        level.step();
        return e ? getBuildingViewProxy(*e, false) : nullptr;
    }

    vh::test::LevelHarness level;
    Views views;
    ecs::SceneLinks links;
    // Made items are counted and the last one kept, so a test sees which effects were shown.
    int effectsMade = 0;
    Handle<NeibLevelChanged> lastEffect;
    PoolMono<NeibLevelChanged> poolNeibLevel{[this]() -> NeibLevelChanged* {
        ++effectsMade;
        GameObject* o =
            views.engine.templates().instantiate(views.scene, Global::instance()->neibLevelChangedPrefab);
        lastEffect = o ? o->getComponent<NeibLevelChanged>() : nullptr;
        return lastEffect.get();
    }};
    GameEntity* carrier = nullptr;
};

}  // namespace vh::presentation::test
