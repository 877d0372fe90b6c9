/*
 * Fills the engine's template registry with builder functions, each stored under a name and each
 * adding components to the root object it is handed. Clip effects get a ClipController and a
 * behaviour that holds it, text effects an Animator on the root with a Label child, and cell clips
 * a controller plus a component that starts it. Builders that need the engine capture it by
 * reference, so it must outlive their registry entries. registerPresentationTemplates is the
 * single way in; it also calls the registrations for the global object, the NPCs, the buildings
 * and the map objects.
 */
#include "presentation/presentation_templates.h"

#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "presentation/animation_receivers.h"
#include "presentation/art_names.h"
#include "presentation/building_marker.h"
#include "presentation/building_templates.h"
#include "presentation/building_view.h"
#include "presentation/cell_build_error.h"
#include "presentation/clip_ext.h"
#include "presentation/effects.h"
#include "presentation/global.h"
#include "presentation/map.h"
#include "presentation/map_object_templates.h"
#include "presentation/npc.h"
#include "presentation/style.h"

namespace vh::presentation {

namespace {

// Pooled animated objects start their animation again each time they are shown, as they would
// on their first showing.
class ReplayWhenShown : public Component {
  public:
    // The state must be the name of one that the builder added to the Animator of the same object,
    // as "rise" is in addTextTemplate.
    explicit ReplayWhenShown(std::string state) : state_(std::move(state)) {}

  protected:
    void onEnable() override {
        if (auto* animator = gameObject().getComponent<Animator>()) animator->play(state_);
    }

  private:
    std::string state_;
};

// The animators here know nothing of labels or sprites, so their alpha tracks are written through
// this function. It tries both kinds, which lets one writer serve the text child and the flash
// sprite; an object with neither is left as it is.
void writeAlpha(GameObject& o, float alpha) {
    if (auto* label = o.getComponent<Label>()) label->setAlpha(alpha);
    if (auto* sprite = o.getComponent<SpriteRenderer>()) sprite->setAlpha(alpha);
}

// A clip effect: the clip drawn in the fx layer, the behaviour given its controller.
template <typename Behaviour>
void addClipTemplate(Engine& engine, const std::string& name, art::ClipName clipName) {
    // The clip source is captured by value and shared by all instances of this template, while
    // clip->get() is called anew for each instance built.
    engine.templates().add(name, [&engine, clip = clipSource(clipName)](GameObject& root) {
        auto* controller = root.addComponent<ClipController>(clip->get(), &engine.sprites());
        controller->setSortingLayer("fx");
        controller->setLoopMode(LoopMode::Once);
        // Behaviour must have a Controller member that takes a ClipController pointer. Nothing
        // here starts the clip, so playing it is left to the behaviour.
        root.addComponent<Behaviour>()->Controller = controller;
    });
}

// A text that pops up, rises and fades, and says so at its end.
AnimatorState risingText(float rise, float seconds) {
    // With rise 0.9 and seconds 1.3 the text climbs 0.9 units over the whole 1.3 s, is opaque from
    // 0.1 s to 0.91 s (0.7 of the length) and has faded out at 1.3 s. The pop in scale has fixed
    // times and is over at 0.24 s. Alpha keys stay in rising order only while seconds * 0.7 is
    // above 0.1, so a much shorter text needs other key times.
    AnimatorState s;
    s.name = "rise";
    s.length = seconds;
    AnimatorTrack t;
    t.target = "Text";
    t.position = {{0, {0, 0, 0}}, {seconds, {0, rise, 0}}};
    t.scale = {{0, {0.6f, 0.6f, 1}}, {0.12f, {1.12f, 1.12f, 1}}, {0.24f, {1, 1, 1}}};
    t.alpha = {{0, 0}, {0.1f, 1}, {seconds * 0.7f, 1}, {seconds, 0}};
    s.tracks.push_back(std::move(t));
    s.events.push_back({seconds, "eventAnimationDone"});
    return s;
}

// The child's name has to stay "Text", because the track made by risingText finds its target by
// that name. Glyph pixels are turned into world units by kPixelsPerUnit, so the font size of 40 is
// in pixels.
Label* addText(Engine& engine, GameObject& root, Color colour) {
    GameObject* text = root.scene().create("Text", &root);
    auto* label = text->addComponent<Label>(engine.text());
    label->setSortingLayer("fly");
    label->setFontSize(40);
    label->setUnitsPerPixel(1.0f / style::kPixelsPerUnit);
    label->setPivot({0.5f, 0});
    label->setColor(colour);
    return label;
}

// The animator sits on the root but moves the child, so the rise is relative to wherever the root
// has been placed and never overwrites that place. Behaviour must have a Text member that takes
// the label.
template <typename Behaviour>
void addTextTemplate(Engine& engine, const std::string& name, Color colour, float rise, float seconds) {
    engine.templates().add(name, [&engine, colour, rise, seconds](GameObject& root) {
        Label* label = addText(engine, root, colour);
        auto* animator = root.addComponent<Animator>();
        animator->alphaWriter = writeAlpha;
        animator->addState(risingText(rise, seconds));
        root.addComponent<Behaviour>()->Text = label;
        root.addComponent<ReplayWhenShown>("rise");
    });
}

// A double blink: alpha reaches 1 at 0.08 s, dips to 0.35 at 0.2 s, is back at 1 at 0.32 s and
// falls to 0 at 0.6 s. The track names no target, as the sprite is on the root itself and there is
// no child. The closing event is placed at 0.6 s, the state's length; change the two together with
// the last alpha key.
void addBuildErrorFlash(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        const SpriteAsset art{art::sprite("Sprites/markers/error_flash"), style::kCellPixelsX,
                              style::kCellPixelsY};
        auto* sprite = root.addComponent<SpriteRenderer>(&art.load(engine.sprites()),
                                                         Vec2{style::kCellWidth, style::kCellHeight});
        sprite->setSortingLayer("markers");
        // Building markers share this layer and set no order of their own there.
        sprite->setSortingOrder(2);
        auto* animator = root.addComponent<Animator>();
        animator->alphaWriter = writeAlpha;
        AnimatorState s;
        s.name = "flash";
        s.length = 0.6f;
        AnimatorTrack t;
        t.alpha = {{0, 0}, {0.08f, 1}, {0.2f, 0.35f}, {0.32f, 1}, {0.6f, 0}};
        t.scale = {{0, {0.9f, 0.9f, 1}}, {0.08f, {1.05f, 1.05f, 1}}, {0.2f, {1, 1, 1}}};
        s.tracks.push_back(std::move(t));
        s.events.push_back({0.6f, "onEvent1"});
        animator->addState(std::move(s));
        root.addComponent<AnimatorEvent>();
        root.addComponent<CellBuildError>();
    });
}

// Map cells: the sprite of a cell bought in play (the unlocked look), the cell marker, and the
// ground tile renderer of the field's pool, which starts transparent.
void addMapCellTemplates(Engine& engine) {
    // The art is described and loaded inside the builder, so the sprite is asked for when a cell
    // is built and not while templates are being registered.
    engine.templates().add("map/cell", [&engine](GameObject& root) {
        const SpriteAsset art{art::sprite("Sprites/map/cell_unlocked"), style::kCellPixelsX,
                              style::kCellPixelsY};
        auto* sprite = root.addComponent<SpriteRenderer>(&art.load(engine.sprites()),
                                                         Vec2{style::kCellWidth, style::kCellHeight});
        sprite->setSortingLayer("ground");
        sprite->setSortingOrder(kCellSortingOrder);
    });
    // A cell marker: the build look until the taker gives it its own sprite.
    engine.templates().add("map/building_marker", [&engine](GameObject& root) {
        const SpriteAsset art{art::sprite("Sprites/markers/build"), style::kCellPixelsX, style::kCellPixelsY};
        auto* sprite = root.addComponent<SpriteRenderer>(&art.load(engine.sprites()),
                                                         Vec2{style::kCellWidth, style::kCellHeight});
        sprite->setSortingLayer("markers");
        root.addComponent<BuildingMarker>();
    });
    // No sprite yet, but the size is already that of a cell, so whoever takes the renderer from
    // the pool has to supply both a sprite and an alpha above 0 before anything can be seen.
    engine.templates().add("map/skin_cell", [](GameObject& root) {
        auto* sprite =
            root.addComponent<SpriteRenderer>(nullptr, Vec2{style::kCellWidth, style::kCellHeight});
        sprite->setSortingLayer("ground");
        sprite->setAlpha(0);
    });
}

// The cell clips play by themselves, once, each time they are shown; both end well inside the 3 s
// a station's unlocking waits before it ends their pool.
class PlayWhenShown : public Component {
  protected:
    // Restarting on enable is what makes a pooled instance usable again: the controller is set to
    // play once and would otherwise stay at its end when shown a second time.
    void onEnable() override {
        if (auto* clip = gameObject().getComponent<ClipController>()) clip->play("Default");
    }
};

// One name serves as both the template's key and the clip's name, so the two cannot drift apart.
// Unlike addClipTemplate, no behaviour receives the controller.
void addCellClipTemplate(Engine& engine, art::ClipName name) {
    engine.templates().add(name.str(), [&engine, clip = clipSource(name)](GameObject& root) {
        auto* controller = root.addComponent<ClipController>(clip->get(), &engine.sprites());
        controller->setSortingLayer("fx");
        controller->setLoopMode(LoopMode::Once);
        root.addComponent<PlayWhenShown>();
    });
}

}  // namespace

// The names given here are the keys by which templates are instantiated, so renaming one means
// changing its users too.
void registerPresentationTemplates(Engine& engine) {
    registerGlobalObject(engine);
    addClipTemplate<Constructing>(engine, "fx/constructing", "fx/constructing");
    addClipTemplate<Constructing>(engine, "fx/constructing_2x", "fx/constructing_2x");
    addClipTemplate<Destructing>(engine, "fx/destructing", "fx/destructing");
    addClipTemplate<Destructing>(engine, "fx/destructing_2x", "fx/destructing_2x");
    addClipTemplate<CollectMoney>(engine, "fx/collect_money", "fx/collect_money");
    // Built the same way as addClipTemplate builds its effects: fx layer, one pass, and the
    // controller handed to the behaviour.
    engine.templates().add(
        "fx/neib_level_changed", [&engine, clip = clipSource("fx/neib_level_changed")](GameObject& root) {
            auto* controller = root.addComponent<ClipController>(clip->get(), &engine.sprites());
            controller->setSortingLayer("fx");
            controller->setLoopMode(LoopMode::Once);
            root.addComponent<NeibLevelChanged>()->Controller = controller;
        });
    addTextTemplate<IngameReward>(engine, "fx/ingame_reward", {255, 224, 138, 255}, 0.9f, 1.3f);
    // Smaller and shorter than the reward text: it rises 0.7 units in 1.1 s and starts to fade at
    // 0.77 s.
    addTextTemplate<RobotRefilled>(engine, "fx/robot_refilled", {180, 244, 244, 255}, 0.7f, 1.1f);
    addBuildErrorFlash(engine, "fx/cell_build_error");
    addMapCellTemplates(engine);
    addCellClipTemplate(engine, "map/cell_constructing");
    addCellClipTemplate(engine, "map/cell_unlocking");
    registerNpcTemplates(engine);
    registerBuildingTemplates(engine);
    registerMapObjectTemplates(engine);
}

}  // namespace vh::presentation
