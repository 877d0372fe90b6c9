// The camera's callback lists: listeners that join or leave while the list is being told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/multicast.h"

namespace vh::presentation {
namespace {

TEST(Multicast, ListenersJoiningOrLeavingDuringACallTakeEffectAsTheySay) {
    Multicast<int> list;
    std::vector<std::string> heard;
    Multicast<int>::Id second = 0;
    // The first leaves itself and drops the second before it is told, and makes many new ones
    // (the list grows while it is walked).
    Multicast<int>::Id first = 0;
    first = list.add([&](int v) {
        heard.push_back("first " + std::to_string(v));
        list.remove(first);
        list.remove(second);
        for (int i = 0; i < 20; ++i)
            list.add([&heard, i](int w) { heard.push_back(std::to_string(i) + ":" + std::to_string(w)); });
    });
    second = list.add([&](int v) { heard.push_back("second " + std::to_string(v)); });
    list.add([&](int v) { heard.push_back("third " + std::to_string(v)); });

    list(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "third 1"}));
    EXPECT_EQ(list.size(), 21u);
    heard.clear();
    list(2);
    ASSERT_EQ(heard.size(), 21u);
    EXPECT_EQ(heard.front(), "third 2");
    EXPECT_EQ(heard.back(), "19:2");

    list.clear();
    EXPECT_TRUE(list.empty());
    list(3);  // nobody left
    EXPECT_EQ(heard.size(), 21u);
}

}  // namespace
}  // namespace vh::presentation
