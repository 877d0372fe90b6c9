#include "presentation/unit_templates.h"

#include <stdexcept>
#include <string>

#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "presentation/art_names.h"
#include "presentation/clip_ext.h"
#include "presentation/robot_ship_object_view.h"
#include "presentation/unit.h"

namespace vh::presentation {

namespace {

// Units stand in front of their building's body.
constexpr int kUnitOrder = 1;

// A unit of a kind on its clip, which the unit steps itself (the controller stays stopped).
template <typename Kind>
void addUnitTemplate(Engine& engine, const std::string& name, art::ClipName clipName, Vec3 place) {
    engine.templates().add(name, [&engine, clip = clipSource(clipName), place](GameObject& root) {
        root.setLocalPosition(place);
        GameObject* art = root.scene().create("clip", &root);
        auto* controller = art->addComponent<ClipController>(clip->get(), &engine.sprites());
        controller->setSortingLayer("objects");
        controller->setSortingOrder(kUnitOrder);
        auto* unit = root.addComponent<Kind>();
        unit->clip = controller;
    });
}

}  // namespace

void registerUnitTemplates(Engine& engine) {
    // The miner waits at the lower right of its building, the robot on its platform's pad.
    addUnitTemplate<MinerUnit>(engine, "units/miner", "units/miner", {0.3f, -0.42f, 0});
    addUnitTemplate<RobotShipObjectView>(engine, "units/robot", "units/robot", {0, -0.1f, 0});
    addUnitTemplate<WorkerUnit>(engine, "units/worker", "units/worker", {});
}

}  // namespace vh::presentation
