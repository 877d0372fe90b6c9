#pragma once
// A point in time in UTC as a count of 100-nanosecond ticks since 0001-01-01, the unit the platform
// clock reports and saves store, so a time read from a save and written back is the same number.
#include <compare>
#include <cstdint>

namespace vh {

struct UtcTime {
    int64_t ticks = 0;

    constexpr UtcTime() = default;
    constexpr explicit UtcTime(int64_t t) : ticks(t) {}

    friend constexpr bool operator==(UtcTime, UtcTime) = default;
    friend constexpr auto operator<=>(UtcTime, UtcTime) = default;
};

}  // namespace vh
