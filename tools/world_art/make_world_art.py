#!/usr/bin/env python3
"""Draws the world map's art as SVG in the style of assets/Sprites/STYLE.md: the picture (a valley,
an ore ridge and a high plateau, a river, rocks, ore, mountains and the road that comes into the
valley over a bridge and runs from site to site), the level sites (a landing pad in blue for an open level, green for the current or a
completed one, grey for a locked one), the padlock, the "you are here" pin and the plate under a
level's name. The sites are drawn as ground, not as buttons: the map is a display.

The spots of the sites must match worldSpot() in src/screens/world_map.cpp. Run from the
checkout's root; it rewrites the files it owns."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art_shared"))
from dashes import dash_path  # noqa: E402

INK = "#2a2438"
P = {
    "green": ("#3f9b4f", "#5cc46a", "#9be39f"),
    "gold": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#2f5fa8", "#4a8fe0", "#a8d4ff"),
    "cyan": ("#1f8f9a", "#3fd0d8", "#b4f4f4"),
    "brown": ("#6b4426", "#a86b3c", "#d9a56b"),
    "grey": ("#5e6472", "#9aa1ad", "#d6dae2"),
    "dgrey": ("#4a505c", "#7d8491", "#b8bec9"),
    "red": ("#a8323a", "#e8524a", "#ff9a8a"),
}
DUST = ("#d9c7a8", "#e8dcc4")

# The picture, in pixels of the reference layout, and the level sites on it (x, y from the top
# left), first level at the foot. Kept equal to worldSpot() in the window's code.
WIDTH, HEIGHT = 900, 1390
SPOTS = [(470, 1170), (250, 700), (640, 250)]


def o(w=4):
    return 'stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (INK, w)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (w, h, w, h, body))


def hl(d, opacity=0.6, w=6):
    return ('<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="%g" '
            'stroke-linecap="round"/>\n' % (d, opacity, w))


def shadow_ellipse(cx, cy, rx, ry):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" opacity="0.25"/>\n' % (cx, cy, rx, ry, INK)


def wave(y, amp, phase, step=150):
    """A closed band edge across the picture: a wavy line at height y, from left to right."""
    pts = []
    x = 0
    i = 0
    while x <= WIDTH + step:
        pts.append((x, y + amp * math.sin(phase + i * 1.3)))
        x += step
        i += 1
    d = "M0 %g" % pts[0][1]
    for a, b in zip(pts, pts[1:]):
        mx = (a[0] + b[0]) / 2
        d += " Q%g %g %g %g" % (a[0], a[1], mx, (a[1] + b[1]) / 2)
    return d, pts


def band(y, amp, phase, colours):
    """Ground from a wavy edge down to the picture's foot: a darker lip along the edge (the face
    turned from the light), the body under it, and the ink outline of the edge."""
    dark, base, _ = colours
    foot = " L%d %d L0 %d Z" % (WIDTH + 150, HEIGHT, HEIGHT)
    edge, _ = wave(y, amp, phase)
    body, _ = wave(y + 14, amp, phase)
    out = '<path d="%s%s" fill="%s"/>\n' % (edge, foot, dark)
    out += '<path d="%s%s" fill="%s"/>\n' % (body, foot, base)
    out += '<path d="%s" fill="none" %s/>\n' % (edge, o(4))
    return out


def rock(cx, cy, s, colours):
    """A boulder: body, its shade to the lower right, a light facet to the upper left."""
    dark, base, light = colours
    body = "M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        cx - 1.0 * s, cy + 0.35 * s, cx - 0.7 * s, cy - 0.45 * s, cx - 0.1 * s, cy - 0.8 * s,
        cx + 0.65 * s, cy - 0.5 * s, cx + 1.0 * s, cy + 0.3 * s, cx + 0.2 * s, cy + 0.55 * s)
    shade = "M%g %g L%g %g L%g %g L%g %g Z" % (
        cx + 0.1 * s, cy - 0.1 * s, cx + 0.65 * s, cy - 0.5 * s, cx + 1.0 * s, cy + 0.3 * s,
        cx + 0.2 * s, cy + 0.55 * s)
    facet = "M%g %g L%g %g L%g %g Z" % (
        cx - 0.62 * s, cy - 0.38 * s, cx - 0.12 * s, cy - 0.68 * s, cx - 0.2 * s, cy - 0.15 * s)
    return (shadow_ellipse(cx + 0.15 * s, cy + 0.55 * s, 1.05 * s, 0.28 * s)
            + '<path d="%s" fill="%s" %s/>\n' % (body, base, o(4))
            + '<path d="%s" fill="%s"/>\n' % (shade, dark)
            + '<path d="%s" fill="%s" opacity="0.9"/>\n' % (facet, light)
            + '<path d="%s" fill="none" %s/>\n' % (body, o(4)))


def mountain(cx, base_y, w, h, colours, snow=True):
    """A peak: the lit left face, the shaded right face, a snow cap on the light side."""
    dark, base, light = colours
    top = (cx - 0.08 * w, base_y - h)
    left, right = (cx - w / 2, base_y), (cx + w / 2, base_y)
    ridge = (cx + 0.05 * w, base_y)
    out = shadow_ellipse(cx + 0.06 * w, base_y + 4, 0.52 * w, 0.07 * w)
    out += '<path d="M%g %g L%g %g L%g %g Z" fill="%s"/>\n' % (left[0], left[1], top[0], top[1], ridge[0], ridge[1], base)
    out += '<path d="M%g %g L%g %g L%g %g Z" fill="%s"/>\n' % (ridge[0], ridge[1], top[0], top[1], right[0], right[1], dark)
    if snow:
        sx = lambda t: top[0] + (left[0] - top[0]) * t  # noqa: E731
        sy = lambda t: top[1] + (left[1] - top[1]) * t  # noqa: E731
        rx = lambda t: top[0] + (right[0] - top[0]) * t  # noqa: E731
        ry = lambda t: top[1] + (right[1] - top[1]) * t  # noqa: E731
        out += ('<path d="M%g %g L%g %g L%g %g L%g %g L%g %g Z" fill="#ffffff" opacity="0.8"/>\n'
                % (top[0], top[1], sx(0.3), sy(0.3), top[0] - 0.02 * w, top[1] + 0.24 * h, rx(0.18), ry(0.18), rx(0.05), ry(0.05)))
    out += '<path d="M%g %g L%g %g L%g %g Z" fill="none" %s/>\n' % (left[0], left[1], top[0], top[1], right[0], right[1], o(4))
    return out


def ore(cx, cy, s):
    """A vein of ore showing through the ground: three gold nuggets with their light spots."""
    dark, base, light = P["gold"]
    out = ""
    for dx, dy, k in ((0, 0, 1.0), (1.1, 0.5, 0.7), (-0.9, 0.6, 0.6)):
        x, y, r = cx + dx * s, cy + dy * s, s * 0.55 * k
        d = "M%g %g L%g %g L%g %g L%g %g Z" % (x - r, y, x - r * 0.2, y - r, x + r, y - r * 0.2, x + r * 0.3, y + r * 0.9)
        out += '<path d="%s" fill="%s" %s/>\n' % (d, base, o(3))
        out += '<path d="M%g %g L%g %g L%g %g Z" fill="%s"/>\n' % (x + r * 0.2, y - r * 0.3, x + r, y - r * 0.2, x + r * 0.3, y + r * 0.9, dark)
        out += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>\n' % (x - r * 0.35, y - r * 0.35, r * 0.22, light)
    return out


def bush(cx, cy, s):
    dark, base, light = P["green"]
    out = shadow_ellipse(cx + 0.2 * s, cy + 0.75 * s, 1.1 * s, 0.3 * s)
    d = "M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z" % (
        cx - s, cy + 0.6 * s, cx - 1.25 * s, cy - 0.3 * s, cx - 0.4 * s, cy - 0.55 * s,
        cx, cy - 1.2 * s, cx + 0.55 * s, cy - 0.5 * s, cx + 1.3 * s, cy - 0.2 * s, cx + s, cy + 0.6 * s,
        cx, cy + 0.85 * s, cx - s, cy + 0.6 * s)
    out += '<path d="%s" fill="%s" %s/>\n' % (d, base, o(4))
    out += '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" opacity="0.9"/>\n' % (
        cx + 0.2 * s, cy + 0.55 * s, cx + 0.9 * s, cy + 0.3 * s, cx + 0.8 * s, cy - 0.1 * s, dark, 0.3 * s)
    out += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>\n' % (cx - 0.45 * s, cy - 0.3 * s, 0.25 * s, light)
    return out


def crater(cx, cy, rx, ry, colours):
    dark, base, light = colours
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" %s/>\n' % (cx, cy, rx, ry, dark, o(4))
            + '<path d="M%g %g A%g %g 0 0 1 %g %g" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>\n'
            % (cx - rx * 0.8, cy + ry * 0.2, rx * 0.8, ry * 0.7, cx + rx * 0.8, cy + ry * 0.2, light)
            + '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" opacity="0.35"/>\n' % (cx + rx * 0.12, cy + ry * 0.2, rx * 0.6, ry * 0.45, INK))


def road_path():
    """The road from below the picture's foot, over the bridge, to the first site and on from
    site to site."""
    (x0, y0), (x1, y1), (x2, y2) = SPOTS
    return ("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g" % (
        x0 - 4, HEIGHT + 40, x0 - 4, y0 + 160, x0, y0 + 80, x0, y0,
        x0 - 20, y0 - 200, x1 + 10, y1 + 260, x1, y1,
        x1 - 10, y1 - 250, x2 + 20, y2 + 230, x2, y2))


def picture():
    body = '<rect x="0" y="0" width="%d" height="%d" fill="%s"/>\n' % (WIDTH, HEIGHT, P["grey"][2])
    # Each band in the colour of its level's own ground, so a site looks like the land the player
    # builds on there: the crystal plateau at the top (cyan), the ore ridge in the middle (grey
    # rock), the landing valley at the foot (brown earth), each band over the one above it.
    # The plateau in the deep cyan of its ground (the bright step would outshine the sites).
    body += band(-60, 0, 0, (P["cyan"][0], P["cyan"][0], P["cyan"][1]))
    body += band(470, 26, 0.4, P["grey"])
    body += band(930, 24, 2.1, P["brown"])
    # The plateau: mountains along its back and either side, a crater.
    body += mountain(120, 250, 220, 200, P["grey"])
    body += mountain(300, 150, 200, 150, P["grey"])
    body += mountain(820, 420, 180, 170, P["grey"])
    body += mountain(470, 80, 160, 110, P["grey"], snow=True)
    body += crater(250, 380, 70, 30, P["dgrey"])
    body += rock(820, 120, 26, P["grey"])
    body += rock(420, 420, 20, P["grey"])
    # The ore ridge: boulders, ore veins, a crater.
    body += rock(90, 600, 40, P["dgrey"])
    body += rock(780, 640, 34, P["dgrey"])
    body += rock(560, 860, 28, P["dgrey"])
    body += rock(120, 880, 24, P["dgrey"])
    body += ore(660, 560, 22)
    body += ore(420, 820, 18)
    body += ore(80, 760, 16)
    body += crater(760, 830, 64, 26, P["dgrey"])
    # The valley: a river winding across, bushes, a few stones.
    river = "M-20 1250 C150 1210 260 1320 420 1300 S720 1230 920 1300"
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="58" stroke-linecap="round"/>\n' % (river, INK)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="50" stroke-linecap="round"/>\n' % (river, P["blue"][1])
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round" transform="translate(-6 -10)"/>\n' % (river, P["blue"][2])
    for x, y, s in ((90, 1050, 34), (170, 1120, 24), (760, 1060, 38), (830, 1150, 26), (650, 1370, 30),
                    (120, 1370, 28), (300, 1010, 20)):
        body += bush(x, y, s)
    body += rock(700, 1180, 20, P["grey"])
    body += rock(300, 1190, 16, P["grey"])
    # The road into the valley and between the sites: an ink edge, the dust surface, a light band
    # and centre dashes.
    road = road_path()
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="40" stroke-linecap="round"/>\n' % (road, INK)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="30" stroke-linecap="round"/>\n' % (road, DUST[0])
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round" transform="translate(-5 -3)"/>\n' % (road, DUST[1])
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round" opacity="0.55"/>\n' % (
        dash_path(road, [18, 22]), P["brown"][0])
    # A bridge where the road crosses the river.
    body += '<rect x="%g" y="%g" width="64" height="84" rx="6" fill="%s" %s/>\n' % (SPOTS[0][0] - 35, 1220, P["brown"][1], o(4))
    for i in range(1, 6):
        y = 1220 + i * 14
        body += '<path d="M%g %g H%g" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % (
            SPOTS[0][0] - 31, y, SPOTS[0][0] + 25, P["brown"][0])
    body += '<path d="M%g 1226 V1298" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % (SPOTS[0][0] - 28, P["brown"][2])
    # The ground under each site: a levelled dust patch, so a site sits on the land.
    for x, y in SPOTS:
        body += shadow_ellipse(x + 10, y + 26, 118, 46)
        body += '<ellipse cx="%g" cy="%g" rx="118" ry="50" fill="%s" %s/>\n' % (x, y + 12, DUST[0], o(4))
        body += '<ellipse cx="%g" cy="%g" rx="70" ry="18" fill="%s"/>\n' % (x - 20, y - 4, DUST[1])
    return svg(WIDTH, HEIGHT, body)


def site(colours):
    """A level site seen from above at a slant: a hexagonal landing pad, its side face, a light
    band and a ring of lamps; flat ground, no gloss, nothing that reads as a button."""
    dark, base, light = colours
    cx, cy, rx, ry = 90, 96, 80, 50
    pts = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a))) for a in range(0, 360, 60)]
    top = "M" + " L".join("%g %g" % p for p in pts) + " Z"
    side = "M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        pts[0][0], pts[0][1], pts[0][0], pts[0][1] + 16, pts[1][0], pts[1][1] + 16,
        pts[2][0], pts[2][1] + 16, pts[3][0], pts[3][1] + 16, pts[3][0], pts[3][1])
    out = shadow_ellipse(cx + 8, cy + 30, 86, 40)
    out += '<path d="%s" fill="%s" %s/>\n' % (side, dark, o(4))
    out += '<path d="%s" fill="%s" %s/>\n' % (top, base, o(4))
    inner = [(cx + (rx - 18) * math.cos(math.radians(a)), cy + (ry - 12) * math.sin(math.radians(a))) for a in range(0, 360, 60)]
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="4" stroke-linejoin="round" opacity="0.6"/>\n' % (
        "M" + " L".join("%g %g" % p for p in inner) + " Z", dark)
    out += hl("M%g %g L%g %g" % (pts[3][0] + 10, pts[3][1] - 4, pts[4][0] + 6, pts[4][1] + 6), 0.5, 6)
    for a in (30, 150, 270):
        x, y = cx + (rx - 9) * math.cos(math.radians(a)), cy + (ry - 6) * math.sin(math.radians(a))
        out += '<circle cx="%g" cy="%g" r="5" fill="%s" %s/>\n' % (x, y, light, o(2))
    return svg(180, 180, out)


def glow():
    out = ('<defs><radialGradient id="g"><stop offset="0.55" stop-color="%s" stop-opacity="0.7"/>'
           '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>\n' % (P["gold"][2], P["gold"][2]))
    out += '<ellipse cx="100" cy="110" rx="98" ry="70" fill="url(#g)"/>\n'
    return svg(200, 200, out)


def lock():
    dark, base, light = P["dgrey"]
    out = shadow_ellipse(52, 88, 30, 6)
    out += '<path d="M30 46 V34 Q30 14 48 14 Q66 14 66 34 V46" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round"/>\n' % INK
    out += '<path d="M30 46 V34 Q30 14 48 14 Q66 14 66 34 V46" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n' % P["grey"][2]
    out += '<rect x="18" y="42" width="60" height="44" rx="10" fill="%s" %s/>\n' % (base, o(4))
    out += '<rect x="50" y="46" width="24" height="36" rx="6" fill="%s"/>\n' % dark
    out += '<rect x="18" y="42" width="60" height="44" rx="10" fill="none" %s/>\n' % o(4)
    out += hl("M26 52 H44", 0.6, 5)
    out += '<circle cx="48" cy="61" r="6" fill="%s"/>\n<path d="M48 64 V74" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % (INK, INK)
    return svg(96, 96, out)


def pin():
    dark, base, light = P["red"]
    out = '<ellipse cx="60" cy="132" rx="22" ry="7" fill="%s" opacity="0.25"/>\n' % INK
    out += '<path d="M55 132 Q20 84 14 58 Q8 14 55 10 Q102 14 96 58 Q90 84 55 132 Z" fill="%s" %s/>\n' % (base, o(4))
    out += '<path d="M58 126 Q86 84 90 58 Q94 28 70 16 Q92 40 80 72 Q72 96 58 126 Z" fill="%s"/>\n' % dark
    out += '<circle cx="55" cy="54" r="22" fill="#ffffff" %s/>\n' % o(4)
    out += '<path d="M28 40 Q34 22 54 18" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n' % light
    return svg(110, 140, out)


def name_plate():
    """The sliced plate under a level's name: dust with an ink rim, readable on every band."""
    out = '<rect x="2" y="6" width="92" height="86" rx="22" fill="%s" opacity="0.25"/>\n' % INK
    out += '<rect x="2" y="2" width="92" height="86" rx="22" fill="%s" %s/>\n' % (DUST[1], o(4))
    out += hl("M22 12 H74", 0.7, 4)
    return svg(96, 96, out)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    write("assets/Sprites/map/world.svg", picture())
    write("assets/Sprites/ui/world_point_blue.svg", site(P["blue"]))
    write("assets/Sprites/ui/world_point_green.svg", site(P["green"]))
    write("assets/Sprites/ui/world_point_locked.svg", site(P["dgrey"]))
    write("assets/Sprites/ui/world_point_glow.svg", glow())
    write("assets/Sprites/ui/world_lock.svg", lock())
    write("assets/Sprites/ui/world_marker.svg", pin())
    write("assets/Sprites/ui/world_name_plate.svg", name_plate())


if __name__ == "__main__":
    main()
