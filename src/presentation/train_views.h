#pragma once
// The level's train: one object of the level's template, hidden until the level has its train
// building. The train building's proxy shows it, gives the locomotive and the wagons the looks of
// the train's tier, shows as many wagons as the train's visual level allows, fills the wagons
// with the level of the x-energy bank (the energy waiting to be sold) and tells the locomotive's
// animator whether the train is away selling. The locomotive's clip runs by the distance it
// moves: forward going down, backward going up.
//
// The train's motion is the animator's: "Sell" carries it away along its track and "HeadMoveBack2"
// brings it back, each ending on a mark that stops the animator; the flag "away" switches them,
// and entering either starts the animator moving again.
#include <vector>

#include "engine/animator.h"
#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "model/game_entity.h"
#include "model/listeners.h"
#include "presentation/building_view_proxy.h"
#include "values/vec.h"

namespace vh::presentation {

class Wagon : public Component {
  public:
    // Kept for the train's art; nothing reads them.
    float progress = 0;
    int busy = 0;
    ClipController* swf = nullptr;   // the wagon's clip, its frame the fill
    ClipController* swf2 = nullptr;  // unused
};

class Locomotive : public Component {
  public:
    // Clip frames per unit moved.
    static constexpr float kFramesPerUnit = 30;
    static constexpr float kMinMove = 0.1f;

    vh::Animator* Animator = nullptr;          // the head's
    ClipController* clipController = nullptr;  // the head's
    std::vector<Wagon*> Wagons;                // front to back
    Vec3 lastPos;
    float frame = 0;

    // Marks at the ends of the animator's states: the animator stands still.
    void eventBackReady();
    void eventStartReady();

  protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
};

class TrainMono : public Component {
  public:
    // The live train; none before a level's template made one and after a full reload.
    static TrainMono* instance();

    Locomotive* head = nullptr;
    // Sound sources of the train's art; not used here.
    ObjectHandle Source1, Source2;

  protected:
    void onCreate() override;
    void onDestroy() override;
};

class TrainBuildingViewProxy : public BuildingViewProxy,
                               public IGameTimerStoppedListener,
                               public IAnySellEnergyEventListener,
                               public IEnergyListener,
                               public IEnergyProductionListener {
  public:
    // At the station while at most this many seconds of the trip are left.
    static constexpr double kAwaySeconds = 8;
    static constexpr float kFillSeconds = 0.2f;

    Handle<TrainMono> trainMono;
    int wagonsCount = 0;
    int movingState = 0;  // not read

    void OnTimerStopped(GameEntity& entity) override;
    void OnAnySellEnergyEvent(GameEntity& entity, const EngNotation& value) override;
    void OnEnergy(EconomicEntity& entity, const EngNotation& value, const EngNotation& maxValue) override;
    void OnEnergyProduction(EconomicEntity& entity, const EngNotation& value) override;

    void xinit() override;
    void xvisualLevelChanged() override;
    void xpostResume() override {}
    void updateData(const GBuilding& data) override;

    void updateTier();
    void updateWagons();
    bool isAway() const;

  protected:
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    Locomotive* locomotive() const;
    // Whose lists this proxy is on, so it leaves them with its object.
    EconomicEntityRef bank_;
    GameEntityRef train_;
};

}  // namespace vh::presentation
