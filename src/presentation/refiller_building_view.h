#pragma once
// The refiller station: for every refill of a robot platform in its station it flies one drone out
// through its gate to the platform, charges it and flies back. Drones share the one gate and pass
// it one at a time in the order they queued; a drone coming back while another holds the gate
// hovers near home until its turn.
#include <string>
#include <vector>

#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "presentation/building_view.h"

namespace vh::presentation {

class RefillerDroneView : public Component {
  public:
    Handle<ClipController> swfController;
};

class RefillerBuildingView : public BuildingView {
  public:
    // The angle between two successive hover points, and the hover circle's radius and its
    // centre below the target.
    static constexpr float kHoverStep = 0.62831855f;
    static constexpr float kHoverRadius = 1.0f;
    static constexpr float kHoverDrop = 0.5f;
    // The drone charges this far left of the position asked for.
    static constexpr float kChargeShiftX = 0.5f;

    // The drone as the template shows it: a hidden child, never flown itself.
    Handle<RefillerDroneView> refiller;
    // The template the drone was made from; every flight makes its drone from it.
    std::string droneTemplate;
    // Forward opens the gate.
    Handle<ClipController> gate;
    bool gateOpened = false;
    // Drones waiting for or holding the gate, in order of arrival.
    std::vector<Handle<RefillerDroneView>> dronesQueue;
    // Radians of the last hover point, shared by all drones of this station.
    float lastAngle = 0;

    void xinit() override;
    // Starts one flight to a building at that world position.
    void RequestRefill(Vec3 position);

    // Tweens the drone's world position to target (with hover, to the next point on the hover
    // circle around it) at one unit per second.
    TweenHandle move2position(RefillerDroneView& drone, Vec3 target, bool hover);
    Routine coroWaitGate(Handle<RefillerDroneView> drone);
    Routine coroOpenGate(Handle<RefillerDroneView> drone);
    Routine coroCloseGate(Handle<RefillerDroneView> drone);

    bool isFirstInQueue(const RefillerDroneView* drone) const;

  private:
    Routine coroRefill(Vec3 to);
};

}  // namespace vh::presentation
