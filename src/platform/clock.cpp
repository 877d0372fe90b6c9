#include "platform/clock.h"

#include <chrono>

namespace vh {

int64_t SystemClock::utcTicks() const {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + since / 100;
}

}  // namespace vh
