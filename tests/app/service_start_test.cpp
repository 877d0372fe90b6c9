// The start as the program makes it: every service wired into the start-up, the game's servers on
// a loopback server, and the frame, UTC and real clocks all moved by hand. What each service does
// on its own is tested beside it; here, that they are started, in their places, and survive the
// full reload.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/analytics_tracker.h"
#include "app/attribution_object_script.h"
#include "app/consent.h"
#include "app/game_app.h"
#include "app/log_upload.h"
#include "app/own_analytics.h"
#include "app/service_hooks.h"
#include "screens/menu_window.h"
#include "app/splash.h"
#include "data/design_data.h"
#include "data/static_database.h"
#include "engine/input_events.h"
#include "platform/analytics_backends.h"
#include "platform/log_tracer.h"
#include "platform/shell.h"
#include "screens/menu_window.h"
#include "screens/overlays.h"
#include "startup_fixture.h"
#include "support/loopback_server.h"
#include "ui/canvas.h"
#include "ui/find.h"

namespace vh {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::ScriptedReply;

class ServiceStart : public test::StartupFixture {
  protected:
    // The game's servers: the content server under "/kw", the backend at the root.
    void useServers() {
        AppConfig config = platform().appConfig();
        config.contentBaseUrl = server.url() + "/kw";
        config.backendBaseUrl = server.url();
        platform().setAppConfig(config);
    }
    static void seedConsent() {
        platform().settings().SetString(std::string(kGdprAcceptVersionKey), platform().app().version);
    }
    // A start of the program: the services wired, then the splash.
    void startWired() {
        installServiceHooks();
        start();
    }
    std::string dataPath() const { return "/kw/config/data_" + platform().app().version + ".xml"; }

    // Frames, each with a little wall time for the server's thread, until the condition holds.
    bool settleUntil(const std::function<bool()>& condition, double maxSeconds = 60) {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (condition()) return true;
            frame();
            std::this_thread::sleep_for(200us);
        }
        return condition();
    }
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const {
        std::vector<RecordedRequest> out;
        for (RecordedRequest& r : server.requests()) {
            if (r.method == method && r.path == path) out.push_back(std::move(r));
        }
        return out;
    }
    // The "err" headers of the log uploads so far, joined.
    std::string uploadedErrors() const {
        std::string all;
        for (const RecordedRequest& r : requestsTo("POST", "/log/upload"))
            all += r.header("err").value_or("") + ";";
        return all;
    }
    // The names of the events the own server received, in order.
    std::vector<std::string> eventsAtServer() const {
        std::vector<std::string> names;
        for (const RecordedRequest& r : requestsTo("POST", "/analytics/event"))
            names.push_back(nlohmann::json::parse(r.body).at("nm").get<std::string>());
        return names;
    }
    static bool queueEmpty() {
        return OwnAnalyticsImplementation::instance != nullptr &&
               OwnAnalyticsImplementation::instance->queue().empty();
    }

    test::LoopbackServer server;
};

TEST_F(ServiceStart, AFreshStartReachesTheMapWithEveryServiceAndAgainAfterAFullReload) {
    ASSERT_TRUE(server.running());
    // The content server has a newer copy of the design data for this version.
    const std::string packed = *platform().resources().readText("Data/data");
    server.script("GET", dataPath(), {ScriptedReply::of(200, packed, "application/xml")});
    useServers();
    seedConsent();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(game->engine.sceneName(), "Main");

    // Each service in its place.
    EXPECT_NE(installedLogUpload(), nullptr);
    EXPECT_TRUE(LogReporter::initialized());
    ASSERT_NE(OwnAnalyticsImplementation::instance, nullptr);
    GameObject* analyticsHost = OwnAnalyticsImplementation::instance->host();
    ASSERT_NE(analyticsHost, nullptr);
    ASSERT_NE(AttributionObjectScript::instance, nullptr);
    EXPECT_TRUE(AttributionObjectScript::instance->started());
    ASSERT_NE(AnalyticsTracker::instance, nullptr);
    EXPECT_NE(UpdateGameSimpleUI::instance(), nullptr);
    EXPECT_EQ(PublisherAnalytics::reports().front().kind, PublisherAnalytics::Kind::GameStart);

    // The copy downloaded during the splash is stored, and takes effect with the reload.
    ASSERT_TRUE(settleUntil([] { return platform().settings().HasKey(StaticDatabase::contentKey()); }));
    EXPECT_FALSE(GGlobal::config->hello.ends_with(", remote"));
    const std::shared_ptr<LogUploader> uploader = installedLogUpload();
    Shell::fullReload();
    frame();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(gameAppCount(), 1u);
    EXPECT_TRUE(GGlobal::config->hello.ends_with(", remote")) << GGlobal::config->hello;
    EXPECT_TRUE(DevMode::status().ends_with(", remote")) << DevMode::status();
    // The process-long services are the same; the main scene's are new.
    EXPECT_EQ(installedLogUpload(), uploader);
    ASSERT_NE(OwnAnalyticsImplementation::instance, nullptr);
    EXPECT_EQ(OwnAnalyticsImplementation::instance->host(), analyticsHost);
    EXPECT_NE(AttributionObjectScript::instance, nullptr);
    EXPECT_NE(AnalyticsTracker::instance, nullptr);
    EXPECT_NE(UpdateGameSimpleUI::instance(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << log.errors().front();
    EXPECT_EQ(requestsTo("POST", "/log/upload").size(), 0u);
}

// Offline, as a default install is: nothing stored, no update window, nothing in error, on the
// start and on a pause and resume; and a stored copy of the design data that no longer loads is dropped on
// the way, the game going on with the packed one.
TEST_F(ServiceStart, OfflineAStartWithABrokenStoredCopyReachesTheMapOnThePackedData) {
    platform().settings().SetString(StaticDatabase::contentKey(), "<!--###3###--><data><building id=");
    seedConsent();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    ASSERT_NE(GGlobal::config, nullptr);
    EXPECT_FALSE(GGlobal::config->hello.ends_with(", remote")) << GGlobal::config->hello;
    EXPECT_FALSE(platform().settings().HasKey(StaticDatabase::contentKey()));
    EXPECT_FALSE(settingsOnDisk().HasKey(StaticDatabase::contentKey()));
    // The broken copy is the one error line; the upload it starts has no server to go to.
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("stored design data dropped: ")) << errors[0];
    log.clear();

    // The pause reaches the tracker, whose state the flush then takes to the disk.
    advance(30);
    synthetic::minimise();
    const int64_t pausedAt = utc->unixMillis();
    frame();
    const nlohmann::json tracked =
        nlohmann::json::parse(settingsOnDisk().GetString(AnalyticsTracker::kStateKey));
    EXPECT_NEAR(static_cast<double>(tracked.at("timeLastActivity").get<int64_t>()),
                static_cast<double>(pausedAt), 50.0);
    synthetic::restore();
    advance(1);
    EXPECT_TRUE(log.contains(LogLevel::Info, "asyncLoadRemoteConfig - error: "));
    EXPECT_EQ(GameApp::existing()->platformConfig, PlatformConfig{});
    UpdateGameWindow* update = UpdateGameSimpleUI::instance()->window();
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(update->gameObject().activeSelf());
    EXPECT_FALSE(platform().settings().HasKey(StaticDatabase::contentKey()));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

// A configuration the content server sends broken is an error line, and the error upload takes
// it to the backend one second later.
TEST_F(ServiceStart, ABrokenRemoteConfigurationReachesTheLogUpload) {
    ASSERT_TRUE(server.running());
    server.script("GET", "/kw/config/config.json", {ScriptedReply::of(200, "{", "application/json")});
    server.script("GET", dataPath(), {ScriptedReply::of(404)});
    useServers();
    seedConsent();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    synthetic::minimise();
    frame();
    synthetic::restore();
    ASSERT_TRUE(settleUntil([&] { return log.contains(LogLevel::Error, "can't parse config "); }));
    // The save goes first, then the log with the error text.
    EXPECT_TRUE(settleUntil([&] { return uploadedErrors().find("cant parse config") != std::string::npos; }))
        << uploadedErrors();
    EXPECT_EQ(GameApp::existing()->platformConfig, PlatformConfig{});
}

// The error upload lives for the process: a line reported just before a full reload, still in
// its one-second delay while the scene is torn down, and one after it both reach the server.
TEST_F(ServiceStart, ErrorsBeforeAndAfterAFullReloadAreBothUploaded) {
    ASSERT_TRUE(server.running());
    server.script("GET", dataPath(), {ScriptedReply::of(404)});
    useServers();
    seedConsent();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    Log::error("lost before the reload");
    Shell::fullReload();
    frame();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    Log::error("lost after the reload");
    ASSERT_TRUE(settleUntil([&] {
        const std::string err = uploadedErrors();
        return err.find("lost after the reload") != std::string::npos;
    }));
    const std::string err = uploadedErrors();
    EXPECT_NE(err.find("lost before the reload"), std::string::npos) << err;
}

// The lines of a full reload's teardown are not captured; capture is back for the new scene.
TEST_F(ServiceStart, LogCaptureIsOffDuringAFullReload) {
    seedConsent();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    Dev::LogTracer::clearForTesting();
    Shell::fullReload();
    EXPECT_FALSE(Dev::LogTracer::captureLog);
    frame();
    EXPECT_TRUE(Dev::LogTracer::captureLog);
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    bool reloadCaptured = false, rebuildCaptured = false;
    for (const std::string& line : Dev::LogTracer::logData()) {
        reloadCaptured = reloadCaptured || line.find("fullReload") != std::string::npos;
        rebuildCaptured = rebuildCaptured || line.ends_with(": Game._initMain");
    }
    EXPECT_TRUE(log.contains(LogLevel::Info, "fullReload..."));
    EXPECT_FALSE(reloadCaptured);
    EXPECT_TRUE(rebuildCaptured);
}

// "first_launch" goes through the analytics service once per install, to every back-end and the
// game's own server, with the same pairs as a session; a developer's device is marked.
TEST_F(ServiceStart, FirstLaunchReachesTheServerOnceAndCarriesDevInDeveloperMode) {
    ASSERT_TRUE(server.running());
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        std::filesystem::remove(dataDir / "settings.json");
        freshProcess();
        server.script("GET", dataPath(), {ScriptedReply::of(404)});
        useServers();
        seedConsent();
        DevMode::setActive(developer);
        const size_t before = eventsAtServer().size();
        startWired();
        ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
        ASSERT_TRUE(settleUntil([&] { return queueEmpty(); }));
        const std::vector<AnalyticsEvent> first = analytics->withId("first_launch");
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].param("dev"), developer ? AnalyticsText("1") : std::nullopt);
        EXPECT_EQ(first[0].param("platform"), "desktop");
        EXPECT_EQ(first[0].param("version"), platform().app().version);
        const std::vector<AnalyticsEvent> session = analytics->withId("new_session");
        ASSERT_EQ(session.size(), 1u);
        EXPECT_EQ(session[0].param("dev"), first[0].param("dev"));

        std::vector<std::string> atServer = eventsAtServer();
        atServer.erase(atServer.begin(), atServer.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(std::count(atServer.begin(), atServer.end(), "first_launch"), 1);
        std::vector<std::string> firstData;
        for (const RecordedRequest& r : requestsTo("POST", "/analytics/event")) {
            const nlohmann::json j = nlohmann::json::parse(r.body);
            if (j.at("nm") == "first_launch") firstData.push_back(j.at("data").get<std::string>());
        }
        ASSERT_FALSE(firstData.empty());
        EXPECT_EQ(firstData.back().find("\"dev\"") != std::string::npos, developer) << firstData.back();

        // Neither a full reload nor the next start sends it again.
        Shell::fullReload();
        frame();
        ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
        game->engine.quit();
        newProcess();
        ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
        EXPECT_EQ(analytics->withId("first_launch").size(), 0u);
    }
}

// Without the accepted version the splash stops at the consent window until accept is tapped,
// the way a player taps it; the next start goes straight through.
TEST_F(ServiceStart, AFirstStartWaitsForTheConsentTap) {
    startWired();
    ASSERT_TRUE(
        settleUntil([&] { return Splash::instance() != nullptr && Splash::instance()->GdprWindow.get(); }));
    const int64_t shownAt = utc->utcTicks();
    advance(10);
    EXPECT_EQ(game->engine.sceneName(), "splash");
    GameObject* window = Splash::instance()->GdprWindow.get();
    ASSERT_TRUE(window->activeInHierarchy());
    // The splash shows the menu's version text.
    EXPECT_EQ(Splash::instance()->TextVersion->text(), MenuState::getVersion());
    EXPECT_NEAR(
        static_cast<double>(std::stoll(platform().settings().GetString(std::string(kLastRateUsShowKey)))),
        static_cast<double>(shownAt), 1e7);

    Canvas::updateAll(game->engine.scene());
    ASSERT_TRUE(synthetic::tapWidget(game->engine, "GDPRWindow/ButtonAccept"));
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }));
    EXPECT_EQ(settingsOnDisk().GetString(std::string(kGdprAcceptVersionKey)), platform().app().version);

    game->engine.quit();
    freshProcess();
    startWired();
    ASSERT_TRUE(settleUntil([&] { return onMapScreen(); }, 5));
}

}  // namespace
}  // namespace vh
