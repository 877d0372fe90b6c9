/*
 * Sends events through Analytics::Custom to channels that record or throw, and checks the log
 * lines and what arrives. The channels are registered with Analytics::Init and belong to the
 * current platform, so each test that sends events makes a ScopedPlatform before Init. The log
 * shows an event's pairs as they were given, while the channels get the complete pairs only. A
 * channel that throws is logged and neither stops the others nor reaches the caller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// Fails on every event, so a test can place it between working channels and see whether the later
// one is still served.
class ThrowingChannel : public IAnalyticsImplementation {
  public:
    void Custom(const std::string&, const AnalyticsText&, const AnalyticsText&, const AnalyticsText&,
                const AnalyticsText&, const AnalyticsText&, const AnalyticsText&) override {
        throw std::runtime_error("back-end down");
    }
};

TEST(Analytics, LogsAndHandsEveryEventToEachChannelInOrder) {
    ScopedPlatform p;
    auto first = std::make_shared<RecordingAnalytics>();
    auto second = std::make_shared<RecordingAnalytics>();
    Analytics::Init({first, second});
    LogCapture log;

    Analytics::Custom("SplitTest", "TestName", "SingleLevel", "enabled", "1");
    Analytics::Custom("interstitial");

    // Pairs are written as name-value with a space between them; a pair that was not given adds
    // nothing, so the second line ends with the event id.
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{
                                             "Analytics. Event: SplitTest TestName-SingleLevel enabled-1",
                                             "Analytics. Event: interstitial",
                                         }));
    ASSERT_EQ(second->events().size(), 2u);
    const AnalyticsEvent& e = first->events()[0];
    EXPECT_EQ(e.id, "SplitTest");
    EXPECT_EQ(e.param("enabled"), "1");
    // An unknown name yields no value, which differs from a name with an empty value.
    EXPECT_EQ(e.param("missing"), std::nullopt);
    EXPECT_EQ(e.names[2], std::nullopt);
    EXPECT_EQ(first->withId("interstitial").size(), 1u);
}

// The log shows both halves of each broken pair; the back-ends see the complete pair alone, moved
// to the front.
TEST(Analytics, HalfPairsAreLoggedButOnlyCompletePairsReachTheBackEnds) {
    ScopedPlatform p;
    auto recorder = std::make_shared<RecordingAnalytics>();
    Analytics::Init({recorder});
    LogCapture log;

    // The three pairs are p1 without a value, v2 without a name, and the complete p3=v3. Only the
    // last survives, so it moves from index 2 to index 0 and the other two places are empty.
    Analytics::Custom("odd", "p1", std::nullopt, std::nullopt, "v2", "p3", "v3");

    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"Analytics. Event: odd p1- -v2 p3-v3"});
    ASSERT_EQ(recorder->events().size(), 1u);
    const AnalyticsEvent& e = recorder->events()[0];
    EXPECT_EQ(e.names[0], "p3");
    EXPECT_EQ(e.values[0], "v3");
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(e.names[i], std::nullopt);
        EXPECT_EQ(e.values[i], std::nullopt);
    }
    // The same filter called directly: a pair with both halves missing in the middle goes, and the
    // order of the others stays.
    EXPECT_EQ(completePairs("a", "1", std::nullopt, std::nullopt, "c", "3"),
              (AnalyticsPairs{{"a", "1"}, {"c", "3"}}));
}

TEST(Analytics, AThrowingBackEndIsLoggedAndTheOthersStillGetTheEvent) {
    // The recorders are made outside the inner block so that they outlive its platform and can be
    // read after it is gone.
    auto before = std::make_shared<RecordingAnalytics>();
    auto after = std::make_shared<RecordingAnalytics>();
    {
        ScopedPlatform p;
        // The throwing channel is second in the list, and the log lines call it back-end 2,
        // counting from 1.
        Analytics::Init({before, std::make_shared<ThrowingChannel>(), after});
        LogCapture log;
        EXPECT_NO_THROW(Analytics::Custom("test", "p1", "v1"));
        EXPECT_NO_THROW(Analytics::Custom("again"));
        EXPECT_EQ(before->events().size(), 2u);
        EXPECT_EQ(after->events().size(), 2u);
        // One error line for the broken back-end; its later failures are warnings.
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"analytics back-end 2 failed on test: back-end down"});
        EXPECT_EQ(log.texts(LogLevel::Warning),
                  std::vector<std::string>{"analytics back-end 2 failed on again: back-end down"});
    }
    ScopedPlatform fresh;
    // No Init on this platform, so the event must reach neither recorder and their counts stay at
    // 2.
    Analytics::Custom("after");
    EXPECT_EQ(before->events().size(), 2u) << "the channels belong to their platform";
}

}  // namespace
}  // namespace vh
