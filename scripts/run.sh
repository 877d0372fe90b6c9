#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window. Arguments go to the program
# (--help lists them; --headless runs the scripted session without a window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The same build folder and configuration as the test command's first tree (scripts/configure.sh).
build="$root/${VARNHOLT_BUILD_PREFIX:-build}"
"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh" "$build"
cmake --build "$build" --target varnholt -j "${VARNHOLT_JOBS:-$(nproc)}"
exec "$build/src/varnholt" "$@"
