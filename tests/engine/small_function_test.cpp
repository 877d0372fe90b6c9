// The small-buffer callable: what it keeps inside and what on the heap, what reads as empty, and
// that every callable it takes is destroyed exactly once however the holders are moved.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/small_function.h"

namespace vh {
namespace {

using Fn = SmallFunction<int(int)>;

int twice(int v) {
    return 2 * v;
}

TEST(SmallFunction, HoldsSmallCallablesInsideLargeOnesOnTheHeapAndNullsAsEmpty) {
    const std::array<char, 64> big{};
    int bias = 3;
    int (*nullFunction)(int) = nullptr;
    struct Case {
        const char* name;
        Fn fn;
        bool empty;
        bool inlined;
        int valueOf5;
    };
    Case cases[] = {
        {"capturing lambda", [bias](int v) { return v + bias; }, false, true, 8},
        {"function", twice, false, true, 10},
        {"std::function", std::function<int(int)>([](int v) { return -v; }), false, true, -5},
        {"large capture", [big](int v) { return v + big[0]; }, false, false, 5},
        {"nullptr", nullptr, true, false, 0},
        {"null function pointer", nullFunction, true, false, 0},
        {"empty std::function", std::function<int(int)>(), true, false, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(!c.fn, c.empty) << c.name;
        EXPECT_EQ(c.fn.heldInline(), c.inlined) << c.name;
        if (c.empty) {
            EXPECT_THROW(c.fn(5), std::bad_function_call) << c.name;
        } else {
            EXPECT_EQ(c.fn(5), c.valueOf5) << c.name;
        }
    }
}

// Counts the live copies of itself, so a callable lost or ended twice shows.
struct Counted {
    std::shared_ptr<int> live;
    std::array<char, 8> pad{};  // the size decides inline or heap, see below
    explicit Counted(std::shared_ptr<int> l) : live(std::move(l)) { ++*live; }
    Counted(const Counted& o) : live(o.live), pad(o.pad) { ++*live; }
    Counted(Counted&& o) noexcept : live(o.live), pad(o.pad) { ++*live; }
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) = delete;
    ~Counted() { --*live; }
    int operator()() const { return *live; }
};

struct Big : Counted {
    using Counted::Counted;
    std::array<char, 64> more{};
};

template <typename T>
void checkLifetime(bool expectInline) {
    const auto live = std::make_shared<int>(0);
    {
        SmallFunction<int()> a{T(live)};
        EXPECT_EQ(a.heldInline(), expectInline);
        EXPECT_EQ(*live, 1);
        SmallFunction<int()> b = std::move(a);
        EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from holder reads as empty
        EXPECT_EQ(b(), 1);
        SmallFunction<int()> c{T(live)};
        EXPECT_EQ(*live, 2);
        c = std::move(b);  // ends c's own callable, takes b's
        EXPECT_EQ(*live, 1);
        c = std::move(c);  // NOLINT: moving onto itself keeps it
        EXPECT_EQ(*live, 1);
        EXPECT_EQ(c(), 1);
        c = nullptr;
        EXPECT_EQ(*live, 0);
        SmallFunction<int()> d{T(live)};
    }
    EXPECT_EQ(*live, 0);
}

TEST(SmallFunction, EndsEveryCallableOnceThroughMovesAndResets) {
    static_assert(SmallFunction<int()>::storedInline<Counted>());
    static_assert(!SmallFunction<int()>::storedInline<Big>());
    checkLifetime<Counted>(true);
    checkLifetime<Big>(false);
}

TEST(SmallFunction, AMutableCallableKeepsItsStateBetweenCalls) {
    const SmallFunction<std::string()> next = [n = 0]() mutable { return std::to_string(++n); };
    next();
    EXPECT_EQ(next(), "2");
}

}  // namespace
}  // namespace vh
