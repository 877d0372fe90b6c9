#!/usr/bin/env bash
# Installs what is missing and checks the formatting; builds everything (benchmarks included) and
# runs every test, then the windowed smoke run under Xvfb, then clang-tidy over the sources; then builds the program alone without the
# developer tools and checks that developer mode cannot be reached in it; then builds the unit tests once more with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them again; last builds the fuzz targets
# with clang and runs each briefly over its committed corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${VARNHOLT_JOBS:-$(nproc)}"
# Build folders: "<prefix>", "<prefix>-nodev", "<prefix>-asan" and "<prefix>-fuzz" (several checkouts of work can build
# side by side). "<prefix>" is the run command's folder too, configured the same way.
prefix="$root/${VARNHOLT_BUILD_PREFIX:-build}"
# The source folders clang-tidy checks (src/<folder>; "main.cpp" for the program's own file).
# VARNHOLT_DROP_TREES=1 (the CI sets it) removes each build folder once its step is done, so the disk
# holds one tree at a time.
drop_trees="${VARNHOLT_DROP_TREES:-0}"
drop_tree() { if [ "$drop_trees" = 1 ]; then rm -rf "$1"; fi; }
tidy_folders=(platform values data ecs model simulation engine ui presentation screens app devtools main.cpp)
"$root/scripts/install-deps.sh"

# Formatting first: a fault here fails in seconds.
find "$root/src" "$root/tests" "$root/bench" "$root/tools" "$root/fuzz" -type f \
     \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 |
    xargs -0 -n 40 -P "$jobs" clang-format-14 --dry-run -Werror ||
    { echo "formatting differs from .clang-format (clang-format-14 -i FILE mends it)"; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The player's build below compiles the same libraries with the same flags as the first tree: a
# compiler cache hands it those objects. A tree without a launcher of its own gets ccache, and
# ccache without a cache folder of the developer's gets one of this run's own, in the scratch folder.
"$root/scripts/configure.sh" "$prefix"
launcher="$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$prefix/CMakeCache.txt" 2> /dev/null || true)"
if [ -z "$launcher" ] && command -v ccache > /dev/null; then
    launcher=ccache
    cmake -S "$root" -B "$prefix" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache > /dev/null
fi
cache_env=()
if [ "$launcher" = ccache ] && [ -z "${CCACHE_DIR:-}" ]; then
    cache_env=(CCACHE_DIR="$scratch/ccache" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1)
fi
env "${cache_env[@]}" cmake --build "$prefix" -j "$jobs"
ctest --test-dir "$prefix" --output-on-failure -j "$jobs"
# The run's test times, so that the sanitizer tree starts its longest tests first.
cp "$prefix/Testing/Temporary/CTestCostData.txt" "$scratch/costs" 2> /dev/null || true
# The game in a real window under Xvfb, driven by synthetic taps through every screen.
"$root/scripts/window-smoke.sh" "$prefix"

python3 -B "$root/tools/checks/tidy.py" "$prefix" --jobs "$jobs" --folders "${tidy_folders[@]}"
drop_tree "$prefix"

# A player's build: the program only, without the developer tools.
cmake -S "$root" -B "$prefix-nodev" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=ON \
      -DVARNHOLT_SANITIZE=OFF -DVARNHOLT_BENCH=OFF -DVARNHOLT_FUZZ=OFF -DVARNHOLT_DEV_TOOLS=OFF \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" > /dev/null
env "${cache_env[@]}" cmake --build "$prefix-nodev" --target varnholt -j "$jobs"
rm -rf "$scratch/ccache"
ctest --test-dir "$prefix-nodev" --output-on-failure -R '^varnholt_dev_tools_build$'
drop_tree "$prefix-nodev"

# Unoptimised for the tests' choices (a Debug tree checks fewer sizes and levels), but compiled at
# -O1 as the sanitizers advise for speed: the same checks run, in a third of the time -O0 takes.
cmake -S "$root" -B "$prefix-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVARNHOLT_WERROR=ON \
      -DVARNHOLT_SANITIZE=ON -DVARNHOLT_BENCH=OFF > /dev/null
cmake --build "$prefix-asan" -j "$jobs"
if [ -s "$scratch/costs" ] && [ ! -s "$prefix-asan/Testing/Temporary/CTestCostData.txt" ]; then
    mkdir -p "$prefix-asan/Testing/Temporary"
    cp "$scratch/costs" "$prefix-asan/Testing/Temporary/CTestCostData.txt"
fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$prefix-asan" --output-on-failure -j "$jobs"
drop_tree "$prefix-asan"

# A smoke run, not a search: the corpus plus a fixed number of mutations (fuzz/README.md has the long
# run). New inputs and any crash go to a scratch folder, so the committed corpus stays as it is.
# Warnings are the gcc builds' to enforce; those clang adds do not fail this one.
cmake -S "$root" -B "$prefix-fuzz" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=OFF -DVARNHOLT_FUZZ=ON -DVARNHOLT_BENCH=OFF > /dev/null
cmake --build "$prefix-fuzz" --target fuzz_targets -j "$jobs"
for target in "$prefix-fuzz"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name="${target##*/fuzz_}"
    corpus="$root/fuzz/corpus/$name"
    mkdir -p "$scratch/$name"
    "$target" -runs=2000 -timeout=10 -dict="$root/fuzz/$name.dict" \
        -artifact_prefix="$scratch/$name/" "$scratch/$name" "$corpus" 2> "$scratch/$name.log" ||
        { cat "$scratch/$name.log"; echo "fuzz target $name failed"; exit 1; }
    echo "fuzz_$name: $(tail -n 1 "$scratch/$name.log")"
done
echo "all tests passed"
