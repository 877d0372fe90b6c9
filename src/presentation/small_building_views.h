#pragma once
// The views of the building kinds with little of their own: the miner building carries its miner,
// research and battery play the clip of their tier and stage, the converter shows its stock and a
// bobbing full-stock marker, and the engineers' station keeps one walking worker per engineer.
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/text.h"
#include "model/listeners.h"
#include "presentation/building_view.h"
#include "presentation/building_view_proxy.h"
#include "presentation/unit.h"

namespace vh::presentation {

class MinerBuildingView : public BuildingView {
  public:
    Handle<MinerUnit> unit;

    void xinit() override;
    void xchangeNeibLevel() override {}
    void xupgraded() override;
};

class ResearchBuildingView : public BuildingView {
  public:
    void xinit() override {}
    void xupgraded() override;
};

class BatteryBuildingView : public BuildingView {
  public:
    void xinit() override {}
    void xupgraded() override;
};

class WorkerBuildingView : public BuildingView {};

class FactoryBuildingView : public BuildingView {
  public:
    // Local height the full-stock marker bobs up to, and the seconds of each half of the bob.
    static constexpr float kBobTop = 0.5f;
    static constexpr double kBobSeconds = 0.7;

    Handle<GameObject> FullEnergy;
    Handle<Animator> FullEnergyAnimator;
    Handle<Label> TextCollected;

    void xinit() override;
    void xdestroy() override;

    // The stock's text as it shows now.
    const std::string& collectedText() const { return collectedText_; }

  protected:
    void onLateUpdate(float dt) override;

  private:
    // The text of the stock it was made from, so an unchanged stock costs no formatting.
    EngNotation shownCollected_{};
    bool hasShown_ = false;
    std::string collectedText_;
    TweenHandle bob_;
};

class FactoryBuildingViewProxy : public BuildingViewProxy {
  public:
    // The share of the warehouse from which the full-stock marker shows.
    static constexpr float kShowAbove = 0.1f;

    void xinit() override;
    // The marker's speed now: the stock's share of the warehouse, at most 1; 0 without a
    // usable warehouse.
    float markerSpeed() const;

  protected:
    void onUpdate(float dt) override;
};

class EngineersBuildingViewProxy : public BuildingViewProxy, public IAnyUpgradeListener {
  public:
    std::vector<Handle<WorkerUnit>> workers;

    void xinit() override;
    void OnAnyUpgrade(GameEntity& entity, const GUpgrade* data, int32_t level) override;
    // Makes workers at the station until there are as many as the engineers allowed.
    void updateWorkersCount();
    // A free worker goes to the obstacle standing at pos; with none free, an error line.
    void sendEngineer(GameEntity& target, const GameObject& pos);
    // The worker on that obstacle goes back to wandering.
    void finish(GameEntity& target);

  protected:
    // The proxy's object goes (its destroy, or the level's end): the listener goes, and so do
    // the workers, which stand at the scene root and would otherwise wander on.
    void onDestroy() override;

  private:
    void dropWorkers();
    GameEntityRef listening_;
};

// Registers the converter's and the engineers' proxy kinds with the map view.
void registerSmallBuildingProxies();

}  // namespace vh::presentation
