#pragma once
// Heap allocations in the benchmark programs that link varnholt_bench_alloc: its replacement of
// the global operator new counts every call, so a benchmark reads the count before and after what
// it measures and reports the difference ("allocs").

namespace vh::bench {

long long allocationCount();

}  // namespace vh::bench
