#include "presentation/building_templates.h"

#include <stdexcept>
#include <string>

#include "engine/animator.h"
#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/sorting.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "presentation/art_names.h"
#include "presentation/building_view.h"
#include "presentation/clip_ext.h"
#include "presentation/ore_sales_building_view.h"
#include "presentation/refiller_building_view.h"
#include "presentation/robot_platform_building_view.h"
#include "presentation/small_building_views.h"
#include "presentation/style.h"
#include "presentation/unit_templates.h"

namespace vh::presentation {

namespace {

// Draw order of a building's parts inside its sort group.
constexpr int kGlowOrder = -3;
constexpr int kConnectorOrder = -1;
constexpr int kConveyorOrder = 1;
constexpr int kPlatformFrontOrder = 2;
constexpr int kFuelBarOrder = 6;
constexpr int kBadgeOrder = 5;
constexpr int kIconOrder = 10;

// Status icons stand on the building's upper right, inside its own cell even at the top of their
// pulse: a tap goes to the cell under the finger, and one on an icon must reach its building.
constexpr Vec3 kIconPlace{0.22f, 0.2f, 0};
constexpr float kIconUnits = 0.5f;

void writeAlpha(GameObject& o, float alpha) {
    if (auto* sprite = o.getComponent<SpriteRenderer>()) sprite->setAlpha(alpha);
    if (auto* label = o.getComponent<Label>()) label->setAlpha(alpha);
}

// art: the units the art is rasterised for, when it is drawn larger than that (a glow).
SpriteRenderer* addSprite(Engine& engine, GameObject& object, const std::string& name, Vec2 units, int order,
                          Vec2 art = {}) {
    if (art.x <= 0) art = units;
    const Sprite* sprite = &engine.sprites().load(name, style::mapPixels(art.x), style::mapPixels(art.y));
    auto* renderer = object.addComponent<SpriteRenderer>(sprite, units);
    renderer->setSortingLayer("objects");
    renderer->setSortingOrder(order);
    return renderer;
}

// The clip comes from its template's source, read once however many views the template makes.
ClipController* addClip(Engine& engine, GameObject& object, ClipSource& source) {
    auto* controller = object.addComponent<ClipController>(source.get(), &engine.sprites());
    controller->setSortingLayer("objects");
    controller->setLoopMode(LoopMode::Loop);
    return controller;
}

// The connectors towards the neighbours on the left and below, hidden until a neighbour shows.
void addConnectors(Engine& engine, GameObject& root, BuildingView& view) {
    Scene& scene = root.scene();
    GameObject* left = scene.create("NeibLeft", &root);
    left->setLocalPosition({-0.5f, -0.12f, 0});
    view.NeibLeftSprite = addSprite(engine, *left, art::sprite("Sprites/buildings/connector_left"),
                                    {0.5f, 0.25f}, kConnectorOrder);
    left->setActive(false);
    GameObject* down = scene.create("NeibDown", &root);
    down->setLocalPosition({-0.44f, -0.57f, 0});
    view.NeibDownSprite = addSprite(engine, *down, art::sprite("Sprites/buildings/connector_down"),
                                    {0.25f, 0.75f}, kConnectorOrder);
    down->setActive(false);
}

// A view whose clip the view plays by the building's tier and stage.
template <typename View>
void addKindTemplate(Engine& engine, const std::string& name, art::ClipName clipName, bool connectors) {
    engine.templates().add(name, [&engine, clip = clipSource(clipName), connectors](GameObject& root) {
        auto* view = root.addComponent<View>();
        addClip(engine, *root.scene().create("body", &root), *clip);
        if (connectors) addConnectors(engine, root, *view);
    });
}

// A catalogue template: one look, which its clip plays from the start.
template <typename View = BuildingView>
void addFixedLookTemplate(Engine& engine, const std::string& name, art::ClipName clipName,
                          const std::string& sequence) {
    engine.templates().add(name, [&engine, clip = clipSource(clipName), sequence](GameObject& root) {
        root.addComponent<View>();
        addClip(engine, *root.scene().create("body", &root), *clip)->setAutoPlay(sequence);
    });
}

// Drones and ships fly over everything on the map; each keeps its parts together.
void flyOverTheMap(GameObject& root) {
    root.addComponent<SortGroup>()->setSortingLayer("fly");
}

constexpr const char* kDroneTemplate = "units/refiller_drone";

void addDroneTemplate(Engine& engine) {
    engine.templates().add(kDroneTemplate,
                           [&engine, clip = clipSource("units/refiller_drone")](GameObject& root) {
                               flyOverTheMap(root);
                               auto* drone = root.addComponent<RefillerDroneView>();
                               drone->swfController = addClip(engine, root, *clip);
                           });
}

// The refiller: its body, the gate over the hangar's door (resting shut) and the hidden drone
// that every flight copies.
void addRefillerTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, body = clipSource("buildings/refiller"),
                                  gateClip = clipSource("buildings/refiller_gate")](GameObject& root) {
        auto* view = root.addComponent<RefillerBuildingView>();
        Scene& scene = root.scene();
        addClip(engine, *scene.create("body", &root), *body)->setAutoPlay("Default");
        ClipController* gate = addClip(engine, *scene.create("gate", &root), *gateClip);
        gate->setSortingOrder(kConveyorOrder);
        gate->setLoopMode(LoopMode::Once);
        gate->setSequence("Default");
        view->gate = gate;
        view->droneTemplate = kDroneTemplate;
        GameObject* drone = engine.templates().instantiate(scene, kDroneTemplate, &root);
        view->refiller = drone ? drone->getComponent<RefillerDroneView>() : nullptr;
    });
}

// The office's ship: its hull and flame, the crystals it loads (hidden) and the dust of take-off
// and landing (hidden until played).
void addOfficeShipTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, crystalsClip = clipSource("units/office_ship_crystals"),
                                  shipClip = clipSource("units/office_ship"),
                                  dustClip = clipSource("fx/ship_dust")](GameObject& root) {
        flyOverTheMap(root);
        Scene& scene = root.scene();
        auto* ship = root.addComponent<OfficeShipFlyingView>();
        GameObject* crystals = scene.create("crystals", &root);
        ship->swfCrystals = addClip(engine, *crystals, *crystalsClip);
        ship->swfCrystals->setSortingOrder(-1);
        ship->mainClip = addClip(engine, *scene.create("ship", &root), *shipClip);
        GameObject* dust = scene.create("dust", &root);
        ship->swfDust = addClip(engine, *dust, *dustClip);
        ship->swfDust->setSortingOrder(1);
        dust->setActive(false);
    });
}

// A belt piece; it stands on its first frame until the robot unloads.
void addConveyorTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, source = clipSource("views/conveyor")](GameObject& root) {
        auto* conveyor = root.addComponent<ConveyorView>();
        ClipController* clip = addClip(engine, root, *source);
        clip->setSortingOrder(kConveyorOrder);
        clip->setSequence("conveyor");
        conveyor->clipController = clip;
    });
}

// The fuel bar: a back and the fill, which grows from the bar's left end.
void addShipBarTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        auto* bar = root.addComponent<ShipBar>();
        Scene& scene = root.scene();
        addSprite(engine, *scene.create("back", &root), art::sprite("Sprites/buildings/fuel_bar_back"),
                  {0.625f, 0.125f}, kFuelBarOrder);
        GameObject* foreground = scene.create("foreground", &root);
        foreground->setLocalPosition({-0.28125f, 0, 0});
        GameObject* fill = scene.create("fill", foreground);
        fill->setLocalPosition({0.28125f, 0, 0});
        addSprite(engine, *fill, art::sprite("Sprites/buildings/fuel_bar_fill"), {0.5625f, 0.078125f},
                  kFuelBarOrder + 1);
        bar->foreground = foreground;
    });
}

// The converter: its clip, the bobbing marker of a full stock and the stock's text.
void addFactoryTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, clip = clipSource("buildings/factory")](GameObject& root) {
        auto* view = root.addComponent<FactoryBuildingView>();
        Scene& scene = root.scene();
        addClip(engine, *scene.create("body", &root), *clip);
        GameObject* full = scene.create("FullEnergy", &root);
        full->setLocalPosition({0.3f, 0.35f, 0});
        GameObject* marker = scene.create("marker", full);
        addSprite(engine, *marker, art::sprite("Sprites/markers/converter_full"), {0.45f, 0.45f},
                  kBadgeOrder);
        auto* animator = full->addComponent<Animator>();
        view->FullEnergy = full;
        view->FullEnergyAnimator = animator;
        animator->alphaWriter = writeAlpha;
        AnimatorState pulse;
        pulse.name = "pulse";
        pulse.length = 0.8f;
        pulse.loop = true;
        pulse.speedParameter = "speed";
        AnimatorTrack t;
        t.target = "marker";
        t.scale = {{0, {1, 1, 1}}, {0.4f, {1.18f, 1.18f, 1}}, {0.8f, {1, 1, 1}}};
        pulse.tracks.push_back(std::move(t));
        animator->addState(std::move(pulse));
        full->setActive(false);

        GameObject* text = scene.create("TextCollected", &root);
        text->setLocalPosition({0, -0.62f, 0});
        // The stock's figure is read over whatever stands in front of the converter: the
        // conveyors of the platforms below it run across the place of the text.
        text->addComponent<SortGroup>()->setSortingLayer("fx");
        auto* label = text->addComponent<Label>(engine.text());
        label->setSortingLayer("objects");
        label->setSortingOrder(kBadgeOrder);
        label->setFontSize(22);
        label->setUnitsPerPixel(1.0f / style::kPixelsPerUnit);
        label->setPivot({0.5f, 0.5f});
        label->setRichText(true);
        view->TextCollected = label;
    });
}

// The robot platform: the pad behind the robot and its front rim over it, both by tier.
void addPlatformTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        auto* view = root.addComponent<RobotPlatformBuildingView>();
        Scene& scene = root.scene();
        const Vec2 units{1.25f, 1.75f};
        GameObject* back = scene.create("platform", &root);
        back->setLocalPosition({0, 0.33f, 0});
        view->sprite = addSprite(engine, *back, art::sprite("Sprites/buildings/robot_platform_01"), units, 0);
        GameObject* front = scene.create("platform_front", &root);
        front->setLocalPosition({0, 0.33f, 0});
        view->spriteFront =
            addSprite(engine, *front, art::sprite("Sprites/buildings/robot_platform_front_01"), units,
                      kPlatformFrontOrder);
    });
}

void addStarBadge(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine](GameObject& root) {
        auto* badge = root.addComponent<NeibStarLevel>();
        Scene& scene = root.scene();
        GameObject* glow = scene.create("Glow", &root);
        glow->setLocalPosition({0, 0.2f, 0});
        badge->GlowSpriteRenderer = addSprite(engine, *glow, art::sprite("Sprites/buildings/miner_glow_1"),
                                              {1.4f, 1.4f}, kGlowOrder, {1, 1});
        GameObject* stars = scene.create("Stars", &root);
        // On the building's upper left, inside its cell (the state icon takes the right).
        stars->setLocalPosition({-0.24f, 0.22f, 0});
        badge->StarsSpriteRenderer = addSprite(engine, *stars, art::sprite("Sprites/buildings/neib_stars_1"),
                                               {0.5f, 0.5f}, kBadgeOrder);
    });
}

// The icon sprite of a state; with pulse, an animator that pulses it, its phase shifted by the
// float "offset" so icons of several buildings do not pulse in step.
void addStatusTemplate(Engine& engine, const std::string& name, const std::string& sprite, bool pulse) {
    engine.templates().add(name, [&engine, sprite, pulse](GameObject& root) {
        root.setLocalPosition(kIconPlace);
        GameObject* art = root.scene().create("icon", &root);
        addSprite(engine, *art, sprite, {kIconUnits, kIconUnits}, kIconOrder);
        if (!pulse) return;
        auto* animator = root.addComponent<Animator>();
        animator->alphaWriter = writeAlpha;
        AnimatorState s;
        s.name = "pulse";
        s.length = 1.6f;
        s.loop = true;
        s.offsetParameter = "offset";
        AnimatorTrack t;
        t.target = "icon";
        t.position = {{0, {0, 0, 0}}, {0.8f, {0, 0.08f, 0}}, {1.6f, {0, 0, 0}}};
        t.scale = {{0, {0.92f, 0.92f, 1}}, {0.8f, {1.08f, 1.08f, 1}}, {1.6f, {0.92f, 0.92f, 1}}};
        t.alpha = {{0, 0.75f}, {0.8f, 1}, {1.6f, 0.75f}};
        s.tracks.push_back(std::move(t));
        animator->addState(std::move(s));
    });
}

void addNoFuelTemplate(Engine& engine, const std::string& name) {
    engine.templates().add(name, [&engine, source = clipSource("status/no_fuel")](GameObject& root) {
        root.setLocalPosition(kIconPlace);
        auto* clip = addClip(engine, root, *source);
        clip->setSortingOrder(kIconOrder);
        clip->setAutoPlay("Default");
    });
}

}  // namespace

void registerBuildingTemplates(Engine& engine) {
    addStatusTemplate(engine, "status/zzz", art::sprite("Sprites/status/zzz"), true);
    addStatusTemplate(engine, "status/sparks", art::sprite("Sprites/status/sparks"), true);
    addStatusTemplate(engine, "status/exclamation", art::sprite("Sprites/status/exclamation"), true);
    addStatusTemplate(engine, "status/lightning", art::sprite("Sprites/status/lightning"), false);
    addStatusTemplate(engine, "status/smoke", art::sprite("Sprites/status/smoke"), false);
    addNoFuelTemplate(engine, "status/no_fuel");
    addStarBadge(engine, "views/neib_star_level");

    addKindTemplate<MinerBuildingView>(engine, "buildings/miner", "buildings/miner", true);
    addKindTemplate<ResearchBuildingView>(engine, "buildings/research", "buildings/research", true);
    addKindTemplate<BatteryBuildingView>(engine, "buildings/battery", "buildings/battery", false);
    addFactoryTemplate(engine, "buildings/factory");
    addPlatformTemplate(engine, "buildings/robot_platform");

    for (int tier = 1; tier <= kOfficeTiers; ++tier) {
        for (int stage = 1; stage <= kOfficeStages; ++stage) {
            addFixedLookTemplate<OreSalesBuildingView>(
                engine, "buildings/office" + std::to_string(tier) + "_" + std::to_string(stage),
                "buildings/office", "office_" + twoDigits(tier) + "_" + twoDigits(stage));
        }
    }
    addDroneTemplate(engine);
    addRefillerTemplate(engine, "buildings/refiller1_1");
    addOfficeShipTemplate(engine, "units/office_ship");
    addConveyorTemplate(engine, "views/conveyor");
    addShipBarTemplate(engine, "views/ship_bar");
    addFixedLookTemplate<WorkerBuildingView>(engine, "buildings/engineers1_1", "buildings/engineers",
                                             "engineers_01");
    addFixedLookTemplate<WorkerBuildingView>(engine, "buildings/engineers1_2", "buildings/engineers",
                                             "engineers_02");
    registerUnitTemplates(engine);
    registerSmallBuildingProxies();
}

}  // namespace vh::presentation
