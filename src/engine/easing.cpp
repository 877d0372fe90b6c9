/*
 * Clamps progress to 0 to 1, then bends it by the chosen curve; InOutQuad turns 0.25 into 0.125.
 */
#include "engine/easing.h"

namespace vh {

float ease(Ease curve, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

}  // namespace vh
