#!/usr/bin/env python3
"""Writes the ground art: the 14 tiles of every ground skin, the two cell looks, the tiles and signs
of the areas not open yet and the level backdrops, as SVG under assets/Sprites. Run from the
repository root; the output is committed.

An edge tile is drawn around one corner point of the cell grid: its four quarters are the corners
of the cells a (upper left), b (upper right), c (lower left) and d (lower right), named by which of
them are built ("0100": only b). The tile draws the rim of the built ground in its unbuilt
quarters, so tiles of neighbouring corners meet at the cell edges' midpoints with the same rim
and the "center" fill under each built cell shows through everywhere else.
"""
import math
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


def cell(fill, inner):
    body = (f'  <rect x="4" y="4" width="{W - 8}" height="{H - 8}" rx="10" fill="{fill}" '
            f'stroke="{INK}" stroke-width="3"/>\n'
            f'  <path d="M14,18 L{W - 14},18" stroke="{inner}" stroke-width="4" stroke-linecap="round"/>\n')
    return svg(body)


# --- the areas not open yet
#
# An area is drawn as one region: tiles around the corner points of the grid, as the ground skins
# are, but each tile is named by which of the four cells around its corner belong to the area and
# draws the area's side: the dimmed fill of those quarters, inset from the area's edge, with a light
# band and the ink outline just inside it. Outer corners are round, inner corners bend round the
# corner point. Straight edges run on beyond the tile into its bleed, and the arcs stay well inside
# it, so neighbouring tiles overlap on the same pixels whichever is drawn last.

AREA_FILL = "#4a505c"   # disabled grey, dark: the ground dimmed
AREA_BAND = "#7d8491"   # disabled grey, base: the light band inside the outline
AREA_INSET = 6          # from the area's edge to the middle of the outline
AREA_RADIUS = 12        # of an outer corner's outline
AREA_TILES = [f"{n:04b}" for n in range(1, 16)]


def _arc(cx, cy, r, x0, y0, x1, y1):
    """An SVG arc command from (x0, y0) to (x1, y1) round (cx, cy), the short way."""
    a0 = math.atan2(y0 - cy, x0 - cx)
    a1 = math.atan2(y1 - cy, x1 - cx)
    d = (a1 - a0 + math.pi) % (2 * math.pi) - math.pi
    return f"A{r},{r} 0 0 {1 if d > 0 else 0} {x1},{y1}"


def area_tile(name):
    inside = {q: name[i] == "1" for i, q in enumerate("abcd")}
    at = {v: k for k, v in QUARTERS.items()}
    fills, lines = [], {AREA_BAND: [], INK: []}
    for q, (sx, sy) in QUARTERS.items():
        if not inside[q]:
            continue
        h_in = inside[at[(-sx, sy)]]
        v_in = inside[at[(sx, -sy)]]
        d_in = inside[at[(-sx, -sy)]]
        ex = KX + sx * (KX + 2 * BLEED)  # beyond the art's edge, so caps are cut off there
        ey = KY + sy * (KY + 2 * BLEED)
        x0 = KX + (0 if h_in else sx * AREA_INSET)
        y0 = KY + (0 if v_in else sy * AREA_INSET)
        if not h_in and not v_in:
            # an outer corner: round about the point R inside the outline's corner
            cx, cy = x0 + sx * AREA_RADIUS, y0 + sy * AREA_RADIUS
            fills.append(f"M{x0},{cy} L{x0},{ey} L{ex},{ey} L{ex},{y0} L{cx},{y0} "
                         f"{_arc(cx, cy, AREA_RADIUS, cx, y0, x0, cy)} Z")
            for colour, inset in ((AREA_BAND, 5), (INK, 0)):
                r = AREA_RADIUS - inset
                px, py = x0 + sx * inset, y0 + sy * inset
                lines[colour].append(f"M{px},{ey} L{px},{cy} {_arc(cx, cy, r, px, cy, cx, py)} L{ex},{py}")
        elif h_in and v_in and not d_in:
            # an inner corner: the outline bends round the corner point
            i = AREA_INSET
            fills.append(f"M{KX + sx * i},{KY} L{ex},{KY} L{ex},{ey} L{KX},{ey} L{KX},{KY + sy * i} "
                         f"{_arc(KX, KY, i, KX, KY + sy * i, KX + sx * i, KY)} Z")
            for colour, r in ((AREA_BAND, i + 5), (INK, i)):
                lines[colour].append(f"M{KX + sx * r},{KY} {_arc(KX, KY, r, KX + sx * r, KY, KX, KY + sy * r)}")
        else:
            fills.append(f"M{x0},{y0} L{ex},{y0} L{ex},{ey} L{x0},{ey} Z")
            if not h_in:
                for colour, inset in ((AREA_BAND, 5), (INK, 0)):
                    px = x0 + sx * inset
                    lines[colour].append(f"M{px},{KY} L{px},{ey}")
            if not v_in:
                for colour, inset in ((AREA_BAND, 5), (INK, 0)):
                    py = y0 + sy * inset
                    lines[colour].append(f"M{KX},{py} L{ex},{py}")
    body = f'  <path d="{" ".join(fills)}" fill="{AREA_FILL}"/>\n'
    for colour, width in ((AREA_BAND, 6), (INK, 4)):
        if lines[colour]:
            body += (f'  <path d="{" ".join(lines[colour])}" fill="none" stroke="{colour}" '
                     f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>\n')
    return svg(body, bleed=BLEED)


def locked_cell():
    """The look of one cell of an area not open yet, over the area's region: a faint stake in its
    middle, so the plots of the area can be counted without a frame round each."""
    return svg(f'  <path d="M{KX - 7},{KY} L{KX + 7},{KY} M{KX},{KY - 7} L{KX},{KY + 7}" stroke="#7d8491" '
               f'stroke-width="3" stroke-linecap="round" opacity="0.6"/>\n')


# The sign of an area: a board 3.25 x 1.25 units (416 x 160 px) with a badge on its left and room
# for two lines of text on its right, which the game writes (the area's name, its price). The board
# of an area the player can pay for now is green, with the padlock open; otherwise grey, shut.
SIGN_W, SIGN_H = 416, 160


def area_sign(ready):
    board, band, badge, badge_dark = (("#9be39f", "#ffffff", "#5cc46a", "#3f9b4f") if ready else
                                      ("#d6dae2", "#ffffff", "#9aa1ad", "#5e6472"))
    bx, by, bw, bh = 10, 12, SIGN_W - 24, SIGN_H - 30
    cx, cy, r = bx + 62, by + bh / 2, 44
    if ready:
        # the shackle out of the lock's body and open on its left
        shackle = (f"M{cx + 12},{cy - 2} L{cx + 12},{cy - 22} A12,12 0 0 0 {cx - 12},{cy - 22} "
                   f"L{cx - 12},{cy - 16}")
    else:
        shackle = f"M{cx - 12},{cy - 2} L{cx - 12},{cy - 12} A12,12 0 0 1 {cx + 12},{cy - 12} L{cx + 12},{cy - 2}"
    body = (
        # shadow on the ground, a little to the lower right
        f'  <rect x="{bx + 6}" y="{by + 8}" width="{bw}" height="{bh}" rx="20" fill="{INK}" opacity="0.25"/>\n'
        f'  <rect x="{bx}" y="{by}" width="{bw}" height="{bh}" rx="20" fill="{board}" stroke="{INK}" '
        f'stroke-width="4"/>\n'
        f'  <path d="M{bx + 22},{by + 12} L{bx + bw - 22},{by + 12}" stroke="{band}" stroke-width="6" '
        f'stroke-linecap="round" opacity="0.8"/>\n'
        f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{badge}" stroke="{INK}" stroke-width="4"/>\n'
        f'  <path d="M{cx - 26},{cy - 22} A34,34 0 0 1 {cx + 8},{cy - 34}" stroke="#ffffff" stroke-width="6" '
        f'stroke-linecap="round" fill="none" opacity="0.6"/>\n'
        f'  <path d="{shackle}" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>\n'
        f'  <rect x="{cx - 19}" y="{cy - 4}" width="38" height="30" rx="6" fill="#ffffff" stroke="{INK}" '
        f'stroke-width="4"/>\n'
        f'  <rect x="{cx - 19}" y="{cy + 14}" width="38" height="12" rx="4" fill="{badge_dark}" opacity="0.35"/>\n'
        f'  <circle cx="{cx}" cy="{cy + 8}" r="4" fill="{INK}"/>\n')
    return svg(body, SIGN_W, SIGN_H)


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
    write("assets/Sprites/map/cell_unlocked.svg", cell("#e8dcc4", "#ffffff"))
    write("assets/Sprites/map/cell_locked.svg", locked_cell())
    for t in AREA_TILES:
        write(f"assets/Sprites/map/area_{t}.svg", area_tile(t))
    write("assets/Sprites/map/area_sign.svg", area_sign(False))
    write("assets/Sprites/map/area_sign_ready.svg", area_sign(True))
    write("assets/Sprites/map/background_level0.svg", backdrop("level0", "#a86b3c", "#d9a56b", "#2a2438"))
    write("assets/Sprites/map/background_level1.svg", backdrop("level1", "#5e6472", "#9aa1ad", "#2a2438"))
    write("assets/Sprites/map/background_level2.svg", backdrop("level2", "#1f8f9a", "#3fd0d8", "#2a2438"))


if __name__ == "__main__":
    main()
