#!/usr/bin/env python3
"""Writes the ground art: the 14 tiles of every ground skin, the two cell looks and the level
backdrops, as SVG under assets/Sprites. Run from the repository root; the output is committed.

An edge tile is drawn around one corner point of the cell grid: its four quarters are the corners
of the cells a (upper left), b (upper right), c (lower left) and d (lower right), named by which of
them are built ("0100": only b). The tile draws the rim of the built ground in its unbuilt
quarters, so tiles of neighbouring corners meet at the cell edges' midpoints with the same rim
and the "center" fill under each built cell shows through everywhere else.
"""
import os
import random

W, H = 128, 146          # one cell at 128 px per unit: 1 x 1.1403508 units
KX, KY = W // 2, H // 2  # the corner point in the tile
RIM = 14                 # rim width in px
BLEED = 4                # art beyond the tile on every side, so neighbouring tiles overlap
BACKDROP_UNITS = 8       # world units of one backdrop tile (the level's "tile" in its scene)
INK = "#2a2438"

SKINS = {
    # skin: (base, light, dark)  -- palette steps of the style sheet
    "skin_0": ("#d9c7a8", "#e8dcc4", "#6b4426", "#a86b3c"),  # dust ground, brown rim
    "skin_1": ("#5cc46a", "#9be39f", "#3f9b4f", "#3f9b4f"),  # meadow
    "skin_2": ("#8f62d9", "#c9aaff", "#5a3a9a", "#5a3a9a"),  # dusk
}
TILES = ["0001", "0010", "0011", "0100", "0101", "0111", "1000", "1010", "1011", "1100", "1101",
         "1110", "1111"]
QUARTERS = {"a": (-1, -1), "b": (1, -1), "c": (-1, 1), "d": (1, 1)}  # svg y runs down


def svg(body, w=W, h=H, bleed=0):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w + 2 * bleed}" height="{h + 2 * bleed}" '
            f'viewBox="{-bleed} {-bleed} {w + 2 * bleed} {h + 2 * bleed}">\n{body}</svg>\n')


def edge_tile(name, rim_colour):
    built = {q: name[i] == "1" for i, q in enumerate("abcd")}
    at = {v: k for k, v in QUARTERS.items()}
    fills, lines = [], []
    for q, (sx, sy) in QUARTERS.items():
        if built[q]:
            continue
        h_built = built[at[(-sx, sy)]]
        v_built = built[at[(sx, -sy)]]
        d_built = built[at[(-sx, -sy)]]
        ex = KX + sx * (KX + 2 * BLEED)  # beyond the art's edge, so caps are cut off there
        ey = KY + sy * (KY + 2 * BLEED)
        if h_built:
            x0, x1 = sorted((KX, KX + sx * RIM))
            y0, y1 = sorted((KY, ey))
            fills.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"/>')
            ys = KY + (sy * RIM if v_built else 0)
            lines.append(f'M{KX + sx * RIM},{ys} L{KX + sx * RIM},{ey}')
        if v_built:
            x0, x1 = sorted((KX, ex))
            y0, y1 = sorted((KY, KY + sy * RIM))
            fills.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"/>')
            xs = KX + (sx * RIM if h_built else 0)
            lines.append(f'M{xs},{KY + sy * RIM} L{ex},{KY + sy * RIM}')
        if not h_built and not v_built and d_built:
            sweep = 1 if sx * sy > 0 else 0
            fills.append(f'<path d="M{KX},{KY} L{KX + sx * RIM},{KY} '
                         f'A{RIM},{RIM} 0 0 {sweep} {KX},{KY + sy * RIM} Z"/>')
            lines.append(f'M{KX + sx * RIM},{KY} A{RIM},{RIM} 0 0 {sweep} {KX},{KY + sy * RIM}')
    body = ""
    if fills:
        body += f'  <g fill="{rim_colour}">\n' + "".join(f"    {f}\n" for f in fills) + "  </g>\n"
    if lines:
        body += (f'  <path d="{" ".join(lines)}" fill="none" stroke="{INK}" stroke-width="4" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(body, bleed=BLEED)


def center_tile(skin, base, light, dark, accent):
    rnd = random.Random(skin)
    body = (f'  <rect x="{-BLEED}" y="{-BLEED}" width="{W + 2 * BLEED}" height="{H + 2 * BLEED}" '
            f'fill="{base}"/>\n')
    # Details stay well inside the cell, so neighbouring fills meet on plain colour.
    for _ in range(5):
        x, y = rnd.randint(20, W - 20), rnd.randint(20, H - 20)
        if skin == "skin_0":
            body += (f'  <ellipse cx="{x}" cy="{y}" rx="{rnd.randint(4, 7)}" ry="{rnd.randint(3, 5)}" '
                     f'fill="{accent}" opacity="0.55"/>\n')
            body += f'  <circle cx="{x - 2}" cy="{y - 2}" r="2" fill="{light}"/>\n'
        elif skin == "skin_1":
            body += (f'  <path d="M{x - 5},{y + 4} L{x - 2},{y - 5} M{x},{y + 4} L{x},{y - 7} '
                     f'M{x + 5},{y + 4} L{x + 2},{y - 5}" stroke="{light}" stroke-width="3" '
                     f'stroke-linecap="round" fill="none"/>\n')
        else:
            body += (f'  <path d="M{x},{y - 6} L{x + 4},{y} L{x},{y + 6} L{x - 4},{y} Z" fill="{light}" '
                     f'opacity="0.7"/>\n')
    return svg(body, bleed=BLEED)


def cell(fill, inner, locked):
    body = (f'  <rect x="4" y="4" width="{W - 8}" height="{H - 8}" rx="10" fill="{fill}" '
            f'stroke="{INK}" stroke-width="3"/>\n'
            f'  <path d="M14,18 L{W - 14},18" stroke="{inner}" stroke-width="4" stroke-linecap="round"/>\n')
    if locked:
        # a padlock in the middle of the cell
        body += (f'  <path d="M54,70 L54,60 A10,10 0 0 1 74,60 L74,70" fill="none" stroke="{INK}" '
                 f'stroke-width="4" stroke-linecap="round"/>\n'
                 f'  <rect x="48" y="68" width="32" height="24" rx="4" fill="#9aa1ad" stroke="{INK}" '
                 f'stroke-width="4"/>\n'
                 f'  <circle cx="64" cy="80" r="3" fill="{INK}"/>\n')
    return svg(body)


def backdrop(level, base, spot, dark):
    """One seamless tile of a level's far field, BACKDROP_UNITS world units square at the map art's
    128 px per unit; the level repeats it over its area. Every shape that crosses an edge is drawn
    again on the far side, and the art runs BLEED px beyond the tile with that wrapped content, so
    neighbouring tiles overlap on the same pixels."""
    rnd = random.Random(level)
    size = BACKDROP_UNITS * 128

    def wrapped(x, y, r, draw):
        out = ""
        for dx in (-size, 0, size):
            for dy in (-size, 0, size):
                cx, cy = x + dx, y + dy
                if -BLEED - r <= cx <= size + BLEED + r and -BLEED - r <= cy <= size + BLEED + r:
                    out += draw(cx, cy)
        return out

    body = f'  <rect x="{-BLEED}" y="{-BLEED}" width="{size + 2 * BLEED}" height="{size + 2 * BLEED}" fill="{base}"/>\n'
    # Broad flat patches give the ground its tone changes; pebbles and specks sit on top.
    for _ in range(9):
        x, y = rnd.randint(0, size - 1), rnd.randint(0, size - 1)
        rx, ry = rnd.randint(70, 150), rnd.randint(50, 110)
        body += wrapped(x, y, max(rx, ry), lambda cx, cy, rx=rx, ry=ry: (
            f'  <ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{dark}" opacity="0.08"/>\n'))
    for _ in range(16):
        x, y, r = rnd.randint(0, size - 1), rnd.randint(0, size - 1), rnd.randint(16, 40)
        shade = r // 3
        body += wrapped(x, y, r, lambda cx, cy, r=r, shade=shade: (
            f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{spot}" opacity="0.5"/>\n'
            f'  <circle cx="{cx + shade}" cy="{cy + shade}" r="{r // 2}" fill="{dark}" opacity="0.22"/>\n'))
    for _ in range(70):
        x, y, r = rnd.randint(0, size - 1), rnd.randint(0, size - 1), rnd.randint(4, 10)
        body += wrapped(x, y, r, lambda cx, cy, r=r: (
            f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{spot}" opacity="0.45"/>\n'))
    return svg(body, size, size, bleed=BLEED)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    for skin, (base, light, dark, accent) in SKINS.items():
        folder = f"assets/Sprites/skins/{skin}"
        write(f"{folder}/center.svg", center_tile(skin, base, light, dark, accent))
        for t in TILES:
            write(f"{folder}/{t}.svg", edge_tile(t, dark))
    write("assets/Sprites/map/cell_unlocked.svg", cell("#e8dcc4", "#ffffff", False))
    write("assets/Sprites/map/cell_locked.svg", cell("#7d8491", "#b8bec9", True))
    write("assets/Sprites/map/background_level0.svg", backdrop("level0", "#a86b3c", "#d9a56b", "#2a2438"))
    write("assets/Sprites/map/background_level1.svg", backdrop("level1", "#5e6472", "#9aa1ad", "#2a2438"))
    write("assets/Sprites/map/background_level2.svg", backdrop("level2", "#1f8f9a", "#3fd0d8", "#2a2438"))


if __name__ == "__main__":
    main()
