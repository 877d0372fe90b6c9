// The process's log record: stamps in real milliseconds, a stack line after warnings and errors,
// the newest lines only once the ring is full, and subscribers that come and go on any thread.
#include "platform/log_tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace vh {
namespace {

using Dev::LogTracer;

// The tracer's state is static and shared by the whole process, so the fixture clears the lines
// and turns capture on before each test. A test that turns capture off therefore can't affect the
// next one.
struct LogTracerTest : ::testing::Test {
    double now = 12.3456;

    void SetUp() override {
        LogTracer::start();
        LogTracer::clearForTesting();
        LogTracer::captureLog = true;
        // The lambda reads `now` on each call, so a test moves time by assigning the field. It
        // holds a pointer to the fixture, which is why TearDown has to take the source away before
        // the fixture is destroyed.
        setRealTimeSource([this] { return now; });
    }
    void TearDown() override {
        setRealTimeSource(nullptr);
        LogTracer::clearForTesting();
    }
};

// True for a non-empty run of digits before the first ": ". "12345: plain" passes; a line with no
// ": " fails, and so does one that begins with it, because the run would be empty.
bool stamped(const std::string& line) {
    const size_t colon = line.find(": ");
    return colon != std::string::npos && colon > 0 &&
           std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return c >= '0' && c <= '9'; });
}

TEST_F(LogTracerTest, LinesAreStampedAndWarningsAndErrorsAreFollowedByAnUnstampedStackLine) {
    // A test's own sink takes the lines; the tracer still sees every one.
    LogCapture capture;
    Log::info("plain");
    now = 13.0;
    Log::warning("careful");
    Log::error("broken");
    Log::info("after");

    // Seven lines: one for each of the two infos, two each for the warning and the error with
    // their stack lines, and one for the report of the error.
    const std::vector<std::string> lines = LogTracer::logData();
    // The error's report logs a line of its own.
    ASSERT_EQ(lines.size(), 7u);
    // 12.3456 s is 12345.6 ms, and the stamp drops the fraction instead of rounding up to 12346.
    EXPECT_EQ(lines[0], "12345: plain");
    EXPECT_EQ(lines[1], "13000: careful");
    EXPECT_EQ(lines[3], "13000: broken");
    EXPECT_EQ(lines[5], "13000: >>>send error broken");
    EXPECT_EQ(lines[6], "13000: after");
    for (const size_t stack : {2u, 4u}) {
        EXPECT_FALSE(stamped(lines[stack])) << lines[stack];
        EXPECT_FALSE(lines[stack].empty());
        EXPECT_EQ(lines[stack].find('\n'), std::string::npos);
        // Frames are joined by '|', so n separators mean n + 1 frames.
        const auto frames = 1 + std::count(lines[stack].begin(), lines[stack].end(), '|');
        EXPECT_LE(frames, LogTracer::kMaxStackFrames) << lines[stack];
    }
    // The two stack lines reach the tracer only: the capture holds the four logged lines and the
    // error's report.
    EXPECT_EQ(capture.lines().size(), 5u);
}

TEST_F(LogTracerTest, NothingIsCapturedWhileTheCaptureIsOff) {
    Log::info("before");
    LogTracer::captureLog = false;
    Log::warning("during");
    LogTracer::captureLog = true;
    Log::info("after");
    // The warning is dropped for good, not held back until capture returns, and it leaves no stack
    // line either.
    EXPECT_EQ(LogTracer::logData(), (std::vector<std::string>{"12345: before", "12345: after"}));
}

TEST_F(LogTracerTest, TheRingKeepsTheNewestLinesInTheirOrder) {
    const size_t extra = 5;
    for (size_t i = 0; i < LogTracer::kMaxLines + extra; ++i) LogTracer::add(std::to_string(i), false);
    const std::vector<std::string> lines = LogTracer::logData();
    ASSERT_EQ(lines.size(), LogTracer::kMaxLines);
    // With five lines too many, "0" to "4" have fallen out and "5" is the oldest left. add()
    // stores the bare text, so the lines can be read back as numbers.
    EXPECT_EQ(lines.front(), std::to_string(extra));
    EXPECT_EQ(lines.back(), std::to_string(LogTracer::kMaxLines + extra - 1));
    for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(std::stoul(lines[i]), std::stoul(lines[i - 1]) + 1);
}

TEST_F(LogTracerTest, SubscribersComeAndGoFromAnyThreadWhileLinesArrive) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 200;
    std::atomic<int> seen{0};
    std::atomic<bool> stop{false};
    // One thread logs all the time, others subscribe and unsubscribe under it.
    std::thread writer([&] {
        while (!stop) LogTracer::add("noise", false);
    });
    std::vector<std::thread> subscribers;
    // Sized before the threads start, so each thread writes its own element and no lock is needed.
    std::vector<LogTracer::SubscriptionId> kept(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        subscribers.emplace_back([&, t] {
            for (int i = 0; i < kLinesPerThread; ++i) {
                LogTracer::removeLineHandler(LogTracer::onLineAdded([](const std::string&) {}));
            }
            kept[t] = LogTracer::onLineAdded([&seen](const std::string& line) {
                if (line == "counted") ++seen;
            });
        });
    }
    for (std::thread& s : subscribers) s.join();
    // The writer stops only after the subscribers have finished, so their changes overlap with
    // arriving lines. Once it is joined, the counts below depend on this thread alone.
    stop = true;
    writer.join();

    LogTracer::add("counted", false);
    EXPECT_EQ(seen.load(), kThreads);

    // A handler that removes itself while it runs is called once.
    int once = 0;
    // Declared before the handler, which captures it by reference, and filled when onLineAdded
    // returns. No other thread is logging by now, so the handler can't run before the id is set.
    LogTracer::SubscriptionId self = 0;
    self = LogTracer::onLineAdded([&](const std::string&) {
        ++once;
        LogTracer::removeLineHandler(self);
    });
    // The kept handlers refer to the local `seen`, so they have to go before the test returns.
    // With them gone, the next two lines leave the count at four.
    for (const auto id : kept) LogTracer::removeLineHandler(id);
    LogTracer::add("counted", false);
    LogTracer::add("counted", false);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(seen.load(), kThreads);
}

}  // namespace
}  // namespace vh
