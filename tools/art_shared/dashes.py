#!/usr/bin/env python3
"""Dashed strokes drawn as separate pieces, for the art scripts under tools/*_art.

The SVG rasteriser that loads our art reads memory it never set while it applies
stroke-dasharray, so a dashed stroke can come out differently from one load to the next. The art
therefore never asks it to dash: a dashed outline is written as one path whose subpaths are the
dashes, each following the outline it was cut from (line pieces stay lines, curve pieces are the
matching part of the same curve, ellipse pieces are arcs of the same ellipse). Stroked with the
original width, caps and colour, and without a dash array, it looks like the dashed outline.

The dashes are laid out as SVG lays them out: the pattern starts at the start of every subpath
and runs along its length; on a closed subpath the last dash runs on across the start point into
the first one, so the two make one dash as they do in a dashed closed stroke.

As a module: dash_path(d, pattern) and dash_ellipse(cx, cy, rx, ry, pattern) give the d attribute
of the dashes. From the command line (for art drawn by hand):
    dashes.py "<path data>" <dash> <gap> [<dash> <gap> ...]
prints the d attribute of the dashes of that path.
"""
import math
import re
import sys

SAMPLES = 2048          # chords per piece for the arc-length table
EPSILON = 1e-6          # pieces and dashes shorter than this are dropped


def num(v):
    """A coordinate as the art writes it: at most three decimals, no trailing zeros, no "-0"."""
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def _lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


class _Line:
    def __init__(self, p0, p1):
        self.p0, self.p1 = p0, p1

    def at(self, t):
        return _lerp(self.p0, self.p1, t)

    def piece(self, t0, t1):
        return f"L{num(self.at(t1)[0])} {num(self.at(t1)[1])}"


class _Quad:
    def __init__(self, p0, c, p1):
        self.p = (p0, c, p1)

    def at(self, t):
        a, b, c = self.p
        return _lerp(_lerp(a, b, t), _lerp(b, c, t), t)

    def _split(self, t0, t1):
        """The control points of the part between t0 and t1 (de Casteljau, twice)."""
        a, b, c = self.p
        if t1 < 1:  # keep [0, t1]
            ab, bc = _lerp(a, b, t1), _lerp(b, c, t1)
            a, b, c = a, ab, _lerp(ab, bc, t1)
            t0 = t0 / t1 if t1 > 0 else 0
        ab, bc = _lerp(a, b, t0), _lerp(b, c, t0)  # keep [t0, 1]
        return _lerp(ab, bc, t0), bc, c

    def piece(self, t0, t1):
        _, b, c = self._split(t0, t1)
        return f"Q{num(b[0])} {num(b[1])} {num(c[0])} {num(c[1])}"


class _Cubic:
    def __init__(self, p0, c0, c1, p1):
        self.p = (p0, c0, c1, p1)

    def at(self, t):
        a, b, c, d = self.p
        ab, bc, cd = _lerp(a, b, t), _lerp(b, c, t), _lerp(c, d, t)
        return _lerp(_lerp(ab, bc, t), _lerp(bc, cd, t), t)

    @staticmethod
    def _keep(p, t, tail):
        a, b, c, d = p
        ab, bc, cd = _lerp(a, b, t), _lerp(b, c, t), _lerp(c, d, t)
        abc, bcd = _lerp(ab, bc, t), _lerp(bc, cd, t)
        m = _lerp(abc, bcd, t)
        return (m, bcd, cd, d) if tail else (a, ab, abc, m)

    def piece(self, t0, t1):
        p = self.p
        if t1 < 1:
            p = self._keep(p, t1, False)
            t0 = t0 / t1 if t1 > 0 else 0
        _, b, c, d = self._keep(p, t0, True)
        return f"C{num(b[0])} {num(b[1])} {num(c[0])} {num(c[1])} {num(d[0])} {num(d[1])}"


class _Arc:
    """A piece of the axis-aligned ellipse (cx, cy, rx, ry) from angle a0 to a1 > a0; angles grow
    the way SVG's positive-angle direction runs (from +x towards +y)."""

    def __init__(self, cx, cy, rx, ry, a0, a1):
        self.e, self.a0, self.a1 = (cx, cy, rx, ry), a0, a1

    def at(self, t):
        cx, cy, rx, ry = self.e
        a = self.a0 + (self.a1 - self.a0) * t
        return (cx + rx * math.cos(a), cy + ry * math.sin(a))

    def piece(self, t0, t1):
        _, _, rx, ry = self.e
        x, y = self.at(t1)
        large = 1 if (self.a1 - self.a0) * (t1 - t0) > math.pi else 0
        return f"A{num(rx)} {num(ry)} 0 {large} 1 {num(x)} {num(y)}"


class _Measured:
    """A piece with its arc-length table: lengths[i] is the length up to t = i / SAMPLES."""

    def __init__(self, seg):
        self.seg = seg
        self.lengths = [0.0]
        prev = seg.at(0.0)
        for i in range(1, SAMPLES + 1):
            p = seg.at(i / SAMPLES)
            self.lengths.append(self.lengths[-1] + math.dist(prev, p))
            prev = p
        self.length = self.lengths[-1]

    def t_at(self, s):
        """The parameter at length s along the piece (0 <= s <= length)."""
        if s <= 0:
            return 0.0
        if s >= self.length:
            return 1.0
        lo, hi = 0, SAMPLES
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.lengths[mid] < s:
                lo = mid
            else:
                hi = mid
        span = self.lengths[hi] - self.lengths[lo]
        f = (s - self.lengths[lo]) / span if span > 0 else 0.0
        return (lo + f) / SAMPLES


class _Subpath:
    def __init__(self, segs, closed):
        self.pieces = [m for m in (_Measured(s) for s in segs) if m.length > EPSILON]
        self.closed = closed
        self.starts = []
        total = 0.0
        for p in self.pieces:
            self.starts.append(total)
            total += p.length
        self.length = total

    def draw(self, s0, s1):
        """The subpath from length s0 to s1 (0 <= s0 < s1; past the length it wraps, for a closed
        subpath) as "M... L/Q/C/A..." text."""
        n = len(self.pieces)
        out = []
        lap = 0
        i = 0
        while i < n and self.starts[i] + self.pieces[i].length <= s0:
            i += 1
        i = min(i, n - 1)
        first = True
        while True:
            p = self.pieces[i % n]
            base = self.starts[i % n] + lap * self.length
            a = max(s0, base) - base
            b = min(s1, base + p.length) - base
            if b - a > EPSILON:
                t0, t1 = p.t_at(a), p.t_at(b)
                if first:
                    x, y = p.seg.at(t0)
                    out.append(f"M{num(x)} {num(y)}")
                    first = False
                out.append(p.seg.piece(t0, t1))
            if base + p.length >= s1 - EPSILON:
                break
            i += 1
            if i % n == 0:
                lap += 1
        return " ".join(out)


def _pattern(pattern):
    values = [float(v) for v in pattern]
    if not values or any(v < 0 for v in values) or sum(values) <= 0:
        raise ValueError(f"not a dash pattern: {pattern!r}")
    return values * 2 if len(values) % 2 else values


def _dashes(subpath, pattern):
    """The dashes of one subpath as (start, end) lengths; on a closed subpath a dash that reaches
    the end runs on into the first dash."""
    pattern = _pattern(pattern)
    spans = []
    s, k = 0.0, 0
    while s < subpath.length - EPSILON:
        if k % 2 == 0 and pattern[k % len(pattern)] > EPSILON:
            spans.append([s, min(s + pattern[k % len(pattern)], subpath.length)])
        s += pattern[k % len(pattern)]
        k += 1
    if (subpath.closed and len(spans) > 1 and spans[0][0] == 0.0
            and spans[-1][1] >= subpath.length - EPSILON):
        spans[-1][1] = subpath.length + spans.pop(0)[1]
    return spans


def _dashed(subpaths, pattern):
    parts = []
    for sp in subpaths:
        if sp.length <= EPSILON:
            continue
        parts.extend(sp.draw(a, b) for a, b in _dashes(sp, pattern))
    return " ".join(parts)


_TOKEN = re.compile(r"[MmLlHhVvCcSsQqTtZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
_ARITY = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "Z": 0}


def _parse(d):
    """Path data (M L H V C S Q T Z, absolute or relative) as subpaths."""
    tokens = _TOKEN.findall(d)
    if "".join(tokens).replace(" ", "") != re.sub(r"[\s,]+", "", d):
        raise ValueError(f"path data with commands these dashes do not follow: {d!r}")
    subpaths, segs = [], []
    cur = start = (0.0, 0.0)
    last_ctrl, last_cmd = None, ""
    i = 0

    def finish(closed):
        if segs:
            subpaths.append(_Subpath(list(segs), closed))
        segs.clear()

    cmd = None
    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
        elif cmd is None:
            raise ValueError(f"path data does not start with a command: {d!r}")
        up = cmd.upper()
        rel = cmd.islower()
        n = _ARITY[up]
        args = [float(v) for v in tokens[i:i + n]]
        if len(args) < n or any(t.isalpha() for t in tokens[i:i + n]):
            raise ValueError(f"path data with a short {cmd} command: {d!r}")
        i += n

        def pt(k):
            x, y = args[k], args[k + 1]
            return (cur[0] + x, cur[1] + y) if rel else (x, y)

        ctrl = None
        if up == "M":
            finish(False)
            cur = start = pt(0)
            cmd = "l" if rel else "L"  # further pairs are line-tos
        elif up == "Z":
            if math.dist(cur, start) > EPSILON:
                segs.append(_Line(cur, start))
            finish(True)
            cur = start
        elif up in ("L", "H", "V"):
            if up == "L":
                nxt = pt(0)
            elif up == "H":
                nxt = (cur[0] + args[0] if rel else args[0], cur[1])
            else:
                nxt = (cur[0], cur[1] + args[0] if rel else args[0])
            segs.append(_Line(cur, nxt))
            cur = nxt
        elif up in ("Q", "T"):
            if up == "Q":
                ctrl, nxt = pt(0), pt(2)
            else:
                ctrl = ((2 * cur[0] - last_ctrl[0], 2 * cur[1] - last_ctrl[1])
                        if last_cmd in ("Q", "T") else cur)
                nxt = pt(0)
            segs.append(_Quad(cur, ctrl, nxt))
            cur = nxt
        else:  # C, S
            if up == "C":
                c0, ctrl, nxt = pt(0), pt(2), pt(4)
            else:
                c0 = ((2 * cur[0] - last_ctrl[0], 2 * cur[1] - last_ctrl[1])
                      if last_cmd in ("C", "S") else cur)
                ctrl, nxt = pt(0), pt(2)
            segs.append(_Cubic(cur, c0, ctrl, nxt))
            cur = nxt
        last_ctrl, last_cmd = ctrl, up
        if up == "Z" and i < len(tokens) and not tokens[i].isalpha():
            raise ValueError(f"path data with numbers after Z: {d!r}")
    finish(False)
    return subpaths


def dash_path(d, pattern):
    """The d attribute of the dashes of path data d under the dash pattern (lengths in user
    units, dash first)."""
    return _dashed(_parse(d), pattern)


def dash_ellipse(cx, cy, rx, ry, pattern):
    """The d attribute of the dashes of an ellipse element's outline, which starts at (cx + rx, cy)
    and runs from +x towards +y."""
    quarter = math.pi / 2
    arcs = [_Arc(cx, cy, rx, ry, k * quarter, (k + 1) * quarter) for k in range(4)]
    return _dashed([_Subpath(arcs, True)], pattern)


def main(argv):
    if len(argv) < 3:
        print('usage: dashes.py "<path data>" <dash> <gap> [<dash> <gap> ...]', file=sys.stderr)
        return 2
    print(dash_path(argv[1], argv[2:]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
