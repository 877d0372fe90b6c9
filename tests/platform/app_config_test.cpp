// The app configuration: its sources in their precedence, the checks on the server bases, the
// command-line options and the content addresses built from the base.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app_config.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Both values are pasted in without escaping, so they must not contain quotes or backslashes. The
// fixed app_id lets the tests see that a file was really read.
std::string configJson(const std::string& content, const std::string& backend) {
    return R"({"content_base_url":")" + content + R"(","backend_base_url":")" + backend +
           R"(","app_id":"a.b"})";
}

// A packed content folder of its own, so the tests do not depend on the shipped values.
struct AppConfigTest : ::testing::Test {
    // Must stay the first member: members are built in the order of declaration, and packed below
    // takes its path from this one.
    TempDir dir;
    Resources packed{dir.path() / "packed"};
    // A null value unsets the variable, which is not the same as setting it to an empty text.
    // Without these two guards, variables set on the developer's machine would override the files.
    ScopedEnv noContentEnv{"VARNHOLT_CONTENT_BASE_URL", nullptr};
    ScopedEnv noBackendEnv{"VARNHOLT_BACKEND_BASE_URL", nullptr};

    // The packed file and the replacement name different hosts, so the loaded address tells which
    // source won. Resources got its path before the folder existed, which is why the folder is
    // created here.
    AppConfigTest() {
        std::filesystem::create_directories(dir.path() / "packed" / "Config");
        test::writeFile(dir.path() / "packed" / "Config" / "app.json",
                        configJson("https://packed.example/kw", "https://packed.example"));
        test::writeFile(dir / "replacement.json",
                        configJson("https://file.example/kw", "https://file.example"));
    }
};

// Each row switches some sources on and names the host that must win. The rows with several
// sources show that a later one overrides an earlier one, and those with a gap that no source
// needs the one before it.
TEST_F(AppConfigTest, PrecedenceFileThenEnvironmentThenCommandLine) {
    const struct {
        bool file;
        const char* env;
        const char* option;
        const char* expected;
    } cases[] = {
        {false, nullptr, nullptr, "https://packed.example"},
        {true, nullptr, nullptr, "https://file.example"},
        {true, "https://env.example", nullptr, "https://env.example"},
        {false, "https://env.example", nullptr, "https://env.example"},
        {true, "https://env.example", "https://option.example", "https://option.example"},
        {false, nullptr, "https://option.example", "https://option.example"},
        {true, "", nullptr, ""},  // set but empty: no server
    };
    for (const auto& c : cases) {
        const std::string content = c.env ? std::string(c.env) + "/kw" : "";
        // Null keeps the variable unset for this row. These guards are local to the loop body, so
        // one row's values do not carry over to the next.
        ScopedEnv contentEnv("VARNHOLT_CONTENT_BASE_URL", c.env ? content.c_str() : nullptr);
        ScopedEnv backendEnv("VARNHOLT_BACKEND_BASE_URL", c.env);
        std::vector<std::string> args = {"--verbose"};
        // The file is given in the form with an equals sign and the two addresses as separate
        // arguments, so both spellings go through the parser.
        if (c.file) args.push_back("--app-config=" + (dir / "replacement.json").string());
        if (c.option) {
            args.insert(args.end(), {"--content-base-url", std::string(c.option) + "/kw",
                                     "--backend-base-url", c.option});
        }
        const AppConfigArgs parsed = parseAppConfigArgs(args);
        // Stops the test here on a parse error, since the options would say nothing then.
        ASSERT_FALSE(parsed.error);
        const AppConfig config = loadAppConfig(packed, realFileOps(), parsed.options);
        const std::string expected = c.expected;
        EXPECT_EQ(config.backendBaseUrl, expected) << c.file << " " << (c.env ? c.env : "-");
        // The content base is the winning host plus /kw, so that both addresses are seen to come
        // from the same source.
        EXPECT_EQ(config.contentBaseUrl, expected.empty() ? "" : expected + "/kw");
        EXPECT_EQ(config.appId, "a.b");
    }
}

// The bad address comes from the environment, above a packed file with a good one, and the log
// line must name the variable and the reason.
TEST_F(AppConfigTest, ABadBaseIsAnErrorLineNamingItsSourceAndStaysEmpty) {
    const struct {
        const char* base;
        const char* reason;
    } cases[] = {
        {"file:///etc/kw", "only http and https are allowed"},
        {"ftp://127.0.0.1/kw", "only http and https are allowed"},
        {"http://content.example/kw", "plain http only to loopback hosts"},
        {"https://content.example/kw?x=1", "a base with a query or fragment"},
        {"content.example/kw", "not an absolute address"},
    };
    for (const auto& c : cases) {
        ScopedEnv env("VARNHOLT_CONTENT_BASE_URL", c.base);
        LogCapture log;
        const AppConfig config = loadAppConfig(packed, realFileOps());
        // Empty, although the packed file has a valid content base: a bad value does not fall back
        // to the source below it. The backend base is judged on its own and keeps its packed
        // value.
        EXPECT_EQ(config.contentBaseUrl, "") << c.base;
        EXPECT_EQ(config.backendBaseUrl, "https://packed.example");
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{
                      std::string("bad content base url from VARNHOLT_CONTENT_BASE_URL: ") + c.reason});
    }
    // A trailing slash is not bad, only dropped; plain http to loopback is allowed.
    ScopedEnv env("VARNHOLT_CONTENT_BASE_URL", "http://127.0.0.1:8080/kw/");
    EXPECT_EQ(loadAppConfig(packed, realFileOps()).contentBaseUrl, "http://127.0.0.1:8080/kw");
}

// The first three files yield no configuration at all, and the packed one does not step in: app id
// and key stay empty. In the fourth a single key has the wrong type, so that key is skipped and
// the SDK key is still read.
TEST_F(AppConfigTest, AnUnreadableOrMalformedFileIsAnErrorLineAndNoKeyValueIsEverLogged) {
    // Only the members, without braces, so the same text fits into both the broken and the valid
    // object below.
    const std::string secrets = R"("ad_sdk_key":"SECRET-SDK","attribution_dev_key":"SECRET-DEV")";
    const struct {
        const char* name;
        std::string text;  // empty: no such file
        std::string error;
        const char* appId;
        const char* sdkKey;
    } cases[] = {
        {"missing.json", "", "app config not readable: --app-config {file}: No such file or directory", "",
         ""},
        {"broken.json", "{" + secrets + ",", "app config is not a json object: --app-config", "", ""},
        {"list.json", "[1,2]", "app config is not a json object: --app-config", "", ""},
        {"typed.json", "{" + secrets + R"(,"app_id":7,"content_base_url":"http://x.example"})",
         "app config key app_id is not a text: --app-config", "", "SECRET-SDK"},
    };
    for (const auto& c : cases) {
        // The missing file is the one with no text; it is not written, so that reading it fails.
        if (!c.text.empty()) test::writeFile(dir / c.name, c.text);
        AppConfigOptions options;
        options.configFile = dir / c.name;
        LogCapture log;
        const AppConfig config = loadAppConfig(packed, realFileOps(), options);
        ASSERT_FALSE(log.errors().empty()) << c.name;
        std::string error = c.error;
        // The message contains the path in the temporary folder, known only at run time. The
        // placeholder, 6 characters long, is replaced by it.
        if (const size_t at = error.find("{file}"); at != std::string::npos)
            error.replace(at, 6, (dir / c.name).string());
        // Only the first line is compared, because a file can cause more than one: typed.json also
        // has a plain http address to a host that is not loopback.
        EXPECT_EQ(log.errors()[0], error) << c.name;
        EXPECT_EQ(config.appId, c.appId) << c.name;
        EXPECT_EQ(config.adSdkKey, c.sdkKey) << c.name;
        EXPECT_EQ(config.contentBaseUrl, "") << c.name;
        // Looks at lines of all levels, not just errors, so a key quoted in an info or warning
        // line would fail too.
        for (const LogLine& line : log.lines()) {
            EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
        }
    }
}

// The parser takes out its own options with their values and passes the rest on. An option it does
// not know keeps its value as well, which is why "d" stays behind "--data-dir".
TEST(AppConfigArgs, OptionsAreTakenOutAndEverythingElseKeepsItsOrder) {
    const AppConfigArgs a = parseAppConfigArgs(
        {"--data-dir", "d", "--app-config", "one.json", "--content-base-url=https://c.example", "--verbose",
         "--backend-base-url", "https://b.example", "--app-config=two.json"});
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.options.configFile, std::filesystem::path("two.json"));  // the later one wins
    EXPECT_EQ(a.options.contentBaseUrl, "https://c.example");
    EXPECT_EQ(a.options.backendBaseUrl, "https://b.example");
    EXPECT_EQ(a.rest, (std::vector<std::string>{"--data-dir", "d", "--verbose"}));

    const AppConfigArgs empty = parseAppConfigArgs({"--content-base-url="});
    EXPECT_EQ(empty.options.contentBaseUrl, "");  // given, empty: no content server

    for (const char* option : {"--app-config", "--content-base-url", "--backend-base-url"}) {
        // The option comes last, so no value follows it. The error names it, and it is still taken
        // out of the remaining arguments.
        const AppConfigArgs missing = parseAppConfigArgs({"--verbose", option});
        EXPECT_EQ(missing.error, std::string(option) + " needs a value");
        EXPECT_EQ(missing.rest, std::vector<std::string>{"--verbose"});
    }
}

// Loads the configuration from the real assets folder, with both variables unset so that nothing
// can stand in for its empty addresses. The keys and ids only have to be present; their values are
// not checked.
TEST(AppConfig, ThePackedConfigurationNamesNoServerAndARequestWithItFailsAtOnce) {
    ScopedEnv a("VARNHOLT_CONTENT_BASE_URL", nullptr);
    ScopedEnv b("VARNHOLT_BACKEND_BASE_URL", nullptr);
    LogCapture log;
    const AppConfig config = loadAppConfig(Resources(VARNHOLT_ASSETS_DIR), realFileOps());
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(config.contentBaseUrl, "");
    EXPECT_EQ(config.backendBaseUrl, "");
    EXPECT_FALSE(config.adSdkKey.empty());
    EXPECT_FALSE(config.rewardedAdUnitId.empty());
    EXPECT_FALSE(config.interstitialAdUnitId.empty());
    EXPECT_FALSE(config.attributionDevKey.empty());
    EXPECT_FALSE(config.attributionAppId.empty());
    EXPECT_EQ(config.storePageUrl(), "market://details?id=" + config.appId);

    HttpClient client;
    std::optional<HttpResult> result;
    // With an empty base there is no host to ask. The result is expected after a single pump(), so
    // the failure may not wait for a connection or a timeout.
    client.send(HttpRequest::get(remoteConfigUrl(config, 1)), [&](HttpResult r) { result = std::move(r); });
    client.pump();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, HttpResultKind::ConnectionError);
    EXPECT_EQ(result->error, "no server configured");
}

TEST(AppConfig, ContentAddressesCarryTheBasesPathPrefixAndReachTheLoopbackRoutes) {
    AppConfig config;
    config.contentBaseUrl = "https://content.example/kw";
    // The timestamp has 18 digits, far beyond 32 bits, and must appear in the address unshortened.
    EXPECT_EQ(remoteConfigUrl(config, 638000000000000000),
              "https://content.example/kw/config/config.json?timestamp=638000000000000000");
    EXPECT_EQ(designDataUrl(config, "0.1.0", 5),
              "https://content.example/kw/config/data_0.1.0.xml?timestamp=5");
    // The version becomes part of a file name, so it is escaped: the space turns into %20 and the
    // slash into %2F, which would otherwise start a new path segment.
    EXPECT_EQ(designDataUrl(config, "1.0 beta/2", 5),
              "https://content.example/kw/config/data_1.0%20beta%2F2.xml?timestamp=5");

    test::LoopbackServer server;
    // The base is set directly on the config, with a path prefix, so the paths the server sees
    // must begin with /kw.
    config.contentBaseUrl = server.url() + "/kw";
    HttpClient client;
    std::vector<HttpResult> results;
    client.send(HttpRequest::get(remoteConfigUrl(config, 42)), [&](HttpResult r) { results.push_back(r); });
    client.send(HttpRequest::get(designDataUrl(config, "0.1.0", 43)),
                [&](HttpResult r) { results.push_back(r); });
    // Pumps until both answers are in, for at most 10000 rounds with a pause of 1 ms, about ten
    // seconds. A server that never answers then fails the check below instead of hanging the test.
    for (int i = 0; i < 10000 && results.size() < 2; ++i) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 2u);
    for (const HttpResult& r : results) EXPECT_TRUE(r.ok()) << r.error;
    std::vector<std::string> seen;
    for (const auto& r : server.requests()) seen.push_back(r.path + "?" + r.query);
    // The two requests may reach the server in either order, so the list is sorted before it is
    // compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"/kw/config/config.json?timestamp=42",
                                              "/kw/config/data_0.1.0.xml?timestamp=43"}));
}

}  // namespace
}  // namespace vh
