#include "platform/log_tracer.h"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace vh {
namespace {

// Taken while the program's statics are set up, before main: the process's start as near as the
// program can tell.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

std::function<double()>& timeSource() {
    static std::function<double()> source;
    return source;
}

// The newest lines in a fixed ring: once full, each line takes the place of the oldest.
struct Ring {
    std::mutex mutex;
    std::vector<std::string> lines;
    size_t oldest = 0;

    // Under the mutex.
    void push(std::string line) {
        if (lines.size() < Dev::LogTracer::kMaxLines) {
            if (lines.capacity() == 0) lines.reserve(Dev::LogTracer::kMaxLines);
            lines.push_back(std::move(line));
            return;
        }
        lines[oldest] = std::move(line);
        oldest = (oldest + 1) % lines.size();
    }
};

// Never destroyed: lines may still come while the program's statics go at exit.
Ring& ring() {
    static Ring* r = new Ring;
    return *r;
}

struct Subscriber {
    Dev::LogTracer::SubscriptionId id;
    Dev::LogTracer::LineHandler handler;
};
using Subscribers = std::vector<Subscriber>;

// The list is never changed in place: a change makes a new list under the lock, so a line that
// took the list before still calls it, undisturbed, outside the lock.
std::shared_ptr<const Subscribers>& subscribers() {
    static auto* list = new std::shared_ptr<const Subscribers>(std::make_shared<const Subscribers>());
    return *list;
}

std::atomic<Dev::LogTracer::SubscriptionId> nextSubscription{1};
std::once_flag startOnce;
std::atomic<bool> isStarted{false};

template <typename Change>
void changeSubscribers(Change change) {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    auto next = std::make_shared<Subscribers>(*subscribers());
    change(*next);
    subscribers() = std::move(next);
}

}  // namespace

double realTimeSinceStart() {
    if (const auto& source = timeSource()) return source();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

void setRealTimeSource(std::function<double()> seconds) {
    timeSource() = std::move(seconds);
}

namespace Dev {

void LogTracer::start() {
    std::call_once(startOnce, [] {
        // The first backtrace loads the unwinder; better here than inside the first warning.
        std::array<void*, 1> warmUp{};
        backtrace(warmUp.data(), static_cast<int>(warmUp.size()));
        isStarted.store(true);
        Log::setTracer(&LogTracer::onLogMessage);
    });
}

bool LogTracer::started() {
    return isStarted.load();
}

void LogTracer::onLogMessage(LogLevel level, std::string_view text) {
    if (!captureLog.load(std::memory_order_relaxed)) return;
    add(text, true);
    if (level != LogLevel::Info) add(stackLine(), false);
}

void LogTracer::add(std::string_view line, bool showTime) {
    try {
        std::string entry;
        if (showTime) {
            const auto ms = static_cast<int64_t>(realTimeSinceStart() * 1000.0);
            entry = std::to_string(ms);
            entry += ": ";
        }
        entry += line;
        std::shared_ptr<const Subscribers> handlers;
        {
            Ring& r = ring();
            std::lock_guard lock(r.mutex);
            if (subscribers()->empty()) {
                r.push(std::move(entry));
                return;
            }
            handlers = subscribers();
            r.push(entry);
        }
        for (const Subscriber& s : *handlers) s.handler(entry);
    } catch (...) {
        // Capturing a line must never break the code that logged it.
    }
}

std::vector<std::string> LogTracer::logData() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    out.reserve(r.lines.size());
    const auto oldest = r.lines.begin() + static_cast<std::ptrdiff_t>(r.oldest);
    out.insert(out.end(), oldest, r.lines.end());
    out.insert(out.end(), r.lines.begin(), oldest);
    return out;
}

size_t LogTracer::lineCount() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    return r.lines.size();
}

LogTracer::SubscriptionId LogTracer::onLineAdded(LineHandler handler) {
    const SubscriptionId id = nextSubscription.fetch_add(1);
    if (!handler) return id;
    changeSubscribers([&](Subscribers& list) { list.push_back({id, handler}); });
    return id;
}

void LogTracer::removeLineHandler(SubscriptionId id) {
    changeSubscribers(
        [id](Subscribers& list) { std::erase_if(list, [id](const Subscriber& s) { return s.id == id; }); });
}

// Not inlined, so that the first frame of the stack is always this one.
[[gnu::noinline]] std::string LogTracer::stackLine() {
    // One frame more than shown: the first is this function.
    std::array<void*, kMaxStackFrames + 1> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    if (count <= 1) return "(no stack)";
    std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames.data() + 1, count - 1),
                                                       &std::free);
    if (!names) return "(no stack)";
    std::string out;
    for (int i = 0; i < count - 1; ++i) {
        if (i > 0) out += " | ";
        out += names.get()[i];
    }
    return out;
}

void LogTracer::clearForTesting() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    r.lines.clear();
    r.oldest = 0;
    subscribers() = std::make_shared<const Subscribers>();
}

}  // namespace Dev
}  // namespace vh
