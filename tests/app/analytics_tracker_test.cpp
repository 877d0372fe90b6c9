/*
 * Drives the analytics tracker through sessions, play time, ads and forwarded events, and compares
 * the recorded events and the stored JSON state with exact expectations. TrackerRun places the
 * tracker on a scene object of a real engine; a test seeds the settings first, then calls start().
 * Time away and session length follow the manual clock, while play minutes follow engine frames,
 * so the two are moved separately. Changed state reaches the settings in a frame or at a pause,
 * which is why tests run one of these before reading it back. The last test covers the attribution
 * script on the same set-up.
 */
#include "app/analytics_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ads_service.h"
#include "app/attribution_object_script.h"
#include "engine/engine.h"
#include "platform/ads.h"
#include "platform/ads_stand_in.h"
#include "platform/analytics_backends.h"
#include "platform/analytics_tracking.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the parameter slots to the ones in use; a name without a value shows as "?", which
// makes the gap visible in a comparison.
Pairs pairsOf(const AnalyticsEvent& e) {
    Pairs out;
    for (size_t i = 0; i < 3; ++i)
        if (e.names[i]) out.emplace_back(*e.names[i], e.values[i].value_or("?"));
    return out;
}

// A "Main" object with the tracker in a real engine, on a test platform with a manual clock and a
// recorder as the only analytics back-end.
class TrackerRun {
  public:
    // The members, engine included, are built before this body runs. Setting the clock and
    // resetting the static analytics and ads state here is still early enough, because the tracker
    // is created later, in start().
    TrackerRun() {
        auto clock = std::make_shared<ManualClock>();
        clock_ = clock.get();
        platform().setClock(clock);
        Analytics::Init({recorder});
        PublisherAnalytics::reset();
        Ads::reset();
    }
    ~TrackerRun() {
        // A static hook: left set, it would mark the sessions of the next test.
        AnalyticsTracker::developerMode = nullptr;
        PublisherAnalytics::reset();
        Ads::reset();
    }

    int64_t now() const { return clock_->unixMillis(); }
    // A stored state whose last activity was awayMs ago.
    AnalyticsState stored(int64_t awayMs) const {
        AnalyticsState s;
        // All four times are equal, so a test overrides just those it is about; the counters keep
        // their defaults.
        s.timeSessionStart = s.timeFirstStart = s.timeLast24TimerEvent = s.timeLastActivity = now() - awayMs;
        return s;
    }
    void store(const AnalyticsState& s) {
        platform().settings().SetString(AnalyticsTracker::kStateKey, s.toJson());
    }

    // A state meant to be loaded has to be stored before this call, since the tracker picks it up
    // while it is added and runs its first frame.
    AnalyticsTracker& start() {
        main = engine.scene().create("Main");
        tracker = main->addComponent<AnalyticsTracker>();
        engine.update(0.02);
        return *tracker;
    }
    std::vector<Pairs> sent(const std::string& id) const {
        std::vector<Pairs> out;
        for (const AnalyticsEvent& e : recorder->withId(id)) out.push_back(pairsOf(e));
        return out;
    }
    AnalyticsState storedState() const {
        return *AnalyticsState::fromJson(platform().settings().GetString(AnalyticsTracker::kStateKey));
    }

    ScopedPlatform scoped;
    ManualClock* clock_ = nullptr;
    std::shared_ptr<RecordingAnalytics> recorder = std::make_shared<RecordingAnalytics>();
    Engine engine{makeBackend({BackendKind::Null, 64, 64, "tracker"})};
    // Both point to objects of the scene; destroying main leaves them dangling.
    GameObject* main = nullptr;
    AnalyticsTracker* tracker = nullptr;
};

const Pairs kSession{{"platform", "desktop"}, {"version", "test"}};

TEST(AnalyticsTracker, AFreshStateStartsSessionOneAndIsStoredWithItsKeysInOrder) {
    TrackerRun run;
    LogCapture log;
    run.start();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Creating new AnalyticsState"));
    EXPECT_EQ(run.sent("new_session"), std::vector<Pairs>{kSession});
    const std::vector<PublisherAnalytics::Report> started{{PublisherAnalytics::Kind::LevelStart, 1}};
    EXPECT_EQ(PublisherAnalytics::reports(), started);
    // The manual clock stands still during the start, so all four times have the same text. The
    // comparison is by whole string, which makes key order and spacing part of the stored format.
    const std::string t = std::to_string(run.now());
    EXPECT_EQ(platform().settings().GetString("ANALYTICS"),
              R"({"session":1,"resets":0,"lastLevel":0,"timeSessionStart":)" + t + R"(,"timeFirstStart":)" +
                  t + R"(,"timeLast24TimerEvent":)" + t + R"(,"timeLastActivity":)" + t +
                  R"(,"totalMinutes":0,"firstInteractionSend":false,"rewardsViewed":0})");
}

// The limit is 15 minutes away, and reaching it is enough: 840 s keep session 1, 900 s open
// session 2.
TEST(AnalyticsTracker, FourteenMinutesAwayContinueTheSessionFifteenStartANewOne) {
    TrackerRun run;
    AnalyticsTracker& tracker = run.start();
    run.recorder->clear();

    tracker.OnApplicationPause(true);
    run.clock_->advanceSeconds(14 * 60);
    tracker.OnApplicationPause(false);
    EXPECT_EQ(tracker.state().session, 1);
    EXPECT_TRUE(run.sent("new_session").empty());

    tracker.OnApplicationPause(true);
    run.clock_->advanceSeconds(15 * 60);
    tracker.OnApplicationPause(false);
    // The resume changes the state in memory; this frame writes it, as the check on the store
    // needs. The frame doesn't move the manual clock, so the session length is still 0.
    run.engine.update(0.02);
    EXPECT_EQ(tracker.state().session, 2);
    EXPECT_EQ(run.sent("new_session"), std::vector<Pairs>{kSession});
    EXPECT_EQ(run.storedState().session, 2) << "the changed state is saved in the frame";
    EXPECT_FLOAT_EQ(AnalyticsTracking::getSessionSeconds(), 0.0f);
    run.clock_->advanceSeconds(90);
    EXPECT_FLOAT_EQ(AnalyticsTracking::getSessionSeconds(), 90.0f);
}

// The daily summary comes with a new session when more than 60 minutes were played and the last
// summary is more than a day old.
TEST(AnalyticsTracker, ANewSessionSendsTheDailySummaryOnlyAfterAnHourOfPlayAndADay) {
    struct Case {
        int minutes;
        int64_t lastSummaryAgoHours;
        bool summary;
    };
    // Each row without a summary misses one condition: 60 minutes is not more than 60, and 23
    // hours is less than a day.
    for (const Case c : {Case{61, 25, true}, Case{60, 25, false}, Case{61, 23, false}}) {
        TrackerRun run;
        // Twenty minutes away is past the 15 minute limit, so starting the tracker opens session 2
        // and with it the chance of a summary.
        AnalyticsState s = run.stored(20 * AnalyticsTracker::MINUTE);
        s.totalMinutes = c.minutes;
        s.timeFirstStart = run.now() - 2 * AnalyticsTracker::DAY - 5 * AnalyticsTracker::MINUTE;
        s.timeLast24TimerEvent = run.now() - c.lastSummaryAgoHours * 60 * AnalyticsTracker::MINUTE;
        run.store(s);
        AnalyticsTracker& tracker = run.start();
        EXPECT_EQ(tracker.state().session, 2) << c.minutes;
        const std::vector<Pairs> summary = c.summary
                                               ? std::vector<Pairs>{{{"24h_time", std::to_string(c.minutes)},
                                                                     {"24h_count", "2"},
                                                                     {"24h_sessions", "2"}}}
                                               : std::vector<Pairs>{};
        EXPECT_EQ(run.sent("timer"), summary) << c.minutes << " " << c.lastSummaryAgoHours;
        EXPECT_EQ(run.recorder->events().back().id, "new_session") << "the summary comes first";
        // The stamp moves to now along with a summary and otherwise keeps its old value, so a
        // session without one doesn't restart the wait.
        EXPECT_EQ(tracker.state().timeLast24TimerEvent == run.now(), c.summary);
    }
}

TEST(AnalyticsTracker, TheFirstSixtyPlayMinutesAreReportedAndNoLaterOne) {
    TrackerRun run;
    run.start();
    run.engine.time().setTimeScale(90);  // 30 s of play per frame
    // 300 frames of 30 s make 150 minutes, far past the sixty that are reported.
    for (int i = 0; i < 300; ++i) run.engine.update(1.0);
    std::vector<Pairs> expected;
    for (int m = 1; m <= 60; ++m) expected.push_back({{"time", std::to_string(m)}, {"session_n", "1"}});
    EXPECT_EQ(run.sent("timer"), expected);
    EXPECT_GT(AnalyticsTracking::getTotalMinutes(), 61);
    // Minutes after the sixtieth reach the store with the next save (here, the pause).
    EXPECT_EQ(run.storedState().totalMinutes, 60);
    run.tracker->OnApplicationPause(true);
    EXPECT_EQ(run.storedState().totalMinutes, AnalyticsTracking::getTotalMinutes());
    const int paused = AnalyticsTracking::getTotalMinutes();
    // A frame that runs while paused adds no play time.
    run.engine.update(1.0);
    EXPECT_EQ(AnalyticsTracking::getTotalMinutes(), paused);
}

// Rewarded ads reach the tracker through the advertisement service it joined when it started.
TEST(AnalyticsTracker, TheTwentiethRewardedAdIsMarkedOnTheInstallDayOnly) {
    struct Case {
        int64_t sinceInstallMs;
        bool dayZero;
    };
    // One millisecond short of a day is still the install day; exactly one day isn't.
    for (const Case c : {Case{AnalyticsTracker::DAY - 1, true}, Case{AnalyticsTracker::DAY, false}}) {
        TrackerRun run;
        AnalyticsState s = run.stored(0);
        s.timeFirstStart = run.now() - c.sinceInstallMs;
        // One show makes 20. The count is already past ten, so rv10_d0 must stay unsent.
        s.rewardsViewed = 19;
        run.store(s);
        run.start();
        ScriptedAdMediation network;
        // Its host drops delayed actions and keeps time at 0, and there is no sink. The service
        // goes in after the tracker has started, so the tracker's registration has to hold for a
        // service installed later.
        AdsService ads(network, {[](double, const std::function<void()>&) {}, [] { return 0.0; }}, nullptr,
                       {"key", "rewarded-unit", "interstitial-unit"});
        Ads::install(&ads);
        Ads::Init();
        // Closed before the reward, yet it counts as viewed.
        network.script(AdOutcome::Closed);
        Ads::showRewarded(Ads::STORE);
        EXPECT_EQ(run.tracker->state().rewardsViewed, 20);
        EXPECT_EQ(run.sent("rewarded_20").size(), 1u);
        EXPECT_EQ(run.sent("rv20_d0").size(), c.dayZero ? 1u : 0u) << c.sinceInstallMs;
        EXPECT_TRUE(run.sent("rv10_d0").empty());
    }
}

TEST(AnalyticsTracker, ForwardersReachTheTrackerWhileItExists) {
    TrackerRun run;
    run.start();
    run.recorder->clear();
    // A level counts when it exceeds the highest so far: 3 is sent, the repeated 3 and the 2 are
    // ignored, 4 is sent.
    for (int level : {3, 3, 2, 4}) AnalyticsTracking::eventLevelUp(level);
    EXPECT_EQ(run.sent("level_achieved"), (std::vector<Pairs>{{{"level", "3"}}, {{"level", "4"}}}));
    EXPECT_EQ(run.sent("progress"), (std::vector<Pairs>{{{"level", "3"}}, {{"level", "4"}}}));
    AnalyticsTracking::firstInteraction("tutorial");
    AnalyticsTracking::firstInteraction("tutorial");
    EXPECT_EQ(run.sent("complete_registration"), (std::vector<Pairs>{{{"method", "tutorial"}}}));
    AnalyticsTracking::eventReset();
    EXPECT_EQ(run.sent("resets").size(), 1u);
    run.engine.update(0.02);
    const AnalyticsState s = run.storedState();
    EXPECT_EQ(s.lastLevel, 4);
    EXPECT_TRUE(s.firstInteractionSend);
    EXPECT_EQ(s.resets, 1);

    // Destroys at once, so the checks that follow see the tracker gone. run.main and run.tracker
    // must not be used from here on.
    run.engine.scene().destroyNow(run.main);
    EXPECT_FALSE(AnalyticsTracking::connected());
    EXPECT_EQ(AnalyticsTracker::instance, nullptr);
    run.recorder->clear();
    AnalyticsTracking::eventLevelUp(9);
    EXPECT_EQ(AnalyticsTracking::getTotalMinutes(), 0);
    EXPECT_TRUE(run.recorder->events().empty());
}

// A stored text that is not a state is logged and replaced by a fresh state; one that holds
// nothing counts as missing.
TEST(AnalyticsTracker, ACorruptStoredStateGivesAFreshStateAndANewSession) {
    struct Case {
        const char* text;
        bool errorLine;
    };
    // Broken syntax, valid JSON that isn't an object and a field of the wrong type are three
    // separate ways to fail, each logged; JSON null is no error.
    const Case cases[] = {
        {"{broken", true}, {"[1,2]", true}, {R"({"session":"two"})", true}, {"null", false}, {"", false}};
    for (const Case& c : cases) {
        TrackerRun run;
        platform().settings().SetString("ANALYTICS", c.text);
        LogCapture log;
        AnalyticsTracker& tracker = run.start();
        EXPECT_EQ(log.contains(LogLevel::Error, "can't deserialize analytics state"), c.errorLine) << c.text;
        EXPECT_EQ(tracker.state().session, 1) << c.text;
        EXPECT_EQ(tracker.state().timeFirstStart, run.now()) << c.text;
        EXPECT_EQ(run.sent("new_session").size(), 1u) << c.text;
        EXPECT_EQ(run.storedState(), tracker.state()) << c.text;
    }
}

TEST(AnalyticsTracker, InDeveloperModeSessionsCarryDev) {
    for (const bool dev : {true, false}) {
        TrackerRun run;
        AnalyticsTracker::developerMode = [dev] { return dev; };
        run.start();
        const Pairs expected =
            dev ? Pairs{{"platform", "desktop"}, {"dev", "1"}, {"version", "test"}} : kSession;
        EXPECT_EQ(run.sent("new_session"), std::vector<Pairs>{expected}) << dev;
        AnalyticsTracker::sendSessionEvent("first_launch");
        EXPECT_EQ(run.sent("first_launch"), std::vector<Pairs>{expected}) << dev;
    }
}

TEST(AnalyticsTracker, ResetStateForgetsTheStoredStateAndTheNextUseStartsAfresh) {
    TrackerRun run;
    AnalyticsTracker& tracker = run.start();
    AnalyticsTracking::eventLevelUp(5);
    tracker.devResetState();
    // Checked before state() is called, because that use starts a new state; the second
    // new_session belongs to it, the first to start().
    EXPECT_FALSE(platform().settings().HasKey("ANALYTICS"));
    EXPECT_EQ(tracker.state().lastLevel, 0);
    EXPECT_EQ(run.sent("new_session").size(), 2u);
}

TEST(AttributionObjectScript, StartsTheServiceWithoutLoggingTheDevKeyAndKeepsConversionData) {
    TrackerRun run;
    // The record of the service's start is static, so it is reset before the test and again at its
    // end.
    AttributionAnalytics::resetSdk();
    AppConfig config;
    config.attributionDevKey = "secret-dev-key";
    config.attributionAppId = "app-123";
    LogCapture log;
    AttributionObjectScript* script = AttributionObjectScript::create(run.engine, config);
    EXPECT_EQ(AttributionObjectScript::instance, script);
    EXPECT_TRUE(log.contains(LogLevel::Info, "attribution start, app id: app-123"));
    for (const LogLine& l : log.lines())
        EXPECT_EQ(l.text.find("secret-dev-key"), std::string::npos) << l.text;
    EXPECT_TRUE(AttributionAnalytics::sdkStart().started);
    EXPECT_TRUE(AttributionAnalytics::sdkStart().hasDevKey);
    EXPECT_EQ(AttributionAnalytics::sdkStart().appId, "app-123");

    script->onConversionDataSuccess(R"({"install_type":"Non-organic","campaign":"spring"})");
    // The second data set must not replace the first: the stored text is still the Non-organic
    // one.
    script->onConversionDataSuccess(R"({"install_type":"Organic"})");
    EXPECT_EQ(platform().settings().GetString(kAttributionDataKey),
              R"({"install_type":"Non-organic","campaign":"spring"})");
    AttributionAnalytics::resetSdk();
}

}  // namespace
}  // namespace vh
