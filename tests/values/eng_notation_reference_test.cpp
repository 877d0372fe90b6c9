// The inline arithmetic, comparison and reading of big numbers against a plain reference: the
// stepping normalisation, the power-of-ten alignment and the scan-then-read parser as they stood
// before the fast paths. Results must agree to the bit, on a million seeded operand pairs.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "values/eng_notation.h"

namespace vh {
namespace {

namespace reference {

struct Big {
    double m = 0.0;
    int o = 0;
};

double pow10(int64_t k) {
    // Built once, 617 entries; index 308 holds 10^0. Past the top the result is infinity, so
    // dividing the smaller operand by it gives zero. Just below the table std::pow still yields
    // subnormal values, which far enough down become zero.
    static const std::vector<double> table = [] {
        std::vector<double> t;
        for (int i = -308; i <= 308; ++i) t.push_back(std::pow(10.0, i));
        return t;
    }();
    if (k >= -308 && k <= 308) return table[static_cast<size_t>(k + 308)];
    if (k > 308) return std::numeric_limits<double>::infinity();
    return k < -400 ? 0.0 : std::pow(10.0, static_cast<double>(k));
}

// The stepping loop, without its error lines (the cases below never reach them).
Big make(double m, int64_t order) {
    // 2147483647 % 3 is 1, so the bound is 2147483646, the largest multiple of three that an int
    // holds.
    constexpr int64_t kMaxOrder = std::numeric_limits<int>::max() - std::numeric_limits<int>::max() % 3;
    // Returning m itself keeps the sign of a negative zero, which the bit comparison would notice.
    if (m == 0.0) return {m, 0};
    if (std::isnan(m)) return {0.0, 0};
    // The remainder has the sign of order, hence the shift by two in the index. For m = 5 and
    // order = -4, r is -1, the step is 0.1, and 0.5 with order -3 goes on to the loop, which makes
    // it 500 with order -6.
    const int64_t r = order % 3;
    if (r != 0) {
        static constexpr double kStep[5] = {0.01, 0.1, 1.0, 10.0, 100.0};
        m *= kStep[r + 2];
        order -= r;
    }
    const double sign = m < 0 ? -1.0 : 1.0;
    double mag = std::fabs(m);
    if (std::isinf(mag)) return {sign * 123.0, 3};
    // Exactly 1000 stays, and a value below one stays once its order is zero. One step of 1000 at
    // a time matters: each one rounds, so a single division by a larger power could differ in the
    // last bit.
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
    if (order < -kMaxOrder) order = -kMaxOrder;
    return {sign * mag, static_cast<int>(order)};
}

Big add(Big a, Big b) {
    // The smaller order is brought to the larger: 1.5e3 + 500 is 1.5 + 500 / 1000 = 2 with order
    // 3. The order difference is taken in 64 bits because two orders at opposite bounds are
    // further apart than an int can hold.
    const Big& h = a.o > b.o ? a : b;
    const Big& l = a.o > b.o ? b : a;
    return make(h.m + l.m / pow10(int64_t{h.o} - l.o), h.o);
}

Big subtract(Big a, Big b) {
    if (b.o < a.o) return make(a.m - b.m / pow10(int64_t{a.o} - b.o), a.o);
    // Example: 5 - 1e3 gives 5 / 1000 - 1 = -0.995 with order 3, which make turns into -995 with
    // order 0.
    return make(a.m / pow10(int64_t{b.o} - a.o) - b.m, b.o);
}

int differenceSign(Big a, Big b) {
    double d;
    if (b.o < a.o)
        d = a.m - b.m / pow10(int64_t{a.o} - b.o);
    else
        d = a.m / pow10(int64_t{b.o} - a.o) - b.m;
    return (d > 0) - (d < 0);
}

// Commas to points, a full grammar scan, then one read; nullopt-like false on failure.
bool parse(std::string_view text, double& out) {
    std::string t(text);
    for (char& c : t)
        if (c == ',') c = '.';
    const char* p = t.data();
    const char* end = p + t.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The sign is left out of the read, because from_chars takes no leading plus; it is put back
    // at the end, so "-0" gives negative zero.
    const char* numStart = p;
    int digits = 0;
    // Place of the first non-zero digit: positive before the point, negative after it, the minimum
    // if all digits are zero. Added to the exponent, its sign tells too small from too large: 1 -
    // 400 < 0 for "1e-400", 1 + 400 > 0 for "1e400".
    int firstSignificant = std::numeric_limits<int>::min();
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
        // All digits are read, but the value stops growing once it reaches 100000, so a long
        // exponent cannot overflow.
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
        // Too small counts as a good read of zero, too large as a failure. v is set by hand
        // because from_chars leaves it alone on an error.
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

Big fromText(std::string_view text) {
    double v = 0.0;
    if (!parse(text, v)) v = 0.0;
    Big e = make(v, 0);
    // Rounded to thousandths after normalising: 1234567 becomes 1.234567 with order 6, then 1.235.
    // A tie goes to the even digit, so 0.0625 becomes 0.062. The result is not normalised again.
    e.m = roundHalfEven(e.m * 1000.0) / 1000.0;
    return e;
}

}  // namespace reference

// Comparing bits tells 0.0 from -0.0, which == on doubles would call equal.
uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

::testing::AssertionResult sameBits(const EngNotation& got, const reference::Big& want) {
    if (bitsOf(got.m) == bitsOf(want.m) && got.o == want.o) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hexfloat << got.m << "e" << got.o << " instead of " << want.m << "e" << want.o;
}

reference::Big ref(const EngNotation& e) {
    return {e.m, e.o};
}

// Operands as the game meets them, plus the corners: zeros of both signs, values below one, the
// ends of the normal range, orders near each other and far apart, and orders near the int bounds.
class Operands {
  public:
    explicit Operands(uint64_t seed) : rng_(seed) {}

    EngNotation next() {
        // Four special kinds take one draw in twenty each; the other sixteen are ordinary
        // mantissas with orders from -24 to 24.
        const int kind = pick(0, 19);
        if (kind == 0) return EngNotation::fromFields(pick(0, 1) ? 0.0 : -0.0, 0);
        if (kind == 1) return EngNotation::fromFields(signed_(uniform(0.0, 1.0)), 0);
        if (kind == 2) {
            static const double edges[] = {1.0,
                                           1000.0,
                                           std::nextafter(1000.0, 0.0),
                                           std::nextafter(1.0, 2.0),
                                           999.9999999999999,
                                           1.0000000000000002};
            return EngNotation::fromFields(signed_(edges[pick(0, 5)]), order());
        }
        if (kind == 3) {
            // Far orders, up to the saturated bounds.
            const int far = pick(0, 2) == 0 ? 3 * pick(-715827882, 715827882) : 3 * pick(-200, 200);
            return EngNotation::fromFields(signed_(uniform(1.0, 1000.0)), far);
        }
        return EngNotation::fromFields(signed_(uniform(1.0, 1000.0)), order());
    }
    // A mantissa of any magnitude and an order off the multiples of three, for make itself.
    std::pair<double, int64_t> raw() {
        // 2^1000 is about 1e301, so the loop in make may take some hundred steps.
        const double m = signed_(std::ldexp(uniform(0.5, 1.0), pick(-1000, 1000)));
        const int kind = pick(0, 9);
        // Up to three times the int range, which is why the value is widened before the
        // multiplication.
        const int64_t o = kind == 0   ? int64_t{pick(-2147483647, 2147483647)} * pick(1, 3)
                          : kind == 1 ? 0
                                      : pick(-40, 40);
        return {kind == 2 ? 0.0 : m, o};
    }
    double factor() { return signed_(std::ldexp(uniform(0.5, 1.0), pick(-30, 30))); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  private:
    int order() { return 3 * pick(-8, 8); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    double signed_(double v) { return pick(0, 1) ? -v : v; }
    std::mt19937_64 rng_;
};

TEST(EngNotationReference, ArithmeticAndComparisonAgreeToTheBit) {
    ScopedPlatform platform;
    Operands gen(20240611);
    constexpr int kPairs = 1000000;
    int failures = 0;
    // Counts every mismatch but prints only the first ten, or a broken operator would bury the
    // output under a million pairs.
    auto check = [&](const char* op, const EngNotation& a, const EngNotation& b, const EngNotation& got,
                     const reference::Big& want) {
        const auto same = sameBits(got, want);
        if (!same && ++failures <= 10)
            ADD_FAILURE() << op << " of " << std::hexfloat << a.m << "e" << a.o << " and " << b.m << "e"
                          << b.o << ": " << same.message();
    };
    for (int i = 0; i < kPairs; ++i) {
        // Normalised operands, as every amount in the game is.
        const EngNotation a = EngNotation::make(gen.next().m, gen.next().o);
        const EngNotation x = gen.next();
        const EngNotation y = gen.next();
        const EngNotation p = EngNotation::make(x.m, x.o);
        const EngNotation q = EngNotation::make(y.m, y.o);
        check("make", x, x, p, reference::make(x.m, x.o));
        check("add", p, q, p + q, reference::add(ref(p), ref(q)));
        check("subtract", p, q, p - q, reference::subtract(ref(p), ref(q)));
        check("multiply", p, q, p * q, reference::make(p.m * q.m, int64_t{p.o} + q.o));
        // A zero divisor gives an infinite or NaN quotient, which the tested operator answers with
        // error lines; such pairs are left out here.
        if (q.m != 0.0) check("divide", p, q, p / q, reference::make(p.m / q.m, int64_t{p.o} - q.o));
        const double f = gen.factor();
        check("scale", p, q, p * f, reference::make(p.m * f, p.o));
        check("add to self", a, p, a + p, reference::add(ref(a), ref(p)));

        // One sign has to explain all four operators. == is left out because it tells apart 1000
        // with order 0 and 1 with order 3, whose difference is zero.
        const int want = reference::differenceSign(ref(p), ref(q));
        const bool agrees = (p < q) == (want < 0) && (p > q) == (want > 0) && (p <= q) == (want <= 0) &&
                            (p >= q) == (want >= 0);
        if (!agrees && ++failures <= 10)
            ADD_FAILURE() << "compare " << std::hexfloat << p.m << "e" << p.o << " with " << q.m << "e"
                          << q.o;

        const auto [m, o] = gen.raw();
        check("make raw", EngNotation::fromFields(m, 0), EngNotation::zero, EngNotation::make(m, o),
              reference::make(m, o));
        if (o >= std::numeric_limits<int>::min() && o <= std::numeric_limits<int>::max())
            check("normalise", EngNotation::fromFields(m, static_cast<int>(o)), EngNotation::zero,
                  EngNotation(m, static_cast<int>(o)), reference::make(m, o));
    }
    EXPECT_EQ(failures, 0);
}

TEST(EngNotationReference, ReadingAgreesToTheBit) {
    ScopedPlatform platform;
    LogCapture log;
    Operands gen(77);
    // Written amounts, then texts built from the characters a number is made of and a few others.
    std::vector<std::string> texts = {"1e-400", "1e400", "1e-310", "4.9e-324", "1.7976931348623157e308",
                                      "0,0001", "-0",    "+.5e-3", "00012,50", "1.e5"};
    char buf[64];
    for (int i = 0; i < 20000; ++i) {
        const double v = std::ldexp(gen.factor(), gen.pick(-60, 60));
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        std::string t(buf, res.ptr);
        if (gen.pick(0, 3) == 0) {
            for (char& c : t)
                if (c == '.') c = ',';
        }
        texts.push_back(t);
    }
    static const char alphabet[] = "0123456789.,eE+- x";
    for (int i = 0; i < 100000; ++i) {
        std::string t;
        const int length = gen.pick(0, 8);
        // sizeof counts the terminating null, so the last usable index is two less. A length of
        // zero gives the empty text.
        for (int k = 0; k < length; ++k) t += alphabet[gen.pick(0, static_cast<int>(sizeof alphabet) - 2)];
        texts.push_back(t);
    }
    int failures = 0;
    for (const std::string& t : texts) {
        const auto same = sameBits(EngNotation(std::string_view(t)), reference::fromText(t));
        if (!same && ++failures <= 10) ADD_FAILURE() << '"' << t << "\": " << same.message();
        // Unreadable texts log an error each; clearing keeps the capture from growing with the
        // number of texts.
        if (log.lines().size() > 1000) log.clear();
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace vh
