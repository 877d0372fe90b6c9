"""The generator's command line: what it writes, and that an inconsistent list fails the build."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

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
