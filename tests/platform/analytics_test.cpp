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
    Analytics::Custom("odd", std::nullopt, "v", "p", std::nullopt);

    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{
                                             "Analytics. Event: SplitTest TestName-SingleLevel enabled-1",
                                             "Analytics. Event: interstitial",
                                             "Analytics. Event: odd -v p-",
                                         }));
    ASSERT_EQ(second->events().size(), 3u);
    const AnalyticsEvent& e = first->events()[0];
    EXPECT_EQ(e.id, "SplitTest");
    EXPECT_EQ(e.param("enabled"), "1");
    EXPECT_EQ(e.param("missing"), std::nullopt);
    EXPECT_EQ(e.names[2], std::nullopt);
    EXPECT_EQ(first->withId("interstitial").size(), 1u);
}

TEST(Analytics, ChannelExceptionReachesTheCallerAndChannelsBelongToTheirPlatform) {
    auto recorder = std::make_shared<RecordingAnalytics>();
    {
        ScopedPlatform p;
        Analytics::Init({recorder, std::make_shared<ThrowingChannel>(), recorder});
        EXPECT_THROW(Analytics::Custom("test"), std::runtime_error);
        EXPECT_EQ(recorder->events().size(), 1u);  // the channel after the failing one got nothing
    }
    ScopedPlatform fresh;
    Analytics::Custom("after");
    EXPECT_EQ(recorder->events().size(), 1u);
}

}  // namespace
}  // namespace vh
