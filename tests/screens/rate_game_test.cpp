// The rate dialog through real taps: it waits for a star, its close button stays hidden and inert
// for its first seconds, and each star ends where it should (a mail or the store page).
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "screens/overlays.h"

namespace vh {
namespace {

struct RateGameTest : ::testing::Test, test::MenuFixture {
    RateGameTest() {
        DeviceIdentity d;
        d.installId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
        platform().setDevice(d);
        openMenu();
    }
    // Opens the dialog from the menu and waits until every star has popped in.
    void openDialog() {
        ASSERT_TRUE(h.tap("MenuWindow/ButtonRateGame"));
        ASSERT_EQ(h.currentScreen(), "RateGameState");
        h.advance(1.2);
    }
    GameObject& starObject(int n) { return rateWindow().buttons[n]->gameObject(); }
    std::vector<bool> lit() {
        std::vector<bool> out;
        for (auto& img : rateWindow().starImages) out.push_back(img->gameObject().activeSelf());
        return out;
    }
};

TEST_F(RateGameTest, TheStarsPopInOneAfterAnotherAndTheRateButtonWaitsForOne) {
    const int64_t before = platform().clock().utcTicks();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonRateGame"));
    ASSERT_EQ(h.currentScreen(), "RateGameState");
    EXPECT_GE(std::stoll(platform().settings().GetString("LAST_RATEUS_SHOW")), before);
    // Right after the push nothing shows yet; the first star comes, the last still waits.
    EXPECT_EQ(starObject(0).localScale().x, 0);
    h.advance(0.36);
    EXPECT_EQ(starObject(0).localScale().x, 1);
    EXPECT_EQ(starObject(4).localScale().x, 0);
    h.advance(0.9);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(starObject(n).localScale().x, 1) << n;
    EXPECT_EQ(rateWindow().rateButton->gameObject().localScale().x, 1);
    EXPECT_EQ(lit(), std::vector<bool>(5, false));

    // No star chosen: the rate button takes no tap.
    ASSERT_TRUE(h.tap("RateGameWindow/ButtonRate"));
    EXPECT_EQ(h.currentScreen(), "RateGameState");
    EXPECT_TRUE(analytics->withId("RateGame").empty());

    tapObject(starObject(2));
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    tapObject(starObject(0));
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_TRUE(rateWindow().rateButton->isEnabled());
}

TEST_F(RateGameTest, TheCloseButtonDoesNothingForThreeSecondsThenFadesIn) {
    openDialog();  // 1.2 s in
    auto* group = rateWindow().dialog->ButtonClose->gameObject().getComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha(), 0);
    ASSERT_TRUE(h.tap("RateGameWindow/ButtonClose"));
    h.advance(1.6);  // 2.9 s in
    ASSERT_TRUE(h.tap("RateGameWindow/ButtonClose"));
    EXPECT_EQ(h.currentScreen(), "RateGameState");
    EXPECT_EQ(group->alpha(), 0);
    h.advance(0.4);  // 3.3 s in, past the fade
    EXPECT_EQ(group->alpha(), 1);
    ASSERT_TRUE(h.tap("RateGameWindow/ButtonClose"));
    EXPECT_EQ(h.currentScreen(), "MenuState");

    // A second opening starts over: hidden and inert again.
    openDialog();
    EXPECT_EQ(group->alpha(), 0);
    ASSERT_TRUE(h.tap("RateGameWindow/ButtonClose"));
    EXPECT_EQ(h.currentScreen(), "RateGameState");
}

TEST_F(RateGameTest, EachStarEndsInItsMailOrOnTheStorePage) {
    // The packed support address is a stand-in that opens no mail: the publisher's own here.
    struct PublishedSupport {
        GConfig config = *GGlobal::config;
        GConfig* packed = GGlobal::config;
        PublishedSupport() {
            config.supportEmail = "support@colony.test";
            GGlobal::config = &config;
        }
        ~PublishedSupport() { GGlobal::config = packed; }
    } published;
    const std::string support =
        "mailto:support@colony.test?subject=Varnholt%20-%20support%20request%20-%200a1b2&body=";
    const std::string rating = "mailto:support@colony.test?subject=Varnholt%20-%20rate%20game%20-%20";
    struct Case {
        int star;
        std::string address;  // how the address the opener receives begins
    };
    const Case cases[] = {
        {0, support + "%5BPlease%20describe%20what%20happened%20here%5D%0A"},
        {1, rating + "%E2%98%85%20-%200a1b2&body=%5BPlease%20describe%20what%20do%20you%20think%20about%"
                     "20game%5D%0A"},
        {3,
         rating +
             "%E2%98%85%E2%98%85%E2%98%85%20-%200a1b2&body=%5BPlease%20describe%20what%20do%20you%20think"},
        {4, UpdateGameWindow::storeAddress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        clearOpened();
        analytics->clear();
        platform().settings().DeleteKey("LAST_RATEUS_NATIVE_DIALOG");
        openDialog();
        tapObject(starObject(c.star));
        ASSERT_TRUE(h.tap("RateGameWindow/ButtonRate"));
        EXPECT_EQ(h.currentScreen(), "MenuState");
        EXPECT_EQ(analytics->withId("RateGame").size(), 1u);
        EXPECT_TRUE(log().contains(LogLevel::Info, "OnRateGame " + std::to_string(c.star)));
        ASSERT_EQ(opened().size(), 1u);
        EXPECT_TRUE(opened()[0].starts_with(c.address)) << opened()[0];
        // The default upload fails: the mail says so with the log id "error".
        if (c.star < 4) {
            EXPECT_TRUE(opened()[0].ends_with("%20log%3A%20error%0A")) << opened()[0];
        }
        EXPECT_EQ(platform().settings().HasKey("LAST_RATEUS_NATIVE_DIALOG"), c.star == 4);
    }
}

}  // namespace
}  // namespace vh
