#!/usr/bin/env python3
"""Draws the dialogs' and popups' art as SVG in the style of assets/Sprites/STYLE.md: the one panel
family every window uses (its frame and body, the title band, the neutral close plate and the
pointer under a map popup), the faces of the game's buttons, the engineer's inline sprite, the timer
icon, the train driver's portrait and the pictures of the upgrade offer, the energy warning and the
ascension dialog. Run from the checkout's root; it rewrites the files it owns."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art_shared"))
from dashes import dash_path  # noqa: E402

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
}
SKIN = "#f0c9a0"

# The panel family: one frame, one body, one title band for every window and popup. Light text
# (#eef0f6) reads on the body at about 11:1 and on the band at about 9:1.
PANEL = {
    "shadow": "#141c2b",
    "rim": "#34445f",
    "rim_light": "#56698c",
    "body": "#243149",
    "band": "#2f4468",
    "accent": "#4a8fe0",
}

# Button faces: (shade under the face, face, highlight). White captions read on every face at
# 4.5:1 or better; the yellow face carries dark ink captions instead (about 8:1). Grey is only
# for what cannot be tapped now.
BUTTON = {
    "green": ("#1c5a2a", "#2b7a3b", "#5aa368"),
    "supergreen": ("#0f5a3c", "#1a7553", "#4fb08a"),
    "red": ("#7e2621", "#b23a32", "#d9736b"),
    "purple": ("#4a2d85", "#6a45b8", "#9a7ae0"),
    "gray": ("#3f444e", "#5b616d", "#8a909b"),
    "yellow": ("#b7791f", "#f2b33d", "#ffe08a"),
    "blue": ("#1b437d", "#2a62b0", "#5f93d8"),
}
# The close plate: neutral, so that green keeps meaning "buy".
CLOSE = ("#1b2230", "#566173", "#8592a8")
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
    return ('<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="%g" stroke-width="%g" '
            'stroke-linecap="round"/>\n' % (d, opacity, w))


def backdrop(w, h, hue):
    # A soft round plate behind a picture, as the store icons have.
    d, b, l = P[hue]
    rx, ry = w * 0.46, h * 0.44
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity="0.55"/>\n' % (w / 2, h / 2 + 6, rx, ry, d)
            + '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" fill-opacity="0.55"/>\n' % (w / 2, h / 2, rx, ry, l))


# --- motifs, drawn in a 100 x 100 box --------------------------------------------------------

def worker_head():
    d, b, l = P["gold"]
    return ('<path d="M20 92 Q20 64 50 64 Q80 64 80 92 Z" fill="%s" %s/>\n' % (P["blue"][1], o())
            + '<circle cx="50" cy="50" r="19" fill="%s" %s/>\n' % (SKIN, o())
            + '<path d="M25 44 Q25 16 50 16 Q75 16 75 44 Z" fill="%s" %s/>\n' % (b, o())
            + '<rect x="18" y="40" width="64" height="9" rx="4.5" fill="%s" %s/>\n' % (d, o())
            + hl("M34 38 Q34 24 48 21", 0.8, 5))


def clock_face():
    d, b, l = P["grey"]
    return ('<rect x="40" y="4" width="20" height="12" rx="4" fill="%s" %s/>\n' % (b, o(3))
            + '<circle cx="50" cy="56" r="38" fill="#ffffff" %s/>\n' % o()
            + '<path d="M50 56 V32 A24 24 0 0 1 72 46 Z" fill="%s"/>\n' % P["gold"][2]
            + '<path d="M50 56 V32 M50 56 L64 64" %s fill="none"/>\n' % o(6)
            + '<circle cx="50" cy="56" r="5" fill="%s"/>\n' % INK
            + hl("M24 42 A30 30 0 0 1 36 28", 0.7, 5))


def bolt(hue="cyan"):
    d, b, l = P[hue]
    return ('<path d="M58 6 L22 56 H46 L38 94 L78 40 H54 Z" fill="%s" %s/>\n' % (b, o())
            + hl("M52 18 L34 46", 0.7, 5))


def arrow_up(hue="green"):
    d, b, l = P[hue]
    return ('<path d="M50 8 L88 48 H66 V90 H34 V48 H12 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M66 48 V90 H56 V48 Z" fill="%s" fill-opacity="0.6"/>\n' % d
            + hl("M46 20 L26 40", 0.7, 5))


def star(hue="gold"):
    d, b, l = P[hue]
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        r = 44 if i % 2 == 0 else 20
        pts.append("%.1f %.1f" % (50 + r * math.cos(a), 52 + r * math.sin(a)))
    return ('<path d="M%s Z" fill="%s" %s/>\n' % (" L".join(pts), b, o())
            + hl("M38 34 L46 20", 0.8, 5))


def battery(fill):
    d, b, l = P["cyan"]
    body = ('<rect x="38" y="4" width="24" height="12" rx="4" fill="%s" %s/>\n' % (P["grey"][1], o(3))
            + '<rect x="22" y="14" width="56" height="82" rx="10" fill="%s" %s/>\n' % (P["grey"][2], o()))
    h = 70 * fill
    body += '<rect x="30" y="%g" width="40" height="%g" rx="5" fill="%s"/>\n' % (90 - h, h, b)
    body += hl("M30 24 V40", 0.8, 5)
    return body


def drop():
    d, b, l = P["cyan"]
    return ('<path d="M50 10 Q76 46 76 62 A26 26 0 0 1 24 62 Q24 46 50 10 Z" fill="%s" %s/>\n' % (b, o())
            + hl("M38 52 Q40 42 46 34", 0.8, 5))


def ad_badge():
    d, b, l = P["blue"]
    return ('<rect x="8" y="18" width="84" height="64" rx="14" fill="%s" %s/>\n' % (b, o(5))
            + '<path d="M40 34 L66 50 L40 66 Z" fill="#ffffff" %s/>\n' % o(3)
            + hl("M20 30 H44", 0.7, 5))


def ingot():
    d, b, l = P["gold"]
    return ('<path d="M14 72 L28 34 H72 L86 72 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M28 34 H72 L66 48 H34 Z" fill="%s"/>\n' % l
            + '<path d="M14 72 H86" %s/>\n' % o())


# --- the parts -------------------------------------------------------------------------------

def panel(w=96, h=96):
    # Sliced at 40 (30 for the popups): the rim and its rounded corners lie inside the slices.
    return svg(w, h,
               '<rect x="2" y="6" width="%d" height="%d" rx="26" fill="%s"/>\n' % (w - 4, h - 8, PANEL["shadow"])
               + '<rect x="2" y="2" width="%d" height="%d" rx="26" fill="%s" %s/>\n' % (w - 4, h - 8, PANEL["rim"], o(3))
               + '<rect x="9" y="9" width="%d" height="%d" rx="19" fill="%s"/>\n' % (w - 18, h - 22, PANEL["body"])
               + '<path d="M24 5.5 H%d" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n'
               % (w - 24, PANEL["rim_light"]))


def title_band():
    # Behind a window's title, sliced at 24 across the panel's inner width.
    return svg(96, 64,
               '<rect x="0" y="0" width="96" height="60" rx="18" fill="%s"/>\n' % PANEL["band"]
               + '<rect x="10" y="56" width="76" height="4" rx="2" fill="%s" fill-opacity="0.8"/>\n' % PANEL["accent"])


def close_plate():
    d, b, l = CLOSE
    return svg(96, 96,
               '<rect x="4" y="10" width="88" height="82" rx="24" fill="%s" %s/>\n' % (d, o(3))
               + '<rect x="4" y="4" width="88" height="80" rx="24" fill="%s" %s/>\n' % (b, o(3))
               + '<rect x="16" y="10" width="64" height="14" rx="7" fill="%s" fill-opacity="0.6"/>\n' % l)


def button_face(hue):
    d, b, l = BUTTON[hue]
    # The highlight stays in the top fifth, above the caption's glyphs.
    return svg(320, 128,
               '<rect x="4" y="14" width="312" height="110" rx="30" fill="%s" %s/>\n' % (d, o())
               + '<rect x="4" y="4" width="312" height="104" rx="30" fill="%s" %s/>\n' % (b, o())
               + '<rect x="24" y="12" width="272" height="16" rx="8" fill="%s" fill-opacity="0.7"/>\n' % l
               + '<path d="M40 18 H120" stroke="#ffffff" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round"/>\n')


def button_video_wait():
    # A video offer whose video has not loaded yet: the panel's dark body with a dashed rim in
    # the video gold, unlike the grey of what the player cannot pay for. The dashes run on the
    # face's own outline, so the whole face stays free for the note under the video mark.
    gold = P["gold"][1]
    return svg(320, 128,
               '<rect x="4" y="14" width="312" height="110" rx="30" fill="%s" %s/>\n' % (PANEL["shadow"], o())
               + '<rect x="4" y="4" width="312" height="104" rx="30" fill="%s" %s/>\n' % (PANEL["rim"], o())
               + '<path d="%s" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n'
               % (dash_path("M34 4 H286 Q316 4 316 34 V78 Q316 108 286 108 H34 Q4 108 4 78 V34 Q4 4 34 4 Z",
                            (18, 12)), gold))


def pointer():
    # Under the popup panel: its rim colour with the ink outline on the slanted sides, the
    # panel's body colour inside; the top rows lie on the panel's own rim.
    return svg(120, 80,
               '<path d="M6 0 L60 76 L114 0 Z" fill="%s" fill-opacity="0.25" transform="translate(3 2)"/>\n' % INK
               + '<path d="M4 0 L60 76 L116 0" fill="%s" %s/>\n' % (PANEL["rim"], o())
               + '<path d="M26 0 L60 48 L94 0 Z" fill="%s"/>\n' % PANEL["body"])


def inline_worker():
    return svg(64, 64, worker_head(), "0 0 100 100")


def timer():
    return svg(72, 72, clock_face(), "0 0 100 100")


def driver_portrait():
    # The train driver: cap, moustache and a scarf, on a round blue plate.
    d, b, l = P["blue"]
    body = ('<circle cx="96" cy="100" r="88" fill="%s" %s/>\n' % (l, o())
            + '<path d="M40 186 Q40 134 96 134 Q152 134 152 186 Z" fill="%s" %s/>\n' % (d, o())
            + '<path d="M72 134 L96 160 L120 134 Z" fill="%s" %s/>\n' % (P["red"][1], o(3))
            + '<circle cx="96" cy="96" r="40" fill="%s" %s/>\n' % (SKIN, o())
            + '<circle cx="82" cy="92" r="4.5" fill="%s"/>\n<circle cx="110" cy="92" r="4.5" fill="%s"/>\n' % (INK, INK)
            + '<path d="M76 110 Q86 104 96 110 Q106 104 116 110 Q106 120 96 114 Q86 120 76 110 Z" fill="%s" %s/>\n'
            % (P["brown"][0], o(3))
            + '<path d="M52 76 Q52 36 96 36 Q140 36 140 76 Z" fill="%s" %s/>\n' % (b, o())
            + '<path d="M44 76 H148 Q148 88 136 88 H56 Q44 88 44 76 Z" fill="%s" %s/>\n' % (d, o())
            + '<circle cx="96" cy="58" r="9" fill="%s" %s/>\n' % (P["gold"][1], o(3))
            + hl("M66 66 Q68 50 82 44", 0.7, 6)
            + hl("M34 70 A70 70 0 0 1 64 30", 0.5, 7))
    return svg(192, 192, body)


def upgrade_offer():
    body = backdrop(420, 260, "green") + shadow(218, 236, 150, 14)
    body += g(arrow_up(), 70, 70, 1.5)
    body += g(arrow_up(), 160, 30, 1.9)
    body += g(arrow_up(), 270, 80, 1.4)
    body += g(ad_badge(), 40, 150, 0.9)
    body += g(ingot(), 290, 160, 0.9)
    return svg(420, 260, body)


def energy_warning():
    d, b, l = P["red"]
    body = backdrop(420, 260, "cyan") + shadow(210, 238, 140, 14)
    body += g(battery(1.0), 80, 40, 1.9)
    body += g(drop(), 250, 120, 0.9)
    body += g(drop(), 300, 160, 0.7)
    body += g(bolt(), 270, 20, 0.9)
    # The warning sign over the full battery.
    body += ('<path d="M168 40 L216 124 H120 Z" fill="%s" %s transform="translate(90 -20)"/>\n' % (P["gold"][1], o(5))
             + '<path d="M168 70 V96" stroke="%s" stroke-width="10" stroke-linecap="round" transform="translate(90 -20)"/>\n' % INK
             + '<circle cx="168" cy="110" r="5.5" fill="%s" transform="translate(90 -20)"/>\n' % INK)
    return svg(420, 260, body)


def ascension():
    d, b, l = P["purple"]
    body = backdrop(360, 300, "purple") + shadow(180, 276, 120, 14)
    # Three steps rising to a star.
    for i, (x, y, w, h) in enumerate([(60, 210, 80, 56), (140, 168, 80, 98), (220, 126, 80, 140)]):
        body += '<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="%s" %s/>\n' % (x, y, w, h, b, o())
        body += '<rect x="%d" y="%d" width="%d" height="14" rx="7" fill="%s" fill-opacity="0.8"/>\n' % (
            x + 10, y + 8, w - 20, l)
    body += g(star(), 200, 6, 1.2)
    body += g(arrow_up("green"), 56, 96, 0.9)
    return svg(360, 300, body)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/Sprites"
    # The popups, the menu and every other window share the one panel.
    for name in ("panel", "popup_panel", "menu_panel"):
        write(os.path.join(root, "ui", name + ".svg"), panel())
    write(os.path.join(root, "ui", "title_band.svg"), title_band())
    write(os.path.join(root, "ui", "button.svg"), close_plate())
    for hue in BUTTON:
        write(os.path.join(root, "ui", "button_%s.svg" % hue), button_face(hue))
    write(os.path.join(root, "ui", "button_video_wait.svg"), button_video_wait())
    write(os.path.join(root, "ui", "popup_pointer.svg"), pointer())
    write(os.path.join(root, "worker.svg"), inline_worker())
    write(os.path.join(root, "ui", "timer.svg"), timer())
    write(os.path.join(root, "ui", "driver_portrait.svg"), driver_portrait())
    write(os.path.join(root, "ui", "upgrade_offer.svg"), upgrade_offer())
    write(os.path.join(root, "ui", "energy_warning.svg"), energy_warning())
    write(os.path.join(root, "ui", "ascension.svg"), ascension())


if __name__ == "__main__":
    main()
