"""Runs the content check on copies of the packed content that each carry one fault, and expects
it to fail with a line naming that fault. Usage: test_broken_copies.py <content_check> <assets>"""
import json
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def local_rows(root):
    """The localisation document's rows: the children of its first "Item" element."""
    return next(root.iter("Item"))


def edit_local(assets, fn):
    path = assets / "Data" / "local"
    tree = ET.parse(path)
    fn(local_rows(tree.getroot()))
    tree.write(path, encoding="utf-8", xml_declaration=True)


def find_row(rows, key):
    for row in rows:
        if row.get("id", "").lower() == key.lower():
            return row
    raise AssertionError(f"the packed table has no key {key}; pick another one for this case")


def remove_key(key):
    def apply(assets):
        edit_local(assets, lambda rows: rows.remove(find_row(rows, key)))
    return apply


def set_local(key, column, text):
    def apply(assets):
        edit_local(assets, lambda rows: find_row(rows, key).set(column, text))
    return apply


def add_local_row(key):
    def apply(assets):
        def add(rows):
            row = ET.SubElement(rows, "row", {"id": key})
            for column in ("en", "ru", "de", "pt", "pt_br", "es", "es_mx", "fr"):
                row.set(column, "x")
        edit_local(assets, add)
    return apply


def edit_design(fn):
    def apply(assets):
        path = assets / "Data" / "data"
        tree = ET.parse(path)
        fn(tree.getroot())
        tree.write(path, encoding="utf-8", xml_declaration=True)
    return apply


def retarget_tutorial(root):
    step = next(r for r in root.find("tutorial") if r.get("target") == "!cell(0,0)")
    step.set("id", "broken_step")
    step.set("target", "!cell(99,-99)")


def shorten_price_table(root):
    table = root.find("station_cost")
    for row in list(table)[1:]:
        table.remove(row)


def edit_json(name, fn):
    def apply(assets):
        path = assets / name
        doc = json.loads(path.read_text(encoding="utf-8"))
        fn(doc)
        path.write_text(json.dumps(doc, ensure_ascii=False, indent=1), encoding="utf-8")
    return apply


def add_catalogue_entry(doc):
    doc["energy"].append({"id": "Nowhere9", "templates": ["buildings/nowhere"]})


def rename_last_station(doc):
    doc["stations"][-1]["id"] = "omega"


def drop_alpha(doc):
    doc["stations"] = [s for s in doc["stations"] if s["id"] != "alpha"]


def drop_scene(doc):
    del doc["scene"]


def shrink_area(doc):
    doc["scene"]["area"]["size"] = [1, 1]


def remove_file(name):
    def apply(assets):
        (assets / name).unlink()
    return apply


def write_file(name, text):
    def apply(assets):
        (assets / name).write_text(text, encoding="utf-8")
    return apply


def picture_for_first_tutorial_row(root):
    step = next(iter(root.find("tutorial")))
    step.set("id", "broken_step")
    step.set("image", "nowhere")


def retemplate_office(doc):
    entry = next(e for e in doc["oreSales"] if e["id"] == "Office1")
    entry["templates"][0] = "buildings/office9_9"


def rename_backdrop(doc):
    doc["scene"]["background"]["sprite"] = "Sprites/map/nowhere"


def rename_train_template(doc):
    doc["scene"]["train"]["template"] = "train/nowhere"


def drop_store_row(row_id):
    def change(root):
        table = root.find("store")
        table.remove(next(r for r in table if r.get("id") == row_id))
    return change


def set_design(table, row_id, **attributes):
    def change(root):
        row = next(r for r in root.find(table) if r.get("id") == row_id)
        for name, value in attributes.items():
            row.set(name, value)
    return edit_design(change)


# (what the copy gets wrong, the change, a fragment the check must print)
CASES = [
    ("a building's name is missing", remove_key("building.Energy1"), "Data/local: missing key building.Energy1 "),
    ("a building's description lacks Russian", set_local("building.Energy1.description", "ru", ""),
     "Data/local: key building.Energy1.description has no ru text"),
    ("a catalogue entry names no building", edit_json("NewBuildings", add_catalogue_entry),
     "NewBuildings: entry Nowhere9 (energy) names no building"),
    ("a map names an unknown station", edit_json("Maps/level1", rename_last_station),
     "Maps/level1: station 'omega' is not a station name"),
    ("a map lacks its opened station", edit_json("Maps/level1", drop_alpha), "Maps/level1: no opened station"),
    ("a map has no scene part", edit_json("Maps/level2", drop_scene), "Maps/level2: no scene part"),
    ("a map's area leaves cells out", edit_json("Maps/level0", shrink_area),
     "Maps/level0: the scene's area leaves out cell "),
    ("a tutorial step points outside its level's map", edit_design(retarget_tutorial),
     "Data/data: tutorial broken_step targets !cell(99,-99), which is no cell of Maps/level0"),
    ("the station price table is too short", edit_design(shorten_price_table),
     "station_cost rows, the table has 1"),
    ("the two texts offer different placeholders", set_local("building.Energy1.description", "en", "Earns {prod} credits"),
     "Data/local: key building.Energy1.description: en and ru have different {placeholders}"),
    ("a Russian counted word lacks its third form",
     set_local("store.tools_3", "ru", "{value} {value|инструмент|инструмента}"),
     "Data/local: key store.tools_3: the ru text gives 2 forms of a counted word where its language has 3"),
    ("an English text was left in Russian", set_local("building.Energy1", "en", "Шахта"),
     "Data/local: key building.Energy1: the en text has Russian letters"),
    ("an upgrade line names a value the code never fills in",
     set_local("upgrade.Energy.production.line2", "en", "Production {prod}, costs {cost}"),
     "Data/local: key upgrade.Energy.production.line2: {cost} is never filled in"),
    ("a key appears twice in another letter case", add_local_row("BUILDING.ENERGY1"),
     "Data/local: key BUILDING.ENERGY1 appears more than once"),
    ("a text leaves a brace open", set_local("building.Energy1.description", "en", "Earns {prod credits"),
     "Data/local: key building.Energy1.description: the en text has an unmatched brace"),
    ("the engineers' line lost a count", set_local("building.Engineers.info", "ru", "Готовы к работе: {free}."),
     "Data/local: key building.Engineers.info: the ru text lacks {max}"),
    ("a warning names a value the popup never fills in",
     set_local("InfoWarning.office.zzz", "en", "Idle {percent}%, {prod} of {max_prod}, {cost}"),
     "Data/local: key InfoWarning.office.zzz: {cost} is never filled in"),
    ("a warning text is missing", remove_key("InfoWarning.ship.refiller"),
     "Data/local: missing key InfoWarning.ship.refiller (the building info's warnings)"),
    ("an only-gold area has no gold price", set_design("station", "lambda", gold_price="0"),
     "Data/data: station lambda is sold for gold only but has no gold price"),
    ("a translation of the consent text lost a marker",
     set_local("Consent.Text", "ru", "Прочитайте <1>Условия<1> и <2>Политику конфиденциальности."),
     "Data/local: key Consent.Text: the ru text has 1 of the marker <2>; its link needs exactly 2"),
    ("the consent text's links cross",
     set_local("Consent.Text", "en", "Read our <1>Terms of <2>Service<1> and Privacy<2> first."),
     "Data/local: key Consent.Text: the en text has the spans of its two links crossing"),
    ("the consent text marks an empty link", set_local("Consent.Text", "en", "Read <1><1> and <2>this<2>."),
     "Data/local: key Consent.Text: the en text has nothing between its two <1> markers"),
    ("the consent window's caption is missing", remove_key("Consent.Accept"),
     "Data/local: missing key Consent.Accept (named by the game)"),
    ("a goal's area costs more gold than the starting stock leaves", set_design("station", "lambda", gold_price="60"),
     "Data/data: the all-areas goals need 60 gold"),
    ("a research is paid in a currency no level produces", set_design("research", "Ship2", currency="energy"),
     "Data/data: building Ship2 is offered on no level where research can open it"),
    ("the last level locks a tier", set_design("level", "level2", rewards="Ship14"),
     "Data/data: building Ship14 is locked on every level"),
    ("a first-tier rate would show as 0", set_design("building", "Research1", base_production="0.2"),
     "Data/data: building Research1 makes 0.2 a second, which the game shows as 0"),
    ("a research costs more science than the laboratories can make", set_design("research", "Ship14", base_cost="5e13"),
     "Data/data: research Ship14 costs"),
    ("a row a screen sells by id is missing", edit_design(drop_store_row("tools_3")),
     "Data/data: the store has no row tools_3"),
    ("a store row's icon is not drawn", set_design("store", "tools_10", icon="store_nowhere"),
     "Sprites/store/store_nowhere.svg: missing (store item tools_10)"),
    ("a price button's caption is missing", remove_key("purchased"), "Data/local: missing key purchased "),
    # the art, clips and sounds the code names, and the art the content names
    ("a sprite the code names is missing", remove_file("Sprites/ui/popup_panel.svg"),
     "Sprites/ui/popup_panel.svg: missing (named by the game)"),
    ("a member of a numbered sprite family is missing", remove_file("Sprites/buildings/robot_platform_07.svg"),
     "Sprites/buildings/robot_platform_07.svg: missing (named by the game)"),
    ("an inline sprite the code puts into texts is missing", remove_file("Sprites/tool.svg"),
     "Sprites/tool.svg: missing (an inline sprite named by the game)"),
    ("a notification's large icon is missing", remove_file("Sprites/notifications_research.svg"),
     "Sprites/notifications_research.svg: missing (a notification icon named by the game)"),
    ("a clip the code plays is missing", remove_file("Clips/map/weed"), "Clips/map/weed: missing (named by the game)"),
    ("a clip the code plays is malformed", write_file("Clips/fx/ship_dust", "{"), "Clips/fx/ship_dust: does not load"),
    ("a sprite a clip shows is missing", remove_file("Sprites/units/drone_hose.svg"),
     "Sprites/units/drone_hose.svg: missing (clip units/refiller_drone)"),
    ("a sound the code plays is missing", remove_file("Sounds/tab.ogg"), "Sounds/tab.ogg: missing (played by the game)"),
    ("a ground tile of a skin is missing", remove_file("Sprites/skins/skin_2/1011.svg"),
     "Sprites/skins/skin_2/1011.svg: missing (skin skin_2)"),
    ("a skin's store picture is missing", remove_file("Sprites/store/preview_skin_1.svg"),
     "Sprites/store/preview_skin_1.svg: missing (skin skin_1)"),
    ("a store tab's icon is missing", remove_file("Sprites/ui/store_tab_2.svg"),
     "Sprites/ui/store_tab_2.svg: missing (store tab 2)"),
    ("a building's list icon is missing", remove_file("Sprites/building_icons/icon_ship_14_05.svg"),
     "Sprites/building_icons/icon_ship_14_05.svg: missing (building Ship14)"),
    ("a catalogue template is not one the game registers", edit_json("NewBuildings", retemplate_office),
     "NewBuildings: entry Office1 names the template buildings/office9_9, which the game does not register"),
    ("a text names an inline sprite that is not drawn", set_local("building.Energy1", "en", "Drill [nowhere]"),
     "Sprites/nowhere.svg: missing (key building.Energy1)"),
    ("a level's backdrop is not drawn", edit_json("Maps/level1", rename_backdrop),
     "Sprites/map/nowhere.svg: missing (Maps/level1)"),
    ("a level's scene names a template the game does not register", edit_json("Maps/level2", rename_train_template),
     "Maps/level2: the scene names the template train/nowhere, which the game does not register"),
    ("a tutorial row's picture is missing", edit_design(picture_for_first_tutorial_row),
     "Tutorial/nowhere.svg: missing (tutorial broken_step)"),
    ("a picture leaves its dashes to the rasteriser",
     write_file("Sprites/markers/extend.svg", '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">'
                '<path d="M0 4 H8" stroke="#000" stroke-width="2" stroke-dasharray="2 2"/></svg>\n'),
     "Sprites/markers/extend.svg: uses stroke-dasharray"),
]


def main():
    check, packed = sys.argv[1], Path(sys.argv[2])
    failures = []
    for what, change, fragment in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            assets = Path(tmp)
            shutil.copytree(packed / "Data", assets / "Data")
            shutil.copytree(packed / "Maps", assets / "Maps")
            shutil.copy(packed / "NewBuildings", assets / "NewBuildings")
            shutil.copytree(packed / "Sprites", assets / "Sprites")
            shutil.copytree(packed / "Clips", assets / "Clips")
            shutil.copytree(packed / "Sounds", assets / "Sounds")
            change(assets)
            run = subprocess.run([check, "--assets", str(assets)], capture_output=True, text=True)
            if run.returncode != 1 or fragment not in run.stdout:
                failures.append(f"{what}: exit {run.returncode}, expected a line with '{fragment}'\n{run.stdout}")
    for f in failures:
        print(f)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} broken copies caught")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
