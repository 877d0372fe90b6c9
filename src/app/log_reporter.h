#pragma once
// The log upload: the error reporter the shell installs in place of the recording one. Error texts
// go to the backend's "/log/upload" together with the captured log, paced by a back-off:
//
//   - an error line of the log is reported one second after it was written (real time);
//   - game code's own reports (LogReporter::sendError) are taken at once;
//   - an upload goes out when 2^min(10, uploads so far) seconds have passed since the last one,
//     else once after the rest of that wait, carrying every text reported meanwhile;
//   - the texts stay pending until an upload that carried them succeeded (a failed one leaves them
//     for the next), at most 8 KiB of them, the oldest dropped first.
//
// SEND_SAVE_AND_LOG, for the support mail and the developer panel, uploads the current save (when
// the screen stack is up) and then the log. The log is joined into one text on a background
// thread; everything else, the requests included, runs on the main thread through the engine's
// dispatcher, whose host outlives every scene load and full reload, so a waiting upload does too.
//
// With no backend configured nothing leaves the machine: every upload fails at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/action_queue.h"
#include "platform/error_reporter.h"

namespace vh {

class MainThreadDispatcher;
class Routine;
class SettingsStore;
struct DeviceIdentity;

// The "err" header for an error text: a text longer than 1024 characters is first cut to 1023,
// then only ASCII letters, digits, space and comma are kept, then it is cut to 500.
std::string cleanErrorHeader(std::string_view err);

// The header lines of a log upload: version, device id, system info and, when the settings integer
// "TIME_CHEATER" is not 0, that value.
std::vector<std::string> logHeaderLines(const DeviceIdentity& device, const SettingsStore& settings);

// The upload text: the entries of add, then of copy, each followed by a line feed.
std::string joinUploadText(const std::vector<std::string>* add, const std::vector<std::string>& copy);

class LogUploader final : public ErrorReporter, public std::enable_shared_from_this<LogUploader> {
  public:
    static constexpr double kLineDelaySeconds = 1.0;
    static constexpr int kMaxBackoffPower = 10;
    static constexpr size_t kMaxPendingBytes = size_t{8} * 1024;
    static constexpr size_t kMaxLogIdBytes = size_t{4} * 1024;
    static constexpr const char* kUploadPath = "/log/upload";

    // The pretty-printed current save, or none.
    using SaveSource = std::function<std::optional<std::string>()>;
    // (ok, reply text on success or the failure's text).
    using RequestDone = std::function<void(bool ok, const std::string& text)>;

    // Only through make_shared: routines and threads hold it weakly.
    static std::shared_ptr<LogUploader> create(MainThreadDispatcher& dispatcher, SaveSource saveSource);
    ~LogUploader() override;
    LogUploader(const LogUploader&) = delete;
    LogUploader& operator=(const LogUploader&) = delete;

    // --- ErrorReporter
    void sendError(const std::string& text) override { send(text); }
    void reportLogLine(const std::string& text) override;
    void sendSaveAndLog(const std::optional<std::string>& err, UploadDone done) override {
        SEND_SAVE_AND_LOG(err, std::move(done));
    }

    // Reports a text (none: the waiting upload's turn has come).
    void send(const std::optional<std::string>& err);
    void SEND_SAVE_AND_LOG(const std::optional<std::string>& err, UploadDone onComplete);
    // Joins add (when given) and copy on a background thread, then uploads the text.
    void sendLog(std::optional<std::vector<std::string>> add, std::vector<std::string> copy,
                 std::optional<std::string> err, UploadDone onComplete);
    // The upload request for the bytes of log, as a routine on the dispatcher's host.
    void sendRequestInternal(std::string log, std::optional<std::string> err, RequestDone done);

    // --- state, for the developer tools and tests
    // The pending texts joined with ",".
    std::string pendingErrors() const;
    int errorsCount() const { return errorsCount_; }
    double lastSendTime() const { return lastSendTime_; }
    // An upload waits for its turn.
    bool uploadScheduled() const { return coroSend_ != 0; }
    // Error lines still in their one-second delay.
    size_t delayedLines() const { return delayed_.size(); }
    // Background joins not yet handed back.
    size_t runningJoins() const;

  private:
    struct Pending {
        uint64_t seq;
        std::string text;
    };
    struct Delayed {
        double due;
        std::string text;
    };
    // Clears the scheduled upload's mark when the routine that holds it ends, however it ends.
    class ScheduleMark;

    LogUploader(MainThreadDispatcher& dispatcher, SaveSource saveSource);

    void addPending(std::string text);
    void forgetSentUpTo(uint64_t seq);
    void startDelayedLines();
    void scheduleUpload(double delay);
    static Routine delayedUpload(std::weak_ptr<LogUploader> owner, double due, ScheduleMark mark);
    void finishJoin(uint64_t worker);
    static std::string serverBase();

    // Reached only from actions drained by this dispatcher (posted through queue_), so never
    // after the engine has gone.
    MainThreadDispatcher* dispatcher_;
    std::shared_ptr<ActionQueue> queue_;
    SaveSource saveSource_;

    std::deque<Pending> pending_;
    size_t pendingBytes_ = 0;  // of the joined text
    uint64_t nextSeq_ = 1;
    double lastSendTime_ = 0;
    int errorsCount_ = 0;
    uint64_t coroSend_ = 0;  // the scheduled upload's mark; 0: none
    uint64_t nextMark_ = 1;

    std::deque<Delayed> delayed_;
    bool delayedRunning_ = false;

    mutable std::mutex workersMutex_;
    std::vector<std::pair<uint64_t, std::thread>> workers_;
    uint64_t nextWorker_ = 1;
};

}  // namespace vh
