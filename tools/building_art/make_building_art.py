#!/usr/bin/env python3
"""Writes the art of the buildings on the map and in the lists: every building body at every tier
and visual stage, the status icons, the neighbour connectors, star badges and glows, the clips that
show them, and the 192 x 192 building icons. Run from the repository root; the output is committed.

Looks follow assets/Sprites/STYLE.md. Every tier of a kind is a building of its own outline, taller
and with more machinery the higher the tier, in the tier's accent colour (brown, grey, gold, cyan,
blue, purple, green, red, then the ladder again with a light band) and 4 % larger per tier up to
tier 6; a visual stage keeps the tier's building and adds parts (roof module or antenna, side tank
or second module, lights, crown piece). The list icons are round, to sit on round plates.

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


# ---------------------------------------------------------------- shapes the kinds share

def lattice(x0, x1, y0, tx0, tx1, ty, rungs=3, colour=None, width=4):
    """A tapering lattice tower from the legs (x0, x1) at y0 to (tx0, tx1) at ty, with crossed
    braces between its rungs."""
    colour = colour or HUES["grey"][0]
    out = path(f"M{x0},{y0} L{tx0},{ty} L{tx1},{ty} L{x1},{y0} Z", "none", width=width)
    for i in range(rungs):
        f0, f1 = i / rungs, (i + 1) / rungs
        ax0, ay0 = x0 + (tx0 - x0) * f0, y0 + (ty - y0) * f0
        bx0 = x1 + (tx1 - x1) * f0
        ax1, ay1 = x0 + (tx0 - x0) * f1, y0 + (ty - y0) * f1
        bx1 = x1 + (tx1 - x1) * f1
        out += line(f"M{ax0:.1f},{ay0:.1f} L{bx1:.1f},{ay1:.1f} M{bx0:.1f},{ay0:.1f} L{ax1:.1f},{ay1:.1f} "
                    f"M{ax1:.1f},{ay1:.1f} L{bx1:.1f},{ay1:.1f}", colour, 3)
    return out + path(f"M{x0},{y0} L{tx0},{ty} L{tx1},{ty} L{x1},{y0} Z", "none", width=width)


def block(x, y, w, h, fill, rx=5, lit=0.5):
    """A body with its light band at the top left and its shade at the right."""
    s = max(6, min(15, w * 0.2))
    return (rect(x, y, w, h, fill, rx=rx) + shade(x + w - s - 3, y + 4, s, h - 7)
            + light(x + 4, y + 4, max(6, w * 0.55), 5, lit))


def windows(x, y, cols, rows, step_x, step_y, size, colours):
    """A grid of panes, size a side or (width, height), coloured in turn along rows and columns."""
    w, h = size if isinstance(size, tuple) else (size, size)
    out = ""
    for r in range(rows):
        for c in range(cols):
            out += rect(x + c * step_x, y + r * step_y, w, h, colours[(r + c) % len(colours)], rx=2,
                        extra="")
    return out


def cap_band(x, y, w, h, tier, rx=4):
    """A part in the tier's accent, with the light band the ladder adds from tier 9."""
    d, base, l = accent(tier)
    out = rect(x, y, w, h, base, rx=rx) + light(x + 4, y + 3, w * 0.5, max(2.5, h * 0.25), 0.55, 1.5)
    if banded(tier):
        out += rect(x + 2, y + h * 0.45, w - 4, max(3, h * 0.25), l, rx=1, stroke=False)
    return out


def dome(cx, cy, r, fill, light_fill):
    return (path(f"M{cx - r},{cy} A{r},{r} 0 0 1 {cx + r},{cy} Z", fill, width=4)
            + line(f"M{cx - r * 0.7:.1f},{cy - r * 0.25:.1f} A{r * 0.72:.1f},{r * 0.72:.1f} 0 0 1 "
                   f"{cx - r * 0.1:.1f},{cy - r * 0.72:.1f}", light_fill, 5))


def gear(cx, cy, r, teeth, fill, width=3):
    import math
    pts = []
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        rr = r if i % 2 == 0 else r * 0.8
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return path("M" + " L".join(pts) + " Z", fill, width=width)


def wheel(cx, cy, r, fill):
    import math
    out = circle(cx, cy, r, fill, width=4) + circle(cx, cy, r * 0.62, "none", width=3)
    spokes = ""
    for i in range(4):
        a = i * math.pi / 4
        spokes += (f"M{cx + r * 0.62 * math.cos(a):.1f},{cy + r * 0.62 * math.sin(a):.1f} "
                   f"L{cx - r * 0.62 * math.cos(a):.1f},{cy - r * 0.62 * math.sin(a):.1f} ")
    return out + line(spokes, INK, 2.5) + circle(cx, cy, 3, INK, stroke=False)


# ---------------------------------------------------------------- the miner (kind Energy)
#
# The map draws a miner from two parts: "accent" (its tier's building, which the view picks by the
# tier) under "body" (the things its visual stage adds around the foot, the same for every tier).

def miner_accent(tier):
    """The miner of a tier: 1 a hut under a small derrick, 2 a headframe with its winding wheel,
    3 a drill rig's tall derrick on a deck, 4 a quarry excavator, 5 a core drill's column, 6 a crust
    borer with its cutter wheel."""
    d, base, l = accent(tier)
    g, c, br = HUES["grey"], HUES["cyan"], HUES["brown"]
    b = ""
    if tier == 1:
        b += lattice(50, 78, 122, 58, 70, 78, 2, g[0])
        b += cap_band(54, 72, 20, 9, tier, rx=3)
        b += block(36, 118, 56, 42, g[1])
        b += path("M30,122 L64,100 L98,122 Z", base, width=4) + line("M38,118 L62,103", l, 4)
        b += rect(56, 134, 16, 26, g[0], rx=3) + rect(40, 128, 11, 9, c[1], rx=2)
    elif tier == 2:
        b += line("M100,150 L70,52", INK, 8) + line("M100,150 L70,52", g[1], 4)
        b += lattice(38, 90, 122, 58, 70, 50, 3, g[0])
        b += wheel(64, 46, 15, base)
        b += line("M64,46 L64,118", INK, 2.5)
        b += block(22, 114, 84, 46, g[1])
        b += cap_band(18, 106, 92, 11, tier)
        b += rect(54, 132, 20, 28, g[0], rx=3)
        b += windows(28, 124, 2, 1, 12, 0, 9, [c[1]]) + windows(82, 124, 2, 1, 11, 0, 9, [c[1]])
    elif tier == 3:
        b += lattice(46, 82, 120, 59, 69, 40, 4, g[0])
        b += cap_band(54, 34, 20, 10, tier, rx=3)
        b += line("M64,44 L64,120", INK, 3)
        b += line("M22,120 L46,60 M106,120 L82,60", g[0], 3)
        b += block(30, 128, 68, 32, g[1])
        b += rect(18, 118, 92, 12, g[2], rx=3)
        b += block(22, 94, 26, 24, base) + rect(27, 100, 10, 9, c[2], rx=2)
        b += rect(84, 104, 22, 14, br[1], rx=3) + line("M88,108 L102,108 M88,113 L102,113", br[0], 2.5)
        b += rect(54, 136, 20, 24, g[0], rx=3)
    elif tier == 4:
        # the boom and the bucket over a pit
        b += path("M16,160 L24,146 L100,146 L108,160 Z", br[1], width=4)
        b += path("M30,152 L36,146 L88,146 L94,152 Z", br[0], stroke=False)
        b += line("M54,114 L84,38 L106,92", INK, 12) + line("M54,114 L84,38 L106,92", base, 6)
        b += line("M60,100 L78,56", l, 2.5)
        b += path("M96,90 L114,94 L110,114 L92,108 Z", g[1], width=4)
        b += line("M96,110 L94,116 M102,112 L101,118 M108,113 L108,119", INK, 3)
        b += rect(12, 136, 62, 14, g[0], rx=7)
        b += circle(20, 143, 4, g[2], width=2.5) + circle(66, 143, 4, g[2], width=2.5)
        b += rect(30, 70, 8, 34, g[0], rx=2) + rect(28, 66, 12, 7, g[1], rx=2)
        b += block(18, 102, 50, 34, base)
        b += rect(22, 88, 26, 18, g[2], rx=4) + rect(26, 92, 18, 10, c[2], rx=2)
    elif tier == 5:
        b += line("M30,146 L52,70 M98,146 L76,70", g[0], 4)
        b += path("M50,132 L64,158 L78,132 Z", g[2], width=4) + line("M56,140 L64,154", INK, 2.5)
        b += rect(24, 126, 80, 14, g[1], rx=4)
        b += rect(44, 48, 40, 80, g[2], rx=10) + shade(70, 52, 10, 72, 4) + light(48, 52, 6, 60, 0.6, 3)
        for y in (66, 88, 110):
            b += rect(42, y, 44, 8, base, rx=3)
        b += dome(64, 50, 20, base, l) + rect(60, 24, 8, 10, g[0], rx=2)
        b += line("M84,60 Q104,60 104,96 L104,126", INK, 7) + line("M84,60 Q104,60 104,96 L104,126", c[1], 3)
        b += rect(28, 140, 72, 20, g[0], rx=4) + rect(34, 146, 12, 8, c[1], rx=2)
    else:
        # the cutter wheel in front of the machine's body and its stacks
        b += rect(76, 36, 12, 60, g[1], rx=3) + rect(74, 32, 16, 8, g[0], rx=2)
        b += rect(94, 50, 10, 46, g[1], rx=3) + rect(92, 46, 14, 8, g[0], rx=2)
        b += block(62, 84, 48, 62, base)
        b += rect(94, 96, 10, 12, c[2], rx=2)
        b += rect(18, 144, 94, 16, g[0], rx=8)
        for x in (28, 48, 68, 88, 104):
            b += circle(x, 152, 4, g[2], width=2.5)
        b += gear(54, 106, 35, 12, g[1], width=4)
        b += circle(54, 106, 24, g[2], width=3) + circle(54, 106, 13, base, width=3)
        b += line("M54,84 L54,128 M32,106 L76,106 M38,90 L70,122 M70,90 L38,122", g[0], 3)
        b += circle(54, 106, 6, l, width=3) + line("M35,94 A22,22 0 0 1 48,84", WHITE, 3)
    return shadow(46 if tier >= 4 else 40) + scaled(b, scale_of(tier))


def miner_body(stage):
    """What a miner's stage adds around its foot: the crystal hopper from the start, then a fuel
    tank, a crate of crystals, lamps, a flag and a beacon."""
    c, br = HUES["cyan"], HUES["brown"]
    b = path("M100,160 L104,146 L110,152 L114,142 L122,160 Z", c[1], width=3)
    b += line("M104,152 L108,148", c[2], 2.5)
    if stage >= 2:
        b += side_tank(4, 122, 16, 38, "cyan")
    if stage >= 3:
        b += rect(20, 146, 22, 14, br[1], rx=2) + line("M22,152 L40,152", br[0], 2.5)
        b += path("M24,146 L28,138 L32,146 M33,146 L37,140 L40,146", c[1], width=2.5)
    if stage >= 4:
        b += line("M118,142 L118,128", INK, 3) + lamps([(118, 126)], "#ffe08a")
        if stage < 6:
            b += lamps([(12, 118)], c[2])
    if stage >= 5:
        b += flag(122, 140, "red", height=34, left=True)
    if stage >= 6:
        b += beacon(12, 120, "gold")
    return b


# Where a laboratory tier's stage parts go: the dish's mast foot, the side module's left edge and
# foot, the lamps, and the beacon on the top.
RESEARCH_GLINT = {1: (48, 96), 2: (78, 60), 3: (56, 56), 4: (56, 52), 5: (86, 90)}
RESEARCH_ANCHORS = {
    1: {"dish": (40, 98), "module": 92, "lamps": [(34, 110), (94, 110)], "beacon": (64, 82)},
    2: {"dish": (30, 90), "module": 100, "lamps": [(22, 98), (106, 98)], "beacon": (83, 51)},
    3: {"dish": (26, 112), "module": 104, "lamps": [(22, 114), (106, 114)], "beacon": (64, 46)},
    4: {"dish": (24, 106), "module": 92, "lamps": [(18, 108), (110, 108)], "beacon": (30, 104)},
    5: {"dish": (28, 78), "module": 82, "lamps": [(16, 118), (110, 118)], "beacon": (30, 80)},
}


def research_tier(tier, win):
    """The laboratory of a tier: 1 a block under a dome, 2 a research centre with a rooftop
    observatory, 3 an institute's columned hall under a drum and dome, 4 an academy's tower with
    wings and a spire, 5 a science city of towers, a sphere and a ring."""
    d, base, l = accent(tier)
    g, p = HUES["grey"], HUES["purple"]
    b = ""
    if tier == 1:
        b += dome(64, 112, 30, base, l) + line("M64,82 L64,112", d, 3)
        if banded(tier):
            b += line("M37,104 L91,104", l, 4)
        b += block(30, 110, 68, 50, g[2], lit=0.6)
        b += rect(54, 132, 20, 28, p[0], rx=3)
        b += rect(36, 122, 12, 12, win, rx=2) + rect(80, 122, 10, 12, win, rx=2)
    elif tier == 2:
        b += rect(70, 64, 26, 26, g[1], rx=3) + shade(88, 66, 6, 22)
        b += dome(83, 66, 14, base, l) + line("M83,52 L83,66", d, 3)
        b += block(22, 96, 84, 64, g[2], lit=0.6)
        b += cap_band(18, 88, 92, 10, tier)
        b += windows(28, 106, 5, 2, 16, 16, 10, [win, p[2]])
        b += rect(54, 136, 20, 24, p[0], rx=3)
    elif tier == 3:
        b += rect(48, 62, 32, 26, g[2], rx=3) + shade(72, 64, 6, 22)
        b += dome(64, 64, 17, base, l)
        b += rect(60, 40, 8, 8, g[0], rx=2)
        b += path("M18,112 L64,84 L110,112 Z", base, width=4) + line("M30,106 L62,88", l, 4)
        b += rect(22, 110, 84, 8, g[2], rx=2)
        for x in (28, 44, 78, 94):
            b += rect(x, 118, 8, 32, WHITE, rx=2) + shade(x + 5, 120, 2, 28)
        b += rect(54, 122, 20, 28, p[0], rx=3) + rect(58, 126, 12, 8, win, rx=2)
        b += rect(16, 150, 96, 10, g[1], rx=2)
    elif tier == 4:
        for x in (14, 82):
            b += block(x, 114, 32, 46, g[2], lit=0.6)
            b += path(f"M{x - 2},{116} L{x + 16},{102} L{x + 34},{116} Z", base, width=4)
            b += windows(x + 6, 124, 2, 2, 12, 14, 8, [win, p[2]])
        b += block(44, 62, 40, 98, g[2], lit=0.6)
        b += dome(64, 64, 21, base, l)
        b += line("M64,43 L64,24", INK, 4) + circle(64, 24, 3.5, l, width=2.5)
        b += cap_band(40, 60, 48, 8, tier, rx=3)
        b += windows(50, 76, 3, 3, 10, 16, 7, [win, p[2]])
        b += rect(54, 132, 20, 28, p[0], rx=3)
    else:
        # towers joined by a tube, a sphere on a stalk and a ring round the tallest tower
        b += block(16, 84, 28, 76, g[2], lit=0.6) + cap_band(14, 78, 32, 8, tier, rx=3)
        b += windows(21, 94, 2, 4, 10, 14, 7, [win, p[2]])
        b += rect(87, 112, 10, 48, g[1], rx=3)
        b += circle(92, 96, 18, base, width=4) + line("M80,90 A13,13 0 0 1 89,81", l, 4)
        b += line("M75,96 L109,96", d, 3)
        b += block(48, 46, 32, 114, g[2], lit=0.6)
        b += path("M48,48 L64,30 L80,48 Z", base, width=4)
        b += windows(53, 58, 2, 5, 13, 14, 8, [win, p[2]])
        b += ellipse(64, 82, 28, 7, "none", width=5) + line("M38,82 A28,7 0 0 0 90,82", base, 3)
        b += rect(40, 108, 12, 8, g[1], rx=2) + rect(76, 116, 14, 8, g[1], rx=2)
        b += rect(56, 136, 16, 24, p[0], rx=3)
    return b


def research_body(tier, stage):
    """A laboratory of a tier at a visual stage: 2 adds a dish, 3 a side module, 4 lit windows and
    lamps, 5 a beacon and a flag."""
    g, p = HUES["grey"], HUES["purple"]
    a = RESEARCH_ANCHORS[tier]
    b = ""
    if stage >= 2:
        x, y = a["dish"]
        b += line(f"M{x},{y} L{x - 8},{y - 18}", INK, 3)
        b += path(f"M{x - 20},{y - 14} A12,12 0 0 1 {x - 2},{y - 26} Z", g[2], width=3)
    b += research_tier(tier, "#ffe08a" if stage >= 4 else p[2])
    if stage >= 3:
        x = a["module"]
        b += rect(x, 134, 18, 26, p[2], rx=3) + shade(x + 11, 137, 4, 20) + rect(x + 4, 140, 8, 8, p[1], rx=2)
    if stage >= 4:
        b += lamps(a["lamps"], "#ffe08a")
    if stage >= 5:
        x, y = a["beacon"]
        b += beacon(x, y, "purple") + flag(a["module"] + 4, 134, "purple", left=True)
    return shadow(44 if tier >= 3 else 40) + scaled(b, scale_of(tier))


def battery_body(tier, charged):
    """An energy store of a tier, its cells dim when empty and lit when charged: 1 two cells in a
    low case, 2 three cells under a cap, 3 a tall capacitor drum, 4 twin drums under a bridge,
    5 a bank of cells under a coil, 6 a sphere on legs, 7 a tower of rings round a core. The
    charged look adds a glow stack and lamps."""
    d, base, l = accent(tier)
    g, c = HUES["grey"], HUES["cyan"]
    fill = c[1] if charged else c[0]
    glow = c[2] if charged else c[0]

    def cell(x, y, w, h):
        top = y + 10 + (0 if charged else h * 0.3)
        return (rect(x, y, w, h, g[1], rx=min(6, w / 3)) + rect(x + 4, y + 8, w - 8, h - 14, c[0], rx=3, stroke=False)
                + rect(x + 4, top, w - 8, y + h - 6 - top, fill, rx=3, stroke=False) + light(x + 3, y + 4, 4, h - 10, 0.45, 2))

    b = ""
    top = 100
    if tier == 1:
        # a squat case with two terminals and a charge window
        for x in (46, 82):
            b += rect(x - 6, 104, 12, 12, g[2], rx=2) + rect(x - 8, 112, 16, 6, g[0], rx=2)
        b += block(30, 116, 68, 44, g[1])
        b += cap_band(30, 116, 68, 10, tier, rx=4)
        b += rect(40, 132, 48, 18, c[0], rx=3)
        b += rect(42, 134, 44 if charged else 14, 14, fill, rx=2, stroke=False)
        b += line("M43,107 L49,107 M79,107 L85,107 M82,104 L82,110", INK, 2.5)
        top = 104
    elif tier == 2:
        for x in (32, 54, 76):
            b += cell(x, 110, 20, 50)
        b += cap_band(28, 98, 72, 14, tier)
        top = 98
    elif tier == 3:
        b += rect(40, 150, 48, 10, g[0], rx=3)
        b += rect(42, 70, 44, 82, g[1], rx=20) + rect(50, 84, 28, 58, c[0], rx=8, stroke=False)
        b += rect(50, 84 + (0 if charged else 22), 28, 58 - (0 if charged else 22), fill, rx=8, stroke=False)
        b += shade(74, 76, 8, 70, 4) + light(47, 78, 5, 60, 0.55, 2)
        for y in (92, 112, 132):
            b += rect(40, y, 48, 7, base, rx=3)
        b += rect(56, 58, 16, 14, g[2], rx=3) + circle(64, 54, 6, glow, width=3)
        top = 48
    elif tier == 4:
        for x in (24, 72):
            b += rect(x, 72, 32, 88, g[1], rx=14) + rect(x + 7, 86, 18, 66, c[0], rx=6, stroke=False)
            b += rect(x + 7, 86 + (0 if charged else 26), 18, 66 - (0 if charged else 26), fill, rx=6, stroke=False)
            b += light(x + 4, 80, 4, 60, 0.5, 2) + shade(x + 24, 78, 5, 74, 2)
        b += cap_band(20, 62, 88, 14, tier)
        for x in (40, 88):
            b += rect(x - 3, 48, 6, 14, g[2], rx=2) + circle(x, 46, 5, glow, width=3)
        b += line("M40,46 Q64,30 88,46", glow, 3)
        top = 36
    elif tier == 5:
        for x in (20, 42, 64, 86):
            b += cell(x, 108, 20, 52)
        b += cap_band(16, 96, 94, 14, tier)
        b += rect(50, 60, 28, 36, g[2], rx=4) + shade(70, 63, 5, 30)
        for y in (64, 74, 84):
            b += rect(46, y, 36, 6, d, rx=3)
        b += rect(60, 44, 8, 16, g[1], rx=2) + circle(64, 40, 8, glow, width=3)
        top = 32
    elif tier == 6:
        b += line("M36,160 L48,116 M92,160 L80,116 M52,160 L58,124 M76,160 L70,124", g[0], 6)
        b += rect(30, 152, 68, 8, g[1], rx=3)
        b += circle(64, 92, 38, g[1], width=4)
        b += circle(64, 92, 26, c[0], stroke=False)
        b += circle(64, 92, 26 if charged else 15, fill, stroke=False)
        b += rect(24, 88, 80, 9, base, rx=3) + line("M36,68 A34,34 0 0 1 56,57", WHITE, 4)
        b += rect(58, 46, 12, 10, g[0], rx=2) + circle(64, 42, 6, glow, width=3)
        top = 36
    else:
        b += rect(28, 146, 72, 14, g[0], rx=4)
        b += rect(52, 52, 24, 96, c[0], rx=8)
        b += rect(56, 56 + (0 if charged else 44), 16, 88 - (0 if charged else 44), fill, rx=6, stroke=False)
        for i, y in enumerate((132, 116, 100, 84, 68)):
            w = 76 - 9 * i
            b += rect(64 - w / 2, y, w, 10, base if i % 2 == 0 else g[2], rx=5)
        b += light(58, 58, 4, 76, 0.5, 2)
        b += path("M56,52 L64,40 L72,52 Z", g[2], width=3) + circle(64, 38, 5, glow, width=3)
        top = 38
    if charged:
        b += line("M20,160 L20,138 M108,160 L108,138", INK, 3) + lamps([(20, 134), (108, 134)], c[2])
        if tier <= 2:
            b += rect(44, top - 26, 40, 26, g[2], rx=5) + shade(74, top - 23, 7, 20)
            b += path(f"M66,{top - 22} L56,{top - 10} H64 L60,{top - 2} L72,{top - 16} H64 Z", c[1], width=2.5)
    return shadow(42 if tier >= 4 else 38) + scaled(b, scale_of(tier))


# The top of each converter tier's chimney, where its smoke rises (design units, before the tier's
# scale).
CONVERTER_SMOKE = {1: (91, 62), 2: (95, 52), 3: (98, 44), 4: (90, 46), 5: (30, 40), 6: (100, 36), 7: (92, 34)}


def chimney(x, top, foot, w=14):
    g = HUES["grey"]
    return (rect(x - w / 2, top + 4, w, foot - top - 4, g[1], rx=2) + shade(x + w / 2 - 6, top + 7, 4, foot - top - 10)
            + rect(x - w / 2 - 2, top, w + 4, 8, g[0], rx=2))


def cooling_tower(x, top, foot, w):
    g = HUES["grey"]
    h = foot - top
    d = (f"M{x - w / 2},{foot} Q{x - w * 0.22},{top + h * 0.45} {x - w * 0.34},{top} L{x + w * 0.34},{top} "
         f"Q{x + w * 0.22},{top + h * 0.45} {x + w / 2},{foot} Z")
    return (path(d, g[2], width=4) + line(f"M{x - w * 0.3:.1f},{top + 8} Q{x - w * 0.18:.1f},{top + h * 0.45:.1f} "
                                          f"{x - w * 0.36:.1f},{foot - 6}", WHITE, 4)
            + ellipse(x, top, w * 0.34, 4, g[0], width=3))


def converter_body(tier):
    """The ore converter of a tier: 1 a hall with a saw-tooth roof and a chimney, 2 a longer hall
    with two chimneys, 3 a hall under a hopper tower and its belt, 4 a hall beside a cooling tower,
    5 twin cooling towers over a plant, 6 a refinery of columns and pipes, 7 a reactor dome between
    stacks. The accent is the roof."""
    d, base, l = accent(tier)
    g, br, c = HUES["grey"], HUES["brown"], HUES["cyan"]
    sx, sy = CONVERTER_SMOKE[tier]

    def saw_roof(x0, x1, y, teeth):
        step = (x1 - x0) / teeth
        pts = f"M{x0},{y + 14}"
        for i in range(teeth):
            pts += f" L{x0 + i * step:.1f},{y} L{x0 + (i + 1) * step:.1f},{y + 14}"
        out = path(pts + " Z", base, width=4)
        if banded(tier):
            out += line(f"M{x0 + 4},{y + 11} L{x1 - 4},{y + 11}", l, 4)
        return out

    def hall(x, y, w, h):
        return (block(x, y, w, h, g[2], lit=0.6) + rect(x + w / 2 - 12, y + h - 28, 24, 28, g[0], rx=3)
                + line(f"M{x + w / 2 - 12},{y + h - 20} L{x + w / 2 + 12},{y + h - 20} "
                       f"M{x + w / 2 - 12},{y + h - 12} L{x + w / 2 + 12},{y + h - 12}", g[1], 3))

    b = ""
    if tier == 1:
        b += chimney(sx, sy, 112)
        b += path("M24,114 L28,98 L50,98 L46,114 Z", br[1], width=4)
        b += hall(30, 110, 70, 50) + saw_roof(30, 100, 98, 3)
        b += rect(36, 124, 12, 10, c[1], rx=2)
    elif tier == 2:
        b += chimney(sx, sy, 110) + chimney(76, 64, 110, 12)
        b += hall(18, 108, 92, 52) + saw_roof(18, 110, 96, 4)
        b += rect(26, 122, 12, 10, c[1], rx=2) + rect(88, 122, 12, 10, c[1], rx=2)
    elif tier == 3:
        b += chimney(sx, sy, 110, 12)
        b += line("M24,76 L16,118 M48,76 L56,118", g[0], 4)
        b += path("M18,56 L54,56 L46,80 L26,80 Z", base, width=4) + light(22, 59, 18, 4, 0.55, 2)
        b += path("M28,60 L34,50 L40,58 L46,52 L48,60", br[1], width=3)
        b += line("M50,70 L84,104", INK, 9) + line("M50,70 L84,104", g[1], 5)
        b += hall(14, 112, 96, 48) + saw_roof(60, 110, 100, 3)
        b += rect(22, 124, 12, 10, c[1], rx=2) + rect(88, 124, 12, 10, c[1], rx=2)
    elif tier == 4:
        b += cooling_tower(sx, sy, 154, 44)
        b += hall(14, 104, 62, 56) + saw_roof(14, 76, 92, 3)
        b += rect(20, 118, 12, 10, c[1], rx=2)
        b += rect(68, 150, 44, 10, g[1], rx=3)
    elif tier == 5:
        b += cooling_tower(sx, sy, 150, 40) + cooling_tower(98, 50, 150, 40)
        b += hall(34, 112, 60, 48) + saw_roof(34, 94, 100, 3)
        b += rect(16, 148, 96, 12, g[1], rx=3)
    elif tier == 6:
        b += chimney(sx, sy, 120, 12)
        for x, top in ((30, 58), (50, 44), (70, 64)):
            b += rect(x - 8, top, 16, 120 - top, g[2], rx=8) + shade(x + 2, top + 6, 4, 110 - top)
            b += rect(x - 10, top + 16, 20, 6, base, rx=3)
        b += line("M38,80 L42,80 M58,70 L62,70 M78,90 L92,90", INK, 5)
        b += line("M38,80 L42,80 M58,70 L62,70 M78,90 L92,90", c[1], 2.5)
        b += hall(14, 116, 100, 44) + rect(12, 108, 104, 10, base, rx=3)
        b += rect(22, 128, 12, 10, c[1], rx=2) + rect(92, 128, 12, 10, c[1], rx=2)
    else:
        b += chimney(36, 48, 120, 12) + chimney(sx, sy, 120, 12)
        b += hall(14, 118, 100, 42)
        b += dome(64, 118, 34, base, l) + rect(58, 80, 12, 8, g[0], rx=2)
        b += ellipse(64, 118, 40, 8, g[1], width=4)
        b += circle(64, 104, 7, c[2], width=3)
        b += rect(22, 130, 12, 10, c[1], rx=2) + rect(94, 130, 12, 10, c[1], rx=2)
    return shadow(46 if tier >= 3 else 42) + scaled(b, scale_of(tier))


def platform_gantry(tier):
    """What stands behind a robot platform's pad, by tier: 1 two bollards, 2 a lamp mast, 3 two
    masts and a cable, 4 an arch, 5 a crane, 6 a control tower with a dish, 7 a frame of two
    lattice towers. From tier 8 the same seven again, taller and between two tanks; all kept low, as
    platforms stand in rows and their gantries reach into the row above."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    kind = (tier - 1) % 7 + 1
    tall = tier > 7
    h = 0.9 if tall else 0.7

    def up(rise):
        return 134 - rise * h

    b = ""
    if tall:
        # a fuel tank on the side the gantry leaves free
        x = 96 if kind in (2, 6) else (14 if kind == 5 else 56)
        b += side_tank(x, int(up(74 if x == 56 else 50)), 16, int(138 - up(74 if x == 56 else 50)), "cyan")
    if kind == 1:
        for x in (18, 94):
            b += block(x, up(30), 16, 134 - up(30), g[1]) + rect(x + 4, up(30) + 6, 8, 6, l, rx=2)
            b += cap_band(x - 2, up(30) - 6, 20, 7, tier, rx=3)
    elif kind == 2:
        top = up(58)
        b += block(12, top, 22, 134 - top, g[2]) + cap_band(10, top - 8, 26, 9, tier, rx=3)
        b += rect(16, top + 8, 14, 8, HUES["blue"][2], rx=2) + lamps([(23, top - 12)], l)
    elif kind == 3:
        for x in (24, 104):
            b += line(f"M{x},134 L{x},{up(50)}", INK, 6) + line(f"M{x},134 L{x},{up(50)}", g[1], 2.5)
            b += circle(x, up(50) - 3, 5, base, width=3)
        b += line(f"M24,{up(46)} Q64,{up(30)} 104,{up(46)}", INK, 2.5)
    elif kind == 4:
        top = up(60)
        b += path(f"M18,134 L18,{top + 30} Q18,{top} 64,{top} Q110,{top} 110,{top + 30} L110,134 L100,134 "
                  f"L100,{top + 32} Q100,{top + 10} 64,{top + 10} Q28,{top + 10} 28,{top + 32} L28,134 Z", g[1], width=4)
        b += rect(54, top - 4, 20, 10, base, rx=3) + light(22, top + 20, 4, 30, 0.5, 2)
    elif kind == 5:
        top = up(66)
        b += rect(96, top, 10, 134 - top, g[1], rx=2) + shade(101, top + 3, 3, 128 - top)
        b += line(f"M101,{top + 6} L40,{top + 6}", INK, 8) + line(f"M101,{top + 6} L40,{top + 6}", base, 4)
        b += line(f"M48,{top + 8} L48,{top + 30}", INK, 2.5) + rect(42, top + 30, 12, 8, g[0], rx=2)
        b += rect(92, top - 6, 18, 8, g[0], rx=2)
    elif kind == 6:
        top = up(56)
        b += block(78, top, 28, 134 - top, g[2]) + rect(82, top + 8, 18, 10, HUES["blue"][2], rx=2)
        b += cap_band(76, top - 6, 32, 8, tier, rx=3)
        b += line(f"M32,134 L32,{top + 14}", INK, 3)
        b += path(f"M20,{top + 16} A14,14 0 0 1 42,{top} Z", g[2], width=3)
    else:
        top = up(70)
        b += lattice(18, 38, 134, 23, 33, top, 3, g[0]) + lattice(90, 110, 134, 95, 105, top, 3, g[0])
        b += rect(18, top - 8, 92, 10, base, rx=3) + light(22, top - 6, 40, 3, 0.55, 1.5)
    return b


# From tier 8 the platforms repeat the seven gantries of tiers 1 to 7; their pad is an angular
# deck instead of a round one, so a tier and the one seven above it differ in outline at a glance.
HEX_DECK = "M14,136 L36,114 L92,114 L114,136 L92,158 L36,158 Z"


def tall_deck(tier):
    return tier > 7


def platform_back(tier):
    """The robot platform: a round pad (an angular deck from tier 8) whose ring marks carry the
    tier, and the tier's gantry behind it."""
    d, base, l = accent(tier)
    g = HUES["grey"]
    b = platform_gantry(tier)
    b += rect(30, 136, 8, 22, g[0], rx=2) + rect(90, 136, 8, 22, g[0], rx=2)
    if tall_deck(tier):
        b += path(HEX_DECK, g[1])
        b += path("M26,134 L44,119 L84,119 L102,134 L84,149 L44,149 Z", g[2], width=3)
    else:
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
    if tall_deck(tier):
        # the deck's front faces, with a lamp on each
        b = path("M14,136 L36,158 L92,158 L114,136 L114,144 L92,166 L36,166 L14,144 Z", g[0], width=4)
        b += lamps([(25, 151), (64, 162), (103, 151)], l)
        b += rect(54, 150, 20, 6, base, rx=2, stroke=False)
        if banded(tier):
            b += line("M40,162 L56,162 M72,162 L88,162", WHITE, 3)
        return scaled(b, scale_of(tier))
    b = path("M14,136 A50,22 0 0 0 114,136 L114,144 A50,22 0 0 1 14,144 Z", g[0], width=4)
    b += lamps([(34, 152), (64, 157), (94, 152)], l)
    b += rect(54, 150, 20, 6, base, rx=2, stroke=False)
    if banded(tier):
        b += path("M22,146 A46,18 0 0 0 106,146", "none", stroke=False)
        b += line("M24,147 A46,18 0 0 0 104,147", WHITE, 3)
    return scaled(b, scale_of(tier))


# Each office tier's roof pad, where its ship rests (the y of the design grid, before the tier's
# scale).
OFFICE_PAD = {1: 96, 2: 80, 3: 66, 4: 84, 5: 60, 6: 56, 7: 62}
# Each tier's main window grid (x, y, columns, rows, step x, step y, width, height) and the one
# of its lit panes (column, row; the lit ones are those whose column and row add up to an even
# number) whose light pulses. The body draws the grid and the clip puts the light on that pane
# from the same numbers, so the light stays on its window.
OFFICE_GRID = {1: (42, 112, 3, 2, 16, 16, 10, 10), 2: (42, 94, 3, 3, 17, 15, 10, 10),
               3: (46, 78, 3, 2, 14, 14, 9, 9), 4: (44, 100, 3, 2, 15, 15, 10, 10),
               5: (56, 92, 1, 2, 0, 20, 16, 10), 6: (30, 72, 3, 4, 14, 15, 9, 9),
               7: (34, 106, 5, 1, 13, 0, 9, 9)}
OFFICE_LIT = {1: (0, 0), 2: (1, 1), 3: (0, 0), 4: (1, 1), 5: (0, 0), 6: (1, 1), 7: (2, 0)}


def office_window(tier):
    """The centre of the pane whose light pulses, on the design grid."""
    x, y, _, _, step_x, step_y, w, h = OFFICE_GRID[tier]
    col, row = OFFICE_LIT[tier]
    return (x + col * step_x + w / 2, y + row * step_y + h / 2)


def office_grid(tier, colours):
    x, y, cols, rows, step_x, step_y, w, h = OFFICE_GRID[tier]
    return windows(x, y, cols, rows, step_x, step_y, (w, h), colours)


def office_body(tier, stage):
    """The ore sales office of a tier, its awning and trims in the tier's accent: 1 a two-storey
    house, 2 a block beside a stair tower, 3 a tower over a wide base, 4 a pad between two
    pointed towers, 5 a round glass tower, 6 a tower bridged to a mast, 7 a stepped trade hub with
    a control tower. Stage 2 adds a pad and an antenna, 3 a side wing, lit windows and lamps."""
    d, base, l = accent(tier)
    g, bl = HUES["grey"], HUES["blue"]
    lit = "#ffe08a" if stage >= 3 else bl[2]
    glass = [lit, bl[1]]
    pad = OFFICE_PAD[tier]
    b = ""
    if stage >= 3:
        b += block(92, 120, 22, 40, g[1]) + rect(97, 128, 8, 8, "#ffe08a", rx=2) + rect(97, 142, 8, 8, "#ffe08a", rx=2)
    if tier == 1:
        b += block(34, 100, 60, 60, g[2], lit=0.6)
        b += office_grid(tier, glass)
        b += cap_band(28, pad, 72, 10, tier)
        b += rect(54, 138, 20, 22, bl[0], rx=3)
    elif tier == 2:
        b += block(18, 96, 20, 64, g[1]) + path("M16,98 L28,84 L40,98 Z", base, width=4)
        b += windows(23, 106, 1, 3, 0, 16, 9, [lit])
        b += block(36, 84, 60, 76, g[2], lit=0.6)
        b += office_grid(tier, glass)
        b += cap_band(32, pad, 68, 10, tier)
        b += rect(56, 140, 20, 20, bl[0], rx=3)
    elif tier == 3:
        b += block(22, 112, 84, 48, g[1])
        b += cap_band(18, 106, 92, 9, tier)
        b += block(40, 70, 48, 38, g[2], lit=0.6)
        b += office_grid(tier, glass) + windows(28, 122, 5, 1, 16, 0, 9, glass)
        b += cap_band(36, pad, 56, 9, tier)
        b += rect(54, 138, 20, 22, bl[0], rx=3)
    elif tier == 4:
        for x in (14, 90):
            b += block(x, 72, 24, 88, g[2], lit=0.6)
            b += path(f"M{x - 2},74 L{x + 12},48 L{x + 26},74 Z", base, width=4)
            b += windows(x + 7, 84, 1, 4, 0, 16, 10, glass)
        b += block(38, 90, 52, 70, g[1])
        b += office_grid(tier, glass)
        b += cap_band(36, pad, 56, 9, tier)
        b += rect(54, 136, 20, 24, bl[0], rx=3)
    elif tier == 5:
        b += rect(36, 62, 56, 98, bl[2], rx=26) + rect(40, 64, 48, 94, bl[1], rx=22, stroke=False)
        b += shade(74, 70, 10, 84, 4) + light(44, 72, 6, 70, 0.6, 3)
        for y in (84, 104, 124):
            b += rect(36, y, 56, 6, base, rx=3)
        b += office_grid(tier, [lit])
        b += cap_band(30, pad, 68, 9, tier)
        b += rect(54, 138, 20, 22, bl[0], rx=3)
    elif tier == 6:
        b += line("M98,92 L98,40", INK, 4) + circle(98, 38, 4, l, width=2.5)
        b += block(86, 92, 24, 68, g[1]) + windows(92, 100, 1, 3, 0, 16, 10, glass)
        b += rect(72, 100, 16, 9, g[2], rx=2)
        b += block(24, 62, 50, 98, g[2], lit=0.6)
        b += office_grid(tier, glass)
        b += cap_band(20, pad, 58, 9, tier)
        b += rect(40, 138, 20, 22, bl[0], rx=3)
    else:
        b += line("M90,66 L90,50", INK, 4) + rect(82, 42, 16, 12, bl[2], rx=4) + circle(90, 38, 3.5, l, width=2.5)
        b += block(20, 128, 88, 32, g[1]) + windows(26, 136, 5, 1, 17, 0, 9, glass)
        b += block(28, 98, 72, 32, g[2], lit=0.6) + office_grid(tier, glass)
        b += cap_band(24, 92, 80, 8, tier)
        b += block(38, 66, 52, 28, g[2], lit=0.6)
        b += cap_band(34, pad, 60, 8, tier)
        b += rect(54, 140, 20, 20, bl[0], rx=3)
    if stage >= 2:
        b += ellipse(64, pad - 4, 20, 5, g[1], width=3) + antenna(30 if tier != 6 else 80, pad + 2, 16)
    if stage >= 3:
        b += lamps([(30, pad + 6), (98, pad + 6)] if tier not in (4, 6) else [(40, pad + 6), (88, pad + 6)])
    return shadow(44 if tier >= 3 else 40) + scaled(b, scale_of(tier))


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
        return miner_accent(tier) + miner_body(1)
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
    """The train of a tier for its icon: 1 a small engine with a chimney, 2 a long-hooded engine,
    3 an electric engine under its pantograph, 4 a streamlined hover engine over its pad."""
    d, base, l = accent(tier)
    g, c = HUES["grey"], HUES["cyan"]
    b = shadow(50)
    if tier == 1:
        b += rect(26, 96, 12, 22, g[0], rx=2) + rect(22, 90, 20, 8, g[1], rx=2)
        b += rect(18, 112, 64, 36, base, rx=8) + light(22, 116, 36, 5, 0.55) + shade(66, 116, 12, 28)
        b += rect(62, 90, 30, 58, g[2], rx=4) + rect(68, 96, 18, 12, HUES["blue"][2], rx=2)
    elif tier == 2:
        b += rect(10, 108, 90, 40, base, rx=8) + light(14, 112, 50, 5, 0.55) + shade(84, 112, 12, 32)
        b += rect(20, 100, 50, 10, g[1], rx=3) + rect(28, 92, 10, 10, g[0], rx=2)
        b += rect(76, 84, 30, 64, g[2], rx=5) + rect(82, 90, 18, 14, HUES["blue"][2], rx=2)
    elif tier == 3:
        b += line("M50,96 L62,72 L78,96 M56,72 L70,72", INK, 3)
        b += rect(10, 96, 100, 52, base, rx=10) + light(14, 100, 60, 5, 0.55) + shade(94, 100, 12, 44)
        for x in (20, 42, 64):
            b += rect(x, 106, 16, 14, HUES["blue"][2], rx=2)
        b += rect(88, 106, 16, 18, HUES["blue"][2], rx=3)
    else:
        b += f'  <ellipse cx="64" cy="156" rx="52" ry="6" fill="{c[2]}" opacity="0.7"/>\n'
        b += rect(16, 146, 96, 8, g[0], rx=4)
        b += path("M8,140 L8,104 Q8,92 20,92 L78,92 Q96,92 108,108 L122,132 Q124,140 116,140 Z", base, width=4)
        b += path("M14,98 L76,98 Q88,98 96,106 L14,106 Z", l, stroke=False, extra=' opacity="0.55"')
        b += rect(18, 104, 30, 16, HUES["blue"][2], rx=4) + line("M8,128 L118,128", g[2], 4)
        b += circle(104, 120, 4, HUES["gold"][2], width=2.5)
    if tier < 4:
        xs = (30, 54, 76) if tier == 1 else ((24, 46, 70, 92) if tier == 2 else (22, 44, 76, 98))
        for x in xs:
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
    """192 x 192: a round back in the kind's hue (round, so that it fits the round plates of the
    lists without corners), the building inside it, and over its foot one star per neighbour the
    stage stands for (stage 1: none)."""
    d, base, l = HUES[ICON_BACKS[kind]]
    b = circle(96, 96, 88, l, width=4)
    b += line("M34,62 A70,70 0 0 1 76,28", WHITE, 8).replace('stroke-linecap', 'opacity="0.5" stroke-linecap')
    b += f'  <ellipse cx="96" cy="156" rx="56" ry="12" fill="{base}" opacity="0.45"/>\n'
    global SWF
    SWF = 1 / 0.92
    look = icon_look(kind, tier)
    SWF = 1.0
    b += f'  <g transform="translate(96 160) scale(0.92) translate({-CX} {-FOOT})">\n{look}  </g>\n'
    stars = stage - 1
    if stars > 0:
        b += rect(96 - 15 * stars, 128, 30 * stars, 28, INK, rx=14, stroke=False, extra=' opacity="0.55"')
        for i in range(stars):
            b += star(96 - 15 * (stars - 1) + 30 * i, 142, 11)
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
        [body_part("accent", "Sprites/buildings/miner_accent_01"),
         body_part("body", "Sprites/buildings/miner_body_01"), lamp_part("lamp", "cyan")],
        [{"name": "miner_bac_{XX}", "frames": 40, "variants": {"XX": [1, 6]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/miner_body_{XX}"]]},
                    "accent": {"position": [[0, 0, y]]},
                    "lamp": {"position": [[0] + at(111, 152)], "alpha": pulse(40, 0.1)}}}])
    out["buildings/research"] = clip(
        [body_part("body", "Sprites/buildings/research_01_01"),
         {"name": "glint", "sprite": "Sprites/fx/spark", "size": [0.2, 0.2], "pixels": [32, 32]}],
        [{"name": f"building_research_{two(t)}_up_{{L}}", "frames": 60, "variants": {"L": [1, 5]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/buildings/research_{two(t)}_{{L}}"]]},
                    "glint": {"position": [[0] + at(*RESEARCH_GLINT[t], scale_of(t))],
                              "alpha": [[0, 0], [30, 0], [38, 1], [46, 0]],
                              "scale": [[30, 0.4, 0.4], [38, 1, 1], [46, 0.4, 0.4]], "rotation": [[30, 0], [46, 90]]}}}
         for t in range(1, 6)])
    out["buildings/battery"] = clip(
        [body_part("body", "Sprites/buildings/battery_01"), lamp_part("charge", "cyan")],
        [{"name": "ore_warehouse_up{NN}", "frames": 48, "variants": {"NN": [1, 14]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, "Sprites/buildings/battery_{NN}"]]},
                    "charge": {"position": [[0] + at(64, 150), [47] + at(64, 128)], "alpha": pulse(48, 0.0)}}}])
    out["buildings/factory"] = clip(
        [body_part("body", "Sprites/buildings/converter_01"),
         {"name": "smoke", "sprite": "Sprites/fx/dust_puff", "size": [0.3, 0.3], "pixels": [38, 38]}],
        [{"name": f"ore_station_{two(t)}", "frames": 45,
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/buildings/converter_{two(t)}"]]},
                    "smoke": {"position": [[0] + at(CONVERTER_SMOKE[t][0], CONVERTER_SMOKE[t][1] - 4, scale_of(t)),
                                           [44] + at(CONVERTER_SMOKE[t][0] + 8, CONVERTER_SMOKE[t][1] - 40, scale_of(t))],
                              "scale": [[0, 0.6, 0.6], [44, 1.2, 1.2]], "alpha": [[0, 0], [8, 0.9], [44, 0]]}}}
         for t in range(1, 8)])
    out["buildings/office"] = clip(
        [body_part("body", "Sprites/buildings/office_01_01"), lamp_part("window", "gold")],
        [{"name": f"office_{two(t)}_{{S}}", "frames": 50, "variants": {"S": [1, 3]},
          "parts": {"body": {"position": [[0, 0, y]], "sprite": [[0, f"Sprites/buildings/office_{two(t)}_{{S}}"]]},
                    "window": {"position": [[0] + at(*office_window(t), scale_of(t))], "alpha": pulse(50, 0.0)}}}
         for t in range(1, 8)])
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
SHIP_FEET = 0.17             # from the hull's centre down to the foot of its hold (22 of its 64 px)


def office_roof(tier):
    """The height of a tier's roof pad over the office's object, in world units."""
    return at(64, OFFICE_PAD[tier], scale_of(tier))[1]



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
        rest = round(office_roof(t) + SHIP_FEET, 3)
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

    # Dust blown out along the office's roof from under the ship's hold when it takes off or
    # lands: a sequence per tier, as each tier's roof pad is at its own height.
    puffs = [part(f"puff{i + 1}", "Sprites/fx/dust_puff", 0.4, 0.4) for i in range(3)]
    dust_sequences = []
    for t in range(1, OFFICE_TIERS + 1):
        roof = office_roof(t)
        ptracks = {}
        for i, (dx, f) in enumerate(((-0.22, 0), (0.22, 2), (0, 4))):
            ptracks[f"puff{i + 1}"] = {
                "position": [[f, dx * 0.4, round(roof + 0.05, 3)], [f + 14, dx * 1.6, round(roof + 0.13, 3)]],
                "scale": [[f, 0.4, 0.4], [f + 14, 1.1, 0.9]],
                "alpha": ([[0, 0]] if f > 0 else []) + [[f, 0.9], [f + 14, 0]]}
        dust_sequences.append({"name": f"dust_{two(t)}", "frames": 20, "parts": ptracks})
    out["fx/ship_dust"] = clip(puffs, dust_sequences)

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
