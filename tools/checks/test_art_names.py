"""The art-names check on a small fixture tree: registered uses and comments pass, and each kind of
bare name fails naming its file and line."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "art_names.py"

SOUND = """\
// Draws "Sprites/ui/panel" behind the window; Clip::load("fx/x") is how clips come in.
void build(Image& back, SoundPort& s) {
    back.setSprite(art::sprite("Sprites/ui/panel"), 96, 96);
    auto clip = Clip::load(art::ClipName("fx/constructing").view());
    s.play2d(sounds::kTab);  // not play2d("tab")
    text = Utils::createTMPSprite(art::textSprite("money")) + "//";
    atlas = std::string(art::kTutorialPictures) + image;
}
"""

# (the bare use, the kind the check names)
FAULTS = [
    ('    back.setSprite("Sprites/ui/panel", 96, 96);', "a sprite named outside art::sprite"),
    ('    img->setSprite("Tutorial/" + row.image, 280, 280);', "a sprite named outside art::sprite"),
    ('    auto clip = Clip::load("fx/constructing");', "a clip loaded by a bare name"),
    ('    s.play2d("coins_mini_" + std::to_string(n));', "a sound played by a bare name"),
    ('    if (s.isPlaying("refuel_robot")) return;', "a sound played by a bare name"),
    ('    text = Utils::createTMPSprite("money");', "an inline sprite made from a bare name"),
]


def run(root):
    return subprocess.run([sys.executable, "-B", str(CHECK), "--root", str(root)], capture_output=True, text=True)


def write(root, relative, text):
    path = root / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


class ArtNames(unittest.TestCase):
    def test_registered_uses_and_comments_pass(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            write(root, "src/screens/window.cpp", SOUND)
            # The registries themselves, and the engine below the game, write names as they are.
            write(root, "src/presentation/art_names.h", 'inline constexpr std::string_view k[] = {"Sprites/ui/panel"};\n')
            write(root, "src/engine/text.h", 'std::string spritePrefix = "Sprites/";\n')
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_bare_name_is_named_with_its_line(self):
        for line, kind in FAULTS:
            with self.subTest(line=line), tempfile.TemporaryDirectory() as tmp:
                root = Path(tmp)
                write(root, "src/app/shell.cpp", SOUND + line + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/app/shell.cpp:{SOUND.count(chr(10)) + 1}: {kind}", result.stdout)


if __name__ == "__main__":
    unittest.main()
