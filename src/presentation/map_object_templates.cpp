#include "presentation/map_object_templates.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/sorting.h"
#include "engine/sprite_renderer.h"
#include "presentation/global.h"
#include "presentation/obstacle_view.h"
#include "presentation/style.h"
#include "presentation/weed_view.h"

namespace vh::presentation {

namespace {

// Art of the dots' back by dot count; more dots than drawn stretch the widest.
constexpr int kBarBacks = 6;
constexpr float kDotStep = 0.2f;
constexpr float kBarHeight = 0.26f;

ClipController* addClip(Engine& engine, GameObject& object, const std::string& clipName) {
    auto clip = Clip::load(clipName);
    if (!clip) throw std::runtime_error("no clip " + clipName);
    auto* controller = object.addComponent<ClipController>(std::move(clip), &engine.sprites());
    controller->setSortingLayer("objects");
    return controller;
}

SpriteRenderer* addSprite(Engine& engine, GameObject& object, const std::string& name, Vec2 units,
                          int order) {
    const Sprite* sprite = &engine.sprites().load(name, style::mapPixels(units.x), style::mapPixels(units.y));
    auto* renderer = object.addComponent<SpriteRenderer>(sprite, units);
    renderer->setSortingLayer("objects");
    renderer->setSortingOrder(order);
    return renderer;
}

// A dot back drawn for that many dots.
std::string barBack(int dots) {
    return "Sprites/obstacles/bar_back_" + std::to_string(std::clamp(dots, 1, kBarBacks));
}

// The rock: its clip on a child (mirrored half the time), blocking the walkers' way and taken by
// taps on the layer of buildings, one sort group with its dots.
void addObstacleTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        root.addComponent<SortGroup>();
        root.setLayer("building");
        std::vector<Vec2> outline;
        if (Global* g = Global::instance()) {
            const GameObject* one = g->collider1.get();
            if (const auto* shape = one ? one->getComponent<PolygonCollider>() : nullptr)
                outline = shape->points();
        }
        if (outline.empty()) outline = {{-0.4f, -0.35f}, {0.4f, -0.35f}, {0.4f, 0.35f}, {-0.4f, 0.35f}};
        root.addComponent<PolygonCollider>(std::move(outline));
        GameObject* clip = root.scene().create("rock", &root);
        auto* view = root.addComponent<ObstacleView>();
        view->Swf = addClip(engine, *clip, "map/obstacle");
    });
}

void addObstacleBarTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        root.setLocalPosition({0, 0.98f, 0});
        auto* bar = root.addComponent<ObstacleBar>();
        GameObject* back = root.scene().create("back", &root);
        const float width = kDotStep * kBarBacks + 0.06f;
        bar->back = addSprite(engine, *back, barBack(kBarBacks), {width, kBarHeight}, 20);
        bar->dotSprite = &engine.sprites().load("Sprites/obstacles/dot", style::mapPixels(bar->dotSize.x),
                                                style::mapPixels(bar->dotSize.y));
        bar->dotStep = kDotStep;
        bar->backSprite = [&engine](int dots) {
            const float w = kDotStep * static_cast<float>(std::clamp(dots, 1, kBarBacks)) + 0.06f;
            return &engine.sprites().load(barBack(dots), style::mapPixels(w), style::mapPixels(kBarHeight));
        };
    });
}

void addWeedTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        auto* view = root.addComponent<WeedView>();
        view->Swf = addClip(engine, root, "map/weed");
    });
}

}  // namespace

void registerMapObjectTemplates(Engine& engine) {
    addObstacleTemplate(engine, "views/forest_obstacle");
    addObstacleBarTemplate(engine, "views/obstacle_bar");
    addWeedTemplate(engine, "views/weed");
}

}  // namespace vh::presentation
