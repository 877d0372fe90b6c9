/*
 * Runs the split test through simulated process starts and checks what is stored, switched on and
 * reported. A start takes its value from the settings or from a random draw, applies the flag,
 * writes the outcome back and sends one analytics event. The fixture replaces the random source
 * and the analytics receiver, while the settings carry the value from one start to the next.
 * SplitTests holds static state, so it must be reset before init can act again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "values/split_tests.h"

namespace vh {
namespace {

// Returns the same value every time and counts the requests, which lets a test tell a fresh draw
// from a value read back from the settings.
class FixedRandom : public Random {
  public:
    explicit FixedRandom(double v) : v_(v) {}
    double value01() override {
        ++calls;
        return v_;
    }
    int calls = 0;

  private:
    double v_;
};

// A fresh platform, a recorder for the analytics events and split tests that were never run.
class SplitTestsFixture : public ::testing::Test {
  protected:
    // The static SplitTests state outlives a fixture object, so it is cleared before each test as
    // well as after it.
    void SetUp() override {
        SplitTests::resetForTesting();
        Analytics::Init({events});
        useDraw(0.73);
    }
    void TearDown() override { SplitTests::resetForTesting(); }

    // The fixture keeps its own pointer to the source so that a test can read the count later.
    // Every call installs a new object, which also restarts the count at 0.
    void useDraw(double v) {
        random = std::make_shared<FixedRandom>(v);
        platform().setRandom(random);
    }
    // What a new process does at start-up.
    void start(bool firstLaunch, bool flag) {
        // The reset forgets the in-process state but leaves the settings alone, as a real restart
        // would. Without it a second init would do nothing.
        SplitTests::resetForTesting();
        SplitTests::init(firstLaunch, flag);
    }
    std::optional<std::string> lastEnabled() const {
        const auto sent = events->withId("SplitTest");
        // An empty result differs from both "1" and "0", so a missing event fails the comparison
        // in the caller.
        if (sent.empty()) return std::nullopt;
        EXPECT_EQ(sent.back().param("TestName"), "SingleLevel");
        return sent.back().param("enabled");
    }

    // Declared first, so it is built before the other members and destroyed after them, and it
    // exists throughout SetUp and TearDown.
    ScopedPlatform platform_;
    std::shared_ptr<RecordingAnalytics> events = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FixedRandom> random;
};

TEST_F(SplitTestsFixture, OneStart) {
    struct Case {
        const char* name;
        std::optional<float> stored;
        bool firstLaunch, flag;
        double draw;
        float wantStored;
        bool wantOn;
        int wantDraws;
    };
    // The test is on when the stored value is above 0.5. With the flag off, a first launch still
    // draws once, but 0 is stored in place of the 0.73 and the event says "0".
    const Case cases[] = {
        {"first launch draws", std::nullopt, true, true, 0.73, 0.73f, true, 1},
        {"a draw of exactly 0.5 is off", std::nullopt, true, true, 0.5, 0.5f, false, 1},
        {"a draw of 1 is on", std::nullopt, true, true, 1.0, 1.0f, true, 1},
        {"later start keeps the stored draw", 0.73f, false, true, 0.1, 0.73f, true, 0},
        {"a stored value decides on a first launch too", 0.2f, true, true, 0.9, 0.2f, false, 0},
        {"later start without a stored value is off", std::nullopt, false, true, 0.9, 0.0f, false, 0},
        {"flag off forces a fresh draw off", std::nullopt, true, false, 0.73, 0.0f, false, 1},
        {"flag off turns a stored draw off", 0.9f, false, false, 0.9, 0.0f, false, 0},
        {"forced off stays off when the flag returns", 0.0f, false, true, 0.9, 0.0f, false, 0},
        {"stored 0.5 is off", 0.5f, false, true, 0.9, 0.5f, false, 0},
    };
    for (const auto& c : cases) {
        auto& settings = platform().settings();
        // The rows share one fixture. A value left by the previous row would be read back where
        // this row expects a draw, and old events would spoil the count of one.
        settings.DeleteAll();
        if (c.stored) settings.SetFloat("ST_SingleLevel", *c.stored);
        events->clear();
        useDraw(c.draw);

        start(c.firstLaunch, c.flag);

        const SplitTest& t = SplitTests::singleLevel();
        // The fallback of -5 matches no wanted value, so a row that wants 0 proves that 0 was
        // really written and is not just a missing key.
        EXPECT_FLOAT_EQ(settings.GetFloat("ST_SingleLevel", -5.0f), c.wantStored) << c.name;
        EXPECT_EQ(t.isOn, c.wantOn) << c.name;
        EXPECT_EQ(t.isOff, !c.wantOn) << c.name;
        EXPECT_EQ(static_cast<bool>(t), c.wantOn) << c.name;
        EXPECT_EQ(random->calls, c.wantDraws) << c.name;
        EXPECT_EQ(events->withId("SplitTest").size(), 1u) << c.name;
        EXPECT_EQ(lastEnabled(), c.wantOn ? "1" : "0") << c.name;
    }
}

TEST_F(SplitTestsFixture, FirstLaunchDrawIsStoredAndReportedOncePerProcess) {
    LogCapture log;
    // No reset is needed here because SetUp has just done one. The draw of 0.73 is above 0.5,
    // hence enabled-1 in the log.
    SplitTests::init(true, true);
    EXPECT_TRUE(SplitTests::initialized());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Analytics. Event: SplitTest TestName-SingleLevel enabled-1"));

    // Again in the same process, even with other arguments: nothing changes, nothing is sent.
    SplitTests::init(false, false);
    EXPECT_EQ(events->withId("SplitTest").size(), 1u);
    EXPECT_TRUE(SplitTests::singleLevel().isOn);
    EXPECT_FLOAT_EQ(platform().settings().GetFloat("ST_SingleLevel"), 0.73f);

    // The next process reads the stored draw back and reports it again.
    useDraw(0.0);
    start(false, true);
    // A new draw of 0.0 would have switched the test off, so staying on with no calls shows that
    // the stored 0.73 decided.
    EXPECT_EQ(random->calls, 0);
    EXPECT_TRUE(SplitTests::singleLevel().isOn);
    EXPECT_EQ(events->withId("SplitTest").size(), 2u);
    EXPECT_EQ(lastEnabled(), "1");
}

TEST_F(SplitTestsFixture, ForcedOffOnTheFirstLaunchStaysOff) {
    start(true, false);
    EXPECT_EQ(lastEnabled(), "0");
    // The first start stored 0, which now counts as an ordinary stored value, so allowing the flag
    // again does not cause a new draw.
    start(false, true);
    EXPECT_TRUE(SplitTests::singleLevel().isOff);
    EXPECT_EQ(lastEnabled(), "0");
}

TEST_F(SplitTestsFixture, DeveloperSwitch) {
    // ASSERT stops the test here, since the next line would index an empty list.
    ASSERT_EQ(SplitTests::tests().size(), 1u);
    SplitTest& t = *SplitTests::tests()[0];
    EXPECT_EQ(&t, &SplitTests::singleLevel());
    EXPECT_EQ(t.key(), "ST_SingleLevel");
    // The reference taken above is used after this reset, so resetting must keep the same
    // SplitTest object alive.
    start(true, false);
    t.setEnabled(true);
    // Saving replaces the 0 from the forced-off start with 1.0, which is above 0.5, so the next
    // start reads it as on.
    t.save();
    EXPECT_TRUE(t.isOn);
    EXPECT_FLOAT_EQ(platform().settings().GetFloat("ST_SingleLevel"), 1.0f);
    start(false, true);
    EXPECT_TRUE(SplitTests::singleLevel().isOn);
}

}  // namespace
}  // namespace vh
