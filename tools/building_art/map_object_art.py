#!/usr/bin/env python3
"""Writes the art of what stands on the map besides the buildings: the rocks of obstacles at each
damage stage with their breaking clips, the hit-point dots and their backs, the weeds (small and
grown, standing and pulled out), and the train: a locomotive and its wagons for each train tier.
make_building_art.py runs it; it also runs alone (from the repository root). The output is
committed.

Map art at 128 px per world unit, in the style of assets/Sprites/STYLE.md.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_building_art as art  # noqa: E402

INK, WHITE, HUES = art.INK, art.WHITE, art.HUES
rect, path, circle, ellipse, line, light, shade, svg = (art.rect, art.path, art.circle, art.ellipse, art.line,
                                                        art.light, art.shade, art.svg)

OBSTACLE_STAGES = 4      # the configuration's obstacle_tools
TRAIN_TIERS = 4
WAGON_FILL_FRAMES = 11   # frame 0 empty .. frame 10 full
FLIGHT_FRAMES = 30       # one turn of the wheels; the locomotive runs 30 frames per unit moved
BAR_BACKS = 6
DOT_STEP = 0.2


def box(x, y, w, h, fill, rx=4, width=4):
    """A rectangle with an outline of that width."""
    return (f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{fill}" stroke="{INK}" '
            f'stroke-width="{width:g}" stroke-linejoin="round"/>\n')


def pts(points):
    return " L".join(f"{x:g},{y:g}" for x, y in points)


# ---------------------------------------------------------------- rocks (128 x 128, 1 x 1 unit)

ROCK = [(14, 96), (22, 58), (44, 34), (74, 28), (102, 44), (116, 78), (108, 104), (70, 114), (34, 112)]


def rock_shadow(rx=50):
    return f'  <ellipse cx="68" cy="108" rx="{rx}" ry="12" fill="{INK}" opacity="0.25"/>\n'


def boulder(outline, cracks=(), bites=()):
    """A grey boulder with a light top-left face and a dark lower-right side; cracks are ink lines,
    bites are chunks knocked out (drawn in the dark step, as the broken face shows)."""
    g, br = HUES["grey"], HUES["brown"]
    b = path("M" + pts(outline) + " Z", g[1], width=4)
    xs = [p[0] for p in outline]
    ys = [p[1] for p in outline]
    cx, top = (min(xs) + max(xs)) / 2, min(ys)
    b += path(f"M{cx + 10},{top + 8} L{max(xs) - 8},{top + 26} L{max(xs) - 10},{max(ys) - 14} "
              f"L{cx + 20},{max(ys) - 6} Z", g[0], stroke=False, extra=' opacity="0.55"')
    b += path(f"M{min(xs) + 12},{top + 34} L{cx - 14},{top + 12} L{cx + 4},{top + 10} L{min(xs) + 22},{top + 40} Z",
              g[2], stroke=False, extra=' opacity="0.8"')
    b += path(f"M{min(xs) + 16},{max(ys) - 20} L{cx - 6},{max(ys) - 12}", "none", stroke=False)
    b += line(f"M{min(xs) + 18},{max(ys) - 18} L{cx - 4},{max(ys) - 10}", br[0], 3)
    for bite in bites:
        b += path("M" + pts(bite) + " Z", g[0], width=3)
    for crack in cracks:
        b += line("M" + pts(crack), INK, 3.5)
    return b


CRACKS = [
    [(60, 32), (56, 52), (66, 64), (60, 80)],
    [(114, 74), (94, 70), (86, 84), (72, 88)],
    [(20, 66), (36, 70), (42, 86), (56, 92)],
]
BITES = [
    [(96, 40), (102, 44), (110, 60), (92, 58)],
    [(24, 98), (30, 86), (44, 96), (34, 110)],
]


def rock(stage):
    """Stage 1 whole; every stage after it one more crack, and from stage 3 chunks knocked out."""
    damage = stage - 1
    outline = list(ROCK)
    if damage >= 2:
        outline = [(14, 96), (22, 58), (44, 34), (74, 28), (90, 36), (96, 52), (116, 78), (108, 104), (70, 114),
                   (34, 112)]
    if damage >= 3:
        outline = [(18, 100), (24, 66), (40, 46), (60, 42), (72, 54), (92, 50), (110, 80), (104, 104), (70, 112),
                   (36, 110)]
    b = rock_shadow(50 - 3 * damage)
    cracks = CRACKS[:damage]
    bites = BITES[:max(0, damage - 1)]
    b += boulder(outline, cracks, bites)
    # a crystal vein that shows more as the rock breaks
    if damage >= 1:
        cy = HUES["cyan"]
        b += path("M44,80 L50,70 L56,80 L50,88 Z", cy[1], width=3)
    if damage >= 3:
        cy = HUES["cyan"]
        b += path("M78,76 L84,64 L90,76 L84,84 Z", cy[1], width=3) + light(82, 68, 3, 6, 0.7, 1)
    return svg(b, 128, 128)


def rubble(small=False):
    g = HUES["grey"]
    s = 0.6 if small else 1.0
    b = rock_shadow(44 * s)
    pieces = [[(30, 108), (38, 92), (54, 96), (52, 110)], [(56, 110), (62, 90), (80, 88), (86, 108)],
              [(84, 108), (92, 96), (106, 100), (104, 110)], [(44, 94), (52, 82), (64, 86), (60, 96)]]
    for p in pieces:
        q = [(64 + (x - 64) * s, 110 + (y - 110) * s) for x, y in p]
        b += path("M" + pts(q) + " Z", g[1], width=3)
        b += light(q[1][0], q[1][1] + 2, 6 * s, 3, 0.6, 1)
    return svg(b, 128, 128)


def rock_mini():
    small = [(34, 100), (40, 74), (60, 60), (84, 64), (98, 86), (92, 104), (60, 110)]
    return svg(rock_shadow(34) + boulder(small), 128, 128)


def dot():
    d, b, l = HUES["green"]
    return svg(circle(10, 10, 7.5, b, width=2.5) + circle(8, 8, 2.5, WHITE, stroke=False, extra=' opacity="0.7"'),
               20, 20)


def bar_back(n):
    w = round((DOT_STEP * n + 0.06) * 128)
    h = round(0.26 * 128)
    return svg(rect(2, 2, w - 4, h - 4, INK, rx=(h - 4) / 2, stroke=False, extra=' opacity="0.6"'), w, h)


# ---------------------------------------------------------------- weeds (96 x 96, 0.75 x 0.75 units)

def leaf(x, y, length, angle, hue):
    d, b, l = HUES[hue]
    a = math.radians(angle)
    tx, ty = x + length * math.sin(a), y - length * math.cos(a)
    nx, ny = math.cos(a) * length * 0.28, math.sin(a) * length * 0.28
    mx, my = (x + tx) / 2, (y + ty) / 2
    return (path(f"M{x:.1f},{y:.1f} Q{mx + nx:.1f},{my + ny:.1f} {tx:.1f},{ty:.1f} "
                 f"Q{mx - nx:.1f},{my - ny:.1f} {x:.1f},{y:.1f} Z", b, width=3)
            + line(f"M{x:.1f},{y:.1f} L{(x + tx) / 2 + (tx - x) * 0.2:.1f},{(y + ty) / 2 + (ty - y) * 0.2:.1f}", d, 2))


def weed(grown):
    g = HUES["green"]
    b = f'  <ellipse cx="50" cy="84" rx="{30 if grown else 20}" ry="7" fill="{INK}" opacity="0.25"/>\n'
    if grown:
        for x, length, angle in ((34, 40, -48), (62, 40, 46), (40, 52, -20), (56, 52, 18), (48, 60, 0)):
            b += leaf(x, 84, length, angle, "green")
        # seed heads of a grown weed
        for x, y in ((30, 40), (70, 36), (48, 22)):
            b += circle(x, y, 6, HUES["gold"][1], width=3) + circle(x - 2, y - 2, 2, WHITE, stroke=False)
        b += leaf(44, 84, 26, -70, "green") + leaf(54, 84, 26, 70, "green")
    else:
        for x, length, angle in ((42, 28, -40), (56, 28, 38), (48, 36, 0)):
            b += leaf(x, 84, length, angle, "green")
    b += light(40, 80, 16, 3, 0.5, 1.5)
    return svg(b, 96, 96)


def leaf_bit():
    g = HUES["green"]
    return svg(path("M4,20 Q6,6 20,4 Q18,18 4,20 Z", g[1], width=2.5) + line("M6,18 L16,8", g[0], 2), 24, 24)


# ---------------------------------------------------------------- clips

def part(name, sprite, size, pixels):
    return {"name": name, "sprite": sprite, "size": size, "pixels": pixels}


def obstacle_clip():
    rock_y = 0.12
    parts = [part("rock", "Sprites/obstacles/rock_1", [1, 1], [128, 128])]
    chips = [("chip_a", (-0.42, 0.3), 150), ("chip_b", (0.45, 0.25), -120), ("chip_c", (0.12, 0.45), 200)]
    for name, _, _ in chips:
        parts.append(part(name, "Sprites/fx/debris", [0.2, 0.2], [26, 26]))
    parts.append(part("dust", "Sprites/fx/dust_puff", [0.6, 0.6], [77, 77]))

    def breaking(first, after, frames=18, last=False):
        shake = [[0, 0, rock_y], [3, 0, rock_y], [4, -0.04, rock_y], [5, 0.04, rock_y], [6, -0.02, rock_y],
                 [7, 0, rock_y]]
        rock_track = {"position": shake, "sprite": [[0, first], [4, after]]}
        if last:
            rock_track["alpha"] = [[0, 1], [10, 1], [frames - 1, 0]]
            rock_track["position"] = shake + [[frames - 1, 0, rock_y - 0.06]]
        tracks = {"rock": rock_track}
        # chips fly up and out in an arc and land beside the rock; dust rises from its foot
        for name, (dx, dy), turn in chips:
            tracks[name] = {"position": [[4, 0, 0.3], [8, dx * 0.6, dy + 0.2], [frames - 5, dx * 1.1, -0.05],
                                         [frames - 1, dx * 1.2, -0.1]],
                            "rotation": [[4, 0], [frames - 1, turn]],
                            "alpha": [[0, 0], [3, 0], [4, 1], [frames - 4, 1], [frames - 1, 0]]}
        tracks["dust"] = {"position": [[4, 0, -0.12], [frames - 1, 0, 0.02]],
                          "scale": [[4, 0.5, 0.3], [frames - 1, 1.5 if last else 1.2, 0.8 if last else 0.6]],
                          "alpha": [[0, 0], [3, 0], [5, 0.8], [frames - 1, 0]]}
        return tracks

    seqs = []
    for n in range(1, OBSTACLE_STAGES + 1):
        last = n == OBSTACLE_STAGES
        first = f"Sprites/obstacles/rock_{n}"
        after = "Sprites/obstacles/rubble" if last else f"Sprites/obstacles/rock_{n + 1}"
        seqs.append({"name": f"blocker_dest_{n}", "frames": 24 if last else 18,
                     "parts": breaking(first, after, 24 if last else 18, last)})
    seqs.append({"name": "blocker_mini_dest_1", "frames": 24,
                 "parts": breaking("Sprites/obstacles/rock_mini", "Sprites/obstacles/rubble_mini", 24, True)})
    return {"frameRate": 30, "parts": parts, "sequences": seqs}


def weed_clip():
    y = 0.16
    parts = [part("plant", "Sprites/weeds/weed_small", [0.75, 0.75], [96, 96])]
    bits = [("bit_a", (-0.3, 0.5), 160), ("bit_b", (0.28, 0.55), -140), ("bit_c", (0.02, 0.7), 90)]
    for name, _, _ in bits:
        parts.append(part(name, "Sprites/weeds/leaf_bit", [0.18, 0.18], [24, 24]))
    parts.append(part("dust", "Sprites/fx/dust_puff", [0.45, 0.45], [58, 58]))

    def idle(sprite):
        return {"plant": {"position": [[0, 0, y]], "sprite": [[0, sprite]],
                          "rotation": [[0, 0], [12, 4], [36, -4], [47, 0]],
                          "scale": [[0, 1, 1], [24, 1.03, 0.97], [47, 1, 1]]}}

    def removal(sprite, frames=20):
        tracks = {"plant": {"sprite": [[0, sprite]],
                            "position": [[0, 0, y], [3, 0, y - 0.03], [10, 0, y + 0.3], [frames - 1, 0, y + 0.42]],
                            "scale": [[0, 1, 1], [3, 1.1, 0.85], [8, 0.9, 1.15], [frames - 1, 0.35, 0.35]],
                            "rotation": [[0, 0], [frames - 1, 25]],
                            "alpha": [[0, 1], [10, 1], [frames - 1, 0]]}}
        for name, (dx, dy), turn in bits:
            tracks[name] = {"position": [[3, 0, 0.15], [frames - 1, dx, dy]], "rotation": [[3, 0], [frames - 1, turn]],
                            "alpha": [[0, 0], [2, 0], [3, 1], [frames - 6, 1], [frames - 1, 0]]}
        tracks["dust"] = {"position": [[2, 0, 0.05]], "scale": [[2, 0.4, 0.4], [frames - 1, 1.1, 1.1]],
                          "alpha": [[0, 0], [2, 0.8], [frames - 1, 0]]}
        return tracks

    seqs = [{"name": "weed_mini_idle", "frames": 48, "parts": idle("Sprites/weeds/weed_small")},
            {"name": "weed_idle", "frames": 48, "parts": idle("Sprites/weeds/weed_big")},
            {"name": "weed_mini_remove", "frames": 20, "parts": removal("Sprites/weeds/weed_small")},
            {"name": "weed_remove", "frames": 20, "parts": removal("Sprites/weeds/weed_big")}]
    return {"frameRate": 30, "parts": parts, "sequences": seqs}



# ---------------------------------------------------------------- the train (hover cars on a track)
# The locomotive faces right on a canvas of 160 x 128 px (1.25 x 1 unit), the wagons on 144 x 112
# px (1.125 x 0.875); both hover over a glowing pad. The locomotive's nose turbine turns once per
# 30 frames of its flight sequence, and its pad pulses, so it visibly runs when it moves.

def pad(x0, x1, y, glow):
    cy = HUES["cyan"]
    return (f'  <ellipse cx="{(x0 + x1) / 2:g}" cy="{y + 10}" rx="{(x1 - x0) / 2 + 4:g}" ry="7" fill="{INK}" opacity="0.25"/>\n'
            + f'  <ellipse cx="{(x0 + x1) / 2:g}" cy="{y + 3}" rx="{(x1 - x0) / 2:g}" ry="5" fill="{cy[2]}" opacity="{glow}"/>\n'
            + box(x0, y - 6, x1 - x0, 8, HUES["grey"][0], rx=4, width=3))


def locomotive(tier):
    d, base, l = art.accent(tier)
    g = HUES["grey"]
    b = pad(18, 126, 104, 0.7)
    # body: a long nose to the right, the cab at the back
    b += path("M14,96 L14,52 Q14,40 26,40 L84,40 Q96,40 104,50 L140,82 Q146,88 146,96 Z", base, width=4)
    b += path("M20,44 L82,44 Q92,44 98,52 L104,58 L20,58 Z", l, stroke=False, extra=' opacity="0.55"')
    b += path("M146,96 L40,96 L40,88 L140,88 Z", d, stroke=False, extra=' opacity="0.8"')
    # cab window and a light band of the tier
    b += box(24, 50, 34, 22, HUES["blue"][2], rx=4, width=3) + light(28, 53, 12, 4, 0.7, 2)
    b += rect(14, 78, 132, 6, g[2], rx=2, stroke=False)
    if tier >= 2:
        b += box(64, 30, 26, 12, g[1], rx=3, width=3)             # a roof module
    if tier >= 3:
        b += circle(136, 86, 4, HUES["gold"][2], width=2.5)        # a head lamp
        b += box(30, 34, 6, 8, g[0], rx=1, width=2.5)
    if tier >= 4:
        b += path("M60,30 L68,18 L72,30 Z", HUES["red"][1], width=2.5)  # an antenna fin
    # the turbine ring at the nose, its blades are their own part
    b += circle(112, 66, 14, g[2], width=3.5) + circle(112, 66, 9, INK, stroke=False, extra=' opacity="0.35"')
    b += line("M14,96 L146,96", INK, 4)
    return svg(b, 160, 128)


def turbine():
    g = HUES["grey"]
    b = ""
    for a in (0, 90, 180, 270):
        r = math.radians(a)
        x, y = 16 + 12 * math.cos(r), 16 - 12 * math.sin(r)
        x2, y2 = 16 + 12 * math.cos(r + 0.7), 16 - 12 * math.sin(r + 0.7)
        b += path(f"M16,16 L{x:.1f},{y:.1f} L{x2:.1f},{y2:.1f} Z", g[1], width=2)
    b += circle(16, 16, 4, HUES["gold"][1], width=2)
    return svg(b, 32, 32)


def pad_glow():
    cy = HUES["cyan"]
    return svg(f'  <ellipse cx="48" cy="8" rx="44" ry="6" fill="{cy[1]}" opacity="0.85"/>\n'
               f'  <ellipse cx="48" cy="8" rx="30" ry="3" fill="{WHITE}" opacity="0.6"/>\n', 96, 16)


def wagon_back(tier):
    """The wagon's tub behind its cargo: the back wall and the floor."""
    d, base, l = art.accent(tier)
    b = pad(16, 128, 90, 0.55)
    b += box(14, 36, 116, 50, d, rx=6, width=4)
    b += rect(20, 42, 104, 10, INK, rx=3, stroke=False, extra=' opacity="0.35"')
    return svg(b, 144, 112)


def wagon_front(tier):
    """The wagon's front wall over its cargo, with the tier's band."""
    d, base, l = art.accent(tier)
    g = HUES["grey"]
    b = path("M10,58 L134,58 L128,92 L16,92 Z", base, width=4)
    b += light(18, 62, 70, 5, 0.55)
    b += rect(12, 74, 120, 5, g[2], rx=2, stroke=False)
    if tier >= 3:
        for x in (30, 72, 114):
            b += circle(x, 84, 3.5, g[0], width=2)
    if tier >= 4:
        b += box(60, 52, 24, 8, HUES["gold"][1], rx=2, width=2.5)
    return svg(b, 144, 112)


def cargo():
    """A heap of x-energy crystals as wide as the tub; the fill raises it above the front wall."""
    cy = HUES["cyan"]
    b = path("M6,62 Q20,30 40,34 Q56,12 72,30 Q92,14 106,36 Q118,40 122,62 Z", cy[1], width=3.5)
    for x, y, h in ((26, 40, 16), (52, 24, 20), (80, 26, 18), (100, 38, 14)):
        b += path(f"M{x},{y + h} L{x + 6},{y} L{x + 12},{y + h} Z", cy[2], width=2.5)
    b += light(20, 44, 14, 4, 0.7, 2)
    return svg(b, 128, 64)


def locomotive_clip():
    parts = [part("body", "Sprites/train/locomotive_01", [1.25, 1], [160, 128]),
             part("turbine", "Sprites/train/turbine", [0.25, 0.25], [32, 32]),
             part("glow", "Sprites/train/pad_glow", [0.75, 0.125], [96, 16])]
    y = 0.3
    # the turbine ring's centre on the canvas: (112, 66) of 160 x 128
    tx, ty = round((112 - 80) / 128, 3), round(y + (64 - 66) / 128, 3)
    seqs = []
    for t in range(1, TRAIN_TIERS + 1):
        last = FLIGHT_FRAMES - 1
        seqs.append({"name": f"train{t}_flight", "frames": FLIGHT_FRAMES,
                     "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/train/locomotive_{t:02d}"]]},
                               "turbine": {"position": [[0, tx, ty]], "rotation": [[0, 0], [last, -348]]},
                               "glow": {"position": [[0, 0.12, round(y - 0.43, 3)]],
                                        "alpha": [[0, 0.35], [last // 2, 1], [last, 0.35]],
                                        "scale": [[0, 0.9, 1], [last // 2, 1.05, 1.3], [last, 0.9, 1]]}}})
    return {"frameRate": 30, "parts": parts, "sequences": seqs}


def wagon_clip():
    parts = [part("back", "Sprites/train/wagon_back_01", [1.125, 0.875], [144, 112]),
             part("cargo", "Sprites/train/cargo", [1.0, 0.5], [128, 64]),
             part("front", "Sprites/train/wagon_front_01", [1.125, 0.875], [144, 112])]
    y = 0.25
    last = WAGON_FILL_FRAMES - 1
    seqs = []
    for t in range(1, TRAIN_TIERS + 1):
        # frame 0 empty (the heap below the wall), the last frame heaped over it
        seqs.append({"name": f"trailer{t}_filling", "frames": WAGON_FILL_FRAMES,
                     "parts": {"back": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/train/wagon_back_{t:02d}"]]},
                               "cargo": {"position": [[0, 0, y - 0.2], [last, 0, y + 0.2]],
                                         "scale": [[0, 0.9, 0.6], [last, 1, 1]],
                                         "alpha": [[0, 0], [1, 1]]},
                               "front": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/train/wagon_front_{t:02d}"]]}}})
    return {"frameRate": 30, "parts": parts, "sequences": seqs}

# ---------------------------------------------------------------- output

def write_all(write):
    root = "assets/Sprites/obstacles"
    for n in range(1, OBSTACLE_STAGES + 1):
        write(f"{root}/rock_{n}.svg", rock(n))
    write(f"{root}/rubble.svg", rubble())
    write(f"{root}/rock_mini.svg", rock_mini())
    write(f"{root}/rubble_mini.svg", rubble(True))
    write(f"{root}/dot.svg", dot())
    for n in range(1, BAR_BACKS + 1):
        write(f"{root}/bar_back_{n}.svg", bar_back(n))
    write("assets/Sprites/weeds/weed_small.svg", weed(False))
    write("assets/Sprites/weeds/weed_big.svg", weed(True))
    write("assets/Sprites/weeds/leaf_bit.svg", leaf_bit())
    for t in range(1, TRAIN_TIERS + 1):
        write(f"assets/Sprites/train/locomotive_{t:02d}.svg", locomotive(t))
        write(f"assets/Sprites/train/wagon_back_{t:02d}.svg", wagon_back(t))
        write(f"assets/Sprites/train/wagon_front_{t:02d}.svg", wagon_front(t))
    write("assets/Sprites/train/turbine.svg", turbine())
    write("assets/Sprites/train/pad_glow.svg", pad_glow())
    write("assets/Sprites/train/cargo.svg", cargo())
    clips = {"map/obstacle": obstacle_clip(), "map/weed": weed_clip(), "train/locomotive": locomotive_clip(),
             "train/wagon": wagon_clip()}
    for name, data in clips.items():
        write(f"assets/Clips/{name}", json.dumps(data, indent=1) + "\n")


if __name__ == "__main__":
    write_all(art.write)
