#pragma once
// Wall-clock time. Dates are kept as 100-ns ticks since 0001-01-01 00:00 UTC, the form in which
// the game stores them in the settings store and the save file.
#include <cstdint>
#include <string>

namespace vh {

// Ticks between 0001-01-01 and 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;
inline constexpr int64_t kTicksPerMillisecond = 10000LL;
inline constexpr int64_t kTicksPerHour = 3600LL * kTicksPerSecond;
inline constexpr int64_t kTicksPerDay = 24LL * kTicksPerHour;

// Hour of the day (0 to 23) of a tick count.
inline int hourOfTicks(int64_t ticks) {
    return static_cast<int>((ticks % kTicksPerDay + kTicksPerDay) % kTicksPerDay / kTicksPerHour);
}
// "2026-01-01 10:40:00" (the proleptic Gregorian calendar, to the second).
std::string formatTicks(int64_t ticks);

// "20261218-135100" for a tick count: readable, sortable, and legal in file names everywhere. Used
// in the names of files set aside.
std::string utcStamp(int64_t ticks);

class Clock {
  public:
    virtual ~Clock() = default;
    // Current UTC time in ticks.
    virtual int64_t utcTicks() const = 0;
    // Seconds the local zone is ahead of UTC at that UTC time (daylight saving included); by
    // default the machine's zone, through localtime_r.
    virtual int64_t utcOffsetSeconds(int64_t utcTicks) const;

    // Current local wall-clock time in ticks, for what the player reads as a time of day
    // (notification fire times). Day boundaries fall on whole multiples of kTicksPerDay.
    int64_t localTicks() const {
        const int64_t now = utcTicks();
        return now + utcOffsetSeconds(now) * kTicksPerSecond;
    }

    int64_t unixMillis() const { return (utcTicks() - kUnixEpochTicks) / kTicksPerMillisecond; }
    double unixSeconds() const {
        return static_cast<double>(utcTicks() - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
    }
};

class SystemClock : public Clock {
  public:
    int64_t utcTicks() const override;
};

// A clock that only moves when told to; tests and the offline catch-up checks use it. Its zone is
// a fixed offset from UTC (none unless given), so no test depends on the machine's zone.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t ticks = kUnixEpochTicks + 1767225600LL * kTicksPerSecond,
                         int64_t utcOffsetSeconds = 0)
        : ticks_(ticks), offsetSeconds_(utcOffsetSeconds) {}
    int64_t utcTicks() const override { return ticks_; }
    int64_t utcOffsetSeconds(int64_t /*utcTicks*/) const override { return offsetSeconds_; }
    void setTicks(int64_t ticks) { ticks_ = ticks; }
    void setUtcOffsetSeconds(int64_t seconds) { offsetSeconds_ = seconds; }
    void advanceSeconds(double seconds) {
        ticks_ += static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    }

  private:
    int64_t ticks_;
    int64_t offsetSeconds_;
};

}  // namespace vh
