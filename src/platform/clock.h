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

// "20261218-135100" for a tick count: readable, sortable, and legal in file names everywhere. Used
// in the names of files set aside.
std::string utcStamp(int64_t ticks);

class Clock {
  public:
    virtual ~Clock() = default;
    // Current UTC time in ticks.
    virtual int64_t utcTicks() const = 0;

    int64_t unixMillis() const { return (utcTicks() - kUnixEpochTicks) / kTicksPerMillisecond; }
    double unixSeconds() const {
        return static_cast<double>(utcTicks() - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
    }
};

class SystemClock : public Clock {
  public:
    int64_t utcTicks() const override;
};

// A clock that only moves when told to; tests and the offline catch-up checks use it.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t ticks = kUnixEpochTicks + 1767225600LL * kTicksPerSecond) : ticks_(ticks) {}
    int64_t utcTicks() const override { return ticks_; }
    void setTicks(int64_t ticks) { ticks_ = ticks; }
    void advanceSeconds(double seconds) {
        ticks_ += static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    }

  private:
    int64_t ticks_;
};

}  // namespace vh
