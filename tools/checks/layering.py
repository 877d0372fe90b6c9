#!/usr/bin/env python3
"""The house's layering: each src/<folder> includes only the folders below it, and links what it includes.

The order is a tree, not a line: the simulation and the engine are two branches that meet in the
presentation. A folder may include itself and every folder below it; its CMake file's
target_link_libraries may name only the libraries of folders below it, and every folder it includes
must be reachable through those links. Files directly in src/ (the program) may include anything.

Usage: layering.py [--root DIR]   (DIR holds src/; default: this checkout)
Prints one line per violation, naming the file and the include or the link, and exits 1 if any.
"""

import argparse
import re
import sys
from pathlib import Path

# Each folder's direct lower neighbours; what a folder may use is the closure of these.
BELOW = {
    "platform": [],
    "values": ["platform"],
    "data": ["values"],
    "ecs": ["data"],
    "model": ["ecs"],
    "simulation": ["model"],
    "engine": ["values"],
    "ui": ["engine"],
    "presentation": ["simulation", "ui"],
    "screens": ["presentation"],
    "app": ["screens"],
    "devtools": ["app"],
}
PROGRAM = "(program)"  # files directly in src/, linked in src/CMakeLists.txt

SOURCE_SUFFIXES = {".h", ".hpp", ".hh", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
LINK_CALL = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.S)
LIBRARY = re.compile(r"^varnholt_(\w+)$")


def allowed_below(folder):
    """Every folder strictly below `folder` in the house order."""
    seen, todo = set(), list(BELOW[folder])
    while todo:
        lower = todo.pop()
        if lower not in seen:
            seen.add(lower)
            todo.extend(BELOW[lower])
    return seen


def describe(folders):
    return ", ".join(sorted(folders)) if folders else "nothing"


def folder_of(path, src):
    """The house folder a path under src/ belongs to."""
    parts = path.relative_to(src).parts
    return parts[0] if len(parts) > 1 else PROGRAM


def cmake_links(cmake_file):
    """The varnholt_* libraries named by the file's target_link_libraries calls (the target itself excluded)."""
    text = re.sub(r"#[^\n]*", "", cmake_file.read_text(encoding="utf-8"))
    links = []
    for call in LINK_CALL.finditer(text):
        tokens = call.group(1).split()
        for token in tokens[1:]:
            match = LIBRARY.match(token)
            if match:
                links.append((token, match.group(1)))
    return links


def included_folder(include, quoted, source, src, folders):
    """The src folder an include names, None for includes from outside the project, or "" for one that
    reaches outside src/."""
    if quoted:
        beside = (source.parent / include).resolve()
        if beside.is_file():
            try:
                return folder_of(beside, src.resolve())
            except ValueError:
                return ""
    first = include.split("/", 1)[0]
    if "/" in include and first in folders:
        return first
    return None


def check(root):
    src = root / "src"
    problems = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in BELOW:
            problems.append(f"src/{folder}: not a folder of the house order (add it to BELOW in {Path(__file__).name})")
    known = [f for f in folders if f in BELOW]

    # Links: only downwards, and their closure is what a folder's includes may reach.
    links = {PROGRAM: set()}
    for folder in known:
        links[folder] = set()
    for folder in [PROGRAM, *known]:
        cmake_file = src / "CMakeLists.txt" if folder == PROGRAM else src / folder / "CMakeLists.txt"
        if not cmake_file.is_file():
            continue
        may_link = set(BELOW) if folder == PROGRAM else allowed_below(folder)
        for library, linked in cmake_links(cmake_file):
            if linked == folder:
                continue
            if linked not in BELOW:
                continue  # not a folder's library (e.g. a helper target)
            rel = cmake_file.relative_to(root)
            if linked not in may_link:
                problems.append(f"{rel}: links {library}: {folder} may link only {describe(may_link)}")
            else:
                links[folder].add(linked)

    def reachable(folder):
        seen, todo = set(), list(links.get(folder, ()))
        while todo:
            lower = todo.pop()
            if lower not in seen:
                seen.add(lower)
                todo.extend(links.get(lower, ()))
        return seen

    closures = {folder: reachable(folder) for folder in links}

    # Includes.
    count = 0
    for source in sorted(src.rglob("*")):
        if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
            continue
        folder = folder_of(source, src)
        if folder not in BELOW and folder != PROGRAM:
            continue  # reported above
        may_include = set(BELOW) if folder == PROGRAM else allowed_below(folder)
        rel = source.relative_to(root)
        for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, include = match.group(1) == '"', match.group(2)
            target = included_folder(include, quoted, source, src, folders)
            if target is None or target == folder:
                continue
            count += 1
            spelled = f'#include "{include}"' if quoted else f"#include <{include}>"
            if target == "":
                problems.append(f"{rel}:{number}: {spelled}: reaches outside src/")
            elif target == PROGRAM:
                problems.append(f"{rel}:{number}: {spelled}: the program's files are not included")
            elif target not in BELOW:
                problems.append(f"{rel}:{number}: {spelled}: src/{target} is not a folder of the house order")
            elif target not in may_include:
                problems.append(f"{rel}:{number}: {spelled}: {folder} may include only {describe(may_include)}")
            elif target not in closures[folder]:
                owner = "src/CMakeLists.txt" if folder == PROGRAM else f"src/{folder}/CMakeLists.txt"
                problems.append(
                    f"{rel}:{number}: {spelled}: {owner} does not link varnholt_{target} (directly or through its links)"
                )
    return problems, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2])
    args = parser.parse_args()
    if not (args.root / "src").is_dir():
        print(f"layering: no src/ folder in {args.root}", file=sys.stderr)
        return 2
    problems, count = check(args.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layering: {len(problems)} violation(s)", file=sys.stderr)
        return 1
    print(f"layering: {count} includes across folders, all downwards and linked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
