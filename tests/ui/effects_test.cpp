// Clips and particles go through the sorted pass: in the world by their own sorting layer and
// order, on an interface node by their canvas's, placed in canvas units and faded by the canvas
// groups above them and cut by the masks above them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/engine_fixture.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/rect.h"

namespace vh {
namespace {

using test::EngineFixture;

// One part, 200 units square, shown on the only frame.
constexpr const char* kSparkClip = R"({
  "frameRate": 10,
  "parts": [{"name": "spark", "sprite": "Sprites/no_such_spark", "size": [200, 200], "pixels": [16, 16]}],
  "sequences": [{"name": "show", "frames": 1, "parts": {"spark": {}}}]
})";

std::shared_ptr<const Clip> sparkClip() {
    auto clip = Clip::parse(kSparkClip, "test");
    EXPECT_TRUE(clip);
    return std::make_shared<const Clip>(std::move(*clip));
}

// An effect of either kind on an object; it draws something as soon as it is made.
enum class Effect { Clip, Particles };

Drawable* addEffect(Engine& engine, GameObject* on, Effect kind) {
    if (kind == Effect::Clip) {
        auto* clip = on->addComponent<ClipController>(sparkClip(), &engine.sprites());
        clip->play("show");
        return clip;
    }
    ParticleSettings s;
    s.rate = 0;
    s.speedMin = s.speedMax = 0;
    s.sizeStart = s.sizeEnd = 100;
    s.lifetime = 100;
    s.colourEnd = s.colourStart;
    auto* emitter =
        on->addComponent<ParticleEmitter>(s, &engine.sprites().load("Sprites/no_such_spark", 16, 16));
    emitter->emit(1);
    return emitter;
}

SortingSettings* sortingOf(Drawable* d) {
    return dynamic_cast<SortingSettings*>(d);
}

// A top canvas in a layer, with one child widget at the canvas's centre.
GameObject* widgetOnCanvas(Engine& engine, const char* layer, int order) {
    GameObject* root = engine.scene().create(std::string("Canvas_") + layer);
    auto* canvas = root->addComponent<Canvas>(engine.uiCamera());
    canvas->setSortingLayer(layer);
    canvas->setSortingOrder(order);
    GameObject* widget = engine.scene().create("effect", root);
    rectOf(*widget).place({0.5f, 0.5f}, {100, 100});
    return widget;
}

TEST_F(EngineFixture, EffectsSortInTheirCanvasLayerOnInterfaceNodes) {
    // Three references: a world sprite in the fly layer, and interface-layer sprites at hud
    // order 5 and tutorial order 0, all in view.
    const Sprite& art = engine.sprites().load("Sprites/no_such_ref", 8, 8);
    auto reference = [&](const char* layer, int order, const Camera& camera) {
        GameObject* o = scene.create(layer);
        o->setLocalPosition({camera.position().x, camera.position().y, 0});
        auto* s = o->addComponent<SpriteRenderer>(&art, Vec2{50, 50});
        s->setSortingLayer(layer);
        s->setSortingOrder(order);
        return s;
    };
    const Drawable* fly = reference("fly", 0, engine.mapCamera());
    const Drawable* hud5 = reference("hud", 5, engine.uiCamera());
    const Drawable* tutorial = reference("tutorial", 0, engine.uiCamera());

    struct Case {
        const char* name;
        const char* canvasLayer;  // null: a world node, the effect's own layer is "objects"
        int canvasOrder;
        std::vector<const Drawable*> before;  // the references drawn before the effect
    };
    const Case cases[] = {
        {"world node keeps its own layer", nullptr, 0, {}},
        {"hud below order 5", "hud", 0, {fly}},
        {"hud above order 5", "hud", 9, {fly, hud5}},
        {"dialogs over the tutorial", "dialogs", -3, {fly, hud5, tutorial}},
    };
    engine.renderQueue().recordOrder = true;
    for (Effect kind : {Effect::Clip, Effect::Particles}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Effect::Clip ? " (clip)" : " (particles)"));
            GameObject* host;
            if (c.canvasLayer) {
                host = widgetOnCanvas(engine, c.canvasLayer, c.canvasOrder);
            } else {
                host = scene.create("world effect");
                host->setLocalPosition({engine.mapCamera().position().x, engine.mapCamera().position().y, 0});
            }
            Drawable* effect = addEffect(engine, host, kind);
            // The effect's own settings count only in the world.
            sortingOf(effect)->setSortingLayer("fade");
            if (!c.canvasLayer) sortingOf(effect)->setSortingLayer("objects");
            frame();

            const auto& order = engine.renderQueue().lastOrder();
            const auto at = std::find(order.begin(), order.end(), effect);
            ASSERT_NE(at, order.end());
            std::vector<const Drawable*> before;
            for (auto it = order.begin(); it != at; ++it) {
                if (*it == fly || *it == hud5 || *it == tutorial) before.push_back(*it);
            }
            EXPECT_EQ(before, c.before);

            GameObject* top = host->parent() ? host->parent() : host;
            scene.destroyNow(top);
        }
    }
}

TEST(UiEffects, InterfaceEffectsArePlacedInCanvasUnitsAndFadeWithTheirGroups) {
    // 540 x 960 shows the 1080 x 1920 layout at half size: a 200-unit clip part is 100 pixels
    // wide, a 100-unit particle 50. Each effect sits at a quarter of the canvas from the left
    // and from the top: target pixel (135, 240).
    struct Case {
        Effect kind;
        float halfPixels;
    };
    for (const Case c : {Case{Effect::Clip, 50}, Case{Effect::Particles, 25}}) {
        SCOPED_TRACE(c.kind == Effect::Clip ? "clip" : "particles");
        ScopedPlatform platform;
        Engine engine(makeBackend({BackendKind::Offscreen, 540, 960, "test"}));
        const Color clear = engine.clearColor;
        GameObject* root = engine.scene().create("Canvas");
        root->addComponent<Canvas>(engine.uiCamera())->setSortingLayer("windows");
        GameObject* mask = engine.scene().create("mask", root);
        rectOf(*mask).stretch();
        auto* rectMask = mask->addComponent<RectMask>();
        rectMask->setEnabled(false);
        GameObject* widget = engine.scene().create("effect", mask);
        rectOf(*widget).place({0.25f, 0.75f}, {10, 10});
        auto* group = widget->addComponent<CanvasGroup>();
        addEffect(engine, widget, c.kind);
        engine.runFrame(0.02);

        const int inside = static_cast<int>(c.halfPixels) - 5;
        const int outside = static_cast<int>(c.halfPixels) + 5;
        for (auto [dx, dy] : {std::pair{-inside, -inside}, std::pair{inside, inside}, std::pair{0, 0}}) {
            EXPECT_NE(engine.backend().pixelAt(135 + dx, 240 + dy), clear) << dx << "," << dy;
        }
        for (auto [dx, dy] : {std::pair{-outside, 0}, std::pair{outside, 0}, std::pair{0, outside}}) {
            EXPECT_EQ(engine.backend().pixelAt(135 + dx, 240 + dy), clear) << dx << "," << dy;
        }

        group->setAlpha(0);
        engine.runFrame(0.02);
        EXPECT_EQ(engine.backend().pixelAt(135, 240), clear);

        // Under a mask over the left quarter of the canvas (a viewport ending at x 135), only the
        // left half shows.
        group->setAlpha(1);
        rectMask->setEnabled(true);
        rectOf(*mask).setAnchors({0, 0}, {0.25f, 1});
        rectOf(*widget).place({1, 0.75f}, {10, 10});
        engine.runFrame(0.02);
        EXPECT_NE(engine.backend().pixelAt(135 - inside, 240), clear);
        EXPECT_EQ(engine.backend().pixelAt(135 + inside, 240), clear);
    }
}

}  // namespace
}  // namespace vh
