// The consent step of the start-up: once per app version, and only a tap on accept (through the
// real event path) ends it.
#include "app/consent.h"

#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/platform.h"
#include "support/screen_harness.h"
#include "ui/find.h"

namespace vh {
namespace {

// The step runs as a routine on a host object of its own, apart from the window, so a test can
// destroy the window and still ask whether the step runs.
class ConsentTest : public ::testing::Test {
  protected:
    ConsentTest() {
        EXPECT_TRUE(StaticDatabase::init().ok);
        platform().app().version = "1.9.5";
        window = GDPRWindow::create(h.engine);
        host = h.engine.scene().create("Splash");
    }
    ~ConsentTest() override { DesignData::publish(published_); }

    bool running() { return h.engine.scene().routines().isRunning(step); }
    static SettingsStore& settings() { return platform().settings(); }
    GameObject* closeButton() const { return findPath(&window->gameObject(), "ButtonClose"); }

    test::ScreenHarness h;
    GDPRWindow* window = nullptr;
    GameObject* host = nullptr;
    RoutineHandle step;

  private:
    // Taken before the constructor body runs StaticDatabase::init, so the destructor can put back
    // the design data that was current until then.
    std::shared_ptr<DesignData> published_ = DesignData::currentShared();
};

TEST_F(ConsentTest, TheAcceptedVersionSkipsTheWindow) {
    settings().SetString("GDPR_ACCEPT_VERSION", "1.9.5");
    step = host->startRoutine(coroGdprShow(window));
    // A routine runs up to its first wait inside startRoutine, so with the version accepted the
    // step is over before any frame.
    EXPECT_FALSE(running());
    h.frame();
    EXPECT_FALSE(window->isShown());
    EXPECT_FALSE(settings().HasKey("LAST_RATEUS_SHOW"));
}

TEST_F(ConsentTest, ANewVersionAsksUntilAcceptIsTapped) {
    // Never accepted, and accepted for an older version: both ask.
    for (const char* earlier : {"", "1.9.4"}) {
        SCOPED_TRACE(earlier);
        if (*earlier) settings().SetString("GDPR_ACCEPT_VERSION", earlier);
        // Read before the step starts, because the step stamps the moment of showing and h.advance
        // then moves the time on.
        const int64_t shownAt = h.utc->utcTicks();
        step = host->startRoutine(coroGdprShow(window));
        h.advance(1.0);
        ASSERT_TRUE(running());
        EXPECT_TRUE(window->isShown());
        EXPECT_EQ(settings().GetString("LAST_RATEUS_SHOW"), std::to_string(shownAt));
        ASSERT_NE(closeButton(), nullptr);
        // The window has a close button but hides it, which leaves accept as the way on.
        EXPECT_FALSE(closeButton()->activeInHierarchy());

        // Taps on the dim and the text do not accept.
        ASSERT_TRUE(h.tap("GDPRWindow/Dialog/Dim"));
        ASSERT_TRUE(h.tap("GDPRWindow/TextLine1"));
        h.advance(0.5);
        EXPECT_TRUE(running());
        EXPECT_EQ(settings().GetString("GDPR_ACCEPT_VERSION"), earlier);

        ASSERT_TRUE(h.tap("GDPRWindow/ButtonAccept"));
        h.frame();
        EXPECT_EQ(settings().GetString("GDPR_ACCEPT_VERSION"), "1.9.5");
        EXPECT_FALSE(running());
        EXPECT_FALSE(window->isShown());

        // The next version asks again, on the same window.
        settings().DeleteKey("GDPR_ACCEPT_VERSION");
        // Both keys go, so the second round depends on its own earlier version alone.
        settings().DeleteKey("LAST_RATEUS_SHOW");
    }
}

TEST_F(ConsentTest, AWindowThatGoesAwayEndsTheStep) {
    step = host->startRoutine(coroGdprShow(window));
    h.frame();
    ASSERT_TRUE(running());
    // The step has to end without storing an acceptance, so the question is still open at the next
    // start.
    h.engine.scene().destroy(&window->gameObject());
    h.advance(0.1);
    EXPECT_FALSE(running());
    EXPECT_FALSE(settings().HasKey("GDPR_ACCEPT_VERSION"));
}

}  // namespace
}  // namespace vh
