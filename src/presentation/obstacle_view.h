#pragma once
// The view of an obstacle on a map cell (a rock). It shows its damage
// stage: each lost hit point plays the stage's breaking clip, several quick hits play their stages
// fast one after another, and after the last stage the view takes itself away. From the first
// damage on, a row of dots above it shows the hit points left.
//
// The map view makes these views and feeds them the model's changes.
#include <functional>
#include <string>
#include <vector>

#include "engine/clip_controller.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/sprite_renderer.h"
#include "presentation/base_view.h"

namespace vh::presentation {

// The dots of an obstacle's hit points over a dark back.
class ObstacleBar : public Component {
  public:
    static constexpr double kBlinkSeconds = 0.25;
    static constexpr int kBlinks = 4;
    static constexpr int kLastBlinks = 2;

    // One dot per hit point, left to right; the template gives the sprites.
    std::vector<SpriteRenderer*> dots;
    SpriteRenderer* back = nullptr;
    int prevValue = 0;

    // Lays out count dots over the back (at least one), all shown.
    void makeDots(int count);
    // Dot i shows exactly when i < val.
    void Init(int val);
    // The dot of the point just lost blinks out and hides; at 0 the back fades instead.
    void UpdateValue(int val);

    // What the template gives the dots, and the back's art for a count of dots.
    std::function<const Sprite*(int dots)> backSprite;
    const Sprite* dotSprite = nullptr;
    Vec2 dotSize{0.16f, 0.16f};
    float dotStep = 0.2f;
};

class ObstacleView : public BaseView {
  public:
    // Rate scale of the stages that quick hits left behind; the last one plays at 1.
    static constexpr float kFastRate = 6;
    static constexpr const char* kStages = "blocker_dest_";
    static constexpr const char* kMiniStages = "blocker_mini_dest_";

    ClipController* Swf = nullptr;  // on a child, given by the template
    int targetHP = 0;
    int totalHp = 0;
    Handle<ObstacleBar> bar;
    RoutineHandle coro;
    std::string blockerName;

    // Hit points when whole and now: a mirrored look half the time, the dots when damaged, and
    // the stage of hp, resting on its first frame.
    void init(int totalhp, int hp);
    // A changed hit count (0: destroyed): the dots follow, the stages play towards it; at 0 the
    // obstacle can no longer be tapped and stops blocking the way at once.
    void UpdateData(int hp);
    // The dots, made at the first damage, hp of them shown.
    void createBar(int hp);

    // The name of the stage of an obstacle at hp hit points.
    std::string stageName(int hp) const;

  private:
    Routine coroAnim();
};

}  // namespace vh::presentation
