#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_BENCH=OFF > /dev/null
cmake --build "$root/build" --target varnholt -j "$(nproc)"
exec "$root/build/src/varnholt" "$@"
