/*
 * Adds the moving parts that a few building kinds have on top of the common view: a miner under
 * its building, a stock label and bobbing marker on the converter, and walkers for the engineers'
 * station. The views find or create their parts in xinit. The converter's proxy then reads the
 * stock on each update and sets the marker's speed and visibility, while the view writes the label
 * in its own late update. The station's proxy keeps a list of workers, tops it up at the start and
 * on upgrades, and removes the workers and its listener when it goes.
 */
#include "presentation/small_building_views.h"

#include <algorithm>
#include <cmath>

#include "data/building_catalogue.h"
#include "data/records.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/map_view.h"
#include "presentation/view_services.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "values/utils.h"

namespace vh::presentation {

namespace {

// Returns null without view services, with an empty prefab name or when no object comes out of the
// template. An object that lacks the wanted component is destroyed again, so a failed call leaves
// nothing behind in the scene.
template <typename T>
T* makeUnit(const std::string& prefab, GameObject* parent, const char* kind) {
    ViewServices* services = ViewServices::current();
    if (!services || prefab.empty()) return nullptr;
    Engine& engine = services->engine();
    GameObject* o = engine.templates().instantiate(engine.scene(), prefab, parent);
    if (!o) return nullptr;
    T* unit = o->getComponent<T>();
    if (!unit) {
        Log::errorF("template {0} has no {1}", prefab, kind);
        engine.scene().destroy(o);
    }
    return unit;
}

}  // namespace

// --- miner, research, battery

void MinerBuildingView::xinit() {
    Global* g = Global::instance();
    GameEntity* e = _entity.get();
    if (!g || !e || !_data) return;
    // Under the view, where the template placed it.
    MinerUnit* miner = makeUnit<MinerUnit>(g->minerUnitPrefab, &gameObject(), "miner unit");
    // The handle is set even when no unit was made, which is why xupgraded tests it before use.
    unit = miner;
    if (miner) miner->init(*e, _visualLevel, _data->tier);
}

void MinerBuildingView::xupgraded() {
    if (MinerUnit* miner = unit.get()) miner->upgrade(_visualLevel);
    BuildingView::xupgraded();
}

void ResearchBuildingView::xupgraded() {
    BuildingView::xupgraded();
}

void BatteryBuildingView::xupgraded() {
    BuildingView::xupgraded();
}

// --- converter

void FactoryBuildingView::xinit() {
    GameObject& self = gameObject();
    if (!FullEnergy) FullEnergy = self.findDeep("FullEnergy");
    if (GameObject* full = FullEnergy.get()) {
        if (!FullEnergyAnimator) FullEnergyAnimator = full->getComponent<Animator>();
        if (ViewServices* services = ViewServices::current()) {
            Tweens& tweens = services->tweens();
            // The height the template gave the marker is the bottom of the bob: from 0.2, say, it
            // rises to 0.5 in 0.7 seconds and sinks back in another 0.7, so one round takes 1.4
            // seconds.
            const float y = full->localPosition().y;
            auto bob = tweens.sequence();
            bob.append(tweens.localMoveY(full, kBobTop, kBobSeconds).ease(Ease::Linear));
            bob.append(tweens.localMoveY(full, y, kBobSeconds).ease(Ease::Linear));
            bob.loops(-1);
            bob_ = bob;
        }
    }
    if (!TextCollected) {
        if (GameObject* text = self.findDeep("TextCollected")) TextCollected = text->getComponent<Label>();
    }
    // The converter's own clip; the base would play the same.
    BuildingView::xupgraded();
}

void FactoryBuildingView::xdestroy() {
    // The bob repeats with no end of its own and moves the marker object, so it has to be killed
    // together with the view.
    if (ViewServices* services = ViewServices::current(); services && bob_) services->tweens().kill(bob_);
    bob_ = {};
}

void FactoryBuildingView::onLateUpdate(float /*dt*/) {
    GameEntity* e = _entity.get();
    if (!e || !e->hasCollectedBuildingEnergy()) return;
    const EngNotation& collected = e->collectedBuildingEnergy().collected;
    // The hasShown_ flag forces the first formatting, as a first stock equal to the default value
    // would otherwise leave the text empty.
    if (!hasShown_ || collected.m != shownCollected_.m || collected.o != shownCollected_.o) {
        hasShown_ = true;
        shownCollected_ = collected;
        collectedText_ = Utils::createTMPSprite(art::textSprite("crystals")) + collected.ToString();
    }
    // The label lays itself out again only when its text changes.
    if (Label* label = TextCollected.get()) label->setText(collectedText_);
}

void FactoryBuildingViewProxy::xinit() {
    auto* view = dynamic_cast<FactoryBuildingView*>(_view.get());
    // The marker starts hidden; onUpdate shows it once the stock is large enough.
    if (GameObject* full = view ? view->FullEnergy.get() : nullptr) full->setActive(false);
}

// The capacity comes from the building's proto entity, the stock from the entity itself. A stock
// of 30 in a warehouse of 120 gives 0.25, and 150 in the same warehouse is held at 1.
float FactoryBuildingViewProxy::markerSpeed() const {
    GameEntity* e = _entity.get();
    if (!e || !e->hasCollectedBuildingEnergy() || !_data) return 0;
    GameEntity* proto = EntityService::protoOf(_data);
    if (!proto || !proto->hasBuildingProto()) return 0;
    const EngNotation& warehouse = proto->buildingProto().warehouse;
    // An empty or broken warehouse shows no marker: dividing by it would fail every frame.
    if (warehouse.isZero() || !std::isfinite(warehouse.m)) return 0;
    const float f = (e->collectedBuildingEnergy().collected / warehouse).ToFloat();
    // Clamping would let a NaN through, so it is turned into 0 first.
    if (!std::isfinite(f)) return 0;
    return std::clamp(f, 0.0f, 1.0f);
}

void FactoryBuildingViewProxy::onUpdate(float /*dt*/) {
    if (!_entity.get()) return;
    auto* view = dynamic_cast<FactoryBuildingView*>(_view.get());
    if (!view) return;
    const float g = markerSpeed();
    if (Animator* animator = view->FullEnergyAnimator.get()) animator->setSpeed(g);
    if (GameObject* full = view->FullEnergy.get()) {
        // The comparison is strict: a share of 0.25 shows the marker at quarter speed, while 0.05
        // hides it, as does the 0 that stands for no usable warehouse.
        const bool show = g > kShowAbove;
        if (full->activeSelf() != show) full->setActive(show);
    }
}

// --- engineers

void EngineersBuildingViewProxy::xinit() {
    updateWorkersCount();
    if (GameEntity* e = _entity.get()) {
        // The entity is remembered in listening_ so that onDestroy unregisters from the same one
        // that was registered with here.
        e->AddAnyUpgradeListener(this);
        listening_ = e;
    }
}

void EngineersBuildingViewProxy::OnAnyUpgrade(GameEntity& /*entity*/, const GUpgrade* /*data*/,
                                              int32_t /*level*/) {
    // The arguments are ignored because the allowed number is read afresh from the map logic.
    updateWorkersCount();
}

void EngineersBuildingViewProxy::updateWorkersCount() {
    Global* g = Global::instance();
    GameEntity* e = _entity.get();
    if (!g || !e || !_data || !MapLogic::instance) return;
    // Handles of workers destroyed elsewhere are dropped first, so they get replaced: with three
    // handles, one of them dead, and four wanted, two workers are made. The list only grows here;
    // a lower number removes nobody.
    std::erase_if(workers, [](const Handle<WorkerUnit>& w) { return !w; });
    const int wanted = MapLogic::instance->GetMaxEngineers();
    while (static_cast<int>(workers.size()) < wanted) {
        WorkerUnit* worker = makeUnit<WorkerUnit>(g->workerUnitPrefab, nullptr, "worker unit");
        // Without this return a prefab that cannot be made would keep the loop running forever.
        if (!worker) return;
        workers.emplace_back(worker);
        worker->gameObject().setPosition(gameObject().position());
        worker->init(*e, 1, _data->tier);
    }
}

void EngineersBuildingViewProxy::sendEngineer(GameEntity& target, const GameObject& pos) {
    for (const Handle<WorkerUnit>& handle : workers) {
        WorkerUnit* w = handle.get();
        // A worker counts as free while its target reads as none; the first free one in list order
        // is sent.
        if (w && !w->target.get()) {
            w->go(target, pos.position());
            return;
        }
    }
    Log::error("All workers are busi");
}

void EngineersBuildingViewProxy::finish(GameEntity& target) {
    for (const Handle<WorkerUnit>& handle : workers) {
        WorkerUnit* w = handle.get();
        // The worker is matched by the entity's address, and the search ends at the first match.
        if (w && w->target.get() == &target) {
            w->walk();
            return;
        }
    }
}

void EngineersBuildingViewProxy::dropWorkers() {
    for (const Handle<WorkerUnit>& handle : workers) {
        if (WorkerUnit* w = handle.get()) w->gameObject().scene().destroy(&w->gameObject());
    }
    workers.clear();
}

void EngineersBuildingViewProxy::onDestroy() {
    // With no level running, the listener is forgotten without touching the entity.
    if (!levelRunning()) listening_ = nullptr;
    if (GameEntity* e = listening_.get(); e && e->hasAnyUpgradeListener())
        e->RemoveAnyUpgradeListener(this, true);
    listening_ = nullptr;
    dropWorkers();
    BuildingViewProxy::onDestroy();
}

void registerSmallBuildingProxies() {
    MapView::setProxyKind(BuildingType::OreConverter, [](GameObject& o) -> BuildingViewProxy* {
        return o.addComponent<FactoryBuildingViewProxy>();
    });
    MapView::setProxyKind(BuildingType::Engineers, [](GameObject& o) -> BuildingViewProxy* {
        return o.addComponent<EngineersBuildingViewProxy>();
    });
}

}  // namespace vh::presentation
