#!/usr/bin/env python3
"""Draws the store's art as SVG in the style of assets/Sprites/STYLE.md: card backs, the
highlight frame, the tab strip, the carousel's arrows and dots, a store icon for every store row
of the design data, a preview of every ground skin, the no-ads badge and the inline sprites the
store's texts use, and the three sellers who stand on the map (an engineer for the boosts, a miner
for the supplies, a quartermaster for the specials). Run from the checkout's root; it rewrites the
files it owns."""

import os
import sys

INK = "#2a2438"
P = {
    "green": ("#3f9b4f", "#5cc46a", "#9be39f"),
    "sgreen": ("#1e9e6e", "#33d68f", "#a6f5cf"),
    "red": ("#a8323a", "#e8524a", "#ff9a8a"),
    "gold": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#2f5fa8", "#4a8fe0", "#a8d4ff"),
    "purple": ("#5a3a9a", "#8f62d9", "#c9aaff"),
    "cyan": ("#1f8f9a", "#3fd0d8", "#b4f4f4"),
    "brown": ("#6b4426", "#a86b3c", "#d9a56b"),
    "grey": ("#5e6472", "#9aa1ad", "#d6dae2"),
    "dgrey": ("#4a505c", "#7d8491", "#b8bec9"),
    "dust": ("#a86b3c", "#d9c7a8", "#e8dcc4"),
}
OUT = "stroke=\"%s\" stroke-width=\"{w}\" stroke-linejoin=\"round\" stroke-linecap=\"round\"" % INK


def o(w=4):
    return OUT.format(w=w)


def svg(w, h, body, view=None):
    vb = view or "0 0 %d %d" % (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n%s</svg>\n'
            % (w, h, vb, body))


def g(body, tx=0, ty=0, s=1.0):
    return '<g transform="translate(%g %g) scale(%g)">\n%s</g>\n' % (tx, ty, s, body)


def shadow(cx, cy, rx, ry):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity="0.25"/>\n' % (cx, cy, rx, ry, INK)


def hl(d, opacity=0.6, w=6):
    return '<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="%g" stroke-linecap="round"/>\n' % (
        d, opacity, w)


# --- motifs, drawn in a 100 x 100 box --------------------------------------------------------

def coin(hue="gold"):
    d, b, l = P[hue]
    return ('<circle cx="50" cy="54" r="34" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="50" cy="50" r="34" fill="%s" %s/>\n' % (b, o())
            + '<circle cx="50" cy="50" r="23" fill="none" stroke="%s" stroke-width="4"/>\n' % d
            + hl("M26 38 A26 26 0 0 1 42 22", 0.7, 6))


def ingot():
    d, b, l = P["gold"]
    return ('<path d="M14 74 L26 40 H74 L86 74 Z" fill="%s" %s/>\n' % (d, o())
            + '<path d="M14 70 L26 36 H74 L86 70 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M30 42 H70 L74 56 H26 Z" fill="%s"/>\n' % l
            + hl("M32 46 H52", 0.8, 5))


def bolt(hue="gold"):
    d, b, l = P[hue]
    return ('<path d="M58 8 L24 56 H46 L38 92 L76 40 H54 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M56 16 L32 52 H44" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % l
            + '<path d="M70 44 L46 80" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % d)


def flask():
    d, b, l = P["purple"]
    return ('<path d="M40 12 H60 V38 L82 80 Q86 90 76 90 H24 Q14 90 18 80 L40 38 Z" fill="#d6dae2" %s/>\n' % o()
            + '<path d="M28 62 H72 L80 80 Q82 86 76 86 H24 Q18 86 20 80 Z" fill="%s"/>\n' % b
            + '<circle cx="44" cy="74" r="5" fill="%s"/>\n<circle cx="60" cy="70" r="3" fill="%s"/>\n' % (l, l)
            + '<path d="M36 12 H64" %s fill="none"/>\n' % o(5)
            + hl("M44 20 V38", 0.8, 5))


def crate(hue="brown"):
    d, b, l = P[hue]
    return ('<rect x="16" y="30" width="68" height="58" rx="6" fill="%s" %s/>\n' % (b, o())
            + '<rect x="16" y="30" width="68" height="16" rx="6" fill="%s" %s/>\n' % (l, o())
            + '<path d="M30 50 V84 M70 50 V84" stroke="%s" stroke-width="5"/>\n' % d
            + '<path d="M30 50 L70 84" stroke="%s" stroke-width="4"/>\n' % d)


def arrow_up(hue="green", x=50, y=50, s=1.0):
    d, b, l = P[hue]
    body = ('<path d="M50 10 L84 46 H64 V88 H36 V46 H16 Z" fill="%s" %s/>\n' % (b, o())
            + hl("M50 20 L30 42", 0.7, 5))
    return g(body, x - 50 * s, y - 50 * s, s)


def train():
    d, b, l = P["red"]
    return ('<rect x="22" y="16" width="56" height="64" rx="14" fill="%s" %s/>\n' % (b, o())
            + '<rect x="30" y="26" width="40" height="22" rx="5" fill="%s" %s/>\n' % (P["blue"][2], o(3))
            + '<circle cx="36" cy="64" r="5" fill="%s" %s/>\n<circle cx="64" cy="64" r="5" fill="%s" %s/>\n'
            % (P["gold"][2], o(3), P["gold"][2], o(3))
            + '<path d="M30 80 L22 92 M70 80 L78 92" %s fill="none"/>\n' % o(5)
            + '<path d="M4 36 H14 M0 50 H14 M4 64 H14" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % INK
            + hl("M30 22 H50", 0.7, 5))


def cap():
    d, b, l = P["blue"]
    return ('<path d="M18 58 Q18 22 50 20 Q82 22 82 58 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M10 58 H90 Q90 70 78 70 H22 Q10 70 10 58 Z" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="50" cy="40" r="8" fill="%s" %s/>\n' % (P["gold"][1], o(3))
            + hl("M28 46 Q30 32 42 28", 0.6, 5))


def clock(fraction, x=50, y=50, s=1.0):
    d, b, l = P["grey"]
    import math
    body = ('<circle cx="50" cy="50" r="40" fill="#ffffff" %s/>\n' % o())
    if fraction > 0:
        if fraction >= 1:
            body += '<circle cx="50" cy="50" r="32" fill="%s"/>\n' % P["gold"][2]
        else:
            a = 2 * math.pi * fraction
            ex, ey = 50 + 32 * math.sin(a), 50 - 32 * math.cos(a)
            large = 1 if fraction > 0.5 else 0
            body += '<path d="M50 50 V18 A32 32 0 %d 1 %.2f %.2f Z" fill="%s"/>\n' % (large, ex, ey, P["gold"][2])
    body += '<path d="M50 50 V26 M50 50 L66 58" %s fill="none"/>\n' % o(6)
    body += '<circle cx="50" cy="50" r="5" fill="%s"/>\n' % INK
    return g(body, x - 50 * s, y - 50 * s, s)


def rewind_arrow(x=50, y=50, s=1.0):
    d, b, l = P["cyan"]
    body = ('<path d="M78 50 A28 28 0 1 1 62 24" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round"/>\n'
            % INK
            + '<path d="M78 50 A28 28 0 1 1 62 24" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n'
            % b
            + '<path d="M52 8 L76 22 L54 38 Z" fill="%s" %s/>\n' % (b, o()))
    return g(body, x - 50 * s, y - 50 * s, s)


def hammer(x=50, y=50, s=1.0, rot=0):
    body = ('<rect x="44" y="34" width="12" height="60" rx="5" fill="%s" %s/>\n' % (P["brown"][1], o())
            + '<path d="M20 18 H72 Q84 18 84 30 V36 H20 Z" fill="%s" %s/>\n' % (P["grey"][1], o())
            + hl("M26 24 H60", 0.7, 5))
    return '<g transform="translate(%g %g) rotate(%g 50 50) scale(%g)">\n%s</g>\n' % (x - 50 * s, y - 50 * s, rot, s, body)


def rock():
    d, b, l = P["grey"]
    return ('<path d="M14 80 L22 44 L44 24 L70 30 L88 56 L84 80 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M22 44 L44 24 L56 40 L34 56 Z" fill="%s"/>\n' % l
            + '<path d="M60 80 L70 56 L88 56" fill="none" stroke="%s" stroke-width="4"/>\n' % d)


def cross():
    d, b, l = P["red"]
    return ('<path d="M20 20 L80 80 M80 20 L20 80" stroke="%s" stroke-width="22" stroke-linecap="round"/>\n' % INK
            + '<path d="M20 20 L80 80 M80 20 L20 80" stroke="%s" stroke-width="13" stroke-linecap="round"/>\n' % b)


def saw():
    d, b, l = P["grey"]
    import math
    pts = []
    for i in range(24):
        a = math.pi * 2 * i / 24
        r = 40 if i % 2 == 0 else 32
        pts.append("%.1f %.1f" % (50 + r * math.cos(a), 50 + r * math.sin(a)))
    return ('<path d="M%s Z" fill="%s" %s/>\n' % (" L".join(pts), b, o(3))
            + '<circle cx="50" cy="50" r="20" fill="%s" %s/>\n' % (l, o(3))
            + '<circle cx="50" cy="50" r="7" fill="%s" %s/>\n' % (P["red"][1], o(3))
            + hl("M30 32 A26 26 0 0 1 44 24", 0.7, 5))


def leaf(x=50, y=50, s=1.0):
    d, b, l = P["green"]
    body = ('<path d="M20 82 Q14 30 80 18 Q86 78 20 82 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M24 78 Q46 52 70 28" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % d
            + hl("M30 56 Q34 36 56 28", 0.6, 5))
    return g(body, x - 50 * s, y - 50 * s, s)


def spray():
    d, b, l = P["green"]
    return ('<rect x="30" y="34" width="40" height="58" rx="8" fill="%s" %s/>\n' % (b, o())
            + '<rect x="38" y="20" width="24" height="16" rx="3" fill="%s" %s/>\n' % (P["grey"][1], o())
            + '<rect x="54" y="12" width="22" height="10" rx="3" fill="%s" %s/>\n' % (P["grey"][0], o(3))
            + '<rect x="30" y="52" width="40" height="18" fill="%s"/>\n' % l
            + '<circle cx="86" cy="10" r="4" fill="%s"/>\n<circle cx="92" cy="24" r="3" fill="%s"/>\n' % (l, l)
            + hl("M38 40 V60", 0.7, 5))


def plate(x=50, y=50, s=1.0):
    d, b, l = P["blue"]
    body = ('<path d="M10 58 L50 38 L90 58 L50 78 Z" fill="%s" %s/>\n' % (d, o())
            + '<path d="M10 50 L50 30 L90 50 L50 70 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M24 50 L50 37 L60 42" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % l)
    return g(body, x - 50 * s, y - 50 * s, s)


def flag_map():
    d, b, l = P["green"]
    return ('<path d="M10 30 L36 20 L64 30 L90 20 V74 L64 84 L36 74 L10 84 Z" fill="%s" %s/>\n' % (l, o())
            + '<path d="M36 20 V74 M64 30 V84" stroke="%s" stroke-width="3"/>\n' % d
            + '<path d="M50 64 V14" %s/>\n' % o(5)
            + '<path d="M50 14 L76 22 L50 32 Z" fill="%s" %s/>\n' % (P["red"][1], o(3)))


def ground_tile(hue, dots, x=50, y=50, s=1.0):
    d, b, l = P[hue]
    body = ('<path d="M6 56 L50 34 L94 56 L50 78 Z" fill="%s" %s/>\n' % (d, o())
            + '<path d="M6 50 L50 28 L94 50 L50 72 Z" fill="%s" %s/>\n' % (b, o()))
    for cx, cy in dots:
        body += '<ellipse cx="%g" cy="%g" rx="4" ry="2.5" fill="%s"/>\n' % (cx, cy, l)
    return g(body, x - 50 * s, y - 50 * s, s)


def miner(x=50, y=50, s=1.0):
    body = ('<rect x="30" y="30" width="40" height="36" rx="4" fill="%s" %s/>\n' % (P["grey"][1], o())
            + '<path d="M26 32 L50 14 L74 32 Z" fill="%s" %s/>\n' % (P["red"][1], o())
            + '<rect x="44" y="46" width="12" height="20" fill="%s" %s/>\n' % (P["brown"][0], o(3)))
    return g(body, x - 50 * s, y - 50 * s, s)


def star(hue="gold", x=50, y=50, s=1.0):
    d, b, l = P[hue]
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = 42 if i % 2 == 0 else 18
        pts.append("%.1f %.1f" % (50 + r * math.cos(a), 52 + r * math.sin(a)))
    body = ('<path d="M%s Z" fill="%s" %s/>\n' % (" L".join(pts), b, o())
            + hl("M38 40 L46 28", 0.8, 5))
    return g(body, x - 50 * s, y - 50 * s, s)


def ad_badge(x, y, s=1.0):
    d, b, l = P["blue"]
    body = ('<rect x="8" y="18" width="84" height="64" rx="14" fill="%s" %s/>\n' % (b, o(5))
            + '<path d="M40 34 L66 50 L40 66 Z" fill="#ffffff" %s/>\n' % o(3)
            + hl("M20 30 H44", 0.7, 5))
    return g(body, x - 50 * s, y - 50 * s, s)


def pips(n, y=96, hue="gold"):
    out = ""
    x0 = 50 - (n - 1) * 8
    for i in range(n):
        out += '<circle cx="%g" cy="%g" r="5" fill="%s" %s/>\n' % (x0 + 16 * i, y, P[hue][1], o(2.5))
    return out


def backdrop(hue):
    d, b, l = P[hue]
    return ('<circle cx="110" cy="114" r="96" fill="%s" fill-opacity="0.55"/>\n' % d
            + '<circle cx="110" cy="110" r="96" fill="%s" fill-opacity="0.55"/>\n' % l)


# --- store icons (220 x 220) ----------------------------------------------------------------

def icon(hue, *layers):
    body = backdrop(hue) + shadow(118, 186, 62, 12)
    for layer in layers:
        body += layer
    return svg(220, 220, body)


def big(motif, s=1.6, x=110, y=104):
    return g(motif, x - 50 * s, y - 50 * s, s)


STORE_ICONS = {
    "store_boost_x2": icon("green", big(bolt()), arrow_up("green", 168, 60, 0.5), arrow_up("green", 52, 60, 0.4)),
    "store_boost_ad": icon("green", big(bolt(), 1.4, 100, 100), ad_badge(160, 160, 0.6)),
    "store_research_boost": icon("purple", big(flask(), 1.5), arrow_up("green", 170, 58, 0.5)),
    "store_transport_boost": icon("blue", big(crate(), 1.5), arrow_up("green", 170, 58, 0.5)),
    "store_train_speed": icon("red", big(train(), 1.5)),
    "store_driver_1h": icon("blue", big(cap(), 1.4, 100, 96), clock(0.25, 158, 150, 0.6)),
    "store_driver_4h": icon("blue", big(cap(), 1.4, 100, 96), clock(0.5, 158, 150, 0.6)),
    "store_driver_12h": icon("blue", big(cap(), 1.4, 100, 96), clock(1.0, 158, 150, 0.6)),
    "store_driver_ad": icon("blue", big(cap(), 1.4, 100, 96), ad_badge(160, 160, 0.6)),
    "store_rewind_money": icon("gold", rewind_arrow(110, 104, 1.7), big(coin(), 0.9, 104, 110)),
    "store_rewind_money_ad": icon("gold", rewind_arrow(104, 100, 1.5), big(coin(), 0.8, 98, 104),
                                  ad_badge(164, 162, 0.55)),
    "store_rewind_science": icon("purple", rewind_arrow(110, 104, 1.7), big(flask(), 0.9, 106, 106)),
    "store_tools_3": icon("grey", hammer(88, 104, 1.1, -30), hammer(132, 104, 1.1, 30), hammer(110, 96, 1.1)),
    "store_tools_10": icon("grey", big(crate(), 1.2, 110, 128), hammer(76, 70, 1.0, -35), hammer(146, 70, 1.0, 35),
                           hammer(110, 56, 1.0)),
    "store_remove_all_junk": icon("grey", big(rock(), 1.5), big(cross(), 0.9, 154, 150)),
    "store_chainsaw_5": icon("green", big(leaf(), 1.2, 86, 96), big(saw(), 1.0, 146, 132)),
    "store_pesticides": icon("green", big(spray(), 1.5)),
    "store_plates_3": icon("blue", plate(110, 136, 1.4), plate(110, 116, 1.4), plate(110, 96, 1.4)),
    "store_plates_10": icon("blue", plate(110, 150, 1.4), plate(110, 132, 1.4), plate(110, 114, 1.4),
                            plate(110, 96, 1.4), plate(110, 78, 1.4)),
    "store_all_stations": icon("green", big(flag_map(), 1.6)),
    "store_station": icon("green", ground_tile("dust", [(36, 50), (62, 46)], 110, 122, 1.5), big(flag_map(), 0.7, 110, 78)),
    "store_skin_meadow": icon("green", ground_tile("green", [(30, 50), (56, 40), (64, 58)], 110, 126, 1.7),
                              miner(110, 90, 0.9)),
    "store_skin_dusk": icon("purple", ground_tile("purple", [(30, 50), (56, 40), (64, 58)], 110, 126, 1.7),
                            miner(110, 90, 0.9), star("gold", 170, 52, 0.4)),
    "store_gold_ad": icon("gold", big(ingot(), 1.5, 100, 100), ad_badge(162, 160, 0.6)),
    "store_income_x": icon("gold", big(coin(), 0.9, 70, 126), big(coin(), 0.9, 110, 100), big(coin(), 0.9, 150, 74),
                           pips(3, 190)),
    "store_income_ad_x": icon("gold", big(coin(), 0.9, 84, 118), big(coin(), 0.9, 128, 92), ad_badge(164, 164, 0.55)),
    "store_upgrade": icon("green", arrow_up("green", 84, 110, 1.1), arrow_up("green", 140, 96, 1.1)),
    "store_upgrade_ad": icon("green", arrow_up("green", 100, 100, 1.3), ad_badge(164, 164, 0.55)),
}

SKINS = {
    "skin_0": ("dust", "brown"),
    "skin_1": ("green", "green"),
    "skin_2": ("purple", "purple"),
}


def preview(skin):
    hue, back = SKINS[skin]
    body = backdrop(back) + shadow(114, 178, 80, 12)
    dots = [(24, 50), (40, 42), (56, 58), (70, 48), (48, 50)]
    body += ground_tile(hue, dots, 110, 128, 2.0)
    body += miner(84, 100, 0.8) + miner(136, 112, 0.8)
    return svg(220, 220, body)


# --- interface parts ------------------------------------------------------------------------

def card_back(hue_body, light_band):
    # Sliced with 64-pixel rims: corners and bands stay inside them. The glossy band keeps to the
    # top edge, above where the card's title begins (28 pixels down at the reference size).
    return svg(300, 300,
               '<rect x="4" y="10" width="292" height="286" rx="40" fill="%s" %s/>\n' % (hue_body[0], o())
               + '<rect x="4" y="4" width="292" height="284" rx="40" fill="%s" %s/>\n' % (hue_body[1], o())
               + '<rect x="30" y="11" width="240" height="13" rx="6.5" fill="%s" fill-opacity="0.8"/>\n' % light_band
               + '<path d="M40 17.5 H120" stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-linecap="round"/>\n')


def gold_card_back():
    # A dark card with a gold rim, so that the gold title and the light texts on it stand out.
    d, b, l = P["gold"]
    return svg(300, 300,
               '<rect x="4" y="10" width="292" height="286" rx="40" fill="%s" %s/>\n' % (INK, o())
               + '<rect x="4" y="4" width="292" height="284" rx="40" fill="%s" %s/>\n' % (P["purple"][0], o())
               + '<rect x="13" y="13" width="274" height="266" rx="32" fill="none" stroke="%s" stroke-width="5"/>\n' % b
               + '<rect x="40" y="18" width="220" height="8" rx="4" fill="%s" fill-opacity="0.35"/>\n' % P["purple"][2]
               + '<path d="M48 22 H120" stroke="#ffffff" stroke-opacity="0.5" stroke-width="4" stroke-linecap="round"/>\n')


def highlight_frame():
    return svg(300, 300,
               '<defs><linearGradient id="glow" x1="0" y1="0" x2="0" y2="1">'
               '<stop offset="0" stop-color="#ffe08a" stop-opacity="0.9"/>'
               '<stop offset="1" stop-color="#f2b33d" stop-opacity="0.6"/></linearGradient></defs>\n'
               '<rect x="8" y="8" width="284" height="284" rx="46" fill="none" stroke="url(#glow)" stroke-width="14"/>\n'
               '<rect x="14" y="14" width="272" height="272" rx="40" fill="none" stroke="%s" stroke-width="4"/>\n'
               % P["gold"][0]
               + '<rect x="4" y="4" width="292" height="292" rx="50" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3"/>\n')


def frame():
    return svg(96, 96,
               '<rect x="2" y="2" width="92" height="92" rx="24" fill="#1b2230"/>\n'
               '<rect x="4" y="6" width="88" height="86" rx="22" fill="#33415e" %s/>\n' % o(3))


def tab(front):
    fill = "#33415e" if front else "#222a3c"
    band = "#4a5c7e" if front else "#2e3850"
    bottom = 150 if front else 142
    body = ('<path d="M4 %d V34 Q4 6 32 6 H144 Q172 6 172 34 V%d" fill="%s" %s/>\n' % (bottom, bottom, fill, o())
            + '<rect x="16" y="16" width="144" height="20" rx="10" fill="%s"/>\n' % band)
    if front:
        body += '<rect x="4" y="144" width="168" height="6" fill="%s"/>\n' % fill
        body += '<path d="M30 22 H90" stroke="#ffffff" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>\n'
    return svg(176, 150, body)


def tab_icon(*layers):
    return svg(112, 112, "".join(layers), "0 0 100 100")


TAB_ICONS = {
    "store_tab_1": tab_icon(bolt()),
    "store_tab_2": tab_icon(crate(), hammer(62, 30, 0.6, 30)),
    "store_tab_3": tab_icon(star("red")),
    "store_tab_4": tab_icon(ingot()),
    "store_tab_5": tab_icon(ground_tile("green", [(30, 50), (60, 44)], 50, 56, 1.0), miner(50, 40, 0.6)),
    "store_tab_unknown": tab_icon(
        '<circle cx="50" cy="50" r="38" fill="%s" %s/>\n' % (P["dgrey"][1], o())
        + '<path d="M36 38 Q36 24 50 24 Q64 24 64 38 Q64 48 50 52 V60" fill="none" stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>\n'
        + '<circle cx="50" cy="74" r="5" fill="#ffffff"/>\n'),
}


def arrow_button(left):
    d, b, l = P["gold"]
    path = "M72 24 L36 60 L72 96" if left else "M48 24 L84 60 L48 96"
    return svg(120, 120,
               '<circle cx="60" cy="64" r="50" fill="%s" %s/>\n' % (d, o())
               + '<circle cx="60" cy="60" r="50" fill="%s" %s/>\n' % (b, o())
               + '<path d="%s" fill="none" stroke="%s" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>\n' % (path, INK)
               + '<path d="%s" fill="none" stroke="#ffffff" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>\n' % path
               + hl("M28 40 A36 36 0 0 1 48 20", 0.7, 6))


def dot():
    # White so that the carousel's tint gives the lit and the grey dots.
    return svg(30, 30, '<circle cx="15" cy="15" r="11" fill="#ffffff" %s/>\n' % o(3))


def no_ads():
    d, b, l = P["red"]
    return svg(88, 88,
               g('<rect x="12" y="24" width="76" height="56" rx="12" fill="%s" %s/>\n' % (P["blue"][1], o(5))
                 + '<path d="M42 38 L64 52 L42 66 Z" fill="#ffffff" %s/>\n' % o(3)
                 + '<circle cx="50" cy="52" r="40" fill="none" stroke="%s" stroke-width="16"/>\n' % INK
                 + '<circle cx="50" cy="52" r="40" fill="none" stroke="%s" stroke-width="9"/>\n' % b
                 + '<path d="M22 24 L78 80" stroke="%s" stroke-width="16" stroke-linecap="round"/>\n' % INK
                 + '<path d="M22 24 L78 80" stroke="%s" stroke-width="9" stroke-linecap="round"/>\n' % b,
                 4, 2.4, 0.8), "0 0 88 88")


# --- inline sprites of texts (64 x 64) -------------------------------------------------------

def inline(*layers):
    return svg(64, 64, "".join(layers), "0 0 100 100")


INLINE = {
    "gold": inline(ingot()),
    "science": inline(flask()),
    "tool": inline(hammer(50, 50, 1.0, -30)),
    "saw": inline(saw()),
    "plate": inline(plate(50, 46, 1.1)),
    "ad": inline(ad_badge(50, 50, 1.05)),
    "completed": inline('<circle cx="50" cy="50" r="40" fill="%s" %s/>\n' % (P["green"][1], o(5))
                        + '<path d="M30 52 L44 66 L72 36" fill="none" stroke="#ffffff" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>\n'),
}


# --- the sellers on the map (144 x 192, feet at the bottom, light from the top left) ----------

SKIN = "#f0c9a0"


def arm(d, colour):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round"/>\n' % (d, INK)
            + '<path d="%s" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round"/>\n' % (d, colour))


def colonist(suit, trim, hat, prop, chest=""):
    """A colonist in a work suit of the hue `suit`, a belt of the hue `trim`, a hat and something
    held up in the right hand; the left hand hangs down."""
    sd, sb, sl = P[suit]
    td, tb, tl = P[trim]
    b = shadow(78, 179, 42, 9)
    # boots
    b += '<rect x="50" y="164" width="20" height="14" rx="5" fill="%s" %s/>\n' % (P["brown"][0], o())
    b += '<rect x="76" y="164" width="20" height="14" rx="5" fill="%s" %s/>\n' % (P["brown"][0], o())
    # the suit, its shade to the right and a light band to the left
    b += '<path d="M50,100 Q72,92 94,100 L98,166 L46,166 Z" fill="%s" %s/>\n' % (sb, o())
    b += '<path d="M86,103 L93,163 L80,163 Z" fill="%s"/>\n' % sd
    b += hl("M55,108 L52,150", 0.5, 5)
    b += '<path d="M72,120 L72,166" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % sd
    b += chest
    # belt and buckle
    b += '<path d="M48,138 L96,138" stroke="%s" stroke-width="12" stroke-linecap="round"/>\n' % INK
    b += '<path d="M48,138 L96,138" stroke="%s" stroke-width="6" stroke-linecap="round"/>\n' % tb
    b += '<rect x="66" y="133" width="12" height="10" rx="2" fill="%s" %s/>\n' % (P["gold"][2], o(3))
    # arms: the left down, the right raised to the prop
    b += arm("M52,106 Q40,124 44,142", sb)
    b += '<circle cx="44" cy="145" r="7" fill="%s" %s/>\n' % (SKIN, o())
    b += arm("M92,106 Q108,96 110,80", sb)
    b += prop
    b += '<circle cx="110" cy="81" r="7" fill="%s" %s/>\n' % (SKIN, o())
    # head and face
    b += '<circle cx="72" cy="74" r="20" fill="%s" %s/>\n' % (SKIN, o())
    b += '<circle cx="65" cy="76" r="2.6" fill="%s"/>\n<circle cx="79" cy="76" r="2.6" fill="%s"/>\n' % (INK, INK)
    b += '<path d="M65,84 Q72,89 79,84" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % INK
    b += hat
    return svg(144, 192, b)


def seller_engineer():
    """The boosts seller: an engineer in a blue suit, goggles on the cap, a charged energy cell
    held up."""
    bd, bb, bl = P["blue"]
    cd, cb, cl = P["cyan"]
    hat = ('<path d="M50,68 Q52,48 72,48 Q92,48 94,68 Z" fill="%s" %s/>\n' % (bb, o())
           + '<path d="M88,66 L104,68" stroke="%s" stroke-width="9" stroke-linecap="round"/>\n' % INK
           + '<path d="M88,66 L102,68" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % bd
           + '<path d="M52,62 L92,62" stroke="%s" stroke-width="5"/>\n' % INK
           + '<circle cx="63" cy="60" r="7" fill="%s" %s/>\n<circle cx="81" cy="60" r="7" fill="%s" %s/>\n'
           % (cl, o(3), cl, o(3))
           + hl("M58,56 Q62,52 66,53", 0.8, 3))
    prop = ('<circle cx="111" cy="52" r="20" fill="%s" fill-opacity="0.35"/>\n' % cb
            + '<rect x="99" y="36" width="24" height="34" rx="6" fill="%s" %s/>\n' % (P["grey"][2], o())
            + '<rect x="105" y="30" width="12" height="7" rx="2" fill="%s" %s/>\n' % (P["grey"][0], o(3))
            + '<rect x="103" y="41" width="16" height="24" rx="3" fill="%s"/>\n' % cb
            + '<path d="M114,43 L107,54 H112 L108,63 L116,51 H111 Z" fill="#ffffff" %s/>\n' % o(2))
    chest = ('<rect x="78" y="110" width="12" height="14" rx="2" fill="%s" %s/>\n' % (bd, o(3))
             + '<path d="M81,106 L81,112 M86,106 L86,112" stroke="%s" stroke-width="3"/>\n' % P["grey"][2])
    return colonist("blue", "grey", hat, prop, chest)


def seller_miner():
    """The supplies seller: a miner in a brown suit under a hard hat with its lamp, a pick raised."""
    gd, gb, gl = P["gold"]
    hat = ('<path d="M48,70 Q48,46 72,46 Q96,46 96,70 Z" fill="%s" %s/>\n' % (gb, o())
           + '<path d="M44,70 L100,70" stroke="%s" stroke-width="10" stroke-linecap="round"/>\n' % INK
           + '<path d="M44,70 L100,70" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % gd
           + '<path d="M72,47 L72,68" stroke="%s" stroke-width="3"/>\n' % gd
           + '<circle cx="72" cy="58" r="12" fill="%s" fill-opacity="0.45"/>\n' % P["cyan"][2]
           + '<circle cx="72" cy="58" r="6" fill="%s" %s/>\n' % (P["cyan"][1], o(3))
           + hl("M56,58 Q58,50 64,49", 0.7, 4))
    prop = ('<path d="M110,92 L116,30" stroke="%s" stroke-width="10" stroke-linecap="round"/>\n' % INK
            + '<path d="M110,92 L116,30" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % P["brown"][2]
            + '<path d="M92,36 Q116,20 138,40 Q116,30 92,36 Z" fill="%s" %s/>\n' % (P["grey"][1], o())
            + hl("M100,33 Q112,27 122,29", 0.6, 3))
    chest = ('<path d="M56,100 L62,126 L82,126 L88,100" fill="%s" %s/>\n' % (P["brown"][0], o(3))
             + '<circle cx="72" cy="116" r="5" fill="%s" %s/>\n' % (P["cyan"][1], o(2)))
    return colonist("brown", "gold", hat, prop, chest)


def seller_quartermaster():
    """The specials seller: a quartermaster in a green coat with gold buttons under a peaked cap,
    a clipboard of the colony's stock held up."""
    gd, gb, gl = P["green"]
    hat = ('<path d="M50,64 Q50,48 72,46 Q94,48 94,64 Z" fill="%s" %s/>\n' % (gb, o())
           + '<path d="M48,64 Q72,58 96,64 L98,70 Q72,64 46,70 Z" fill="%s" %s/>\n' % (INK, o(2))
           + '<circle cx="72" cy="55" r="5" fill="%s" %s/>\n' % (P["gold"][1], o(2))
           + hl("M56,58 Q58,52 64,50", 0.6, 4))
    prop = ('<rect x="96" y="30" width="30" height="40" rx="3" fill="%s" %s/>\n' % (P["brown"][1], o())
            + '<rect x="100" y="36" width="22" height="30" rx="2" fill="#ffffff"/>\n'
            + '<rect x="104" y="26" width="14" height="8" rx="2" fill="%s" %s/>\n' % (P["grey"][1], o(3))
            + '<path d="M104,44 L118,44 M104,51 L118,51 M104,58 L113,58" stroke="%s" stroke-width="3" '
              'stroke-linecap="round"/>\n' % P["grey"][0]
            + '<path d="M102,42 L104,45 L108,40" fill="none" stroke="%s" stroke-width="2.5"/>\n' % gd)
    chest = ''.join('<circle cx="78" cy="%d" r="3" fill="%s" %s/>\n' % (y, P["gold"][1], o(2)) for y in (108, 120))
    chest += '<path d="M62,100 L72,112 L82,100" fill="none" stroke="%s" stroke-width="4" stroke-linejoin="round"/>\n' % gd
    return colonist("green", "brown", hat, prop, chest)


SELLERS = {"npc_seller_1": seller_engineer, "npc_seller_2": seller_miner, "npc_seller_3": seller_quartermaster}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/Sprites"
    for name, text in STORE_ICONS.items():
        write(os.path.join(root, "store", name + ".svg"), text)
    for skin in SKINS:
        write(os.path.join(root, "store", "preview_" + skin + ".svg"), preview(skin))
    write(os.path.join(root, "store", "no_ads.svg"), no_ads())
    write(os.path.join(root, "ui", "store_back.svg"), card_back(P["dust"][1:], "#ffffff"))
    write(os.path.join(root, "ui", "store_back_gold.svg"), gold_card_back())
    write(os.path.join(root, "ui", "store_back_turbo.svg"), card_back(P["green"][1:], "#ffffff"))
    write(os.path.join(root, "ui", "store_back_skin.svg"), card_back(P["blue"][1:], "#ffffff"))
    write(os.path.join(root, "ui", "store_highlight.svg"), highlight_frame())
    write(os.path.join(root, "ui", "store_frame.svg"), frame())
    write(os.path.join(root, "ui", "store_tab_back.svg"), tab(False))
    write(os.path.join(root, "ui", "store_tab_front.svg"), tab(True))
    for name, text in TAB_ICONS.items():
        write(os.path.join(root, "ui", name + ".svg"), text)
    write(os.path.join(root, "ui", "carousel_arrow_left.svg"), arrow_button(True))
    write(os.path.join(root, "ui", "carousel_arrow_right.svg"), arrow_button(False))
    write(os.path.join(root, "ui", "carousel_dot.svg"), dot())
    for name, text in INLINE.items():
        write(os.path.join(root, name + ".svg"), text)
    for name, draw in SELLERS.items():
        write(os.path.join(root, "units", name + ".svg"), draw())


if __name__ == "__main__":
    main()
