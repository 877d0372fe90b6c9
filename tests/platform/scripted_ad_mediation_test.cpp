// The scripted advertisement network: when its load answers come and what a show reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads_stand_in.h"

namespace vh {
namespace {

// Writes each callback down as a line of text, so one comparison checks which calls came, for
// which unit and in what order. Interstitial lines begin with "it " and can't be taken for
// rewarded ones.
struct Heard : IAdMediationListener {
    std::vector<std::string> calls;
    void onRewardedLoaded(const std::string& u) override { calls.push_back("loaded " + u); }
    void onRewardedLoadFailed(const std::string& u, const AdError& e) override {
        // The one line that also keeps the error's message; the other failure lines hold the code
        // alone.
        calls.push_back("load failed " + u + " " + e.code + " " + e.message);
    }
    void onRewardedDisplayFailed(const std::string& u, const AdError& e) override {
        calls.push_back("display failed " + u + " " + e.code);
    }
    void onRewardedDisplayed(const std::string& u) override { calls.push_back("displayed " + u); }
    void onRewardedClicked(const std::string& u) override { calls.push_back("clicked " + u); }
    void onRewardedHidden(const std::string& u) override { calls.push_back("hidden " + u); }
    void onRewardedReceivedReward(const std::string& u, const AdReward&) override {
        calls.push_back("reward " + u);
    }
    void onInterstitialLoaded(const std::string& u) override { calls.push_back("it loaded " + u); }
    void onInterstitialClicked(const std::string& u) override { calls.push_back("it clicked " + u); }
    void onInterstitialLoadFailed(const std::string& u, const AdError& e) override {
        calls.push_back("it load failed " + u + " " + e.code);
    }
    void onInterstitialDisplayFailed(const std::string& u, const AdError& e) override {
        calls.push_back("it display failed " + u + " " + e.code);
    }
    void onInterstitialHidden(const std::string& u) override { calls.push_back("it hidden " + u); }
};

TEST(ScriptedAdMediation, LoadAnswersComeAfterTheirLatencyAndAnUnscriptedLoadWaits) {
    ScriptedAdMediation m;
    Heard heard;
    m.setListener(&heard);
    m.setLatencyFrames(2);

    m.loadRewarded("rv");
    m.frame();
    m.frame();
    EXPECT_TRUE(heard.calls.empty()) << "nothing scripted: the request waits";
    EXPECT_TRUE(m.loadPending(AdKind::Rewarded));

    // Answers are queued. The first goes to the request that is already waiting, the second stays
    // for the next load.
    m.scriptLoad(AdKind::Rewarded, ScriptedAdMediation::failed("TIMEOUT", "slow"));
    m.scriptLoad(AdKind::Rewarded, ScriptedAdMediation::loaded());
    m.frame();
    EXPECT_TRUE(heard.calls.empty()) << "the latency counts from the script";
    m.frame();
    // Only the first answer has been used: the request ended with the failure, and no new one was
    // made for the second answer to meet.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"load failed rv TIMEOUT slow"}));
    EXPECT_FALSE(m.isRewardedReady("rv"));

    m.loadRewarded("rv");
    // The second call joins the request in progress. If it had opened another, that one would have
    // no scripted answer left and loadPending() below would still be true.
    m.loadRewarded("rv");  // one request per unit
    m.frame();
    m.frame();
    EXPECT_TRUE(m.isRewardedReady("rv"));
    // Calls are counted, not requests sent out: one at the start and two here.
    EXPECT_EQ(m.loadRequests(AdKind::Rewarded), 3);
    EXPECT_EQ(heard.calls.back(), "loaded rv");
    EXPECT_FALSE(m.loadPending(AdKind::Rewarded));
}

TEST(ScriptedAdMediation, AShowReportsItsScriptedEndingAndUsesTheAdUp) {
    struct Case {
        const char* name;
        bool load;
        ScriptedAdMediation::Show show;
        std::vector<std::string> calls;
    };
    using M = ScriptedAdMediation;
    // The `true` in the first row adds the click between display and reward. A closed ad reports
    // no reward, and a failed display reports neither display nor hiding. With nothing loaded, the
    // scripted reward is not played and AD_NOT_READY comes instead.
    const Case cases[] = {
        {"reward",
         true,
         {M::Ending::Reward, {}, true},
         {"displayed rv", "clicked rv", "reward rv", "hidden rv"}},
        {"close", true, M::shows(M::Ending::Close), {"displayed rv", "hidden rv"}},
        {"display failure", true, M::displayFails("INTERNAL", "x"), {"display failed rv INTERNAL"}},
        {"nothing loaded", false, M::shows(M::Ending::Reward), {"display failed rv AD_NOT_READY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M m;
        Heard heard;
        m.setListener(&heard);
        if (c.load) m.scriptLoad(AdKind::Rewarded, M::loaded());
        m.scriptShow(AdKind::Rewarded, c.show);
        // No latency is set and no frame is run, so the answer has to arrive within this call for
        // the show below to find an ad.
        m.loadRewarded("rv");
        // Drops the load's own line, leaving only what the show reports.
        heard.calls.clear();
        m.showRewarded("rv", "STORE");
        EXPECT_EQ(heard.calls, c.calls);
        // The ad is spent even when its display failed, so another show needs another load.
        EXPECT_FALSE(m.isRewardedReady("rv"));
    }
}

}  // namespace
}  // namespace vh
