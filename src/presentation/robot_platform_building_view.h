#pragma once
// The robot platform (a Ship building): its robot, the pad of its tier, the fuel bar under it and
// one conveyor towards each building linked to it. The conveyors run while the robot unloads on
// the pad.
#include <array>

#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "engine/sprite_renderer.h"
#include "model/game_entity.h"
#include "model/listeners.h"
#include "presentation/building_view.h"
#include "presentation/cached_list.h"

namespace vh::presentation {

class RobotShipObjectView;

// A conveyor piece from the platform towards one linked building.
class ConveyorView : public Component {
  public:
    static constexpr float OFFSET_X = 0.3f;
    static constexpr float OFFSET_Y = 0.4f;
    // By direction: the linked building to the right, below, to the left, above.
    static const std::array<Vec3, 4> kOffsets;
    static const std::array<float, 4> kRotations;

    Handle<ClipController> clipController;
    GameEntityRef entity;

    // Stores the entity and takes the place and turn of that direction (0 to 3).
    void Init(GameEntity& linked, int rotation);
    void StartAnim();
    // The current pass ends, then the belt stands.
    void StopAnim();
    void Deinit();
};

// The fuel bar: the foreground's x scale follows the value, from its full scale at 1.
class ShipBar : public Component {
  public:
    ObjectHandle foreground;
    float scale = 1;

    // Unclamped: above 1 the bar reaches past its full length.
    void UpdateValue(float value);

  protected:
    void onCreate() override;
};

class RobotPlatformBuildingView : public BuildingView,
                                  public ICachedList<Handle<ConveyorView>, GameEntityRef>,
                                  public ILinkedBuildingsListener {
  public:
    Handle<SpriteRenderer> sprite;
    // The rim of the pad, drawn over the robot; shows the tier as the pad does.
    Handle<SpriteRenderer> spriteFront;
    Handle<RobotShipObjectView> unit;
    Handle<ShipBar> fuel;
    CachedAggregatedList<Handle<ConveyorView>, GameEntityRef> conveyers{this};

    // Where the fuel bar hangs under the platform.
    static constexpr Vec3 kFuelBarPlace{0, -0.28f, 0};

    void xinit() override;
    void xupgraded() override;

    // The fuel left as a share of the ship's lifetime; 0 when the lifetime is no usable number.
    float fuelShare() const;

    void DeleteItem(Handle<ConveyorView>& item) override;
    void UpdateItem(Handle<ConveyorView>& item, const GameEntityRef& info) override;
    Handle<ConveyorView> CreateItem(const GameEntityRef& info) override;
    bool IsCreatedFrom(const Handle<ConveyorView>& item, const GameEntityRef& info) override;
    void OnLinkedBuildings(GameEntity& entity,
                           const std::shared_ptr<std::vector<GameEntityRef>>& entities) override;

    // The direction of a conveyor towards a building d cells away: sideways first.
    static int directionOf(Point d);

    // What the robot runs each time it is back on the pad.
    Routine coroUnitOnBase();

  protected:
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    void stopListening();
    GameEntityRef proto_;
    GameEntityRef listenedTo_;
    float shownShare_ = -1;  // the share the bar shows; none yet
};

}  // namespace vh::presentation
