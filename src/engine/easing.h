#pragma once
// Easing curves of tweens: progress in [0, 1] to eased progress. A tween that names none eases out
// (quadratic): drones and ships slow into their stop.
namespace vh {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

inline constexpr Ease kDefaultEase = Ease::OutQuad;

float ease(Ease curve, float t);

}  // namespace vh
