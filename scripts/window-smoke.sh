#!/usr/bin/env bash
# The game in a real window on a virtual X display (Xvfb): the intro, the consent window, the map,
# every screen opened and closed by synthetic taps (tests/window_smoke/steps.taps, through the
# program's --tap-script), screenshots of the window, then the window closed; then a second start
# on the same folder, which goes to the map without the consent window. It passes when both runs
# exit 0 on the window back-end without an error line, the save parses and holds the bought area
# and the miner, and the screenshots are PNGs of the window. Usage: window-smoke.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$build/window-smoke"
rm -rf "$out"
mkdir -p "$out/data"
cp "$root/tests/window_smoke/save.json" "$out/data/save.json"
fail() {
    [ -f "$out/run.log" ] && grep -v '^\[info\]' "$out/run.log" | tail -n 40
    echo "window smoke run failed: $1 (the whole log: $out/run.log)"
    exit 1
}

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 720x1100x24 -nolisten tcp 3> "$out/display" 2> "$out/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null || true' EXIT
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    kill -0 "$xvfb" 2> /dev/null || { cat "$out/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$out/display" ] || fail "Xvfb gave no display"

# Runs the game in the window on the data folder with the steps of the script; fails unless it
# exits 0 on the window back-end without an error line.
play() {
    local steps="$1" status=0
    (cd "$out" && env -u SDL_VIDEODRIVER DISPLAY=":$(cat "$out/display")" SDL_AUDIODRIVER=dummy \
         timeout 180 "$build/src/varnholt" --data-dir "$out/data" --tap-script "$steps" --verbose \
         > "$out/run.log" 2>&1) || status=$?
    [ "$status" = 0 ] || fail "the program exited with $status"
    grep -q 'on the window back-end' "$out/run.log" || fail "the game did not run in a window"
    ! grep -q '^\[error\]' "$out/run.log" || fail "the run logged error lines"
}
play "$root/tests/window_smoke/steps.taps"
screens="$(grep -c 'State Enter' "$out/run.log")"
cp "$out/run.log" "$out/first-run.log"
# Started again, the game shows the consent window no more.
play "$root/tests/window_smoke/again.taps"
python3 - "$out" << 'EOF' || fail "the save or the screenshots are not what the run should leave"
import json, struct, sys
out = sys.argv[1]
with open(f"{out}/data/save.json") as f:
    save = json.load(f)
assert save["shared"]["currentLevel3"] == "level1", save["shared"]
assert save["map"]["stations"] and save["map"]["buildings"], "no bought area or building in the save"
for name in ("map.png", "window.png"):
    with open(f"{out}/{name}", "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", name
    width, height = struct.unpack(">II", head[16:24])
    assert (width, height) == (540, 960), (name, width, height)
EOF
echo "window smoke run: $screens screens entered, then a second start straight to the map; screenshots in $out"
