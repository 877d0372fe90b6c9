// Counted words: the form of each count in both languages, and the texts that carry the forms.
#include <gtest/gtest.h>

#include <limits>

#include "values/plural.h"

namespace vh {
namespace {

TEST(PluralForms, EachCountTakesTheFormOfItsLanguage) {
    using F = PluralForm;
    struct Case {
        int64_t n;
        F en, ru;
    };
    const Case cases[] = {
        {0, F::Many, F::Many},
        {1, F::One, F::One},
        {2, F::Many, F::Few},
        {5, F::Many, F::Many},
        {11, F::Many, F::Many},
        {12, F::Many, F::Many},
        {14, F::Many, F::Many},
        {21, F::Many, F::One},
        {22, F::Many, F::Few},
        {25, F::Many, F::Many},
        {101, F::Many, F::One},
        {111, F::Many, F::Many},
        {-1, F::One, F::One},
        {-22, F::Many, F::Few},
        {1000000001, F::Many, F::One},
        {std::numeric_limits<int64_t>::min(), F::Many, F::Many},  // ...808: "many", and no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pluralForm("en", c.n), c.en) << c.n;
        EXPECT_EQ(pluralForm("ru", c.n), c.ru) << c.n;
        // Every language the game shows in English counts as English does.
        EXPECT_EQ(pluralForm("de", c.n), c.en) << c.n;
    }
}

TEST(PluralForms, TextsPickTheWordForTheirCount) {
    struct Case {
        const char* lang;
        const char* text;
        const char* key;
        int64_t n;
        const char* want;
    };
    const Case cases[] = {
        {"en", "{value} {value|tool|tools}", "{value}", 1, "1 tool"},
        {"en", "{value} {value|tool|tools}", "{value}", 3, "3 tools"},
        {"en", "{value} {value|tool|tools}", "{value}", 0, "0 tools"},
        {"ru", "{value} {value|инструмент|инструмента|инструментов}", "{value}", 3, "3 инструмента"},
        {"ru", "{value} {value|инструмент|инструмента|инструментов}", "{value}", 5, "5 инструментов"},
        {"ru", "{value} {value|инструмент|инструмента|инструментов}", "{value}", 21, "21 инструмент"},
        // Only the key's own name: another placeholder and its forms wait for their own fill.
        {"en", "{count} of {value|a|b} {count|cutter|cutters}", "{count}", 2, "2 of {value|a|b} cutters"},
        // A list shorter than the language's forms repeats its last word; one with no word is empty.
        {"ru", "{n} {n|золота}", "{n}", 1, "1 золота"},
        {"ru", "[{n|}]", "{n}", 7, "[]"},
        // A list left open is shown as written rather than swallowing the rest.
        {"en", "{n} {n|tool|tools", "{n}", 2, "2 {n|tool|tools"},
        {"en", "no count here", "{n}", 2, "no count here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillCount(c.text, c.key, c.n, c.lang), c.want) << c.lang << " " << c.text;
}

}  // namespace
}  // namespace vh
