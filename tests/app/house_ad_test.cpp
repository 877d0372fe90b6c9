// The window's house advertisement through the real event path: the player closes it early or
// waits for the reward, and the level's waiting store item is answered once either way.
#include "app/house_ad.h"

#include <gtest/gtest.h>

#include "app/ads_service.h"
#include "data/design_data.h"
#include "platform/analytics.h"
#include "platform/app_config.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "ui/find.h"
#include "ui/image.h"
#include "ui/rect.h"

namespace vh::test {
namespace {

struct HouseAd {
    HouseAd() {
        AppConfig config = platform().appConfig();
        config.adMediation = "house";  // the offscreen back-end would take the scripted network
        platform().setAppConfig(config);
        level.contexts.game().SetGold(0);
        // The level installed a platform of its own; its analytics are the ones the service reaches.
        platform().analytics().add(analytics);
        // A button under the advertisement, where a tap must not arrive.
        GameObject* under = h.engine.scene().create("Under", &h.mainCanvas->gameObject());
        rectOf(*under).place({0.5f, 0.5f}, {400, 400});
        under->addComponent<Image>(h.engine.sprites())->setColor({255, 0, 0, 255});
        under->addComponent<Button>()->addListener([this] { ++underTaps; });
        service = installAdsService(h.engine);
        dynamic_cast<HouseAdMediation&>(service->mediation()).openStoreHook = [this] { ++storeOpenings; };
        Ads::Init();
        h.advance(HouseAdMediation::kLoadSeconds + 0.1);
    }
    ~HouseAd() { uninstallAdsService(); }

    void waitForStoreItem() {
        InputEntity& item = level.contexts.input().CreateEntity();
        item.AddInputWatchRewardedAd("STORE");
        item.AddInputPurchasePrice(EngNotation::zero, BuyType::Ad);
        item.AddInputPurchaseStore(&GStore::get("gold_ad"), 0, 1);
    }
    bool overlayUp() {
        GameObject* o = findWidget(h.engine.scene(), "HouseAd/Card");
        return o != nullptr && o->activeInHierarchy();
    }
    int gold() { return level.contexts.game().gold().value; }

    ScreenHarness h{BackendKind::Offscreen};
    LevelHarness level;
    AdsService* service = nullptr;
    int underTaps = 0;
    int storeOpenings = 0;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
};

TEST(HouseAd, ClosedEarlyGrantsNothingAndWaitingGrantsOnce) {
    struct Case {
        const char* name;
        double watch;
        bool granted;
        const char* picture;
    };
    const Case cases[] = {
        {"closed early", 3, false, "house_ad_countdown"},
        {"watched to the end", HouseAdMediation::kRewardedSeconds + 0.2, true, "house_ad_reward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAd a;
        ASSERT_EQ(a.service->mediation().kind(), "house");
        ASSERT_TRUE(Ads::IsRewardedReady(Ads::STORE));
        ASSERT_TRUE(a.h.tap("Under"));
        ASSERT_EQ(a.underTaps, 1) << "the button takes taps while no advertisement is up";
        a.waitForStoreItem();
        Ads::showRewarded("gold_ad");
        ASSERT_TRUE(a.overlayUp());
        ASSERT_TRUE(a.h.tap("Under"));
        EXPECT_EQ(a.underTaps, 1) << "the backdrop takes the tap";
        a.h.advance(c.watch);
        a.h.screenshot(c.picture);
        a.level.step();
        EXPECT_EQ(a.gold(), c.granted ? GStore::get("gold_ad").value : 0) << "the reward comes at the end";
        ASSERT_TRUE(a.h.tap("HouseAd/Card/Open"));
        EXPECT_EQ(a.analytics->withId("rv_click").size(), 1u);
        EXPECT_TRUE(a.overlayUp()) << "only the close button ends it";
        EXPECT_EQ(a.storeOpenings, 0) << "not over the advertisement";
        ASSERT_TRUE(a.h.tap("HouseAd/Card/Close"));
        EXPECT_FALSE(a.overlayUp());
        EXPECT_EQ(a.storeOpenings, 1) << "the store the player asked for, once the advertisement is gone";
        a.level.step(3);
        EXPECT_EQ(a.gold(), c.granted ? GStore::get("gold_ad").value : 0);
        EXPECT_TRUE(a.level.contexts.input().GetEntities().empty()) << "the item was answered";
        // The next advertisement loads after the close.
        a.h.advance(HouseAdMediation::kLoadSeconds + 0.1);
        EXPECT_TRUE(Ads::IsRewardedReady(Ads::STORE));
    }
}

// The overlay is built hidden once an advertisement is loaded and its art rasterised over the
// next frames, so the first show adds nothing to the atlas; one that a scene load took is built
// again.
TEST(HouseAd, BuiltAheadSoTheFirstShowRasterisesNothing) {
    HouseAd a;
    GameObject* overlay = findWidget(a.h.engine.scene(), HouseAdMediation::kOverlayName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->activeInHierarchy());
    // Warming takes at least one picture or text a frame, however slow the build: a second of
    // frames is more than the overlay has.
    a.h.advance(1.0);
    const size_t sprites = a.h.engine.sprites().spriteCount();
    Ads::showRewarded("gold_ad");
    a.h.frame();
    ASSERT_TRUE(a.overlayUp());
    EXPECT_EQ(a.h.engine.sprites().spriteCount(), sprites);
    ASSERT_TRUE(a.h.tap("HouseAd/Card/Close"));

    a.h.engine.scene().destroyNow(findWidget(a.h.engine.scene(), HouseAdMediation::kOverlayName));
    a.h.advance(HouseAdMediation::kLoadSeconds + 0.1);
    overlay = findWidget(a.h.engine.scene(), HouseAdMediation::kOverlayName);
    ASSERT_NE(overlay, nullptr) << "built again";
    EXPECT_FALSE(overlay->activeInHierarchy());
    Ads::showRewarded("gold_ad");
    a.h.frame();
    EXPECT_TRUE(a.overlayUp());
}

TEST(HouseAd, InterstitialCloseWaitsForItsCount) {
    HouseAd a;
    ASSERT_TRUE(Ads::IsInterstitialReady("map"));
    Ads::showInterstitial("map");
    a.h.advance(1);
    GameObject* close = findWidget(a.h.engine.scene(), "HouseAd/Card/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->activeInHierarchy());
    a.h.screenshot("house_ad_interstitial");
    GameObject* count = findWidget(a.h.engine.scene(), "HouseAd/Card/Countdown");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->activeInHierarchy());
    a.h.advance(HouseAdMediation::kInterstitialSeconds);
    // The count gives way to the close button; the tag over the card still names the advertisement.
    EXPECT_FALSE(count->activeInHierarchy());
    ASSERT_TRUE(a.h.tap("HouseAd/Card/Close"));
    EXPECT_FALSE(a.overlayUp());
    a.level.step();
    EXPECT_TRUE(a.level.contexts.input().GetEntities().empty()) << "no reward, no result";
}

// The interstitial's button leaves for the store at once, before its close button is there.
TEST(HouseAd, InterstitialOpenLeavesForTheStore) {
    HouseAd a;
    ASSERT_TRUE(Ads::IsInterstitialReady("map"));
    Ads::showInterstitial("map");
    a.h.advance(1);
    ASSERT_TRUE(a.overlayUp());
    ASSERT_TRUE(a.h.tap("HouseAd/Card/Open"));
    EXPECT_FALSE(a.overlayUp());
    EXPECT_EQ(a.storeOpenings, 1);
    // A later interstitial that is closed without the button opens nothing.
    a.h.advance(HouseAdMediation::kLoadSeconds + 0.1);
    ASSERT_TRUE(Ads::IsInterstitialReady("map"));
    Ads::showInterstitial("map");
    a.h.advance(HouseAdMediation::kInterstitialSeconds + 0.1);
    ASSERT_TRUE(a.h.tap("HouseAd/Card/Close"));
    EXPECT_EQ(a.storeOpenings, 1);
}

}  // namespace
}  // namespace vh::test
