/*
 * Converts between the system's clocks and ticks, and writes ticks as text. utcStamp and the zone
 * offset go through the C library, while formatTicks does its own calendar arithmetic in 64-bit
 * integers and so also handles counts before year 1.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vh {

std::string utcStamp(int64_t ticks) {
    const std::time_t secs = static_cast<std::time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

int64_t SystemClock::utcTicks() const {
    using namespace std::chrono;
    // Nanoseconds since 1970; dividing by 100 makes them ticks.
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + since / 100;
}

std::string formatTicks(int64_t ticks) {
    // Division truncates toward zero, so negative counts with a remainder step down by one. Tick
    // -1 falls in second -1, which is second 86399 of day -1.
    const int64_t seconds = ticks / kTicksPerSecond - (ticks % kTicksPerSecond < 0 ? 1 : 0);
    int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const int64_t secondOfDay = seconds - days * 86400;
    // Days since 0001-01-01 to a civil date, counted from 0000-03-01 in 400-year eras.
    days += 365 - 59;  // to 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day last. Day 0 is shifted to 306, giving mp
    // 10, day 1, month 1 and year 1.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return buf;
}

int64_t Clock::utcOffsetSeconds(int64_t utcTicks) const {
    const auto seconds = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace vh
