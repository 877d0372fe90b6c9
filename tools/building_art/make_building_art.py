#!/usr/bin/env python3
"""Writes the art of the buildings on the map and in the lists: every building body at every tier
and visual stage, the status icons, the neighbour connectors, star badges and glows, the clips that
show them, and the 192 x 192 building icons. Run from the repository root; the output is committed.

Looks follow assets/Sprites/STYLE.md. A tier is an accent colour (brown, grey, gold, cyan, blue,
purple, green, red, then the ladder again with a light band) and a size (4 % per tier up to tier 6);
a visual stage keeps the body and adds parts (roof module or antenna, side tank or second module,
lights, crown piece).

Map bodies are drawn on a canvas of 128 x 176 px (1 x 1.375 world units at 128 px per unit), the
building's foot on the line y = 160; the clip places the canvas 0.2 units above the cell's centre.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art_shared"))
from dashes import dash_ellipse  # noqa: E402

INK = "#2a2438"
WHITE = "#ffffff"
HUES = {
    "green": ("#3f9b4f", "#5cc46a", "#9be39f"),
    "red": ("#a8323a", "#e8524a", "#ff9a8a"),
    "gold": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#2f5fa8", "#4a8fe0", "#a8d4ff"),
    "purple": ("#5a3a9a", "#8f62d9", "#c9aaff"),
    "cyan": ("#1f8f9a", "#3fd0d8", "#b4f4f4"),
    "brown": ("#6b4426", "#a86b3c", "#d9a56b"),
    "grey": ("#5e6472", "#9aa1ad", "#d6dae2"),
}
LADDER = ["brown", "grey", "gold", "cyan", "blue", "purple", "green", "red"]

# Bodies are designed on a 128-wide grid with the foot on y = 160 and drawn K times larger on
# their canvas, whose foot line is FOOT_PX; strokes are divided by K, so they keep their width.
K = 1.3
W, H = 160, 224          # body canvas, 1.25 x 1.75 world units
FOOT_PX = 208
FOOT = 160               # the foot line of the design grid
CX = 64
UNITS_Y = 0.33           # where the clip places the canvas centre above the cell's centre
SWF = 1.0                # stroke factor while a body is drawn (1 / K)


def accent(tier):
    return HUES[LADDER[(tier - 1) % len(LADDER)]]


def banded(tier):
    """From tier 9 on the ladder repeats with a light band."""
    return tier > len(LADDER)


def scale_of(tier):
    return 1.04 ** (min(tier, 6) - 1)


def two(n):
    return f"{n:02d}"


# ---------------------------------------------------------------- drawing helpers

def svg(body, w=W, h=H):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def rect(x, y, w, h, fill, rx=4, stroke=True, extra=""):
    s = f' stroke="{INK}" stroke-width="{4 * SWF:g}" stroke-linejoin="round"' if stroke else ""
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{fill}"{s}{extra}/>\n'


def path(d, fill, stroke=True, width=4, extra=""):
    s = (f' stroke="{INK}" stroke-width="{width * SWF:g}" stroke-linejoin="round" stroke-linecap="round"'
         if stroke else "")
    return f'  <path d="{d}" fill="{fill}"{s}{extra}/>\n'


def circle(cx, cy, r, fill, stroke=True, width=4, extra=""):
    s = f' stroke="{INK}" stroke-width="{width * SWF:g}"' if stroke else ""
    return f'  <circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}"{s}{extra}/>\n'


def ellipse(cx, cy, rx, ry, fill, stroke=True, width=4, extra=""):
    s = f' stroke="{INK}" stroke-width="{width * SWF:g}"' if stroke else ""
    return f'  <ellipse cx="{cx:g}" cy="{cy:g}" rx="{rx:g}" ry="{ry:g}" fill="{fill}"{s}{extra}/>\n'


def line(d, colour=INK, width=4):
    return (f'  <path d="{d}" fill="none" stroke="{colour}" stroke-width="{width * SWF:g}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n')


def light(x, y, w, h, opacity=0.5, rx=3):
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{WHITE}" opacity="{opacity}"/>\n'


def shade(x, y, w, h, rx=0):
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{INK}" opacity="0.22"/>\n'


def shadow(rx=46):
    return f'  <ellipse cx="{CX + 4}" cy="{FOOT + 3}" rx="{rx}" ry="9" fill="{INK}" opacity="0.25"/>\n'


def scaled(body, s, cx=CX, cy=FOOT):
    if abs(s - 1) < 1e-6:
        return body
    return f'  <g transform="translate({cx} {cy}) scale({s:.4f}) translate({-cx} {-cy})">\n{body}  </g>\n'


def star(cx, cy, r, fill="#f2b33d", width=2.5):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return (f'  <path d="M{" L".join(pts)} Z" fill="{fill}" stroke="{INK}" stroke-width="{width * SWF:g}" '
            f'stroke-linejoin="round"/>\n')


# ---------------------------------------------------------------- stage parts, shared by the kinds

def antenna(x, y, height=22, tip=None):
    tip = tip or HUES["red"][1]
    return line(f"M{x},{y} L{x},{y - height}") + circle(x, y - height - 3, 4.5, tip, width=3)


def side_tank(x, y, w, h, hue="cyan"):
    d, b, l = HUES[hue]
    return (rect(x, y, w, h, b, rx=w / 2) + light(x + 3, y + 5, 4, h - 14, 0.55, 2)
            + shade(x + w - 6, y + 4, 4, h - 8, 2) + line(f"M{x},{y + h * 0.45} L{x + w},{y + h * 0.45}", INK, 3))


def lamps(points, colour="#ffe08a"):
    out = ""
    for (x, y) in points:
        out += f'  <circle cx="{x}" cy="{y}" r="9" fill="{colour}" opacity="0.35"/>\n'
        out += circle(x, y, 4.5, colour, width=2.5)
    return out


def flag(x, y, hue="red", height=26, left=False):
    d, b, l = HUES[hue]
    sx = -1 if left else 1
    return (line(f"M{x},{y} L{x},{y - height}", INK, 3)
            + path(f"M{x},{y - height} L{x + sx * 16},{y - height + 5} L{x},{y - height + 11} Z", b, width=2.5))


def beacon(x, y, hue="gold"):
    d, b, l = HUES[hue]
    return (f'  <circle cx="{x}" cy="{y - 8}" r="13" fill="{b}" opacity="0.3"/>\n'
            + rect(x - 8, y - 4, 16, 6, HUES["grey"][2], rx=2)
            + path(f"M{x - 7},{y - 4} A7,7 0 0 1 {x + 7},{y - 4} Z", l, width=3)
            + circle(x - 2.5, y - 8, 2, WHITE, stroke=False))


# ---------------------------------------------------------------- building kinds

def miner_body(stage):
    """The energy miner: a metal block with a drill tower; its roof cap is the tier's accent part."""
    g = HUES["grey"]
    b = shadow(40)
    if stage >= 3:
        b += side_tank(16, 116, 16, 44, "cyan")
    # tower
    b += path("M46,104 L56,52 L72,52 L82,104 Z", g[2], width=4)
    b += line("M51,92 L77,68 M77,92 L51,68 M54,68 L74,68 M50,86 L78,86", g[0], 3)
    b += path("M46,104 L56,52 L72,52 L82,104 Z", "none", width=4)
    # block
    b += rect(30, 100, 68, 60, g[1], rx=5)
    b += shade(80, 104, 15, 53)
    b += light(34, 104, 40, 6, 0.5)
    b += rect(52, 126, 22, 34, g[0], rx=3)
    b += rect(36, 116, 12, 10, HUES["cyan"][1], rx=2)
    b += light(38, 118, 4, 5, 0.7, 1)
    # crystal hopper at the foot
    b += path("M84,160 L88,146 L94,152 L98,144 L102,160 Z", HUES["cyan"][1], width=3)
    if stage >= 2:
        b += antenna(72, 46, 24)
    if stage >= 4:
        b += lamps([(28, 90), (100, 90)])
    if stage >= 5:
        b += flag(100, 88, "red")
    if stage >= 6:
        b += beacon(62, 45, "gold") + flag(28, 88, "gold", left=True)
    return b


def miner_accent(tier):
    d, base, l = accent(tier)
    b = rect(26, 92, 76, 13, base, rx=5)
    b += light(31, 95, 40, 3.5, 0.55, 1.5)
    b += rect(54, 44, 20, 9, base, rx=3)
    if banded(tier):
        b += rect(26, 97, 76, 4, l, rx=1, stroke=False)
    return b


def research_body(tier, stage):
    """A laboratory: a pale block under a dome in the tier's accent."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    p = HUES["purple"]
    b = ""
    if stage >= 3:
        b += rect(92, 124, 20, 36, p[2], rx=3) + shade(104, 127, 5, 30) + rect(96, 132, 8, 8, p[1], rx=2)
    if stage >= 2:
        b += line("M40,98 L30,78", INK, 3) + path("M20,82 A12,12 0 0 1 38,70 Z", g[2], width=3)
    # dome
    b += path("M34,112 A30,30 0 0 1 94,112 Z", base, width=4)
    b += path("M42,104 A22,22 0 0 1 60,86", "none", stroke=False) + line("M42,104 A22,22 0 0 1 58,87", l, 5)
    b += line("M64,82 L64,112", d, 3)
    if banded(tier):
        b += line("M37,104 L91,104", l, 4)
    # block
    b += rect(30, 110, 68, 50, g[2], rx=5)
    b += shade(82, 114, 13, 43)
    b += light(34, 114, 36, 5, 0.6)
    b += rect(54, 132, 20, 28, p[0], rx=3)
    win = "#ffe08a" if stage >= 4 else p[2]
    b += rect(36, 122, 12, 12, win, rx=2) + rect(80, 122, 10, 12, win, rx=2)
    if stage >= 4:
        b += lamps([(34, 110), (94, 110)], "#ffe08a")
    if stage >= 5:
        b += beacon(64, 82, "purple") + flag(92, 108, "purple")
    return shadow(40) + scaled(b, scale_of(tier))


def battery_body(tier, charged):
    """An energy store: three cells under a cap in the tier's accent; the second look adds a
    stack on top and lights."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    c = HUES["cyan"]
    b = ""
    for i, x in enumerate((32, 54, 76)):
        b += rect(x, 110, 20, 50, g[1], rx=6)
        b += rect(x + 4, 124, 12, 30, c[0], rx=3, stroke=False)
        b += rect(x + 4, 124 + (0 if charged else 10), 12, 30 - (0 if charged else 10), c[1], rx=3, stroke=False)
        b += light(x + 3, 114, 4, 40, 0.45, 2)
    b += rect(28, 98, 72, 14, base, rx=5)
    b += light(32, 101, 40, 3.5, 0.55, 1.5)
    if banded(tier):
        b += rect(28, 104, 72, 4, l, rx=1, stroke=False)
    if charged:
        b += rect(44, 72, 40, 28, g[2], rx=5) + shade(74, 75, 7, 22)
        b += path("M66,76 L56,88 H64 L60,98 L72,84 H64 Z", c[1], width=2.5)
        b += lamps([(32, 98), (96, 98)], c[2])
    return shadow(40) + scaled(b, scale_of(tier))


def converter_body(tier):
    """The ore converter: a hall with a saw-tooth roof in the tier's accent, an ore hopper on the
    left and a chimney on the right."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    br = HUES["brown"]
    b = rect(84, 66, 14, 46, g[1], rx=2) + shade(92, 69, 4, 40) + rect(82, 62, 18, 8, g[0], rx=2)
    b += path("M24,112 L28,96 L52,96 L48,112 Z", br[1], width=4)
    b += path("M30,100 L36,90 L42,98 L48,92 L50,100 Z", br[2], width=3)
    b += rect(26, 110, 80, 50, g[2], rx=5)
    b += shade(88, 114, 15, 43)
    b += light(30, 114, 44, 5, 0.6)
    b += path("M26,112 L26,98 L46,112 L46,98 L66,112 L66,98 L86,112 L86,98 L106,112 Z", base, width=4)
    if banded(tier):
        b += line("M30,109 L102,109", l, 4)
    b += rect(54, 132, 24, 28, g[0], rx=3)
    b += line("M54,140 L78,140 M54,148 L78,148", g[1], 3)
    b += rect(32, 124, 14, 12, HUES["cyan"][1], rx=2) + rect(86, 124, 12, 12, HUES["cyan"][1], rx=2)
    return shadow(42) + scaled(b, scale_of(tier))


def platform_back(tier):
    """The robot platform: a round pad whose ring marks carry the tier."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    b = rect(30, 136, 8, 22, g[0], rx=2) + rect(90, 136, 8, 22, g[0], rx=2)
    b += ellipse(64, 136, 50, 22, g[1])
    b += ellipse(64, 134, 38, 15, g[2], width=3)
    b += ellipse(64, 134, 26, 9, "none", width=0, stroke=False)
    # The dashed ring as separate strokes (the rasteriser's own dashing is not reproducible).
    b += (f'  <path d="{dash_ellipse(64, 134, 30, 11, (10, 6))}" fill="none" stroke="{base}" '
          f'stroke-width="{5 * SWF:g}"/>\n')
    if banded(tier):
        b += f'  <ellipse cx="64" cy="134" rx="18" ry="6" fill="{l}" stroke="{INK}" stroke-width="{3 * SWF:g}"/>\n'
    b += light(40, 124, 22, 4, 0.5, 2)
    return shadow(50) + scaled(b, scale_of(tier))


def platform_front(tier):
    d, base, l = accent(tier)
    g = HUES["grey"]
    b = path("M14,136 A50,22 0 0 0 114,136 L114,144 A50,22 0 0 1 14,144 Z", g[0], width=4)
    b += lamps([(34, 152), (64, 157), (94, 152)], l)
    b += rect(54, 150, 20, 6, base, rx=2, stroke=False)
    if banded(tier):
        b += path("M22,146 A46,18 0 0 0 106,146", "none", stroke=False)
        b += line("M24,147 A46,18 0 0 0 104,147", WHITE, 3)
    return scaled(b, scale_of(tier))


def office_body(tier, stage):
    """The ore sales office: a tower of windows under an awning in the tier's accent, with a pad
    for its ship on the roof from the second stage."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    bl = HUES["blue"]
    b = ""
    if stage >= 3:
        b += rect(86, 112, 24, 48, g[1], rx=4) + shade(100, 115, 7, 42)
        b += rect(91, 120, 8, 8, "#ffe08a", rx=2) + rect(91, 134, 8, 8, "#ffe08a", rx=2)
    b += rect(36, 62, 56, 98, g[2], rx=5)
    b += shade(76, 66, 13, 91)
    b += light(40, 66, 30, 5, 0.6)
    lit = "#ffe08a" if stage >= 3 else bl[2]
    for row in range(4):
        for col in range(3):
            b += rect(42 + col * 15, 76 + row * 16, 10, 10, lit if (row + col) % 2 == 0 else bl[1], rx=2,
                      extra="")
    b += rect(30, 56, 68, 12, base, rx=4)
    b += light(34, 59, 36, 3, 0.55, 1.5)
    if banded(tier):
        b += rect(30, 61, 68, 3.5, l, rx=1, stroke=False)
    b += rect(54, 136, 20, 24, bl[0], rx=3)
    if stage >= 2:
        b += ellipse(58, 52, 20, 5, g[1], width=3) + antenna(88, 56, 16)
    if stage >= 3:
        b += lamps([(30, 62), (98, 62)])
    return shadow(42) + scaled(b, scale_of(tier))


def refiller_body(shutter=False):
    """The refiller drone station: a fuel tank beside a hangar whose door the gate shuts (the gate
    is a part of its own; the icon draws it shut)."""
    g = HUES["grey"]
    c = HUES["cyan"]
    gd = HUES["gold"]
    b = shadow(46)
    b += side_tank(16, 94, 28, 66, "cyan")
    b += rect(48, 102, 62, 58, g[1], rx=5) + shade(96, 105, 11, 52) + light(52, 106, 30, 4, 0.5)
    b += rect(54, 94, 50, 10, gd[1], rx=3) + light(58, 96, 24, 3, 0.55, 1.5)
    b += rect(REFILLER_DOOR[0], REFILLER_DOOR[1], REFILLER_DOOR[2], REFILLER_DOOR[3], "#3a3448", rx=3)
    b += light(REFILLER_DOOR[0] + 4, REFILLER_DOOR[1] + 4, 6, 20, 0.18, 2)
    if shutter:
        b += refiller_shutter_design()
    b += lamps([(58, 92), (100, 92)], gd[2])
    b += rect(30, 84, 4, 10, g[0], rx=1, stroke=False) + line("M32,84 L46,78 L56,92", INK, 3)
    return b


# The hangar's door in design units: x, y, width, height.
REFILLER_DOOR = (60, 120, 36, 40)


def refiller_shutter_design():
    x, y, w, h = REFILLER_DOOR
    g = HUES["grey"]
    b = rect(x, y, w, h, g[2], rx=3)
    for i in range(1, 5):
        b += line(f"M{x + 3},{y + i * h / 5:g} L{x + w - 3},{y + i * h / 5:g}", g[0], 2.5)
    b += rect(x + w / 2 - 5, y + h - 7, 10, 4, INK, rx=2, stroke=False, extra=' opacity="0.4"')
    return b


def engineers_body(stage):
    """The engineers' workshop: a shed with a gear sign; the second stage adds a crane."""
    g = HUES["grey"]
    gd = HUES["gold"]
    br = HUES["brown"]
    b = shadow(44)
    if stage >= 2:
        b += line("M96,160 L96,60 L40,60", INK, 7) + line("M96,160 L96,60 L40,60", gd[1], 3)
        b += line("M46,60 L46,84", INK, 2.5) + rect(40, 84, 12, 8, g[0], rx=2)
    b += path("M26,116 L64,88 L102,116 Z", br[1], width=4)
    b += line("M34,112 L64,92", br[2], 4)
    b += rect(30, 114, 68, 46, br[2], rx=4)
    b += shade(82, 117, 13, 40)
    b += rect(50, 130, 28, 30, br[0], rx=3)
    b += line("M50,140 L78,140 M50,150 L78,150", br[1], 3)
    # gear sign
    import math
    teeth = []
    for i in range(16):
        a = i * math.pi / 8
        r = 13 if i % 2 == 0 else 9.5
        teeth.append(f"{64 + r * math.cos(a):.1f},{108 + r * math.sin(a):.1f}")
    b += path("M" + " L".join(teeth) + " Z", gd[1], width=3)
    b += circle(64, 108, 4, br[0], width=2.5)
    return b


# ---------------------------------------------------------------- decorations and icons

def connector(horizontal):
    c = HUES["cyan"]
    if horizontal:   # 0.5 x 0.25 units
        w, h = 64, 32
        b = rect(4, 10, 56, 12, HUES["grey"][1], rx=6) + rect(10, 13, 44, 6, c[1], rx=3, stroke=False)
        b += light(12, 13, 18, 2, 0.7, 1)
    else:            # 0.25 x 0.75 units
        w, h = 32, 96
        b = rect(10, 4, 12, 88, HUES["grey"][1], rx=6) + rect(13, 10, 6, 76, c[1], rx=3, stroke=False)
        b += light(13, 12, 2, 24, 0.7, 1)
    return svg(b, w, h)


def neib_stars(count):
    spots, r = {1: ([(32, 32)], 22), 2: ([(18, 34), (46, 34)], 15),
                3: ([(15, 40), (32, 22), (49, 40)], 13),
                4: ([(18, 18), (46, 18), (18, 46), (46, 46)], 13)}[count]
    b = circle(32, 32, 30, INK, stroke=False, extra=' opacity="0.45"')
    for (x, y) in spots:
        b += star(x, y, r)
    return svg(b, 64, 64)


def glow(hue, count):
    d, base, l = HUES[hue]
    op = 0.25 + 0.12 * count
    r = 40 + 5 * count
    return svg(f'  <defs><radialGradient id="g"><stop offset="0" stop-color="{l}" stop-opacity="{op:.2f}"/>'
               f'<stop offset="0.6" stop-color="{base}" stop-opacity="{op * 0.6:.2f}"/>'
               f'<stop offset="1" stop-color="{base}" stop-opacity="0"/></radialGradient></defs>\n'
               f'  <ellipse cx="64" cy="64" rx="{r}" ry="{r * 0.8:.1f}" fill="url(#g)"/>\n', 128, 128)


def lamp(hue):
    d, base, l = HUES[hue]
    return svg(f'  <circle cx="16" cy="16" r="14" fill="{l}" opacity="0.45"/>\n'
               f'  <circle cx="16" cy="16" r="7" fill="{WHITE}" opacity="0.85"/>\n', 32, 32)


def status_icons():
    bl, rd, gd, cy, gr = HUES["blue"], HUES["red"], HUES["gold"], HUES["cyan"], HUES["grey"]

    def zee(x, y, s):
        return path(f"M{x},{y} h{s} v{s * 0.25} l{-s * 0.6},{s * 0.5} h{s * 0.6} v{s * 0.25} h{-s} "
                    f"v{-s * 0.25} l{s * 0.6},{-s * 0.5} h{-s * 0.6} Z", bl[2], width=3)
    out = {}
    out["zzz"] = svg(circle(32, 34, 27, INK, stroke=False, extra=' opacity="0.45"')
                     + zee(10, 30, 20) + zee(30, 18, 15) + zee(45, 9, 11), 64, 64)
    out["no_fuel"] = svg(circle(32, 34, 29, INK, stroke=False, extra=' opacity="0.45"')
                         + path("M14,20 L24,10 H48 V56 H14 Z", rd[1], width=3.5)
                         + rect(18, 12, 10, 5, rd[0], rx=1.5, stroke=False)
                         + light(18, 24, 5, 26, 0.5, 2)
                         + path("M20,48 A12,12 0 0 1 44,48 Z", WHITE, width=3)
                         + line("M32,48 L23,40", rd[0], 3.5)
                         + circle(32, 48, 2.5, INK, stroke=False), 64, 64)
    out["sparks"] = svg(star(30, 30, 20, gd[1]) + star(48, 46, 11, gd[2]) + star(14, 50, 8, gd[2])
                        + circle(30, 30, 4, WHITE, stroke=False), 64, 64)
    out["exclamation"] = svg(path("M32,6 L60,56 H4 Z", rd[1], width=4)
                             + path("M32,12 L10,52", "none", stroke=False)
                             + line("M27,16 L10,48", rd[2], 4)
                             + rect(29, 20, 6, 20, WHITE, rx=3, stroke=False)
                             + circle(32, 48, 3.6, WHITE, stroke=False), 64, 64)
    out["lightning"] = svg(path("M38,4 L14,36 H30 L24,60 L50,26 H34 Z", cy[1], width=3.5)
                           + path("M38,4 L14,36 H22 L36,14 Z", WHITE, stroke=False, extra=' opacity="0.45"'), 64, 64)
    out["smoke"] = svg(circle(22, 40, 13, gr[2], width=3) + circle(38, 32, 15, gr[2], width=3)
                       + circle(46, 46, 10, gr[1], width=3) + light(16, 32, 8, 4, 0.6, 2), 64, 64)
    return out


# ---------------------------------------------------------------- the catalogue of looks

def building_rows():
    """(kind, tier) of every building row of the design data."""
    rows = [("energy", t) for t in range(1, 7)] + [("research", t) for t in range(1, 6)]
    rows += [("office", t) for t in range(1, 8)] + [("battery", t) for t in range(1, 8)]
    rows += [("oreconverter", t) for t in range(1, 8)] + [("ship", t) for t in range(1, 15)]
    rows += [("train", t) for t in range(1, 5)] + [("refiller", 1), ("engineers", 1), ("plate", 1)]
    return rows


def icon_look(kind, tier):
    """The art of a building at its first stage, for its icon."""
    if kind == "energy":
        return miner_body(1) + miner_accent(tier)
    if kind == "research":
        return research_body(tier, 1)
    if kind == "office":
        return office_body(tier, 1)
    if kind == "battery":
        return battery_body(tier, False)
    if kind == "oreconverter":
        return converter_body(tier)
    if kind == "ship":
        return platform_back(tier) + platform_front(tier)
    if kind == "refiller":
        return refiller_body(shutter=True)
    if kind == "engineers":
        return engineers_body(1)
    if kind == "train":
        return train_icon_look(tier)
    return plate_look()


def train_icon_look(tier):
    d, base, l = accent(tier)
    g = HUES["grey"]
    b = shadow(48)
    b += rect(18, 104, 70, 44, base, rx=8) + light(22, 108, 40, 5, 0.55) + shade(72, 108, 12, 36)
    b += rect(62, 84, 30, 30, g[2], rx=4) + rect(68, 90, 18, 12, HUES["blue"][2], rx=2)
    b += rect(26, 88, 12, 18, g[0], rx=2)
    b += path("M88,132 L108,148 H88 Z", g[1], width=3)
    for x in (34, 58, 80):
        b += circle(x, 150, 9, g[0], width=3) + circle(x, 150, 3, g[2], stroke=False)
    if banded(tier):
        b += rect(18, 126, 70, 4, l, rx=1, stroke=False)
    return scaled(b, scale_of(tier))


def plate_look():
    g = HUES["grey"]
    b = shadow(44) + path("M20,140 L44,116 H108 L84,140 Z", g[1], width=4)
    b += path("M20,140 V150 H84 L108,126 V116 L84,140 Z", g[0], width=4) + light(46, 120, 30, 4, 0.6)
    return b


ICON_BACKS = {"energy": "cyan", "research": "purple", "office": "gold", "battery": "cyan",
              "oreconverter": "brown", "ship": "blue", "train": "red", "refiller": "cyan",
              "engineers": "gold", "plate": "grey"}


def building_icon(kind, tier, stage):
    """192 x 192: a rounded back in the kind's hue, the building, and under it one star per
    neighbour the stage stands for (stage 1: none)."""
    d, base, l = HUES[ICON_BACKS[kind]]
    b = rect(8, 8, 176, 176, l, rx=28)
    b += rect(16, 14, 160, 12, WHITE, rx=6, stroke=False, extra=' opacity="0.45"')
    global SWF
    SWF = 1 / 1.1
    look = icon_look(kind, tier)
    SWF = 1.0
    b += f'  <g transform="translate(96 166) scale(1.1) translate({-CX} {-FOOT})">\n{look}  </g>\n'
    stars = stage - 1
    if stars > 0:
        b += rect(96 - 18 * stars, 150, 36 * stars, 32, INK, rx=16, stroke=False, extra=' opacity="0.55"')
        for i in range(stars):
            b += star(96 - 18 * (stars - 1) + 36 * i, 166, 13)
    return svg(b, 192, 192)


# ---------------------------------------------------------------- clips

BODY = {"size": [W / 128, H / 128], "pixels": [W, H]}


def body_part(name, sprite):
    return dict(name=name, sprite=sprite, **BODY)


def clip(parts, sequences):
    return {"frameRate": 30, "parts": parts, "sequences": sequences}


def pulse(frames, low=0.35):
    return [[0, 1], [frames // 2, low], [frames - 1, 1]]


def clips():
    out = {}
    y = UNITS_Y
    lamp_part = lambda name, hue: {"name": name, "sprite": f"Sprites/buildings/lamp_{hue}",
                                   "size": [0.25, 0.25], "pixels": [32, 32]}
    out["buildings/miner"] = clip(
        [body_part("body", "Sprites/buildings/miner_body_01"),
         body_part("accent", "Sprites/buildings/miner_accent_01"), lamp_part("lamp", "cyan")],
        [{"name": "miner_bac_{XX}", "frames": 40, "variants": {"XX": [1, 6]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/miner_body_{XX}"]]},
                    "accent": {"position": [[0, 0, y]]},
                    "lamp": {"position": [[0] + at(64, 52)], "alpha": pulse(40, 0.1)}}}])
    out["buildings/research"] = clip(
        [body_part("body", "Sprites/buildings/research_01_01"),
         {"name": "glint", "sprite": "Sprites/fx/spark", "size": [0.2, 0.2], "pixels": [32, 32]}],
        [{"name": "building_research_{T}_up_{L}", "frames": 60, "variants": {"T": [1, 5], "L": [1, 5]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/research_{T}_{L}"]]},
                    "glint": {"position": [[0] + at(48, 96, 1.08)], "alpha": [[0, 0], [30, 0], [38, 1], [46, 0]],
                              "scale": [[30, 0.4, 0.4], [38, 1, 1], [46, 0.4, 0.4]], "rotation": [[30, 0], [46, 90]]}}}])
    out["buildings/battery"] = clip(
        [body_part("body", "Sprites/buildings/battery_01"), lamp_part("charge", "cyan")],
        [{"name": "ore_warehouse_up{NN}", "frames": 48, "variants": {"NN": [1, 14]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/battery_{NN}"]]},
                    "charge": {"position": [[0] + at(64, 150), [47] + at(64, 128)], "alpha": pulse(48, 0.0)}}}])
    out["buildings/factory"] = clip(
        [body_part("body", "Sprites/buildings/converter_01"),
         {"name": "smoke", "sprite": "Sprites/fx/dust_puff", "size": [0.3, 0.3], "pixels": [38, 38]}],
        [{"name": "ore_station_{TT}", "frames": 45, "variants": {"TT": [1, 7]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/converter_{TT}"]]},
                    "smoke": {"position": [[0] + at(91, 60, 1.1), [44] + at(100, 20, 1.1)],
                              "scale": [[0, 0.6, 0.6], [44, 1.2, 1.2]], "alpha": [[0, 0], [8, 0.9], [44, 0]]}}}])
    out["buildings/office"] = clip(
        [body_part("body", "Sprites/buildings/office_01_01"), lamp_part("window", "gold")],
        [{"name": "office_{T}_{S}", "frames": 50, "variants": {"T": [1, 7], "S": [1, 3]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/office_{T}_{S}"]]},
                    "window": {"position": [[0] + at(62, 97, 1.1)], "alpha": pulse(50, 0.0)}}}])
    out["buildings/refiller"] = clip(
        [body_part("body", "Sprites/buildings/refiller_01"), lamp_part("lamp", "gold")],
        [{"name": "Default", "frames": 40,
          "parts": {"body": {"position": [[0, 0, y]]},
                    "lamp": {"position": [[0] + at(100, 92)], "alpha": pulse(40, 0.1)}}}])
    out["buildings/engineers"] = clip(
        [body_part("body", "Sprites/buildings/engineers_01")],
        [{"name": "engineers_{S}", "frames": 1, "variants": {"S": [1, 2]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/engineers_{S}"]]}}}])
    out["status/no_fuel"] = clip(
        [{"name": "can", "sprite": "Sprites/status/no_fuel", "size": [0.6, 0.6], "pixels": [77, 77]}],
        [{"name": "Default", "frames": 30,
          "parts": {"can": {"scale": [[0, 1, 1], [4, 1.15, 1.15], [8, 1, 1]], "alpha": [[0, 1], [15, 0.65], [29, 1]]}}}])
    return out


# ---------------------------------------------------------------- drones, the office ship, conveyors, the fuel bar

OFFICE_TIERS = 7
DRONE_FLIGHT = (0.0, 0.45)   # the drone's body over its object while it flies
SHIP_FLIGHT_Y = 1.3          # the office ship's hull over its object while it flies


def part(name, sprite, w, h):
    """A clip part of w x h world units at the map's 128 px per unit."""
    return {"name": name, "sprite": sprite, "size": [w, h], "pixels": [round(w * 128), round(h * 128)]}


def refiller_gate_svg():
    x, y, w, h = REFILLER_DOOR
    pw, ph = round(w * K), round(h * K)
    return svg(f'  <g transform="scale({K}) translate({-x} {-y})">\n{drawn(refiller_shutter_design)}  </g>\n', pw, ph)


def drone_body():
    """A small fuel drone in the refiller's cyan: a round hull with a lamp eye, a gold tank below,
    two rotor arms and skids (80 x 56 px)."""
    c, g, gd = HUES["cyan"], HUES["grey"], HUES["gold"]
    b = line("M12,22 L68,22", INK, 5) + line("M12,22 L68,22", g[1], 2)
    b += rect(8, 16, 8, 8, g[0], rx=2) + rect(64, 16, 8, 8, g[0], rx=2)
    b += line("M30,44 L26,52 M50,44 L54,52 M22,52 L32,52 M48,52 L58,52", INK, 3)
    b += rect(30, 36, 20, 10, gd[1], rx=4, extra="") + light(33, 38, 8, 2, 0.55, 1)
    b += ellipse(40, 28, 18, 12, c[1]) + f'  <ellipse cx="35" cy="23" rx="8" ry="4" fill="{WHITE}" opacity="0.5"/>\n'
    b += f'  <path d="M46,34 A18,12 0 0 0 57,28" fill="none" stroke="{c[0]}" stroke-width="3" stroke-linecap="round"/>\n'
    b += circle(44, 28, 4.5, gd[2], width=2.5)
    return svg(b, 80, 56)


def drone_rotor(phase):
    g = HUES["grey"]
    b = ""
    for x in (12, 68):
        if phase == 0:
            b += ellipse(x, 14, 13, 2.5, g[2], width=2) + circle(x, 14, 2.5, g[0], stroke=False)
        else:
            b += (f'  <ellipse cx="{x}" cy="14" rx="11" ry="4.5" fill="{g[2]}" opacity="0.55"/>\n'
                  + ellipse(x, 14, 5, 2, g[2], width=2) + circle(x, 14, 2.5, g[0], stroke=False))
    return svg(b, 80, 56)


def drone_hose():
    """The fuel hose the drone lowers to a platform, from the top left to a nozzle at the lower right."""
    c = HUES["cyan"]
    d = "M8,6 C20,30 44,26 58,56"
    b = line(d, INK, 10) + line(d, c[1], 5) + line("M10,8 C18,22 26,26 34,28", c[2], 2)
    b += rect(52, 52, 10, 8, HUES["grey"][1], rx=2)
    return svg(b, 64, 64)


def drone_drop():
    c = HUES["cyan"]
    return svg(path("M8,2 C12,8 14,10 14,12 A6,6 0 0 1 2,12 C2,10 4,8 8,2 Z", c[2], width=2), 16, 16)


def drone_glow():
    c = HUES["cyan"]
    return svg(f'  <defs><radialGradient id="g"><stop offset="0" stop-color="{c[2]}" stop-opacity="0.7"/>'
               f'<stop offset="1" stop-color="{c[1]}" stop-opacity="0"/></radialGradient></defs>\n'
               f'  <ellipse cx="32" cy="32" rx="30" ry="30" fill="url(#g)"/>\n', 64, 64)


def office_ship(tier):
    """The office's transport ship, nose to the right, its hull in the tier's accent, a cargo hold
    under it (96 x 64 px)."""
    d, base, l = accent(tier)
    g, bl = HUES["grey"], HUES["blue"]
    b = f'  <ellipse cx="48" cy="60" rx="26" ry="3" fill="{INK}" opacity="0.0"/>\n'
    b += path("M14,22 L8,8 L22,10 L30,22 Z", d, width=3.5)
    b += rect(30, 40, 36, 14, g[1], rx=4) + shade(56, 42, 8, 10, 2)
    b += line("M38,40 L38,54 M48,40 L48,54 M58,40 L58,54", g[0], 2.5)
    b += path("M10,30 C10,20 30,16 56,16 C74,16 88,24 90,32 C88,40 74,44 56,44 L18,44 C12,44 10,38 10,30 Z", base)
    b += path("M16,26 C22,20 40,19 56,19", "none", stroke=False) + line("M18,25 C26,20 42,20 54,20", l, 4)
    b += path("M62,22 C72,22 82,26 86,31 L64,31 Z", bl[2], width=3) + line("M66,25 L72,25", WHITE, 2.5)
    b += rect(4, 26, 8, 10, g[0], rx=2)
    b += circle(36, 32, 3.5, l, width=2.5) + circle(46, 32, 3.5, l, width=2.5)
    return svg(b, 96, 64)


def office_ship_flame():
    gd, rd = HUES["gold"], HUES["red"]
    b = f'  <ellipse cx="48" cy="16" rx="24" ry="12" fill="{gd[2]}" opacity="0.35"/>\n'
    b += path("M32,4 L64,4 L56,22 L48,40 L40,22 Z", gd[1], width=3)
    b += path("M40,6 L56,6 L51,18 L48,28 L45,18 Z", gd[2], stroke=False)
    b += path("M44,6 L52,6 L48,16 Z", WHITE, stroke=False, extra=' opacity="0.7"')
    return svg(b, 96, 48)


def tractor_beam():
    c = HUES["cyan"]
    return svg(f'  <path d="M14,0 L50,0 L62,128 L2,128 Z" fill="{c[2]}" opacity="0.35"/>\n'
               f'  <path d="M24,0 L40,0 L46,128 L18,128 Z" fill="{WHITE}" opacity="0.3"/>\n', 64, 128)


def conveyor(phase):
    """A belt piece, 80 x 28 px, its chevrons pointing left (the way the ore goes at turn 0),
    shifted by a third of their spacing per phase; rollers at both ends hide where they come and go."""
    g, c = HUES["grey"], HUES["cyan"]
    b = rect(4, 4, 72, 20, g[0], rx=6) + rect(8, 8, 64, 12, "#3a3448", rx=3, stroke=False)
    for k in range(-1, 6):
        x = 14 + 6 * phase + 14 * k
        if 6 <= x <= 70:
            b += line(f"M{x + 4},{9} L{x - 1},{14} L{x + 4},{19}", c[1], 3)
    for x in (10, 70):
        b += circle(x, 14, 8, g[1], width=3) + circle(x, 14, 2.5, g[0], stroke=False)
    b += light(18, 5, 40, 2.5, 0.45, 1)
    return svg(b, 80, 28)


def fuel_bar(part):
    """The fuel bar under a platform: the back (80 x 16 px) and the fill (72 x 10 px)."""
    if part == "back":
        return svg(rect(2, 2, 76, 12, INK, rx=6, stroke=False, extra=' opacity="0.55"')
                   + rect(2, 2, 76, 12, "none", rx=6, extra=""), 80, 16)
    gr = HUES["green"]
    return svg(rect(0, 0, 72, 10, gr[1], rx=4, stroke=False) + rect(3, 2, 40, 2.5, gr[2], rx=1, stroke=False)
               + rect(0, 7, 72, 3, gr[0], rx=1.5, stroke=False), 72, 10)


def fleet_clips():
    out = {}
    gate_c = at(REFILLER_DOOR[0] + REFILLER_DOOR[2] / 2, REFILLER_DOOR[1] + REFILLER_DOOR[3] / 2)
    gate_w, gate_h = round(REFILLER_DOOR[2] * K) / 128, round(REFILLER_DOOR[3] * K) / 128
    top = gate_c[1] + gate_h / 2
    def shut(s):
        return [round(gate_c[0], 3), round(top - gate_h * s / 2, 3)]
    out["buildings/refiller_gate"] = clip(
        [part("shutter", "Sprites/buildings/refiller_gate", gate_w, gate_h)],
        [{"name": "Default", "frames": 15,
          "parts": {"shutter": {"position": [[0] + shut(1), [14] + shut(0.12)], "scale": [[0, 1, 1], [14, 1, 0.12]]}}}])

    # The drone: at rest inside the hangar's door, out and up to its flight height on take-off.
    door = at(REFILLER_DOOR[0] + REFILLER_DOOR[2] / 2, REFILLER_DOOR[1] + REFILLER_DOOR[3] * 0.6)
    fx, fy = DRONE_FLIGHT
    rotor = [[f, f"Sprites/units/drone_rotor_{(f // 2) % 2 + 1}"] for f in range(0, 30, 2)]
    parts = [part("glow", "Sprites/units/drone_glow", 0.5, 0.5), part("hose", "Sprites/units/drone_hose", 0.5, 0.5),
             part("drop", "Sprites/units/drone_drop", 0.125, 0.125), part("body", "Sprites/units/drone_body", 0.625, 0.4375),
             part("rotor", "Sprites/units/drone_rotor_1", 0.625, 0.4375)]
    take_off = {"position": [[0] + door, [6, door[0], door[1] + 0.12], [20, fx, fy], [29, fx, fy]],
                "scale": [[0, 0.6, 0.6], [6, 0.8, 0.8], [20, 1, 1]], "alpha": [[0, 0], [5, 1]]}
    hover = {"position": [[0, fx, fy], [6, fx, fy + 0.03], [11, fx, fy]]}
    hose_at = [round(fx + 0.235, 3), round(fy - 0.3, 3)]
    drops = []
    for i, f in enumerate((8, 20, 32)):
        drops += [[f, fx + 0.04, fy - 0.09], [f + 10, fx + 0.42, fy - 0.5]]
    charge_drop = {"position": drops, "alpha": [[0, 0], [7, 0], [8, 1], [18, 1], [19, 0], [20, 1], [30, 1], [31, 0],
                                                [32, 1], [42, 1], [43, 0]]}
    out["units/refiller_drone"] = clip(parts, [
        {"name": "refueling_on", "frames": 30,
         "parts": {"body": take_off, "rotor": dict(take_off, sprite=rotor)}},
        {"name": "refueling_flight", "frames": 12,
         "parts": {"body": hover, "rotor": dict(hover, sprite=rotor[:6])}},
        {"name": "refueling_charging", "frames": 45,
         "parts": {"body": {"position": [[0, fx, fy]]}, "rotor": {"position": [[0, fx, fy]], "sprite": rotor + [[30, "Sprites/units/drone_rotor_1"], [32, "Sprites/units/drone_rotor_2"], [34, "Sprites/units/drone_rotor_1"], [36, "Sprites/units/drone_rotor_2"], [38, "Sprites/units/drone_rotor_1"], [40, "Sprites/units/drone_rotor_2"], [42, "Sprites/units/drone_rotor_1"]]},
                   "hose": {"position": [[0] + hose_at], "alpha": [[0, 0], [6, 1], [38, 1], [44, 0]],
                            "scale": [[0, 0.5, 0.5], [6, 1, 1]]},
                   "drop": charge_drop,
                   "glow": {"position": [[0, fx + 0.45, fy - 0.55]], "alpha": [[0, 0], [8, 0.2], [22, 0.9], [36, 0.4], [44, 0]],
                            "scale": [[0, 0.6, 0.6], [22, 1.2, 1.2], [44, 0.8, 0.8]]}}},
    ])

    # The office ship: from the office's roof (higher for larger tiers) to its flight height.
    sequences = []
    for t in range(1, OFFICE_TIERS + 1):
        roof = at(64, 54, scale_of(t))[1]
        rest = round(roof + 0.17, 3)
        hull = f"Sprites/units/office_ship_{two(t)}"
        sequences.append({"name": f"transport_start_{two(t)}", "frames": 24, "parts": {
            "flame": {"position": [[0, -0.02, rest - 0.2], [23, -0.02, SHIP_FLIGHT_Y - 0.2]],
                      "scale": [[0, 0.3, 0.2], [8, 1, 1]], "alpha": [[0, 0], [6, 1]]},
            "hull": {"position": [[0, 0, rest], [4, 0, rest + 0.02], [23, 0, SHIP_FLIGHT_Y]], "sprite": [[0, hull]]}}})
        sequences.append({"name": f"transport_flight_{two(t)}", "frames": 16, "parts": {
            "flame": {"position": [[0, -0.02, SHIP_FLIGHT_Y - 0.2], [8, -0.02, SHIP_FLIGHT_Y - 0.18], [15, -0.02, SHIP_FLIGHT_Y - 0.2]],
                      "scale": [[0, 1, 1], [4, 0.85, 0.8], [8, 1, 1.05], [12, 0.9, 0.85], [15, 1, 1]]},
            "hull": {"position": [[0, 0, SHIP_FLIGHT_Y], [8, 0, SHIP_FLIGHT_Y + 0.025], [15, 0, SHIP_FLIGHT_Y]],
                     "sprite": [[0, hull]]}}})
    out["units/office_ship"] = clip(
        [part("flame", "Sprites/units/office_ship_flame", 0.75, 0.375),
         part("hull", "Sprites/units/office_ship_01", 0.75, 0.5)], sequences)

    # Crystals rise from the building under the ship into its hold (backward: they fall out).
    bottom = SHIP_FLIGHT_Y - 0.2
    crystal_parts = [part("beam", "Sprites/units/tractor_beam", 0.5, 1.0)]
    tracks = {"beam": {"position": [[0, 0, (bottom + 0.05) / 2]], "scale": [[0, 0.6, 1.05], [6, 1, 1.05]],
                       "alpha": [[0, 0], [6, 1], [33, 1], [39, 0]]}}
    for i, (dx, f) in enumerate(((-0.08, 4), (0.07, 12), (-0.01, 20))):
        name = f"crystal{i + 1}"
        crystal_parts.append(part(name, "Sprites/crystals", 0.28, 0.28))
        tracks[name] = {"position": [[0, dx, 0.05], [f, dx, 0.05], [f + 18, dx * 0.4, bottom]],
                        "scale": [[f, 1, 1], [f + 18, 0.55, 0.55]],
                        "alpha": [[0, 0], [f, 0], [f + 2, 1], [f + 16, 1], [f + 18, 0]],
                        "rotation": [[f, -10 + 10 * i], [f + 18, 20 - 10 * i]]}
    out["units/office_ship_crystals"] = clip(crystal_parts, [{"name": "crystals_input", "frames": 40, "parts": tracks}])

    # Dust at the office's roof when the ship takes off or lands.
    puffs, ptracks = [], {}
    for i, (dx, f) in enumerate(((-0.22, 0), (0.22, 2), (0, 4))):
        name = f"puff{i + 1}"
        puffs.append(part(name, "Sprites/fx/dust_puff", 0.4, 0.4))
        ptracks[name] = {"position": [[f, dx * 0.4, 0.72], [f + 14, dx * 1.6, 0.8]],
                         "scale": [[f, 0.4, 0.4], [f + 14, 1.1, 0.9]],
                         "alpha": ([[0, 0]] if f > 0 else []) + [[f, 0.9], [f + 14, 0]]}
    out["fx/ship_dust"] = clip(puffs, [{"name": "Default", "frames": 20, "parts": ptracks}])

    out["views/conveyor"] = clip(
        [part("belt", "Sprites/buildings/conveyor_1", 0.625, 0.21875)],
        [{"name": "conveyor", "frames": 12,
          "parts": {"belt": {"sprite": [[0, "Sprites/buildings/conveyor_1"], [4, "Sprites/buildings/conveyor_2"],
                                        [8, "Sprites/buildings/conveyor_3"]]}}}])
    return out


def fleet_files():
    files = {"assets/Sprites/buildings/refiller_gate.svg": refiller_gate_svg(),
             "assets/Sprites/units/drone_body.svg": drone_body(),
             "assets/Sprites/units/drone_rotor_1.svg": drone_rotor(0),
             "assets/Sprites/units/drone_rotor_2.svg": drone_rotor(1),
             "assets/Sprites/units/drone_hose.svg": drone_hose(),
             "assets/Sprites/units/drone_drop.svg": drone_drop(),
             "assets/Sprites/units/drone_glow.svg": drone_glow(),
             "assets/Sprites/units/office_ship_flame.svg": office_ship_flame(),
             "assets/Sprites/units/tractor_beam.svg": tractor_beam(),
             "assets/Sprites/buildings/fuel_bar_back.svg": fuel_bar("back"),
             "assets/Sprites/buildings/fuel_bar_fill.svg": fuel_bar("fill")}
    for t in range(1, OFFICE_TIERS + 1):
        files[f"assets/Sprites/units/office_ship_{two(t)}.svg"] = office_ship(t)
    for phase in range(3):
        files[f"assets/Sprites/buildings/conveyor_{phase + 1}.svg"] = conveyor(phase)
    for name, data in fleet_clips().items():
        files[f"assets/Clips/{name}"] = json.dumps(data, indent=1) + "\n"
    return files


# ---------------------------------------------------------------- output

def drawn(fn, *args):
    """A body drawn at K times its design size with strokes of the style's width."""
    global SWF
    SWF = 1 / K
    try:
        return fn(*args)
    finally:
        SWF = 1.0


def body_svg(fn, *args):
    inner = drawn(fn, *args)
    return svg(f'  <g transform="translate({W / 2:g} {FOOT_PX}) scale({K}) translate({-CX} {-FOOT})">\n'
               f'{inner}  </g>\n')


def at(dx, dy, s=1.0):
    """World units, from the canvas centre placed UNITS_Y above the cell, of a design point of a
    body drawn with the tier scale s."""
    px = W / 2 + (CX + (dx - CX) * s - CX) * K
    py = FOOT_PX + ((FOOT + (dy - FOOT) * s) - FOOT) * K
    return [round((px - W / 2) / 128, 3), round((H / 2 - py) / 128 + UNITS_Y, 3)]

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    root = "assets/Sprites/buildings"
    for stage in range(1, 7):
        write(f"{root}/miner_body_{two(stage)}.svg", body_svg(miner_body, stage))
    for tier in range(1, 7):
        write(f"{root}/miner_accent_{two(tier)}.svg", body_svg(miner_accent, tier))
    for tier in range(1, 6):
        for stage in range(1, 6):
            write(f"{root}/research_{two(tier)}_{two(stage)}.svg", body_svg(research_body, tier, stage))
    for tier in range(1, 8):
        write(f"{root}/battery_{two(2 * tier - 1)}.svg", body_svg(battery_body, tier, False))
        write(f"{root}/battery_{two(2 * tier)}.svg", body_svg(battery_body, tier, True))
        write(f"{root}/converter_{two(tier)}.svg", body_svg(converter_body, tier))
        for stage in range(1, 4):
            write(f"{root}/office_{two(tier)}_{two(stage)}.svg", body_svg(office_body, tier, stage))
    for tier in range(1, 15):
        write(f"{root}/robot_platform_{two(tier)}.svg", body_svg(platform_back, tier))
        write(f"{root}/robot_platform_front_{two(tier)}.svg", body_svg(platform_front, tier))
    write(f"{root}/refiller_01.svg", body_svg(refiller_body))
    for stage in (1, 2):
        write(f"{root}/engineers_{two(stage)}.svg", body_svg(engineers_body, stage))
    write(f"{root}/connector_left.svg", connector(True))
    write(f"{root}/connector_down.svg", connector(False))
    for n in range(1, 5):
        write(f"{root}/neib_stars_{n}.svg", neib_stars(n))
        write(f"{root}/miner_glow_{n}.svg", glow("cyan", n))
        write(f"{root}/research_glow_{n}.svg", glow("purple", n))
        write(f"{root}/battery_glow_{n}.svg", glow("gold", n))
    for hue in ("cyan", "purple", "red", "gold"):
        write(f"{root}/lamp_{hue}.svg", lamp(hue))
    for name, text in status_icons().items():
        write(f"assets/Sprites/status/{name}.svg", text)
    for kind, tier in building_rows():
        for stage in range(1, 6):
            write(f"assets/Sprites/building_icons/icon_{kind}_{two(tier)}_{two(stage)}.svg",
                  building_icon(kind, tier, stage))
    for name, data in clips().items():
        write(f"assets/Clips/{name}", json.dumps(data, indent=1) + "\n")
    for name, text in fleet_files().items():
        write(name, text)
    import map_object_art  # rocks, weeds and the train
    map_object_art.write_all(write)


if __name__ == "__main__":
    main()
