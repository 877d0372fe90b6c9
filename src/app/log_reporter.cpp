/*
 * Collects error texts and uploads them to the backend with the captured log, at growing
 * intervals. A text enters through send, directly or from the delay queue, and joins the pending
 * list; send then uploads at once or schedules a routine that calls it again without a text. An
 * upload runs through SEND_SAVE_AND_LOG, sendLog, a joining thread and sendRequestInternal, and
 * its callback drops the carried texts on success. Just the worker list is locked, so other
 * threads must report through reportLogLine, which posts to the main thread. Routines, actions and
 * threads hold the uploader weakly and stop once it is gone.
 */
#include "app/log_reporter.h"

#include <algorithm>
#include <cmath>

#include "engine/http_await.h"
#include "engine/main_thread_dispatcher.h"
#include "engine/routine.h"
#include "platform/device_identity.h"
#include "platform/http_rules.h"
#include "platform/log.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/text_format.h"

namespace vh {
namespace {

// The filter asks for membership alone, so the order and the second comma have no effect.
constexpr std::string_view kErrAlphabet = "qwertyuiopasdfghjklzxcvbnm ,QWERTYUIOPASDFGHJKLZXCVBNM,0123456789";
// A text of exactly 1024 bytes is scanned whole; one of 1025 is cut to 1023.
constexpr size_t kErrLongText = 1024;
constexpr size_t kErrCutTo = 1023;
constexpr size_t kErrMax = 500;

std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The argument is a point on the realTimeSinceStart clock, not a duration; a time already past
// meets the condition at its first check.
Routine waitRealSeconds(double until) {
    co_await waitUntil([until] { return realTimeSinceStart() >= until; });
}

}  // namespace

// Line breaks and colons are among the characters dropped, so a text of several lines stays one
// header value: "a\nb: 1" becomes "ab 1".
std::string cleanErrorHeader(std::string_view err) {
    if (err.size() > kErrLongText) err = err.substr(0, kErrCutTo);
    std::string out;
    out.reserve(std::min(err.size(), kErrMax));
    for (const char c : err) {
        if (kErrAlphabet.find(c) == std::string_view::npos) continue;
        out += c;
        if (out.size() == kErrMax) break;
    }
    return out;
}

std::vector<std::string> logHeaderLines(const DeviceIdentity& device, const SettingsStore& settings) {
    std::vector<std::string> lines{
        "version: " + device.appVersion,
        "device id: " + device.installId,
        "system info: " + device.model + " " + device.name + " " + device.operatingSystem,
    };
    // A missing key reads as 0 and adds no line; a negative value is written like a positive one.
    if (const int cheater = settings.GetInt("TIME_CHEATER", 0); cheater != 0) {
        lines.push_back("TIME_CHEATER:" + std::to_string(cheater));
    }
    return lines;
}

std::string joinUploadText(const std::vector<std::string>* add, const std::vector<std::string>& copy) {
    // Counts each entry plus its line feed, so the text is allocated once: {"a"} and {"bc"} need 2
    // + 3 = 5 bytes.
    size_t size = 0;
    if (add) {
        for (const std::string& s : *add) size += s.size() + 1;
    }
    for (const std::string& s : copy) size += s.size() + 1;
    std::string out;
    out.reserve(size);
    const auto append = [&out](const std::vector<std::string>& lines) {
        for (const std::string& s : lines) {
            out += s;
            out += '\n';
        }
    };
    if (add) append(*add);
    append(copy);
    return out;
}

// A coroutine parameter lives in the routine's frame, so its destructor runs when the routine
// ends and also when it is dropped without ever running to the end.
class LogUploader::ScheduleMark {
  public:
    ScheduleMark(std::weak_ptr<LogUploader> owner, uint64_t mark) : owner_(std::move(owner)), mark_(mark) {}
    // The source's mark becomes 0, so destroying the moved-from object on the way into the
    // routine's frame does not clear coroSend_ while the upload still waits.
    ScheduleMark(ScheduleMark&& other) noexcept
        : owner_(std::move(other.owner_)), mark_(std::exchange(other.mark_, 0)) {}
    ScheduleMark& operator=(ScheduleMark&&) = delete;
    ScheduleMark(const ScheduleMark&) = delete;
    ScheduleMark& operator=(const ScheduleMark&) = delete;
    ~ScheduleMark() {
        if (mark_ == 0) return;
        // Clears its own mark alone: a routine that ends with mark 3 leaves a newer 4 in place.
        if (const auto owner = owner_.lock(); owner && owner->coroSend_ == mark_) owner->coroSend_ = 0;
    }

  private:
    std::weak_ptr<LogUploader> owner_;
    uint64_t mark_;
};

std::shared_ptr<LogUploader> LogUploader::create(MainThreadDispatcher& dispatcher, SaveSource saveSource) {
    // The constructor is private, out of make_shared's reach; ownership by a shared_ptr is what
    // makes weak_from_this usable.
    return std::shared_ptr<LogUploader>(new LogUploader(dispatcher, std::move(saveSource)));
}

LogUploader::LogUploader(MainThreadDispatcher& dispatcher, SaveSource saveSource)
    : dispatcher_(&dispatcher), queue_(dispatcher.queue()), saveSource_(std::move(saveSource)) {}

LogUploader::~LogUploader() {
    std::vector<std::pair<uint64_t, std::thread>> left;
    {
        std::lock_guard lock(workersMutex_);
        // The threads are taken out under the lock but joined without it. Each must be joined,
        // since destroying a joinable std::thread ends the process.
        left.swap(workers_);
    }
    for (auto& [id, thread] : left) {
        if (thread.joinable()) thread.join();
    }
}

std::string LogUploader::serverBase() {
    return platform().appConfig().backendBaseUrl;
}

void LogUploader::reportLogLine(const std::string& text) {
    // Any thread may log; the delay queue lives on the main thread.
    const double due = realTimeSinceStart() + kLineDelaySeconds;
    queue_->post([owner = weak_from_this(), due, text] {
        const auto self = owner.lock();
        if (!self) return;
        self->delayed_.push_back({due, text});
        self->startDelayedLines();
    });
}

// One routine serves every delayed line, oldest first, and ends when none is left.
void LogUploader::startDelayedLines() {
    if (delayedRunning_ || delayed_.empty()) return;
    delayedRunning_ = true;
    struct RunningMark {
        std::weak_ptr<LogUploader> owner;
        RunningMark(const RunningMark&) = delete;
        RunningMark& operator=(const RunningMark&) = delete;
        // Moving empties the source's weak pointer, so the temporary's destructor finds no owner
        // and leaves delayedRunning_ set.
        RunningMark(RunningMark&&) noexcept = default;
        RunningMark& operator=(RunningMark&&) = delete;
        explicit RunningMark(std::weak_ptr<LogUploader> o) : owner(std::move(o)) {}
        ~RunningMark() {
            if (const auto self = owner.lock()) self->delayedRunning_ = false;
        }
    };
    // The routine outlives this lambda object, so it gets its state as parameters, which are kept
    // in its frame; captures would dangle after the first wait.
    auto run = [](std::weak_ptr<LogUploader> owner, RunningMark /*mark*/) -> Routine {
        for (;;) {
            double due = 0;
            {
                // This strong pointer ends with the block, before the wait, so a waiting routine
                // does not keep the uploader alive.
                const auto self = owner.lock();
                if (!self || self->delayed_.empty()) co_return;
                due = self->delayed_.front().due;
            }
            co_await waitRealSeconds(due);
            const auto self = owner.lock();
            if (!self || self->delayed_.empty()) co_return;
            std::string text = std::move(self->delayed_.front().text);
            self->delayed_.pop_front();
            self->send(text);
        }
    };
    dispatcher_->start(run(weak_from_this(), RunningMark(weak_from_this())));
}

void LogUploader::addPending(std::string text) {
    if (text.size() > kMaxPendingBytes) text.resize(kMaxPendingBytes);
    // Every text but the first adds one byte for its comma: "ab" and then "cde" give 2 + 4 = 6,
    // the length of "ab,cde".
    pendingBytes_ += text.size() + (pending_.empty() ? 0 : 1);
    pending_.push_back({nextSeq_++, std::move(text)});
    size_t dropped = 0;
    // The newest text survives, as it was cut to fit alone. With 8000 bytes pending, a text of 500
    // makes 8501, over 8192; dropping the older one takes off 8001 and leaves 500.
    while (pendingBytes_ > kMaxPendingBytes && pending_.size() > 1) {
        pendingBytes_ -= pending_.front().text.size() + 1;
        pending_.pop_front();
        ++dropped;
    }
    if (dropped > 0) Log::warningF("log upload: {0} older error texts dropped", dropped);
}

void LogUploader::forgetSentUpTo(uint64_t seq) {
    // Sequence numbers rise along the queue, so the carried texts still pending are a run at its
    // front. Those already dropped for space are simply absent, and later ones stay.
    while (!pending_.empty() && pending_.front().seq <= seq) {
        pendingBytes_ -= pending_.front().text.size() + (pending_.size() > 1 ? 1 : 0);
        pending_.pop_front();
    }
}

std::string LogUploader::pendingErrors() const {
    std::string out;
    out.reserve(pendingBytes_);
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (i > 0) out += ',';
        out += pending_[i].text;
    }
    return out;
}

void LogUploader::send(const std::optional<std::string>& err) {
    if (err) {
        Log::info(">>>send error " + *err);
        addPending(*err);
        if (coroSend_ != 0) return;  // the waiting upload takes it along
    }
    // An earlier upload may have succeeded while this one waited; returning here leaves the
    // back-off unchanged.
    if (pending_.empty()) return;  // nothing left to report
    const double now = realTimeSinceStart();
    // After three uploads, the last at 100 s, the next is due at 100 + 8 = 108 s; the wait stops
    // growing at 1024 s. errorsCount_ grows with successful uploads too and is not reset.
    const double due = lastSendTime_ + std::pow(2.0, std::min(kMaxBackoffPower, errorsCount_));
    if (now >= due) {
        // The state is updated before the upload starts, because the save source may itself report
        // an error. With the old mark still set, that text would wait for a routine that has
        // already had its turn; now it schedules a new one.
        coroSend_ = 0;
        errorsCount_ += 1;
        lastSendTime_ = now;
        // Texts reported while the request is under way get higher numbers, so its success does
        // not remove them.
        const uint64_t upTo = pending_.back().seq;
        SEND_SAVE_AND_LOG(pendingErrors(), [owner = weak_from_this(), upTo](bool ok, const std::string&) {
            if (!ok) return;  // the texts go again with the next upload
            if (const auto self = owner.lock()) self->forgetSentUpTo(upTo);
        });
        return;
    }
    scheduleUpload(due - now);
}

Routine LogUploader::delayedUpload(std::weak_ptr<LogUploader> owner, double due, ScheduleMark /*mark*/) {
    co_await waitRealSeconds(due);
    // The mark parameter is still alive during this call, so send has to clear or replace
    // coroSend_ itself.
    if (const auto self = owner.lock()) self->send(std::nullopt);
}

void LogUploader::scheduleUpload(double delay) {
    Log::infoF("invokeWithDelay {0}", delay);
    const uint64_t mark = nextMark_++;
    // Set before the action is posted, so errors reported until the queue is drained join this
    // upload instead of scheduling another.
    coroSend_ = mark;
    const double due = realTimeSinceStart() + delay;
    queue_->post([owner = weak_from_this(), due, mark] {
        const auto self = owner.lock();
        if (!self) return;
        self->dispatcher_->start(delayedUpload(owner, due, ScheduleMark(owner, mark)));
    });
}

void LogUploader::SEND_SAVE_AND_LOG(const std::optional<std::string>& err, UploadDone onComplete) {
    Log::info("SEND_SAVE_AND_LOG with " + err.value_or(""));
    std::optional<std::string> save;
    // A save source that throws a std::exception costs just the save; the log is still uploaded.
    try {
        if (saveSource_) save = saveSource_();
    } catch (const std::exception& e) {
        Log::warningF("log upload: no save text: {0}", e.what());
    }
    std::vector<std::string> header = logHeaderLines(platform().device(), platform().settings());
    if (!save) {
        sendLog(std::move(header), Dev::LogTracer::logData(), err, std::move(onComplete));
        return;
    }
    // The save goes first, without header lines or error text. The log follows even if that upload
    // failed, is read only then, and its result alone reaches onComplete.
    sendLog(std::nullopt, {std::move(*save)}, std::nullopt,
            [owner = weak_from_this(), header = std::move(header), err, onComplete = std::move(onComplete)](
                bool /*ok*/, const std::string& id) mutable {
                Log::info("Save sent log id: " + id);
                const auto self = owner.lock();
                if (!self) return;
                self->sendLog(std::move(header), Dev::LogTracer::logData(), err, std::move(onComplete));
            });
}

void LogUploader::sendLog(std::optional<std::vector<std::string>> add, std::vector<std::string> copy,
                          std::optional<std::string> err, UploadDone onComplete) {
    Log::infoF("sending log to server...{0}", copy.size());
    auto wrapper = [onComplete = std::move(onComplete)](bool ok, const std::string& text) {
        Log::info("LOG " + text);
        // The caller gets the plain word "error" on failure; the reason is written to the log
        // only.
        if (onComplete) onComplete(ok, ok ? text : std::string("error"));
    };
    if (serverBase().empty()) {
        // Nothing leaves the machine; the failure arrives as a request's would, on the main thread.
        queue_->post([wrapper = std::move(wrapper)] { wrapper(false, "no server configured"); });
        return;
    }
    const uint64_t worker = nextWorker_++;
    // Held until the new thread is in the list, so finishJoin cannot search for its id too early.
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back(
        worker,
        std::thread([owner = weak_from_this(), queue = queue_, worker, add = std::move(add),
                     copy = std::move(copy), err = std::move(err), wrapper = std::move(wrapper)]() mutable {
            std::string text = joinUploadText(add ? &*add : nullptr, copy);
            queue->post([owner, worker, text = std::move(text), err = std::move(err),
                         wrapper = std::move(wrapper)]() mutable {
                const auto self = owner.lock();
                if (!self) return;
                self->finishJoin(worker);
                self->sendRequestInternal(std::move(text), std::move(err), std::move(wrapper));
            });
        }));
}

void LogUploader::finishJoin(uint64_t worker) {
    std::thread done;
    {
        std::lock_guard lock(workersMutex_);
        const auto it = std::find_if(workers_.begin(), workers_.end(),
                                     [worker](const auto& w) { return w.first == worker; });
        if (it == workers_.end()) return;
        // Moved out so that the join happens without holding the mutex.
        done = std::move(it->second);
        workers_.erase(it);
    }
    // It posted this action as its last step: the join waits at most for its return.
    if (done.joinable()) done.join();
}

size_t LogUploader::runningJoins() const {
    std::lock_guard lock(workersMutex_);
    return workers_.size();
}

void LogUploader::sendRequestInternal(std::string log, std::optional<std::string> err, RequestDone done) {
    const std::string base = serverBase();
    if (base.empty()) {
        queue_->post([done = std::move(done)] {
            if (done) done(false, "no server configured");
        });
        return;
    }
    HttpRequest request = HttpRequest::post(base + kUploadPath, std::move(log));
    const DeviceIdentity& device = platform().device();
    // A save upload passes no error and so has no "err" header.
    if (err) request.headers.emplace_back("err", cleanErrorHeader(*err));
    request.headers.emplace_back("deviceID", cleanHeaderValue(device.installId));
    request.headers.emplace_back("version", cleanHeaderValue(device.appVersion));
    request.headers.emplace_back("model", cleanHeaderValue(device.model));
    request.headers.emplace_back("os", cleanHeaderValue(device.operatingSystem));
    request.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    // The id, and room for the reply's header lines, which count against the same cap.
    request.maxBytes = kMaxLogIdBytes * 2;

    // Without captures for the same reason as the delayed-line routine: request and callback must
    // live in the frame across the await.
    auto run = [](HttpRequest request, RequestDone done) -> Routine {
        const HttpResult r = co_await awaitHttp(platform().http(), std::move(request));
        if (!done) co_return;
        if (!r.ok()) {
            // A failure without a text of its own is reported by the name of its kind.
            done(false, r.error.empty() ? std::string(r.kindName()) : r.error);
            co_return;
        }
        // The id reaches a label and the support mail: nothing of the reply but its text.
        done(true, printableText(trimmed(r.body), kMaxLogIdBytes));
    };
    queue_->post(
        [owner = weak_from_this(), request = std::move(request), done = std::move(done), run]() mutable {
            const auto self = owner.lock();
            if (!self) return;
            self->dispatcher_->start(run(std::move(request), std::move(done)));
        });
}

}  // namespace vh
