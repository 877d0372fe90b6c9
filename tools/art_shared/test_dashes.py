"""Checks of the dashes the art scripts draw as separate strokes: where each dash starts and ends
along the outline, that curve and arc pieces stay on the outline they were cut from, and the path
data and patterns that are refused.

Lengths along curves are measured here by dense sampling of the original outline, independently of
the module's own arc-length tables."""

import math
import re
import unittest

from dashes import dash_ellipse, dash_path

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)"


def subpaths(d):
    """The dashes of a d attribute, each as a list of (command, numbers)."""
    out = []
    for cmd, args in re.findall(r"([MLQCA])([^MLQCA]*)", d):
        values = [float(v) for v in re.findall(NUMBER, args)]
        if cmd == "M":
            out.append([])
        out[-1].append((cmd, values))
    return out


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def bezier(points, t):
    while len(points) > 1:
        points = [lerp(points[i], points[i + 1], t) for i in range(len(points) - 1)]
    return points[0]


def sample_dash(dash, steps=200):
    """Points along one emitted dash made of M, L, Q and C pieces."""
    cur = tuple(dash[0][1])
    points = [cur]
    for cmd, v in dash[1:]:
        ctrl = [cur] + [tuple(v[i:i + 2]) for i in range(0, len(v), 2)]
        points += [bezier(ctrl, k / steps) for k in range(1, steps + 1)]
        cur = ctrl[-1]
    return points


def length(points):
    return sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))


class Outline:
    """An original outline sampled densely: the arc length of any point near it."""

    def __init__(self, points):
        self.points = points
        self.at = [0.0]
        for i in range(1, len(points)):
            self.at.append(self.at[-1] + math.dist(points[i - 1], points[i]))

    def where(self, p):
        """(distance from the outline, arc length of the nearest point on it)."""
        i = min(range(len(self.points)), key=lambda k: math.dist(self.points[k], p))
        best = (math.dist(self.points[i], p), self.at[i])
        for j in (i - 1, i):
            if 0 <= j < len(self.points) - 1:
                a, b = self.points[j], self.points[j + 1]
                ab = (b[0] - a[0], b[1] - a[1])
                t = ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / (ab[0] ** 2 + ab[1] ** 2)
                t = min(1.0, max(0.0, t))
                best = min(best, (math.dist(lerp(a, b, t), p), self.at[j] + t * math.dist(a, b)))
        return best


def bezier_outline(*curves, steps=5000):
    points = []
    for ctrl in curves:
        start = 1 if points else 0
        points += [bezier(list(ctrl), k / steps) for k in range(start, steps + 1)]
    return Outline(points)


class StraightDashes(unittest.TestCase):
    def test_dashes_along_lines(self):
        cases = [
            # (what, path data, pattern, the dashes as text)
            ("a partial last dash", "M0 0 H40", (10, 6), "M0 0 L10 0 M16 0 L26 0 M32 0 L40 0"),
            ("a path ending inside a gap", "M0 0 H36", (10, 6), "M0 0 L10 0 M16 0 L26 0 M32 0 L36 0"),
            ("a path ending where a gap starts", "M0 0 H26", (10, 6), "M0 0 L10 0 M16 0 L26 0"),
            ("an odd pattern is repeated", "M0 0 H30", (4,), "M0 0 L4 0 M8 0 L12 0 M16 0 L20 0 M24 0 L28 0"),
            ("a longer pattern in order", "M0 0 V30", (6, 2, 1, 3),
             "M0 0 L0 6 M0 8 L0 9 M0 12 L0 18 M0 20 L0 21 M0 24 L0 30"),
            ("a dash running round a corner stays one stroke", "M0 0 L8 0 L8 20", (10, 4),
             "M0 0 L8 0 L8 2 M8 6 L8 16"),
            ("relative commands", "m5 5 h10 v10", (6, 4), "M5 5 L11 5 M15 5 L15 11"),
            ("each subpath starts the pattern again", "M0 0 H12 M0 10 H12", (5, 5),
             "M0 0 L5 0 M10 0 L12 0 M0 10 L5 10 M10 10 L12 10"),
            # the square is 40 long
            ("a closed subpath joins a cut last dash to its first", "M0 0 H10 V10 H0 Z", (6, 3),
             "M9 0 L10 0 L10 5 M10 8 L10 10 L6 10 M3 10 L0 10 L0 7 M0 4 L0 0 L6 0"),
            ("a closed subpath joins a whole last dash to its first", "M0 0 H10 V10 H0 Z", (8, 8),
             "M10 6 L10 10 L6 10 M0 8 L0 0 L8 0"),
            ("a closed subpath that ends in a gap joins nothing", "M20 0 H30 V10 H20 Z", (6, 4),
             "M20 0 L26 0 M30 0 L30 6 M30 10 L24 10 M20 10 L20 4"),
        ]
        for what, d, pattern, expected in cases:
            with self.subTest(what):
                self.assertEqual(dash_path(d, pattern), expected)


class CurvedDashes(unittest.TestCase):
    def check_dashes(self, d, outline, pattern, total):
        on, off = pattern
        dashes = subpaths(dash_path(d, pattern))
        expected_start = 0.0
        for dash in dashes:
            points = sample_dash(dash)
            for p in points[::50] + [points[-1]]:
                self.assertLess(outline.where(p)[0], 0.01, f"{p} is off the outline")
            self.assertAlmostEqual(outline.where(points[0])[1], expected_start, delta=0.05)
            self.assertAlmostEqual(length(points), min(on, total - expected_start), delta=0.05)
            expected_start += on + off
        self.assertGreaterEqual(expected_start, total, "a dash is missing at the end")

    def test_quadratic_pieces_with_reflected_control_points(self):
        # T reflects (40, 40) about (54, 52): the second curve's control point is (68, 64), the
        # third one's (84, 12).
        outline = bezier_outline(((24, 58), (40, 40), (54, 52)), ((54, 52), (68, 64), (76, 38)),
                                 ((76, 38), (84, 12), (96, 30)))
        self.check_dashes("M24 58 Q40 40 54 52 T76 38 T96 30", outline, (6, 6), outline.at[-1])

    def test_cubic_pieces_with_reflected_control_points(self):
        outline = bezier_outline(((450, 1750), (430, 1500), (250, 1350), (260, 1075)),
                                 ((260, 1075), (270, 800), (660, 700), (640, 400)),
                                 ((640, 400), (620, 100), (500, 200), (450, 100)))
        self.check_dashes("M450 1750 C 430 1500, 250 1350, 260 1075 S 660 700, 640 400 S 500 200, 450 100",
                          outline, (18, 22), outline.at[-1])


class EllipseDashes(unittest.TestCase):
    def arcs(self, d):
        """Each dash as the list of its points: the start and every arc's end."""
        dashes = []
        for dash in subpaths(d):
            self.assertTrue(all(cmd == "A" for cmd, _ in dash[1:]))
            dashes.append([tuple(dash[0][1])] + [tuple(v[5:7]) for _, v in dash[1:]])
        return dashes

    @staticmethod
    def arc_length(e, p, q, steps=4000):
        """The length of the ellipse e = (cx, cy, rx, ry) from p to q in the direction of growing
        angle (from +x towards +y)."""
        cx, cy, rx, ry = e
        a0 = math.atan2((p[1] - cy) / ry, (p[0] - cx) / rx)
        a1 = math.atan2((q[1] - cy) / ry, (q[0] - cx) / rx)
        a1 += 2 * math.pi * (a1 < a0 - 1e-9)
        pts = [(cx + rx * math.cos(a0 + (a1 - a0) * k / steps), cy + ry * math.sin(a0 + (a1 - a0) * k / steps))
               for k in range(steps + 1)]
        return length(pts)

    def test_dashes_lie_on_the_ellipse_with_the_pattern_lengths(self):
        e = (64, 134, 30, 11)
        dashes = self.arcs(dash_ellipse(*e, (10, 6)))
        perimeter = self.arc_length(e, (94, 134), (94 - 1e-9, 134 - 1e-7))
        for dash in dashes:
            for x, y in dash:
                self.assertAlmostEqual(((x - e[0]) / e[2]) ** 2 + ((y - e[1]) / e[3]) ** 2, 1, delta=1e-3)
        # 135.8 long: eight whole periods, then a dash of 7.8 that runs on into the first one.
        self.assertEqual(len(dashes), 8)
        lengths = [sum(self.arc_length(e, a, b) for a, b in zip(d, d[1:])) for d in dashes]
        for n in lengths[:-1]:
            self.assertAlmostEqual(n, 10, delta=0.01)
        self.assertAlmostEqual(lengths[-1], perimeter - 128 + 10, delta=0.01)
        # The pattern starts at (94, 134) and runs towards +y: the second dash starts 16 along.
        self.assertAlmostEqual(self.arc_length(e, (94, 134), dashes[0][0]), 16, delta=0.01)
        self.assertGreater(dashes[0][0][1], 134)
        self.assertIn((94, 134), dashes[-1])

    def test_a_circle_of_whole_periods_ends_in_a_gap(self):
        r = 64 / (2 * math.pi)
        dashes = self.arcs(dash_ellipse(0, 0, r, r, (10, 6)))
        self.assertEqual(len(dashes), 4)
        self.assertAlmostEqual(dashes[0][0][0], r, delta=1e-3)
        self.assertAlmostEqual(dashes[0][0][1], 0, delta=1e-3)


class Refused(unittest.TestCase):
    def test_what_is_refused(self):
        cases = [
            ("an arc command", "M0 0 A5 5 0 0 1 10 0", (2, 2)),
            ("no command first", "0 0 L5 5", (2, 2)),
            ("a short command", "M0 0 L5", (2, 2)),
            ("an empty pattern", "M0 0 H10", ()),
            ("a negative length", "M0 0 H10", (4, -1)),
            ("a pattern of zeros", "M0 0 H10", (0, 0)),
        ]
        for what, d, pattern in cases:
            with self.subTest(what), self.assertRaises(ValueError):
                dash_path(d, pattern)


if __name__ == "__main__":
    unittest.main()
