#include "platform/random.h"

#include <cmath>

namespace vh {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const double span = static_cast<double>(maxExclusive) - static_cast<double>(minInclusive);
    int v = minInclusive + static_cast<int>(std::floor(value01() * span));
    return v >= maxExclusive ? maxExclusive - 1 : v;
}

double SeededRandom::value01() {
    // 53 random bits over 2^53 - 1, so that both 0 and 1 can be drawn.
    const uint64_t bits = engine_() >> 11;
    return static_cast<double>(bits) / static_cast<double>((uint64_t{1} << 53) - 1);
}

double roundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    const double r = std::round(v);  // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

}  // namespace vh
