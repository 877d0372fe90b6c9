#pragma once
// The game's own analytics server. Every event becomes one message in a first-in first-out queue;
// a routine on the surviving object "OwnAnalytics" sends the head message as a POST to
// <backend base> + "/analytics/event", one at a time and in order, and removes it when the server
// took it. Failures back off: 2^min(8, n) s after the n-th consecutive one.
//
// The queue survives the process: it is written to "analytics_queue.json" in the data folder
// (safely, through a temporary file) when it changed, at most every 3 s and on pause and quit,
// and read back when the next run starts, so a run that ends while the server is away loses
// nothing. It holds at most kMaxQueue messages; the oldest go first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "engine/routine.h"
#include "platform/analytics.h"

namespace vh {

class Engine;
class GameObject;

class OwnAnalyticsImplementation final : public IAnalyticsImplementation {
  public:
    static constexpr const char* kObjectName = "OwnAnalytics";
    static constexpr const char* kQueueFile = "analytics_queue.json";
    static constexpr const char* kPath = "/analytics/event";
    static constexpr size_t kMaxQueue = 10000;
    // Between two messages, and between two writes of the queue file.
    static constexpr double kWaitSeconds = 3;
    static constexpr int kMaxBackOffPower = 8;

    // The parameters of one event: the complete pairs flattened, name1, value1, name2, ...
    struct Data {
        std::vector<std::string> v;
        std::string text() const;
    };

    // One event on the wire; the JSON keys in this order.
    struct Message {
        std::string data;  // the JSON text of the event's Data
        std::string attr;  // the stored attribution data for "new_session", else empty
        int64_t tm = 0;    // the millisecond part (0 to 999) of UTC now
        std::string id;    // the install id
        std::string nm;    // the event name

        nlohmann::ordered_json toJson() const;
        std::string body() const;
        // Nullopt unless j is an object holding the five keys with their types.
        static std::optional<Message> fromJson(const nlohmann::json& j);
        friend bool operator==(const Message&, const Message&) = default;
    };

    // Reads the install id of the installed platform. Init hosts the routines on engine.
    explicit OwnAnalyticsImplementation(Engine& engine);
    ~OwnAnalyticsImplementation() override;
    OwnAnalyticsImplementation(const OwnAnalyticsImplementation&) = delete;
    OwnAnalyticsImplementation& operator=(const OwnAnalyticsImplementation&) = delete;

    static OwnAnalyticsImplementation* instance;

    // Reads the queue file, creates "OwnAnalytics" (it survives scene loads and full reloads) and
    // starts the upload loop on it. Without a backend server nothing starts and events are
    // dropped. A second call does nothing.
    void Init() override;
    // Queues the event's message.
    void Custom(const std::string& id, const AnalyticsText& p1, const AnalyticsText& v1,
                const AnalyticsText& p2, const AnalyticsText& v2, const AnalyticsText& p3,
                const AnalyticsText& v3) override;

    // Called at every new session; the server needs nothing then.
    static void nextSession() {}

    const std::deque<Message>& queue() const { return queue_; }
    int errorsCount() const { return errorsCount_; }
    const std::string& deviceID() const { return deviceID_; }
    // The object hosting the loop, once Init started it.
    GameObject* host() const { return host_.get(); }
    // Writes the queue file when the queue changed since the last write; false when a write
    // failed (the file keeps its previous content and the queue stays marked as changed).
    bool persist();

  private:
    Routine uploadLoop();
    Routine persistLoop();
    void load();
    void push(Message message);
    void popHead();

    Engine& engine_;
    std::string deviceID_;
    std::deque<Message> queue_;
    // queue_[i].body(), made once when the message is queued.
    std::deque<std::string> bodies_;
    int errorsCount_ = 0;
    bool initialized_ = false;
    bool active_ = false;
    bool inFlight_ = false;
    bool changed_ = false;
    bool overflowing_ = false;
    Handle<GameObject> host_;
    // The engine's app listener outlives this object; it checks this first.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The back-ends in the order the shell registers them: social, attribution, app platform, own
// server (hosted on engine).
std::vector<std::shared_ptr<IAnalyticsImplementation>> makeAnalyticsBackends(Engine& engine);

}  // namespace vh
