// The HTTP client against the loopback server: completions on the main thread inside pump(), the
// kinds of failure, and the rules that keep requests on http and https.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "platform/http_rules.h"
#include "platform/log.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ScriptedReply;
using Clock = std::chrono::steady_clock;

// Replies are scripted on a loopback server, requests go through the client, and the result is
// checked together with what the server recorded. The fixture's run() joins the two: its
// completion fills an Outcome with the result, the thread it ran on and the time taken, while a
// loop around pump() drives the client until then. An Outcome without a result means the limit
// passed first, so the tests assert the result before they read it. The address rules are also
// tested as a plain function, without client or server.
struct Outcome {
    std::optional<HttpResult> result;
    std::thread::id thread;
    std::chrono::duration<double> elapsed{};
};

// Members are destroyed in reverse order, so the client goes before the server it may still be
// talking to. googletest builds a new fixture for each test, so scripts and request counts start
// afresh there, but they add up over the passes of a loop inside one test.
struct HttpClientTest : ::testing::Test {
    LoopbackServer server;
    HttpClient client;

    std::string at(const std::string& path) const { return server.url() + path; }

    // Sends and pumps like the frame loop does, until the completion ran or the limit passed.
    Outcome run(HttpRequest request, std::chrono::seconds limit = 10s) {
        Outcome out;
        const auto start = Clock::now();
        client.send(std::move(request), [&out](HttpResult r) {
            out.result = std::move(r);
            out.thread = std::this_thread::get_id();
        });
        // A caller may rely on send() returning before its completion runs, even when the outcome
        // is known at once.
        EXPECT_FALSE(out.result) << "completed inside send()";
        // The completion runs only from within pump(), so without this loop the result would stay
        // empty. The short sleep keeps the wait from spinning, at the cost of about a millisecond
        // or more in the measured time.
        while (!out.result && Clock::now() - start < limit) {
            client.pump();
            std::this_thread::sleep_for(1ms);
        }
        out.elapsed = Clock::now() - start;
        return out;
    }
};

TEST_F(HttpClientTest, GetCompletesInsidePumpOnTheCallingThreadWithStatusHeadersAndBody) {
    ASSERT_TRUE(server.running());
    ScriptedReply reply = ScriptedReply::of(200, "hello", "text/plain");
    reply.headers = {{"X-Served-By", "loopback"}};
    server.script("GET", "/hello", {reply});

    const Outcome out = run(HttpRequest::get(at("/hello?a=1")));
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->ok());
    EXPECT_EQ(out.result->status, 200);
    EXPECT_EQ(out.result->body, "hello");
    // Looked up in lower case although the server sent X-Served-By: header names match without
    // regard to case.
    EXPECT_EQ(out.result->header("x-served-by"), "loopback");
    EXPECT_EQ(out.result->header("content-type"), "text/plain");
    EXPECT_EQ(out.result->error, "");
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_EQ(client.pending(), 0u);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The server records the path and the query apart, and the script for /hello matched although
    // the address carried ?a=1.
    EXPECT_EQ(seen[0].path, "/hello");
    EXPECT_EQ(seen[0].query, "a=1");
}

TEST_F(HttpClientTest, PostSendsBodyAndHeadersWithHeaderValuesCleaned) {
    server.script("POST", "/log/upload", {ScriptedReply::of(201, "7")});
    HttpRequest request = HttpRequest::post(at("/log/upload"), "line one\nline two\n");
    // Control characters are cut out of a value and the rest is kept: "boom\r\nInjected:
    // yes\x01\x7f" arrives as "boomInjected: yes". Were the line break sent as it is, the text
    // after it would be read as a header of its own, which the lookup of "Injected" below rules
    // out. A name with a space cannot be mended that way, so that header is dropped whole and an
    // error line says so.
    request.headers = {{"deviceID", "abc"},
                       {"err", "boom\r\nInjected: yes\x01\x7f"},
                       {"version", "\n1.0\t"},
                       {"Bad Name", "dropped"}};
    LogCapture log;
    const Outcome out = run(request);
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->ok());
    EXPECT_EQ(out.result->status, 201);
    EXPECT_EQ(out.result->body, "7");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "line one\nline two\n");
    EXPECT_EQ(seen[0].header("deviceID"), "abc");
    EXPECT_EQ(seen[0].header("err"), "boomInjected: yes");
    EXPECT_EQ(seen[0].header("Injected"), std::nullopt);
    EXPECT_EQ(seen[0].header("version"), "1.0");
    EXPECT_EQ(seen[0].header("Bad Name"), std::nullopt);
    EXPECT_TRUE(log.contains(LogLevel::Error, "http header left out"));
}

TEST_F(HttpClientTest, SuccessMeansAFinalStatusBelow400) {
    // The cases sit on both sides of the border, 399 and 400. 399 lies in the redirect range, but
    // it is scripted without a Location header and comes back as a final status. 204 allows no
    // body, hence the empty text for it below.
    const struct {
        int status;
        HttpResultKind kind;
    } cases[] = {
        {200, HttpResultKind::Success},   {204, HttpResultKind::Success},   {399, HttpResultKind::Success},
        {400, HttpResultKind::HttpError}, {404, HttpResultKind::HttpError}, {503, HttpResultKind::HttpError},
    };
    for (const auto& c : cases) {
        const std::string path = "/status/" + std::to_string(c.status);
        server.script("GET", path, {ScriptedReply::of(c.status, c.status == 204 ? "" : "server text")});
        const Outcome out = run(HttpRequest::get(at(path)));
        ASSERT_TRUE(out.result) << c.status;
        EXPECT_EQ(out.result->kind, c.kind) << c.status;
        EXPECT_EQ(out.result->status, c.status);
        if (c.kind == HttpResultKind::HttpError) {
            EXPECT_EQ(out.result->error, "http status " + std::to_string(c.status));
            EXPECT_EQ(out.result->body, "server text");  // the server's explanation is kept
        }
    }
}

TEST_F(HttpClientTest, AClosedPortFailsAsAConnectionErrorWithinItsBounds) {
    const int port = LoopbackServer::closedPort();
    ASSERT_GT(port, 0);
    const Outcome out = run(HttpRequest::get("http://127.0.0.1:" + std::to_string(port) + "/x"));
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->kind, HttpResultKind::ConnectionError);
    EXPECT_FALSE(out.result->error.empty());
    // Tighter than the 10 seconds run() waits by default, so a client that is merely slow to
    // notice the refused connection fails here, with its result already in hand.
    EXPECT_LT(out.elapsed, 5s);
}

TEST_F(HttpClientTest, AReplyDelayedPastTheTimeoutFailsWithinItsBounds) {
    ScriptedReply slow = ScriptedReply::of(200, "late");
    slow.delay = 5s;
    server.script("GET", "/slow", {slow});
    HttpRequest request = HttpRequest::get(at("/slow"));
    request.totalTimeout = 300ms;
    const Outcome out = run(request);
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->kind, HttpResultKind::Timeout);
    EXPECT_EQ(out.result->body, "");
    // The timeout is 300 ms. The lower bound leaves 50 ms of slack for timers and still shows that
    // the client waited; the upper bound stays below the server's 5 s delay, so the failure cannot
    // have come from waiting for the late reply.
    EXPECT_GE(out.elapsed, 250ms);
    EXPECT_LT(out.elapsed, 3s);
}

TEST(HttpRules, RefusedAddresses) {
    const struct {
        const char* address;
        const char* reason;
    } cases[] = {
        {"file:///etc/passwd", "only http and https are allowed"},
        {"FILE:///etc/passwd", "only http and https are allowed"},
        {"ftp://127.0.0.1/x", "only http and https are allowed"},
        {"gopher://127.0.0.1/", "only http and https are allowed"},
        {"http://example.com/", "plain http only to loopback hosts"},
        {"HTTP://10.0.0.1:8080/", "plain http only to loopback hosts"},
        {"http://127.0.0.1.example.com/", "plain http only to loopback hosts"},
        {"http://localhost.example.com/", "plain http only to loopback hosts"},
        {"/config/config.json", "not an absolute address"},
        {"example.com/x", "not an absolute address"},
        {"https://exa mple.com/", "address with spaces or control characters"},
        {"https://example.com/\r\nX: y", "address with spaces or control characters"},
        {"", "empty address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(httpAddressRefusal(c.address), c.reason) << c.address;
    }
    for (const char* allowed :
         {"https://example.com/kw", "http://127.0.0.1:8080/x", "http://127.9.9.9/", "http://localhost:1/",
          "http://LOCALHOST/", "http://[::1]:80/", "http://2130706433/"}) {
        EXPECT_EQ(httpAddressRefusal(allowed), std::nullopt) << allowed;
    }
}

TEST_F(HttpClientTest, ARefusedRequestFailsInTheNextPumpWithOneErrorLineAndNeverReachesTheNetwork) {
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http://example.com/"}) {
        LogCapture log;
        std::optional<HttpResult> result;
        client.send(HttpRequest::get(address), [&](HttpResult r) { result = std::move(r); });
        // The refusal needs no network, yet it waits for pump() like other outcomes, so callers
        // have one order of events to deal with.
        EXPECT_FALSE(result);
        client.pump();
        ASSERT_TRUE(result) << address;
        EXPECT_EQ(result->kind, HttpResultKind::Refused) << address;
        EXPECT_EQ(log.count(LogLevel::Error), 1u) << address;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, ARedirectToARefusedAddressIsRefused) {
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http://example.com/"}) {
        ScriptedReply redirect = ScriptedReply::of(302);
        redirect.headers = {{"Location", target}};
        server.script("GET", "/away", {redirect});
        LogCapture log;
        const Outcome out = run(HttpRequest::get(at("/away")));
        ASSERT_TRUE(out.result) << target;
        EXPECT_EQ(out.result->kind, HttpResultKind::Refused) << target;
        // The rules apply to a redirect's target as well as to the first address. The status is
        // that of the reply that redirected, since the target was not asked.
        EXPECT_EQ(out.result->status, 302);
        EXPECT_EQ(log.count(LogLevel::Error), 1u) << target;
    }
    EXPECT_EQ(server.requestCount(), 3u);  // only the three first hops
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithTheMethodTheStatusAsks) {
    // On a POST, 301 and 303 turn the next request into a GET and drop the body, while 307 and 308
    // repeat both method and body.
    const struct {
        int status;
        HttpRequest::Method method;
        const char* expectMethod;
        const char* expectBody;
    } cases[] = {
        {302, HttpRequest::Method::Get, "GET", ""},
        {301, HttpRequest::Method::Post, "GET", ""},
        {303, HttpRequest::Method::Post, "GET", ""},
        {307, HttpRequest::Method::Post, "POST", "payload"},
        {308, HttpRequest::Method::Post, "POST", "payload"},
    };
    for (const auto& c : cases) {
        const std::string from = "/from/" + std::to_string(c.status);
        const std::string to = "/to/" + std::to_string(c.status);
        ScriptedReply redirect = ScriptedReply::of(c.status);
        redirect.headers = {{"Location", to}};  // relative, resolved against the first address
        // Both methods are scripted at both addresses, so a client that picks the wrong one still
        // arrives and is caught by the recorded method, not by a missing page.
        server.script("GET", from, {redirect});
        server.script("POST", from, {redirect});
        server.script("GET", to, {ScriptedReply::of(200, "arrived")});
        server.script("POST", to, {ScriptedReply::of(200, "arrived")});
        HttpRequest request = HttpRequest::get(at(from));
        if (c.method == HttpRequest::Method::Post) request = HttpRequest::post(at(from), "payload");

        // The server's record grows over the cases, so each one is measured from its own start:
        // the redirect and its target add two.
        const size_t before = server.requestCount();
        const Outcome out = run(request);
        ASSERT_TRUE(out.result) << c.status;
        EXPECT_TRUE(out.result->ok()) << c.status;
        EXPECT_EQ(out.result->body, "arrived");
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen.back().path, to);
        EXPECT_EQ(seen.back().method, c.expectMethod) << c.status;
        EXPECT_EQ(seen.back().body, c.expectBody) << c.status;
    }
}

TEST_F(HttpClientTest, FiveRedirectsAreFollowedAndASixthFails) {
    ScriptedReply again = ScriptedReply::of(302);
    again.headers = {{"Location", "/hop"}};
    // The first request and five followed redirects make six requests, and the sixth gets the 200.
    // One hop less in the limit would end this run in an error.
    server.script("GET", "/hop", {again, again, again, again, again, ScriptedReply::of(200, "end")});
    const Outcome five = run(HttpRequest::get(at("/hop")));
    ASSERT_TRUE(five.result);
    EXPECT_TRUE(five.result->ok());
    EXPECT_EQ(five.result->body, "end");

    server.script("GET", "/hop", {again});  // for ever
    const Outcome six = run(HttpRequest::get(at("/hop")));
    ASSERT_TRUE(six.result);
    EXPECT_EQ(six.result->kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(six.result->error, "too many redirects");
    // The second run also asks six times: its sixth reply is one more redirect, which is reported
    // and not followed. Following it would make the total 13 instead of 12.
    EXPECT_EQ(server.requestCount(), 6u + 6u);
}

TEST_F(HttpClientTest, AReplyOverItsCapFailsAsTooLarge) {
    // 1,048,577 bytes, one more than 1 MiB: over the cap a request has when it sets none, and
    // within kHttpLargeMaxBytes, which the last request here uses.
    const std::string big((size_t{1} << 20) + 1, 'x');
    ScriptedReply chunked = ScriptedReply::of(200, big);
    chunked.chunked = true;  // no length up front: the cap holds while the body arrives
    server.script("GET", "/big", {ScriptedReply::of(200, big)});
    server.script("GET", "/big-chunked", {chunked});
    for (const char* path : {"/big", "/big-chunked"}) {
        LogCapture log;
        const Outcome out = run(HttpRequest::get(at(path)));
        ASSERT_TRUE(out.result) << path;
        EXPECT_EQ(out.result->kind, HttpResultKind::TooLarge) << path;
        // What had arrived before the cap was hit is not handed on, so a caller cannot take a
        // cut-off body for a whole one.
        EXPECT_EQ(out.result->body, "") << path;
        EXPECT_EQ(log.count(LogLevel::Error), 1u) << path;
    }
    // The larger cap callers ask for design data and saves.
    HttpRequest large = HttpRequest::get(at("/big-chunked"));
    large.maxBytes = kHttpLargeMaxBytes;
    const Outcome out = run(large);
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->ok());
    EXPECT_EQ(out.result->body.size(), big.size());
}

TEST_F(HttpClientTest, LoopbackRequestsBypassAProxyFromTheEnvironment) {
    // Nothing listens on the proxy's port, so a request sent through it would fail to connect and
    // success shows that it went straight to the server. The no_proxy variables are cleared so
    // that an exemption in the tester's own environment cannot be what makes this pass.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    test::ScopedEnv a("http_proxy", proxy.c_str());
    test::ScopedEnv b("ALL_PROXY", proxy.c_str());
    test::ScopedEnv c("no_proxy", nullptr);
    test::ScopedEnv d("NO_PROXY", nullptr);
    const Outcome out = run(HttpRequest::get(at("/kw/config/config.json")));
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->ok()) << out.result->error;
}

TEST_F(HttpClientTest, ACancelledRequestCompletesOnceAsCancelledInTheNextPump) {
    ScriptedReply slow = ScriptedReply::of(200, "late");
    slow.delay = 5s;
    server.script("GET", "/slow", {slow});
    std::vector<HttpResult> results;
    const HttpRequestId id =
        client.send(HttpRequest::get(at("/slow")), [&](HttpResult r) { results.push_back(std::move(r)); });
    const auto start = Clock::now();
    // Waits until the server has the request, so that the cancel meets one in flight and not one
    // still to be sent. The 5 s delay keeps the reply from finishing first.
    while (server.requestCount() == 0 && Clock::now() - start < 5s) {
        client.pump();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server.requestCount(), 1u);
    // cancel() only marks the end: it returns true for a pending request and leaves the completion
    // to the next pump(). After that the id is spent, so the second cancel returns false and
    // another pump() adds no result.
    EXPECT_TRUE(client.cancel(id));
    EXPECT_TRUE(results.empty());
    client.pump();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, HttpResultKind::Cancelled);
    EXPECT_FALSE(client.cancel(id));
    client.pump();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(client.pending(), 0u);
}

// The offline configuration is a normal start: one line for --verbose, nothing on the console.
TEST_F(HttpClientTest, AnEmptyAddressFailsAtTheNextPumpAsNoServerConfiguredWithOneInformationLine) {
    LogCapture log;
    std::vector<HttpResult> results;
    client.send(HttpRequest::get(""), [&](HttpResult r) { results.push_back(std::move(r)); });
    client.send(HttpRequest::post("", "{}"), [&](HttpResult r) { results.push_back(std::move(r)); });
    client.pump();
    ASSERT_EQ(results.size(), 2u);
    for (const HttpResult& r : results) {
        // The kind is ConnectionError and not Refused, although the address rules have a reason of
        // their own for an empty address.
        EXPECT_EQ(r.kind, HttpResultKind::ConnectionError);
        EXPECT_EQ(r.error, "no server configured");
    }
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    // Two requests failed and each got its result, but the line is logged once.
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"no server configured"});
}

TEST_F(HttpClientTest, ACompletionMaySendAgainAndThatRequestCompletesInTheNextPump) {
    std::vector<std::string> texts;
    client.send(HttpRequest::get(at("/nothing-here")), [&](HttpResult first) {
        texts.push_back(first.body);
        // Sent from inside a completion, so while pump() is still running. The new request must
        // wait for the next pump() even though its failure is known at once; otherwise a
        // completion that sends again on failure could keep one pump() busy without end.
        client.send(HttpRequest::get(""), [&](HttpResult second) { texts.push_back(second.error); });
    });
    const auto start = Clock::now();
    while (texts.empty() && Clock::now() - start < 10s) {
        client.pump();
        std::this_thread::sleep_for(1ms);
    }
    // The loop stops after the pump() that brought the first text, so a size of 2 here would mean
    // that the second request completed in that same call.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "not found");
    client.pump();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "no server configured");
}

}  // namespace
}  // namespace vh
