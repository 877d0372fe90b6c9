#!/usr/bin/env python3
"""Draws the build panel's and the edit modes' interface art as SVG in the style of
assets/Sprites/STYLE.md: the cell frame and its selection frame, the three corner badges (open,
researchable now, further away), the group header, the info block's back, the upgrade buttons'
glow, arrow and level badge, and the edit window's panel. The upgrade icons are the interface's
resource icons and the sparks the effects' spark. Run from the checkout's root; it rewrites the
files it owns."""

import os
import sys

INK = "#2a2438"
P = {
    "green": ("#3f9b4f", "#5cc46a", "#9be39f"),
    "red": ("#a8323a", "#e8524a", "#ff9a8a"),
    "gold": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#2f5fa8", "#4a8fe0", "#a8d4ff"),
    "purple": ("#5a3a9a", "#8f62d9", "#c9aaff"),
    "grey": ("#5e6472", "#9aa1ad", "#d6dae2"),
    "dgrey": ("#4a505c", "#7d8491", "#b8bec9"),
}


def o(w=4):
    return 'stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (INK, w)


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (w, h, w, h, body))


def hl(d, opacity=0.6, w=6):
    return ('<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="%g" '
            'stroke-linecap="round"/>\n' % (d, opacity, w))


def cell():
    # A light tray the building icon stands in, lit from the top left.
    return svg(172, 172,
               '<rect x="6" y="10" width="160" height="156" rx="30" fill="#1b2230"/>\n'
               '<rect x="6" y="6" width="160" height="156" rx="30" fill="#46597c" %s/>\n' % o()
               + '<rect x="16" y="16" width="140" height="136" rx="22" fill="#56698e"/>\n'
               + hl("M30 24 H96", 0.45, 6))


def selected():
    d, b, l = P["gold"]
    return svg(172, 172,
               '<rect x="5" y="5" width="162" height="162" rx="32" fill="none" stroke="%s" stroke-width="12"/>\n' % b
               + '<rect x="5" y="5" width="162" height="162" rx="32" fill="none" stroke="%s" stroke-width="3"/>\n' % INK
               + '<rect x="11" y="11" width="150" height="150" rx="26" fill="none" stroke="%s" stroke-width="3"/>\n' % l
               + hl("M24 14 H80", 0.8, 4))


def badge_open():
    d, b, l = P["green"]
    return svg(96, 96,
               '<circle cx="48" cy="52" r="38" fill="%s" %s/>\n' % (d, o())
               + '<circle cx="48" cy="48" r="38" fill="%s" %s/>\n' % (b, o())
               + '<path d="M30 50 L43 63 L67 36" fill="none" stroke="#ffffff" stroke-width="10" '
                 'stroke-linecap="round" stroke-linejoin="round"/>\n'
               + hl("M24 36 A28 28 0 0 1 40 20", 0.7, 5))


def badge_research():
    d, b, l = P["purple"]
    # A flask: its research can be bought now.
    return svg(96, 96,
               '<circle cx="48" cy="52" r="38" fill="%s" %s/>\n' % (d, o())
               + '<circle cx="48" cy="48" r="38" fill="%s" %s/>\n' % (b, o())
               + '<path d="M41 24 H55 V40 L68 64 Q71 72 63 72 H33 Q25 72 28 64 L41 40 Z" fill="#ffffff" %s/>\n' % o(3)
               + '<path d="M32 58 H64 L67 66 Q68 69 64 69 H32 Q28 69 29 66 Z" fill="%s"/>\n' % l
               + hl("M24 36 A28 28 0 0 1 40 20", 0.6, 5))


def badge_locked():
    d, b, l = P["dgrey"]
    # A padlock: further researches come first.
    return svg(96, 96,
               '<circle cx="48" cy="52" r="38" fill="%s" %s/>\n' % (d, o())
               + '<circle cx="48" cy="48" r="38" fill="%s" %s/>\n' % (b, o())
               + '<path d="M36 44 V36 A12 12 0 0 1 60 36 V44" fill="none" stroke="%s" stroke-width="7"/>\n' % INK
               + '<path d="M36 44 V36 A12 12 0 0 1 60 36 V44" fill="none" stroke="#d6dae2" stroke-width="3"/>\n'
               + '<rect x="29" y="43" width="38" height="30" rx="7" fill="%s" %s/>\n' % (P["gold"][1], o(3))
               + '<circle cx="48" cy="56" r="4" fill="%s"/>\n' % INK
               + hl("M24 36 A28 28 0 0 1 40 20", 0.5, 5))


def group_header():
    # Sliced with 36-pixel rims at the sides and 20 at the top and bottom.
    # The panel family's deep blue, so the header's light text reads on it (about 5.5:1).
    d, b, l = P["blue"]
    return svg(960, 72,
               '<rect x="4" y="8" width="952" height="60" rx="26" fill="%s" %s/>\n' % ("#1f3f75", o())
               + '<rect x="4" y="4" width="952" height="60" rx="26" fill="%s" %s/>\n' % (d, o())
               + '<rect x="20" y="9" width="920" height="6" rx="3" fill="%s" fill-opacity="0.3"/>\n' % l)


def scroll_hint():
    # A round tab with a chevron pointing down: the list goes on below.
    return svg(96, 64,
               '<rect x="4" y="4" width="88" height="56" rx="28" fill="%s" fill-opacity="0.9" '
               'stroke="#ffffff" stroke-opacity="0.55" stroke-width="3"/>\n' % INK
               + '<path d="M30 24 L48 42 L66 24" fill="none" stroke="#ffffff" stroke-width="8" '
                 'stroke-linecap="round" stroke-linejoin="round"/>\n')


def info_back():
    return svg(96, 96,
               '<rect x="2" y="4" width="92" height="90" rx="24" fill="#1b2230"/>\n'
               '<rect x="2" y="2" width="92" height="88" rx="24" fill="#26324a" %s/>\n' % o(3))


def glow():
    d, b, l = P["gold"]
    return svg(470, 330,
               '<defs><radialGradient id="g" cx="0.5" cy="0.5" r="0.5">'
               '<stop offset="0" stop-color="%s" stop-opacity="0.85"/>'
               '<stop offset="0.6" stop-color="%s" stop-opacity="0.35"/>'
               '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient></defs>\n' % (l, b, b)
               + '<rect x="0" y="0" width="470" height="330" rx="60" fill="url(#g)"/>\n')


def arrow():
    d, b, l = P["green"]
    return svg(64, 64,
               '<path d="M32 6 L56 32 H42 V58 H22 V32 H8 Z" fill="%s" %s/>\n' % (b, o(3))
               + '<path d="M32 14 L46 29" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % l
               + '<path d="M28 36 V52" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" '
                 'stroke-linecap="round"/>\n')


def level_badge():
    d, b, l = P["red"]
    return svg(72, 72,
               '<circle cx="36" cy="39" r="30" fill="%s" %s/>\n' % (d, o(3))
               + '<circle cx="36" cy="36" r="30" fill="%s" %s/>\n' % (b, o(3))
               + hl("M18 28 A20 20 0 0 1 30 14", 0.7, 4))


def edit_panel():
    # Sliced with 36-pixel rims; a blue band at the top marks the editing.
    d, b, l = P["blue"]
    return svg(96, 96,
               '<rect x="2" y="6" width="92" height="88" rx="26" fill="#1b2230"/>\n'
               '<rect x="2" y="2" width="92" height="88" rx="26" fill="#2e3b54" %s/>\n' % o(3)
               + '<rect x="10" y="8" width="76" height="8" rx="4" fill="%s" fill-opacity="0.7"/>\n' % b)


FILES = {
    "bus_cell": cell,
    "bus_selected": selected,
    "bus_item_1": badge_open,
    "bus_item_2": badge_research,
    "bus_item_3": badge_locked,
    "bus_group_header": group_header,
    "bus_info_back": info_back,
    "bus_glow": glow,
    "bus_arrow": arrow,
    "bus_scroll_hint": scroll_hint,
    "bus_level_badge": level_badge,
    "edit_panel": edit_panel,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/Sprites"
    for name, make in FILES.items():
        with open(os.path.join(root, "ui", name + ".svg"), "w", encoding="utf-8") as f:
            f.write(make())


if __name__ == "__main__":
    main()
