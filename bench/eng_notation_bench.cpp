// Cost of the big-number operations that every simulation step runs for every building.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/platform.h"
#include "values/eng_notation.h"

namespace {

using vh::EngNotation;

// Gives 256 values from 1.0 to 702.76, with orders in steps of 3. A spread of 0 keeps all orders
// at 0; a spread of 4 mixes 0 to 12, so i = 1 gives 8.31 with order 6.
std::vector<EngNotation> operands(int orderSpread) {
    std::vector<EngNotation> v;
    for (int i = 0; i < 256; ++i) v.emplace_back(1.0 + (i % 97) * 7.31, 3 * ((i * 7) % (orderSpread + 1)));
    return v;
}

// The argument spreads the orders of the left operand only; the right one stays at order 0 and is
// at least 1, so the division never meets zero. As 13 is odd, the right index still visits all 256
// values, in another sequence than the left.
template <typename Op>
void runBinary(benchmark::State& state, Op op) {
    const auto a = operands(static_cast<int>(state.range(0)));
    const auto b = operands(0);
    size_t i = 0;
    for (auto _ : state) {
        auto r = op(a[i & 255], b[(i * 13) & 255]);
        benchmark::DoNotOptimize(r);
        ++i;
    }
}

void BM_Add(benchmark::State& s) {
    runBinary(s, [](auto x, auto y) { return x + y; });
}
void BM_Subtract(benchmark::State& s) {
    runBinary(s, [](auto x, auto y) { return x - y; });
}
void BM_Multiply(benchmark::State& s) {
    runBinary(s, [](auto x, auto y) { return x * y; });
}
void BM_Divide(benchmark::State& s) {
    runBinary(s, [](auto x, auto y) { return x / y; });
}
void BM_Compare(benchmark::State& s) {
    runBinary(s, [](auto x, auto y) { return x > y; });
}
// The right operand is fetched but ignored.
void BM_MultiplyByDouble(benchmark::State& s) {
    runBinary(s, [](auto x, auto) { return x * 0.5; });
}

BENCHMARK(BM_Add)->Arg(0)->Arg(4);
BENCHMARK(BM_Subtract)->Arg(0)->Arg(4);
BENCHMARK(BM_Multiply)->Arg(0)->Arg(4);
BENCHMARK(BM_Divide)->Arg(0)->Arg(4);
BENCHMARK(BM_Compare)->Arg(0)->Arg(4);
BENCHMARK(BM_MultiplyByDouble)->Arg(0);

void BM_Parse(benchmark::State& state) {
    // The time is a mean over these five forms; the modulus below must match their number.
    const char* texts[] = {"150", "2.5e3", "1234567", "0,75", "12000000000"};
    size_t i = 0;
    for (auto _ : state) {
        EngNotation e{std::string_view(texts[i % 5])};
        benchmark::DoNotOptimize(e);
        ++i;
    }
}
BENCHMARK(BM_Parse);

void BM_ToString(benchmark::State& state) {
    vh::platform();
    // Orders 0 to 12 make the texts differ in magnitude.
    const auto a = operands(4);
    size_t i = 0;
    for (auto _ : state) {
        auto s = a[i & 255].ToString();
        benchmark::DoNotOptimize(s);
        ++i;
    }
}
BENCHMARK(BM_ToString);

}  // namespace

BENCHMARK_MAIN();
