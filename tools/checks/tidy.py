#!/usr/bin/env python3
"""clang-tidy over the sources of chosen src/ folders, in parallel, with the checks of .clang-tidy.

Every translation unit of those folders in the build's compile_commands.json is checked (the model's
generated sources with the model); a finding counts when it lies in one of the folders (headers
included). Findings are printed as clang-tidy prints them; any makes the exit
status 1.

Usage: tidy.py BUILD_DIR [--folders F ...] [--jobs N] [--summary] [--root DIR]
  --summary   count every finding over all of src/ by folder and check, and exit 0
"""

import argparse
import collections
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]  # the checkout; --root sets another
DIAGNOSTIC = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): (.*?)(?: \[([\w.,-]+)\])?$")
ANSI = re.compile(r"\x1b\[[0-9;]*m")


def source_folder(path, build):
    """'platform', 'engine', ... or 'main.cpp' for a path of the sources; the model's generated files
    belong to 'model'; None for anything else."""
    for base in (ROOT / "src", build / "src"):
        try:
            parts = path.relative_to(base).parts
        except ValueError:
            continue
        if base == build / "src" and parts[:1] != ("model",):
            return None
        return parts[0]
    return None


def regex_quote(text):
    return re.sub(r"([.^$|()\[\]*+?{}\\])", r"\\\1", text)


def run_one(tidy, build, unit):
    headers = f"--header-filter=^({regex_quote(str(ROOT))}|{regex_quote(str(build))})/src/"
    result = subprocess.run(
        [tidy, "-p", str(build), "--quiet", headers, unit],
        capture_output=True,
        text=True,
    )
    lines = ANSI.sub("", result.stdout).splitlines()
    findings = []
    for index, line in enumerate(lines):
        match = DIAGNOSTIC.match(line)
        if not match:
            continue
        # The finding with the source lines clang-tidy shows under it, up to the next diagnostic.
        block = [line]
        for follow in lines[index + 1 :]:
            if DIAGNOSTIC.match(follow) and " note: " not in follow:
                break
            block.append(follow)
        findings.append((Path(os.path.normpath(match.group(1))), int(match.group(2)), match.group(6) or "compile-error",
                         "\n".join(block)))
    # A unit clang-tidy could not read at all shows on stderr.
    if result.returncode != 0 and not findings:
        findings.append((Path(unit), 0, "clang-tidy-failed", ANSI.sub("", result.stderr).strip()))
    return findings


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--folders", nargs="*", default=[])
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--summary", action="store_true")
    parser.add_argument("--tidy", default="clang-tidy-14")
    parser.add_argument("--root", type=Path, default=ROOT)
    args = parser.parse_args()
    ROOT = args.root.resolve()
    build = args.build.resolve()
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))

    def wanted(path):
        folder = source_folder(path, build)
        if folder is None:
            return False
        return args.summary or folder in args.folders

    units = sorted({os.path.normpath(c["file"]) for c in commands if wanted(Path(os.path.normpath(c["file"])))})
    if not units:
        print(f"tidy: no sources of {' '.join(args.folders)} in {build}/compile_commands.json", file=sys.stderr)
        return 2
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda unit: run_one(args.tidy, build, unit), units))

    seen, kept = set(), []
    for findings in results:
        for path, line, check, text in findings:
            key = (path, line, check, text.splitlines()[0])
            if key in seen or not wanted(path):
                continue
            seen.add(key)
            kept.append((path, line, check, text))
    kept.sort(key=lambda finding: (str(finding[0]), finding[1]))

    if args.summary:
        by_folder = collections.defaultdict(collections.Counter)
        for path, _, check, _ in kept:
            by_folder[source_folder(path, build)][check] += 1
        for folder in sorted(by_folder):
            checks = by_folder[folder]
            listed = ", ".join(f"{name} {count}" for name, count in checks.most_common())
            print(f"{folder}: {sum(checks.values())} ({listed})")
        return 0

    for _, _, _, text in kept:
        print(text)
    if kept:
        print(f"tidy: {len(kept)} finding(s) in {len(units)} units of {' '.join(args.folders)}", file=sys.stderr)
        return 1
    print(f"tidy: {len(units)} units of {' '.join(args.folders)} clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
