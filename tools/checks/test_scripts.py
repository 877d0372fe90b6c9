"""The README's two commands, run in a copy of scripts/ with cmake, ctest and the other tools replaced by
recorders: the run command and the test command's first tree are one build folder with one set of cache
values (so the second command rebuilds nothing), and that tree builds the benchmarks the README runs."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

SCRIPTS = Path(__file__).resolve().parents[2] / "scripts"
RECORDER = """#!/bin/sh
printf '%s' "$(basename "$0")" >> "$CALLS"
for a in "$@"; do printf '\\037%s' "$a" >> "$CALLS"; done
printf '\\n' >> "$CALLS"
"""


def run_commands():
    """The recorded calls of scripts/run.sh and then scripts/test.sh, each as (tool, args)."""
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp) / "checkout"
        shutil.copytree(SCRIPTS, root / "scripts")
        (root / "scripts/install-deps.sh").write_text("#!/bin/sh\n")
        (root / "scripts/window-smoke.sh").write_text(RECORDER)
        for folder in ("src", "tests", "bench", "tools", "fuzz"):
            (root / folder).mkdir()
        tools = Path(tmp) / "bin"
        tools.mkdir()
        for tool in ("cmake", "ctest", "clang-format-14", "python3", "sudo", "apt-get"):
            (tools / tool).write_text(RECORDER)
            (tools / tool).chmod(0o755)
        program = root / "build/src/varnholt"
        program.parent.mkdir(parents=True)
        program.write_text(RECORDER)
        program.chmod(0o755)
        calls = Path(tmp) / "calls"
        env = {**os.environ, "PATH": f"{tools}:{os.environ['PATH']}", "CALLS": str(calls)}
        env.pop("VARNHOLT_BUILD_PREFIX", None)
        recorded = {}
        for script in ("run.sh", "test.sh"):
            calls.write_text("")
            result = subprocess.run(["bash", str(root / "scripts" / script)], env=env, capture_output=True, text=True)
            assert result.returncode == 0, f"{script}: {result.stdout}{result.stderr}"
            recorded[script] = [
                (fields[0], [a.replace(str(root), "<root>") for a in fields[1:]])
                for fields in (line.split("\x1f") for line in calls.read_text().splitlines())
            ]
        return recorded


def configures(calls):
    """(build folder, sorted cache values) of each cmake configure call."""
    found = []
    for tool, args in calls:
        if tool == "cmake" and "-B" in args:
            found.append((args[args.index("-B") + 1], sorted(a for a in args if a.startswith("-D"))))
    return found


class TwoCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.calls = run_commands()

    def test_the_run_command_configures_the_test_commands_first_tree_the_same_way(self):
        run_configures = configures(self.calls["run.sh"])
        test_configures = configures(self.calls["test.sh"])
        self.assertEqual(len(run_configures), 1, run_configures)
        self.assertEqual(run_configures[0], test_configures[0])
        run_builds = [args for tool, args in self.calls["run.sh"] if tool == "cmake" and "--build" in args]
        self.assertEqual([b[b.index("--build") + 1] for b in run_builds], [run_configures[0][0]])

    def test_the_test_commands_first_tree_builds_everything_with_the_benchmarks(self):
        folder, values = configures(self.calls["test.sh"])[0]
        # Set, not left to the default: a cache an earlier configure left would keep its value.
        self.assertIn("-DVARNHOLT_BENCH=ON", values)
        builds = [args for tool, args in self.calls["test.sh"] if tool == "cmake" and "--build" in args]
        first = next(b for b in builds if b[b.index("--build") + 1] == folder)
        self.assertNotIn("--target", first)
        self.assertEqual(folder, "<root>/build")  # the README runs ./build/bench/...

    def test_a_tree_without_the_developer_tools_builds_and_checks_the_program_alone(self):
        calls = self.calls["test.sh"]
        folders = [folder for folder, values in configures(calls) if "-DVARNHOLT_DEV_TOOLS=OFF" in values]
        self.assertEqual(folders, ["<root>/build-nodev"])
        builds = [args for tool, args in calls if tool == "cmake" and "--build" in args and folders[0] in args]
        self.assertEqual([b[b.index("--target") + 1] for b in builds], ["varnholt"])
        runs = [args for tool, args in calls if tool == "ctest" and folders[0] in args]
        self.assertEqual(len(runs), 1)
        self.assertIn("^varnholt_dev_tools_build$", runs[0])

    def test_the_window_smoke_run_uses_the_first_tree_after_its_tests_before_it_is_dropped(self):
        calls = self.calls["test.sh"]
        tools = [tool for tool, args in calls]
        smoke = [args for tool, args in calls if tool == "window-smoke.sh"]
        self.assertEqual(smoke, [["<root>/build"]])
        first_tests = next(i for i, (tool, args) in enumerate(calls) if tool == "ctest" and "<root>/build" in args)
        self.assertLess(first_tests, tools.index("window-smoke.sh"))
        # The test command drops the tree (VARNHOLT_DROP_TREES=1) right after clang-tidy reads it.
        tidy = next(i for i, (tool, args) in enumerate(calls) if tool == "python3" and any("tidy.py" in a for a in args))
        self.assertLess(tools.index("window-smoke.sh"), tidy)

    def test_formatting_is_checked_before_anything_is_built(self):
        tools = [tool for tool, args in self.calls["test.sh"]]
        self.assertIn("clang-format-14", tools)
        self.assertLess(tools.index("clang-format-14"), tools.index("cmake"))


if __name__ == "__main__":
    unittest.main()
