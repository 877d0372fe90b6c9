#pragma once
// Layers that slide against the camera by a position from 0 to 1: 0 puts an object at its max,
// 1 at its min. Nothing in the game drives them; the scene wires OnPositionUpdate to whatever
// position it follows.
#include <vector>

#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {
class RectTransform;
}

namespace vh::presentation {

class ParallaxObject : public Component {
  public:
    Vec3 min, max;
    Vec3 dif;  // max - min

    // Takes dif from min and max; runs when the object is made, and again after the designer's
    // values were set in code.
    void init() { dif = {max.x - min.x, max.y - min.y, max.z - min.z}; }
    virtual void UpdatePosition(Vec2 pos) = 0;

  protected:
    void onCreate() override { init(); }
};

// Moves its object in the world.
class ParallaxFieldObject : public ParallaxObject {
  public:
    void UpdatePosition(Vec2 pos) override;
};

// Moves its interface rectangle.
class ParallaxCanvasObject : public ParallaxObject {
  public:
    void UpdatePosition(Vec2 pos) override;
};

class MapParallax : public Component {
  public:
    std::vector<ParallaxObject*> objects;
    void OnPositionUpdate(Vec2 pos);
};

}  // namespace vh::presentation
