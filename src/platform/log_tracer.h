#pragma once
// The process's own record of its log: every line, stamped with the milliseconds since the process
// started, kept in memory for the log upload and the developer panel's live view. A warning or an
// error is followed by its call stack on an unstamped line of its own.
//
// The tracer reads the log on a path of its own (Log::setTracer), so a test that replaces the
// log's sink does not blind it. Lines may come from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace vh {

// Seconds of real time since the process started: wall time, not the engine's clocks, so it runs
// on while the game is paused or a frame stalls. The log stamps and the error upload's waits read
// it.
double realTimeSinceStart();
// Replaces the source of realTimeSinceStart (tests drive it by hand); null restores the real one.
// Set it while no other thread logs.
void setRealTimeSource(std::function<double()> seconds);

namespace Dev {

class LogTracer {
  public:
    // The newest lines kept; older ones are dropped as new ones come.
    static constexpr size_t kMaxLines = 20000;
    // The deepest call stack a stack line shows.
    static constexpr int kMaxStackFrames = 16;

    // Starts the capture; later calls do nothing.
    static void start();
    static bool started();
    // Lines are captured only while this is set; the full reload clears it while it tears the
    // scene down.
    static inline std::atomic<bool> captureLog{true};

    // Appends a line, stamped "<ms since start>: " when showTime, and tells the subscribers.
    // Never throws.
    static void add(std::string_view line, bool showTime);

    // The kept lines, oldest first, as they are at the call.
    static std::vector<std::string> logData();
    static size_t lineCount();

    using LineHandler = std::function<void(const std::string& line)>;
    using SubscriptionId = uint64_t;
    // Any thread may subscribe and unsubscribe, also from inside a handler. A handler runs on the
    // thread that logged the line and must not throw.
    static SubscriptionId onLineAdded(LineHandler handler);
    static void removeLineHandler(SubscriptionId id);

    // The frames of the current call stack, as the system's text for them, on one line.
    static std::string stackLine();

    // Forgets the kept lines and the subscribers (tests); the capture stays started.
    static void clearForTesting();

  private:
    static void onLogMessage(LogLevel level, std::string_view text);
};

}  // namespace Dev
}  // namespace vh
