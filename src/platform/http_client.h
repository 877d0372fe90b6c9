#pragma once
// HTTP requests without a thread of their own. Transfers advance only inside pump(), which the
// engine calls once per frame on the main thread, and every completion runs there, inside a
// pump(): the request that was sent and every result that is delivered stay on one thread.
//
// Each accepted or refused request completes exactly once, in a later pump() than the send():
// a refused address (see http_rules.h), an empty address ("no server configured") and a
// cancelled request included. Nothing blocks a frame: a slow server only means more frames
// until the completion.
//
//     platform().http().send(HttpRequest::get(url), [](HttpResult r) {
//         if (r.ok()) use(r.body); else Log::infoF("failed: {0}, {1}", r.kindName(), r.error);
//     });
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vh {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The largest reply a request takes unless it asks for more.
inline constexpr size_t kHttpDefaultMaxBytes = size_t{1} << 20;
// For the larger documents: design data, localisation and saves.
inline constexpr size_t kHttpLargeMaxBytes = size_t{8} << 20;

struct HttpRequest {
    enum class Method { Get, Post };

    Method method = Method::Get;
    std::string url;
    // Values are cleaned of CR, LF and non-printable bytes before they are sent; a header with an
    // invalid name is left out (with an error line).
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds connectTimeout{10000};
    // For the whole request, redirects included.
    std::chrono::milliseconds totalTimeout{30000};
    // A reply (headers and body) larger than this fails as too large.
    size_t maxBytes = kHttpDefaultMaxBytes;

    static HttpRequest get(std::string url);
    static HttpRequest post(std::string url, std::string body);
};

enum class HttpResultKind { Success, ConnectionError, HttpError, Refused, TooLarge, Timeout, Cancelled };

const char* httpResultKindName(HttpResultKind kind);

struct HttpResult {
    HttpResultKind kind = HttpResultKind::ConnectionError;
    long status = 0;      // the final response's status; 0 without one
    HttpHeaders headers;  // the final response's headers, in the order received
    std::string body;
    std::string error;  // empty on success

    // The transport worked and the final status is below 400.
    bool ok() const { return kind == HttpResultKind::Success; }
    const char* kindName() const { return httpResultKindName(kind); }
    // The first header of that name, case ignored.
    std::optional<std::string> header(std::string_view name) const;
};

using HttpRequestId = uint64_t;

class HttpClient {
  public:
    using Completion = std::function<void(HttpResult)>;

    // Touches no network library until the first request.
    HttpClient();
    // Drops what is in flight; no completion runs.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; its completion runs in a later pump().
    HttpRequestId send(HttpRequest request, Completion done);
    // Stops the request; its completion runs in the next pump() with the kind Cancelled. False
    // when the id is not pending (unknown, or delivered already).
    bool cancel(HttpRequestId id);
    // Advances the transfers and runs the completions that are ready. Costs one check when
    // nothing is pending.
    void pump();

    // Requests whose completion has not run yet.
    size_t pending() const { return transfers_.size() + ready_.size(); }
    // Expires with the client, so that something that may outlive it can tell before it calls.
    std::weak_ptr<void> lifetime() const { return lifetime_; }

  private:
    struct Transfer;
    struct Ready {
        HttpRequestId id;
        HttpResult result;
        Completion done;
    };

    void fail(HttpRequestId id, Completion done, HttpResultKind kind, std::string error);
    bool ensureMulti();
    // Sets up the transfer's next hop and hands it to the multi handle; false on a failure,
    // which has then been recorded as the transfer's result.
    bool startHop(Transfer& t);
    // The transfer's hop ended: follow a redirect or record the result.
    void finishHop(Transfer& t, int curlCode);
    void complete(HttpRequestId id, HttpResult result);
    void release(Transfer& t);

    void* multi_ = nullptr;  // CURLM*
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
    std::deque<Ready> ready_;
    HttpRequestId nextId_ = 1;
    bool warnedNoServer_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace vh
