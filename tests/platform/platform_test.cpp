/*
 * Checks small platform services one by one: placeholder formatting, logging with error reports,
 * resource names, destroy actions, random numbers and rounding, clocks, and the choice of data
 * folder. Several tests are tables of inputs and wanted results run through one loop, so a new
 * case is usually a new row. Where log lines are checked, a LogCapture is opened before the call
 * that writes them. DestroyList keeps its actions in static state, so its test has to leave the
 * list empty.
 */
#include <gtest/gtest.h>

#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/text_format.h"
#include "support/test_support.h"

namespace vh {
namespace {

TEST(TextFormat, Placeholders) {
    struct Case {
        std::string got, want;
    };
    // The texts are formatted while the table is built; the loop only compares. In "{{{0}, {1}}}"
    // the doubled braces become single ones around the values 3 and -2. An index without an
    // argument, a name in braces or an unclosed brace stays as written.
    const Case cases[] = {
        {format("wtf double build cell: {0}", 7), "wtf double build cell: 7"},
        {format("station is null {0} {1}", "a", 2.5), "station is null a 2.5"},
        {format("{1}{0}{1}", 1, 2), "212"},
        {format("{{{0}, {1}}}", 3, -2), "{3, -2}"},
        {format("missing {2} here", 1), "missing {2} here"},
        {format("{x} {0", 1), "{x} {0"},
        {format("{0}", true), "True"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, ErrorLinesAreCapturedAndReported) {
    ScopedPlatform p;
    // The cast relies on the scoped platform above having installed a recording reporter; a cast
    // to a reference throws std::bad_cast on any other type.
    auto& reporter = dynamic_cast<RecordingErrorReporter&>(platform().errors());
    LogCapture log;
    Log::info("hello");
    Log::warning("careful");
    Log::error("broken thing");
    EXPECT_EQ(log.count(LogLevel::Info), 2u);  // "hello" and the reporter's own line
    EXPECT_EQ(log.errors(), std::vector<std::string>{"broken thing"});
    ASSERT_EQ(reporter.sent(), std::vector<std::string>{"broken thing"});
    EXPECT_TRUE(log.contains(LogLevel::Info, ">>>send error broken thing"));
}

TEST(Resources, NamesThatLeaveTheContentFolderAreRefused) {
    // Beyond climbing out with "..", the refused names include absolute paths, backslashes, empty
    // names, empty segments, a leading dot, spaces and a trailing slash.
    const std::pair<const char*, bool> cases[] = {
        {"Data/data", true},        {"Maps/level1", true},
        {"skins/skin_2.png", true}, {"../secret", false},
        {"Maps/../../etc", false},  {"/etc/passwd", false},
        {"Maps\\level1", false},    {"", false},
        {"Maps//level1", false},    {".hidden", false},
        {"Maps/level 1", false},    {"Maps/level1/", false},
    };
    for (auto [name, ok] : cases) EXPECT_EQ(Resources::isValidName(name), ok) << name;

    test::TempDir dir;
    fs::create_directories(dir / "Data");
    test::writeFile(dir / "Data" / "data", "<x/>");
    // This file really exists next to the content folder, so the failed read of "../outside" below
    // can't be explained by a missing file.
    test::writeFile(dir / "outside", "secret");
    Resources res(dir / "Data");
    LogCapture log;
    EXPECT_EQ(res.readText("data").value_or(""), "<x/>");
    EXPECT_FALSE(res.readText("../outside").has_value());
    EXPECT_TRUE(log.contains(LogLevel::Error, "bad resource name ../outside"));
    // A well-formed name without a file is only a warning; a refused name is an error. Both give
    // an empty optional.
    EXPECT_FALSE(res.readText("nothing").has_value());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "resource not found nothing"));
}

TEST(DestroyList, RunsInOrderOnceAndWarnsOnRegistrationDuringTheRun) {
    std::vector<int> ran;
    // The actions hold references to the local `ran`, so each of them has to run before this test
    // returns.
    DestroyList::Register([&] { ran.push_back(1); });
    DestroyList::Register([&] {
        ran.push_back(2);
        DestroyList::Register([&] { ran.push_back(3); });
    });
    DestroyList::Register([&] { ran.push_back(4); });
    LogCapture log;
    DestroyList::destroy();
    // The action registered by the second one is not added to the run in progress: 4 still follows
    // 2, and 3 waits. The leftover is what causes the error line.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"destroyList.Count > 0"});
    DestroyList::destroy();  // the action registered during the run stays for the next reload
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(DestroyList::count(), 0u);
}

TEST(Random, SeededValuesRepeatAndStayInRange) {
    // The same seed gives the same sequence as long as both are asked equally often. The second
    // loop draws from `a` only, so the two are out of step after it.
    SeededRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const double v = a.value01();
        EXPECT_EQ(v, b.value01());
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    for (int i = 0; i < 1000; ++i) {
        const int r = a.range(3, 7);
        EXPECT_GE(r, 3);
        // range() leaves out its upper bound, while value01() may return 1.0. An empty range such
        // as (5, 5) gives its lower bound.
        EXPECT_LT(r, 7);
    }
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(Random, RoundHalfEven) {
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 1062.5 gives 1062 where
    // rounding up would give 1063. A result of -0.0 for -0.5 would pass too, since it equals 0.
    const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2}, {2.5, 2}, {-0.5, 0},      {-1.5, -2},
                                               {-2.5, -2}, {2.4, 2}, {2.6, 3}, {1062.5, 1062}, {62.5, 62}};
    for (auto [in, out] : cases) EXPECT_EQ(roundHalfEven(in), out) << in;
}

TEST(Clock, ManualClockAndUnixTime) {
    ManualClock c(kUnixEpochTicks);
    EXPECT_EQ(c.unixMillis(), 0);
    c.advanceSeconds(1.5);
    EXPECT_EQ(c.unixMillis(), 1500);
    EXPECT_GT(SystemClock().unixSeconds(), 1.7e9);
}

TEST(DataDir, OverrideThenEnvironment) {
    struct Case {
        const char* name;
        // No value means the option was not given and the variables are tried next. An empty path
        // means it was given without content, which fails at once even if the variables could
        // supply a folder.
        std::optional<fs::path> override;
        const char* dataDir;
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"the option first",          fs::path("/tmp/x"), "/tmp/env", "/tmp/xdg", "/home/u", fs::path("/tmp/x")},
        {"an empty option is an error", fs::path(""),     "/tmp/env", "/tmp/xdg", "/home/u", std::nullopt},
        {"then the variable",         std::nullopt,       "/tmp/env", "/tmp/xdg", "/home/u", fs::path("/tmp/env")},
        {"then XDG",                  std::nullopt,       nullptr,    "/tmp/xdg", "/home/u", fs::path("/tmp/xdg/varnholt")},
        {"a relative XDG is ignored", std::nullopt,       nullptr,    "rel/xdg",  "/home/u", fs::path("/home/u/.local/share/varnholt")},
        {"then HOME",                 std::nullopt,       "",         nullptr,    "/home/u", fs::path("/home/u/.local/share/varnholt")},
        {"nothing at all",            std::nullopt,       nullptr,    nullptr,    nullptr,   std::nullopt},
        {"only a relative XDG",       std::nullopt,       nullptr,    "rel",      "",        std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set for each case, so the folders of the machine running the
        // test can't decide the result. An empty variable counts as absent.
        test::ScopedEnv dataDir("VARNHOLT_DATA_DIR", c.dataDir);
        test::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        test::ScopedEnv home("HOME", c.home);
        std::string why;
        EXPECT_EQ(resolveDataDir(c.override, &why), c.expected);
        // The reason is filled exactly when no folder was found.
        EXPECT_EQ(why.empty(), c.expected.has_value()) << why;
    }
}

}  // namespace
}  // namespace vh
