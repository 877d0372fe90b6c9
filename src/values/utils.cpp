/*
 * Rewrites, parses and formats short texts, and keeps dates in the settings store as decimal
 * strings. Key replacement and flag tests share one search that folds ASCII case, and the loop in
 * replaceRepeatedly does the work for both replaceKey variants. Duration texts depend on the
 * language slot, which setCurrentLanguage changes for the whole process. Stored dates pass through
 * parseDateTicks on the way in, so unreadable text leads to the caller's fallback.
 */
#include "values/utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/log.h"
#include "platform/platform.h"
#include "values/plural.h"

namespace vh {
namespace {

std::string& languageSlot() {
    // Built on first use, so the language can be read even while other static objects are being
    // constructed.
    static std::string lang = "en";
    return lang;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The caller guarantees pos + needle.size() <= hay.size(); nothing is checked here.
bool equalsAt(std::string_view hay, size_t pos, std::string_view needle) {
    for (size_t i = 0; i < needle.size(); ++i)
        if (lowerAscii(hay[pos + i]) != lowerAscii(needle[i])) return false;
    return true;
}

// An empty needle matches at from, which callers have to rule out where it matters.
size_t findIgnoreCase(std::string_view hay, std::string_view needle, size_t from = 0) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t pos = from; pos + needle.size() <= hay.size(); ++pos)
        if (equalsAt(hay, pos, needle)) return pos;
    return std::string_view::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Characters that would let a sprite name end the tag or open another one.
std::string stripTagCharacters(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '"' && c != '\'' && c != '<' && c != '>' && c != '[' && c != ']') out += c;
    return out;
}

// Replaces occurrences of key until none is left or the limit is passed (limit < 0: none).
// After a replacement at pos, a new occurrence can only start where it overlaps the inserted
// value or follows it, so the search resumes there instead of at the start of the text; the
// result is the same as restarting from the start.
std::string replaceRepeatedly(std::string_view data, std::string_view key, std::string_view val, int limit) {
    std::string s(data);
    // An empty key would match at 0 on every pass, and the loop would not end.
    if (key.empty()) return s;
    size_t from = 0;
    int count = 0;
    for (size_t pos; (pos = findIgnoreCase(s, key, from)) != std::string::npos;) {
        s.replace(pos, key.size(), val);
        if (limit >= 0 && ++count > limit) return "<inf>";
        // With a three-byte key replaced at 5 the search resumes at 3, since a new match may use
        // the two bytes before the inserted value. Near the start the subtraction would wrap
        // around, hence the 0.
        from = pos >= key.size() - 1 ? pos - (key.size() - 1) : 0;
    }
    return s;
}

std::string pad2(int64_t v) {
    std::string s = std::to_string(v);
    if (v >= 0 && s.size() < 2) s.insert(0, 1, '0');
    return s;
}

TimeSpan spanOfSeconds(double seconds) {
    const double ticks = std::trunc(seconds * static_cast<double>(kTicksPerSecond));
    if (!(ticks > 0)) return TimeSpan(0);  // also NaN
    // The int64 maximum rounds up to 2^63 as a double, so >= turns away each value that the cast
    // below could not represent.
    if (ticks >= static_cast<double>(std::numeric_limits<int64_t>::max())) return TimeSpan::max();
    return TimeSpan(static_cast<int64_t>(ticks));
}

// Ticks of 9999-12-31 23:59:59.9999999, the last representable date.
constexpr int64_t kMaxDateTicks = 3155378975999999999LL;

// Byte length of a UTF-8 character, taken from its first byte. An unexpected byte counts as 1, so
// a loop stepping by the result still advances.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

// The reference stays valid across setCurrentLanguage but then shows the new code; copy it to keep
// the old one.
const std::string& currentLanguage() {
    return languageSlot();
}
void setCurrentLanguage(std::string lang) {
    languageSlot() = std::move(lang);
}

std::string Utils::replaceKey(std::string_view data, std::string_view key, std::string_view val) {
    return replaceRepeatedly(data, key, val, 100);
}

std::string Utils::replaceKeyOpt(std::string_view data, std::string_view key, std::string_view val) {
    // The emptiness test comes first because an empty key is found in any val and would be logged
    // as an error.
    if (!key.empty() && findIgnoreCase(val, key) != std::string_view::npos) {
        Log::errorF("replaceKeyOpt value contains its key {0}", key);
        return replaceKey(data, key, val);
    }
    return replaceRepeatedly(data, key, val, -1);
}

// An empty flag counts as present, because a needle of length zero matches at position 0.
bool Utils::containsFlag(std::string_view str, std::string_view flag) {
    return findIgnoreCase(str, flag) != std::string_view::npos;
}

bool Utils::containsAnyFlag(std::string_view str, std::string_view flags) {
    // Each byte is looked up on its own, so flags should be ASCII: one byte of a multi-byte letter
    // could match inside a different letter. Empty flags give false.
    for (char f : flags)
        if (findIgnoreCase(str, std::string_view(&f, 1)) != std::string_view::npos) return true;
    return false;
}

bool Utils::splitStringSep(std::string_view str, std::string_view sep, std::string& a, std::string& b) {
    // For an empty sep rfind returns str.size(), and the substr(pos + 1) below would throw.
    const size_t pos = sep.empty() ? std::string_view::npos : str.rfind(sep);
    if (pos == std::string_view::npos) {
        a = std::string(str);
        b.clear();
        return false;
    }
    // str must not view the contents of a, which is overwritten before the second half is read.
    a = std::string(str.substr(0, pos));
    b = std::string(str.substr(pos + 1));
    return true;
}

int Utils::parseVersion(std::string_view ver) {
    int64_t parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // After the last part start is size + 1, so "1.2" fails here on its third pass. For "1.2."
        // start equals size, and the empty part is refused below instead.
        if (start > ver.size())
            throw std::invalid_argument("version has fewer than three parts: " + std::string(ver));
        size_t end = ver.find('.', start);
        if (end == std::string_view::npos) end = ver.size();
        const std::string_view part = ver.substr(start, end - start);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The end pointer check refuses trailing characters such as "3b", which from_chars would
        // otherwise accept as 3.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size())
            throw std::invalid_argument("version part is not an integer: " + std::string(ver));
        parts[i] = value;
        start = end + 1;
    }
    // Summed in 64 bits, so int-sized parts cannot overflow before the range check. Parts of 1000
    // or more carry into the next one: "1.1000.0" gives 2000000, the same as "2.0.0".
    const int64_t v = parts[0] * 1000000 + parts[1] * 1000 + parts[2];
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw std::out_of_range("version out of range: " + std::string(ver));
    return static_cast<int>(v);
}

std::string Utils::int2stringXX(int v) {
    std::string s = std::to_string(v);
    return s.size() == 1 ? "0" + s : s;
}

std::string Utils::createTMPSprite(std::string_view name) {
    return "<sprite name=\"" + stripTagCharacters(name) + "\">";
}

std::string Utils::prepare4TmpSprite(std::string_view str) {
    std::string out;
    size_t i = 0;
    while (i < str.size()) {
        // i is the start of the text not yet copied. Both breaks leave it in place, so the final
        // append also brings over an unmatched "[".
        const size_t open = str.find('[', i);
        if (open == std::string_view::npos) break;
        const size_t close = str.find(']', open + 1);
        if (close == std::string_view::npos) break;
        out.append(str.substr(i, open - i));
        // Stripping goes before trimming so that blanks inside quotes go too: "[' gold ']" names
        // gold. A nested "[a[b]" closes at the first "]" and names ab.
        out += createTMPSprite(trim(stripTagCharacters(str.substr(open + 1, close - open - 1))));
        i = close + 1;
    }
    out.append(str.substr(std::min(i, str.size())));
    return out;
}

std::string Utils::smartTimeFormatEn(int minutes) {
    // Exactly one day would otherwise come out as "1 day".
    if (minutes == 1440) return "24 hours";
    const int days = minutes / 1440;
    // Hours left after whole days: 1505 minutes give 1 day, 25 % 24 = 1 hour and 5 minutes.
    const int hours = (minutes / 60) % 24;
    const int rest = minutes % 60;
    std::string s;
    if (minutes >= 1440) s = std::to_string(days) + (days == 1 ? " day" : " days");
    if (hours >= 1) {
        if (!s.empty()) s += " and ";
        s += std::to_string(hours) + (hours == 1 ? " hour" : " hours");
    }
    // The empty test makes 0 read "0 minutes" instead of an empty text.
    if (rest > 0 || s.empty()) {
        if (!s.empty()) s += " and ";
        s += std::to_string(rest) + (rest == 1 ? " minute" : " minutes");
    }
    return s;
}

std::string Utils::smartTimeFormatRu(int minutes) {
    // The forms of a span ("на 1 минуту", "Вас не было 2 часа"), one, few and many.
    constexpr std::string_view kDays = "день|дня|дней", kHours = "час|часа|часов",
                               kMinutes = "минуту|минуты|минут";
    if (minutes == 1440) return "24 " + pluralWord(kHours, "ru", 24);
    const int days = minutes / 1440;
    const int hours = (minutes / 60) % 24;
    const int rest = minutes % 60;
    const bool withDays = minutes >= 1440, withHours = hours >= 1, withRest = rest != 0;
    // The number of non-zero units picks the style: 240 minutes have one and are written in full,
    // 137 have two (2 and 17) and use the short units.
    const int parts = int(withDays) + int(withHours) + int(withRest);
    auto word = [](int n, std::string_view forms) {
        return std::to_string(n) + " " + pluralWord(forms, "ru", n);
    };
    if (parts == 0) return word(rest, kMinutes);
    if (parts == 1)
        return withDays ? word(days, kDays) : withHours ? word(hours, kHours) : word(rest, kMinutes);
    // Two or three parts read as short units: "2 ч 17 мин", "1 д 3 ч".
    std::string s;
    auto add = [&s](int n, std::string_view unit) {
        if (!s.empty()) s += " ";
        s += std::to_string(n) + " " + std::string(unit);
    };
    if (withDays) add(days, "д");
    if (withHours) add(hours, "ч");
    if (withRest) add(rest, "мин");
    return s;
}

std::string Utils::smartTimeFormat(int minutes) {
    if (currentLanguage() == "ru") return smartTimeFormatRu(minutes);
    return smartTimeFormatEn(minutes);
}

std::string Utils::formatLeftTime(float seconds) {
    return formatLeftTime(spanOfSeconds(static_cast<double>(seconds)));
}

std::string Utils::formatLeftTime(TimeSpan t) {
    const int64_t ticks = t.count();
    if (ticks <= 0) return "00:00";
    // Fractions of a second are dropped, so 9999999 ticks, just under one second, already read
    // "00:00".
    const int64_t totalSeconds = ticks / kTicksPerSecond;
    std::string text = pad2((totalSeconds / 60) % 60) + ":" + pad2(totalSeconds % 60);
    const int64_t hours = totalSeconds / 3600;
    if (hours >= 1) text = pad2(hours) + ":" + text;
    return text;
}

std::string Utils::smartDurationReplaceMinutes(std::string_view str, int minutes) {
    if (findIgnoreCase(str, "{duration") == std::string_view::npos) return std::string(str);
    // The closing brace is part of each key, so "{duration}" cannot match inside
    // "{duration_hours}". The numbers are totals, not remainders: 1500 minutes fill in 25 hours, 1
    // day and 1500 minutes.
    std::string s = replaceKeyOpt(str, "{duration_hours}", std::to_string(minutes / 60));
    s = replaceKeyOpt(s, "{duration_days}", std::to_string(minutes / 1440));
    s = replaceKeyOpt(s, "{duration_minutes}", std::to_string(minutes));
    return replaceKeyOpt(s, "{duration}", smartTimeFormat(minutes));
}

int64_t Utils::getUnixTimeMilliseconds() {
    return platform().clock().unixMillis();
}

void Utils::PlayerPrefsSetDateTime(const std::string& key, int64_t ticks) {
    platform().settings().SetString(key, std::to_string(ticks));
}

bool Utils::parseDateTicks(std::string_view text, int64_t& ticks) {
    text = trim(text);
    // from_chars takes a minus but no plus, so a leading plus is removed first. A negative count
    // parses and is then refused by the range check.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Overflow, an empty text and trailing characters all end here, with ticks left untouched.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return false;
    if (v < 0 || v > kMaxDateTicks) return false;
    ticks = v;
    return true;
}

int64_t Utils::PlayerPrefsGetDateTime(const std::string& key, int64_t defValue) {
    auto& settings = platform().settings();
    int64_t ticks = 0;
    if (settings.HasKey(key) && parseDateTicks(settings.GetString(key), ticks)) return ticks;
    return defValue;
}

int64_t Utils::PlayerPrefsGetDateTimeFn(const std::string& key, const std::function<int64_t()>& fn) {
    auto& settings = platform().settings();
    int64_t ticks = 0;
    if (settings.HasKey(key) && parseDateTicks(settings.GetString(key), ticks)) return ticks;
    // fn runs only when no readable date is stored. A result outside the range of parseDateTicks
    // is returned and stored but cannot be read back, so the next call runs fn again.
    ticks = fn();
    PlayerPrefsSetDateTime(key, ticks);
    return ticks;
}

Vec3 Utils::CreateRotatedVector3(float angleRad, float rad) {
    // Sine goes to x and cosine to y, so angle 0 gives (0, rad, 0).
    return {std::sin(angleRad) * rad, std::cos(angleRad) * rad, 0.0f};
}

Point Utils::ClampPos(Point pos, Point min, Point max) {
    // The upper bound is applied last and wins when the bounds cross: min 5, max 3 and value 4
    // give 3.
    return {std::min(max.x, std::max(min.x, pos.x)), std::min(max.y, std::max(min.y, pos.y))};
}

void Utils::check4CyrillicSymbols(std::string_view key, std::string_view str) {
    std::string marked(str);
    bool any = false;
    // The two alphabets are walked in step, one letter at a time, with an index each because the
    // offsets are in bytes.
    for (size_t i = 0, j = 0; i < cyr.size() && j < cyrLower.size();) {
        const size_t capLen = utf8Length(static_cast<unsigned char>(cyr[i]));
        const size_t lowLen = utf8Length(static_cast<unsigned char>(cyrLower[j]));
        size_t pos = marked.find(cyr.substr(i, capLen));
        // The small letter is tried only when the capital is absent, so a letter gets one mark
        // even if both forms occur.
        if (pos == std::string::npos) pos = marked.find(cyrLower.substr(j, lowLen));
        if (pos != std::string::npos) {
            // The mark is ASCII and goes in before the letter, so later searches still find whole
            // letters: "Да" becomes "Д->а" and then "->Д->а".
            marked.insert(pos, "->");
            any = true;
        }
        i += capLen;
        j += lowLen;
    }
    if (any) Log::error("check4CyrillicSymbols " + std::string(key) + " - " + marked);
}

void Utils::logNegativeResize(int width, int height) {
    Log::errorF("resize array to negative size {0} {1}", width, height);
}

}  // namespace vh
