#pragma once
// A stand-in for the game's servers inside the test process: an HTTP server on 127.0.0.1, on a
// port chosen at run time, that records every request and answers from a script.
//
//     LoopbackServer server;
//     server.script("GET", "/kw/config/config.json", {ScriptedReply::of(500), ScriptedReply::of(200, "{}")});
//     ... request server.url() + "/kw/config/config.json" ...
//     EXPECT_EQ(server.requests().at(0).query, "timestamp=1");
//
// Without a script the built-in routes answer (the game's own paths): GET /kw/config/config.json
// (a default platform configuration), GET /kw/config/data_<version>.xml (a document with the
// version-3 marker), POST /analytics/event ("ok"), POST /log/upload (stores the body and answers
// its id: "1", "2", ...), GET /log/<id> (a stored upload), GET /dev/config.xml and /dev/local.xml.
// Anything else is a 404.
//
// The server stops itself after a set number of requests or seconds, so a test that loops on
// requests cannot run for ever.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vh::test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // as sent, without the "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, case ignored.
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // How long the reply waits before it goes out; a stopping server cuts it short.
    std::chrono::milliseconds delay{0};
    // Sent in chunks, without a length up front.
    bool chunked = false;

    static ScriptedReply of(int status, std::string body = {}, std::string contentType = "text/plain") {
        ScriptedReply r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
};

struct LoopbackServerLimits {
    size_t maxRequests = 1000;
    std::chrono::seconds maxSeconds{120};
};

class LoopbackServer {
  public:
    // Binds and starts listening; running() tells whether that worked.
    explicit LoopbackServer(LoopbackServerLimits limits = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool running() const;
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    // Replies for requests of that method and path, one per request in order; the last one
    // repeats. Replaces an earlier script of the same route.
    void script(std::string method, std::string path, std::vector<ScriptedReply> replies);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits until at least n requests have arrived; false when the time ran out first.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout) const;

    // Stops listening; delayed replies are cut short. The port is closed afterwards.
    void stop();

    // A loopback port on which nothing listens.
    static int closedPort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace vh::test
