// Amounts written as text (design documents, downloads): the text constructor, then a round trip
// through the display text. Properties checked:
//  - a text either reads or gives zero with exactly one "parse failed <text>" line, and nothing
//    else is logged;
//  - what it reads is finite and in normal form;
//  - the display text, written back in exponent form, reads without an error line, and gives the
//    displayed value: the amount with its mantissa truncated to two decimals (whole units at order 0);
//  - that value displays as itself, so that showing a shown amount does not drift.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "values/eng_notation.h"

namespace {

[[noreturn]] void fail(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "eng notation property failed: %s\ninput: '%.*s'\n", what.c_str(),
                 static_cast<int>(input.size()), input.data());
    std::abort();
}

vh::EngNotation readCounted(std::string_view text, vh::fuzz::ErrorCounter& counter) {
    vh::fuzz::CountErrors scope(counter);
    return vh::EngNotation(text);
}

bool normalForm(const vh::EngNotation& e) {
    if (!std::isfinite(e.m) || e.o % 3 != 0) return false;
    if (e.m == 0.0) return e.o == 0;
    const double mag = std::fabs(e.m);
    return e.o == 0 ? mag <= 1000.0 : (mag >= 1.0 && mag <= 1000.0);
}

int suffixOrder(std::string_view suffix) {
    static constexpr const char* kNames[] = {"K", "M", "B", "T", "AA", "AB", "AC", "AD", "AE", "AF"};
    for (int i = 0; i < 10; ++i)
        if (suffix == kNames[i]) return 3 * (i + 1);
    if (suffix.size() > 1 && suffix[0] == 'E') return std::atoi(std::string(suffix.substr(1)).c_str());
    return -1;
}

// The display text in a form the text constructor reads: "1.50K" -> "1.50e3".
std::string exponentForm(const std::string& shown, std::string_view input) {
    const std::string& sep = vh::platform().app().decimalSeparator;
    const size_t at = shown.find(sep);
    if (at == std::string::npos) return shown;
    size_t suffixStart = at + sep.size();
    while (suffixStart < shown.size() && shown[suffixStart] >= '0' && shown[suffixStart] <= '9')
        ++suffixStart;
    const int order = suffixOrder(std::string_view(shown).substr(suffixStart));
    if (order < 0) fail("unknown suffix in '" + shown + "'", input);
    return shown.substr(0, at) + "." + shown.substr(at + sep.size(), suffixStart - at - sep.size()) + "e" +
           std::to_string(order);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view input = vh::fuzz::asText(bytes, size);
    vh::fuzz::ErrorCounter counter;
    const vh::EngNotation v = readCounted(input, counter);
    if (counter.errors > 1) fail("more than one error line", input);
    if (counter.errors == 1) {
        std::string expected = "parse failed " + std::string(input);
        for (char& c : expected)
            if (c == ',') c = '.';
        if (counter.lastError() != expected)
            fail("unexpected error line '" + std::string(counter.lastError()) + "'", input);
        if (v.m != 0.0 || v.o != 0) fail("a failed parse is not zero", input);
        return 0;
    }
    if (!normalForm(v))
        fail("not finite or not normal: " + std::to_string(v.m) + " " + std::to_string(v.o), input);

    const std::string shown = v.ToString();
    const std::string again = exponentForm(shown, input);
    vh::fuzz::ErrorCounter counter2;
    const vh::EngNotation w = readCounted(again, counter2);
    if (counter2.errors != 0) fail("display text '" + again + "' does not read back", input);
    if (!normalForm(w)) fail("display text reads to a value not in normal form", input);

    const double mag = std::fabs(v.m);
    // The displayed mantissa is below the amount's by less than one displayed step.
    const double step = v.o == 0 ? 1.0 : 0.01;
    const double shownMag = std::fabs(w.m) * vh::pow10(w.o - v.o);
    if (!(shownMag <= mag * (1 + 1e-12)) || !(mag - shownMag < step * (1 + 1e-9)))
        fail("display '" + shown + "' is not the amount truncated", input);
    if (w.m != 0.0 && (w.m < 0) != (v.m < 0)) fail("display changes the sign", input);
    // Read back once more, the display must not drift. Compared by value: a thousand has two normal
    // forms (1000 and 1.00K), so the texts may differ where the values do not.
    const std::string shownAgain = w.ToString();
    vh::fuzz::ErrorCounter counter3;
    const vh::EngNotation x = readCounted(exponentForm(shownAgain, input), counter3);
    if (counter3.errors != 0 || std::fabs(x.toDouble() - w.toDouble()) > 1e-12 * std::fabs(w.toDouble()))
        fail("display '" + shown + "' reads back as '" + shownAgain + "'", input);
    return 0;
}
