#pragma once
// Error reports for the maker's log server. Until the upload service exists the reporter keeps
// the texts it was given, so that tests and the developer tools can read them.
#include <string>
#include <vector>

namespace vh {

class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void sendError(const std::string& text) = 0;
};

// Keeps every reported text and logs ">>>send error " + text.
class RecordingErrorReporter : public ErrorReporter {
  public:
    void sendError(const std::string& text) override;
    const std::vector<std::string>& sent() const { return sent_; }
    void clear() { sent_.clear(); }

  private:
    std::vector<std::string> sent_;
};

// The game's entry point for error reports; forwards to the installed reporter.
class LogReporter {
  public:
    static void sendError(const std::string& text);
};

}  // namespace vh
