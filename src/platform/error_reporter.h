#pragma once
// Error reports for the maker's log server. The game reports through the static LogReporter, which
// forwards to the installed reporter: the shell installs the log upload; tests and tools keep the
// recording reporter, which uploads nothing and keeps the texts it was given.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vh {

class ErrorReporter {
  public:
    // How an upload of the save and the log ended: ok and the log id, or false and "error".
    using UploadDone = std::function<void(bool ok, const std::string& id)>;

    virtual ~ErrorReporter() = default;
    // Game code's report: goes out as soon as the upload's pace allows.
    virtual void sendError(const std::string& text) = 0;
    // An error line of the log, once LogReporter::init has run; reported at once unless the
    // reporter delays it.
    virtual void reportLogLine(const std::string& text) { sendError(text); }
    // Uploads the current save and the captured log with an optional error text. Without an
    // upload service nothing goes out: done gets (false, "error") at once.
    virtual void sendSaveAndLog(const std::optional<std::string>& err, UploadDone done);
};

// Keeps every reported text and logs ">>>send error " + text.
class RecordingErrorReporter : public ErrorReporter {
  public:
    void sendError(const std::string& text) override;
    void sendSaveAndLog(const std::optional<std::string>& err, UploadDone done) override;
    const std::vector<std::string>& sent() const { return sent_; }
    // The error texts of the save-and-log requests, in order (empty for none).
    const std::vector<std::string>& uploadRequests() const { return uploads_; }
    void clear() {
        sent_.clear();
        uploads_.clear();
    }

  private:
    std::vector<std::string> sent_;
    std::vector<std::string> uploads_;
};

// The game's entry point for error reports; forwards to the installed reporter.
class LogReporter {
  public:
    static void sendError(const std::string& text);
    // Once per process: from then on the log hands its error lines to the installed reporter's
    // reportLogLine instead of calling sendError at once. Later calls do nothing.
    static void init();
    static bool initialized();
    // The support mail's and the developer panel's upload of save and log (see ErrorReporter).
    static void SEND_SAVE_AND_LOG(const std::optional<std::string>& err,
                                  ErrorReporter::UploadDone onComplete);
};

}  // namespace vh
