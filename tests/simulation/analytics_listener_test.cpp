/*
 * Changes made to a level's entities travel through a simulation step to the listener, and from
 * there to a recording analytics sink and a level tracker that the tests read. The same change is
 * applied in an ordinary step or in a catch-up step, because only the ordinary one may be
 * reported. The listener has to be initialised before the change and shut down while the level
 * still exists, which the fixture sees to.
 */
#include "simulation/analytics_listener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "platform/analytics.h"
#include "platform/analytics_tracking.h"
#include "support/level_harness.h"

namespace vh {
namespace {

// Connects itself for as long as it lives and keeps only the level-up events; the other callbacks
// are stubs the interface requires.
struct LevelTracker : IAnalyticsTracking {
    LevelTracker() { AnalyticsTracking::connect(this); }
    ~LevelTracker() override { AnalyticsTracking::disconnect(this); }
    void firstInteraction(const std::string&) override {}
    void eventLevelUp(int level) override { levels.push_back(level); }
    void eventReset() override {}
    int getTotalMinutes() override { return 0; }
    float getSessionSeconds() override { return 0; }
    std::vector<int> levels;
};

struct ListenedLevel {
    // The harness comes first among the members, so its platform and contexts exist by the time
    // the recorder and the listener are attached.
    ListenedLevel() {
        platform().analytics().add(analytics);
        listener.Init(h.contexts, h.logic);
    }
    // Runs before the members go, so the listener lets go of the contexts while they are still
    // alive.
    ~ListenedLevel() { listener.Deinit(); }
    // Applies the change in an ordinary step, or in a catch-up step.
    void step(bool catchUp) {
        if (catchUp) {
            h.logic.ForcedTick();
        } else {
            h.step();
        }
    }

    test::LevelHarness h;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    LevelTracker tracker;
    AnalyticsListener listener;
};

TEST(AnalyticsListener, UpgradesAreReportedAtMultiplesOfThirtyOutsideACatchUp) {
    struct Case {
        int level;
        bool catchUp;
        bool sent;
    };
    // 60 and 30 divide by thirty and are sent, 59 does not and is dropped. The last case repeats
    // 60 in a catch-up, so only the kind of step can explain the silence.
    for (const Case c :
         {Case{60, false, true}, Case{59, false, false}, Case{30, false, true}, Case{60, true, false}}) {
        ListenedLevel l;
        const GUpgrade& row = *GUpgrade::items().front();
        l.h.upgrade(row.id).ReplaceUpgrade(&row, c.level);
        l.step(c.catchUp);
        const auto sent = l.analytics->withId("upgrade");
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.level << (c.catchUp ? " in a catch-up" : "");
        if (c.sent) {
            EXPECT_EQ(sent[0].param("id"), row.id);
            EXPECT_EQ(sent[0].param("level"), std::to_string(c.level));
        }
    }
}

TEST(AnalyticsListener, AResearchIsReportedWithItsLevelOutsideACatchUp) {
    for (const bool catchUp : {false, true}) {
        ListenedLevel l;
        const GResearch& row = *GResearch::items().front();
        l.h.contexts.game().CreateEntity().AddResearch(&row);
        l.step(catchUp);
        const auto sent = l.analytics->withId("research");
        ASSERT_EQ(sent.size(), catchUp ? 0u : 1u) << catchUp;
        if (catchUp) {
            EXPECT_TRUE(l.tracker.levels.empty());
            continue;
        }
        EXPECT_EQ(sent[0].param("id"), row.id);
        // The tracker gets one event, carrying the research level as it stands after the step.
        EXPECT_EQ(l.tracker.levels, std::vector<int>{l.h.logic.GetResearchLevel()});
    }
}

TEST(AnalyticsListener, AfterDeinitNothingIsReported) {
    ListenedLevel l;
    // Called twice here and once more by the fixture's destructor, so Deinit must put up with
    // repeated calls.
    l.listener.Deinit();
    l.listener.Deinit();
    const GUpgrade& row = *GUpgrade::items().front();
    l.h.upgrade(row.id).ReplaceUpgrade(&row, 60);
    l.h.contexts.game().CreateEntity().AddResearch(GResearch::items().front());
    l.h.step();
    EXPECT_TRUE(l.analytics->events().empty());
}

}  // namespace
}  // namespace vh
