#!/usr/bin/env bash
# Configures the release build folder that the run command and the test command share, with the one
# set of cache values both use (so either command reuses what the other built). Usage: configure.sh DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_WERROR=ON -DVARNHOLT_BENCH=ON \
      -DVARNHOLT_SANITIZE=OFF -DVARNHOLT_FUZZ=OFF -DVARNHOLT_DEV_TOOLS=ON > /dev/null
