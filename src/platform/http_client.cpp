/*
 * Runs HTTP transfers on libcurl's multi interface and turns each outcome into a queued result.
 * send() checks the address, builds a Transfer and starts its first hop; pump() lets libcurl work,
 * hands ended hops to finishHop(), then delivers from ready_. A hop either leads to another
 * through startHop() or ends in complete(), which moves the completion from transfers_ to ready_
 * and frees the curl handles. Requests that fail before a Transfer exists reach the same queue
 * through fail(). Completions are called from pump() alone, so no caller is re-entered from send()
 * or cancel().
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>

#include "platform/http_rules.h"
#include "platform/log.h"

namespace vh {
namespace {

// The count is raised before it is compared, so five redirects are followed and the sixth fails:
// at most six hops per request.
constexpr int kMaxRedirects = 5;

// The sizes are compared first because std::equal reads b for as long as a lasts. The casts matter
// because std::tolower is undefined for negative char values.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into s and lives no longer than the text behind it. CR and LF are stripped
// only at the back, where a header line carries its line ending.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// Other 3xx codes, such as 304, are not followed; finishHop() reports them as Success because they
// are below 400.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HttpRequest HttpRequest::get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::post(std::string url, std::string body) {
    HttpRequest r;
    r.method = Method::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
}

const char* httpResultKindName(HttpResultKind kind) {
    switch (kind) {
        case HttpResultKind::Success:
            return "success";
        case HttpResultKind::ConnectionError:
            return "connection error";
        case HttpResultKind::HttpError:
            return "http error";
        case HttpResultKind::Refused:
            return "refused";
        case HttpResultKind::TooLarge:
            return "too large";
        case HttpResultKind::Timeout:
            return "timeout";
        case HttpResultKind::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// Repeated headers are stored as separate entries, so a caller that needs all of them must walk
// headers itself.
std::optional<std::string> HttpResult::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

// One request across all its hops. libcurl keeps raw pointers to this object and to its body and
// error buffer, so it must not move while a handle is alive; the unique_ptr in transfers_ keeps
// its address fixed when the map rehashes.
struct HttpClient::Transfer {
    HttpRequestId id = 0;
    HttpRequest request;  // the current hop's address, method and body
    Completion done;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // Set once in send() and not renewed by a redirect, so slow hops share one time budget.
    std::chrono::steady_clock::time_point deadline;
    int redirects = 0;
    // Bytes of the current hop only; startHop() sets it back to zero.
    size_t received = 0;
    bool tooLarge = false;
    HttpResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Both count against the one cap, so neither a long body nor endless header lines can grow
    // without bound.
    bool take(size_t bytes) {
        // A reply of exactly maxBytes passes: with a cap of 100, 60 and then 40 bytes are taken,
        // and one more byte sets tooLarge.
        received += bytes;
        if (received > request.maxBytes) tooLarge = true;
        return !tooLarge;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        if (!t->take(bytes)) return 0;  // aborts the transfer
        t->result.body.append(data, bytes);
        return bytes;
    }

    // Called by libcurl once per header line, with text that is not null-terminated.
    // "Content-Type: text/html" with its line ending is stored as "Content-Type" and "text/html";
    // the blank line that ends the headers has no colon and is only counted.
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        if (!t->take(bytes)) return 0;
        const std::string_view line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            t->result.headers.clear();  // an interim response (100 Continue) ended
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->result.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                           std::string(trim(line.substr(colon + 1))));
        }
        return bytes;
    }
};

HttpClient::HttpClient() = default;

// The easy handles are released first, since release() still needs the multi handle. Completions
// left in ready_ are destroyed without being called.
HttpClient::~HttpClient() {
    for (auto& [id, t] : transfers_) release(*t);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// The global set-up is tried once per process and its outcome is kept, so after a failure there
// each later call returns false. A failed curl_multi_init() is tried again at the next send().
bool HttpClient::ensureMulti() {
    if (multi_) return true;
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!initialised) return false;
    multi_ = curl_multi_init();
    return multi_ != nullptr;
}

void HttpClient::fail(HttpRequestId id, Completion done, HttpResultKind kind, std::string error) {
    HttpResult r;
    r.kind = kind;
    r.error = std::move(error);
    ready_.push_back({id, std::move(r), std::move(done)});
}

HttpRequestId HttpClient::send(HttpRequest request, Completion done) {
    // Taken before any check, so that a refused request also has an id that cancel() can find.
    const HttpRequestId id = nextId_++;
    if (request.url.empty()) {
        // The offline configuration: callers go on as if the network were down, without a line
        // per attempt.
        if (!warnedNoServer_) Log::info("no server configured");
        warnedNoServer_ = true;
        fail(id, std::move(done), HttpResultKind::ConnectionError, "no server configured");
        return id;
    }
    if (const auto why = httpAddressRefusal(request.url)) {
        Log::errorF("http request refused: {0}", *why);
        fail(id, std::move(done), HttpResultKind::Refused, *why);
        return id;
    }
    if (!ensureMulti()) {
        Log::error("http unavailable");
        fail(id, std::move(done), HttpResultKind::ConnectionError, "http unavailable");
        return id;
    }

    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    t.id = id;
    t.done = std::move(done);
    // Must be read before request is moved into the transfer below, as must the headers.
    t.deadline = std::chrono::steady_clock::now() + request.totalTimeout;
    for (const auto& [name, value] : request.headers) {
        if (!isValidHeaderName(name)) {
            Log::error("http header left out: bad name");
            continue;
        }
        const std::string clean = cleanHeaderValue(value);
        // "Name;" is how libcurl sends a header with an empty value ("Name:" would remove it).
        std::string line = name;
        line += clean.empty() ? ";" : ": ";
        line += clean;
        // curl_slist_append copies the text, so line may go out of scope.
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    // Without this libcurl waits up to a second for a "100 Continue" before larger bodies.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    t.request = std::move(request);
    // The transfer must be in the map before startHop(): a failure there ends in complete(), which
    // finds the completion by id and would otherwise drop it.
    transfers_.emplace(id, std::move(owned));
    startHop(t);
    return id;
}

// After false the transfer has been erased by complete(), so the caller must not touch t again.
bool HttpClient::startHop(Transfer& t) {
    using namespace std::chrono;
    const auto remaining = duration_cast<milliseconds>(t.deadline - steady_clock::now());
    // Less than a millisecond rounds down to 0 and must end here, because libcurl takes a timeout
    // of 0 as no limit at all.
    if (remaining.count() <= 0) {
        HttpResult r;
        r.kind = HttpResultKind::Timeout;
        r.error = "timed out";
        complete(t.id, std::move(r));
        return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        HttpResult r;
        r.error = "http unavailable";
        complete(t.id, std::move(r));
        return false;
    }
    t.easy = easy;
    // Whatever the previous hop left, such as the body of a redirect reply, is dropped here, so
    // the result holds the last response only.
    t.received = 0;
    t.tooLarge = false;
    t.result = HttpResult();
    t.errorBuffer[0] = '\0';

    const HttpRequest& q = t.request;
    curl_easy_setopt(easy, CURLOPT_URL, q.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, so that each target passes the same rules as the
    // first address (libcurl alone would let https lead to plain http elsewhere).
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // With 4 s of the total left and a connect timeout of 10 s, connecting gets 4 s.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(q.connectTimeout, remaining).count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    // Ends a reply early when its declared length is already over the cap; take() covers replies
    // that declare none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.maxBytes));
    if (isLoopbackHost(httpAddressHost(q.url))) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");  // a proxy from the environment never sees it
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    if (q.method == HttpRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
        // libcurl does not copy the body, so t.request.body must stay unchanged until this hop has
        // ended.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, q.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        HttpResult r;
        r.error = "http unavailable";
        complete(t.id, std::move(r));
        return false;
    }
    return true;
}

// Takes the result of one ended hop. t may be gone on return, since both complete() and a failing
// startHop() erase it.
void HttpClient::finishHop(Transfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpResult r = std::move(t.result);
    r.status = status;

    if (code == CURLE_OK && isRedirect(status)) {
        char* location = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        // A redirect status without a target falls through and is reported like any other reply
        // below 400.
        if (location) {
            // Copied because location belongs to the easy handle, which is freed before the next
            // hop starts.
            const std::string next(location);
            if (++t.redirects > kMaxRedirects) {
                r.kind = HttpResultKind::ConnectionError;
                r.error = "too many redirects";
                r.body.clear();
                complete(t.id, std::move(r));
                return;
            }
            if (const auto why = httpAddressRefusal(next)) {
                Log::errorF("http redirect refused: {0}", *why);
                r.kind = HttpResultKind::Refused;
                r.error = *why;
                r.body.clear();
                complete(t.id, std::move(r));
                return;
            }
            // As browsers do: 303 always, and 301 and 302 after a POST, go on as a GET.
            if (status == 303 ||
                ((status == 301 || status == 302) && t.request.method == HttpRequest::Method::Post)) {
                t.request.method = HttpRequest::Method::Get;
                t.request.body.clear();
            }
            t.request.url = next;
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
            curl_easy_cleanup(t.easy);
            // Cleared so that release() does not free the handle again if startHop() fails before
            // it has made a new one.
            t.easy = nullptr;
            startHop(t);
            return;
        }
    }

    if (code == CURLE_OK) {
        // An error status keeps its body, so a caller can read what the server said; the failures
        // below clear theirs, which may be cut short.
        r.kind = status < 400 ? HttpResultKind::Success : HttpResultKind::HttpError;
        if (status >= 400) r.error = format("http status {0}", status);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        Log::errorF("http reply too large: over {0} bytes", t.request.maxBytes);
        r.kind = HttpResultKind::TooLarge;
        r.error = format("reply over {0} bytes", t.request.maxBytes);
        r.body.clear();
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.kind = HttpResultKind::Timeout;
        r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        r.body.clear();
    } else {
        r.kind = HttpResultKind::ConnectionError;
        r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        r.body.clear();
    }
    complete(t.id, std::move(r));
}

// An id no longer in the map is ignored, so a request is queued once at most. The erase destroys
// the Transfer, and references to it end here.
void HttpClient::complete(HttpRequestId id, HttpResult result) {
    const auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    Transfer& t = *it->second;
    ready_.push_back({id, std::move(result), std::move(t.done)});
    release(t);
    transfers_.erase(it);
}

// The handle leaves the multi handle before it is cleaned up, and the header list is freed last
// because the easy handle refers to it.
void HttpClient::release(Transfer& t) {
    if (t.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.headerList) {
        curl_slist_free_all(t.headerList);
        t.headerList = nullptr;
    }
}

bool HttpClient::cancel(HttpRequestId id) {
    HttpResult cancelled;
    cancelled.kind = HttpResultKind::Cancelled;
    cancelled.error = "cancelled";
    if (transfers_.contains(id)) {
        complete(id, std::move(cancelled));
        return true;
    }
    // The transfer has ended but its result is undelivered: the result is replaced and keeps its
    // place in the queue. A request whose completion is already running has left the queue, so
    // cancelling it from there returns false.
    for (Ready& r : ready_) {
        if (r.id == id) {
            r.result = std::move(cancelled);
            return true;
        }
    }
    return false;
}

void HttpClient::pump() {
    if (transfers_.empty() && ready_.empty()) return;
    if (!transfers_.empty()) {
        auto* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        curl_multi_perform(multi, &running);
        // Collected first and handled afterwards, because finishHop() removes handles, and that
        // invalidates the message libcurl returned. Finishing one transfer leaves the other
        // pointers valid.
        std::vector<std::pair<Transfer*, CURLcode>> ended;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (t) ended.emplace_back(t, msg->data.result);
        }
        for (auto& [t, code] : ended) finishHop(*t, code);
    }
    // Only what was ready when delivery began: completions that send again, or fail at once,
    // wait for the next pump.
    for (size_t n = ready_.size(); n > 0 && !ready_.empty(); --n) {
        // Taken out of the queue before it runs, so the completion may call send(), cancel() or
        // pump() without disturbing the entry in use.
        Ready r = std::move(ready_.front());
        ready_.pop_front();
        if (!r.done) continue;
        // An exception is logged and goes no further, so the remaining completions still run.
        try {
            r.done(std::move(r.result));
        } catch (const std::exception& e) {
            Log::errorF("http completion failed: {0}", e.what());
        } catch (...) {
            Log::error("http completion failed");
        }
    }
}

}  // namespace vh
