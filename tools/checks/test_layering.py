"""The layering check on small fixture trees: a sound tree passes, and each kind of fault fails naming the
file and the include (or the CMake link)."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "layering.py"

# Libraries as the house links them today (the interface toolkit inside the engine).
LINKS_TODAY = {
    "platform": [],
    "values": ["platform"],
    "data": ["values", "platform"],
    "ecs": ["values", "platform"],
    "model": ["ecs", "values", "platform"],
    "simulation": ["model", "data", "ecs", "values", "platform"],
    "engine": ["values", "platform"],
    "devtools": ["engine", "simulation"],
}
# After the interface toolkit has its own folder, and with the folders still to come.
LINKS_LATER = {
    **LINKS_TODAY,
    "ui": ["engine"],
    "presentation": ["simulation", "ui"],
    "screens": ["presentation"],
    "app": ["screens"],
    "devtools": ["app"],
}
# One source per folder, each including what its folder uses in the sound tree.
SOURCES_TODAY = {
    "src/platform/log.h": [],
    "src/values/point.h": ["platform/log.h"],
    "src/data/records.h": ["values/point.h", "platform/log.h"],
    "src/ecs/entity.h": ["values/point.h"],
    "src/model/contexts.cpp": ["ecs/entity.h", "model/generated_only.h"],
    "src/simulation/map_logic.cpp": ["model/contexts.h", "data/records.h", "save/store.h"],
    "src/simulation/map_logic.h": [],
    "src/simulation/save/store.h": ["simulation/map_logic.h"],
    "src/engine/clip_controller.cpp": ["engine/ui_canvas.h", "values/point.h"],
    "src/engine/ui_canvas.h": ["engine/scene.h"],
    "src/devtools/bot.cpp": ["simulation/map_logic.h", "engine/scene.h", "data/records.h"],
    "src/main.cpp": ["devtools/bot.h", "engine/scene.h", "simulation/map_logic.h"],
}
SOURCES_LATER = {
    **{k: v for k, v in SOURCES_TODAY.items() if "ui_canvas" not in k},
    "src/engine/clip_controller.cpp": ["engine/clip_hook.h", "values/point.h"],
    "src/ui/ui_canvas.cpp": ["engine/clip_hook.h", "platform/log.h"],
    "src/presentation/map_view.cpp": ["simulation/map_logic.h", "ui/ui_canvas.h", "engine/scene.h"],
    "src/screens/window.cpp": ["presentation/map_view.h", "ui/ui_canvas.h"],
    "src/app/shell.cpp": ["screens/window.h", "simulation/map_logic.h"],
    "src/devtools/bot.cpp": ["app/shell.h", "simulation/map_logic.h"],
}


def write_tree(root, links, sources):
    for folder, libs in links.items():
        lines = [f"add_library(varnholt_{folder} STATIC x.cpp)"]
        if libs:
            lines.append(
                f"target_link_libraries(varnholt_{folder} PUBLIC\n    "
                + " ".join(f"varnholt_{lib}" for lib in libs)
                + " nlohmann_json::nlohmann_json)"
            )
        (root / "src" / folder).mkdir(parents=True, exist_ok=True)
        (root / "src" / folder / "CMakeLists.txt").write_text("\n".join(lines) + "\n")
    (root / "src" / "CMakeLists.txt").write_text(
        "add_executable(varnholt main.cpp)\ntarget_link_libraries(varnholt PRIVATE varnholt_devtools)\n"
    )
    for path, includes in sources.items():
        file = root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        body = "".join(f'#include "{inc}"\n' for inc in includes)
        file.write_text("#include <vector>\n#include <nlohmann/json.hpp>\n" + body)


def run_check(root):
    return subprocess.run([sys.executable, "-B", str(CHECK), "--root", str(root)], capture_output=True, text=True)


class LayeringCheckTest(unittest.TestCase):
    def test_sound_trees_pass(self):
        for name, links, sources in [
            ("today", LINKS_TODAY, SOURCES_TODAY),
            ("with src/ui and the folders above", LINKS_LATER, SOURCES_LATER),
        ]:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                write_tree(Path(tmp), links, sources)
                result = run_check(tmp)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_wrong_include_fails_naming_file_and_include(self):
        # (tree, file, include added to it, expected words of the message)
        cases = [
            ("later", "src/simulation/map_logic.cpp", "engine/scene.h", "simulation may include only"),
            ("later", "src/simulation/goals.cpp", "ui/ui_canvas.h", "simulation may include only"),
            ("later", "src/engine/clip_controller.cpp", "ui/ui_canvas.h", "engine may include only"),
            ("later", "src/engine/text.cpp", "model/contexts.h", "engine may include only"),
            ("later", "src/ui/ui_canvas.cpp", "data/records.h", "ui may include only"),
            ("later", "src/ui/ui_canvas.cpp", "simulation/map_logic.h", "ui may include only"),
            ("later", "src/screens/window.cpp", "app/shell.h", "screens may include only"),
            ("today", "src/values/point.cpp", "data/records.h", "values may include only"),
            ("today", "src/data/records.cpp", "ecs/entity.h", "data may include only"),
            ("today", "src/platform/log.cpp", "values/point.h", "platform may include only"),
            ("today", "src/engine/sorting.cpp", "../simulation/map_logic.h", "engine may include only"),
            ("today", "src/ecs/group.h", "simulation/save/store.h", "ecs may include only"),
            # Downwards, but not linked: the model links no data library.
            ("today", "src/model/feature.h", "data/records.h", "src/model/CMakeLists.txt does not link varnholt_data"),
            ("today", "src/values/utils.cpp", "widgets/panel.h", None),
        ]
        for tree, path, include, words in cases:
            with self.subTest(file=path, include=include), tempfile.TemporaryDirectory() as tmp:
                root = Path(tmp)
                links, sources = (LINKS_LATER, SOURCES_LATER) if tree == "later" else (LINKS_TODAY, SOURCES_TODAY)
                sources = {**sources, path: sources.get(path, []) + [include]}
                if include.startswith("widgets/"):
                    sources["src/widgets/panel.h"] = []
                write_tree(root, links, sources)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                line = next((l for l in result.stdout.splitlines() if l.startswith(path + ":")), None)
                self.assertIsNotNone(line, result.stdout)
                self.assertIn(f'#include "{include}"', line)
                if words:
                    self.assertIn(words, line)

    def test_an_unknown_folder_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            write_tree(root, LINKS_TODAY, {**SOURCES_TODAY, "src/widgets/panel.h": []})
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("src/widgets: not a folder of the house order", result.stdout)

    def test_an_upward_link_fails_naming_the_cmake_file(self):
        cases = [
            ("engine", "simulation"),
            ("engine", "ui"),
            ("simulation", "engine"),
            ("ui", "model"),
            ("values", "data"),
        ]
        for folder, linked in cases:
            with self.subTest(folder=folder, links=linked), tempfile.TemporaryDirectory() as tmp:
                root = Path(tmp)
                write_tree(root, {**LINKS_LATER, folder: LINKS_LATER[folder] + [linked]}, SOURCES_LATER)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(
                    f"src/{folder}/CMakeLists.txt: links varnholt_{linked}: {folder} may link only", result.stdout
                )


if __name__ == "__main__":
    unittest.main()
