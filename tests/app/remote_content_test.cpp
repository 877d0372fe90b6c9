// The two downloads from the content server, against a real HTTP server on 127.0.0.1: what each
// reply does to the platform record, the update window and the stored design data, and what a
// failed request, a missing server and a destroyed host do.
#include "app/remote_content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/destroy_list.h"
#include "platform/error_reporter.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "screens/overlays.h"
#include "support/loopback_server.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

// The "/kw" part comes from the base address that useServer() sets.
constexpr const char* kConfigPath = "/kw/config/config.json";
constexpr const char* kAppVersion = "1.9.5";
// Contains the application version, so it must change together with kAppVersion.
constexpr const char* kDataPath = "/kw/config/data_1.9.5.xml";

// A fresh platform, server and host object for each test. The downloads are routines of the host
// and advance only while frames run, so a test starts one and then calls settle().
class RemoteContentTest : public ::testing::Test {
  protected:
    RemoteContentTest() {
        // The version decides both the name of the data file that is asked for and whether a
        // minimum version is newer.
        platform().app().version = kAppVersion;
        useServer(server.url());
        h.addUI<UpdateGameSimpleUI>("UpdateUI", h.engine);
        host = h.engine.scene().create("GameApp");
    }
    // Some tests load design data anew, which replaces the shared copy; the one from before the
    // test is put back for the tests that follow.
    ~RemoteContentTest() override { DesignData::publish(published_); }

    // An empty base leaves the content address empty, and the downloads then report that no server
    // is configured; adding "/kw" to it would hide that case.
    static void useServer(const std::string& base) {
        AppConfig config;
        config.contentBaseUrl = base.empty() ? "" : base + "/kw";
        platform().setAppConfig(config);
    }

    // Frames until the routine has ended, with a little wall time for the server between them.
    bool settle(RoutineHandle routine) {
        // At most 2000 frames with 1 ms between them, so at least 2 s of real time; false means
        // the routine was still running then.
        for (int i = 0; i < 2000; ++i) {
            if (!h.engine.scene().routines().isRunning(routine)) return true;
            h.frame();
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // A window that does not exist counts as not shown.
    static bool updateShown() {
        UpdateGameWindow* w = UpdateGameSimpleUI::instance()->window();
        return w && w->gameObject().activeSelf();
    }
    static bool stored() { return platform().settings().HasKey(StaticDatabase::contentKey()); }
    // The cast is to a reference, so it throws if the platform's reporter is not the recording
    // one.
    static std::vector<std::string> uploaded() {
        return dynamic_cast<RecordingErrorReporter&>(platform().errors()).sent();
    }

    // Read once and kept for the later calls; the text must exist, since the result is
    // dereferenced unchecked.
    static const std::string& packedDocument() {
        static const std::string text = *platform().resources().readText("Data/data");
        return text;
    }
    // Swaps the 7 characters of "###3###" for another marker; an empty one removes it. If the
    // packed text had no such marker, replace() would throw out_of_range.
    static std::string packedWithMarker(const std::string& marker) {
        std::string text = packedDocument();
        const size_t at = text.find("###3###");
        text.replace(at, 7, marker);
        return text;
    }

    test::ScreenHarness h;
    test::LoopbackServer server;
    GameObject* host = nullptr;

  private:
    // Captured while the fixture is built, before a test body can publish other data.
    std::shared_ptr<DesignData> published_ = DesignData::currentShared();
};

TEST_F(RemoteContentTest, ConfigurationRepliesSetTheRecordAndTheUpdateWindow) {
    // Differs from the values in the replies and from the defaults, so a kept record, a replaced
    // one and a defaulted one can be told apart.
    const PlatformConfig earlier{77, "0.0.1"};
    struct Case {
        const char* name;
        std::string body;
        bool taken;  // the record replaces the earlier one
        PlatformConfig record;
        bool update;
    };
    // "1.10.0" is newer than "1.9.5" because the parts compare as numbers, 10 against 9; as text
    // it would be older. A missing interval becomes 240. The "other" record raises no update, but
    // its interval of 3000000000, above the int limit of 2147483647, still refuses the whole
    // reply. An object without keys is a valid reply and resets the record to its defaults.
    const Case cases[] = {
        {"newer minimum", R"({"main":{"min_version":"1.10.0"}})", true, {240, "1.10.0"}, true},
        {"same version", R"({"main":{"min_version":"1.9.5","interstitial":90}})", true, {90, "1.9.5"}, false},
        {"default minimum, other platform newer",
         R"({"main":{"min_version":"0.0.0"},"other":{"min_version":"9.0.0"}})",
         true,
         {240, "0.0.0"},
         false},
        {"no keys", "{}", true, {}, false},
        {"broken JSON", "{", false, {}, false},
        {"not an object", "[1,2]", false, {}, false},
        {"record not an object", R"({"main":"1.10.0"})", false, {}, false},
        {"interstitial not a number", R"({"main":{"interstitial":"often"}})", false, {}, false},
        {"interstitial far out of range", R"({"main":{"interstitial":4.4e103}})", false, {}, false},
        {"interstitial past the int range", R"({"other":{"interstitial":3000000000}})", false, {}, false},
        {"interstitial a fraction", R"({"main":{"interstitial":90.5}})", false, {}, false},
        {"minimum not a version", R"({"main":{"min_version":"1.x.0"}})", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("GET", kConfigPath, {ScriptedReply::of(200, c.body, "application/json")});
        // All cases share one fixture, so the recorded uploads and the window are reset here;
        // otherwise an earlier case would show up in a later one.
        dynamic_cast<RecordingErrorReporter&>(platform().errors()).clear();
        UpdateGameSimpleUI::instance()->window()->gameObject().setActive(false);
        // The routine writes to this local by reference, so it must have ended before the loop
        // body does; the assertion on settle() sees to that.
        PlatformConfig record = earlier;
        LogCapture log;
        ASSERT_TRUE(settle(RemoteContent::loadRemoteConfig(*host, record)));

        EXPECT_TRUE(log.contains(LogLevel::Info, "asyncLoadRemoteConfig"));
        EXPECT_TRUE(log.contains(LogLevel::Info, "remote config: " + c.body));
        // A refused reply leaves both fields as they were, never half of the new record.
        EXPECT_EQ(record, c.taken ? c.record : earlier);
        EXPECT_EQ(updateShown(), c.update);
        const bool parseError = log.contains(LogLevel::Error, "can't parse config ");
        EXPECT_EQ(parseError, !c.taken);
        EXPECT_EQ(log.count(LogLevel::Error), c.taken ? 0u : 1u);
        // The error line goes to the log upload.
        const auto sent = uploaded();
        EXPECT_EQ(sent.size(), c.taken ? 0u : 1u);
        if (!c.taken && !sent.empty()) {
            // rfind with position 0 tests for a prefix, as it can match nowhere but at the start.
            EXPECT_EQ(sent[0].rfind("can't parse config ", 0), 0u) << sent[0];
        }
    }
}

TEST_F(RemoteContentTest, AnAppVersionThatCannotBeComparedKeepsTheRecordAndShowsNothing) {
    // The reply itself is good, so the record takes the new minimum first; the comparison with
    // "dev" fails after that, logs the same error line and leaves the window closed.
    platform().app().version = "dev";
    server.script("GET", kConfigPath, {ScriptedReply::of(200, R"({"main":{"min_version":"1.10.0"}})")});
    PlatformConfig record;
    LogCapture log;
    ASSERT_TRUE(settle(RemoteContent::loadRemoteConfig(*host, record)));
    EXPECT_EQ(record.min_version, "1.10.0");
    EXPECT_TRUE(log.contains(LogLevel::Error, "can't parse config "));
    EXPECT_FALSE(updateShown());
}

TEST_F(RemoteContentTest, AConfigurationRequestAsksForTheLocalTime) {
    // Three hours east of UTC: the query carries the wall clock, not UTC.
    h.utc->setUtcOffsetSeconds(3 * 3600);
    PlatformConfig record;
    // No reply is scripted, because only the request is looked at.
    ASSERT_TRUE(settle(RemoteContent::loadRemoteConfig(*host, record)));
    ASSERT_EQ(server.requestCount(), 1u);
    const test::RecordedRequest r = server.requests().at(0);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, kConfigPath);
    ASSERT_EQ(r.query.rfind("timestamp=", 0), 0u) << r.query;
    // "timestamp=" is 10 characters long, and the rest must be digits only.
    const std::string number = r.query.substr(10);
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    const int64_t sent = std::strtoll(number.c_str(), nullptr, 10);
    // Up to 60 s may pass between sending and this check. With an offset of 3 h the value must
    // also lie more than 2 h from UTC, so a query that carried UTC would fail both checks.
    EXPECT_LT(std::llabs(sent - platform().clock().localTicks()), 60 * kTicksPerSecond);
    EXPECT_GT(std::llabs(sent - platform().clock().utcTicks()), 2 * kTicksPerHour);
}

TEST_F(RemoteContentTest, FailedRequestsGiveOnlyTheirLogLine) {
    struct Case {
        const char* name;
        bool closedPort;
        const char* line;
    };
    // The closed port comes last because useServer() changes the address for the rest of the test.
    const Case cases[] = {
        {"server error", false, "asyncLoadRemoteConfig - error: http error, "},
        {"nobody listening", true, "asyncLoadRemoteConfig - error: connection error, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closedPort) {
            useServer("http://127.0.0.1:" + std::to_string(test::LoopbackServer::closedPort()));
        } else {
            // The error reply has a body that would open the update window if it were read, so the
            // checks below show that the status alone ends the download.
            server.script("GET", kConfigPath,
                          {ScriptedReply::of(500, R"({"main":{"min_version":"9.0.0"}})")});
        }
        const PlatformConfig earlier{5, "0.0.2"};
        PlatformConfig record = earlier;
        LogCapture log;
        ASSERT_TRUE(settle(RemoteContent::loadRemoteConfig(*host, record)));
        EXPECT_TRUE(log.contains(LogLevel::Info, c.line));
        EXPECT_FALSE(log.contains(LogLevel::Info, "remote config: "));
        // A failed request is an information line and not an error, so nothing is uploaded.
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
        EXPECT_EQ(record, earlier);
        EXPECT_FALSE(updateShown());
        EXPECT_TRUE(uploaded().empty());
    }
}

TEST_F(RemoteContentTest, DesignDataIsStoredOnlyWithTheVersionThreeMarkerAndADocumentThatLoads) {
    // Loads the packed data first; the end of the test reads GGlobal::config and compares it with
    // what the second initialisation gives.
    ASSERT_TRUE(StaticDatabase::init().ok);
    // Half of the document still carries its marker but breaks off inside the XML, so it passes
    // the version check and fails on loading.
    std::string broken = packedDocument();
    broken.resize(broken.size() / 2);
    struct Case {
        const char* name;
        std::string body;
        StaticDatabase::ReplaceOutcome outcome;
        const char* line;  // a fragment of the line that tells why (any level)
    };
    using O = StaticDatabase::ReplaceOutcome;
    // The first three are turned away for their marker, the last by the attempt to load it; each
    // must leave the settings without a stored copy.
    const Case refused[] = {
        {"marker 2", packedWithMarker("###2###"), O::WrongVersion, "remote data dropped: version 2, needs 3"},
        {"marker x", packedWithMarker("###x###"), O::InvalidMarker,
         "remote data dropped: the version marker"},
        {"no marker", packedWithMarker(""), O::NoMarker, "remote data dropped: no version marker"},
        {"marker 3, broken XML", broken, O::FailedLoad, "replaceData rejected: "},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        server.script("GET", kDataPath, {ScriptedReply::of(200, c.body, "application/xml")});
        LogCapture log;
        ASSERT_TRUE(settle(RemoteContent::loadRemoteData(*host)));
        EXPECT_FALSE(stored());
        bool told = false;
        for (const LogLine& l : log.lines()) told = told || l.text.find(c.line) != std::string::npos;
        EXPECT_TRUE(told);
        // The routine returns no outcome, so the same body also goes straight to storeRemoteData()
        // to check the reason.
        EXPECT_EQ(RemoteContent::storeRemoteData(c.body).outcome, c.outcome);
    }

    // The good copy arrives late, after frames have gone on without it, and is still stored.
    ScriptedReply late = ScriptedReply::of(200, packedDocument(), "application/xml");
    // Long enough that the routine is still running after the single frame below.
    late.delay = 200ms;
    server.script("GET", kDataPath, {late});
    LogCapture log;
    const RoutineHandle download = RemoteContent::loadRemoteData(*host);
    h.frame();
    EXPECT_TRUE(h.engine.scene().routines().isRunning(download));
    ASSERT_TRUE(settle(download));
    EXPECT_TRUE(log.contains(LogLevel::Info, "asyncLoadRemoteData 1.9.5"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "replaceData"));
    // The text is stored unchanged, marker included, under a key that ends in the application
    // version.
    EXPECT_EQ(platform().settings().GetString("DATA_CONTENT_1.9.5"), packedDocument());
    const auto requests = server.requests();
    EXPECT_EQ(requests.back().path, kDataPath);
    EXPECT_EQ(requests.back().query.rfind("timestamp=", 0), 0u);

    // The stored copy takes effect at the next initialisation, as after a full reload.
    EXPECT_FALSE(GGlobal::config->hello.ends_with(", remote"));
    // Ends the first initialisation before the second one starts.
    DestroyList::destroy();
    ASSERT_TRUE(StaticDatabase::init().ok);
    EXPECT_TRUE(GGlobal::config->hello.ends_with(", remote")) << GGlobal::config->hello;
}

TEST_F(RemoteContentTest, DestroyingTheHostEndsADownloadInFlight) {
    ScriptedReply slow = ScriptedReply::of(200, packedDocument(), "application/xml");
    slow.delay = 300ms;
    server.script("GET", kDataPath, {slow});
    // The delay is a field and not an argument of of(), so a small function builds the reply in
    // place.
    server.script("GET", kConfigPath, {[] {
                      ScriptedReply r = ScriptedReply::of(200, R"({"main":{"min_version":"9.0.0"}})");
                      r.delay = 300ms;
                      return r;
                  }()});
    PlatformConfig record;
    const RoutineHandle data = RemoteContent::loadRemoteData(*host);
    const RoutineHandle config = RemoteContent::loadRemoteConfig(*host, record);
    // Transfers advance only in the frames' pumps.
    for (int i = 0; i < 2000 && server.requestCount() < 2; ++i) {
        // Runs frames until the server has both requests; destroying the host earlier would test
        // downloads that had not been sent.
        h.frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server.requestCount(), 2u);
    // Both routines belong to this object, so they must be gone after the next frame although
    // neither reply has come.
    h.engine.scene().destroy(host);
    h.frame();
    EXPECT_FALSE(h.engine.scene().routines().isRunning(data));
    EXPECT_FALSE(h.engine.scene().routines().isRunning(config));
    // 50 rounds of 10 ms make 500 ms, past the 300 ms delay of both replies, so a reply that still
    // had an effect would show in the checks below.
    for (int i = 0; i < 50; ++i) {
        h.frame();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(platform().http().pending(), 0u);
    EXPECT_FALSE(stored());
    // The record still has its defaults, so the minimum of 9.0.0 never reached it.
    EXPECT_EQ(record, PlatformConfig{});
    EXPECT_FALSE(updateShown());
}

TEST_F(RemoteContentTest, WithoutAServerNeitherDownloadChangesAnythingNorHoldsAFrame) {
    // The loopback server keeps running but is no longer configured, so its request count of 0
    // shows that nothing was sent to it.
    useServer("");
    PlatformConfig record;
    LogCapture log;
    const RoutineHandle data = RemoteContent::loadRemoteData(*host);
    const RoutineHandle config = RemoteContent::loadRemoteConfig(*host, record);
    // A second load of the configuration into the same record, while the first is still under way.
    const RoutineHandle resumed = RemoteContent::loadRemoteConfig(*host, record);
    // Both fail in the next frame's pump, without waiting on anything.
    h.frame();
    for (const RoutineHandle r : {data, config, resumed})
        EXPECT_FALSE(h.engine.scene().routines().isRunning(r));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(record, PlatformConfig{});
    EXPECT_FALSE(stored());
    EXPECT_FALSE(updateShown());
    // A missing server is an ordinary state: it gives information lines, with the same "connection
    // error" wording as a failed connection.
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    EXPECT_TRUE(log.contains(LogLevel::Info,
                             "asyncLoadRemoteConfig - error: connection error, no server configured"));
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "asyncLoadRemoteData - error: connection error, no server configured"));
}

}  // namespace
}  // namespace vh
