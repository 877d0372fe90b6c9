/*
 * Pins down how big numbers, kept as a mantissa and a decimal order, are normalised, printed, read
 * from text, computed, compared and converted. Tables of inputs go through the constructor or an
 * operator, and both fields matter: 1000 with order 0 and 1 with order 3 have the same value and
 * still count as different. Fields that the constructor would change are set with fromFields. The
 * fixture holds a scoped platform, through which tests reach the device separator and the recorded
 * error reports.
 */
#include "values/eng_notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "platform/log.h"
#include "platform/platform.h"
#include "values/rate_text.h"

namespace vh {
namespace {

class EngNotationTest : public ::testing::Test {
  protected:
    ScopedPlatform platform_;
    RecordingErrorReporter& reporter() { return dynamic_cast<RecordingErrorReporter&>(platform().errors()); }
    size_t reports(const std::string& text) {
        return static_cast<size_t>(std::count(reporter().sent().begin(), reporter().sent().end(), text));
    }
};

struct FormCase {
    double m;
    int o;
    double wantM;
    int wantO;
    const char* text;
};

TEST_F(EngNotationTest, NormalFormAndDisplay) {
    // An order off the multiples of three is moved toward zero first: 5 with order 4 becomes 50
    // with order 3. Exactly 1000 is not stepped up, so 1e6 shows as 1000.00K. Digits are cut, not
    // rounded (1.149 gives 1.14K), and with order 0 only the whole part is shown, so -0.5 reads 0
    // with no sign.
    const FormCase cases[] = {
        {1500, 0, 1.5, 3, "1.50K"},
        {-2500, 0, -2.5, 3, "-2.50K"},
        {1234567, 0, 1.234567, 6, "1.23M"},
        {5, 4, 50, 3, "50.00K"},
        {5, -4, 500, -6, "500.00E-6"},
        {0.25, 0, 0.25, 0, "0"},
        {0, 9, 0, 0, "0"},
        {1000, 0, 1000, 0, "1000"},
        {1e6, 0, 1000, 3, "1000.00K"},
        {1e9, 0, 1000, 6, "1000.00M"},
        {1, 33, 1, 33, "1.00E33"},
        {999.999, 3, 999.999, 3, "999.99K"},
        {999.9, 0, 999.9, 0, "999"},
        {-0.5, 0, -0.5, 0, "0"},
        {-12.7, 0, -12.7, 0, "-12"},
        {0.01, 3, 10, 0, "10"},
        {1.05, 15, 1.05, 15, "1.05AA"},
        {3, 30, 3, 30, "3.00AF"},
        {-0.0123, 6, -12.3, 3, "-12.30K"},
        {7, 2, 700, 0, "700"},
        // Hundredths without an exact double: the product with 100 lands just below them.
        {1150, 0, 1.15, 3, "1.15K"},
        {-4350, 0, -4.35, 3, "-4.35K"},
        {2.3, 6, 2.3, 6, "2.30M"},
        {1.149, 3, 1.149, 3, "1.14K"},
    };
    for (const auto& c : cases) {
        const EngNotation e(c.m, c.o);
        EXPECT_DOUBLE_EQ(e.m, c.wantM) << c.m << "e" << c.o;
        EXPECT_EQ(e.o, c.wantO) << c.m << "e" << c.o;
        EXPECT_EQ(e.ToString(), c.text) << c.m << "e" << c.o;
        EXPECT_EQ(e.ToStringF("F2"), c.text);
    }
}

// A rate below a thousand keeps the decimals the whole number would drop; whole rates and rates
// with a suffix read as every other figure.
TEST_F(EngNotationTest, RatesKeepTheirDecimalsBelowAThousand) {
    struct Case {
        EngNotation value;
        const char* text;
    };
    // Cut to hundredths here too, so 999.999 gives 999.99. The last two rows set the limit: 1.06f
    // is a little under 1.06, and a bare cut would show 1.05.
    const Case cases[] = {
        {EngNotation(1.26, 0), "1.26"},
        {EngNotation(3.66, 0), "3.66"},
        {EngNotation(1.15, 0), "1.15"},
        {EngNotation(0.004, 0), "0"},
        {EngNotation(3, 0), "3"},
        {EngNotation(999.999, 0), "999.99"},
        {EngNotation(-0.5, 0), "-0.50"},
        {EngNotation(-12.7, 0), "-12.70"},
        {EngNotation(1500, 0), "1.50K"},
        {EngNotation(1, 33), "1.00E33"},
        {EngNotation::zero, "0"},
        // Products of single-precision multipliers, just below the hundredth they stand for.
        {EngNotation(1.0 * 1.06f, 0), "1.06"},
        {EngNotation(3.0 * 1.15f, 0), "3.45"},
    };
    for (const Case& c : cases) EXPECT_EQ(rateText(c.value), c.text) << c.value.m << "e" << c.value.o;
    platform().app().decimalSeparator = ",";
    EXPECT_EQ(rateText(EngNotation(1.26, 0)), "1,26");
}

TEST_F(EngNotationTest, DisplayUsesTheDeviceSeparator) {
    platform().app().decimalSeparator = ",";
    EXPECT_EQ(EngNotation(1500, 0).ToString(), "1,50K");
    EXPECT_EQ(EngNotation(-2.5, 9).ToString(), "-2,50B");
    // Parsing still reads the comma as a decimal point.
    EXPECT_DOUBLE_EQ(EngNotation("1,5").m, 1.5);
}

TEST_F(EngNotationTest, Suffixes) {
    // Letters cover orders 3 to 30 in this table; 0, 33 and -6 fall back to E and the number.
    const std::pair<int, const char*> cases[] = {{0, "E0"},  {3, "K"},    {6, "M"},   {9, "B"},   {12, "T"},
                                                 {15, "AA"}, {18, "AB"},  {21, "AC"}, {24, "AD"}, {27, "AE"},
                                                 {30, "AF"}, {33, "E33"}, {-6, "E-6"}};
    for (auto [o, s] : cases) EXPECT_EQ(EngNotation::suffixOf(o), s);
}

struct ParseCase {
    const char* text;
    double wantM;
    int wantO;
    bool fails;
};

TEST_F(EngNotationTest, Parsing) {
    // clang-format off
    const ParseCase cases[] = {
        {"1,5", 1.5, 0, false},        {"2.5e3", 2.5, 3, false},    {"2.5E+3", 2.5, 3, false},
        {"+5", 5, 0, false},           {".5", 0.5, 0, false},       {"5.", 5, 0, false},
        {"-7", -7, 0, false},          {"0.0625", 0.062, 0, false}, {"0.1875", 0.188, 0, false},
        {"0.0004", 0, 0, false},       {"1062.5", 1.062, 3, false}, {"1234567", 1.235, 6, false},
        {"1e-400", 0, 0, false},       {"1e300", 1000, 297, false},    {"150e-3", 0.15, 0, false},
        {"1,234.5", 0, 0, true},       {"", 0, 0, true},            {" 5", 0, 0, true},
        {"5 ", 0, 0, true},            {"5-", 0, 0, true},          {"(5)", 0, 0, true},
        {"nan", 0, 0, true},           {"NaN", 0, 0, true},         {"inf", 0, 0, true},
        {"-Infinity", 0, 0, true},     {"infinity", 0, 0, true},    {"1e400", 0, 0, true},
        {"1e", 0, 0, true},            {".", 0, 0, true},           {"0x10", 0, 0, true},
        {"--5", 0, 0, true},           {"1.2.3", 0, 0, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        LogCapture log;
        const EngNotation e{std::string_view(c.text)};
        EXPECT_DOUBLE_EQ(e.m, c.wantM) << c.text;
        EXPECT_EQ(e.o, c.wantO) << c.text;
        if (c.fails) {
            // The error line quotes the text after its commas were turned into points: "1,234.5"
            // is logged as "1.234.5".
            std::string shown(c.text);
            std::replace(shown.begin(), shown.end(), ',', '.');
            EXPECT_EQ(log.errors(), std::vector<std::string>{"parse failed " + shown}) << c.text;
        } else {
            EXPECT_TRUE(log.errors().empty()) << c.text;
        }
    }
}

TEST_F(EngNotationTest, ArithmeticTable) {
    struct Case {
        EngNotation got;
        EngNotation want;
    };
    const EngNotation k(1.5, 3);
    const Case cases[] = {
        {k + EngNotation(500, 0), EngNotation(2, 3)},
        {EngNotation(999, 0) + EngNotation(2, 0), EngNotation(1.001, 3)},
        {k - EngNotation(2, 3), EngNotation(-500, 0)},
        {EngNotation(5, 0) - EngNotation(1, 3), EngNotation(-995, 0)},
        {k * EngNotation(2, 3), EngNotation(3, 6)},
        {k / EngNotation(3, 0), EngNotation(500, 0)},
        {EngNotation(1, 0) / EngNotation(4, 3), EngNotation(250, -6)},
        {k * 2, EngNotation(3, 3)},
        {2 * k, EngNotation(3, 3)},
        {k * 0.5, EngNotation(750, 0)},
        {k / 3, EngNotation(500, 0)},
        {k / 2.0f, EngNotation(750, 0)},
        {-k, EngNotation(-1.5, 3)},
        {k.getInverted(), EngNotation(-1.5, 3)},
        {EngNotationExt::toEngNotation(1500), k},
        {EngNotationExt::toEngNotation(1500.0f), k},
    };
    for (const auto& c : cases) {
        // Either exact equality or the tolerant == will do, since a step such as -0.995 * 1000 may
        // miss -995 by a last bit.
        EXPECT_TRUE(c.got.Equals(c.want) || c.got == c.want)
            << c.got.m << "e" << c.got.o << " vs " << c.want.m;
    }
}

TEST_F(EngNotationTest, FarApartOrdersKeepTheLargerValue) {
    // Aligned to order 30, one is 1e-30, far below the last digit of a double near 1, so the sum
    // is exactly big.
    const EngNotation big(1, 30);
    const EngNotation sum = big + EngNotation::one;
    EXPECT_TRUE(sum.Equals(big));
    // Orders 403 apart are past the largest power of ten in a double; the smaller operand must
    // drop out as zero without turning the result into infinity or NaN.
    const EngNotation huge(2, 400);
    const EngNotation tiny(3, -3);
    EXPECT_TRUE((huge + tiny).Equals(huge));
    EXPECT_TRUE((tiny + huge).Equals(huge));
    EXPECT_TRUE((huge - tiny).Equals(huge));
    EXPECT_TRUE((tiny - huge).Equals(-huge));
    EXPECT_TRUE(huge > tiny);
}

TEST_F(EngNotationTest, DivisionByZeroGives123KWithTwoErrorsAndOneReport) {
    for (double sign : {1.0, -1.0}) {
        reporter().clear();
        LogCapture log;
        const EngNotation r = EngNotation(sign * 7, 3) / EngNotation::zero;
        // An infinite quotient is replaced by 123 with order 3 and keeps its sign. The second
        // error line prints Infinity without the sign in both rounds.
        EXPECT_EQ(r.m, sign * 123);
        EXPECT_EQ(r.o, 3);
        EXPECT_EQ(r.ToString(), sign > 0 ? "123.00K" : "-123.00K");
        const auto errors = log.errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0],
                  sign > 0 ? "normalize infinity error Infinity 3" : "normalize infinity error -Infinity 3");
        EXPECT_EQ(errors[1], "can't normalize too much iterations Infinity  300009");
        EXPECT_EQ(reports("normalize"), 1u);
    }
}

TEST_F(EngNotationTest, ZeroByZeroIsZeroNotNan) {
    LogCapture log;
    // 0 / 0 is NaN, which takes a different way out from infinity: the result is zero, with one
    // error line instead of two.
    const EngNotation r = EngNotation::zero / EngNotation::zero;
    EXPECT_EQ(r.m, 0.0);
    EXPECT_EQ(r.o, 0);
    EXPECT_EQ(r.ToString(), "0");
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    // A zero amount compares as zero: a purchase check against it behaves.
    EXPECT_FALSE(r >= EngNotation(5, 0));
}

TEST_F(EngNotationTest, NanFieldsSetByHandAreNormalisedAway) {
    // fromFields stores the fields unchecked, so the NaN gets in; Normalize must clear the order 6
    // along with it.
    EngNotation e = EngNotation::fromFields(std::numeric_limits<double>::quiet_NaN(), 6);
    LogCapture log;
    e.Normalize();
    EXPECT_EQ(e.m, 0.0);
    EXPECT_EQ(e.o, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST_F(EngNotationTest, Comparison) {
    // Ordering goes by value, which is the same here, so neither is larger; == tells the two forms
    // apart. Hence >= holds while == does not.
    const EngNotation thousand(1000, 0), oneK(1, 3);
    EXPECT_FALSE(thousand == oneK);
    EXPECT_TRUE(thousand != oneK);
    EXPECT_FALSE(thousand > oneK);
    EXPECT_FALSE(thousand < oneK);
    EXPECT_TRUE(thousand >= oneK);
    EXPECT_TRUE(thousand <= oneK);

    EXPECT_TRUE(EngNotation(1.5, 3) > EngNotation(999, 0));
    EXPECT_TRUE(EngNotation(-1.5, 3) < EngNotation(-999, 0));
    EXPECT_TRUE(EngNotation(2, 6) > 1999999.0);
    EXPECT_TRUE(EngNotation(2, 6) <= 2000000.0);
    // == allows a small gap between mantissas, 5e-11 here; Equals allows none.
    EXPECT_TRUE(EngNotation(5, 0) == EngNotation(5 + 5e-11, 0));
    EXPECT_FALSE(EngNotation(5, 0).Equals(EngNotation(5 + 5e-11, 0)));

    // A NaN mantissa set by hand: >= and <= hold, > and < do not.
    const EngNotation nan = EngNotation::fromFields(std::numeric_limits<double>::quiet_NaN(), 0);
    // This fits >= being the opposite of < and <= the opposite of >: a NaN makes both strict tests
    // false.
    EXPECT_TRUE(nan >= EngNotation::one);
    EXPECT_TRUE(nan <= EngNotation::one);
    EXPECT_FALSE(nan > EngNotation::one);
    EXPECT_FALSE(nan < EngNotation::one);
    EXPECT_TRUE(nan.Equals(nan));
}

TEST_F(EngNotationTest, MinMaxOnTiesAndOrder) {
    // Equal values that are distinguishable: which object comes back shows on a tie.
    const EngNotation a = EngNotation::fromFields(1000, 0);
    const EngNotation b = EngNotation::fromFields(1, 3);
    EXPECT_TRUE(a.min(b).Equals(a));  // this on a tie
    EXPECT_TRUE(a.max(b).Equals(b));  // r on a tie
    // The static versions break a tie the other way from the members: Min returns the second
    // argument, Max the first.
    EXPECT_TRUE(EngNotation::Min(a, b).Equals(b));
    EXPECT_TRUE(EngNotation::Max(a, b).Equals(a));
    const EngNotation lo(3, 0), hi(4, 3);
    EXPECT_TRUE(lo.min(hi).Equals(lo));
    EXPECT_TRUE(hi.min(lo).Equals(lo));
    EXPECT_TRUE(lo.max(hi).Equals(hi));
    EXPECT_TRUE(EngNotation::Max(hi, lo).Equals(hi));
}

TEST_F(EngNotationTest, Conversions) {
    // Values out of range stop at the int limits, fractions are cut toward zero and NaN gives 0.
    // The lowest int is written as a subtraction because 2147483648 does not fit an int.
    const std::pair<EngNotation, int> ints[] = {
        {EngNotation(3, 9), 2147483647},
        {EngNotation(-3, 9), -2147483647 - 1},
        {EngNotation(2.9, 0), 2},
        {EngNotation(-2.9, 0), -2},
        {EngNotation(1, 300), 2147483647},
        {EngNotation::fromFields(std::numeric_limits<double>::quiet_NaN(), 0), 0},
        {EngNotation(1.5, 3), 1500},
    };
    for (const auto& [e, want] : ints) EXPECT_EQ(e.ToInt(), want) << e.m << "e" << e.o;
    EXPECT_DOUBLE_EQ(EngNotation(2.5, 6).toDouble(), 2.5e6);
    EXPECT_DOUBLE_EQ(EngNotation(500, -6).toDouble(), 5e-4);
    EXPECT_EQ(EngNotation(1, 300).toDouble(), 1e300);
    // 1e309 is past the largest double and 1e39 past the largest float, about 3.4e38; these
    // conversions go to infinity where ToInt stops at its limit.
    EXPECT_TRUE(std::isinf(EngNotation(1, 309).toDouble()));
    EXPECT_TRUE(std::isinf(EngNotation(1, 39).ToFloat()));
    EXPECT_FLOAT_EQ(EngNotation(1.5, 3).ToFloat(), 1500.0f);
}

TEST_F(EngNotationTest, PowersOfTenMatchThePowerFunction) {
    // Compared exactly: a power one bit off could change the last bit of a sum that is aligned
    // with it.
    for (int k = -308; k <= 308; ++k) EXPECT_EQ(pow10(k), std::pow(10.0, k)) << k;
    EXPECT_TRUE(std::isinf(pow10(309)));
}

TEST_F(EngNotationTest, HashAgreesWithExactEquality) {
    // 1.5 with order 3 and 1500 normalise to the same fields and share an entry; 1000 with order 0
    // and 1 with order 3 stay separate, so four inserts leave three entries.
    std::unordered_set<EngNotation, std::hash<EngNotation>, EngNotation::ExactEqual> set;
    set.insert(EngNotation(1.5, 3));
    set.insert(EngNotation(1500, 0));
    set.insert(EngNotation::fromFields(1000, 0));
    set.insert(EngNotation(1, 3));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(EngNotation(1, 3).isNotZero());
    // isZero has a tolerance: 5e-8 already counts as zero.
    EXPECT_TRUE(EngNotation(5e-8, 0).isZero());
}

TEST_F(EngNotationTest, HugeOrdersSaturateInsteadOfOverflowing) {
    // 2147483646 is itself a multiple of three, so it is the order used here. Squaring would need
    // 4294967292, more than an int holds; the result has to stop near the limit and still be a
    // multiple of three.
    const EngNotation a(1, 2147483646 - 2147483646 % 3);
    const EngNotation sq = a * a;
    EXPECT_EQ(sq.o % 3, 0);
    EXPECT_GT(sq.o, 2147483000);
    // The first division reaches order -2147483646; the second would go to twice that and has to
    // stop near the lower limit.
    const EngNotation inv = EngNotation::one / a / a;
    EXPECT_LT(inv.o, -2147483000);
}

}  // namespace
}  // namespace vh
