#pragma once
// The big-number type of every amount of money, science and energy: a double mantissa `m` and an
// order `o` (a power of ten that is a multiple of three). Normal form: a zero mantissa has order 0;
// otherwise 1 <= |m| <= 1000 when o != 0 and |m| <= 1000 when o == 0 (values below 1 keep order 0).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vh {

// 10^0 ... 10^22 are exact doubles, so the literals equal the power function's results.
inline constexpr double kPow10Exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^k as the double-precision power function gives it, from a table within the double range.
double pow10Slow(int64_t k);
inline double pow10(int64_t k) {
    if (k >= 0 && k <= 22) return kPow10Exact[k];
    return pow10Slow(k);
}

struct EngNotation {
    double m = 0.0;
    int o = 0;

    static const EngNotation zero;
    static const EngNotation one;
    static const EngNotation minusOne;
    static constexpr double Eps = 9.99999943962493e-11;

    constexpr EngNotation() = default;
    EngNotation(double mantissa, int order) : EngNotation(make(mantissa, order)) {}
    // Reads "1,5", "2.5e3", "-7": a comma is a decimal point. A text that does not read as a finite
    // number logs "parse failed <text>" and gives zero. The mantissa is rounded to three decimals.
    explicit EngNotation(std::string_view text);

    // The fields as given, without normalising (for code that fills the fields itself).
    static constexpr EngNotation fromFields(double mantissa, int order) {
        EngNotation e;
        e.m = mantissa;
        e.o = order;
        return e;
    }

    void Normalize();

    // Arithmetic; every result is normalised.
    friend EngNotation operator+(const EngNotation& a, const EngNotation& b);
    friend EngNotation operator-(const EngNotation& a, const EngNotation& b);
    friend EngNotation operator*(const EngNotation& a, const EngNotation& b) {
        return make(a.m * b.m, int64_t{a.o} + b.o);
    }
    friend EngNotation operator/(const EngNotation& a, const EngNotation& b) {
        return make(a.m / b.m, int64_t{a.o} - b.o);
    }
    friend EngNotation operator*(const EngNotation& a, double d) { return make(a.m * d, a.o); }
    friend EngNotation operator*(const EngNotation& a, int i) { return make(a.m * i, a.o); }
    friend EngNotation operator*(int i, const EngNotation& a) { return make(a.m * i, a.o); }
    friend EngNotation operator/(const EngNotation& a, int i) { return make(a.m / i, a.o); }
    friend EngNotation operator/(const EngNotation& a, float f) {
        return make(a.m / static_cast<double>(f), a.o);
    }
    friend EngNotation operator/(const EngNotation& a, double d) { return make(a.m / d, a.o); }
    EngNotation operator-() const { return make(-m, o); }
    EngNotation getInverted() const { return -*this; }

    EngNotation& operator+=(const EngNotation& b) { return *this = *this + b; }
    EngNotation& operator-=(const EngNotation& b) { return *this = *this - b; }
    EngNotation& operator*=(const EngNotation& b) { return *this = *this * b; }
    EngNotation& operator*=(double d) { return *this = *this * d; }

    // Ordering by the sign of the difference. A NaN difference is neither below nor above zero.
    friend bool operator>(const EngNotation& a, const EngNotation& b) { return differenceSign(a, b) > 0; }
    friend bool operator<(const EngNotation& a, const EngNotation& b) { return differenceSign(a, b) < 0; }
    friend bool operator>=(const EngNotation& a, const EngNotation& b) { return !(differenceSign(a, b) < 0); }
    friend bool operator<=(const EngNotation& a, const EngNotation& b) { return !(differenceSign(a, b) > 0); }
    friend bool operator>(const EngNotation& a, double x) { return a > EngNotation(x, 0); }
    friend bool operator<(const EngNotation& a, double x) { return a < EngNotation(x, 0); }
    friend bool operator>=(const EngNotation& a, double x) { return a >= EngNotation(x, 0); }
    friend bool operator<=(const EngNotation& a, double x) { return a <= EngNotation(x, 0); }

    // Equal orders and mantissas within Eps. Not an equivalence: use ExactEqual for keys.
    friend bool operator==(const EngNotation& a, const EngNotation& b) {
        const double d = a.m - b.m;
        return a.o == b.o && -Eps < d && d < Eps;
    }
    friend bool operator!=(const EngNotation& a, const EngNotation& b) { return !(a == b); }

    // Exact equality of both fields (two NaN mantissas count as equal), consistent with the hash.
    bool Equals(const EngNotation& other) const {
        return o == other.o && (m == other.m || (std::isnan(m) && std::isnan(other.m)));
    }
    int GetHashCode() const;
    struct ExactEqual {
        bool operator()(const EngNotation& a, const EngNotation& b) const { return a.Equals(b); }
    };

    bool isZero() const { return std::fabs(m) < 1e-7; }
    bool isNotZero() const { return !isZero(); }

    // r when r is below this, otherwise this (this on a tie).
    EngNotation min(const EngNotation& r) const { return differenceSign(r, *this) < 0 ? r : *this; }
    // r when r is not below this, otherwise this (r on a tie).
    EngNotation max(const EngNotation& r) const { return differenceSign(r, *this) < 0 ? *this : r; }
    static EngNotation Min(const EngNotation& a, const EngNotation& b) {
        return differenceSign(a, b) < 0 ? a : b;
    }
    static EngNotation Max(const EngNotation& a, const EngNotation& b) {
        return differenceSign(a, b) < 0 ? b : a;
    }

    double toDouble() const;
    float ToFloat() const;
    // Truncated toward zero; saturates at the ends of the int range; NaN gives 0.
    int ToInt() const;

    // "1.50K", "-2.50K", "999", "1.00E33": two truncated decimals with the device's decimal
    // separator, then the order's suffix. The format argument is accepted and ignored.
    std::string ToString() const;
    std::string ToStringF(std::string_view /*fmt*/) const { return ToString(); }
    std::string ToStringF2() const { return ToString(); }
    // The suffix of the order alone.
    std::string ConvertO() const { return suffixOf(o); }
    static std::string suffixOf(int order);

    // Builds from a mantissa and a wide order, normalising; orders beyond the int range saturate.
    static EngNotation make(double mantissa, int64_t order);

  private:
    // hi + lo / 10^gap (or hi - lo / 10^gap) for gap >= 0, rounded as written; a gap of 0 divides
    // by one, exactly. Past 24 orders the scaled part of a normal pair is below half an ulp of the
    // other and cannot change the result.
    template <bool Minus>
    static double alignedSum(double hi, double lo, int64_t gap) {
        if (gap <= 22) [[likely]] {
            const double t = lo / kPow10Exact[gap];
            return Minus ? hi - t : hi + t;
        }
        if (gap > 24 && std::fabs(hi) >= 1.0 && std::fabs(lo) <= 1000.0) return hi;
        return Minus ? hi - lo / pow10(gap) : hi + lo / pow10(gap);
    }
    static EngNotation makeRare(double mantissa, int64_t order);
    static int signOf(double d) { return (d > 0) - (d < 0); }
    // Sign (-1, 0, +1) of the mantissa of a - b; 0 for a NaN difference. For normalised operands
    // this is the sign of the normalised difference, without the normalisation.
    static int differenceSign(const EngNotation& a, const EngNotation& b);
    void normalizeWide(int64_t order);
};

inline constexpr EngNotation EngNotation::zero = EngNotation::fromFields(0.0, 0);
inline constexpr EngNotation EngNotation::one = EngNotation::fromFields(1.0, 0);
inline constexpr EngNotation EngNotation::minusOne = EngNotation::fromFields(-1.0, 0);

struct EngNotationExt {
    static EngNotation toEngNotation(int v) { return EngNotation(static_cast<double>(v), 0); }
    static EngNotation toEngNotation(float v) { return EngNotation(static_cast<double>(v), 0); }
};

// ---- inline fast paths -------------------------------------------------------------------------

inline EngNotation operator+(const EngNotation& a, const EngNotation& b) {
    const EngNotation& h = a.o > b.o ? a : b;
    const EngNotation& l = a.o > b.o ? b : a;
    return EngNotation::make(EngNotation::alignedSum<false>(h.m, l.m, int64_t{h.o} - l.o), h.o);
}

inline EngNotation operator-(const EngNotation& a, const EngNotation& b) {
    if (b.o < a.o) return EngNotation::make(EngNotation::alignedSum<true>(a.m, b.m, int64_t{a.o} - b.o), a.o);
    const int64_t gap = int64_t{b.o} - a.o;
    // a / 10^gap - b, the same rounding as -(b - a / 10^gap) but keeping the sign of a zero.
    if (gap <= 22) [[likely]]
        return EngNotation::make(a.m / kPow10Exact[gap] - b.m, b.o);
    if (gap > 24 && std::fabs(b.m) >= 1.0 && std::fabs(a.m) <= 1000.0) return EngNotation::make(-b.m, b.o);
    return EngNotation::make(a.m / pow10(gap) - b.m, b.o);
}

inline int EngNotation::differenceSign(const EngNotation& a, const EngNotation& b) {
    // Orders first: the mantissa of the lower order is scaled down, without a branch on which one
    // it is. With a the lower (or equal) one, b - a / 10^gap is the negated difference.
    const int64_t gap = int64_t{a.o} - b.o;
    const bool aHigh = gap > 0;
    const int64_t spread = aHigh ? gap : -gap;
    const double ms[2] = {a.m, b.m};
    const double hi = ms[!aHigh];
    const double lo = ms[aHigh];
    if (spread <= 22) [[likely]] {
        const int s = signOf(hi - lo / kPow10Exact[spread]);
        return aHigh ? s : -s;
    }
    // Four orders apart, a normal pair's lower part is at most a tenth: the higher mantissa decides.
    if (std::fabs(hi) >= 1.0 && std::fabs(lo) <= 1000.0) return aHigh ? signOf(hi) : -signOf(hi);
    const int s = signOf(hi - lo / pow10(spread));
    return aHigh ? s : -s;
}

inline void EngNotation::Normalize() {
    *this = make(m, o);
}

inline EngNotation EngNotation::make(double mantissa, int64_t order) {
    // Inline: a value that is normal as given or after one thousandfold step down, on an order
    // that is a multiple of three far from the int bounds. NaN and infinity fail a comparison
    // here and take the general path.
    constexpr int64_t kInlineOrders = int64_t{1} << 30;
    EngNotation e;
    e.m = mantissa;
    const double mag = std::fabs(mantissa);
    if (mag <= 1000.0) {
        if (order == 0) return e;
        if (mag >= 1.0 && order % 3 == 0 && order > -kInlineOrders && order < kInlineOrders) {
            e.o = static_cast<int>(order);
            return e;
        }
    } else if (mag <= 1.0e6 && order % 3 == 0 && order > -kInlineOrders && order < kInlineOrders) {
        // At most a million: one step brings it to at most a thousand.
        e.m = mantissa / 1000.0;
        e.o = static_cast<int>(order + 3);
        return e;
    }
    return makeRare(mantissa, order);
}

inline EngNotation EngNotation::makeRare(double mantissa, int64_t order) {
    EngNotation e;
    e.m = mantissa;
    if (mantissa == 0.0) return e;
    // One thousandfold step up, as after a subtraction that cancels the leading digits.
    if (order % 3 == 0 && order > 0 && order < (int64_t{1} << 30) && std::fabs(mantissa) < 1.0) {
        const double up = mantissa * 1000.0;
        if (std::fabs(up) >= 1.0 || order == 3) {
            e.m = up;
            e.o = static_cast<int>(order - 3);
            return e;
        }
    }
    e.normalizeWide(order);
    return e;
}

}  // namespace vh

template <>
struct std::hash<vh::EngNotation> {
    size_t operator()(const vh::EngNotation& e) const noexcept {
        return static_cast<size_t>(e.GetHashCode());
    }
};
