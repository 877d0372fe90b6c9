#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the unit tests once
# more with AddressSanitizer and UndefinedBehaviorSanitizer and runs them again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${VARNHOLT_JOBS:-$(nproc)}"
# Build folders: "<prefix>" and "<prefix>-asan" (several checkouts of work can build side by side).
prefix="$root/${VARNHOLT_BUILD_PREFIX:-build}"
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=ON > /dev/null
cmake --build "$prefix" -j "$jobs"
ctest --test-dir "$prefix" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$prefix-asan" -DCMAKE_BUILD_TYPE=Debug -DVARNHOLT_WERROR=ON \
      -DVARNHOLT_SANITIZE=ON -DVARNHOLT_BENCH=OFF > /dev/null
cmake --build "$prefix-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$prefix-asan" --output-on-failure -j "$jobs"
echo "all tests passed"
