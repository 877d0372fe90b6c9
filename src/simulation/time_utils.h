#pragma once
// The length of one simulation step. Only the offline catch-up changes it, for the length of its
// loop, and puts the default back afterwards.
namespace vh {

struct TimeUtils {
    static constexpr double DELTA_TIME_DEFAULT = 0.5;
    static inline double DELTA_TIME = DELTA_TIME_DEFAULT;
};

}  // namespace vh
