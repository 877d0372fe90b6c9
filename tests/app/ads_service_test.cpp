// The advertisement service over the scripted network, on a manual host: what listeners,
// analytics, the log and the simulation hear of each load and show.
#include "app/ads_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/design_data.h"
#include "platform/ads_stand_in.h"
#include "platform/analytics.h"
#include "platform/app_config.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/systems/ad_reward_system.h"
#include "startup_fixture.h"
#include "support/level_harness.h"
#include "support/test_support.h"

namespace vh {
namespace {

using Mediation = ScriptedAdMediation;

// The service on a manual clock: delayed actions wait in a list until the test runs them.
struct Service {
    // Wires the pieces in dependency order: the recorder joins the platform's analytics, the
    // service gets a host that the test controls, and the Ads statics are reset before this
    // service and its listener go in. Without a sink of its own, a test finds the results in
    // trace, in order with the listener's calls.
    explicit Service(std::function<void(const std::string&, bool)> sink = nullptr) {
        analytics = std::make_shared<RecordingAnalytics>();
        platform().analytics().add(analytics);
        AdsService::Host host;
        // The host functions capture this, so a Service must stay where it was built: a copy or
        // move would leave them pointing at the old object.
        host.invokeWithDelay = [this](double seconds, std::function<void()> action) {
            delayed.emplace_back(seconds, std::move(action));
        };
        host.unscaledTime = [this] { return now; };
        if (!sink) {
            sink = [this](const std::string& p, bool r) {
                trace.push_back("result " + p + (r ? " +" : " -"));
            };
        }
        service = std::make_unique<AdsService>(mediation, std::move(host), std::move(sink),
                                               AdsService::Units{"key-never-logged", "rv-unit", "it-unit"});
        Ads::reset();
        Ads::install(service.get());
        Ads::AddListener(&listener);
    }
    // Runs before the members are destroyed, so the Ads statics let go of the service while it
    // still exists.
    ~Service() { Ads::reset(); }

    // Runs the oldest delayed action; its wait.
    double runDelayed() {
        // EXPECT lets the function go on, so the check after it is what keeps front() off an empty
        // list; -1 can't be mistaken for a wait.
        EXPECT_FALSE(delayed.empty());
        if (delayed.empty()) return -1;
        auto [seconds, action] = std::move(delayed.front());
        // The entry leaves the list before its action runs, because the action may fail another
        // load and append a new delay to the same vector.
        delayed.erase(delayed.begin());
        action();
        return seconds;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const AnalyticsEvent& e : analytics->events()) out.push_back(e.id);
        return out;
    }

    struct Listener : IAdsRewardedListener {
        explicit Listener(std::vector<std::string>* t) : trace(t) {}
        std::vector<std::string>* trace;
        void OnRewardedAdsDidFinish(const std::string& p, ShowAdsResult r) override {
            trace->push_back("finish " + p + (r == ShowAdsResult::Finished ? "" : " ?"));
        }
        void OnRewardedAdsDidReward(const std::string& p) override { trace->push_back("reward " + p); }
        void OnRewardedAdsReady(const std::string& p) override { trace->push_back("ready " + p); }
    };

    // Declaration order matters: scoped is destroyed last, trace precedes the listener that points
    // to it, and service follows the mediation it uses, so it goes away first.
    ScopedPlatform scoped;
    LogCapture log;
    std::vector<std::string> trace;
    Listener listener{&trace};
    std::shared_ptr<RecordingAnalytics> analytics;
    std::vector<std::pair<double, std::function<void()>>> delayed;
    double now = 100;
    Mediation mediation;
    std::unique_ptr<AdsService> service;
};

// Init makes the first load, which fails and queues a 2 s wait; each runDelayed then triggers the
// next load. Eight failures thus give eight waits, doubling from 2 to a ceiling of 64, and the
// eighth retry gets the ninth script, the successful load that sets the attempt count back to 0.
TEST(AdsService, LoadFailuresWaitTwoToSixtyFourAndALoadResetsTheWait) {
    Service s;
    const Mediation::Load fail = Mediation::failed("NO_FILL", "nothing to show");
    for (int i = 0; i < 8; ++i) s.mediation.scriptLoad(AdKind::Rewarded, fail);
    s.mediation.scriptLoad(AdKind::Rewarded, Mediation::loaded());
    s.mediation.scriptLoad(AdKind::Rewarded, fail);
    Ads::Init();

    std::vector<double> waits;
    for (int i = 0; i < 8; ++i) waits.push_back(s.runDelayed());
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    EXPECT_EQ(s.service->rewardedRetryAttempt, 0);
    EXPECT_TRUE(Ads::IsRewardedReady(Ads::STORE));
    EXPECT_TRUE(s.delayed.empty());

    // After a load, the next failure waits 2 s again.
    Ads::showRewarded(Ads::STORE);
    // The show uses up the loaded advertisement and requests another, which takes the tenth
    // script, a failure.
    EXPECT_EQ(s.service->rewardedRetryAttempt, 1);
    EXPECT_EQ(s.runDelayed(), 2);

    const std::vector<AnalyticsEvent> errors = s.analytics->withId("rv_error");
    // Eight failures before the load and one after the show. The retry just run has no script left
    // and reports no error.
    ASSERT_EQ(errors.size(), 9u);
    EXPECT_EQ(errors[0].param("ErrorType"), "Load");
    EXPECT_EQ(errors[0].param("ErrorCode"), "NO_FILL");
    EXPECT_TRUE(s.log.contains(LogLevel::Info, "ADS > OnRewardedAdLoadFailedEvent  nothing to show"));
    for (const LogLine& line : s.log.lines())
        EXPECT_EQ(line.text.find("key-never-logged"), std::string::npos);
}

TEST(AdsService, EachRewardedShowGivesOneResult) {
    struct Case {
        const char* name;
        bool load;
        Mediation::Show show;
        std::vector<std::string> trace;
        std::vector<std::string> events;
    };
    // The order of the trace is part of the expectation: a close reports finish before the
    // negative result, while a reward reports reward, then the positive result, then finish. A
    // display failure or a missing advertisement brings the result alone.
    const Case cases[] = {
        {"closed before the reward",
         true,
         Mediation::shows(Mediation::Ending::Close),
         {"finish STORE", "result STORE -"},
         {"rv_start"}},
        {"watched to the reward",
         true,
         {Mediation::Ending::Reward, {}, true},
         {"reward STORE", "result STORE +", "finish STORE"},
         {"rv_start", "rv_click", "rv_finish"}},
        {"display failure",
         true,
         Mediation::displayFails("INTERNAL", "player broke"),
         {"result STORE -"},
         {"rv_start", "rv_error"}},
        {"nothing loaded", false, Mediation::shows(Mediation::Ending::Reward), {"result STORE -"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service s;
        if (c.load) s.mediation.scriptLoad(AdKind::Rewarded, Mediation::loaded());
        s.mediation.scriptShow(AdKind::Rewarded, c.show);
        Ads::Init();
        s.trace.clear();
        s.analytics->clear();
        const int loadsBefore = s.mediation.loadRequests(AdKind::Rewarded);

        Ads::showRewarded(Ads::STORE);
        EXPECT_EQ(s.trace, c.trace);
        EXPECT_EQ(s.ids(), c.events);
        EXPECT_TRUE(s.log.contains(LogLevel::Info, "ADS > ShowRewarded STORE"));
        // A shown advertisement, however it ended, asks for the next one at once.
        EXPECT_EQ(s.mediation.loadRequests(AdKind::Rewarded), loadsBefore + (c.load ? 1 : 0));
        // Without a loaded advertisement there is no rv_finish, and [0] would index an empty
        // vector.
        if (c.show.ending == Mediation::Ending::Reward && c.load) {
            EXPECT_EQ(s.analytics->withId("rv_finish")[0].param("placement"), "STORE");
        }
        if (c.show.ending == Mediation::Ending::DisplayFail) {
            EXPECT_EQ(s.analytics->withId("rv_error")[0].param("ErrorType"), "Display");
            // Display errors carry the message as ErrorCode, whereas load errors carry the code,
            // such as NO_FILL.
            EXPECT_EQ(s.analytics->withId("rv_error")[0].param("ErrorCode"), "player broke");
        }
    }
}

// With now at 100, an interstitial time of 90 moves to 150, that is now + 50. A time still ahead,
// such as 130, is left alone, even though 150 would be later.
TEST(AdsService, ARewardedShowPostponesOnlyAPastInterstitialTime) {
    struct Case {
        const char* name;
        double lastInterstitial;  // relative to now
        double expected;          // relative to now
    };
    const Case cases[] = {
        {"in the past", -10, 50},
        {"already in the future", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service s;
        s.mediation.script(AdOutcome::Rewarded);
        Ads::Init();
        EXPECT_EQ(Ads::lastInterstitialTime, s.now) << "set at the first use";
        Ads::lastInterstitialTime = s.now + c.lastInterstitial;
        Ads::showRewarded(Ads::STORE);
        EXPECT_EQ(Ads::lastInterstitialTime, s.now + c.expected);
    }
}

// The second Init must change nothing, hence one initialize call and one load request per kind.
TEST(AdsService, InitRunsOnceAndInterstitialsReportEveryStep) {
    Service s;
    s.mediation.scriptLoad(AdKind::Interstitial, Mediation::loaded());
    s.mediation.scriptShow(AdKind::Interstitial, {Mediation::Ending::Close, {}, true});
    Ads::Init();
    Ads::Init();
    EXPECT_EQ(s.mediation.initializeCalls(), 1);
    EXPECT_EQ(s.mediation.loadRequests(AdKind::Rewarded), 1);
    EXPECT_EQ(s.mediation.loadRequests(AdKind::Interstitial), 1);

    s.now = 500;
    EXPECT_TRUE(Ads::IsInterstitialReady("map"));
    Ads::showInterstitial("map");
    EXPECT_EQ(Ads::lastInterstitialTime, 500);
    EXPECT_EQ(s.ids(), (std::vector<std::string>{"it_start", "it_click", "it_finish"}));
    EXPECT_EQ(s.mediation.loadRequests(AdKind::Interstitial), 2) << "the next one is asked for";
    EXPECT_EQ(Ads::currentInterstitialPlacement(), "map");
    EXPECT_TRUE(s.trace.empty()) << "rewarded listeners hear nothing of interstitials";

    // Nothing loaded: no show, no event, the time stays.
    s.now = 600;
    // The request made after the show had no script, so no interstitial is ready at this point.
    s.analytics->clear();
    Ads::showInterstitial("map");
    EXPECT_TRUE(s.analytics->events().empty());
    EXPECT_EQ(Ads::lastInterstitialTime, 500);
}

TEST(AdsService, DebuggerTextShowsKindUnitsRetriesAndTheLastError) {
    Service s;
    s.mediation.scriptLoad(AdKind::Rewarded, Mediation::failed("TIMEOUT", "the network is slow"));
    s.mediation.scriptLoad(AdKind::Interstitial, Mediation::loaded());
    Ads::Init();
    const std::string text = s.service->debuggerText();
    // Looks for fragments, which leaves the layout around them free. The rewarded failure counts
    // as retry 1 at once, before any delayed action runs.
    for (const char* part : {"mediation: scripted", "rewarded rv-unit: not loaded, retry 1",
                             "interstitial it-unit: loaded, retry 0", "last error: rewarded load TIMEOUT"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    EXPECT_EQ(text.find("key-never-logged"), std::string::npos);
}

TEST(AdsService, TheWindowShowsTheHouseNetworkUnlessTheConfigurationSaysOtherwise) {
    struct Case {
        const char* setting;
        bool window;
        const char* kind;
        bool warned;
    };
    // An explicit valid kind wins over the window flag in both directions; an unknown word logs
    // one warning and, with a window, ends at house.
    const Case cases[] = {
        {"", true, "house", false},
        {"", false, "scripted", false},
        {"scripted", true, "scripted", false},
        {"house", false, "house", false},
        {"bogus", true, "house", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.window ? " window" : " headless"));
        LogCapture log;
        AppConfig config;
        config.adMediation = c.setting;
        EXPECT_EQ(adMediationKind(config, c.window), c.kind);
        EXPECT_EQ(log.count(LogLevel::Warning), c.warned ? 1u : 0u);
    }
}

// Commands waiting in a level, answered by the service's results.
struct LevelWithAds {
    // Gold starts at zero, so whatever gold() returns later came from a grant.
    LevelWithAds() { h.contexts.game().SetGold(0); }
    // Builds by hand the input entity of an item paid with an advertisement. It waits under STORE,
    // while the tests show gold_ad and still expect it to be answered.
    void waitForStoreItem() {
        InputEntity& item = h.contexts.input().CreateEntity();
        item.AddInputWatchRewardedAd("STORE");
        item.AddInputPurchasePrice(EngNotation::zero, BuyType::Ad);
        item.AddInputPurchaseStore(&GStore::get("gold_ad"), 0, 1);
    }
    int gold() { return h.contexts.game().gold().value; }

    test::LevelHarness h;
    // The sink posts each result into the level's input context, where the next h.step() picks it
    // up. h is declared first because the sink refers to it.
    Service s{[this](const std::string& p, bool r) { postAdViewResult(h.contexts.input(), p, r); }};
};

// A failed show has to consume the waiting entity. If it stayed, the rewarded show that follows
// would be taken as its payment and gold would rise above 0.
TEST(AdsService, AFailedShowAnswersItsWaitingItemSoTheNextAdCannotGrantIt) {
    struct Case {
        const char* name;
        bool loaded;  // else: a display failure
    };
    for (const Case& c : {Case{"nothing loaded", false}, Case{"display failure", true}}) {
        SCOPED_TRACE(c.name);
        LevelWithAds w;
        if (c.loaded) {
            w.s.mediation.scriptLoad(AdKind::Rewarded, Mediation::loaded());
            w.s.mediation.scriptShow(AdKind::Rewarded, Mediation::displayFails("INTERNAL", "broke"));
        }
        Ads::Init();
        w.waitForStoreItem();
        Ads::showRewarded("gold_ad");
        w.h.step();
        EXPECT_TRUE(w.h.contexts.input().GetEntities().empty()) << "the waiting item was answered";

        // The next advertisement, watched to its reward, has no item to grant.
        w.s.mediation.script(AdOutcome::Rewarded);
        Ads::showRewarded(Ads::REMOVE_WEED_AD);
        w.h.step();
        EXPECT_EQ(w.gold(), 0);
    }
}

TEST(AdsService, AnAdPaidStoreItemAppliesOnce) {
    LevelWithAds w;
    w.s.mediation.script(AdOutcome::Rewarded);
    Ads::Init();
    w.waitForStoreItem();
    Ads::showRewarded("gold_ad");
    // Three steps rather than one: a result applied again on a later step would leave a multiple
    // of the item's value.
    w.h.step(3);
    EXPECT_EQ(w.gold(), GStore::get("gold_ad").value);
    EXPECT_TRUE(w.h.contexts.input().GetEntities().empty());
}

}  // namespace
}  // namespace vh

namespace vh::test {
namespace {

class AdsServiceReload : public StartupFixture {
  protected:
    // The derived destructor runs before the fixture's own, so the service is uninstalled before
    // the fixture takes its members down.
    ~AdsServiceReload() override { uninstallAdsService(); }
};

// The failed load queues a retry after 2 s. One second passes, then the full reload runs, and the
// timer has to survive it for the request count to go from 1 to 2.
TEST_F(AdsServiceReload, ARetryPendingAcrossAFullReloadStillLoads) {
    start();
    ASSERT_TRUE(runUntil([this] { return onMapScreen(); }));
    AdsService* service = installAdsService(game->engine);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->mediation().kind(), "scripted") << "the null back-end's network";
    auto& mediation = dynamic_cast<ScriptedAdMediation&>(service->mediation());
    mediation.scriptLoad(AdKind::Rewarded, ScriptedAdMediation::failed("NO_FILL", "none"));
    Ads::Init();
    ASSERT_EQ(mediation.loadRequests(AdKind::Rewarded), 1);

    advance(1.0);
    GameApp::fullReload();
    ASSERT_TRUE(runUntil([this] { return log.contains(LogLevel::Info, "fullReload..."); }, 2));
    ASSERT_TRUE(runUntil([this] { return onMapScreen(); }));
    // Has to be scripted before the retry comes due, so that the retry finds an advertisement and
    // resets the attempt count.
    mediation.scriptLoad(AdKind::Rewarded, ScriptedAdMediation::loaded());
    EXPECT_TRUE(runUntil([&] { return mediation.loadRequests(AdKind::Rewarded) == 2; }, 3))
        << "the retry 2 s after the failure was dropped";
    EXPECT_TRUE(Ads::IsRewardedReady(Ads::STORE));
    EXPECT_EQ(service->rewardedRetryAttempt, 0);
}

}  // namespace
}  // namespace vh::test
