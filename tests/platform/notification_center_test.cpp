// The desktop notification centre, intent data from outside, and the local clocks it is read with.
#include "platform/notification_center.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vh {
namespace {

TEST(IntentData, ControlCharactersAndBrokenTextGoAndItIsCutTo256Bytes) {
    // Only the offending bytes go: in "x\xff\xc3y" the lone lead byte \xc3 is dropped but the y
    // after it stays. In the last case 255 + 2 bytes make 257; a cut at 256 would split the
    // two-byte character, so the result ends at 255.
    const struct {
        std::string in, out;
    } cases[] = {
        {"research", "research"},
        {"back\r\n\t\x01\x7f", "back"},
        {"a\xc2\x85"
         "b",
         "ab"},                            // a C1 control (next line)
        {"caf\xc3\xa9", "caf\xc3\xa9"},    // text stays text
        {"x\xff\xc3y\xe2\x82", "xy"},      // broken sequences are dropped
        {"\xed\xa0\x80z\xc0\xafq", "zq"},  // a surrogate and an overlong slash
        {std::string(300, 'a'), std::string(256, 'a')},
        {std::string(255, 'a') + "\xc3\xa9", std::string(255, 'a')},  // never half a character
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeIntentData(c.in), c.out) << c.in;
}

// File steps that can be told to fail the rename.
struct FlakyFiles : FileOps {
    // While set, replace() returns false without touching either path, so the target keeps its old
    // content and the temporary file is left for the caller to clean up.
    bool failReplace = false;
    bool replace(const fs::path& from, const fs::path& to) override {
        return !failReplace && FileOps::replace(from, to);
    }
};

// Builds an entry whose text and intent data both come from `data`, so that entries in one list
// can be told apart. The other fields are the same for each entry.
LocalNotification entry(const std::string& data, int64_t fire) {
    LocalNotification n;
    n.channel = "vh_common";
    n.title = "Varnholt";
    n.text = "text of " + data;
    n.fireTime = fire;
    n.largeIcon = "notification_miner";
    n.intentData = data;
    return n;
}

TEST(DesktopNotifications, EntriesGoToTheFileThroughTheSafeWriteAndStayPending) {
    test::TempDir dir;
    FlakyFiles files;
    const fs::path path = dir / "notifications.json";
    // 1767225600 s after the Unix epoch is midnight UTC on 2026-01-01, and twelve hours more make
    // noon. Adding kUnixEpochTicks moves the count to the tick scale, which starts at year 1.
    const int64_t noon = kUnixEpochTicks + (1767225600LL + 12 * 3600) * kTicksPerSecond;
    LogCapture log;
    {
        DesktopNotificationCenter center(path, files);
        center.schedule(entry("research", noon));
        center.schedule(entry("back", noon + kTicksPerDay));
        EXPECT_TRUE(log.contains(LogLevel::Info, "notification at 2026-01-01 12:00:00 [vh_common] Varnholt"));
    }
    // The first centre is already gone here, so the entries must have reached the file through
    // schedule() or the destructor, not through a later call.
    const nlohmann::json doc = nlohmann::json::parse(test::readFile(path));
    ASSERT_EQ(doc["notifications"].size(), 2u);
    EXPECT_EQ(doc["notifications"][1]["fireTime"], "2026-01-02 12:00:00");
    EXPECT_EQ(doc["notifications"][1]["icon"], "notification_miner");
    EXPECT_EQ(doc["notifications"][1]["data"], "back");

    // A later run sees them pending; a failed write leaves file and list as they were.
    DesktopNotificationCenter again(path, files);
    ASSERT_EQ(again.pending().size(), 2u);
    // The fire time comes back as the exact tick count, although the file also carries it as a
    // date text.
    EXPECT_EQ(again.pending()[0].fireTime, noon);
    files.failReplace = true;
    again.schedule(entry("late", noon));
    again.cancelAll();
    // Both calls failed to write, so both changes were undone in memory: "late" was not added and
    // cancelAll() removed nothing. The list and the file still agree on two entries.
    EXPECT_EQ(again.pending().size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(test::readFile(path))["notifications"].size(), 2u);
    size_t notWritten = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test, and each match
    // adds 1. Two are expected, one from schedule() and one from cancelAll().
    for (const std::string& e : log.errors()) notWritten += e.rfind("notifications not written", 0) == 0;
    EXPECT_EQ(notWritten, 2u);
    EXPECT_FALSE(fs::exists(dir / "notifications.json.tmp"));

    // The same centre works again once the rename succeeds. Cancelling writes an empty list and
    // leaves the file in place.
    files.failReplace = false;
    again.cancelAll();
    EXPECT_TRUE(nlohmann::json::parse(test::readFile(path))["notifications"].empty());
}

TEST(DesktopNotifications, AnUnreadableFileStartsEmpty) {
    test::TempDir dir;
    test::writeFile(dir / "notifications.json", "{ not json");
    LogCapture log;
    DesktopNotificationCenter center(dir / "notifications.json", realFileOps());
    EXPECT_TRUE(center.pending().empty());
    // A broken file costs one warning and does not stop the centre from being used.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    center.setOpenedIntent("back\n");
    // The opened intent is cleaned on its way in, so the line break is gone when it is read back.
    EXPECT_EQ(center.lastOpenedIntent(), "back");
}

// Each field of an entry is read only as its own type: another type, or a number that does not
// fit, is skipped with a line naming the entry and the field, and the rest of the entry stays.
TEST(DesktopNotifications, AFieldOfTheWrongTypeOrOutOfRangeIsSkippedWithALine) {
    // One entry as JSON text, the values it should load with, and the warning it should cause. A
    // skipped field shows up as its default, 0 or an empty text.
    struct Case {
        const char* entry;
        int64_t fireTime;
        const char* channel;
        const char* says;  // empty: no line
    };
    // 18446744073709551615 is 2^64 - 1, a valid unsigned number but too large for int64_t, while
    // 9223372036854775807 is the largest that fits and is kept. 12.75 is in range and loses its
    // fraction, giving 12.
    const Case cases[] = {
        {R"({"channel":"c","fireTicks":42})", 42, "c", ""},
        {R"({"channel":"c","fireTicks":"soon"})", 0, "c", "entry 1: fireTicks is not a number, skipped"},
        {R"({"channel":5,"fireTicks":7})", 7, "", "entry 1: channel is not a text, skipped"},
        {R"({"channel":"c","fireTicks":1e300})", 0, "c", "entry 1: fireTicks is out of range, skipped"},
        {R"({"channel":"c","fireTicks":-1e300})", 0, "c", "entry 1: fireTicks is out of range, skipped"},
        {R"({"channel":"c","fireTicks":18446744073709551615})", 0, "c",
         "entry 1: fireTicks is out of range, skipped"},
        {R"({"channel":"c","fireTicks":9223372036854775807})", INT64_MAX, "c", ""},
        {R"({"channel":"c","fireTicks":12.75})", 12, "c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        test::TempDir dir;
        // Wraps the single entry in the list the centre expects. Entries are numbered from 1 in
        // the warnings, hence "entry 1" in each expected text.
        test::writeFile(dir / "notifications.json", std::string(R"({"notifications":[)") + c.entry + "]}");
        LogCapture log;
        // The file is read in the constructor, so the capture above has to be opened first or the
        // warnings would be missed.
        DesktopNotificationCenter center(dir / "notifications.json", realFileOps());
        ASSERT_EQ(center.pending().size(), 1u);
        EXPECT_EQ(center.pending()[0].fireTime, c.fireTime);
        EXPECT_EQ(center.pending()[0].channel, c.channel);
        if (*c.says == '\0') {
            EXPECT_EQ(log.count(LogLevel::Warning), 0u);
        } else {
            EXPECT_TRUE(log.contains(LogLevel::Warning, c.says))
                << testing::PrintToString(log.texts(LogLevel::Warning));
        }
    }
}

TEST(LocalClock, AManualClockKeepsItsZoneAndTicksPrintAsDates) {
    const int64_t utc = kUnixEpochTicks + 1767225600LL * kTicksPerSecond;  // 2026-01-01 00:00 UTC
    // The zone is an offset in seconds added to UTC: +3 h turns midnight into 03:00, and -5 h goes
    // back over the year's end to 19:00 on 2025-12-31. Without an offset, local time equals UTC.
    ManualClock east(utc, 3 * 3600);
    EXPECT_EQ(formatTicks(east.localTicks()), "2026-01-01 03:00:00");
    ManualClock west(utc, -5 * 3600);
    EXPECT_EQ(formatTicks(west.localTicks()), "2025-12-31 19:00:00");
    EXPECT_EQ(hourOfTicks(west.localTicks()), 19);
    EXPECT_EQ(formatTicks(ManualClock(utc).localTicks()), "2026-01-01 00:00:00");

    // The edges of the calendar arithmetic: tick 0 is the first moment of year 1, and 2000 has a
    // 29 February because it divides by 400. 2100 does not, so one second after the last row is
    // already 1 March.
    const struct {
        int64_t ticks;
        const char* text;
    } dates[] = {
        {0, "0001-01-01 00:00:00"},
        {kUnixEpochTicks, "1970-01-01 00:00:00"},
        {kUnixEpochTicks + 951782400LL * kTicksPerSecond, "2000-02-29 00:00:00"},
        {kUnixEpochTicks + (4107542399LL) * kTicksPerSecond, "2100-02-28 23:59:59"},
    };
    for (const auto& d : dates) EXPECT_EQ(formatTicks(d.ticks), d.text);
}

}  // namespace
}  // namespace vh
