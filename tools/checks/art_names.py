#!/usr/bin/env python3
"""The game names its art, clips and sounds only through their registries.

src/presentation/art_names.h lists every sprite, clip and inline text sprite the code names, and
src/presentation/sound_names.h every sound; `art::sprite("...")`, `art::textSprite("...")`,
`art::ClipName` and `sounds::Name` refuse, while compiling, a name those lists lack. This check
finds the uses that would go around them: a sprite or tutorial-picture name written as a bare
string, a clip loaded by a bare string, a sound played by one, an inline text sprite made from one.
The content check looks for every registered name in the packed assets, so a name that bypasses
the lists would go unchecked.

Usage: art_names.py [--root DIR]   (DIR holds src/; default: this checkout)
Prints one line per bare name, naming the file and line, and exits 1 if any.
"""

import argparse
import re
import sys
from pathlib import Path

# The folders that name the game's art; the engine and the toolkit below them know no game art.
FOLDERS = ("presentation", "screens", "app", "devtools")
REGISTRIES = {"art_names.h", "sound_names.h"}
SOURCE_SUFFIXES = {".h", ".cpp"}

# (what is wrong, a pattern over a line's code with its comment removed)
RULES = [
    ("a sprite named outside art::sprite", re.compile(r'(?<!art::sprite\()"(Sprites|Tutorial)/')),
    ("a clip loaded by a bare name", re.compile(r'\bClip::load\(\s*"')),
    ("a sound played by a bare name", re.compile(r'\b(play2d|play3d|play2dPitched|isPlaying)\(\s*"')),
    ("an inline sprite made from a bare name", re.compile(r'\bcreateTMPSprite\(\s*"')),
]

STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def code_of(line):
    """The line without its // comment (a // inside a string literal stays)."""
    out, pos = [], 0
    for literal in STRING.finditer(line):
        before = line[pos:literal.start()]
        if "//" in before:
            out.append(before[: before.index("//")])
            return "".join(out)
        out.append(before + literal.group(0))
        pos = literal.end()
    rest = line[pos:]
    return "".join(out) + (rest[: rest.index("//")] if "//" in rest else rest)


def check(root):
    problems = []
    for folder in FOLDERS:
        base = root / "src" / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or path.name in REGISTRIES:
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                code = code_of(line)
                for what, pattern in RULES:
                    if pattern.search(code):
                        problems.append(f"{path.relative_to(root)}:{number}: {what}: {line.strip()}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2])
    args = parser.parse_args()
    problems = check(args.root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
