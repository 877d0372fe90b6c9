/*
 * Passes each log line to the sink, then to the tracer if one is set, and an error line last to
 * the error hook or, without a hook, to LogReporter. The sink is one replaceable pointer;
 * LogCapture puts itself there while it lives and afterwards restores what it found. The tracer
 * and the hook are atomics, so they can be exchanged while other threads log.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>

#include "platform/error_reporter.h"

namespace vh {
namespace {

LogLevel gConsoleLevel = LogLevel::Warning;

class ConsoleSink : public LogSink {
  public:
    void write(LogLevel level, std::string_view text) override {
        // Relies on LogLevel being declared in rising severity: at the initial Warning, Info lines
        // are dropped here.
        if (level < gConsoleLevel) return;
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
    }
};

ConsoleSink consoleSink;
// Null stands for consoleSink, here and in LogCapture's previous_.
LogSink* currentSink = nullptr;
// One flag per thread, so an error logged by another thread during a report is still reported.
thread_local bool insideErrorHook = false;
std::atomic<Log::Tracer> tracer{nullptr};
std::atomic<Log::ErrorHook> errorHook{nullptr};

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    (currentSink ? *currentSink : static_cast<LogSink&>(consoleSink)).write(level, text);
    if (const Tracer t = tracer.load(std::memory_order_acquire)) t(level, text);
    // The reporter logs its own lines; guard against reporting those again.
    if (level == LogLevel::Error && !insideErrorHook) {
        insideErrorHook = true;
        if (const ErrorHook hook = errorHook.load(std::memory_order_acquire)) {
            hook(text);
        } else {
            LogReporter::sendError(std::string(text));
        }
        insideErrorHook = false;
    }
}

LogSink* Log::setSink(LogSink* sink) {
    LogSink* previous = currentSink;
    currentSink = sink;
    return previous;
}

LogLevel Log::consoleLevel() {
    return gConsoleLevel;
}

void Log::setConsoleLevel(LogLevel level) {
    gConsoleLevel = level;
}

void Log::setTracer(Tracer t) {
    tracer.store(t, std::memory_order_release);
}

void Log::setErrorHook(ErrorHook hook) {
    errorHook.store(hook, std::memory_order_release);
}

LogCapture::LogCapture(bool forward, LogLevel keep)
    : previous_(Log::setSink(this)), forward_(forward), keep_(keep) {}

// Nested captures must end in reverse order of their creation; otherwise this would reinstall a
// sink that may already be gone.
LogCapture::~LogCapture() {
    Log::setSink(previous_);
}

void LogCapture::write(LogLevel level, std::string_view text) {
    if (level >= keep_) lines_.push_back({level, std::string(text)});
    // keep_ limits only what is stored. Every line is forwarded, though the console sink still
    // applies its own level.
    if (forward_) (previous_ ? *previous_ : static_cast<LogSink&>(consoleSink)).write(level, text);
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

size_t LogCapture::count(LogLevel level) const {
    size_t n = 0;
    for (const auto& l : lines_) n += l.level == level;
    return n;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vh
