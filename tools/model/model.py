"""Reads the declarative entity model, checks it and derives everything the C++ model is made of.

Only the Python standard library is used. `load_model(path)` returns a checked `Model`; any
inconsistency raises `ModelError` with a message that names the component and what is wrong.
"""

from __future__ import annotations

import ast
import copy
import re
from dataclasses import dataclass, field
from pathlib import Path

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
TYPE_NAME = re.compile(r"[A-Za-z][A-Za-z0-9_<>?]*\Z")
MARKER = re.compile(r"(any|self)-(added|removed)(?: priority (-?[0-9]+))?\Z")
SHARED_SECTION = "Shared"
# Names the generated C++ cannot use for a field or a parameter.
CPP_KEYWORDS = set(
    "alignas alignof and asm auto bitand bitor bool break case catch char class compl concept const consteval "
    "constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double "
    "dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable "
    "namespace new noexcept not nullptr operator or private protected public register reinterpret_cast "
    "requires return short signed sizeof static static_assert static_cast struct switch template this "
    "thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t "
    "while xor".split()
)
COMPONENT_KEYS = {"name", "class", "contexts", "fields", "unique", "index", "events"}
TYPE_KEYS = {"cpp", "param", "include", "forward", "entity", "enum"}


class ModelError(Exception):
    """The declarative list is inconsistent; the message says where and why."""


@dataclass
class FieldType:
    name: str
    cpp: str
    param: str  # "value" or "cref"
    include: str | None = None
    forward: str | None = None
    entity: str | None = None  # context whose entity class the type refers to
    enum: str | None = None
    listener: str | None = None  # listener interface held by a listener list

    @property
    def param_cpp(self) -> str:
        return f"const {self.cpp}&" if self.param == "cref" else self.cpp


@dataclass
class Field:
    name: str
    type: FieldType

    @property
    def param_name(self) -> str:
        return "new" + upper_first(self.name)


@dataclass
class Marker:
    target: str  # "any" or "self"
    kind: str  # "added" or "removed"
    priority: int
    position: int  # declaration order on its component

    @property
    def pattern(self) -> str:
        return f"{self.target}-{self.kind}"


@dataclass
class EventSystem:
    context: str
    component: "Component"
    marker: Marker
    name: str
    interface: str
    method: str
    listener_component: "Component | None" = None

    @property
    def passes_fields(self) -> bool:
        return self.marker.kind == "added"


@dataclass
class Component:
    name: str
    class_name: str
    contexts: list[str]
    fields: list[Field]
    unique: bool = False
    index: tuple[str, str] | None = None  # (index name, key field)
    markers: list[Marker] = field(default_factory=list)
    listener_of: EventSystem | None = None

    @property
    def is_flag(self) -> bool:
        return not self.fields

    @property
    def is_listener(self) -> bool:
        return self.listener_of is not None

    @property
    def is_shared(self) -> bool:
        return len(self.contexts) > 1

    @property
    def lower_name(self) -> str:
        return lower_first(self.name)

    @property
    def kind(self) -> str:
        if self.is_listener:
            return "listener"
        base = "flag" if self.is_flag else "data"
        return ("unique " + base) if self.unique else base


@dataclass
class EntityIndex:
    name: str
    context: str
    component: Component
    key: Field


@dataclass
class Context:
    name: str
    expected_components: int
    expected_event_systems: int
    components: list[Component] = field(default_factory=list)  # index order
    event_systems: list[EventSystem] = field(default_factory=list)  # feature order

    def index_of(self, component_name: str) -> int:
        for i, c in enumerate(self.components):
            if c.name == component_name:
                return i
        raise KeyError(f"{self.name} has no component {component_name}")

    @property
    def entity_class(self) -> str:
        return f"{self.name}Entity"

    @property
    def unique_components(self) -> list[Component]:
        return [c for c in self.components if c.unique]

    @property
    def shared_components(self) -> list[Component]:
        return [c for c in self.components if c.is_shared]


@dataclass
class Model:
    contexts: list[Context]  # construction order
    types: dict[str, FieldType]
    enums: dict[str, list[str]]
    indices: list[EntityIndex]  # registration order (by name)
    declared: list[Component]  # components of the list, listener components excluded

    def context(self, name: str) -> Context:
        for c in self.contexts:
            if c.name == name:
                return c
        raise KeyError(name)

    @property
    def event_systems(self) -> list[EventSystem]:
        return [s for c in self.contexts for s in c.event_systems]


def upper_first(s: str) -> str:
    return s[:1].upper() + s[1:]


def lower_first(s: str) -> str:
    return s[:1].lower() + s[1:]


def read_list(path: str | Path) -> dict:
    """The MODEL literal of a list file, without running any code of it."""
    text = Path(path).read_text(encoding="utf-8")
    return parse_list(text, str(path))


def parse_list(text: str, origin: str = "<model list>") -> dict:
    try:
        tree = ast.parse(text, filename=origin)
    except SyntaxError as e:
        raise ModelError(f"{origin}:{e.lineno}: syntax error: {e.msg}") from None
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(isinstance(t, ast.Name) and t.id == "MODEL" for t in node.targets):
            try:
                return ast.literal_eval(node.value)
            except ValueError:
                raise ModelError(f"{origin}:{node.lineno}: MODEL must be a plain literal (no names or calls)") from None
    raise ModelError(f"{origin}: no MODEL = {{...}} assignment")


def load_model(path: str | Path) -> Model:
    return build_model(read_list(path))


def build_model(raw: dict) -> Model:
    """Checks the raw list and derives the full model. `raw` is not changed."""
    raw = copy.deepcopy(raw)
    _require_keys(raw, {"contexts", "markers", "types", "enums", "components"}, "the model")
    enums = _read_enums(raw["enums"])
    contexts = _read_contexts(raw["contexts"])
    context_names = [c.name for c in contexts]
    types = _read_types(raw["types"], enums, context_names)
    declared = _read_components(raw["components"], context_names, types)

    marker_count = sum(len(c.markers) for c in declared)
    if marker_count != raw["markers"]:
        raise ModelError(f"the components carry {marker_count} event markers, expected {raw['markers']}")

    by_context = {c.name: c for c in contexts}
    for comp in declared:
        for ctx in comp.contexts:
            by_context[ctx].components.append(comp)

    _derive_event_systems(contexts, types)
    for ctx in contexts:
        _order_components(ctx)
        ctx.event_systems.sort(key=lambda s: (s.marker.priority, s.component.name, s.marker.position))
        if len(ctx.components) != ctx.expected_components:
            raise ModelError(
                f"context {ctx.name} has {len(ctx.components)} components (listener components included), "
                f"expected {ctx.expected_components}"
            )
        if len(ctx.event_systems) != ctx.expected_event_systems:
            raise ModelError(
                f"context {ctx.name} has {len(ctx.event_systems)} event systems, "
                f"expected {ctx.expected_event_systems}"
            )

    indices = _read_indices(declared)
    return Model(contexts=contexts, types=types, enums=enums, indices=indices, declared=declared)


def _require_keys(d: object, keys: set[str], what: str, optional: set[str] = frozenset()) -> None:
    if not isinstance(d, dict):
        raise ModelError(f"{what} must be a dictionary")
    missing = keys - d.keys()
    if missing:
        raise ModelError(f"{what} lacks {', '.join(sorted(missing))}")
    unknown = d.keys() - keys - optional
    if unknown:
        raise ModelError(f"{what} has unknown keys {', '.join(sorted(unknown))}")


def _check_identifier(name: object, what: str, upper: bool) -> str:
    if not isinstance(name, str) or not IDENTIFIER.match(name):
        raise ModelError(f"{what} {name!r} is not an identifier")
    if upper and not name[0].isupper():
        raise ModelError(f"{what} {name!r} must start with a capital letter")
    if not upper and not name[0].islower():
        raise ModelError(f"{what} {name!r} must start with a lower-case letter")
    return name


def _read_enums(raw: dict) -> dict[str, list[str]]:
    if not isinstance(raw, dict):
        raise ModelError("enums must be a dictionary")
    enums = {}
    for name, values in raw.items():
        _check_identifier(name, "enumeration", upper=True)
        if not isinstance(values, list) or not values:
            raise ModelError(f"enumeration {name} needs a non-empty list of values")
        for v in values:
            _check_identifier(v, f"value of enumeration {name}", upper=True)
        if len(set(values)) != len(values):
            raise ModelError(f"enumeration {name} repeats a value")
        enums[name] = list(values)
    return enums


def _read_contexts(raw: list) -> list[Context]:
    if not isinstance(raw, list) or not raw:
        raise ModelError("contexts must be a non-empty list")
    contexts = []
    for entry in raw:
        _require_keys(entry, {"name", "components", "event_systems"}, "a context entry")
        name = _check_identifier(entry["name"], "context", upper=True)
        if any(c.name == name for c in contexts):
            raise ModelError(f"context {name} is listed twice")
        contexts.append(Context(name, entry["components"], entry["event_systems"]))
    return contexts


def _read_types(raw: dict, enums: dict, context_names: list[str]) -> dict[str, FieldType]:
    if not isinstance(raw, dict):
        raise ModelError("types must be a dictionary")
    types = {}
    for name, spec in raw.items():
        if not TYPE_NAME.match(name):
            raise ModelError(f"type name {name!r} is malformed")
        _require_keys(spec, {"cpp", "param"}, f"type {name}", TYPE_KEYS - {"cpp", "param"})
        if spec["param"] not in ("value", "cref"):
            raise ModelError(f"type {name}: param must be \"value\" or \"cref\", not {spec['param']!r}")
        if "enum" in spec and spec["enum"] not in enums:
            raise ModelError(f"type {name} names the unknown enumeration {spec['enum']}")
        if "entity" in spec and spec["entity"] not in context_names:
            raise ModelError(f"type {name} refers to the entities of the unknown context {spec['entity']}")
        types[name] = FieldType(
            name,
            spec["cpp"],
            spec["param"],
            spec.get("include"),
            spec.get("forward"),
            spec.get("entity"),
            spec.get("enum"),
        )
    return types


def _read_components(raw: dict, context_names: list[str], types: dict[str, FieldType]) -> list[Component]:
    if not isinstance(raw, dict):
        raise ModelError("components must be a dictionary of sections")
    components: list[Component] = []
    names: dict[str, str] = {}
    for section, entries in raw.items():
        if section != SHARED_SECTION and section not in context_names:
            raise ModelError(f"component section {section!r} is neither a context nor {SHARED_SECTION!r}")
        if not isinstance(entries, list):
            raise ModelError(f"component section {section} must be a list")
        for entry in entries:
            comp = _read_component(entry, section, context_names, types)
            if comp.name in names:
                raise ModelError(f"component {comp.name} is listed twice ({names[comp.name]} and {section})")
            names[comp.name] = section
            components.append(comp)
    return components


def _read_component(entry: dict, section: str, context_names: list[str], types: dict) -> Component:
    what = f"component {entry.get('name', '?') if isinstance(entry, dict) else '?'} ({section})"
    _require_keys(entry, {"name"}, what, COMPONENT_KEYS - {"name"})
    name = _check_identifier(entry["name"], "component name", upper=True)
    what = f"component {name}"
    if name.endswith("Component"):
        raise ModelError(f"{what}: give the name without the suffix \"Component\"")

    class_name = name + "Component"
    if "class" in entry:
        if entry["class"] != name:
            raise ModelError(
                f"{what}: \"class\" is only for a class named without the suffix and must equal the name"
            )
        class_name = name

    if section == SHARED_SECTION:
        contexts = entry.get("contexts")
        if not isinstance(contexts, list) or len(contexts) < 2:
            raise ModelError(f"{what}: a shared component lists at least two contexts")
        for ctx in contexts:
            if ctx not in context_names:
                raise ModelError(f"{what}: unknown context {ctx!r}")
        if len(set(contexts)) != len(contexts):
            raise ModelError(f"{what}: a context is listed twice")
    else:
        if "contexts" in entry:
            raise ModelError(f"{what}: only components of the {SHARED_SECTION} section list their contexts")
        contexts = [section]

    fields = []
    for spec in entry.get("fields", []):
        m = re.fullmatch(r"\s*([^:\s]+)\s*:\s*(\S+)\s*", spec) if isinstance(spec, str) else None
        if not m:
            raise ModelError(f"{what}: field {spec!r} is not \"<name>: <type>\"")
        fname = _check_identifier(m.group(1), f"{what}: field", upper=False)
        if fname in CPP_KEYWORDS:
            raise ModelError(f"{what}: field {fname} is a C++ keyword")
        if any(f.name == fname for f in fields):
            raise ModelError(f"{what}: field {fname} is declared twice")
        if m.group(2) not in types:
            raise ModelError(f"{what}: field {fname} has the unknown type {m.group(2)}")
        fields.append(Field(fname, types[m.group(2)]))
    if "fields" in entry and not fields:
        raise ModelError(f"{what}: an empty field list; leave \"fields\" out for a flag")

    unique = entry.get("unique", False)
    if not isinstance(unique, bool):
        raise ModelError(f"{what}: \"unique\" must be True or False")

    index = None
    if "index" in entry:
        spec = entry["index"]
        _require_keys(spec, {"name", "key"}, f"{what}: the index")
        if len(contexts) != 1:
            raise ModelError(f"{what}: an entity index needs a component of one context")
        key = next((f for f in fields if f.name == spec["key"]), None)
        if key is None:
            raise ModelError(f"{what}: index key {spec['key']!r} is not one of its fields")
        index = (_check_identifier(spec["name"], f"{what}: index name", upper=True), key.name)

    markers = []
    events = entry.get("events", [])
    if not isinstance(events, list):
        raise ModelError(f"{what}: \"events\" must be a list of markers")
    for pos, text in enumerate(events):
        m = MARKER.match(text) if isinstance(text, str) else None
        if not m:
            raise ModelError(
                f"{what}: event marker {text!r} is not \"<any|self>-<added|removed>[ priority <n>]\""
            )
        marker = Marker(m.group(1), m.group(2), int(m.group(3) or 0), pos)
        if marker.pattern == "self-removed":
            raise ModelError(f"{what}: there is no self-removed event; use any-removed")
        if marker.pattern == "any-removed" and not fields:
            raise ModelError(f"{what}: a flag has no any-removed event")
        if any(x.pattern == marker.pattern for x in markers):
            raise ModelError(f"{what}: event marker {marker.pattern} is given twice")
        markers.append(marker)

    return Component(name, class_name, contexts, fields, unique, index, markers)


def _derive_event_systems(contexts: list[Context], types: dict) -> None:
    """One event system, listener interface and listener component per marker and context."""
    for ctx in contexts:
        for comp in list(ctx.components):
            prefix = ctx.name if comp.is_shared else ""
            for marker in comp.markers:
                if marker.pattern == "any-added":
                    stem = f"{prefix}Any{comp.name}"
                    method = f"OnAny{comp.name}"
                elif marker.pattern == "any-removed":
                    stem = f"{prefix}Any{comp.name}Removed"
                    method = f"OnAny{comp.name}Removed"
                else:
                    stem = f"{prefix}{comp.name}"
                    method = f"On{comp.name}"
                system = EventSystem(ctx.name, comp, marker, stem + "EventSystem", f"I{stem}Listener", method)
                list_type = FieldType(
                    f"listeners<{system.interface}>",
                    f"std::shared_ptr<std::vector<vh::{system.interface}*>>",
                    "cref",
                    "<memory>",
                    listener=system.interface,
                )
                listener = Component(
                    stem + "Listener",
                    stem + "ListenerComponent",
                    [ctx.name],
                    [Field("value", list_type)],
                    listener_of=system,
                )
                system.listener_component = listener
                ctx.event_systems.append(system)
                ctx.components.append(listener)


def _order_components(ctx: Context) -> None:
    """Index order: class names compared without regard to case, the suffix included."""
    seen: dict[str, Component] = {}
    for comp in ctx.components:
        key = comp.class_name.lower()
        other = seen.get(key)
        if other is not None:
            raise ModelError(
                f"context {ctx.name}: {other.name} and {comp.name} differ only in letter case"
                + (" (a listener component is derived under that name)" if comp.is_listener or other.is_listener else "")
            )
        seen[key] = comp
    ctx.components.sort(key=lambda c: c.class_name.lower())


def _read_indices(declared: list[Component]) -> list[EntityIndex]:
    indices = []
    for comp in declared:
        if comp.index is None:
            continue
        name, key = comp.index
        if any(i.name == name for i in indices):
            raise ModelError(f"entity index {name} is declared twice")
        indices.append(EntityIndex(name, comp.contexts[0], comp, next(f for f in comp.fields if f.name == key)))
    indices.sort(key=lambda i: i.name)
    return indices
