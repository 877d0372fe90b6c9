// The main thread's action queue: posts from any thread, runs on the draining thread in order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/action_queue.h"
#include "platform/log.h"

namespace vh {
namespace {

// Four posters race with 100 actions each. How the posters interleave is left open; what is
// checked is the total of 400, the running thread and the order within each poster.
TEST(ActionQueue, ActionsFromOtherThreadsRunOnTheDrainingThreadInPostingOrder) {
    ActionQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&queue, &order, &threads, t] {
            for (int i = 0; i < 100; ++i) {
                queue.post([&order, &threads, t, i] {
                    // The value holds both poster and position: poster 2's action 37 is 2037,
                    // which the check below splits into 2037 / 1000 = 2 and 2037 % 1000 = 37.
                    // Neither vector needs a lock, because the actions run in drain() on one
                    // thread.
                    order.push_back(t * 1000 + i);
                    threads.push_back(std::this_thread::get_id());
                });
            }
        });
    }
    // Joining first means that all 400 posts are in the queue before the drain, so one drain must
    // run them all.
    for (auto& p : posters) p.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the drain
    EXPECT_FALSE(queue.empty());
    queue.drain();
    ASSERT_EQ(order.size(), 400u);
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Each poster's actions keep their order.
    std::vector<int> last(4, -1);
    for (int v : order) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
    EXPECT_TRUE(queue.empty());
}

TEST(ActionQueue, AnActionPostedWhileDrainingRunsAtTheNextDrain) {
    ActionQueue queue;
    std::vector<std::string> trace;
    // The outer action posts into the queue that is running it. Both closures hold references to
    // locals, which outlive the two drains.
    queue.post([&] {
        trace.push_back("first");
        queue.post([&] { trace.push_back("posted meanwhile"); });
    });
    queue.drain();
    EXPECT_EQ(trace, std::vector<std::string>{"first"});
    queue.drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "posted meanwhile"}));
}

TEST(ActionQueue, AFailingActionIsLoggedAndTheOthersStillRun) {
    ActionQueue queue;
    int ran = 0;
    // The failing action goes first, so ran == 1 proves that draining went on after the exception.
    queue.post([] { throw std::runtime_error("broken"); });
    queue.post([&] { ++ran; });
    LogCapture log;
    queue.drain();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"main-thread action failed: broken"});
}

}  // namespace
}  // namespace vh
