#pragma once
// The office (ore sales) building and its transport ship, which flies a circuit over the map as
// decoration: from the office to a random ore converter, where it loads crystals, on to a random
// battery, where it unloads them, and home, then rests. It stays on the roof while the energy
// bank is full or a weed blocks the office.
#include <string>

#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "presentation/building_view.h"

namespace vh::presentation {

class OfficeShipFlyingView : public Component {
  public:
    // Moves of less than this along x leave the facing as it is.
    static constexpr float kFacingThreshold = 0.0001f;

    Handle<ClipController> mainClip;
    Handle<ClipController> swfCrystals;
    Handle<ClipController> swfDust;
    // The local position in the previous frame.
    Vec3 prevPos{};

  protected:
    void onCreate() override;
    // After the frame's tweens have moved the ship, so it faces the way it moves in that frame.
    void onLateUpdate(float dt) override;
};

class OreSalesBuildingView : public BuildingView {
  public:
    // Seconds between two tests of whether the ship may take off or has a converter to fly to.
    static constexpr double kRetestSeconds = 3;
    // The ship stops this high over a building's anchor.
    static constexpr float kOverBuilding = 0.2f;
    static constexpr float kSoundDistance = 50;

    Handle<OfficeShipFlyingView> ship;
    // Take-off forward, landing backward.
    std::string animStart;
    std::string animFly;

    // The ship's take-off and flight sequences of an office tier, and the dust on its roof pad:
    // tiers from 9 on show tier 1's.
    static std::string startSequence(int tier);
    static std::string flySequence(int tier);
    static std::string dustSequence(int tier);

    void xinit() override;
    // One look at every visual level.
    void xupgraded() override {}

    // The trip, for as long as the view lives.
    Routine coro();
    // Flies the ship to target, slower the higher the tier, and waits until it is there.
    Routine coroMove(Vec3 target);

  private:
    // Plays the dust on the roof pad from its start and hides it after one pass.
    void dust();
    // Loads (forward) or unloads the crystals, with the sound.
    Routine coroCrystals(bool forward);
};

}  // namespace vh::presentation
