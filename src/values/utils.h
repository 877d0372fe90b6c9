#pragma once
// Small helpers shared by every subsystem: key substitution in localised texts, inline sprite
// tags, duration and clock texts, dates in the settings store, collection and vector shortcuts.
// Case-insensitive comparisons fold ASCII letters only, so UTF-8 text (Russian) passes unchanged.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "values/point.h"
#include "values/vec.h"

namespace vh {

// A time span in 100-ns ticks, the unit of the settings-store dates.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

// The game's current language code ("en", "ru", ...). The shell sets it at start-up and when the
// player changes it; until then it is "en".
const std::string& currentLanguage();
void setCurrentLanguage(std::string lang);

class Utils {
  public:
    Utils() = delete;

    // The Russian capital letters in keyboard order, and the same in lower case (UTF-8).
    static constexpr std::string_view cyr = "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
    static constexpr std::string_view cyrLower = "йцукенгшщзхъфывапролджэячсмитьбюё";

    // --- texts and keys ---

    // Every occurrence of key (ignoring case) replaced by val, searching again from the start after
    // each replacement. After a 101st replacement (more than 100, or val contains key) the result
    // is "<inf>". An empty key leaves the text unchanged.
    static std::string replaceKey(std::string_view data, std::string_view key, std::string_view val);
    // The same without the limit, for callers whose val never contains key. A val that does
    // contain it would never end; it is logged as an error and answered like replaceKey.
    static std::string replaceKeyOpt(std::string_view data, std::string_view key, std::string_view val);
    // True when flag occurs in str, ignoring case.
    static bool containsFlag(std::string_view str, std::string_view flag);
    // True when any single character of flags occurs in str, ignoring case ("pcm": p, c or m).
    static bool containsAnyFlag(std::string_view str, std::string_view flags);
    // Splits at the last occurrence of sep: a the text before it, b the text from one character after
    // its start. Without one (or with an empty sep): a = str, b empty, false.
    static bool splitStringSep(std::string_view str, std::string_view sep, std::string& a, std::string& b);
    // "1.20.3" -> 1020003 (a * 1000000 + b * 1000 + c of the first three parts). Fewer than three
    // parts or a part that is not an integer throws std::invalid_argument; a result beyond the int
    // range throws std::out_of_range.
    static int parseVersion(std::string_view ver);
    // v in decimal, "0"-padded to two characters when one long (7 -> "07", -1 -> "-1").
    static std::string int2stringXX(int v);

    // --- inline sprite tags ---

    // The rich-text tag showing the named sprite: <sprite name="name">. Quote, angle and bracket
    // characters are dropped from the name so that data text cannot close the tag early.
    static std::string createTMPSprite(std::string_view name);
    // Replaces every "[name]" by the tag of the trimmed name; a "[" without a later "]" stays.
    static std::string prepare4TmpSprite(std::string_view str);

    // --- durations ---

    // English words: "24 hours", "1 day and 1 minute", "2 hours and 5 minutes", "-5 minutes".
    static std::string smartTimeFormatEn(int minutes);
    // Russian words, in the form a span takes ("на 4 часа", "Вас не было 1 минуту"): one unit in
    // full ("4 часа", "1 день", "0 минут", "24 часа" for exactly 1440), two or three units short
    // ("2 ч 17 мин", "1 д 3 ч", "3 д 1 ч 1 мин").
    static std::string smartTimeFormatRu(int minutes);
    // smartTimeFormatRu in Russian, smartTimeFormatEn in every other language (they all show the
    // English texts).
    static std::string smartTimeFormat(int minutes);
    // Clock text of a span of seconds, computed in double precision and truncated to whole ticks
    // (3600 -> "01:00:00"; a float product would show "00:59:59").
    static std::string formatLeftTime(float seconds);
    // "00:00" for a span of zero or less; else "mm:ss", with the total hours in front when at
    // least one ("01:01:01", "100:00:00").
    static std::string formatLeftTime(TimeSpan t);
    // Fills "{duration_hours}", "{duration_days}", "{duration_minutes}" and "{duration}" (any case)
    // from minutes; str unchanged when it holds no "{duration".
    static std::string smartDurationReplaceMinutes(std::string_view str, int minutes);
    // Now, as milliseconds since 1970-01-01 00:00 UTC.
    static int64_t getUnixTimeMilliseconds();

    // --- dates in the settings store, as decimal tick counts (100 ns since 0001-01-01) ---

    static void PlayerPrefsSetDateTime(const std::string& key, int64_t ticks);
    // The stored date when key holds a readable tick count; defValue otherwise (nothing written).
    static int64_t PlayerPrefsGetDateTime(const std::string& key, int64_t defValue);
    // The stored date when readable; otherwise fn's result, which is stored under key.
    static int64_t PlayerPrefsGetDateTimeFn(const std::string& key, const std::function<int64_t()>& fn);
    // A decimal tick count of a valid date (0 to the end of year 9999); false for anything else.
    static bool parseDateTicks(std::string_view text, int64_t& ticks);

    // --- collections ---

    template <typename Seq, typename Fn>
    static void ForEach(const Seq& sequence, Fn&& action) {
        for (const auto& e : sequence) action(e);
    }

    // Index of the element with the greatest fn value, the later one on ties; -1 when empty.
    template <typename List, typename Fn>
    static int MaxIndex(const List& list, Fn&& fn) {
        using Value = std::decay_t<decltype(fn(*std::begin(list)))>;
        int best = -1;
        Value bestValue{};
        int i = 0;
        for (const auto& e : list) {
            auto v = fn(e);
            if (best < 0 || v >= bestValue) {
                best = i;
                bestValue = v;
            }
            ++i;
        }
        return best;
    }

    // Replaces array (indexed [x][y]) by a width x height one holding the overlapping part; new
    // cells are value-initialised. A negative size is logged and changes nothing.
    template <typename T>
    static void ResizeArray(std::vector<std::vector<T>>& array, int width, int height) {
        if (width < 0 || height < 0) {
            logNegativeResize(width, height);
            return;
        }
        std::vector<std::vector<T>> resized(static_cast<size_t>(width),
                                            std::vector<T>(static_cast<size_t>(height)));
        for (size_t x = 0; x < resized.size() && x < array.size(); ++x)
            for (size_t y = 0; y < resized[x].size() && y < array[x].size(); ++y)
                resized[x][y] = std::move(array[x][y]);
        array = std::move(resized);
    }

    // --- vectors ---

    static Vec2 withX(Vec2 v, float x) { return {x, v.y}; }
    static Vec2 withY(Vec2 v, float y) { return {v.x, y}; }
    static Vec3 withX(Vec3 v, float x) { return {x, v.y, v.z}; }
    static Vec3 withY(Vec3 v, float y) { return {v.x, y, v.z}; }
    static Vec3 withZ(Vec3 v, float z) { return {v.x, v.y, z}; }
    static Vec3 withZ(Vec2 v, float z) { return {v.x, v.y, z}; }
    static Vec2 withAddedToX(Vec2 v, float d) { return {v.x + d, v.y}; }
    static Vec2 withAddedToY(Vec2 v, float d) { return {v.x, v.y + d}; }
    static Vec3 withAddedToX(Vec3 v, float d) { return {v.x + d, v.y, v.z}; }
    static Vec3 withAddedToY(Vec3 v, float d) { return {v.x, v.y + d, v.z}; }
    static Vec3 withAddedToZ(Vec3 v, float d) { return {v.x, v.y, v.z + d}; }
    static Vec2 toVector2(Vec3 v) { return {v.x, v.y}; }
    static float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    // The point at distance rad, the angle measured from +y toward +x.
    static Vec3 CreateRotatedVector3(float angleRad, float rad);
    // Each component clamped as min(max, max(min, value)).
    static Point ClampPos(Point pos, Point min, Point max);

    // --- diagnostics ---

    // Marks with "->" the first occurrence of each Russian letter in str and logs the marked text
    // as an error; silent when there is none. Catches untranslated text in other languages.
    static void check4CyrillicSymbols(std::string_view key, std::string_view str);

  private:
    static void logNegativeResize(int width, int height);
};

}  // namespace vh
