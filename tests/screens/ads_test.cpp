// The advertisement interface over the scripted stand-in: what listeners and the game hear.
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh {
namespace {

struct Listener : IAdsRewardedListener {
    std::vector<std::string> heard;
    void OnRewardedAdsDidFinish(const std::string& p, ShowAdsResult) override {
        // The ShowAdsResult argument goes unrecorded, so only the placement and the order of the
        // calls are compared.
        heard.push_back("finish " + p);
    }
    void OnRewardedAdsDidReward(const std::string& p) override { heard.push_back("reward " + p); }
    void OnRewardedAdsReady(const std::string& p) override { heard.push_back("ready " + p); }
};

TEST(Ads, EachShownAdReportsOneResultAndNothingShowsWhenNoneIsReady) {
    Ads::reset();
    Listener listener;
    Ads::addRewardedListener(&listener);
    std::vector<std::string> results;
    // The sink holds a reference to the local results, so it must not be called once this test has
    // returned.
    Ads::setResultSink(
        [&](const std::string& p, bool rewarded) { results.push_back(p + (rewarded ? " +" : " -")); });
    Ads::Init();

    EXPECT_FALSE(Ads::IsRewardedReady(Ads::STORE));
    Ads::showRewarded(Ads::STORE);  // nothing ready: no result at all
    // Outcomes are used up in the order scripted, one for each ad shown: Rewarded goes to
    // RemoveWeed, Closed to RemoveObstacle.
    Ads::standIn().script(AdOutcome::Rewarded);
    Ads::standIn().script(AdOutcome::Closed);
    EXPECT_TRUE(Ads::IsRewardedReady(Ads::STORE));
    Ads::showRewarded(Ads::REMOVE_WEED_AD);
    // Removed between the two shows: the listener must hear nothing of RemoveObstacle, while the
    // sink still gets its result.
    Ads::removeRewardedListener(&listener);
    Ads::showRewarded(Ads::REMOVE_OBSTACLE_AD);

    EXPECT_EQ(results, (std::vector<std::string>{"RemoveWeed +", "RemoveObstacle -"}));
    // The reward comes before the finish, and no ready call is expected although the listener
    // would record one.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"reward RemoveWeed", "finish RemoveWeed"}));
    EXPECT_EQ(Ads::currentRewardedPlacement(), "RemoveObstacle");
    EXPECT_FALSE(Ads::IsInterstitialReady("map"));
    Ads::reset();
}

}  // namespace
}  // namespace vh
