"""The generator's command line: what it writes, and that an inconsistent list fails the build."""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from test_model import GOLDEN_COMPONENTS, GOLDEN_SYSTEMS

HERE = Path(__file__).resolve().parent
GENERATE = HERE / "generate.py"
LIST = HERE / "model_list.py"


def run(*args):
    return subprocess.run([sys.executable, "-B", str(GENERATE), *args], capture_output=True, text=True)


class GenerateCommandTest(unittest.TestCase):
    def test_writes_exactly_the_announced_files(self):
        announced = run("--list", str(LIST), "--print-outputs")
        self.assertEqual(announced.returncode, 0, announced.stderr)
        with tempfile.TemporaryDirectory() as out:
            result = run("--list", str(LIST), "--out", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            written = sorted(str(p.relative_to(out)) for p in Path(out).rglob("*") if p.is_file())
        self.assertEqual(written, announced.stdout.split())

    def test_emitted_indices_and_feature_orders_are_the_golden_ones(self):
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(run("--list", str(LIST), "--out", out).returncode, 0)
            model = Path(out) / "model"
            for ctx, names in GOLDEN_COMPONENTS.items():
                with self.subTest(context=ctx):
                    text = (model / f"{ctx.lower()}_components_lookup.h").read_text(encoding="utf-8")
                    constants = re.findall(r"static constexpr int (\w+) = (\d+);", text)
                    self.assertEqual(constants[:-1], [(n, str(i)) for i, n in enumerate(names)])
                    self.assertEqual(constants[-1], ("TotalComponents", str(len(names))))
                    systems = (model / f"{ctx.lower()}_event_systems.cpp").read_text(encoding="utf-8")
                    added = re.findall(r"Add<(\w+)>\(contexts\);", systems)
                    self.assertEqual(added, [s[0] for s in GOLDEN_SYSTEMS[ctx]])

    def test_inconsistent_list_fails_with_the_reason(self):
        broken = LIST.read_text(encoding="utf-8").replace('{"name": "New"},', "", 1)
        self.assertNotEqual(broken, LIST.read_text(encoding="utf-8"))
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "model_list.py"
            path.write_text(broken, encoding="utf-8")
            result = run("--list", str(path), "--out", str(Path(tmp) / "out"))
            self.assertEqual(result.returncode, 1)
            self.assertIn("context Game has 76 components", result.stderr)
            self.assertFalse((Path(tmp) / "out").exists())


if __name__ == "__main__":
    unittest.main()
