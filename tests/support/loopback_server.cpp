/*
 * Answers HTTP requests on httplib's worker threads and keeps a record of them for the test
 * thread. Each request is copied, matched to a reply and recorded under one mutex, and the
 * response is written after the lock is released. A single condition variable wakes tests waiting
 * for requests, replies waiting out a delay, and a watchdog that ends the server at its limits.
 * Shutdown sets a flag first, so that the waiting threads let go before they are joined.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace vh::test {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has. The casts are needed since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// cpp-httplib files the connection's addresses among the request headers.
bool isConnectionInfo(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

const char* kDefaultRemoteConfig =
    R"({"ios":{"interstitial":240,"min_version":"0.0.0"},"google":{"interstitial":240,"min_version":"0.0.0"}})";

}  // namespace

// Returns a copy of the value; nullopt means the header is absent, while a header sent without a
// value gives an empty string.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

// The mutex guards stopping, recorded, scripts and uploads. The limits are set before the threads
// start and only read afterwards. Both threads must be joined before this object goes, because
// destroying a joinable std::thread terminates the process.
struct LoopbackServer::Impl {
    httplib::Server server;
    LoopbackServerLimits limits;
    std::thread listener;
    std::thread watchdog;

    mutable std::mutex mutex;
    // Shared by waiters with different conditions, hence notify_all: notify_one could wake one
    // whose condition does not hold yet.
    mutable std::condition_variable changed;
    bool stopping = false;
    std::vector<RecordedRequest> recorded;
    struct Script {
        std::vector<ScriptedReply> replies;
        // Counts the requests answered by this script, and may run past the number of replies.
        size_t next = 0;
    };
    std::map<std::pair<std::string, std::string>, Script> scripts;
    std::vector<std::string> uploads;

    // The reply for a request, under the lock.
    ScriptedReply replyFor(const RecordedRequest& r) {
        const auto it = scripts.find({r.method, r.path});
        // A script with an empty list counts as no script, so the built-in routes answer.
        if (it != scripts.end() && !it->second.replies.empty()) {
            Script& s = it->second;
            // With two replies, next values 0, 1 and 2 pick indexes 0, 1 and 1.
            const ScriptedReply& reply = s.replies[std::min(s.next, s.replies.size() - 1)];
            ++s.next;
            return reply;
        }
        // Built on first use and kept. regex_match has to cover the entire path, so a further
        // slash after data_ does not match.
        static const std::regex kDesignData(R"(/kw/config/data_[^/]+\.xml)");
        static const std::regex kLog(R"(/log/([0-9]+))");
        std::smatch m;
        if (r.method == "GET" && r.path == "/kw/config/config.json") {
            return ScriptedReply::of(200, kDefaultRemoteConfig, "application/json");
        }
        if (r.method == "GET" && std::regex_match(r.path, kDesignData)) {
            return ScriptedReply::of(200, "<!--###3###--><data></data>", "application/xml");
        }
        if (r.method == "POST" && r.path == "/analytics/event") return ScriptedReply::of(200, "ok");
        if (r.method == "POST" && r.path == "/log/upload") {
            uploads.push_back(r.body);
            // The size after the push is the id: the first upload gets 1 and is stored at index 0.
            return ScriptedReply::of(200, std::to_string(uploads.size()));
        }
        if (r.method == "GET" && std::regex_match(r.path, m, kLog)) {
            const size_t id = std::stoul(m[1].str());
            // Ids start at 1, so 0 is refused before id - 1 could wrap around.
            if (id >= 1 && id <= uploads.size()) return ScriptedReply::of(200, uploads[id - 1]);
            return ScriptedReply::of(404, "no such log");
        }
        if (r.method == "GET" && r.path == "/dev/config.xml") {
            return ScriptedReply::of(200, "<!--###3###--><data></data>", "application/xml");
        }
        if (r.method == "GET" && r.path == "/dev/local.xml") {
            return ScriptedReply::of(200, "<local></local>", "application/xml");
        }
        return ScriptedReply::of(404, "not found");
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // The query is cut from the raw target, so it stays as sent: "/a?x=1" gives "x=1", and a
        // target without "?" leaves it empty.
        if (const size_t q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [name, value] : req.headers) {
            if (!isConnectionInfo(name)) r.headers.emplace_back(name, value);
        }
        r.body = req.body;

        ScriptedReply reply;
        {
            // Choosing and recording under the same lock keeps the order of scripted replies equal
            // to the order in requests().
            std::unique_lock lock(mutex);
            reply = replyFor(r);
            recorded.push_back(std::move(r));
            // Signalled before any delay, so waitForRequests() can return while the reply is still
            // held back.
            changed.notify_all();
            if (reply.delay.count() > 0) {
                // The wait releases the mutex, so other requests go on meanwhile. It returns true
                // only when the server is stopping; on a timeout the chosen reply goes out
                // unchanged.
                if (changed.wait_for(lock, reply.delay, [this] { return stopping; })) {
                    reply = ScriptedReply::of(503, "stopping");
                }
            }
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (reply.chunked) {
            // The provider runs after handle() has returned, so the body is shared with the lambda
            // instead of living in the local reply.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            res.set_chunked_content_provider(
                reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
                    // The offset is the number of bytes already sent. A body of 150000 bytes goes
                    // out as 65536, 65536 and 18928, and the next call ends the stream; an empty
                    // body ends it at once.
                    if (offset < body->size()) {
                        sink.write(body->data() + offset, std::min<size_t>(64 * 1024, body->size() - offset));
                    } else {
                        sink.done();
                    }
                    return true;
                });
        } else {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    }

    void requestStop() {
        {
            // Setting the flag under the lock keeps a waiter from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
    }
};

LoopbackServer::LoopbackServer(LoopbackServerLimits limits) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.limits = limits;
    // Delayed replies each hold a worker, and the benchmarks keep ten of them waiting at once.
    s.server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // A kept-alive connection occupies a worker even when idle, so it is given up after one
    // second.
    s.server.set_keep_alive_timeout(1);
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    // Binding here, not in the listener thread, makes the port known before the constructor
    // returns. On failure no thread starts, and stop() then has nothing to join.
    port_ = s.server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    // listen_after_bind() blocks until the server is stopped, so it needs its own thread.
    s.listener = std::thread([&s] { s.server.listen_after_bind(); });
    // 0.11 has no wait_until_ready: poll until the listener runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s.watchdog = std::thread([&s] {
        std::unique_lock lock(s.mutex);
        // Ends at whichever comes first: a stop, the request limit or the time limit. With
        // maxRequests of 3, the third request is recorded before this wakes.
        s.changed.wait_for(lock, s.limits.maxSeconds,
                           [&s] { return s.stopping || s.recorded.size() >= s.limits.maxRequests; });
        s.stopping = true;
        // Delayed handlers need the mutex to wake and answer 503, so it is released before they
        // are notified.
        lock.unlock();
        s.changed.notify_all();
        s.server.stop();
    });
}

// The threads hold references into impl_, so they have to end before it is destroyed.
LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::running() const {
    return impl_->server.is_running();
}

std::string LoopbackServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::script(std::string method, std::string path, std::vector<ScriptedReply> replies) {
    std::lock_guard lock(impl_->mutex);
    // The 0 makes a replaced script begin again at its first reply.
    impl_->scripts[{std::move(method), std::move(path)}] = {std::move(replies), 0};
}

// A copy, so the caller can read it while further requests arrive.
std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

// Counts from the server's start, not from this call: if n requests are already recorded, it
// returns true at once.
bool LoopbackServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recorded.size() >= n; });
}

void LoopbackServer::stop() {
    Impl& s = *impl_;
    // The flag comes first, or joining the watchdog could last until its time limit. The second
    // server stop covers a server whose watchdog never started, and the joinable checks let the
    // destructor call this again after an explicit stop.
    s.requestStop();
    if (s.watchdog.joinable()) s.watchdog.join();
    s.server.stop();
    if (s.listener.joinable()) s.listener.join();
}

// Binding to port 0 lets the system pick a free port, getsockname reads which one, and closing the
// socket without ever listening leaves it unused. Returns 0 when a step fails.
int LoopbackServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace vh::test
