#!/usr/bin/env python3
"""Writes the C++ entity model from the declarative list.

    generate.py --list model_list.py --out DIR          writes DIR/model/*.h, *.cpp
    generate.py --list model_list.py --print-outputs    prints the file names it writes, one a line

An inconsistent list prints the reason and exits with status 1, which fails the build.
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from model import Component, Context, Model, ModelError, load_model  # noqa: E402

HEADER = "// Generated from tools/model/model_list.py by tools/model/generate.py. Do not edit.\n"


def snake(name: str) -> str:
    out = ""
    for i, ch in enumerate(name):
        if ch.isupper() and i > 0:
            out += "_"
        out += ch.lower()
    return out


def lookup(ctx: Context) -> str:
    return f"{ctx.name}ComponentsLookup"


def matcher(ctx: Context) -> str:
    return f"{ctx.name}Matcher"


def context_class(ctx: Context) -> str:
    return f"{ctx.name}Context"


def params(comp: Component) -> str:
    return ", ".join(f"{f.type.param_cpp} {f.param_name}" for f in comp.fields)


def args(comp: Component) -> str:
    return ", ".join(f.param_name for f in comp.fields)


def shared_interface(comp: Component) -> str:
    return f"I{comp.name}Entity"


class Writer:
    def __init__(self, model: Model):
        self.m = model
        self.files: dict[str, str] = {}

    def put(self, name: str, text: str) -> None:
        self.files["model/" + name] = HEADER + text

    def run(self) -> dict[str, str]:
        self.types()
        self.listeners()
        self.components()
        self.interfaces()
        for ctx in self.m.contexts:
            self.lookup(ctx)
            self.matcher(ctx)
            self.entity(ctx)
            self.context(ctx)
            if ctx.event_systems:
                self.event_systems(ctx)
        self.contexts()
        self.umbrella()
        return self.files

    # Field types, enumerations, forward declarations and the entity reference aliases.
    def types(self) -> None:
        includes = {"<cstdint>", "<memory>", "<string>", "<vector>", '"ecs/entity_ref.h"'}
        forwards = set()
        for t in self.m.types.values():
            if t.include:
                includes.add(t.include if t.include.startswith("<") else f'"{t.include}"')
            if t.forward:
                forwards.add(t.forward)
        out = "#pragma once\n"
        out += "".join(f"#include {i}\n" for i in sorted(includes, key=lambda s: (s[0] != "<", s)))
        out += "\nnamespace vh {\n\n"
        out += "// Records owned elsewhere (design data, saves, scene objects); the model only refers to them.\n"
        out += "".join(f"class {f};\n" for f in sorted(forwards))
        out += "\n"
        for name, values in self.m.enums.items():
            out += f"enum class {name} {{\n" + "".join(f"    {v} = {i},\n" for i, v in enumerate(values)) + "};\n"
            out += f"// The value's name as declared (\"\" outside the enumeration).\n"
            out += f"const char* ToString({name} value);\n\n"
        for ctx in self.m.contexts:
            out += f"class {ctx.entity_class};\n"
        out += "\n"
        for ctx in self.m.contexts:
            out += f"using {ctx.entity_class}Ref = ecs::EntityRef<{ctx.entity_class}>;\n"
        out += "\n}  // namespace vh\n"
        self.put("model_types.h", out)

        cpp = '#include "model/model_types.h"\n\nnamespace vh {\n'
        for name, values in self.m.enums.items():
            cpp += f"\nconst char* ToString({name} value) {{\n    switch (value) {{\n"
            cpp += "".join(f'        case {name}::{v}: return "{v}";\n' for v in values)
            cpp += '    }\n    return "";\n}\n'
        cpp += "\n}  // namespace vh\n"
        self.put("model_types.cpp", cpp)

    def listeners(self) -> None:
        out = '#pragma once\n#include "model/model_types.h"\n\nnamespace vh {\n\n'
        out += "// One interface per event system; the lists of listener components do not own them.\n"
        for ctx in self.m.contexts:
            for s in ctx.event_systems:
                fields = s.component.fields if s.passes_fields else []
                ps = "".join(f", {f.type.param_cpp} {f.name}" for f in fields)
                out += f"class {s.interface} {{\npublic:\n    virtual ~{s.interface}() = default;\n"
                out += f"    virtual void {s.method}({ctx.entity_class}& entity{ps}) = 0;\n}};\n\n"
        out += "}  // namespace vh\n"
        self.put("listeners.h", out)

    def components(self) -> None:
        out = '#pragma once\n#include "ecs/component.h"\n#include "model/listeners.h"\n#include "model/model_types.h"\n'
        out += "\nnamespace vh {\n\n"
        every = list(self.m.declared) + [c for ctx in self.m.contexts for c in ctx.components if c.is_listener]
        for comp in sorted(every, key=lambda c: c.class_name.lower()):
            out += f"struct {comp.class_name} final : ecs::IComponent {{\n"
            out += "".join(f"    {f.type.cpp} {f.name}{{}};\n" for f in comp.fields)
            out += "};\n\n"
        out += "}  // namespace vh\n"
        self.put("components.h", out)

    # Accessors of the components several contexts share, implemented by each of their entity classes.
    def interfaces(self) -> None:
        out = '#pragma once\n#include "model/components.h"\n\nnamespace vh {\n\n'
        for comp in (c for c in self.m.declared if c.is_shared):
            i = shared_interface(comp)
            out += f"class {i} {{\npublic:\n    virtual ~{i}() = default;\n"
            if comp.is_flag:
                out += f"    virtual bool is{comp.name}() const = 0;\n"
                out += f"    virtual void is{comp.name}(bool value) = 0;\n"
            else:
                out += f"    virtual const {comp.class_name}& {comp.lower_name}() const = 0;\n"
                out += f"    virtual bool has{comp.name}() const = 0;\n"
                out += f"    virtual void Add{comp.name}({params(comp)}) = 0;\n"
                out += f"    virtual void Replace{comp.name}({params(comp)}) = 0;\n"
                out += f"    virtual void Remove{comp.name}() = 0;\n"
            out += "};\n\n"
        out += "}  // namespace vh\n"
        self.put("entity_interfaces.h", out)

    def lookup(self, ctx: Context) -> None:
        cls = lookup(ctx)
        base = snake(ctx.name)
        out = "#pragma once\n#include <string>\n#include <typeinfo>\n#include <vector>\n\nnamespace vh {\n\n"
        out += f"// Component indices of the {ctx.name} context: class names in case-insensitive order.\n"
        out += f"struct {cls} {{\n"
        out += "".join(f"    static constexpr int {c.name} = {i};\n" for i, c in enumerate(ctx.components))
        out += f"\n    static constexpr int TotalComponents = {len(ctx.components)};\n"
        out += "    // Class names without \"Component\", in index order.\n"
        out += "    static const std::vector<std::string>& componentNames();\n"
        out += "    static const std::vector<const std::type_info*>& componentTypes();\n};\n\n"
        out += "}  // namespace vh\n"
        self.put(f"{base}_components_lookup.h", out)

        cpp = f'#include "model/{base}_components_lookup.h"\n\n#include "model/components.h"\n\nnamespace vh {{\n\n'
        cpp += f"const std::vector<std::string>& {cls}::componentNames() {{\n"
        cpp += "    static const std::vector<std::string> names{" + "".join(
            f'\n        "{c.name}",' for c in ctx.components) + ("\n    " if ctx.components else "") + "};\n"
        cpp += "    return names;\n}\n\n"
        cpp += f"const std::vector<const std::type_info*>& {cls}::componentTypes() {{\n"
        cpp += "    // Qualified: a class named without the suffix is hidden here by its index constant.\n"
        cpp += "    static const std::vector<const std::type_info*> types{" + "".join(
            f"\n        &typeid(vh::{c.class_name})," for c in ctx.components) + ("\n    " if ctx.components else "") + "};\n"
        cpp += "    return types;\n}\n\n}  // namespace vh\n"
        self.put(f"{base}_components_lookup.cpp", cpp)

    def matcher(self, ctx: Context) -> None:
        cls = matcher(ctx)
        base = snake(ctx.name)
        out = '#pragma once\n#include <initializer_list>\n\n#include "ecs/matcher.h"\n\nnamespace vh {\n\n'
        out += f"// One cached matcher per component of the {ctx.name} context (built on first use, kept for the\n"
        out += "// process), and builders over indices or single-component matchers.\n"
        out += f"class {cls} {{\npublic:\n"
        out += "".join(f"    static const ecs::Matcher& {c.name}();\n" for c in ctx.components)
        if ctx.components:
            out += "\n"
        out += "    static ecs::Matcher AllOf(std::initializer_list<int> indices);\n"
        out += "    static ecs::Matcher AnyOf(std::initializer_list<int> indices);\n"
        out += "    static ecs::Matcher AllOf(std::initializer_list<ecs::Matcher::Ref> matchers);\n"
        out += "    static ecs::Matcher AnyOf(std::initializer_list<ecs::Matcher::Ref> matchers);\n"
        out += "};\n\n}  // namespace vh\n"
        self.put(f"{base}_matcher.h", out)

        lk = lookup(ctx)
        cpp = f'#include "model/{base}_matcher.h"\n\n#include "model/{base}_components_lookup.h"\n\nnamespace vh {{\n\n'
        cpp += "namespace {\n\necs::Matcher named(ecs::Matcher m) {\n"
        cpp += f"    m.withComponentNames(&{lk}::componentNames());\n    return m;\n}}\n\n}}  // namespace\n\n"
        for c in ctx.components:
            cpp += f"const ecs::Matcher& {cls}::{c.name}() {{\n"
            cpp += f"    static const ecs::Matcher m = named(ecs::Matcher::AllOf({{{lk}::{c.name}}}));\n"
            cpp += "    return m;\n}\n\n"
        for op in ("AllOf", "AnyOf"):
            cpp += f"ecs::Matcher {cls}::{op}(std::initializer_list<int> indices) {{\n"
            cpp += f"    return named(ecs::Matcher::{op}(indices));\n}}\n\n"
            cpp += f"ecs::Matcher {cls}::{op}(std::initializer_list<ecs::Matcher::Ref> matchers) {{\n"
            cpp += f"    return named(ecs::Matcher::{op}(matchers));\n}}\n\n"
        cpp += "}  // namespace vh\n"
        self.put(f"{base}_matcher.cpp", cpp)

    def entity(self, ctx: Context) -> None:
        base = snake(ctx.name)
        lk = lookup(ctx)
        cls = ctx.entity_class
        bases = ["public ecs::Entity"] + [f"public {shared_interface(c)}" for c in ctx.shared_components]
        out = '#pragma once\n#include <memory>\n#include <vector>\n\n#include "ecs/entity.h"\n'
        out += '#include "model/components.h"\n#include "model/entity_interfaces.h"\n'
        out += f'#include "model/{base}_components_lookup.h"\n\nnamespace vh {{\n\n'
        out += f"class {cls} final : {', '.join(bases)} {{\npublic:\n"
        cpp = f'#include "model/{base}_entity.h"\n\n#include "ecs/event_systems.h"\n\nnamespace vh {{\n'
        for comp in ctx.components:
            ov = " override" if comp.is_shared else ""
            idx = f"{lk}::{comp.name}"
            out += f"    // {comp.name}\n"
            if comp.is_flag:
                out += f"    bool is{comp.name}() const{ov} {{ return HasComponent({idx}); }}\n"
                out += f"    void is{comp.name}(bool value){ov} {{ SetFlag<{comp.class_name}>({idx}, value); }}\n"
                continue
            out += f"    const {comp.class_name}& {comp.lower_name}() const{ov} {{ return Get<{comp.class_name}>({idx}); }}\n"
            out += f"    bool has{comp.name}() const{ov} {{ return HasComponent({idx}); }}\n"
            out += f"    void Add{comp.name}({params(comp)}){ov};\n"
            out += f"    void Replace{comp.name}({params(comp)}){ov};\n"
            out += f"    void Remove{comp.name}(){ov} {{ RemoveComponent({idx}); }}\n"
            for op in ("Add", "Replace"):
                cpp += f"\nvoid {cls}::{op}{comp.name}({params(comp)}) {{\n"
                cpp += f"    auto* component = CreateComponent<{comp.class_name}>({idx});\n"
                cpp += "".join(f"    component->{f.name} = {f.param_name};\n" for f in comp.fields)
                cpp += f"    {op}Component({idx}, component);\n}}\n"
            if comp.is_listener:
                interface = comp.listener_of.interface
                out += f"    void Add{comp.name}({interface}* listener);\n"
                out += f"    void Remove{comp.name}({interface}* listener, bool removeComponentWhenEmpty);\n"
                cpp += f"\nvoid {cls}::Add{comp.name}({interface}* listener) {{\n"
                cpp += f"    ecs::AddListener<{comp.class_name}>(*this, {idx}, listener);\n}}\n"
                cpp += f"\nvoid {cls}::Remove{comp.name}({interface}* listener, bool removeComponentWhenEmpty) {{\n"
                cpp += f"    ecs::RemoveListener<{comp.class_name}>(*this, {idx}, listener, removeComponentWhenEmpty);\n}}\n"
        out += "};\n\n}  // namespace vh\n"
        cpp += "\n}  // namespace vh\n"
        self.put(f"{base}_entity.h", out)
        self.put(f"{base}_entity.cpp", cpp)

    def context(self, ctx: Context) -> None:
        base = snake(ctx.name)
        cls = context_class(ctx)
        ent = ctx.entity_class
        uniques = ctx.unique_components
        indices = [i for i in self.m.indices if i.context == ctx.name]
        out = '#pragma once\n#include <array>\n\n#include "ecs/context.h"\n'
        out += f'#include "model/{base}_entity.h"\n#include "model/{base}_matcher.h"\n'
        out += '#include "model/model_support.h"\n\nnamespace vh {\n\n'
        for i in indices:
            out += f"using {i.name}EntityIndex = ecs::EntityIndex<{ent}, {i.key.type.cpp}>;\n"
        if indices:
            out += "\n"
        out += f"class {cls} final : public ecs::TypedContext<{ent}> {{\npublic:\n    {cls}();\n"
        cpp = f'#include "model/{base}_context.h"\n\nnamespace vh {{\n\n'
        cpp += f"{cls}::{cls}()\n    : TypedContext({lookup(ctx)}::TotalComponents, 0,\n"
        cpp += f'                   ecs::ContextInfo{{"{ctx.name}", {lookup(ctx)}::componentNames(), {lookup(ctx)}::componentTypes()}}) {{}}\n'
        for slot, comp in enumerate(uniques):
            n, ln = comp.name, comp.lower_name
            out += f"\n    // {n}: at most one entity carries it.\n"
            out += f"    {ent}* {ln}Entity() const;\n"
            cpp += f"\n{ent}* {cls}::{ln}Entity() const {{\n"
            cpp += f"    return uniqueGroup({slot}, {matcher(ctx)}::{n}()).GetSingleEntity<{ent}>();\n}}\n"
            if comp.is_flag:
                out += f"    bool is{n}() const {{ return {ln}Entity() != nullptr; }}\n"
                out += f"    // True creates the flagged entity, false destroys it with everything on it.\n"
                out += f"    void is{n}(bool value);\n"
                cpp += f"\nvoid {cls}::is{n}(bool value) {{\n    {ent}* entity = {ln}Entity();\n"
                cpp += "    if (value == (entity != nullptr)) return;\n"
                cpp += f"    if (value) {{\n        CreateEntity().is{n}(true);\n    }} else {{\n        entity->Destroy();\n    }}\n}}\n"
                continue
            out += f"    // Fails when no entity carries it.\n    const {comp.class_name}& {ln}() const;\n"
            out += f"    bool has{n}() const {{ return {ln}Entity() != nullptr; }}\n"
            out += f"    // Fails when the entity exists already.\n    {ent}& Set{n}({params(comp)});\n"
            out += f"    void Replace{n}({params(comp)});\n"
            out += f"    // Destroys the entity with every component on it; fails when there is none.\n"
            out += f"    void Remove{n}();\n"
            cpp += f"\nconst {comp.class_name}& {cls}::{ln}() const {{\n"
            cpp += f'    return model::requireUnique({ln}Entity(), "{ctx.name}", "{n}").{ln}();\n}}\n'
            cpp += f"\n{ent}& {cls}::Set{n}({params(comp)}) {{\n"
            cpp += f'    if ({ln}Entity() != nullptr) throw EntityAlreadyHasComponentError("{ctx.name}", "{n}");\n'
            cpp += f"    {ent}& entity = CreateEntity();\n    entity.Add{n}({args(comp)});\n    return entity;\n}}\n"
            cpp += f"\nvoid {cls}::Replace{n}({params(comp)}) {{\n"
            cpp += f"    if ({ent}* entity = {ln}Entity()) {{\n        entity->Replace{n}({args(comp)});\n"
            cpp += f"    }} else {{\n        Set{n}({args(comp)});\n    }}\n}}\n"
            cpp += f"\nvoid {cls}::Remove{n}() {{\n"
            cpp += f'    model::requireUnique({ln}Entity(), "{ctx.name}", "{n}").Destroy();\n}}\n'
        for i in indices:
            out += f"\n    // The \"{i.name}\" index, found by name on first use.\n"
            out += f"    {i.name}EntityIndex& entityIndex{i.name}();\n"
            cpp += f"\n{i.name}EntityIndex& {cls}::entityIndex{i.name}() {{\n"
            cpp += f'    if (index{i.name}_ == nullptr) index{i.name}_ = &GetEntityIndex<{i.name}EntityIndex>("{i.name}");\n'
            cpp += f"    return *index{i.name}_;\n}}\n"
        if uniques or indices:
            out += "\nprivate:\n"
        if uniques:
            out += "    ecs::Group& uniqueGroup(size_t slot, const ecs::Matcher& matcher) const;\n"
            out += f"    mutable std::array<ecs::Group*, {len(uniques)}> uniqueGroups_{{}};\n"
            cpp += f"\necs::Group& {cls}::uniqueGroup(size_t slot, const ecs::Matcher& matcher) const {{\n"
            cpp += "    ecs::Group*& group = uniqueGroups_[slot];\n"
            cpp += f"    // Groups live as long as the context; caching one changes nothing but the cost.\n"
            cpp += f"    if (group == nullptr) group = &const_cast<{cls}*>(this)->GetGroup(matcher);\n"
            cpp += "    return *group;\n}\n"
        for i in indices:
            out += f"    {i.name}EntityIndex* index{i.name}_ = nullptr;\n"
        out += "};\n\n}  // namespace vh\n"
        cpp += "\n}  // namespace vh\n"
        self.put(f"{base}_context.h", out)
        self.put(f"{base}_context.cpp", cpp)

    def contexts(self) -> None:
        ctxs = self.m.contexts
        out = "#pragma once\n#include <array>\n#include <memory>\n#include <string_view>\n\n"
        out += "".join(f'#include "model/{snake(c.name)}_context.h"\n' for c in ctxs)
        out += "\nnamespace vh {\n\n"
        out += "class Contexts {\npublic:\n"
        out += "    // The names of the entity indices.\n"
        out += "".join(f'    static constexpr std::string_view {i.name} = "{i.name}";\n' for i in self.m.indices)
        out += "\n    // The current instance, built on first use.\n    static Contexts& sharedInstance();\n"
        out += "    static bool hasSharedInstance();\n"
        out += "    // The full reload: the current instance stops being current and goes to the caller as it is\n"
        out += "    // (no entity destroyed, nobody notified), to be freed once nothing can reach it any more.\n"
        out += "    static std::unique_ptr<Contexts> releaseSharedInstance();\n\n"
        out += "    Contexts();\n    Contexts(const Contexts&) = delete;\n    Contexts& operator=(const Contexts&) = delete;\n\n"
        out += "".join(f"    {context_class(c)}& {c.name.lower()}() {{ return *{c.name.lower()}_; }}\n" for c in ctxs)
        out += f"\n    // A new array on every call, in construction order.\n"
        out += f"    std::array<ecs::Context*, {len(ctxs)}> allContexts();\n"
        out += "    // Resets every context of allContexts in that order.\n    void Reset();\n"
        out += "    // Registers the entity indices; the constructor runs it while every group is still empty.\n"
        out += "    void InitializeEntityIndices();\n\nprivate:\n"
        out += "".join(f"    std::unique_ptr<{context_class(c)}> {c.name.lower()}_;\n" for c in ctxs)
        out += "};\n\n"
        out += "// The live set of entities filed under a key; an unseen key gives an empty set that later changes fill.\n"
        for i in self.m.indices:
            ctx = self.m.context(i.context)
            out += f"const ecs::EntitySet<{ctx.entity_class}>& GetEntitiesWith{i.name}({context_class(ctx)}& context, "
            out += f"{i.key.type.param_cpp} {i.key.name});\n"
        out += "\n}  // namespace vh\n"
        self.put("contexts.h", out)

        cpp = '#include "model/contexts.h"\n\n#include <string>\n#include <utility>\n\nnamespace vh {\n\n'
        cpp += "namespace {\n\nstd::unique_ptr<Contexts>& current() {\n    static std::unique_ptr<Contexts> instance;\n"
        cpp += "    return instance;\n}\n\n}  // namespace\n\n"
        cpp += "Contexts& Contexts::sharedInstance() {\n    auto& instance = current();\n"
        cpp += "    if (!instance) instance = std::make_unique<Contexts>();\n    return *instance;\n}\n\n"
        cpp += "bool Contexts::hasSharedInstance() { return current() != nullptr; }\n\n"
        cpp += "std::unique_ptr<Contexts> Contexts::releaseSharedInstance() { return std::move(current()); }\n\n"
        cpp += "Contexts::Contexts()\n    : " + ",\n      ".join(
            f"{c.name.lower()}_(std::make_unique<{context_class(c)}>())" for c in ctxs) + " {\n"
        cpp += "    InitializeEntityIndices();\n}\n\n"
        cpp += f"std::array<ecs::Context*, {len(ctxs)}> Contexts::allContexts() {{\n    return {{"
        cpp += ", ".join(f"{c.name.lower()}_.get()" for c in ctxs) + "};\n}\n\n"
        cpp += "void Contexts::Reset() {\n    for (ecs::Context* context : allContexts()) context->Reset();\n}\n\n"
        cpp += "void Contexts::InitializeEntityIndices() {\n"
        for i in self.m.indices:
            ctx = self.m.context(i.context)
            var = ctx.name.lower() + "_"
            cpp += f"    {var}->AddEntityIndex(std::make_unique<{i.name}EntityIndex>(\n"
            cpp += f"        std::string({i.name}), {var}->GetGroup({matcher(ctx)}::{i.component.name}()), [](const ecs::IComponent& c) {{\n"
            cpp += f"            return static_cast<const {i.component.class_name}&>(c).{i.key.name};\n        }}));\n"
        cpp += "}\n"
        for i in self.m.indices:
            ctx = self.m.context(i.context)
            cpp += f"\nconst ecs::EntitySet<{ctx.entity_class}>& GetEntitiesWith{i.name}({context_class(ctx)}& context, "
            cpp += f"{i.key.type.param_cpp} {i.key.name}) {{\n"
            cpp += f"    return context.entityIndex{i.name}().GetEntities({i.key.name});\n}}\n"
        cpp += "\n}  // namespace vh\n"
        self.put("contexts.cpp", cpp)

    # One thin class per event system over the framework's pattern templates, and the feature that
    # runs them in their fixed order.
    def event_systems(self, ctx: Context) -> None:
        base = snake(ctx.name)
        ent = ctx.entity_class
        lk = lookup(ctx)
        feature = f"{ctx.name}EventSystems"
        out = '#pragma once\n#include "ecs/event_systems.h"\n#include "model/feature.h"\n'
        out += f'#include "model/{base}_entity.h"\n\nnamespace vh {{\n\nclass Contexts;\n\n'
        cpp = f'#include "model/{base}_event_systems.h"\n\n#include "model/contexts.h"\n\nnamespace vh {{\n'
        for s in ctx.event_systems:
            comp, lc = s.component, s.listener_component
            if s.marker.pattern == "any-removed":
                template = f"ecs::AnyRemovedEventSystem<{ent}, {lc.class_name}, {s.interface}>"
            else:
                watched = "void" if comp.is_flag else comp.class_name
                kind = "AnyAdded" if s.marker.target == "any" else "SelfAdded"
                template = f"ecs::{kind}EventSystem<{ent}, {watched}, {lc.class_name}, {s.interface}>"
            out += f"class {s.name} final : public {template} {{\n"
            out += f"    using Base = {template};\n\npublic:\n    explicit {s.name}(Contexts& contexts);\n}};\n\n"
            if s.passes_fields and not comp.is_flag:
                fields = "".join(f", c.{f.name}" for f in comp.fields)
                deliver = (f"[]({s.interface}& listener, {ent}& entity, const {comp.class_name}& c) {{\n"
                           f"              listener.{s.method}(entity{fields});\n          }}")
            else:
                deliver = f"[]({s.interface}& listener, {ent}& entity) {{ listener.{s.method}(entity); }}"
            cpp += f"\n{s.name}::{s.name}(Contexts& contexts)\n"
            cpp += f"    : Base(contexts.{ctx.name.lower()}(), {lk}::{comp.name}, {lk}::{lc.name},\n"
            cpp += f"           {deliver}) {{}}\n"
        out += f"// The {ctx.name} context's event systems, run in this order once per step.\n"
        out += f"class {feature} final : public Feature {{\npublic:\n    explicit {feature}(Contexts& contexts);\n}};\n\n"
        out += "}  // namespace vh\n"
        cpp += f"\n{feature}::{feature}(Contexts& contexts) : Feature(\"{feature}\") {{\n"
        cpp += "".join(f"    Add<{s.name}>(contexts);\n" for s in ctx.event_systems)
        cpp += "}\n\n}  // namespace vh\n"
        self.put(f"{base}_event_systems.h", out)
        self.put(f"{base}_event_systems.cpp", cpp)

    def umbrella(self) -> None:
        self.put("model.h", '#pragma once\n#include "model/contexts.h"\n')
        out = "#pragma once\n" + "".join(
            f'#include "model/{snake(c.name)}_event_systems.h"\n' for c in self.m.contexts if c.event_systems)
        self.put("event_systems.h", out)


def generate(model: Model) -> dict[str, str]:
    return Writer(model).run()


def write(path: Path, text: str) -> None:
    # Every file is written on every run, so each output is newer than the list it came from and
    # the build does not run the generator again until the list or the generator changes.
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_suffix(path.suffix + ".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(path)


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True, type=Path)
    parser.add_argument("--out", type=Path)
    parser.add_argument("--print-outputs", action="store_true")
    a = parser.parse_args(argv)
    try:
        files = generate(load_model(a.list))
    except ModelError as e:
        print(f"{a.list}: inconsistent entity model: {e}", file=sys.stderr)
        return 1
    if a.print_outputs:
        print("\n".join(sorted(files)))
        return 0
    if a.out is None:
        parser.error("--out is required unless --print-outputs is given")
    for name, text in files.items():
        write(a.out / name, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
