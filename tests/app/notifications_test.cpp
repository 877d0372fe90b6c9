// The notification service over a headless level, a manual clock in a fixed zone and the desktop
// stand-in writing into a temporary data folder.
#include "app/notifications.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/level_harness.h"
#include "support/test_support.h"

namespace vh {
namespace {

// Local ticks of a time on 2026-01-01 (day 0) or a later day.
int64_t at(int day, int hour, int minute) {
    // The result is wall-clock time as the local zone shows it: no offset is added, so at(0, 3, 0)
    // is 03:00 local.
    const int64_t midnight = kUnixEpochTicks + 1767225600LL * kTicksPerSecond;
    return midnight + day * kTicksPerDay + hour * kTicksPerHour + minute * 60LL * kTicksPerSecond;
}

// The fallback takes the longest wait, not the entry standing last in the list: of 1200, 25200 and
// 2700 s it picks c with 25200, though b comes after it. The lower end of the window is inclusive:
// two waits of 3600 give the first, a, where taking the last would give b.
TEST(NotificationResearch, TheFirstWithinOneToSixHoursElseTheLastOfHalfAnHourOrMore) {
    using W = Notifications::ResearchWait;
    const struct {
        const char* name;
        std::vector<W> entries;
        const char* chosen;  // null: none
    } cases[] = {
        {"2 h beats 30 min", {{nullptr, "a", 1800}, {nullptr, "b", 7200}}, "b"},
        {"none within 1-6 h: the last from 30 min",
         {{nullptr, "a", 1200}, {nullptr, "c", 25200}, {nullptr, "b", 2700}},
         "c"},
        {"all under 30 min", {{nullptr, "a", 600}, {nullptr, "b", 1799}}, nullptr},
        {"nothing to buy", {}, nullptr},
        {"6 h is past the window", {{nullptr, "a", 21600}, {nullptr, "b", 1800}}, "a"},
        {"equal waits keep their order", {{nullptr, "a", 3600}, {nullptr, "b", 3600}}, "a"},
        {"a saturated wait counts as far off", {{nullptr, "a", INT_MAX}, {nullptr, "b", 100}}, "a"},
    };
    for (const auto& c : cases) {
        const std::optional<W> r = Notifications::chooseResearch(c.entries);
        if (c.chosen == nullptr) {
            EXPECT_FALSE(r) << c.name;
        } else {
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(r->id, c.chosen) << c.name;
        }
    }
}

// Hours 0 to 9 become 10 on the same day, and hours 22 and 23 move on by twelve, into the next
// day: 03:40 gives 10:40 and 23:30 gives 11:30. From 10:00 up to 21:59 a time stays as it is.
TEST(NotificationTimes, NightTimesMoveIntoTheDayAndMinutesStay) {
    const struct {
        int64_t in, out;
    } cases[] = {
        {at(0, 3, 40), at(0, 10, 40)},  {at(0, 6, 10), at(0, 10, 10)},  {at(0, 9, 59), at(0, 10, 59)},
        {at(0, 0, 0), at(0, 10, 0)},    {at(0, 10, 0), at(0, 10, 0)},   {at(0, 21, 30), at(0, 21, 30)},
        {at(0, 21, 59), at(0, 21, 59)}, {at(0, 22, 15), at(1, 10, 15)}, {at(0, 23, 30), at(1, 11, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTicks(Notifications::adjustTime(c.in, false)), formatTicks(c.out));
    LogCapture log;
    // With true the move is also written to the log, both times in full.
    Notifications::adjustTime(at(0, 23, 30), true);
    EXPECT_EQ(log.texts(LogLevel::Info),
              std::vector<std::string>{
                  "adjusted notification time from:2026-01-01 23:30:00 to:2026-01-02 11:30:00"});
}

// A level whose one buyable research (Research1, cost 30) is two hours away, a clock at
// 2026-01-01 00:00 UTC in a zone three hours ahead, and the stand-in in a temporary folder.
struct NotificationTest : ::testing::Test {
    // Declared first because it puts its own platform in place, and center's initializer already
    // asks for platform().files().
    test::LevelHarness level;
    test::TempDir data;
    std::shared_ptr<DesktopNotificationCenter> center =
        std::make_shared<DesktopNotificationCenter>(data / "notifications.json", platform().files());
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    // The config is shared by the whole process, so the switch is remembered here and put back by
    // the destructor.
    bool wasOn = GGlobal::config->localNotifications;
    LogCapture log;

    NotificationTest() {
        // The service keeps static state, such as sendOnce, that an earlier test may have left
        // set.
        Notifications::reset();
        Notifications::setCenter(center);
        platform().analytics().add(analytics);
        // UTC midnight with an offset of 10800 s makes it 03:00 local, the hour that the expected
        // times below start from.
        platform().setClock(std::make_shared<ManualClock>(at(0, 0, 0), 3 * 3600));
        EXPECT_TRUE(Localization::loadTable().ok);
        Localization::setLanguage("en");
        GGlobal::config->localNotifications = true;
        // No science yet and 30 made in 7200 s: the research costing 30 is exactly two hours off,
        // inside the one-to-six-hour window.
        setScience(0, 30.0 / 7200);
    }
    ~NotificationTest() override {
        GGlobal::config->localNotifications = wasOn;
        Notifications::reset();
    }
    void setScience(double science, double perSecond) {
        level.contexts.economic().ReplaceScience(EngNotation(science, 0));
        level.contexts.economic().ReplaceScienceStats(EngNotation(perSecond, 0));
    }
    // Reads and parses the file anew on each call, so it shows the latest write; it needs the file
    // to exist.
    nlohmann::json file() const { return nlohmann::json::parse(test::readFile(data / "notifications.json")); }
};

TEST_F(NotificationTest, SchedulingWritesTheResearchNoticeAndSevenReminders) {
    Notifications::schedule();
    const nlohmann::json entries = file()["notifications"];
    ASSERT_EQ(entries.size(), 8u);

    // 03:00 local plus two hours is 05:00, moved to 10:00.
    EXPECT_EQ(entries[0]["data"], "research");
    EXPECT_EQ(entries[0]["icon"], "notifications_research");
    EXPECT_EQ(entries[0]["fireTime"], "2026-01-01 10:00:00");
    EXPECT_EQ(entries[0]["title"], Localization::Localize("Notification.Title"));
    EXPECT_EQ(entries[0]["text"], Localization::Localize("Notification.Research"));
    EXPECT_EQ(entries[0]["channel"], "vh_common");
    EXPECT_TRUE(log.contains(LogLevel::Info, "notif research Research1"));

    // The reminders replay the seeded random source: 16 to 27 hours apart from the unadjusted
    // time, Back1 to Back3.
    SeededRandom replay(12345);
    int64_t t = at(0, 3, 0);
    for (size_t i = 1; i < 8; ++i) {
        // t stays unadjusted, so a reminder moved out of the night does not shift those after it.
        // If 19 hours are drawn, 03:00 becomes 22:00, which fires at 10:00 the next day, while the
        // next draw still counts from 22:00.
        t += replay.range(16, 28) * kTicksPerHour;
        const int k = replay.range(1, 4);
        EXPECT_EQ(entries[i]["data"], "back");
        EXPECT_EQ(entries[i]["icon"], "notification_miner");
        EXPECT_EQ(entries[i]["text"], Localization::Localize("Notification.Back" + std::to_string(k)));
        EXPECT_EQ(entries[i]["fireTime"], formatTicks(Notifications::adjustTime(t, false)));
        const int hour = hourOfTicks(entries[i]["fireTicks"].get<int64_t>());
        EXPECT_GE(hour, 10);
        EXPECT_LE(hour, 21);
    }
    for (const nlohmann::json& e : entries) EXPECT_EQ(e["title"], "Varnholt");
    EXPECT_EQ(log.count(LogLevel::Error), 0u);

    Notifications::cancelAll();
    EXPECT_TRUE(file()["notifications"].empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "cancel local notifications"));
}

// Two ways to have no wait: with nothing produced the 30 science never come, and with 100 in hand
// the research is already affordable. The seven reminders remain in both.
TEST_F(NotificationTest, NoResearchNoticeWithoutProductionOrWhenEverythingIsAffordable) {
    for (const auto& [science, perSecond] : {std::pair{0.0, 0.0}, std::pair{100.0, 1.0}}) {
        // Clears the case before, so seven counts this case alone.
        Notifications::cancelAll();
        setScience(science, perSecond);
        Notifications::schedule();
        const nlohmann::json entries = file()["notifications"];
        ASSERT_EQ(entries.size(), 7u);
        for (const nlohmann::json& e : entries) EXPECT_EQ(e["data"], "back");
    }
}

TEST_F(NotificationTest, AWaitBeyondTheIntRangeSaturates) {
    // A trickle of 1e-30 science a second: 30 science are 3e31 seconds away.
    level.contexts.economic().ReplaceScienceStats(EngNotation(1.0, -30));
    const std::optional<Notifications::ResearchWait> r = Notifications::getClosestReadyResearchNotification();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->wait, INT_MAX);
    EXPECT_EQ(r->id, "Research1");
    Notifications::schedule();
    // INT_MAX seconds are about 68 years. The wait is outside the one-to-six-hour window and is
    // chosen as the fallback, so a notice is still written, with a date that fits in ticks.
    EXPECT_EQ(file()["notifications"][0]["fireTicks"].get<int64_t>(),
              Notifications::adjustTime(at(0, 3, 0) + INT_MAX * kTicksPerSecond, false));
}

TEST_F(NotificationTest, WithLocalNotificationsOffNothingIsScheduledNotEvenBySend) {
    GGlobal::config->localNotifications = false;
    Notifications::schedule();
    Notifications::send("Back1", at(0, 12, 0), Notifications::ICON_BACK, "back");
    // The file is missing altogether, not just empty. That send obeys the switch itself shows
    // below: same arguments, switch on, one entry.
    EXPECT_FALSE(std::filesystem::exists(data / "notifications.json"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "scheduled notification"));

    GGlobal::config->localNotifications = true;
    Notifications::send("Back1", at(0, 12, 0), Notifications::ICON_BACK, "back");
    EXPECT_EQ(file()["notifications"].size(), 1u);
    EXPECT_TRUE(
        log.contains(LogLevel::Info, "scheduled notification Varnholt - Back1 at 2026-01-01 12:00:00"));
}

TEST_F(NotificationTest, OpeningFromANotificationIsReportedOnceAndReceivedOnesEachTime) {
    // The length 6 counts the two control characters, which cleaning removes to leave back.
    openedFromNotification(std::string("back\x01\n", 6));
    Notifications::init();
    Notifications::init();
    ASSERT_EQ(analytics->withId("opened_notification").size(), 1u);
    EXPECT_EQ(analytics->withId("opened_notification")[0].param("notif"), "back");
    EXPECT_TRUE(log.contains(LogLevel::Info, "GetLastNotificationIntent back"));
    EXPECT_EQ(center->channels().size(), 1u);
    EXPECT_EQ(center->channels()[0].name, "Varnholt");

    // Cut to 256 characters. The next two calls report nothing, so the events end at two, the
    // opening and this one.
    center->receive(std::string(300, 'r'));
    center->receive("");
    center->receive("\x7f\x1b");  // nothing left once cleaned
    const std::vector<AnalyticsEvent> events = analytics->withId("opened_notification");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].param("notif"), std::string(256, 'r'));
}

TEST_F(NotificationTest, WithoutAnOpeningIntentInitReportsNothing) {
    Notifications::init();
    EXPECT_TRUE(analytics->withId("opened_notification").empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Notifications init"));
}

TEST_F(NotificationTest, OnlyTheFirstExceptionOfTheProcessIsReported) {
    Notifications::safeCall([] { throw std::runtime_error("boom"); });
    Notifications::safeCall([] { throw std::runtime_error("again"); });
    // Not a std::exception, yet it must be caught as well, or it would leave the test body.
    Notifications::safeCall([] { throw 42; });
    EXPECT_EQ(log.errors(), std::vector<std::string>{"exception in notifications: boom"});
    EXPECT_TRUE(Notifications::sendOnce);
    bool ran = false;
    // The flag silences later reports only; the calls themselves go on being made.
    Notifications::safeCall([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vh
