#!/usr/bin/env python3
"""Writes the art of the small characters that walk over the map: the miner at its six visual
stages (walking towards the viewer and away, empty-handed and carrying a sack of crystals, standing,
unloading), the platform robot at its 14 tiers (front, back, standing), the engineers' worker
(front, back, standing, working with a pick) and the converter's full-stock marker. Run from the
repository root; the output is committed.

Looks follow assets/Sprites/STYLE.md. A character's body is drawn on a canvas of 96 x 128 px
(0.75 x 1 world units at 128 px per unit) with its foot on the line y = 120; the clips place the
canvas so that the foot stands on the unit's origin. Legs are parts of their own that the walking
sequences lift in turn, one step every 13 frames (a unit steps its frames by the distance walked).
Walking towards the viewer shows the face; walking away shows the back of the head and the back
pack or sack. A miner's visual stage is the colour of its overalls and the gear it adds; a robot's
tier is its colour (the ladder of the buildings, with a light band from tier 9 on), its number of
chest lamps and its size.
"""
import json
import os

INK = "#2a2438"
WHITE = "#ffffff"
SKIN = "#f0c9a0"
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
# The miner's overalls by visual stage.
STAGE_HUES = ["brown", "grey", "blue", "green", "purple", "red"]

W, H = 96, 128
CX, FOOT = 48, 120
PPU = 128
BODY = {"size": [W / PPU, H / PPU], "pixels": [W, H]}
BODY_Y = round(H / 2 / PPU - (H - FOOT) / PPU, 4)   # canvas centre above the foot
LEG = {"size": [0.25, 0.25], "pixels": [32, 32]}
LEG_Y = 0.11
WALK = 26          # frames of one walking cycle (two steps)
IDLE = 60          # one second at 60 frames per second
UNLOAD = 90


def two(n):
    return f"{n:02d}"


def svg(body, w=W, h=H):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}</svg>\n')


def rect(x, y, w, h, fill, rx=3, stroke=True, width=3):
    s = f' stroke="{INK}" stroke-width="{width:g}" stroke-linejoin="round"' if stroke else ""
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{fill}"{s}/>\n'


def path(d, fill, stroke=True, width=3):
    s = (f' stroke="{INK}" stroke-width="{width:g}" stroke-linejoin="round" stroke-linecap="round"'
         if stroke else "")
    return f'  <path d="{d}" fill="{fill}"{s}/>\n'


def circle(cx, cy, r, fill, stroke=True, width=3):
    s = f' stroke="{INK}" stroke-width="{width:g}"' if stroke else ""
    return f'  <circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}"{s}/>\n'


def ellipse(cx, cy, rx, ry, fill, stroke=True, width=3, opacity=None):
    s = f' stroke="{INK}" stroke-width="{width:g}"' if stroke else ""
    o = f' opacity="{opacity}"' if opacity is not None else ""
    return f'  <ellipse cx="{cx:g}" cy="{cy:g}" rx="{rx:g}" ry="{ry:g}" fill="{fill}"{s}{o}/>\n'


def line(d, colour=INK, width=3):
    return (f'  <path d="{d}" fill="none" stroke="{colour}" stroke-width="{width:g}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>\n')


def light(x, y, w, h, opacity=0.5, rx=2):
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{WHITE}" opacity="{opacity}"/>\n'


def shade(x, y, w, h, rx=0):
    return f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{INK}" opacity="0.22"/>\n'


def scaled(body, s):
    if abs(s - 1) < 1e-6:
        return body
    return f'  <g transform="translate({CX} {FOOT}) scale({s:.4f}) translate({-CX} {-FOOT})">\n{body}  </g>\n'


def crystal(cx, cy, s, hue="cyan"):
    d, b, l = HUES[hue]
    return (path(f"M{cx},{cy - 9 * s} L{cx + 5 * s},{cy - 2 * s} L{cx + 3 * s},{cy + 6 * s} "
                 f"L{cx - 3 * s},{cy + 6 * s} L{cx - 5 * s},{cy - 2 * s} Z", b, width=2.5)
            + path(f"M{cx},{cy - 8 * s} L{cx + 2 * s},{cy - 2 * s} L{cx},{cy + 5 * s} Z", l, stroke=False))


# ---------------------------------------------------------------- the miner

def helmet(stage, back):
    d, b, l = HUES["gold"]
    out = path(f"M{CX - 17},{40} C{CX - 17},{22} {CX + 17},{22} {CX + 17},{40} Z", b)
    out += rect(CX - 20, 38, 40, 6, d, rx=3)
    if not back:
        out += light(CX - 10, 27, 10, 4, 0.55)
        if stage >= 2:   # a head lamp from the second stage on
            out += circle(CX, 33, 5, "#ffe08a", width=2.5) + circle(CX, 33, 2, WHITE, stroke=False)
    else:
        out += line(f"M{CX},{25} L{CX},{38}", d, 3)
    return out


def overalls(stage):
    return HUES[STAGE_HUES[stage - 1]]


def miner_torso(stage, back):
    d, b, l = overalls(stage)
    out = ""
    # arms
    out += rect(CX - 27, 62, 10, 26, b, rx=5) + circle(CX - 22, 90, 5, SKIN, width=2.5)
    out += rect(CX + 17, 62, 10, 26, b, rx=5) + circle(CX + 22, 90, 5, SKIN, width=2.5)
    # torso
    out += rect(CX - 19, 58, 38, 38, b, rx=8)
    out += shade(CX + 9, 62, 6, 30, 2)
    if back:
        out += line(f"M{CX},{60} L{CX},{94}", d, 2.5)
        out += rect(CX - 14, 66, 28, 8, d, rx=2, width=2)        # the back patch
    else:
        out += rect(CX - 10, 66, 20, 16, l, rx=3, width=2.5)      # bib
        out += line(f"M{CX - 19},{60} L{CX - 10},{68}", d, 2.5) + line(f"M{CX + 19},{60} L{CX + 10},{68}", d, 2.5)
        out += light(CX - 8, 68, 6, 5, 0.6)
    out += rect(CX - 19, 88, 38, 6, HUES["brown"][0], rx=2, width=2)   # belt
    if stage >= 4:   # a tool on the belt
        out += rect(CX + (6 if not back else -14), 86, 8, 10, HUES["grey"][1], rx=2, width=2)
    if stage >= 3:   # shoulder pads
        out += ellipse(CX - 21, 61, 8, 5, l, width=2.5) + ellipse(CX + 21, 61, 8, 5, l, width=2.5)
    return out


def miner_head(stage, back):
    out = circle(CX, 44, 15, SKIN)
    if back:
        out += path(f"M{CX - 15},{44} C{CX - 14},{58} {CX + 14},{58} {CX + 15},{44} Z", HUES["brown"][0], width=2.5)
    else:
        out += circle(CX - 6, 46, 2.2, INK, stroke=False) + circle(CX + 6, 46, 2.2, INK, stroke=False)
        out += line(f"M{CX - 5},{52} Q{CX},{56} {CX + 5},{52}", INK, 2)
        if stage >= 6:   # the veteran's moustache
            out += path(f"M{CX - 7},{51} Q{CX},{47} {CX + 7},{51} Q{CX},{53} {CX - 7},{51} Z", HUES["brown"][0], width=1.5)
    return out + helmet(stage, back)


def sack(cx, cy, s=1.0, open_top=True):
    d, b, l = HUES["brown"]
    out = path(f"M{cx - 16 * s},{cy - 10 * s} C{cx - 22 * s},{cy + 14 * s} {cx + 22 * s},{cy + 14 * s} "
               f"{cx + 16 * s},{cy - 10 * s} Z", b)
    out += line(f"M{cx - 16 * s},{cy - 10 * s} L{cx + 16 * s},{cy - 10 * s}", d, 3)
    if open_top:
        out += crystal(cx - 7 * s, cy - 13 * s, 0.9 * s) + crystal(cx + 4 * s, cy - 15 * s, 1.1 * s)
        out += crystal(cx + 11 * s, cy - 11 * s, 0.7 * s, "purple")
    out += light(cx - 11 * s, cy - 4 * s, 4 * s, 10 * s, 0.4)
    return out


def miner_pack(stage):
    """Walking away empty-handed: a small back pack."""
    d, b, l = HUES["grey"]
    out = rect(CX - 13, 62, 26, 26, b, rx=5) + rect(CX - 9, 66, 18, 8, l, rx=2, width=2)
    if stage >= 5:   # an air tank on the pack
        out += rect(CX - 4, 52, 8, 14, HUES["cyan"][1], rx=4, width=2)
    return out


def miner(stage, back, loaded):
    out = ""
    if loaded and not back:
        # the sack rides behind the shoulders, crystals over the head on the right
        out += sack(CX + 14, 40, 0.9)
    out += miner_torso(stage, back)
    if back:
        out += miner_pack(stage) if not loaded else ""
    out += miner_head(stage, back)
    if loaded and back:
        out += sack(CX, 76, 1.25)    # the full sack covers the back
        out += line(f"M{CX - 16},{60} L{CX - 14},{66}", HUES["brown"][0], 3) + line(f"M{CX + 16},{60} L{CX + 14},{66}", HUES["brown"][0], 3)
    if loaded and not back:
        out += line(f"M{CX + 19},{60} L{CX + 4},{36}", HUES["brown"][0], 3)   # the sack's strap
    return svg(out)


def leg(hue):
    d, b, l = HUES[hue]
    return svg(rect(10, 1, 12, 20, b, rx=3) + shade(17, 3, 3, 16) + rect(8, 19, 16, 9, INK, rx=3, stroke=False)
               + light(10, 21, 5, 2, 0.4), 32, 32)


def loaded_sack():
    return svg(sack(16, 22, 0.85), 32, 32)


def unit_shadow():
    return svg(ellipse(32, 16, 28, 9, INK, stroke=False, opacity=0.25), 64, 32)


# ---------------------------------------------------------------- the robot

def robot_scale(tier):
    # 0.86 at the first tier, so the largest keeps its antenna inside the canvas
    return 0.86 * 1.03 ** (min(tier, 6) - 1)


def robot(tier, back):
    hue = LADDER[(tier - 1) % len(LADDER)]
    d, b, l = HUES[hue]
    grey = HUES["grey"]
    out = ""
    # body
    out += rect(CX - 22, 56, 44, 44, b, rx=8)
    out += shade(CX + 12, 60, 6, 36, 2)
    if tier > len(LADDER):   # the light band of the repeated ladder
        out += rect(CX - 22, 76, 44, 7, l, rx=0, width=2)
    # arms
    out += rect(CX - 30, 62, 8, 22, grey[1], rx=4, width=2.5) + rect(CX + 22, 62, 8, 22, grey[1], rx=4, width=2.5)
    out += circle(CX - 26, 86, 4, grey[0], width=2) + circle(CX + 26, 86, 4, grey[0], width=2)
    # head
    out += rect(CX - 17, 24, 34, 28, b, rx=7)
    out += line(f"M{CX},{24} L{CX},{14}", INK, 3) + circle(CX, 12, 4, HUES["red"][1], width=2.5)
    lamps = (tier + 1) // 2
    if back:
        # vents on the back of the head, a battery pack with as many charge bars as lamps in front
        for i in range(3):
            out += line(f"M{CX - 10},{31 + 6 * i} L{CX + 10},{31 + 6 * i}", d, 2.5)
        out += rect(CX - 14, 60, 28, 30, grey[1], rx=4, width=2.5)
        for i in range(lamps):
            x = CX - 11 + i * (22 / max(lamps - 1, 1)) if lamps > 1 else CX
            out += rect(x - 1.5, 64, 3, 14, HUES["cyan"][1], rx=1, stroke=False)
        out += rect(CX - 6, 82, 12, 5, grey[0], rx=2, width=2)
    else:
        out += rect(CX - 13, 30, 26, 13, INK, rx=5, stroke=False)             # visor
        out += circle(CX - 6, 36, 3, HUES["cyan"][2], stroke=False) + circle(CX + 6, 36, 3, HUES["cyan"][2], stroke=False)
        out += light(CX - 13, 26, 10, 3, 0.5)
        # chest lamps, one more every second tier
        span = 30
        for i in range(lamps):
            x = CX - span / 2 + (i + 0.5) * span / lamps
            out += circle(x, 66, 3, "#ffe08a", width=2)
        out += rect(CX - 10, 72, 20, 6, l, rx=2, width=2)
    return svg(scaled(out, robot_scale(tier)))


def tread(phase):
    g = HUES["grey"]
    out = rect(2, 6, 60, 20, g[0], rx=9)
    for i in range(6):
        x = 8 + i * 10 + (5 if phase else 0)
        if x < 60:
            out += line(f"M{x},{8} L{x},{24}", g[2], 2.5)
    out += circle(12, 16, 5, g[1], width=2) + circle(52, 16, 5, g[1], width=2)
    return svg(out, 64, 32)


# ---------------------------------------------------------------- the worker

def worker(back):
    vest = HUES["red"]
    out = ""
    out += rect(CX - 26, 62, 9, 24, vest[1], rx=4) + circle(CX - 21, 88, 5, SKIN, width=2.5)
    out += rect(CX + 17, 62, 9, 24, vest[1], rx=4) + circle(CX + 21, 88, 5, SKIN, width=2.5)
    out += rect(CX - 18, 58, 36, 38, vest[1], rx=8)
    # reflective stripes: across the chest in front, a cross on the back
    if back:
        out += line(f"M{CX - 16},{62} L{CX + 16},{92}", HUES["gold"][2], 4) + line(f"M{CX + 16},{62} L{CX - 16},{92}", HUES["gold"][2], 4)
    else:
        out += line(f"M{CX - 17},{76} L{CX + 17},{76}", HUES["gold"][2], 4)
        out += rect(CX - 4, 62, 8, 10, vest[2], rx=2, width=2)    # a pocket
    out += rect(CX - 18, 88, 36, 6, HUES["brown"][0], rx=2, width=2)
    out += circle(CX, 44, 14, SKIN)
    if back:
        out += path(f"M{CX - 14},{44} C{CX - 13},{57} {CX + 13},{57} {CX + 14},{44} Z", INK, width=2)
    else:
        out += circle(CX - 5, 46, 2, INK, stroke=False) + circle(CX + 5, 46, 2, INK, stroke=False)
        out += line(f"M{CX - 4},{52} L{CX + 4},{52}", INK, 2)
    d, b, l = HUES["gold"]
    out += path(f"M{CX - 16},{40} C{CX - 16},{24} {CX + 16},{24} {CX + 16},{40} Z", b)
    out += rect(CX - 21, 38, 42, 5, d, rx=2)
    out += line(f"M{CX},{27} L{CX},{38}", d, 3)
    return svg(out)


def pick():
    g = HUES["grey"]
    out = line("M16,30 L16,6", HUES["brown"][0], 4)
    out += path("M3,8 Q16,0 29,8 L27,11 Q16,5 5,11 Z", g[1], width=2)
    return svg(out, 32, 32)


def chip():
    return svg(path("M4,10 L10,4 L14,9 L9,14 Z", HUES["brown"][1], width=1.5), 18, 18)


# ---------------------------------------------------------------- the converter's marker

def converter_full():
    d, b, l = HUES["cyan"]
    out = f'  <circle cx="32" cy="32" r="29" fill="{b}" opacity="0.25"/>\n'
    out += rect(12, 22, 40, 30, HUES["grey"][1], rx=5)
    out += crystal(24, 22, 1.2) + crystal(34, 19, 1.5) + crystal(43, 23, 1.1, "purple")
    out += rect(16, 34, 32, 12, INK, rx=3, stroke=False)
    out += rect(18, 36, 28, 8, b, rx=2, stroke=False)
    out += light(18, 36, 28, 3, 0.55)
    return svg(out, 64, 64)


# ---------------------------------------------------------------- clips

def body_part(name, sprite):
    return dict(name=name, sprite=sprite, **BODY)


def leg_part(name, sprite):
    return dict(name=name, sprite=sprite, **LEG)


def shadow_part():
    return {"name": "shadow", "sprite": "Sprites/units/unit_shadow", "size": [0.5, 0.25], "pixels": [64, 32]}


def walk_tracks(sprite, bob=0.02, heavy=False):
    """Two steps a cycle: each leg lifts in its half; the body bobs on each step."""
    y = BODY_Y
    lift = 0.035 if not heavy else 0.025
    h = WALK // 2
    last = WALK - 1
    return {
        "shadow": {"position": [[0, 0, 0]]},
        "leg_l": {"position": [[0, -0.09, LEG_Y], [h // 2, -0.09, LEG_Y + lift], [h, -0.09, LEG_Y], [last, -0.09, LEG_Y]]},
        "leg_r": {"position": [[0, 0.09, LEG_Y], [h, 0.09, LEG_Y], [h + h // 2, 0.09, LEG_Y + lift], [last, 0.09, LEG_Y]]},
        "body": {"position": [[0, 0, y], [h // 2, 0, y + bob], [h, 0, y], [h + h // 2, 0, y + bob], [last, 0, y]],
                 "rotation": [[0, 0], [h // 2, 2 if not heavy else 1], [h, 0], [h + h // 2, -2 if not heavy else -1], [last, 0]],
                 "sprite": [[0, sprite]]},
    }


def idle_tracks(sprite):
    y = BODY_Y
    return {
        "shadow": {"position": [[0, 0, 0]]},
        "leg_l": {"position": [[0, -0.09, LEG_Y]]},
        "leg_r": {"position": [[0, 0.09, LEG_Y]]},
        "body": {"position": [[0, 0, y]], "scale": [[0, 1, 1], [30, 1.02, 0.985], [IDLE - 1, 1, 1]],
                 "sprite": [[0, sprite]]},
    }


def miner_clip():
    parts = [shadow_part(), leg_part("leg_l", "Sprites/units/miner_leg"), leg_part("leg_r", "Sprites/units/miner_leg"),
             body_part("body", "Sprites/units/miner_front_01"),
             {"name": "load", "sprite": "Sprites/units/miner_load", "size": [0.3, 0.3], "pixels": [38, 38]}]
    s = "Sprites/units/miner_"
    seqs = [
        {"name": "miner_front_goes_{XX}", "frames": WALK, "variants": {"XX": [1, 6]}, "parts": walk_tracks(s + "front_{XX}")},
        {"name": "miner_back_goes_{XX}", "frames": WALK, "variants": {"XX": [1, 6]}, "parts": walk_tracks(s + "back_{XX}")},
        {"name": "miner_front_goes_full_{XX}", "frames": WALK, "variants": {"XX": [1, 6]},
         "parts": walk_tracks(s + "front_full_{XX}", 0.012, True)},
        {"name": "miner_back_goes_full_{XX}", "frames": WALK, "variants": {"XX": [1, 6]},
         "parts": walk_tracks(s + "back_full_{XX}", 0.012, True)},
        {"name": "miner_idle_{XX}", "frames": IDLE, "variants": {"XX": [1, 6]}, "parts": idle_tracks(s + "front_{XX}")},
    ]
    # Unloading: the miner swings the sack off its shoulder (the body turns empty-handed as the
    # sack leaves it), the sack drops beside it and sinks into the building.
    y = BODY_Y
    unload = idle_tracks(s + "front_full_{XX}")
    unload["body"] = {"position": [[0, 0, y], [20, 0, y - 0.03], [32, 0, y]],
                      "rotation": [[0, 0], [20, -6], [32, 0]],
                      "sprite": [[0, s + "front_full_{XX}"], [30, s + "front_{XX}"]]}
    unload["load"] = {"position": [[0, 0.12, 0.62], [30, 0.12, 0.62], [44, 0.3, 0.35], [56, 0.32, 0.16], [89, 0.32, 0.16]],
                      "rotation": [[30, 0], [44, -25], [56, 0]],
                      "scale": [[56, 1, 1], [60, 1.1, 0.85], [66, 1, 1], [89, 0.4, 0.4]],
                      "alpha": [[0, 0], [29, 0], [30, 1], [66, 1], [89, 0]]}
    seqs.append({"name": "miner_unloading_{XX}", "frames": UNLOAD, "variants": {"XX": [1, 6]}, "parts": unload})
    return {"frameRate": 30, "parts": parts, "sequences": seqs}


def robot_clip():
    parts = [shadow_part(),
             {"name": "tread", "sprite": "Sprites/units/robot_tread_a", "size": [0.5, 0.25], "pixels": [64, 32]},
             body_part("body", "Sprites/units/robot_front_01")]
    y = BODY_Y
    t_y = 0.07

    def moving(sprite):
        return {"shadow": {"position": [[0, 0, 0]]},
                "tread": {"position": [[0, 0, t_y]],
                          "sprite": [[0, "Sprites/units/robot_tread_a"], [WALK // 2, "Sprites/units/robot_tread_b"]]},
                "body": {"position": [[0, 0, y], [WALK // 2, 0, y + 0.012], [WALK - 1, 0, y]],
                         "rotation": [[0, -3], [WALK // 2, -3], [WALK - 1, -3]],
                         "sprite": [[0, sprite]]}}

    idle = {"shadow": {"position": [[0, 0, 0]]}, "tread": {"position": [[0, 0, t_y]]},
            "body": {"position": [[0, 0, y], [30, 0, y + 0.02], [IDLE - 1, 0, y]],
                     "sprite": [[0, "Sprites/units/robot_front_{TT}"]]}}
    seqs = [
        {"name": "robot_front_goes_{TT}", "frames": WALK, "variants": {"TT": [1, 14]}, "parts": moving("Sprites/units/robot_front_{TT}")},
        {"name": "robot_back_goes_{TT}", "frames": WALK, "variants": {"TT": [1, 14]}, "parts": moving("Sprites/units/robot_back_{TT}")},
        {"name": "robot_idle_{TT}", "frames": IDLE, "variants": {"TT": [1, 14]}, "parts": idle},
    ]
    return {"frameRate": 30, "parts": parts, "sequences": seqs}


def worker_clip():
    parts = [shadow_part(), leg_part("leg_l", "Sprites/units/worker_leg"), leg_part("leg_r", "Sprites/units/worker_leg"),
             body_part("body", "Sprites/units/worker_front"),
             {"name": "pick", "sprite": "Sprites/units/worker_pick", "size": [0.3, 0.3], "pixels": [38, 38]},
             {"name": "chip", "sprite": "Sprites/units/worker_chip", "size": [0.12, 0.12], "pixels": [18, 18]}]
    y = BODY_Y
    work = idle_tracks("Sprites/units/worker_front")
    work_frames = 30
    # The pick rises over the right shoulder and strikes the ground in front; a chip flies off.
    work["body"] = {"position": [[0, 0, y], [14, 0, y + 0.01], [20, 0, y - 0.02], [29, 0, y]],
                    "rotation": [[0, 0], [14, 4], [20, -5], [29, 0]],
                    "sprite": [[0, "Sprites/units/worker_front"]]}
    work["pick"] = {"position": [[0, 0.22, 0.45], [14, 0.18, 0.78], [20, 0.3, 0.22], [29, 0.22, 0.45]],
                    "rotation": [[0, -20], [14, 40], [20, -95], [29, -20]]}
    work["chip"] = {"position": [[20, 0.34, 0.1], [29, 0.5, 0.3]], "alpha": [[0, 0], [19, 0], [20, 1], [29, 0]]}
    seqs = [
        {"name": "worker_front_goes", "frames": WALK, "parts": walk_tracks("Sprites/units/worker_front")},
        {"name": "worker_back_goes", "frames": WALK, "parts": walk_tracks("Sprites/units/worker_back")},
        {"name": "worker_idle", "frames": IDLE, "parts": idle_tracks("Sprites/units/worker_front")},
        {"name": "worker_work", "frames": work_frames, "parts": work},
    ]
    return {"frameRate": 30, "parts": parts, "sequences": seqs}


# ---------------------------------------------------------------- output

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    root = "assets/Sprites/units"
    for stage in range(1, 7):
        write(f"{root}/miner_front_{two(stage)}.svg", miner(stage, False, False))
        write(f"{root}/miner_back_{two(stage)}.svg", miner(stage, True, False))
        write(f"{root}/miner_front_full_{two(stage)}.svg", miner(stage, False, True))
        write(f"{root}/miner_back_full_{two(stage)}.svg", miner(stage, True, True))
    write(f"{root}/miner_leg.svg", leg("brown"))
    write(f"{root}/miner_load.svg", loaded_sack())
    write(f"{root}/unit_shadow.svg", unit_shadow())
    for tier in range(1, 15):
        write(f"{root}/robot_front_{two(tier)}.svg", robot(tier, False))
        write(f"{root}/robot_back_{two(tier)}.svg", robot(tier, True))
    write(f"{root}/robot_tread_a.svg", tread(False))
    write(f"{root}/robot_tread_b.svg", tread(True))
    write(f"{root}/worker_front.svg", worker(False))
    write(f"{root}/worker_back.svg", worker(True))
    write(f"{root}/worker_leg.svg", leg("blue"))
    write(f"{root}/worker_pick.svg", pick())
    write(f"{root}/worker_chip.svg", chip())
    write("assets/Sprites/markers/converter_full.svg", converter_full())
    for name, data in (("units/miner", miner_clip()), ("units/robot", robot_clip()), ("units/worker", worker_clip())):
        write(f"assets/Clips/{name}", json.dumps(data, indent=1) + "\n")


if __name__ == "__main__":
    main()
