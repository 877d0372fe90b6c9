/*
 * Fills a count into a text and picks the word form that agrees with it. The text is scanned left
 * to right; a plain placeholder becomes the number, while a list of forms is cut at its bars and
 * indexed by the form the language's rule gives. Replacements go to a separate output and are not
 * scanned again.
 */
#include "values/plural.h"

#include <vector>

#include "values/utils.h"

namespace vh {

PluralForm pluralForm(std::string_view lang, int64_t n) {
    // The size, without overflow at the smallest value.
    const uint64_t size = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (lang != "ru") return size == 1 ? PluralForm::One : PluralForm::Many;
    const uint64_t last = size % 10, lastTwo = size % 100;
    if (last == 1 && lastTwo != 11) return PluralForm::One;
    // The last digit decides unless the last two are 12 to 14: 22 is Few, 12 falls through to
    // Many.
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
    return PluralForm::Many;
}

std::string pluralWord(std::string_view forms, std::string_view lang, int64_t n) {
    std::vector<std::string_view> words;
    for (size_t from = 0;;) {
        const size_t bar = forms.find('|', from);
        words.push_back(
            forms.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    const PluralForm form = pluralForm(lang, n);
    size_t index = 0;
    if (lang == "ru") {
        index = form == PluralForm::One ? 0 : form == PluralForm::Few ? 1 : 2;
    } else {
        index = form == PluralForm::One ? 0 : 1;
    }
    // The split yields at least one piece, even for an empty list, so the clamp has a last word to
    // fall back on.
    return std::string(words[std::min(index, words.size() - 1)]);
}

std::string fillCount(std::string_view text, std::string_view key, int64_t n, std::string_view lang) {
    // A key without its braces leaves the text unchanged.
    if (key.size() < 2 || key.front() != '{' || key.back() != '}') return std::string(text);
    const std::string number = std::to_string(n);
    // "{value|" opens a list of forms, closed by the next "}".
    const std::string formsOpen = std::string(key.substr(0, key.size() - 1)) + "|";
    std::string out;
    size_t from = 0;
    while (from < text.size()) {
        const size_t plain = text.find(key, from);
        const size_t counted = text.find(formsOpen, from);
        // The two patterns differ where one has "}" and the other "|", so they tie only when
        // neither is found. With n = 2, "{value} {value|tool|tools}" takes the plain branch, then
        // the list branch, and gives "2 tools".
        const size_t at = std::min(plain, counted);
        if (at == std::string_view::npos) break;
        out.append(text, from, at - from);
        if (at == plain) {
            out += number;
            from = at + key.size();
            continue;
        }
        const size_t close = text.find('}', at);
        if (close == std::string_view::npos) {
            // An open list runs to the end of the text: it is shown as written.
            from = at;
            break;
        }
        const size_t begin = at + formsOpen.size();
        out += pluralWord(text.substr(begin, close - begin), lang, n);
        from = close + 1;
    }
    // Copies the rest, including a list that was never closed.
    out.append(text, std::min(from, text.size()), std::string_view::npos);
    return out;
}

std::string fillCount(std::string_view text, std::string_view key, int64_t n) {
    return fillCount(text, key, n, currentLanguage());
}

}  // namespace vh
