/*
 * Queues analytics events and delivers them to the game's own server in order, keeping the
 * undelivered ones on disk. Custom turns an event into a message and push appends it; uploadLoop
 * sends the head and removes it once it is accepted or finally refused, while persistLoop writes
 * the queue whenever it changed. The messages and their ready-made JSON texts sit in two parallel
 * deques, so each insertion or removal must touch both. Init has to run first, because events are
 * dropped until it has turned the service on.
 */
#include "app/own_analytics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/empty_mono.h"
#include "engine/engine.h"
#include "engine/http_await.h"
#include "platform/analytics_backends.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

using ordered_json = nlohmann::ordered_json;

// Texts from outside (a notification's data) may hold broken UTF-8; it is replaced, never thrown.
std::string dumpText(const ordered_json& j) {
    // The indent of -1 gives compact text on one line. With the library's default error handler,
    // invalid UTF-8 would throw here.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Waits for wall-clock seconds of the platform's clock, so that the game's speed does not change
// the back-off and a manual clock drives it in tests. A clock set back ends the wait.
WaitAwaiter waitClockSeconds(double seconds) {
    // The start and the length are captured by value because the condition is still polled after
    // this function has returned.
    const int64_t start = platform().clock().unixMillis();
    const auto ms = static_cast<int64_t>(std::llround(seconds * 1000));
    return waitUntil([start, ms] {
        const int64_t now = platform().clock().unixMillis();
        return now - start >= ms || now < start;
    });
}

// Refusals that the same message would get again: no point in sending it again.
bool refusedForGood(const HttpResult& r) {
    // A 404 is final, while 408 (timeout) and 429 (too many requests) may pass later and are
    // retried. Server errors from 500 up and failures without an HTTP status are retried too.
    return r.kind == HttpResultKind::HttpError && r.status >= 400 && r.status < 500 && r.status != 408 &&
           r.status != 429;
}

}  // namespace

OwnAnalyticsImplementation* OwnAnalyticsImplementation::instance = nullptr;

// The result goes into the message as a string, so the wire format holds JSON text inside JSON. A
// single pair gives {"v":["name","value"]}.
std::string OwnAnalyticsImplementation::Data::text() const {
    ordered_json j;
    j["v"] = v;
    return dumpText(j);
}

// The ordered JSON type keeps the order of insertion; the plain one would sort the keys by name.
ordered_json OwnAnalyticsImplementation::Message::toJson() const {
    ordered_json j;
    j["data"] = data;
    j["attr"] = attr;
    j["tm"] = tm;
    j["id"] = id;
    j["nm"] = nm;
    return j;
}

std::string OwnAnalyticsImplementation::Message::body() const {
    return dumpText(toJson());
}

// Presence and type of each key are checked before any value is read, so a damaged entry gives
// nullopt and not an exception. Additional keys are ignored, and the range of tm is not checked.
std::optional<OwnAnalyticsImplementation::Message> OwnAnalyticsImplementation::Message::fromJson(
    const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto text = [&j](const char* key) -> const nlohmann::json* {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? &*it : nullptr;
    };
    const auto tm = j.find("tm");
    if (!text("data") || !text("attr") || !text("id") || !text("nm") || tm == j.end() ||
        !tm->is_number_integer())
        return std::nullopt;
    return Message{j["data"].get<std::string>(), j["attr"].get<std::string>(), tm->get<int64_t>(),
                   j["id"].get<std::string>(), j["nm"].get<std::string>()};
}

OwnAnalyticsImplementation::OwnAnalyticsImplementation(Engine& engine)
    : engine_(engine), deviceID_(platform().device().installId) {
    instance = this;
}

// The pointer is cleared only if it still refers to this object, as a newer one may have taken it
// over. The host may already be gone, in which case the handle gives null.
OwnAnalyticsImplementation::~OwnAnalyticsImplementation() {
    if (instance == this) instance = nullptr;
    // The routines hold this object: they end with their host.
    if (GameObject* o = host_.get()) o->scene().destroyNow(o);
}

// The saved queue is loaded before anything new can be queued, so messages of the last run go out
// first. Without a server address the call still counts as done, and a later call does not turn
// the service on.
void OwnAnalyticsImplementation::Init() {
    if (initialized_) return;
    initialized_ = true;
    if (platform().appConfig().backendBaseUrl.empty()) {
        Log::info("own analytics off: no backend server");
        return;
    }
    active_ = true;
    load();

    // Under the dispatcher's host: a scene of its own that no scene load or full reload touches.
    GameObject& root = engine_.dispatcher().host();
    GameObject* object = root.scene().create(kObjectName, &root);
    host_ = object;
    auto* mono = object->addComponent<EmptyMono>();
    mono->startRoutine(uploadLoop());
    mono->startRoutine(persistLoop());

    // The listener holds a plain this pointer, so it needs a sign that the object still exists. A
    // weak pointer gives one without prolonging the life of the token.
    std::weak_ptr<int> alive = alive_;
    engine_.addAppListener([this, alive](AppEvent e) {
        if (alive.expired()) return;
        if (e == AppEvent::Pause || e == AppEvent::Quit) persist();
    });
}

void OwnAnalyticsImplementation::Custom(const std::string& id, const AnalyticsText& p1,
                                        const AnalyticsText& v1, const AnalyticsText& p2,
                                        const AnalyticsText& v2, const AnalyticsText& p3,
                                        const AnalyticsText& v3) {
    if (!active_) return;
    Data data;
    for (AnalyticsPair& p : completePairs(p1, v1, p2, v2, p3, v3)) {
        data.v.push_back(std::move(p.name));
        data.v.push_back(std::move(p.value));
    }
    Message m;
    m.data = data.text();
    if (id == "new_session") m.attr = platform().settings().GetString(kAttributionDataKey, "");
    const int64_t ms = platform().clock().unixMillis();
    // The remainder of a negative number is negative in C++, so 1000 is added and the remainder
    // taken again: -250 becomes 750, and 1234567 becomes 567.
    m.tm = (ms % 1000 + 1000) % 1000;
    m.id = deviceID_;
    m.nm = id;
    push(std::move(m));
}

// At the limit one message leaves for each that enters, so the size stays at kMaxQueue.
void OwnAnalyticsImplementation::push(Message message) {
    if (queue_.size() >= kMaxQueue) {
        // The head may be on its way to the server; the oldest one waiting goes instead.
        const size_t oldest = inFlight_ ? 1 : 0;
        // Warns once per run of overflows; the flag is cleared by the next push that finds room.
        if (!overflowing_)
            Log::warningF("analytics queue full ({0} messages): the oldest are dropped", kMaxQueue);
        overflowing_ = true;
        // Removing the head during a request would make popHead discard the following message,
        // unsent, when the reply arrives.
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(oldest));
        bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(oldest));
    } else {
        overflowing_ = false;
    }
    // The text must be made before the message is moved into the queue.
    bodies_.push_back(message.body());
    queue_.push_back(std::move(message));
    changed_ = true;
}

// The head stays queued until the reply is in, so a queue file written meanwhile still contains
// it. If the process ends at that point, the message is sent again in the next run.
Routine OwnAnalyticsImplementation::uploadLoop() {
    const std::string url = platform().appConfig().backendBaseUrl + kPath;
    for (;;) {
        if (queue_.empty()) {
            co_await waitClockSeconds(kWaitSeconds);
            continue;
        }
        HttpRequest request = HttpRequest::post(url, bodies_.front());
        request.headers.emplace_back("Content-Type", "application/json");
        inFlight_ = true;
        const HttpResult result = co_await awaitHttp(platform().http(), std::move(request));
        inFlight_ = false;
        if (result.ok()) {
            popHead();
            // A success takes only one step off the back-off. After five failures and one success
            // the count is 4, so the next failure waits 2^5 = 32 seconds again.
            errorsCount_ = std::max(0, errorsCount_ - 1);
            co_await waitClockSeconds(kWaitSeconds);
        } else if (refusedForGood(result)) {
            // The event name is read from the head, so the warning has to come before popHead.
            Log::warningF("analytics event {0} dropped: the server refused it with {1}", queue_.front().nm,
                          result.status);
            popHead();
            co_await waitClockSeconds(kWaitSeconds);
        } else {
            errorsCount_ += 1;
            // The count was raised just before, so the first failure waits 2 seconds, the second
            // 4, and from the eighth on it is 256. The head is kept and is tried again after the
            // wait.
            co_await waitClockSeconds(std::exp2(std::min(kMaxBackOffPower, errorsCount_)));
        }
    }
}

void OwnAnalyticsImplementation::popHead() {
    queue_.pop_front();
    bodies_.pop_front();
    changed_ = true;
}

// The result of persist is not needed here: after a failed write the queue is still marked as
// changed, and the next round tries again.
Routine OwnAnalyticsImplementation::persistLoop() {
    for (;;) {
        co_await waitClockSeconds(kWaitSeconds);
        persist();
    }
}

// Nothing suspends between building the text and clearing the mark, so no message can slip in
// unnoticed. An emptied queue is written as "[]", which replaces the old list and keeps delivered
// messages from coming back.
bool OwnAnalyticsImplementation::persist() {
    if (!active_ || !changed_) return true;
    // The file is the list of the messages' bodies, which are kept ready for sending anyway.
    size_t size = 2;
    for (const std::string& b : bodies_) size += b.size() + 1;
    std::string text;
    text.reserve(size);
    text.push_back('[');
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (i > 0) text.push_back(',');
        text += bodies_[i];
    }
    text.push_back(']');
    const fs::path file = platform().dataDir() / kQueueFile;
    std::string failure;
    if (!writeDataFileSafely(platform().files(), file, text, ".tmp", &failure)) {
        Log::warningF("analytics queue not saved: {0}", failure);
        return false;
    }
    changed_ = false;
    return true;
}

void OwnAnalyticsImplementation::load() {
    FileOps& files = platform().files();
    const fs::path file = platform().dataDir() / kQueueFile;
    const std::optional<std::string> text = files.readWhole(file);
    if (!text) {
        if (files.exists(file)) Log::warningF("analytics queue not readable: {0}", systemReason());
        return;
    }
    // With exceptions off, malformed text gives a discarded value that is not an array, so broken
    // JSON and a wrong top-level type take the same path below.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) {
        // The damaged file is renamed because the next persist would otherwise overwrite it.
        fs::path aside = file;
        aside += ".corrupt-" + utcStamp(platform().clock().utcTicks());
        Log::warningF("analytics queue file is unreadable, moved aside to {0}", aside.filename().string());
        if (!files.replace(file, aside)) Log::warningF("cannot move aside {0}", file.filename().string());
        return;
    }
    size_t skipped = 0;
    for (const nlohmann::json& j : doc) {
        if (std::optional<Message> m = Message::fromJson(j)) {
            // The text is made anew from the accepted fields, so both deques match again. Loading
            // does not mark the queue as changed, and the file stays as it is until the first push
            // or removal.
            bodies_.push_back(m->body());
            queue_.push_back(std::move(*m));
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) Log::warningF("analytics queue file: {0} entries were not messages", skipped);
    while (queue_.size() > kMaxQueue) {
        queue_.pop_front();
        bodies_.pop_front();
    }
    if (!queue_.empty()) Log::infoF("analytics queue: {0} messages from the last run", queue_.size());
}

// Constructing the own-server back-end already sets its instance pointer, before Init is called.
// It keeps a reference to the engine, which must therefore outlive it.
std::vector<std::shared_ptr<IAnalyticsImplementation>> makeAnalyticsBackends(Engine& engine) {
    return {std::make_shared<SocialAnalyticsImplementation>(), std::make_shared<AttributionAnalytics>(),
            std::make_shared<PlatformAnalyticsImplementation>(),
            std::make_shared<OwnAnalyticsImplementation>(engine)};
}

}  // namespace vh
