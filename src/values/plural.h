#pragma once
// Counted words in the game's two languages. English has two forms of a counted word (one tool,
// two tools), Russian three (1 инструмент, 2 инструмента, 5 инструментов). A text lists the forms
// after its count's placeholder name and a bar, and the code that fills the count picks the form:
//     "{value} {value|tool|tools}"
//     "{value} {value|инструмент|инструмента|инструментов}"
// Every language but Russian is shown in English (see the localisation table), so it counts the
// English way.
#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

enum class PluralForm {
    One,   // English 1; Russian 1, 21, 101 (but not 11, 111)
    Few,   // Russian 2-4, 22-24 (but not 12-14); never English
    Many,  // every other count: English "other", Russian 0, 5-20, 25-30, 111
};

// The form a count of n takes in lang ("ru" counts the Russian way, anything else the English
// way). A negative count takes the form of its size.
PluralForm pluralForm(std::string_view lang, int64_t n);

// The word for n out of forms separated by "|": "one|other" in English, "one|few|many" in
// Russian. A list shorter than the language's forms gives its last word for the missing ones.
std::string pluralWord(std::string_view forms, std::string_view lang, int64_t n);

// text with every "{name}" of key (given with its braces, "{value}") replaced by n and every
// "{name|forms}" by the word of forms for n. Other braces stay as they are.
std::string fillCount(std::string_view text, std::string_view key, int64_t n, std::string_view lang);
// The same in the game's current language.
std::string fillCount(std::string_view text, std::string_view key, int64_t n);

}  // namespace vh
