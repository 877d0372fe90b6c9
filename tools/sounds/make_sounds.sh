#!/usr/bin/env bash
# Authors the game's sound effects and music loop with sox, from nothing but its synthesiser, into
# assets/Sounds/<name>.ogg. Only needed to re-author them: the OGG files are committed and the
# build does not run this. Needs sox with its Ogg Vorbis format (Debian: sox, libsox-fmt-base).
#
#   tools/sounds/make_sounds.sh [output folder]     (default: assets/Sounds)
#
# sox runs in repeatable mode (-R): noise and dither come from a fixed seed, so the same sox
# writes the same files. Every effect is mono 44.1 kHz, peak-normalised; the music is quieter and
# fades in and out at its ends so that its restart is smooth.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/assets/Sounds}"
command -v sox >/dev/null || { echo "make_sounds: sox is not installed (apt-get install sox libsox-fmt-base)" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

RATE=44100
# sox with the repeatable seed, mono at the common rate.
s() { sox -R -V1 "$@"; }
# tone FILE SECONDS SYNTH-ARGS... [-- EFFECTS...]: one synthesised part as a WAV file.
tone() {
    local file="$1" len="$2"
    shift 2
    local synth=() fx=()
    while (($#)) && [[ "$1" != "--" ]]; do synth+=("$1"); shift; done
    if (($#)); then shift; fx=("$@"); fi
    s -n -r "$RATE" -c 1 -b 16 "$work/$file.wav" synth "$len" "${synth[@]}" "${fx[@]}"
}
# delayed FILE SECONDS: the part starting later (silence in front).
delayed() { s "$work/$1.wav" "$work/$1.d.wav" pad "$2"; mv "$work/$1.d.wav" "$work/$1.wav"; }
# mix OUT PARTS...: the parts played together.
mix() {
    local o="$1"
    shift
    if (($# == 1)); then cp "$work/$1.wav" "$work/$o.wav"; return; fi
    local args=()
    for p in "$@"; do args+=(-v 1 "$work/$p.wav"); done
    s -m "${args[@]}" "$work/$o.wav"
}
# join OUT PARTS...: the parts one after another.
join() {
    local o="$1"
    shift
    local args=()
    for p in "$@"; do args+=("$work/$p.wav"); done
    s "${args[@]}" "$work/$o.wav"
}
# emit NAME PART [PEAK-dB]: normalise the part's peak and write the Ogg Vorbis file.
emit() {
    s "$work/$2.wav" -C 4 "$out/$1.ogg" gain -n "${3:--3}"
}

# ---- interface
tone click_hi 0.035 sine 2400:1800 -- fade q 0 0.035 0.03
tone click_tick 0.012 whitenoise -- highpass 3000 fade q 0 0.012 0.011
mix tab click_hi click_tick
emit tab tab -4

tone quit_a 0.07 sine 880 -- fade q 0.002 0.07 0.05
tone quit_b 0.1 sine 587 -- fade q 0.002 0.1 0.08
join quit quit_a quit_b
emit quit_button quit -4

tone knock 0.09 sine 520:260 -- fade q 0 0.09 0.08
tone knock_n 0.02 brownnoise -- lowpass 1800 fade q 0 0.02 0.018
mix tab_building knock knock_n
emit tab_building tab_building -4

tone buzz_a 0.11 square 196 -- lowpass 1400 fade q 0.004 0.11 0.02 pad 0 0.04
tone buzz_b 0.16 square 147 -- lowpass 1400 fade q 0.004 0.16 0.05
join not_money buzz_a buzz_b
emit not_money not_money -6

tone res_1 0.3 pluck E5 -- fade q 0 0.3 0.25
tone res_2 0.3 pluck G#5 -- fade q 0 0.3 0.25
tone res_3 0.4 pluck B5 -- fade q 0 0.4 0.35
delayed res_2 0.07
delayed res_3 0.14
mix research_button res_1 res_2 res_3
emit research_button research_button -4

tone up_sweep 0.18 sine 480:1150 -- fade q 0.005 0.18 0.1
tone up_over 0.18 triangle 960:2300 -- fade q 0.005 0.18 0.12 gain -12
mix upgrade_button up_sweep up_over
emit upgrade_button upgrade_button -4

# ---- money
coin() {  # coin NAME LOW HIGH: one small coin strike
    tone "$1_l" 0.16 sine "$2" -- fade q 0 0.16 0.15
    tone "$1_h" 0.12 sine "$3" -- fade q 0 0.12 0.11 gain -4
    tone "$1_t" 0.008 whitenoise -- highpass 5000 fade q 0 0.008 0.007 gain -6
    mix "$1" "$1_l" "$1_h" "$1_t"
}
coin coin1 2093 2794
coin coin2 2349 3136
coin coin3 2637 3520
coin coin4 2960 3951
emit coins_mini_1 coin1 -5
emit coins_mini_2 coin2 -5
emit coins_mini_3 coin3 -5
emit coins_mini_4 coin4 -5

coin jc1 2349 3136
coin jc2 2637 3520
coin jc3 2093 2794
coin jc4 2960 3951
coin jc5 3136 4186
delayed jc2 0.06
delayed jc3 0.13
delayed jc4 0.21
delayed jc5 0.32
mix coins_max jc1 jc2 jc3 jc4 jc5
emit coins_max coins_max -3

tone bell_1 0.5 pluck G5 -- fade q 0 0.5 0.45
tone bell_2 0.6 pluck C6 -- fade q 0 0.6 0.55
delayed bell_2 0.12
coin pc 2637 3520
delayed pc 0.05
mix purchase bell_1 bell_2 pc
emit purchase purchase -3

tone pop 0.11 sine 320:90 -- fade q 0 0.11 0.09
tone pop_n 0.03 pinknoise -- lowpass 1200 fade q 0 0.03 0.028 gain -6
mix block_deletion pop pop_n
emit block_deletion block_deletion -5

hit() {  # hit NAME DELAY: one hammer blow
    tone "$1_t" 0.12 sine 150:70 -- fade q 0 0.12 0.1
    tone "$1_n" 0.06 pinknoise -- bandpass 1800 1.2q fade q 0 0.06 0.055
    mix "$1" "$1_t" "$1_n"
    delayed "$1" "$2"
}
hit bc1 0
hit bc2 0.18
hit bc3 0.36
tone bc_rumble 0.7 brownnoise -- lowpass 250 fade q 0.05 0.7 0.4 gain -8
mix building_construction bc1 bc2 bc3 bc_rumble
emit building_construction building_construction -3

tone whoosh 0.4 pinknoise -- bandpass 1200 0.8q fade h 0.15 0.4 0.22 gain -3
tone whoosh_tone 0.3 sine 660:990 -- fade q 0.05 0.3 0.2 gain -10
mix drawing_mode whoosh whoosh_tone
emit drawing_mode drawing_mode -6

# ---- destruction
tone rock_crack 0.06 whitenoise -- highpass 1500 fade q 0 0.06 0.05
tone rock_rumble 0.6 brownnoise -- lowpass 380 fade q 0.01 0.6 0.45
tone rock_thump 0.2 sine 110:50 -- fade q 0 0.2 0.18
mix destroy_rock2 rock_crack rock_rumble rock_thump
emit destroy_rock2 destroy_rock2 -3

tone whirr 0.8 square 110 -- lowpass 700 tremolo 14 70 fade q 0.08 0.8 0.25
tone whirr_hi 0.8 sawtooth 220:260 -- lowpass 1500 fade q 0.08 0.8 0.25 gain -12
mix building_animation whirr whirr_hi
emit building_animation building_animation -6

tone crash_n 0.35 whitenoise -- lowpass 3000 fade q 0 0.35 0.3
tone crash_r 1.2 brownnoise -- lowpass 300 fade q 0.02 1.2 0.9
tone crash_t 0.3 sine 90:40 -- fade q 0 0.3 0.28
mix destroy_building crash_n crash_r crash_t
emit destroy_building destroy_building -3

tone rustle_s 0.15 whitenoise -- highpass 2500 tremolo 45 80 fade q 0.01 0.15 0.1
emit plant_mini_dest rustle_s -8
tone rustle_l 0.45 whitenoise -- highpass 1800 tremolo 30 85 fade q 0.03 0.45 0.3
tone rustle_snap 0.03 pinknoise -- bandpass 2500 1q fade q 0 0.03 0.028
delayed rustle_snap 0.05
mix plant_dest rustle_l rustle_snap
emit plant_dest plant_dest -6

# ---- crystals, robots and transport
sparkle() {  # sparkle NAME NOTE DELAY
    tone "$1" 0.35 pluck "$2" -- highpass 1000 fade q 0 0.35 0.3
    delayed "$1" "$3"
}
sparkle gc1 C7 0
sparkle gc2 E7 0.05
sparkle gc3 G7 0.1
sparkle gc4 C8 0.16
mix get_crystals gc1 gc2 gc3 gc4
emit get_crystals get_crystals -4

tone fuel_gurgle 0.7 pinknoise -- bandpass 700 2q tremolo 9 70 fade q 0.05 0.7 0.2
tone fuel_rise 0.7 sine 180:420 -- fade q 0.05 0.7 0.2 gain -8
mix refuel_robot fuel_gurgle fuel_rise
emit refuel_robot refuel_robot -5

glass() {  # glass NAME LOW HIGH DELAY
    tone "$1_l" 0.2 sine "$2" -- fade q 0 0.2 0.19
    tone "$1_h" 0.15 sine "$3" -- fade q 0 0.15 0.14 gain -5
    mix "$1" "$1_l" "$1_h"
    delayed "$1" "$4"
}
glass lc1 1760 2637 0
glass lc2 2349 3520 0.11
glass lc3 1976 2960 0.2
mix loading_crystals lc1 lc2 lc3
emit loading_crystals loading_crystals -5

tone hum 0.9 sawtooth 70:105 -- lowpass 500 fade q 0.2 0.9 0.35
tone hum_air 0.9 brownnoise -- lowpass 900 fade q 0.2 0.9 0.35 gain -6
mix boarding_transport hum hum_air
emit boarding_transport boarding_transport -4

tone servo_up 0.22 square 300:520 -- lowpass 1800 fade q 0.01 0.22 0.03 gain -4
tone servo_down 0.25 square 520:280 -- lowpass 1800 fade q 0.01 0.25 0.08 gain -4
tone servo_clunk 0.08 sine 140:70 -- fade q 0 0.08 0.07
join unloading_robots servo_up servo_down servo_clunk
emit unloading_robots unloading_robots -6

stone() {  # stone NAME FREQ DELAY: one pebble hitting the ground
    tone "$1" 0.045 pinknoise -- bandpass "$2" 1.5q fade q 0 0.045 0.04
    delayed "$1" "$3"
}
stone cs1a 1900 0;    stone cs1b 2600 0.07; stone cs1c 1500 0.16
stone cs2a 2300 0;    stone cs2b 1700 0.05; stone cs2c 2800 0.1;  stone cs2d 2000 0.21
stone cs3a 1600 0;    stone cs3b 2200 0.09
stone cs4a 2700 0;    stone cs4b 2100 0.04; stone cs4c 1800 0.12; stone cs4d 2500 0.18; stone cs4e 1400 0.26
mix clatter1 cs1a cs1b cs1c
mix clatter2 cs2a cs2b cs2c cs2d
mix clatter3 cs3a cs3b
mix clatter4 cs4a cs4b cs4c cs4d cs4e
emit clatter_stone_01 clatter1 -6
emit clatter_stone_02 clatter2 -6
emit clatter_stone_03 clatter3 -6
emit clatter_stone_04 clatter4 -6

# ---- music: eight chords of 6 s (A minor, F, C, G, twice), soft pads under a plucked line.
chord() {  # chord NAME ROOT THIRD FIFTH
    tone "$1_r" 6 sine "$2" -- fade q 1.2 6 1.8
    tone "$1_t" 6 triangle "$3" -- fade q 1.2 6 1.8 gain -6
    tone "$1_f" 6 sine "$4" -- fade q 1.2 6 1.8 gain -3
    tone "$1_b" 6 sine "$(awk "BEGIN{print $2/2}")" -- fade q 1.0 6 2 gain -4
    mix "$1" "$1_r" "$1_t" "$1_f" "$1_b"
}
chord am 220 261.63 329.63
chord ff 174.61 220 261.63
chord cc 261.63 329.63 392
chord gg 196 246.94 293.66
join pads am ff cc gg am ff cc gg
melody=(E5 C5 A4 C5  F5 C5 A4 C5  G5 E5 C5 E5  D5 B4 G4 B4
        A5 E5 C5 E5  A5 F5 C5 F5  G5 E5 C5 G4  D5 B4 G4 D5)
parts=()
for i in "${!melody[@]}"; do
    tone "m$i" 1.5 pluck "${melody[$i]}" -- fade q 0 1.5 1.3 gain -8
    parts+=("m$i")
done
# Each note starts 1.5 s after the one before (four to a chord); the notes ring on into the next.
line=()
for i in "${!parts[@]}"; do
    delayed "${parts[$i]}" "$(awk "BEGIN{print $i*1.5}")"
    line+=("${parts[$i]}")
done
mix melody "${line[@]}"
mix music_mix pads melody
s "$work/music_mix.wav" "$work/music.wav" trim 0 48 fade q 0.5 48 1.5 reverb 30 50 60
s "$work/music.wav" -C 3 "$out/music_colony.ogg" gain -n -4

echo "make_sounds: wrote $(ls "$out"/*.ogg | wc -l) files to $out"
