"""The clang-tidy step on a tiny tree under the project's .clang-tidy: a finding in a checked folder (or its
header) fails naming the file and the check; kept names, pixel conversions and unchecked folders pass."""

import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
TIDY = HERE / "tidy.py"
CONFIG = HERE.parents[1] / ".clang-tidy"

# (what, file, its text, the check expected to fail it or None for a clean run)
CASES = [
    ("a membership test by count", "src/platform/store.cpp",
     "#include <map>\nbool has(const std::map<int, int>& m) { return m.count(1) != 0; }\n",
     "readability-container-contains"),
    ("a reserved name of our own", "src/platform/store.cpp", "int _Total = 0;\n", "bugprone-reserved-identifier"),
    ("the catalogue's kept name", "src/data/catalogue.cpp",
     "struct Catalogue {\n    const int* _FindById(int id) const;\n};\n", None),
    ("a double clock into a float", "src/values/clock.cpp",
     "float seconds(double clock) {\n    float s = 0;\n    s += clock;\n    return s;\n}\n",
     "bugprone-narrowing-conversions"),
    ("whole pixels into float coordinates", "src/values/pixels.cpp",
     "float half(int pixels) {\n    float x = 0;\n    x += pixels;\n    return x / 2;\n}\n", None),
    ("a finding in a header of a checked folder", "src/platform/user.cpp",
     '#include "platform/counted.h"\nint use() { return counted(); }\n', "readability-container-contains"),
    ("a finding in a header of a folder not checked yet", "src/platform/user.cpp",
     '#include "engine/counted.h"\nint use() { return counted(); }\n', None),
]
# The same header in a checked folder and in one not checked yet.
HEADER = (
    "#pragma once\n#include <set>\n"
    "inline int counted() {\n    std::set<int> s;\n    return s.count(2) > 0 ? 1 : 0;\n}\n"
)


@unittest.skipUnless(shutil.which("clang-tidy-14"), "clang-tidy-14 is installed by scripts/install-deps.sh")
class TidyStepTest(unittest.TestCase):
    def test_findings_fail_only_in_checked_folders(self):
        for what, path, text, check in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                root = Path(tmp)
                shutil.copy(CONFIG, root / ".clang-tidy")
                for folder in ("platform", "engine"):
                    (root / "src" / folder).mkdir(parents=True)
                    (root / "src" / folder / "counted.h").write_text(HEADER)
                source = root / path
                source.parent.mkdir(parents=True, exist_ok=True)
                source.write_text(text)
                build = root / "build"
                build.mkdir()
                command = f"c++ -std=c++20 -I{root / 'src'} -c {source} -o {build / 'x.o'}"
                (build / "compile_commands.json").write_text(
                    json.dumps([{"directory": str(build), "command": command, "file": str(source)}])
                )
                folders = ["platform", "values", "data"]
                result = subprocess.run(
                    [sys.executable, "-B", str(TIDY), str(build), "--root", str(root), "--jobs", "1", "--folders",
                     *folders],
                    capture_output=True,
                    text=True,
                )
                output = result.stdout + result.stderr
                if check is None:
                    self.assertEqual(result.returncode, 0, output)
                else:
                    self.assertEqual(result.returncode, 1, output)
                    self.assertIn(f"[{check}", output)
                    named = "src/platform/counted.h" if "header" in what else path
                    self.assertIn(named, output)


if __name__ == "__main__":
    unittest.main()
