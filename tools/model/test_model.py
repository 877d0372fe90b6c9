"""Checks of the entity-model list and of the rules that order it.

The golden orders below were taken from the component and event tables of the design, independently
of the sort code, so a fault in either the list or the ordering rules shows as a difference here.
"""

import copy
import unittest
from collections import Counter
from pathlib import Path

from model import ModelError, build_model, parse_list, read_list

LIST = Path(__file__).with_name("model_list.py")

# Component index order per context, as the component tables number them.
GOLDEN_COMPONENTS = {
    "Economic": [
        "AnyCurrentSkinListener", "AnyLastStatsListener", "AnyLastWorldTimeListener",
        "AnyMinersProductionListener", "AnyMoneyListener", "AnyOfficesStatsListener",
        "AnyPlayerInventoryListener", "AnyScienceListener", "AnyScienceStatsListener",
        "AnyStartGameListener", "AnyTrainReadyListener", "CurrentSkin",
        "EconomicAnyTimerStoppedListener", "EconomicTimerListener", "EconomicTimerStoppedListener",
        "EnergyBank", "Energy", "EnergyListener", "EnergyProduction", "EnergyProductionListener",
        "LastStats", "LastWorldTime", "MaxMoney", "MinersProduction", "Money", "OfficesProduction",
        "OfficesStats", "Overflow", "OverflowListener", "PlayerInventory", "Science",
        "ScienceStats", "StartGame", "StoreModifiers", "SyncStats", "Timer", "TimerStopped",
        "TrainReady", "WarehousesProduction", "XEnergyBank", "ZEnergyBank"
    ],
    "Game": [
        "AnyBuildingListener", "AnyBuildingProtoListener", "AnyBuildingRemovedListener",
        "AnyCellListener", "AnyCellNotOpenedListener", "AnyDestroyedObstacleListener",
        "AnyEngineerSentEventListener", "AnyFuelListener", "AnyGoldListener",
        "AnyNeedSyncStatsListener", "AnyObstacleListener", "AnyPlatesListener",
        "AnyRefillEventListener", "AnyRemovedListener", "AnyResearchListener",
        "AnySellEnergyEventListener", "AnyStationListener", "AnyToolsListener",
        "AnyUpgradeListener", "AnyVisualUpgradeListener", "AnyWeedListener", "AnyWeedSpawnListener",
        "AnyWeedToolsListener", "AscensionAvailable", "AscensionAvailableListener", "Blocked",
        "Building", "BuildingLink", "BuildingNeighbour", "BuildingNeighbourListener",
        "BuildingProto", "BuildingType", "Cell", "CellNotOpened", "CollectedBuildingEnergy",
        "CollectedBuildingEnergyListener", "CurrentTime", "DestroyedObstacle", "Engineers",
        "EngineerSentEvent", "Event", "Factory", "FactoryListener", "Fuel", "GameAnyEventListener",
        "GameAnyTimerStoppedListener", "GameObjectLink", "GameTimerListener",
        "GameTimerStoppedListener", "Gold", "LinkedBuildings", "LinkedBuildingsListener",
        "NeedSyncStats", "New", "NextLevelReward", "Obstacle", "OutOfFuel", "OutOfFuelListener",
        "Plates", "PlayerWantRefill", "Position", "Refiller", "RefillEvent", "Removed", "Research",
        "SellEnergyEvent", "Ship", "ShipListener", "Station", "Timer", "TimerStopped", "Tools",
        "Upgrade", "VisualUpgrade", "Weed", "WeedSpawn", "WeedTools"
    ],
    "Input": [
        "AdViewResult", "AnyApplyRewardListener", "ApplyReward", "InputActive", "InputAscension",
        "InputBuild", "InputBuyResearch", "InputBuyUpgrade", "InputCheat",
        "InputCollectBuildingReward", "InputErase", "InputExtendMap", "InputPurchasePrice",
        "InputPurchaseStation", "InputPurchaseStore", "InputPurchaseUpgrade", "InputRefill",
        "InputRemoveObstacle", "InputRemoveWeed", "InputSell", "InputSetSkin", "InputTargetEntity",
        "InputWatchRewardedAd"
    ],
    "Other": [
        "AdditionalSharedSave", "AnyAvailableListener", "AnyCompletedListener",
        "AnyMapLevelListener", "AnyNeedSaveGameListener", "AnySaveGameListener",
        "AnyStorePurchasedEventListener", "Ascension", "AscensionListener", "Available",
        "Completed", "CompletedListener", "CurrentMapLevel", "Event", "GoalBuilding",
        "GoalBuildingType", "GoalCollectCredits", "GoalCollectScience", "Goal",
        "GoalResearchBuilding", "GoalResearch", "GoalState", "GoalStations", "GoalUpgrade",
        "InterstitialDisabled", "MapLevel", "NeedSaveGame", "OtherAnyEventListener",
        "OtherAnyTimerStoppedListener", "OtherTimerListener", "OtherTimerStoppedListener",
        "ResumingGame", "SaveGame", "SingleStationPurchase", "Store", "StoreLevel",
        "StorePurchasedEvent", "Timer", "TimerStopped", "Tutorial", "TutorialListener",
        "TutorialStartedEvent", "TutorialStartedEventListener", "ViewLink"
    ],
}

# Event systems per feature in run order: (system, listener interface, method, listener component).
GOLDEN_SYSTEMS = {
    "Economic": [
        ("AnyCurrentSkinEventSystem", "IAnyCurrentSkinListener", "OnAnyCurrentSkin", "AnyCurrentSkinListener"),
        ("EnergyEventSystem", "IEnergyListener", "OnEnergy", "EnergyListener"),
        ("EnergyProductionEventSystem", "IEnergyProductionListener", "OnEnergyProduction", "EnergyProductionListener"),
        ("AnyLastStatsEventSystem", "IAnyLastStatsListener", "OnAnyLastStats", "AnyLastStatsListener"),
        ("AnyLastWorldTimeEventSystem", "IAnyLastWorldTimeListener", "OnAnyLastWorldTime", "AnyLastWorldTimeListener"),
        ("AnyMinersProductionEventSystem", "IAnyMinersProductionListener", "OnAnyMinersProduction", "AnyMinersProductionListener"),
        ("AnyMoneyEventSystem", "IAnyMoneyListener", "OnAnyMoney", "AnyMoneyListener"),
        ("AnyOfficesStatsEventSystem", "IAnyOfficesStatsListener", "OnAnyOfficesStats", "AnyOfficesStatsListener"),
        ("OverflowEventSystem", "IOverflowListener", "OnOverflow", "OverflowListener"),
        ("AnyPlayerInventoryEventSystem", "IAnyPlayerInventoryListener", "OnAnyPlayerInventory", "AnyPlayerInventoryListener"),
        ("AnyScienceEventSystem", "IAnyScienceListener", "OnAnyScience", "AnyScienceListener"),
        ("AnyScienceStatsEventSystem", "IAnyScienceStatsListener", "OnAnyScienceStats", "AnyScienceStatsListener"),
        ("AnyStartGameEventSystem", "IAnyStartGameListener", "OnAnyStartGame", "AnyStartGameListener"),
        ("EconomicTimerEventSystem", "IEconomicTimerListener", "OnTimer", "EconomicTimerListener"),
        ("EconomicTimerStoppedEventSystem", "IEconomicTimerStoppedListener", "OnTimerStopped", "EconomicTimerStoppedListener"),
        ("EconomicAnyTimerStoppedEventSystem", "IEconomicAnyTimerStoppedListener", "OnAnyTimerStopped", "EconomicAnyTimerStoppedListener"),
        ("AnyTrainReadyEventSystem", "IAnyTrainReadyListener", "OnAnyTrainReady", "AnyTrainReadyListener"),
    ],
    "Game": [
        ("AnyCellEventSystem", "IAnyCellListener", "OnAnyCell", "AnyCellListener"),
        ("AscensionAvailableEventSystem", "IAscensionAvailableListener", "OnAscensionAvailable", "AscensionAvailableListener"),
        ("AnyBuildingEventSystem", "IAnyBuildingListener", "OnAnyBuilding", "AnyBuildingListener"),
        ("AnyBuildingRemovedEventSystem", "IAnyBuildingRemovedListener", "OnAnyBuildingRemoved", "AnyBuildingRemovedListener"),
        ("BuildingNeighbourEventSystem", "IBuildingNeighbourListener", "OnBuildingNeighbour", "BuildingNeighbourListener"),
        ("AnyBuildingProtoEventSystem", "IAnyBuildingProtoListener", "OnAnyBuildingProto", "AnyBuildingProtoListener"),
        ("AnyCellNotOpenedEventSystem", "IAnyCellNotOpenedListener", "OnAnyCellNotOpened", "AnyCellNotOpenedListener"),
        ("CollectedBuildingEnergyEventSystem", "ICollectedBuildingEnergyListener", "OnCollectedBuildingEnergy", "CollectedBuildingEnergyListener"),
        ("AnyDestroyedObstacleEventSystem", "IAnyDestroyedObstacleListener", "OnAnyDestroyedObstacle", "AnyDestroyedObstacleListener"),
        ("GameAnyEventEventSystem", "IGameAnyEventListener", "OnAnyEvent", "GameAnyEventListener"),
        ("FactoryEventSystem", "IFactoryListener", "OnFactory", "FactoryListener"),
        ("AnyFuelEventSystem", "IAnyFuelListener", "OnAnyFuel", "AnyFuelListener"),
        ("AnyGoldEventSystem", "IAnyGoldListener", "OnAnyGold", "AnyGoldListener"),
        ("LinkedBuildingsEventSystem", "ILinkedBuildingsListener", "OnLinkedBuildings", "LinkedBuildingsListener"),
        ("AnyNeedSyncStatsEventSystem", "IAnyNeedSyncStatsListener", "OnAnyNeedSyncStats", "AnyNeedSyncStatsListener"),
        ("AnyObstacleEventSystem", "IAnyObstacleListener", "OnAnyObstacle", "AnyObstacleListener"),
        ("OutOfFuelEventSystem", "IOutOfFuelListener", "OnOutOfFuel", "OutOfFuelListener"),
        ("AnyPlatesEventSystem", "IAnyPlatesListener", "OnAnyPlates", "AnyPlatesListener"),
        ("AnyRefillEventEventSystem", "IAnyRefillEventListener", "OnAnyRefillEvent", "AnyRefillEventListener"),
        ("AnyRemovedEventSystem", "IAnyRemovedListener", "OnAnyRemoved", "AnyRemovedListener"),
        ("AnyResearchEventSystem", "IAnyResearchListener", "OnAnyResearch", "AnyResearchListener"),
        ("AnySellEnergyEventEventSystem", "IAnySellEnergyEventListener", "OnAnySellEnergyEvent", "AnySellEnergyEventListener"),
        ("ShipEventSystem", "IShipListener", "OnShip", "ShipListener"),
        ("AnyStationEventSystem", "IAnyStationListener", "OnAnyStation", "AnyStationListener"),
        ("GameTimerEventSystem", "IGameTimerListener", "OnTimer", "GameTimerListener"),
        ("GameTimerStoppedEventSystem", "IGameTimerStoppedListener", "OnTimerStopped", "GameTimerStoppedListener"),
        ("GameAnyTimerStoppedEventSystem", "IGameAnyTimerStoppedListener", "OnAnyTimerStopped", "GameAnyTimerStoppedListener"),
        ("AnyToolsEventSystem", "IAnyToolsListener", "OnAnyTools", "AnyToolsListener"),
        ("AnyUpgradeEventSystem", "IAnyUpgradeListener", "OnAnyUpgrade", "AnyUpgradeListener"),
        ("AnyVisualUpgradeEventSystem", "IAnyVisualUpgradeListener", "OnAnyVisualUpgrade", "AnyVisualUpgradeListener"),
        ("AnyWeedEventSystem", "IAnyWeedListener", "OnAnyWeed", "AnyWeedListener"),
        ("AnyWeedSpawnEventSystem", "IAnyWeedSpawnListener", "OnAnyWeedSpawn", "AnyWeedSpawnListener"),
        ("AnyWeedToolsEventSystem", "IAnyWeedToolsListener", "OnAnyWeedTools", "AnyWeedToolsListener"),
        ("AnyEngineerSentEventEventSystem", "IAnyEngineerSentEventListener", "OnAnyEngineerSentEvent", "AnyEngineerSentEventListener"),
    ],
    "Input": [
        ("AnyApplyRewardEventSystem", "IAnyApplyRewardListener", "OnAnyApplyReward", "AnyApplyRewardListener"),
    ],
    "Other": [
        ("AnyAvailableEventSystem", "IAnyAvailableListener", "OnAnyAvailable", "AnyAvailableListener"),
        ("AnyCompletedEventSystem", "IAnyCompletedListener", "OnAnyCompleted", "AnyCompletedListener"),
        ("CompletedEventSystem", "ICompletedListener", "OnCompleted", "CompletedListener"),
        ("OtherAnyEventEventSystem", "IOtherAnyEventListener", "OnAnyEvent", "OtherAnyEventListener"),
        ("AnyMapLevelEventSystem", "IAnyMapLevelListener", "OnAnyMapLevel", "AnyMapLevelListener"),
        ("AnyNeedSaveGameEventSystem", "IAnyNeedSaveGameListener", "OnAnyNeedSaveGame", "AnyNeedSaveGameListener"),
        ("AnySaveGameEventSystem", "IAnySaveGameListener", "OnAnySaveGame", "AnySaveGameListener"),
        ("AnyStorePurchasedEventEventSystem", "IAnyStorePurchasedEventListener", "OnAnyStorePurchasedEvent", "AnyStorePurchasedEventListener"),
        ("OtherTimerEventSystem", "IOtherTimerListener", "OnTimer", "OtherTimerListener"),
        ("OtherTimerStoppedEventSystem", "IOtherTimerStoppedListener", "OnTimerStopped", "OtherTimerStoppedListener"),
        ("OtherAnyTimerStoppedEventSystem", "IOtherAnyTimerStoppedListener", "OnAnyTimerStopped", "OtherAnyTimerStoppedListener"),
        ("TutorialEventSystem", "ITutorialListener", "OnTutorial", "TutorialListener"),
        ("TutorialStartedEventEventSystem", "ITutorialStartedEventListener", "OnTutorialStartedEvent", "TutorialStartedEventListener"),
        ("AscensionEventSystem", "IAscensionListener", "OnAscension", "AscensionListener"),
    ],
}

# (listener, data, flag, unique data, unique flag) per context.
GOLDEN_KINDS = {
    "Economic": (17, 5, 1, 14, 4),
    "Events": (0, 0, 0, 0, 0),
    "Game": (34, 26, 8, 7, 2),
    "Input": (1, 19, 3, 0, 0),
    "Other": (14, 18, 4, 4, 4),
}


def components_of(raw, name):
    for section in raw["components"].values():
        for entry in section:
            if entry["name"] == name:
                return entry
    raise KeyError(name)


class ModelListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.raw = read_list(LIST)
        cls.model = build_model(cls.raw)

    def test_component_order_per_context(self):
        for ctx in self.model.contexts:
            with self.subTest(context=ctx.name):
                self.assertEqual([c.name for c in ctx.components], GOLDEN_COMPONENTS.get(ctx.name, []))

    def test_spot_indices(self):
        cases = [
            ("Economic", "EnergyBank", 15),
            ("Economic", "Energy", 16),
            ("Economic", "EnergyListener", 17),
            ("Economic", "EnergyProduction", 18),
            ("Economic", "Timer", 35),
            ("Economic", "ZEnergyBank", 40),
            ("Game", "AnyBuildingListener", 0),
            ("Game", "Engineers", 38),
            ("Game", "EngineerSentEvent", 39),
            ("Game", "Refiller", 61),
            ("Game", "RefillEvent", 62),
            ("Game", "Timer", 69),
            ("Game", "WeedTools", 76),
            ("Input", "InputCollectBuildingReward", 9),
        ]
        for ctx, name, index in cases:
            with self.subTest(component=name, context=ctx):
                self.assertEqual(self.model.context(ctx).index_of(name), index)

    def test_goal_components_sort_before_goal(self):
        other = self.model.context("Other")
        goal = other.index_of("Goal")
        for name in ("GoalBuilding", "GoalBuildingType", "GoalCollectCredits", "GoalCollectScience"):
            self.assertLess(other.index_of(name), goal, name)

    def test_event_system_order_per_feature(self):
        for ctx in self.model.contexts:
            with self.subTest(context=ctx.name):
                got = [(s.name, s.interface, s.method, s.listener_component.name) for s in ctx.event_systems]
                self.assertEqual(got, GOLDEN_SYSTEMS.get(ctx.name, []))

    def test_kind_counts(self):
        for ctx in self.model.contexts:
            kinds = Counter(c.kind for c in ctx.components)
            got = tuple(kinds[k] for k in ("listener", "data", "flag", "unique data", "unique flag"))
            self.assertEqual(got, GOLDEN_KINDS[ctx.name], ctx.name)

    def test_shared_components_are_one_class_in_several_contexts(self):
        expected = {"Event": ["Game", "Other"], "Timer": ["Game", "Economic", "Other"],
                    "TimerStopped": ["Game", "Economic", "Other"]}
        shared = {c.name: c.contexts for c in self.model.declared if c.is_shared}
        self.assertEqual(shared, expected)
        for ctx_name in expected["Timer"]:
            timer = self.model.context(ctx_name).components[self.model.context(ctx_name).index_of("Timer")]
            self.assertIs(timer, components_of_model(self.model, "Timer"))

    def test_classes_without_suffix(self):
        plain = sorted(c.name for c in self.model.declared if c.class_name == c.name)
        self.assertEqual(plain, ["InputCollectBuildingReward", "StorePurchasedEvent"])

    def test_entity_indices_in_registration_order(self):
        got = [(i.name, i.context, i.component.name, i.key.name) for i in self.model.indices]
        self.assertEqual(got, [
            ("BuildingType", "Game", "BuildingType", "type"),
            ("Goal", "Other", "Goal", "id"),
            ("Position", "Game", "Position", "value"),
            ("Research", "Game", "Research", "data"),
            ("Station", "Game", "Station", "station"),
            ("Store", "Other", "Store", "data"),
        ])

    def test_listener_method_parameters(self):
        # The callbacks take the watched fields in declaration order; flags and removals take none.
        cases = {
            "AnyBuildingRemovedEventSystem": [],
            "GameAnyEventEventSystem": [],
            "BuildingNeighbourEventSystem": ["count", "left", "right", "top", "bottom"],
            "AnyLastStatsEventSystem": ["science", "credits", "seconds", "away", "usedIncomeAdx", "usedIncomeX"],
            "TutorialEventSystem": ["completed", "active"],
            "AnyStorePurchasedEventEventSystem": ["inputEntity"],
        }
        systems = {s.name: s for s in self.model.event_systems}
        for name, params in cases.items():
            with self.subTest(system=name):
                s = systems[name]
                self.assertEqual([f.name for f in s.component.fields] if s.passes_fields else [], params)

    def test_enumerations(self):
        self.assertEqual(self.model.enums, {
            "BuyType": ["Gold", "Ad", "Credits", "Restore"],
            "RemoveObstacleType": ["Worker", "Ad", "Paid", "RemoveAll"],
            "CheatType": ["AddResources", "AddResourcesx2", "ResetResources", "ResetMax", "Add100Gold"],
        })


def components_of_model(model, name):
    return next(c for c in model.declared if c.name == name)


def mutate(raw, fn):
    raw = copy.deepcopy(raw)
    fn(raw)
    return raw


def drop(section, name):
    def fn(raw):
        raw["components"][section] = [e for e in raw["components"][section] if e["name"] != name]
    return fn


def edit(component, **changes):
    def fn(raw):
        entry = components_of(raw, component)
        for key, value in changes.items():
            if value is None:
                entry.pop(key, None)
            else:
                entry[key] = value
    return fn


def add(section, entry):
    def fn(raw):
        raw["components"][section].append(entry)
    return fn


class ModelCheckTest(unittest.TestCase):
    """Each inconsistency fails with a message naming the component and the fault."""

    @classmethod
    def setUpClass(cls):
        cls.raw = read_list(LIST)

    CASES = [
        ("a missing component", drop("Game", "New"), "context Game has 76 components"),
        ("a component under the wrong context",
         lambda raw: (drop("Input", "InputSell")(raw), add("Game", {"name": "InputSell"})(raw)),
         "context Game has 78 components"),
        ("a lost event marker", edit("Money", events=None), "carry 58 event markers"),
        ("an unknown field type", edit("Fuel", fields=["secondsLeft: single", "working: bool"]),
         "component Fuel: field secondsLeft has the unknown type single"),
        ("a malformed field", edit("Fuel", fields=["secondsLeft float"]), "is not \"<name>: <type>\""),
        ("a field given twice", edit("Obstacle", fields=["hp: int", "hp: int"]), "field hp is declared twice"),
        ("a keyword as field name", edit("Weed", fields=["default: int"]), "field default is a C++ keyword"),
        ("a capitalised field", edit("Weed", fields=["Level: int"]), "must start with a lower-case letter"),
        ("a name given twice", add("Other", {"name": "Gold", "fields": ["value: int"]}),
         "component Gold is listed twice (Game and Other)"),
        ("names differing in case", add("Game", {"name": "BuildingLInk"}),
         "BuildingLink and BuildingLInk differ only in letter case"),
        ("a component clashing with a listener", add("Economic", {"name": "AnyMoneyListener"}),
         "a listener component is derived under that name"),
        ("a malformed marker", edit("Gold", events=["any-add"]), "event marker 'any-add' is not"),
        ("a self-removed marker", edit("Gold", events=["self-removed"]), "there is no self-removed event"),
        ("a removal event on a flag", edit("Removed", events=["any-removed"]), "a flag has no any-removed"),
        ("a marker given twice", edit("Gold", events=["any-added", "any-added priority 2"]),
         "event marker any-added is given twice"),
        ("an index on a missing field", edit("Goal", index={"name": "Goal", "key": "name"}),
         "index key 'name' is not one of its fields"),
        ("an index name given twice", edit("Store", index={"name": "Goal", "key": "data"}),
         "entity index Goal is declared twice"),
        ("a wrong class name", edit("InputErase", **{"class": "Erase"}), "must equal the name"),
        ("the suffix in the name", edit("Blocked", name="BlockedComponent"), "without the suffix"),
        ("a shared component of one context", edit("Event", contexts=["Game"]), "at least two contexts"),
        ("contexts outside the shared section", edit("Gold", contexts=["Game", "Other"]),
         "only components of the Shared section"),
        ("a misspelt key", edit("Gold", uniqe=True), "has unknown keys uniqe"),
        ("an unknown section", lambda raw: raw["components"].update(Misc=[]), "neither a context nor"),
        ("a type naming an unknown enum", lambda raw: raw["types"]["BuyType"].update(enum="PayType"),
         "unknown enumeration PayType"),
        ("a type without a C++ type", lambda raw: raw["types"]["int"].pop("cpp"), "type int lacks cpp"),
        ("a repeated enum value", lambda raw: raw["enums"]["BuyType"].append("Gold"), "repeats a value"),
        ("a wrong system total", lambda raw: raw["contexts"][4].update(event_systems=15),
         "context Other has 14 event systems, expected 15"),
    ]

    def test_inconsistencies_fail_with_a_clear_message(self):
        for what, fn, message in self.CASES:
            with self.subTest(what):
                with self.assertRaises(ModelError) as caught:
                    build_model(mutate(self.raw, fn))
                self.assertIn(message, str(caught.exception))

    def test_reordering_the_list_changes_nothing(self):
        def reverse(raw):
            for section in raw["components"].values():
                section.reverse()
        a, b = build_model(self.raw), build_model(mutate(self.raw, reverse))
        for ca, cb in zip(a.contexts, b.contexts):
            self.assertEqual([c.name for c in ca.components], [c.name for c in cb.components])
            self.assertEqual([s.name for s in ca.event_systems], [s.name for s in cb.event_systems])

    def test_list_file_is_data_only(self):
        cases = [
            ("MODEL = dict(a=1)\n", "must be a plain literal"),
            ("DATA = {}\n", "no MODEL"),
            ("MODEL = {\n", "syntax error"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(ModelError) as caught:
                    parse_list(text)
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
