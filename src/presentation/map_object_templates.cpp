#include "presentation/map_object_templates.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/sorting.h"
#include "engine/sprite_renderer.h"
#include "presentation/art_names.h"
#include "presentation/building_view.h"
#include "presentation/clip_ext.h"
#include "presentation/global.h"
#include "presentation/obstacle_view.h"
#include "presentation/style.h"
#include "presentation/train_views.h"
#include "presentation/weed_view.h"

namespace vh::presentation {

namespace {

// Art of the dots' back by dot count; more dots than drawn stretch the widest.
constexpr int kBarBacks = 6;
constexpr float kDotStep = 0.2f;
constexpr float kBarHeight = 0.26f;

constexpr int kTrainTiers = 4;
constexpr int kTrainStages = 3;
constexpr int kTrainWagons = 4;
constexpr float kWagonStep = 1.15f;
// The head stands right of the train's place, so that the longest train is centred on it.
constexpr float kTrainHeadX = kWagonStep * kTrainWagons / 2;

ClipController* addClip(Engine& engine, GameObject& object, ClipSource& source) {
    auto* controller = object.addComponent<ClipController>(source.get(), &engine.sprites());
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
    return art::kObstacleBarBacks.name(std::clamp(dots, 1, kBarBacks));
}

// The rock: its clip on a child (mirrored half the time), blocking the walkers' way and taken by
// taps on the layer of buildings, one sort group with its dots.
void addObstacleTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, clip = clipSource("map/obstacle")](GameObject& root) {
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
        GameObject* rock = root.scene().create("rock", &root);
        auto* view = root.addComponent<ObstacleView>();
        view->Swf = addClip(engine, *rock, *clip);
    });
}

void addObstacleBarTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        root.setLocalPosition({0, 0.98f, 0});
        auto* bar = root.addComponent<ObstacleBar>();
        GameObject* back = root.scene().create("back", &root);
        const float width = kDotStep * kBarBacks + 0.06f;
        bar->back = addSprite(engine, *back, barBack(kBarBacks), {width, kBarHeight}, 20);
        bar->dotSprite =
            &engine.sprites().load(art::sprite("Sprites/obstacles/dot"), style::mapPixels(bar->dotSize.x),
                                   style::mapPixels(bar->dotSize.y));
        bar->dotStep = kDotStep;
        bar->backSprite = [&engine](int dots) {
            const float w = kDotStep * static_cast<float>(std::clamp(dots, 1, kBarBacks)) + 0.06f;
            return &engine.sprites().load(barBack(dots), style::mapPixels(w), style::mapPixels(kBarHeight));
        };
    });
}

// A weed grows on free cells and under buildings alike. The plant stands a hair below its cell's
// middle, so that it is drawn in front of a building of its cell (which stands at the middle) and
// still behind the buildings of the row below.
constexpr float kWeedInFront = 0.02f;

void addWeedTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, clip = clipSource("map/weed")](GameObject& root) {
        auto* view = root.addComponent<WeedView>();
        GameObject* plant = root.scene().create("plant", &root);
        plant->setLocalPosition({0, -kWeedInFront, 0});
        view->Swf = addClip(engine, *plant, *clip);
    });
}

// The train's track, local to where it stands at the station: away to the lower right, off the map
// however far the camera is zoomed out, speeding up as it leaves and slowing down as it comes back.
constexpr float kTrackSeconds = 6;
const std::vector<TimedKey<Vec3>> kLeaving = {
    {0, {0, 0, 0}}, {1.5f, {0.8f, -0.45f, 0}}, {3, {4, -2.3f, 0}}, {4.5f, {16, -9, 0}}, {6, {60, -34, 0}}};

std::vector<TimedKey<Vec3>> reversed(const std::vector<TimedKey<Vec3>>& keys, float length) {
    std::vector<TimedKey<Vec3>> out;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) out.push_back({length - it->time, it->value});
    return out;
}

// "Sell" leaves and "HeadMoveBack2" comes back; each ends on a mark that stops the animator, and
// the flag "away" switches them, entering at speed 1.
void addTrainMotion(Animator& animator) {
    AnimatorState sell;
    sell.name = "Sell";
    sell.length = kTrackSeconds;
    sell.enterSpeed = 1;
    AnimatorTrack out;
    out.position = kLeaving;
    sell.tracks.push_back(std::move(out));
    sell.events.push_back({kTrackSeconds, "eventStartReady"});
    sell.transitions.push_back({"away", false, "HeadMoveBack2"});

    AnimatorState back;
    back.name = "HeadMoveBack2";
    back.length = kTrackSeconds;
    back.enterSpeed = 1;
    AnimatorTrack in;
    in.position = reversed(kLeaving, kTrackSeconds);
    back.tracks.push_back(std::move(in));
    back.events.push_back({kTrackSeconds, "eventBackReady"});
    back.transitions.push_back({"away", true, "Sell"});

    animator.addState(std::move(back));
    animator.addState(std::move(sell));
}

// The level's train: the locomotive at the front (right), its wagons behind it, all moved by the
// head's animator and tapped on the layer "train" wherever they are.
void addTrainTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, locomotive = clipSource("train/locomotive"),
                                  wagonClip = clipSource("train/wagon")](GameObject& root) {
        auto* train = root.addComponent<TrainMono>();
        Scene& scene = root.scene();
        GameObject* headObject = scene.create("head", &root);
        headObject->setLocalPosition({kTrainHeadX, 0, 0});
        headObject->setLayer("train");
        headObject->addComponent<SortGroup>();
        auto* clip = addClip(engine, *headObject, *locomotive);
        clip->setLoopMode(LoopMode::Loop);
        auto* animator = headObject->addComponent<Animator>();
        addTrainMotion(*animator);
        headObject->addComponent<BoxCollider>(Vec2{1.2f, 0.8f}, Vec2{0, 0.3f});
        auto* head = headObject->addComponent<Locomotive>();
        head->Animator = animator;
        head->clipController = clip;
        for (int i = 1; i <= kTrainWagons; ++i) {
            GameObject* w = scene.create("wagon_" + std::to_string(i), headObject);
            w->setLocalPosition({-kWagonStep * static_cast<float>(i) + 0.05f, 0, 0});
            w->setLayer("train");
            auto* wagon = w->addComponent<Wagon>();
            wagon->swf = addClip(engine, *w, *wagonClip);
            w->addComponent<BoxCollider>(Vec2{1.05f, 0.7f}, Vec2{0, 0.25f});
            head->Wagons.push_back(wagon);
        }
        train->head = head;
    });
}

// The train building's catalogue views: it stands nowhere on the map (the level's train shows
// it), so its view is empty and carries an empty outline, which neither taps nor the walkers'
// way test ever meet.
void addTrainCatalogueTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [](GameObject& root) {
        root.addComponent<BuildingView>();
        root.addComponent<PolygonCollider>();
    });
}

}  // namespace

void registerMapObjectTemplates(Engine& engine) {
    addObstacleTemplate(engine, "views/forest_obstacle");
    addObstacleBarTemplate(engine, "views/obstacle_bar");
    addWeedTemplate(engine, "views/weed");
    addTrainTemplate(engine, "train/train");
    for (int tier = 1; tier <= kTrainTiers; ++tier) {
        for (int stage = 1; stage <= kTrainStages; ++stage)
            addTrainCatalogueTemplate(engine,
                                      "buildings/train" + std::to_string(tier) + "_" + std::to_string(stage));
    }
}

}  // namespace vh::presentation
