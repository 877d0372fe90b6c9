#!/usr/bin/env python3
"""Draws the map HUD's art as SVG in the style of assets/Sprites/STYLE.md: the bars and counter
backs, the gold icon, the fill bars, the overflow and ascension buttons, the five bottom-bar icons,
the completed mark, the right panel's icons, the task panel's frame, rows, tab, tick and info icon,
the tutorial's arrow and dialog, the build fade and the clips of the coin shower, the gold rain and
the reward icon. Run from the checkout's root; it rewrites the files it owns."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art_shared"))
from dashes import dash_path  # noqa: E402

INK = "#2a2438"
P = {
    "green": ("#3f9b4f", "#5cc46a", "#9be39f"),
    "red": ("#a8323a", "#e8524a", "#ff9a8a"),
    "gold": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#2f5fa8", "#4a8fe0", "#a8d4ff"),
    "purple": ("#5a3a9a", "#8f62d9", "#c9aaff"),
    "cyan": ("#1f8f9a", "#3fd0d8", "#b4f4f4"),
    "brown": ("#6b4426", "#a86b3c", "#d9a56b"),
    "grey": ("#5e6472", "#9aa1ad", "#d6dae2"),
    "dgrey": ("#4a505c", "#7d8491", "#b8bec9"),
}
HUD = "assets/Sprites/ui/hud"


def o(w=4):
    return 'stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (INK, w)


def svg(w, h, body, view=None):
    vb = view or "0 0 %d %d" % (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n%s</svg>\n'
            % (w, h, vb, body))


def hl(d, opacity=0.6, w=6):
    return ('<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="%g" '
            'stroke-linecap="round"/>\n' % (d, opacity, w))


def icon(body, size):
    """A motif drawn in a 100 x 100 box, rasterised at size x size."""
    return svg(size, size, body, "0 0 100 100")


# --- panels (sliced: the rims stay, the middle stretches) -------------------------------------

def panel(fill, rim_fill, radius=28, line=4, inset=10):
    return svg(96, 96,
               '<rect x="2" y="2" width="92" height="92" rx="%d" fill="%s" %s/>\n' % (radius, rim_fill, o(line))
               + '<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>\n'
               % (inset, inset, 96 - 2 * inset, 96 - 2 * inset, max(radius - inset, 4), fill)
               + hl("M%d 12 H%d" % (radius, 96 - radius), 0.35, 4))


def bar_back():
    return svg(96, 96,
               '<rect x="0" y="0" width="96" height="96" fill="#3b3350"/>\n'
               + '<rect x="0" y="8" width="96" height="80" fill="#4a4163"/>\n'
               + '<rect x="0" y="40" width="96" height="6" fill="%s" fill-opacity="0.25"/>\n' % INK)


def fill(hue, w, h):
    d, b, l = P[hue]
    r = h / 2
    return svg(w, h,
               '<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="%s"/>\n' % (w, h, r, b)
               + '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>\n'
               % (r / 2, h * 0.18, w - r, h * 0.22, h * 0.11, l)
               + '<rect x="0" y="%g" width="%g" height="%g" fill="%s" fill-opacity="0.5"/>\n' % (h * 0.72, w, h * 0.28, d))


def track():
    return svg(96, 96, '<rect x="2" y="2" width="92" height="92" rx="16" fill="#2a2438" fill-opacity="0.55" %s/>\n'
               % o(3))


# --- motifs -----------------------------------------------------------------------------------

def gold_icon():
    d, b, l = P["gold"]
    return ('<path d="M14 74 L26 40 H74 L86 74 Z" fill="%s" %s/>\n' % (d, o())
            + '<path d="M14 70 L26 36 H74 L86 70 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M30 42 H70 L74 56 H26 Z" fill="%s"/>\n' % l
            + hl("M32 46 H52", 0.8, 5))


def coin():
    d, b, l = P["gold"]
    return ('<circle cx="50" cy="54" r="34" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="50" cy="50" r="34" fill="%s" %s/>\n' % (b, o())
            + '<circle cx="50" cy="50" r="23" fill="none" stroke="%s" stroke-width="4"/>\n' % d
            + hl("M26 38 A26 26 0 0 1 42 22", 0.7, 6))


def round_button(hue, inner):
    d, b, l = P[hue]
    return ('<circle cx="50" cy="53" r="44" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="50" cy="49" r="44" fill="%s" %s/>\n' % (b, o())
            + hl("M22 34 A32 32 0 0 1 44 14", 0.55, 6)
            + inner)


def overflow():
    inner = ('<path d="M50 22 L80 76 H20 Z" fill="#ffe08a" %s/>\n' % o(5)
             + '<path d="M50 40 V58" stroke="%s" stroke-width="8" stroke-linecap="round"/>\n' % INK
             + '<circle cx="50" cy="67" r="4.5" fill="%s"/>\n' % INK)
    return round_button("red", inner)


def ascension():
    inner = ('<path d="M50 16 L74 44 H60 V64 H40 V44 H26 Z" fill="#ffffff" %s/>\n' % o(4)
             + '<path d="M30 72 H70 M36 82 H64" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>\n'
             + '<path d="M30 72 H70 M36 82 H64" stroke="%s" stroke-width="2" stroke-linecap="round" stroke-opacity="0.4"/>\n' % INK)
    return round_button("purple", inner)


def tile(hue, inner):
    d, b, l = P[hue]
    return ('<rect x="6" y="10" width="88" height="86" rx="22" fill="%s" %s/>\n' % (d, o())
            + '<rect x="6" y="4" width="88" height="86" rx="22" fill="%s" %s/>\n' % (b, o())
            + hl("M24 14 H60", 0.55, 6)
            + inner)


def hammer():
    return ('<path d="M30 78 L62 46" stroke="%s" stroke-width="14" stroke-linecap="round"/>\n' % INK
            + '<path d="M30 78 L62 46" stroke="#d9a56b" stroke-width="8" stroke-linecap="round"/>\n'
            + '<path d="M48 28 L66 18 L84 36 L74 54 Z" fill="#d6dae2" %s/>\n' % o())


def eraser():
    return ('<path d="M22 62 L54 30 L78 54 L46 86 H30 Z" fill="#ff9a8a" %s/>\n' % o()
            + '<path d="M22 62 L38 78" stroke="%s" stroke-width="4"/>\n' % INK
            + '<path d="M46 86 H80" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>\n')


def cart():
    return ('<path d="M16 26 H28 L36 62 H74 L82 36 H32" fill="none" %s/>\n' % o(6)
            + '<path d="M34 40 H78 L72 58 H38 Z" fill="#ffe08a" %s/>\n' % o(3)
            + '<circle cx="42" cy="76" r="7" fill="#ffffff" %s/>\n<circle cx="68" cy="76" r="7" fill="#ffffff" %s/>\n'
            % (o(4), o(4)))


def gear():
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        teeth.append('<rect x="44" y="12" width="12" height="18" rx="3" fill="#d6dae2" %s '
                     'transform="rotate(%g 50 50)"/>\n' % (o(3), math.degrees(a)))
    return ("".join(teeth)
            + '<circle cx="50" cy="50" r="24" fill="#d6dae2" %s/>\n' % o()
            + '<circle cx="50" cy="50" r="9" fill="#4a505c" %s/>\n' % o(3))


def folded_map():
    return ('<path d="M16 26 L38 18 L62 28 L84 20 V74 L62 82 L38 72 L16 80 Z" fill="#e8dcc4" %s/>\n' % o()
            + '<path d="M38 18 V72 M62 28 V82" stroke="%s" stroke-width="3"/>\n' % INK
            # the dashed route as separate strokes (the rasteriser's own dashing is not reproducible)
            + '<path d="%s" fill="none" stroke="#e8524a" stroke-width="4" stroke-linecap="round"/>\n'
            % dash_path("M24 58 Q40 40 54 52 T76 38", (6, 6))
            + '<circle cx="76" cy="38" r="5" fill="#e8524a" %s/>\n' % o(2))


def tick(hue="green"):
    d, b, l = P[hue]
    return ('<circle cx="50" cy="52" r="42" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="50" cy="48" r="42" fill="%s" %s/>\n' % (b, o())
            + '<path d="M28 50 L44 66 L74 34" fill="none" stroke="#ffffff" stroke-width="10" '
              'stroke-linecap="round" stroke-linejoin="round"/>\n')


def star():
    pts = []
    for i in range(10):
        r = 40 if i % 2 == 0 else 17
        a = -math.pi / 2 + i * math.pi / 5
        pts.append("%.1f %.1f" % (50 + r * math.cos(a), 52 + r * math.sin(a)))
    return '<path d="M%s Z" fill="#ffe08a" %s/>\n' % (" L".join(pts), o())


def bolt():
    return ('<path d="M58 10 L26 56 H46 L38 90 L74 40 H54 Z" fill="#3fd0d8" %s/>\n' % o()
            + '<path d="M56 18 L34 52 H44" fill="none" stroke="#b4f4f4" stroke-width="5" stroke-linecap="round"/>\n')


def flask():
    return ('<path d="M40 12 H60 V38 L82 80 Q86 90 76 90 H24 Q14 90 18 80 L40 38 Z" fill="#d6dae2" %s/>\n' % o()
            + '<path d="M28 62 H72 L80 80 Q82 86 76 86 H24 Q18 86 20 80 Z" fill="#8f62d9"/>\n'
            + '<path d="M36 12 H64" %s fill="none"/>\n' % o(5))


def arrows_up():
    return ('<path d="M50 14 L78 44 H62 V62 H38 V44 H22 Z" fill="#5cc46a" %s/>\n' % o()
            + '<path d="M50 50 L78 80 H22 Z" fill="#9be39f" %s/>\n' % o())


def gift():
    return ('<rect x="18" y="42" width="64" height="44" rx="6" fill="#e8524a" %s/>\n' % o()
            + '<rect x="12" y="30" width="76" height="16" rx="5" fill="#ff9a8a" %s/>\n' % o()
            + '<path d="M50 30 V86" stroke="#ffe08a" stroke-width="10"/>\n'
            + '<path d="M50 30 Q34 10 28 24 Q28 32 50 30 Q66 10 72 24 Q72 32 50 30" fill="#ffe08a" %s/>\n' % o(3))


def panel_button(hue, inner):
    d, b, l = P[hue]
    return ('<rect x="6" y="10" width="88" height="86" rx="20" fill="%s" %s/>\n' % (d, o())
            + '<rect x="6" y="4" width="88" height="86" rx="20" fill="%s" %s/>\n' % (b, o())
            + '<g transform="translate(18 14) scale(0.64)">\n%s</g>\n' % inner)


def info():
    return ('<circle cx="50" cy="50" r="40" fill="#ffffff" %s/>\n' % o()
            + '<circle cx="50" cy="30" r="7" fill="#2f5fa8"/>\n'
            + '<path d="M50 46 V74" stroke="#2f5fa8" stroke-width="12" stroke-linecap="round"/>\n')


def task_tab():
    # 120 x 150: a tab on the panel's left edge with a list glyph.
    return svg(120, 150,
               '<path d="M118 6 H30 Q6 6 6 30 V120 Q6 144 30 144 H118 Z" fill="#4a4163" %s/>\n' % o()
               + '<path d="M118 16 H34 Q16 16 16 34 V116 Q16 134 34 134 H118" fill="none" stroke="#ffffff" '
                 'stroke-opacity="0.25" stroke-width="4"/>\n'
               + "".join('<rect x="38" y="%d" width="56" height="12" rx="6" fill="#ffffff"/>\n'
                         '<circle cx="30" cy="%d" r="6" fill="#f2b33d"/>\n' % (44 + 26 * i, 50 + 26 * i)
                         for i in range(3)))


def arrow():
    # 120 x 140, pointing down.
    d, b, l = P["gold"]
    return svg(120, 140,
               '<path d="M40 8 H80 V70 H108 L60 132 L12 70 H40 Z" fill="%s" %s/>\n' % (b, o(5))
               + '<path d="M50 18 V74" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n' % l)


def build_fade():
    return svg(300, 250,
               '<defs><radialGradient id="g" cx="0.5" cy="0.5" r="0.5">'
               '<stop offset="0" stop-color="#ffe08a" stop-opacity="0.8"/>'
               '<stop offset="1" stop-color="#ffe08a" stop-opacity="0"/></radialGradient></defs>\n'
               '<ellipse cx="150" cy="125" rx="150" ry="125" fill="url(#g)"/>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    write(HUD + "/top_bar.svg", bar_back())
    write(HUD + "/bottom_bar.svg", bar_back())
    write(HUD + "/counter.svg", panel("#2a2438", "#5a4f78", 30, 4, 8))
    write(HUD + "/fill_track.svg", track())
    write(HUD + "/fill_energy.svg", fill("cyan", 150, 16))
    write(HUD + "/fill_sell.svg", fill("gold", 270, 34))
    write("assets/Sprites/icons/gold.svg", icon(gold_icon(), 96))
    write(HUD + "/overflow.svg", icon(overflow(), 116))
    write(HUD + "/ascension.svg", icon(ascension(), 116))
    write(HUD + "/bottom_build.svg", icon(tile("green", hammer()), 176))
    write(HUD + "/bottom_erase.svg", icon(tile("red", eraser()), 176))
    write(HUD + "/bottom_store.svg", icon(tile("gold", cart()), 176))
    write(HUD + "/bottom_menu.svg", icon(tile("blue", gear()), 176))
    write(HUD + "/bottom_map.svg", icon(tile("purple", folded_map()), 176))
    write(HUD + "/completed_mark.svg", icon(tick(), 72))
    write(HUD + "/build_fade.svg", build_fade())
    write(HUD + "/panel_shop.svg", icon(panel_button("gold", cart()), 128))
    write(HUD + "/panel_boost.svg", icon(panel_button("cyan", bolt()), 128))
    write(HUD + "/panel_upgrades.svg", icon(panel_button("green", arrows_up()), 128))
    write(HUD + "/panel_reward.svg", icon(panel_button("red", gift()), 128))
    write(HUD + "/panel_reward_science.svg", icon(panel_button("purple", flask()), 128))
    write(HUD + "/task_frame.svg", panel("#f3ecdd", "#d9c7a8", 30, 4, 10))
    write(HUD + "/task_row.svg", panel("#ffffff", "#e8dcc4", 22, 3, 6))
    write(HUD + "/task_tick.svg", icon(tick(), 72))
    write(HUD + "/task_tab.svg", task_tab())
    write(HUD + "/info.svg", icon(info(), 72))
    write(HUD + "/tutorial_arrow.svg", arrow())
    # The tutorial speaks from the same panel as every other window.
    write(HUD + "/tutorial_dialog.svg", panel("#243149", "#34445f", 32, 4, 10))
    write(HUD + "/coin_shower.svg", icon(coin(), 110))
    write(HUD + "/gold_rain.svg", icon(gold_icon(), 96))
    write(HUD + "/reward_icon.svg", icon(star(), 96))


if __name__ == "__main__":
    main()
