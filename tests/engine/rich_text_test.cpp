// Rich-text parsing: the tags the game's texts use, and everything else shown as written.
#include "engine/rich_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vh {
namespace {

// One run written compactly: "T:text" or "S:name", with colour, underline and link.
struct RunSpec {
    // The first character picks the kind and the second is only a separator: "S:money" becomes a
    // sprite run with the text "money". An entry needs at least those two characters, because the
    // test cuts them off with substr(2).
    std::string what;
    // No value means that no colour tag is in force, which is not the same as white. In
    // "a<#ffff00>b<#ffffff>c</color>d</color>e" the runs a and e have no value, while c is
    // explicitly kWhite.
    std::optional<Color> color = std::nullopt;
    bool underline = false;
    // Index into the links of the same case, or -1 for a run outside any link.
    int link = -1;
};

struct ParseCase {
    const char* title;
    const char* source;
    std::vector<RunSpec> runs;
    // Left empty, this still checks something: a malformed link such as <link=""> must not leave
    // an address behind.
    std::vector<std::string> links = {};
};

// Six hex digits give an opaque colour, hence the alpha of 255. With eight digits the last two are
// the alpha, so <#FF000080> gives 128.
constexpr Color kYellow{255, 255, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// The position of a row becomes its test name (Case0, Case1 and so on), so a row put in the middle
// renames the ones after it.
const ParseCase kCases[] = {
    {"plain", "Hello", {{"T:Hello"}}},
    {"empty", "", {}},
    {"colour tags switch the colour",
     "<#ffff00>+5<#ffffff> per day",
     {{"T:+5", kYellow}, {"T: per day", kWhite}}},
    {"colour with alpha, upper case", "<#FF000080>x", {{"T:x", Color{255, 0, 0, 128}}}},
    {"closing a colour returns to the one before",
     "a<#ffff00>b<#ffffff>c</color>d</color>e",
     {{"T:a"}, {"T:b", kYellow}, {"T:c", kWhite}, {"T:d", kYellow}, {"T:e"}}},
    {"inline sprites",
     "Cost: 25<sprite name=\"money\"> and <sprite name=\"crystals\">",
     {{"T:Cost: 25"}, {"S:money"}, {"T: and "}, {"S:crystals"}}},
    {"a sprite takes the colour around it",
     "<#ffff00><sprite name=\"gold\">5",
     {{"S:gold", kYellow}, {"T:5", kYellow}}},
    {"underline and link",
     "Read the <u><link=\"https://example.org/terms\">terms</link></u>.",
     {{"T:Read the "}, {"T:terms", std::nullopt, true, 0}, {"T:."}},
     {"https://example.org/terms"}},
    {"two links",
     "<link=\"a\">A</link> <link=\"b\">B</link>",
     {{"T:A", std::nullopt, false, 0}, {"T: "}, {"T:B", std::nullopt, false, 1}},
     {"a", "b"}},
    {"unclosed underline runs to the end", "<u>all", {{"T:all", std::nullopt, true}}},
    // Malformed or unknown: shown as the text it is.
    {"unknown tag", "<b>bold</b>", {{"T:<b>bold</b>"}}},
    {"bad colour digits", "<#ffzz00>x", {{"T:<#ffzz00>x"}}},
    {"colour of the wrong length", "<#fff>x", {{"T:<#fff>x"}}},
    {"stray closers", "</color></u></link>x", {{"T:</color></u></link>x"}}},
    {"unterminated tag", "5 <sprite name=\"money\"", {{"T:5 <sprite name=\"money\""}}},
    {"a less-than sign", "a < b and c<d", {{"T:a < b and c<d"}}},
    {"tag opened inside another's body", "<u<u>x</u>", {{"T:<u"}, {"T:x", std::nullopt, true}}},
    {"sprite without quotes or name",
     "<sprite name=money><sprite name=\"\">",
     {{"T:<sprite name=money><sprite name=\"\">"}}},
    {"sprite name with a stray quote", "<sprite name=\"mo\"ney\">", {{"T:<sprite name=\"mo\"ney\">"}}},
    {"link inside a link",
     "<link=\"a\">x<link=\"b\">y</link>z</link>",
     {{"T:x<link=\"b\">y", std::nullopt, false, 0}, {"T:z</link>"}},
     {"a"}},
    {"empty link address", "<link=\"\">x</link>", {{"T:<link=\"\">x</link>"}}},
    {"empty angle brackets", "<>", {{"T:<>"}}},
    {"Cyrillic untouched", "Золото: <#ffff00>12</color>", {{"T:Золото: "}, {"T:12", kYellow}}},
};

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

// Turns the compact specs into full RichRun values, then compares them with the parser's result
// run by run and the links as a whole.
TEST_P(RichTextParse, Runs) {
    const ParseCase& c = GetParam();
    const RichText parsed = parseRichText(c.source);
    std::vector<RichRun> expected;
    for (const RunSpec& r : c.runs) {
        RichRun run;
        run.kind = r.what[0] == 'S' ? RichRun::Kind::Sprite : RichRun::Kind::Text;
        run.text = r.what.substr(2);
        run.color = r.color;
        run.underline = r.underline;
        run.link = r.link;
        expected.push_back(run);
    }
    // This has to be an ASSERT: the loop below indexes parsed.runs up to the expected size and
    // would read past the end of a shorter result.
    ASSERT_EQ(parsed.runs.size(), expected.size()) << c.source;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The text is compared by itself first, so that a failure shows the two strings before the
        // whole runs are compared.
        EXPECT_EQ(parsed.runs[i].text, expected[i].text) << c.source << " run " << i;
        EXPECT_EQ(parsed.runs[i], expected[i]) << c.source << " run " << i;
    }
    EXPECT_EQ(parsed.links, c.links);
}

INSTANTIATE_TEST_SUITE_P(Cases, RichTextParse, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The same kind of input that parseRichText would split into a coloured run must come back from
// plainText as one run, tag included and without a colour.
TEST(RichText, PlainTextKeepsTags) {
    const RichText t = plainText("<#ff0000>x");
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].text, "<#ff0000>x");
    EXPECT_FALSE(t.runs[0].color);
}

}  // namespace
}  // namespace vh
