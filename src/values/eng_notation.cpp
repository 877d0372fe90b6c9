#include "values/eng_notation.h"
#include "values/rate_text.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/error_reporter.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vh {
namespace {

constexpr int kTableMin = -308;
constexpr int kTableMax = 308;
using Pow10Table = std::array<double, kTableMax - kTableMin + 1>;

// Filled from the power function itself, so that table lookups give exactly its results.
const Pow10Table& pow10Table() {
    static const Pow10Table table = [] {
        Pow10Table t{};
        for (int k = kTableMin; k <= kTableMax; ++k)
            t[static_cast<size_t>(k - kTableMin)] = std::pow(10.0, k);
        return t;
    }();
    return table;
}

// A finite double needs about a hundred steps; only an infinite magnitude reaches the bound.
constexpr int kMaxNormalizeSteps = 100001;

constexpr int64_t kMaxOrder = std::numeric_limits<int>::max() - std::numeric_limits<int>::max() % 3;
constexpr int64_t kMinOrder = -kMaxOrder;

[[gnu::cold, gnu::noinline]] void reportNan(double m, int64_t o) {
    Log::errorF("normalize nan error {0} {1}", m, o);
}

[[gnu::cold, gnu::noinline]] void reportInfinity(double m, int64_t o, int64_t orderAtBound) {
    Log::errorF("normalize infinity error {0} {1}", m, o);
    Log::errorF("can't normalize too much iterations {0}  {1}", std::numeric_limits<double>::infinity(),
                orderAtBound);
    LogReporter::sendError("normalize");
}

}  // namespace

double pow10Slow(int64_t k) {
    if (k >= kTableMin && k <= kTableMax) return pow10Table()[static_cast<size_t>(k - kTableMin)];
    if (k > kTableMax) return std::numeric_limits<double>::infinity();
    return k < -400 ? 0.0 : std::pow(10.0, static_cast<double>(k));
}

void EngNotation::normalizeWide(int64_t order) {
    const double givenM = m;
    const int64_t givenO = order;
    if (m == 0.0) {
        o = 0;
        return;
    }
    if (std::isnan(m)) {
        // A NaN amount would pass every purchase check and cannot be stored; it becomes zero.
        reportNan(m, order);
        m = 0.0;
        o = 0;
        return;
    }
    // Far past the saturated orders every amount ends at the same bound: an order held at a
    // distance no double's magnitude can bridge, with its remainder by three kept, gives the same
    // result and keeps the steps below inside the integer's range.
    constexpr int64_t kOrderSlack = 999;
    if (order > kMaxOrder + kOrderSlack) order = kMaxOrder + kOrderSlack + order % 3;
    if (order < kMinOrder - kOrderSlack) order = kMinOrder - kOrderSlack + order % 3;
    const int64_t r = order % 3;
    if (r != 0) {
        static constexpr double kStep[5] = {0.01, 0.1, 1.0, 10.0, 100.0};
        m *= kStep[r + 2];
        order -= r;
    }
    const double sign = m < 0 ? -1.0 : 1.0;
    double mag = std::fabs(m);
    if (std::isinf(mag)) {
        // The bounded loop of the original would step 100,002 times and end here.
        reportInfinity(givenM, givenO, order + 3 * int64_t{kMaxNormalizeSteps + 1});
        m = sign * 123.0;
        o = 3;
        return;
    }
    while (true) {
        if (mag > 1000.0) {
            mag /= 1000.0;
            order += 3;
        } else if (mag < 1.0 && order != 0) {
            mag *= 1000.0;
            order -= 3;
        } else {
            break;
        }
    }
    if (order > kMaxOrder) order = kMaxOrder;
    if (order < kMinOrder) order = kMinOrder;
    m = sign * mag;
    o = static_cast<int>(order);
}

namespace {

// Reads a number with an optional leading sign, digits with at most one decimal point and an
// optional exponent. Nothing else is accepted: no blanks, no "nan" or "inf", no trailing sign.
bool readNumber(const std::string& text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* numStart = p;
    int digits = 0;
    int firstSignificant = std::numeric_limits<int>::min();  // position relative to the point
    int intDigits = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
            if (!point) ++intDigits;
            if (*p != '0' && firstSignificant == std::numeric_limits<int>::min())
                firstSignificant = point ? -(digits - intDigits) : intDigits;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        const char* expStart = p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (p == expStart) return false;
        if (expNegative) exponent = -exponent;
    }
    if (p != end) return false;
    double v = 0.0;
    auto res = std::from_chars(numStart, end, v, std::chars_format::general);
    if (res.ptr != end) {
        if (res.ec != std::errc::result_out_of_range) return false;
        // Out of range: too small reads as zero, too large fails.
        if (firstSignificant == std::numeric_limits<int>::min() || firstSignificant + exponent < 0)
            v = 0.0;
        else
            return false;
    } else if (res.ec == std::errc::result_out_of_range) {
        if (firstSignificant + exponent < 0)
            v = 0.0;
        else
            return false;
    }
    if (!std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

// The common text, read in place: an optional sign, then a number with a point or a comma that
// from_chars reads to the end within the double range. Whatever it refuses takes the full reading below,
// so it only has to agree with that one where it succeeds.
bool readPlain(std::string_view text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars itself would also take "inf", "nan" and a second sign.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    double v = 0.0;
    auto res = std::from_chars(p, end, v, std::chars_format::general);
    if (res.ec == std::errc{} && res.ptr != end && *res.ptr == ',') {
        // A comma as the decimal point: read a copy with points, on the stack.
        char copy[32];
        const size_t n = static_cast<size_t>(end - p);
        if (n > sizeof copy) return false;
        for (size_t i = 0; i < n; ++i) copy[i] = p[i] == ',' ? '.' : p[i];
        res = std::from_chars(copy, copy + n, v, std::chars_format::general);
        if (res.ec != std::errc{} || res.ptr != copy + n) return false;
    } else if (res.ec != std::errc{} || res.ptr != end) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

}  // namespace

EngNotation::EngNotation(std::string_view text) {
    double v = 0.0;
    if (!readPlain(text, v)) {
        std::string t(text);
        for (char& c : t)
            if (c == ',') c = '.';
        if (!readNumber(t, v)) {
            Log::error("parse failed " + t);
            v = 0.0;
        }
    }
    *this = make(v, 0);
    m = roundHalfEven(m * 1000.0) / 1000.0;
}

int EngNotation::GetHashCode() const {
    const size_t h = std::hash<double>{}(m);
    return static_cast<int>(static_cast<uint32_t>(h * 397u) ^ static_cast<uint32_t>(o));
}

double EngNotation::toDouble() const {
    if (o >= kTableMin && o <= kTableMax) return m * pow10Table()[static_cast<size_t>(o - kTableMin)];
    return m * std::pow(10.0, static_cast<double>(o));
}

float EngNotation::ToFloat() const {
    const double d = toDouble();
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

int EngNotation::ToInt() const {
    const double d = toDouble();
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);  // truncates toward zero
}

std::string EngNotation::suffixOf(int order) {
    switch (order) {
        case 3:
            return "K";
        case 6:
            return "M";
        case 9:
            return "B";
        case 12:
            return "T";
        case 15:
            return "AA";
        case 18:
            return "AB";
        case 21:
            return "AC";
        case 24:
            return "AD";
        case 27:
            return "AE";
        case 30:
            return "AF";
        default:
            return "E" + std::to_string(order);
    }
}

namespace {

// The whole hundredths of |m|, truncated.
int64_t hundredths(double m) {
    const double mag = std::fabs(m);
    double scaled = mag * 100.0;
    if (!std::isfinite(scaled)) scaled = 0.0;
    int64_t n = static_cast<int64_t>(std::fmin(scaled, 9.0e18));
    // Most hundredths have no exact double: 1.15 is stored just below itself, and truncating the
    // product alone would show 1150 as "1.14K". Count the hundredths whose double does not exceed
    // the mantissa instead, which is also what the shown text reads back as.
    if (std::isfinite(mag) && n < (int64_t{1} << 52)) {
        if (static_cast<double>(n + 1) / 100.0 <= mag)
            ++n;
        else if (n > 0 && static_cast<double>(n) / 100.0 > mag)
            --n;
    }
    return n;
}

// "-12.34" from the sign and the hundredths, then the suffix.
std::string withDecimals(bool negative, int64_t n, std::string_view suffix) {
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    std::string digits(buf, res.ptr);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    std::string out;
    out.reserve(digits.size() + 8);
    if (negative) out += '-';
    out.append(digits, 0, digits.size() - 2);
    out += platform().app().decimalSeparator;
    out.append(digits, digits.size() - 2, 2);
    out += suffix;
    return out;
}

}  // namespace

std::string EngNotation::ToString() const {
    if (o == 0) {
        char buf[48];
        const double t = std::isfinite(m) ? std::trunc(m) : 0.0;
        // |m| <= 1000 in normal form; the clamp only guards fields set by hand.
        const double c = std::fmax(-9.0e18, std::fmin(9.0e18, t));
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(c));
        return std::string(buf, res.ptr);
    }
    return withDecimals(m < 0, hundredths(m), suffixOf(o));
}

std::string rateText(const EngNotation& value) {
    if (value.o != 0) return value.ToString();
    // Rates are products of the data's single-precision multipliers: 1.06f lies just below 1.06,
    // and truncating it would show an upgrade of 6% as 1.05. A rate within float precision of a
    // hundredth counts as that hundredth.
    const int64_t n = hundredths(value.m * (1.0 + 2.0e-7));
    if (n % 100 == 0) return value.ToString();
    return withDecimals(value.m < 0, n, "");
}

}  // namespace vh
