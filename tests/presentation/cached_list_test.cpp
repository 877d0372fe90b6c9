// Keyed reconciliation of a view list with its data: kept views stay in place and are updated,
// new data gets new views at the end, missing data loses its views; duplicates take the next
// matching view or a new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "presentation/cached_list.h"

namespace vh::presentation {
namespace {

// A view is a number; it was made from the datum it was made with.
struct View {
    int id = 0;
    std::string key;
    friend bool operator==(const View&, const View&) = default;
};

struct Recorder : ICachedList<View, std::string> {
    std::vector<std::string> log;
    int next = 1;
    View CreateItem(const std::string& info) override {
        log.push_back("create " + info);
        return {next++, info};
    }
    void UpdateItem(View& item, const std::string& info) override {
        log.push_back("update " + std::to_string(item.id) + " " + info);
    }
    void DeleteItem(View& item) override { log.push_back("delete " + std::to_string(item.id)); }
    bool IsCreatedFrom(const View& item, const std::string& info) override { return item.key == info; }
};

std::vector<int> ids(const std::vector<View>& items) {
    std::vector<int> out;
    for (const View& v : items) out.push_back(v.id);
    return out;
}

using Data = std::vector<std::string>;

struct Case {
    const char* name;
    Data first;
    Data second;
    std::vector<std::string> log;  // of the second update
    std::vector<int> items;        // after it
};

TEST(CachedList, UpdateDataReconcilesByKey) {
    const Case cases[] = {
        {"same data again: only updates",
         {"a", "b", "c"},
         {"a", "b", "c"},
         {"update 1 a", "update 2 b", "update 3 c"},
         {1, 2, 3}},
        {"one removed: exactly that one deleted",
         {"a", "b", "c"},
         {"a", "c"},
         {"update 1 a", "update 3 c", "delete 2"},
         {1, 3}},
        {"reordered: views stay where they are",
         {"a", "b", "c"},
         {"c", "a", "b"},
         {"update 3 c", "update 1 a", "update 2 b"},
         {1, 2, 3}},
        {"new data: appended",
         {"a", "b"},
         {"x", "b", "a"},
         {"create x", "update 2 b", "update 1 a"},
         {1, 2, 3}},
        {"duplicates: next matching leftover, then a new one",
         {"a", "b", "a"},
         {"a", "a", "a"},
         {"update 1 a", "update 3 a", "create a", "delete 2"},
         {1, 3, 4}},
        {"empty data: everything deleted in order",
         {"a", "b", "c"},
         {},
         {"delete 1", "delete 2", "delete 3"},
         {}},
        {"from nothing", {}, {"a", "b"}, {"create a", "create b"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        CachedAggregatedList<View, std::string> list(&r);
        list.UpdateData(c.first);
        r.log.clear();
        list.UpdateData(c.second);
        EXPECT_EQ(r.log, c.log);
        EXPECT_EQ(ids(list.Items()), c.items);
    }
}

TEST(CachedList, DeinitDeletesLastFirstAndForgetsItsList) {
    Recorder r;
    CachedAggregatedList<View, std::string> list(&r);
    list.UpdateData(Data{"a", "b", "c"});
    r.log.clear();
    list.Deinit();
    EXPECT_EQ(r.log, (std::vector<std::string>{"delete 3", "delete 2", "delete 1"}));
    EXPECT_TRUE(list.Items().empty());

    LogCapture log;
    r.log.clear();
    list.UpdateData(Data{"a"});
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"cached list used after deinit"});
}

}  // namespace
}  // namespace vh::presentation
