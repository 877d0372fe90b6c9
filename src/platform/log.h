#pragma once
// The engine log: plain lines at three levels. Besides the sink, every line takes two paths that no
// sink replaces: the tracer, which keeps the process's lines for uploads and the developer panel
// (see log_tracer.h), and, for error-level lines, the error reporter (see error_reporter.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_format.h"

namespace vh {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

// Receives every line; the default sink prints to standard error.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

class Log {
  public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    template <typename... Args>
    static void infoF(std::string_view pattern, const Args&... args) {
        info(format(pattern, args...));
    }
    template <typename... Args>
    static void warningF(std::string_view pattern, const Args&... args) {
        warning(format(pattern, args...));
    }
    template <typename... Args>
    static void errorF(std::string_view pattern, const Args&... args) {
        error(format(pattern, args...));
    }

    // Installs a sink and returns the previous one (nullptr means the default sink).
    static LogSink* setSink(LogSink* sink);
    // Minimum level written by the default sink (the capture sees everything).
    static void setConsoleLevel(LogLevel level);
    static LogLevel consoleLevel();

    // Sees every line after the sink; nullptr for none.
    using Tracer = void (*)(LogLevel level, std::string_view text);
    static void setTracer(Tracer tracer);
    // Takes error-level lines in place of the direct report to LogReporter::sendError; nullptr
    // restores that report.
    using ErrorHook = void (*)(std::string_view text);
    static void setErrorHook(ErrorHook hook);
};

// Collects the lines written while it lives, those of level keep and above; used by tests to
// assert on exact log lines, and by long runs to find their error lines. With forward, lines still
// go to the sink that was installed before.
class LogCapture : public LogSink {
  public:
    explicit LogCapture(bool forward = false, LogLevel keep = LogLevel::Info);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(LogLevel level, std::string_view text) override;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts(LogLevel level) const;
    std::vector<std::string> errors() const { return texts(LogLevel::Error); }
    size_t count(LogLevel level) const;
    // True when some line of the level contains the fragment.
    bool contains(LogLevel level, std::string_view fragment) const;
    void clear() { lines_.clear(); }

  private:
    LogSink* previous_;
    bool forward_;
    LogLevel keep_;
    std::vector<LogLine> lines_;
};

}  // namespace vh
