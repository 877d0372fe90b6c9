/*
 * Checks the text, duration, stored date, collection, vector and diagnostic helpers in Utils,
 * mostly through tables of input and wanted result. The helpers keep little state, but a few
 * depend on global surroundings: the current language, the platform settings and the log. Tests
 * that touch those install a scope object first (LanguageScope, ScopedPlatform or LogCapture),
 * before the call whose effect they check. The edge rows matter most, as they fix what happens on
 * empty, malformed, endless or out-of-range input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/platform.h"
#include "values/utils.h"

namespace vh {
namespace {

// Switches the global language for one block and puts the old one back on leaving it, so that a
// row or test cannot affect those that follow.
class LanguageScope {
  public:
    // The member initializer reads the old language before the body overwrites it; the other way
    // round, the destructor would restore the new one.
    explicit LanguageScope(std::string lang) : previous_(currentLanguage()) {
        setCurrentLanguage(std::move(lang));
    }
    ~LanguageScope() { setCurrentLanguage(previous_); }

  private:
    std::string previous_;
};

std::string repeated(const std::string& part, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
}

TEST(UtilsText, ReplaceKey) {
    struct Case {
        std::string data, key, val, want;
    };
    // Matching ignores case, and a call makes at most 100 replacements: 100 keys are filled, while
    // 101 give "<inf>". A value that contains its own key could never finish and gives the same
    // marker. In "xaab", replacing "ab" with "b" leaves "xab", whose new "ab" is replaced in turn
    // to give "xb".
    const Case cases[] = {
        {"{v} of {V}", "{v}", "3", "3 of 3"},
        {"{v} of {V}", "{v}", "{v}", "<inf>"},
        {"{v} of {V}", "{v}", "x{V}x", "<inf>"},  // the key inside the value, other case
        {"no key here", "{v}", "3", "no key here"},
        {"text", "", "3", "text"},  // an empty key would match everywhere
        {"", "", "", ""},
        {"Цена {v} руб.", "{V}", "5", "Цена 5 руб."},
        // A replacement can form a new occurrence with the text before it: searching again
        // from the start finds it.
        {"aabb", "ab", "", ""},
        {"xaab", "ab", "b", "xb"},
        {repeated("{k}", 100), "{k}", "1", repeated("1", 100)},
        {repeated("{k}", 101), "{k}", "1", "<inf>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::replaceKey(c.data, c.key, c.val), c.want)
            << c.data << " / " << c.key << " / " << c.val;
}

TEST(UtilsText, ReplaceKeyOptHasNoLimitButStopsOnABrokenPromise) {
    // Five hundred keys pass here, five times what replaceKey accepts. In exchange the caller must
    // not pass a value that contains the key.
    EXPECT_EQ(Utils::replaceKeyOpt(repeated("{k}", 500), "{K}", "1"), repeated("1", 500));
    EXPECT_EQ(Utils::replaceKeyOpt("aabb", "ab", ""), "");
    EXPECT_EQ(Utils::replaceKeyOpt("text", "", "x"), "text");
    LogCapture log;
    // A broken promise ends in the "<inf>" marker and a logged error instead of an endless loop.
    EXPECT_EQ(Utils::replaceKeyOpt("{v}", "{v}", "[{v}]"), "<inf>");
    EXPECT_TRUE(log.contains(LogLevel::Error, "replaceKeyOpt value contains its key {v}"));
}

TEST(UtilsText, Flags) {
    EXPECT_TRUE(Utils::containsFlag("PremiumPack", "premium"));
    EXPECT_FALSE(Utils::containsFlag("pack", "premium"));
    struct Case {
        std::string str, flags;
        bool want;
    };
    // Each character of the second string is a flag of its own and one match is enough: "zm" and
    // "pcm" share the m. An empty string on either side matches nothing.
    const Case cases[] = {
        {"zm", "pcm", true}, {"Z", "z", true}, {"z", "pcm", false}, {"", "pcm", false}, {"pcm", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::containsAnyFlag(c.str, c.flags), c.want) << c.str << " " << c.flags;
}

TEST(UtilsText, SplitStringSep) {
    struct Case {
        std::string str, sep, a, b;
        bool found;
    };
    // The split is at the last separator, so "shop.item.gold" gives "shop.item" and "gold". When
    // none is found, or the separator is empty, the whole text goes to the first part and the
    // second is empty.
    const Case cases[] = {
        {"shop.item.gold", ".", "shop.item", "gold", true},
        {"shopitem", ".", "shopitem", "", false},
        {"trailing.", ".", "trailing", "", true},
        {".lead", ".", "", "lead", true},
        {"a::b", "::", "a", ":b", true},  // b starts one character after the separator's start
        {"a.b", "", "a.b", "", false},
    };
    for (const auto& c : cases) {
        // Both outputs start with old text to prove that they are overwritten even when the
        // function returns false.
        std::string a = "stale", b = "stale";
        EXPECT_EQ(Utils::splitStringSep(c.str, c.sep, a, b), c.found) << c.str;
        EXPECT_EQ(a, c.a) << c.str;
        EXPECT_EQ(b, c.b) << c.str;
    }
}

TEST(UtilsText, ParseVersion) {
    // The parts are weighted by a million, a thousand and one: 1 * 1000000 + 20 * 1000 + 3 is
    // 1020003.
    EXPECT_EQ(Utils::parseVersion("1.20.3"), 1020003);
    EXPECT_EQ(Utils::parseVersion("0.1.0"), 1000);
    EXPECT_EQ(Utils::parseVersion("2.0.1.77"), 2000001);  // parts after the third are ignored
    // Three parts made purely of digits are required, so a missing part, an empty one, a letter or
    // a space is rejected rather than read as 0.
    for (const char* bad : {"1.2", "1", "", "1..3", "1.x.3", "1.2.3b", "a.b.c", "1.2. 3"})
        EXPECT_THROW(Utils::parseVersion(bad), std::invalid_argument) << bad;
    // 5000 * 1000000 is five billion, more than an int holds, so it must throw instead of
    // wrapping.
    EXPECT_THROW(Utils::parseVersion("5000.0.0"), std::out_of_range);
}

TEST(UtilsText, Int2StringXX) {
    // Two characters is a minimum width: 100 is not cut, and -1 already fills it with its sign.
    const std::pair<int, std::string> cases[] = {{0, "00"}, {7, "07"}, {12, "12"}, {100, "100"}, {-1, "-1"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(Utils::int2stringXX(v), want);
}

TEST(UtilsText, InlineSpriteTags) {
    EXPECT_EQ(Utils::createTMPSprite("coin"), "<sprite name=\"coin\">");
    struct Case {
        std::string in, want;
    };
    // A tag runs from an opening bracket to the next closing one, and brackets without a partner
    // stay as written. The name loses its outer spaces and tabs, and also quotes, angle brackets
    // and inner opening brackets. So "[[a]b]" ends at the first closing bracket, gives the name
    // "a" and leaves "b]" as text.
    const Case cases[] = {
        {"Cost [coin] 5", "Cost <sprite name=\"coin\"> 5"},
        {"[a] and [b]", "<sprite name=\"a\"> and <sprite name=\"b\">"},
        {"get [  money\t] now [", "get <sprite name=\"money\"> now ["},
        {"open [ only", "open [ only"},
        {"close ] first [x]", "close ] first <sprite name=\"x\">"},
        {"[]", "<sprite name=\"\">"},
        {"no tags", "no tags"},
        // A name from downloaded text must not be able to end the tag and add markup.
        {"[x\"><link=\"buy\">y]", "<sprite name=\"xlink=buyy\">"},
        {"[ 'q' ]", "<sprite name=\"q\">"},
        {"[[a]b]", "<sprite name=\"a\">b]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::prepare4TmpSprite(c.in), c.want) << c.in;
}

TEST(UtilsDurations, SmartTimeFormatEn) {
    // Days appear only above 1440 minutes, so exactly one day reads "24 hours". 4381 is 3 * 1440 +
    // 60 + 1, which names all three units, and units that are zero are left out. A negative count
    // is not split up.
    const std::pair<int, std::string> cases[] = {
        {0, "0 minutes"},
        {1, "1 minute"},
        {61, "1 hour and 1 minute"},
        {125, "2 hours and 5 minutes"},
        {1439, "23 hours and 59 minutes"},
        {1440, "24 hours"},
        {1441, "1 day and 1 minute"},
        {1500, "1 day and 1 hour"},
        {2880, "2 days"},
        {4381, "3 days and 1 hour and 1 minute"},
        {-5, "-5 minutes"},
    };
    for (const auto& [m, want] : cases) EXPECT_EQ(Utils::smartTimeFormatEn(m), want) << m;
}

TEST(UtilsDurations, FormatLeftTime) {
    // Fractions of a second are cut off, and hours keep growing past 24 instead of turning into
    // days. NaN and negative times show as zero. Infinity is held at a finite limit of
    // 922337203685 seconds, which is 256204778 hours, 48 minutes and 5 seconds.
    const std::pair<float, std::string> cases[] = {
        {0.0f, "00:00"},          {-5.0f, "00:00"},      {59.9f, "00:59"},
        {59.0f, "00:59"},         {60.0f, "01:00"},      {1800.0f, "30:00"},
        {3600.0f, "01:00:00"},    {3661.0f, "01:01:01"}, {86400.0f, "24:00:00"},
        {360000.0f, "100:00:00"}, {NAN, "00:00"},        {INFINITY, "256204778:48:05"},
    };
    for (const auto& [s, want] : cases) EXPECT_EQ(Utils::formatLeftTime(s), want) << s;
    EXPECT_EQ(Utils::formatLeftTime(TimeSpan(-1)), "00:00");
    EXPECT_EQ(Utils::formatLeftTime(TimeSpan(1)), "00:00");  // a positive span below a second
    EXPECT_EQ(Utils::formatLeftTime(std::chrono::seconds(90061)), "25:01:01");
}

TEST(UtilsDurations, SmartDurationReplaceMinutes) {
    struct Case {
        std::string lang, text;
        int minutes;
        std::string want;
    };
    // Each key stands for the whole duration in its own unit, not for a remainder: 3000 minutes
    // are 50 hours, or 2 full days with the rest cut off. Keys match in any case, every occurrence
    // is filled, and a language other than Russian, such as "de", gets the English wording.
    const Case cases[] = {
        {"en", "Boost for {DURATION}", 90, "Boost for 1 hour and 30 minutes"},
        {"ru", "Ускоритель на {DURATION}", 90, "Ускоритель на 1 ч 30 мин"},
        {"de", "{duration} / {Duration}", 5, "5 minutes / 5 minutes"},
        {"en", "{duration_hours}h {duration_days}d {duration_minutes}m", 3000, "50h 2d 3000m"},
        {"en", "no key {dur}", 90, "no key {dur}"},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so each row's language is undone before the next row saves and
        // sets its own.
        LanguageScope lang(c.lang);
        EXPECT_EQ(Utils::smartDurationReplaceMinutes(c.text, c.minutes), c.want) << c.lang << " " << c.text;
    }
    LanguageScope lang("en");
    EXPECT_EQ(Utils::smartTimeFormat(1440), "24 hours");
    // Changing the language directly is fine here, since the scope above still restores the one it
    // saved.
    setCurrentLanguage("ru");
    EXPECT_EQ(Utils::smartTimeFormat(1440), "24 часа");
}

TEST(UtilsDurations, SmartTimeFormatRuNamesOneUnitInFullAndSeveralShort) {
    // A single unit is written as a full word in the form its number needs, in the accusative that
    // follows "на" ("1 минуту", "21 минуту"). Two or more units use short forms: 137 is 2 * 60 +
    // 17, so "2 ч 17 мин".
    const std::pair<int, std::string> cases[] = {
        {0, "0 минут"},          {1, "1 минуту"},     {2, "2 минуты"},   {5, "5 минут"},   {21, "21 минуту"},
        {60, "1 час"},           {137, "2 ч 17 мин"}, {240, "4 часа"},   {300, "5 часов"}, {1320, "22 часа"},
        {1440, "24 часа"},       {1441, "1 д 1 мин"}, {1500, "1 д 1 ч"}, {2880, "2 дня"},  {7200, "5 дней"},
        {4381, "3 д 1 ч 1 мин"}, {-5, "-5 минут"},
    };
    for (const auto& [m, want] : cases) EXPECT_EQ(Utils::smartTimeFormatRu(m), want) << m;
}

TEST(UtilsSettingsDates, RoundTripAndUnreadableValues) {
    ScopedPlatform p;
    auto& settings = platform().settings();
    const int64_t date = 639016992000000000LL;  // 2026-01-01

    Utils::PlayerPrefsSetDateTime("INSTALL", date);
    EXPECT_EQ(settings.GetString("INSTALL"), "639016992000000000");
    EXPECT_EQ(Utils::PlayerPrefsGetDateTime("INSTALL", 5), date);

    EXPECT_EQ(Utils::PlayerPrefsGetDateTime("MISSING", 5), 5);
    // The plain getter returns the fallback without writing it, unlike the callback version
    // checked below.
    EXPECT_FALSE(settings.HasKey("MISSING"));

    // What cannot be read as a date counts as missing, for both readers.
    for (const std::string bad : {"soon", "", "12x", "-1", "3155378976000000000", "99999999999999999999"}) {
        // The bad text is set again for each row because the callback reader at the end of the
        // previous row replaced it with a valid date. Apart from text that is no number, a
        // negative number and ones that are too large are refused, the last not even fitting 64
        // bits.
        settings.SetString("D", bad);
        EXPECT_EQ(Utils::PlayerPrefsGetDateTime("D", 5), 5) << bad;
        EXPECT_EQ(settings.GetString("D"), bad);
        int calls = 0;
        // The comma operator counts the call and then yields the date, so the test sees both that
        // the callback ran once and that its result was stored.
        const auto now = [&] { return ++calls, date; };
        EXPECT_EQ(Utils::PlayerPrefsGetDateTimeFn("D", now), date) << bad;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(settings.GetString("D"), "639016992000000000");
    }
    settings.SetFloat("F", 1.5f);  // a value of another type
    EXPECT_EQ(Utils::PlayerPrefsGetDateTime("F", 5), 5);

    int calls = 0;
    // Would return 0 if it were called, so both the value and the count show that a readable date
    // leaves the callback alone.
    const auto never = [&] { return ++calls, int64_t{0}; };
    EXPECT_EQ(Utils::PlayerPrefsGetDateTimeFn("INSTALL", never), date);
    EXPECT_EQ(calls, 0);
    // Surrounding spaces and a leading plus sign are accepted.
    settings.SetString("SPACED", " +42 ");
    EXPECT_EQ(Utils::PlayerPrefsGetDateTime("SPACED", 5), 42);
}

TEST(UtilsCollections, MaxIndex) {
    struct Case {
        std::vector<int> values;
        int want;
    };
    // On a tie the last index wins, so the two nines give 3 and not 1. An empty list gives -1, and
    // all-negative values still yield a real index.
    const Case cases[] = {
        {{5, 3}, 0}, {{5, 5}, 1}, {{2}, 0}, {{}, -1}, {{1, 9, 4, 9, 2}, 3}, {{-3, -7}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::MaxIndex(c.values, [](int v) { return v; }), c.want)
            << ::testing::PrintToString(c.values);
    const std::vector<std::string> words{"bb", "a", "ccc", "dd"};
    EXPECT_EQ(Utils::MaxIndex(words, [](const std::string& s) { return s.size(); }), 2);
}

TEST(UtilsCollections, ResizeArrayKeepsTheOverlap) {
    // The outer index is the width and the inner one the height. Resizing to 3 by 2 trims each old
    // column to two entries and adds a third column of zeros.
    std::vector<std::vector<int>> a{{1, 2, 3}, {4, 5, 6}};  // width 2, height 3
    Utils::ResizeArray(a, 3, 2);
    EXPECT_EQ(a, (std::vector<std::vector<int>>{{1, 2}, {4, 5}, {0, 0}}));
    Utils::ResizeArray(a, 0, 0);
    EXPECT_TRUE(a.empty());
    LogCapture log;
    std::vector<std::vector<int>> b{{7}};
    // A negative size is refused as a whole: the array stays as it was and one error is logged.
    Utils::ResizeArray(b, -1, 2);
    EXPECT_EQ(b, (std::vector<std::vector<int>>{{7}}));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST(UtilsVectors, RotatedVectorAndClamp) {
    // The angle is measured from the y axis, so a quarter turn points along x and angle 0 points
    // straight up. A float cannot hold pi / 2 exactly, which leaves a tiny y and calls for a
    // tolerance.
    const Vec3 v = Utils::CreateRotatedVector3(static_cast<float>(M_PI / 2), 2.0f);
    EXPECT_NEAR(v.x, 2.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_EQ(Utils::CreateRotatedVector3(0.0f, 3.0f), (Vec3{0, 3, 0}));
    // Each axis is limited on its own: -5 rises to 0 and 9 drops to 4.
    EXPECT_EQ(Utils::ClampPos({-5, 9}, {0, 0}, {4, 4}), Point(0, 4));
    EXPECT_EQ(Utils::ClampPos({2, 3}, {0, 0}, {4, 4}), Point(2, 3));
}

TEST(UtilsDiagnostics, Check4CyrillicSymbols) {
    LogCapture log;
    Utils::check4CyrillicSymbols("title", "Hello");
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    Utils::check4CyrillicSymbols("title", "Hi Ёж");
    // All findings in one text share a single error line, with an arrow placed before each marked
    // letter.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"check4CyrillicSymbols title - Hi ->Ё->ж"});
    log.clear();
    Utils::check4CyrillicSymbols("k", "да Да");  // the capital form is marked first
    // A letter is marked once per text, whatever its case. The capital Д takes the mark for that
    // letter, so the small д at the start has none, and of the two а only the first is marked.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"check4CyrillicSymbols k - д->а ->Да"});
}

}  // namespace
}  // namespace vh
