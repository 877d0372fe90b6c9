/*
 * Shows a robot platform and keeps its parts in step with the game entity. xinit creates the robot
 * and the fuel bar, picks the pad sprites by tier and subscribes to the entity's linked buildings.
 * Link changes arrive in OnLinkedBuildings and go to the conveyers list, which uses this view's
 * ICachedList methods to make, match and remove conveyors. The robot calls back into
 * coroUnitOnBase to run the belts, while onUpdate refreshes the fuel bar. The subscription has to
 * be dropped in onDestroy, because the entity holds a pointer to this view.
 */
#include "presentation/robot_platform_building_view.h"

#include <algorithm>
#include <cmath>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/clip_ext.h"
#include "presentation/global.h"
#include "presentation/robot_ship_object_view.h"
#include "presentation/view_services.h"
#include "simulation/entity_service.h"

namespace vh::presentation {

namespace {

constexpr const char* kConveyorSequence = "conveyor";

}  // namespace

// --- conveyor

const std::array<Vec3, 4> ConveyorView::kOffsets = {Vec3{OFFSET_X, 0, 0}, Vec3{0, -OFFSET_Y, 0},
                                                    Vec3{-OFFSET_X, 0, 0}, Vec3{0, OFFSET_Y, 0}};
// Rows match kOffsets and the results of directionOf: 0 right, 1 below, 2 left, 3 above.
const std::array<float, 4> ConveyorView::kRotations = {180, 90, 0, 270};

void ConveyorView::Init(GameEntity& linked, int rotation) {
    entity = &linked;
    // Clamped so that a value outside 0 to 3 can't index past the tables.
    const size_t row = static_cast<size_t>(std::clamp(rotation, 0, 3));
    GameObject& self = gameObject();
    self.setLocalPosition(kOffsets[row]);
    self.setLocalRotation(kRotations[row]);
}

void ConveyorView::StartAnim() {
    if (ClipController* clip = clipController.get()) ClipExt::PlayAdv(*clip, kConveyorSequence, true, true);
}

void ConveyorView::StopAnim() {
    if (ClipController* clip = clipController.get()) clip->setLoopMode(LoopMode::Once);
}

// Without its entity the conveyor no longer matches any live link in IsCreatedFrom.
void ConveyorView::Deinit() {
    entity = nullptr;
}

// --- fuel bar

void ShipBar::onCreate() {
    // Remembers the full length as the template set it, before UpdateValue changes it.
    if (GameObject* f = foreground.get()) scale = f->localScale().x;
}

// Scales from the remembered length and not from the current one, so repeated calls don't
// compound: with scale 0.8 a value of 0.5 gives 0.4 each time.
void ShipBar::UpdateValue(float value) {
    GameObject* f = foreground.get();
    if (!f) return;
    const Vec3 s = f->localScale();
    f->setLocalScale({scale * value, s.y, s.z});
}

// --- platform

void RobotPlatformBuildingView::xinit() {
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    GameEntity* e = _entity.get();
    // Leaving here creates no robot, bar or subscription; the other methods test their handles and
    // cope with that.
    if (!g || !services || !e || !_data) return;
    GameObject& self = gameObject();
    Scene& scene = self.scene();
    const Templates& templates = services->engine().templates();
    proto_ = EntityService::protoOf(_data);

    if (GameObject* robot = templates.instantiateAt(scene, g->robotPrefab, self.position(), &self)) {
        unit = robot->getComponent<RobotShipObjectView>();
        if (RobotShipObjectView* u = unit.get()) {
            u->init(*e, _visualLevel, _data->tier);
            // The callback captures this view; the robot is created as its child.
            u->coroOnBase = [this] { return coroUnitOnBase(); };
        } else {
            Log::errorF("template {0} has no robot", g->robotPrefab);
        }
    }

    // Data sent later may add tiers beyond the pads drawn: those show the last.
    if (SpriteRenderer* back = sprite.get()) {
        // Tiers count from 1 and the sprite list from 0, so tier 1 takes entry 0.
        if (const SpriteAsset* a = clampedEntry(g->robotPlatformSprites, _data->tier - 1))
            back->setSprite(g->sprite(*a));
    }
    if (SpriteRenderer* front = spriteFront.get()) {
        if (const SpriteAsset* a = clampedEntry(g->robotPlatformFrontSprites, _data->tier - 1))
            front->setSprite(g->sprite(*a));
    }

    if (GameObject* bar = templates.instantiate(scene, g->ShipBarPrefab, &self)) {
        bar->setLocalPosition(kFuelBarPlace);
        fuel = bar->getComponent<ShipBar>();
    }

    e->AddLinkedBuildingsListener(this);
    // Kept apart from _entity so that stopListening removes the listener from the very entity it
    // was added to.
    listenedTo_ = e;
    // Links that exist already are taken over here; later changes come through OnLinkedBuildings.
    if (e->hasLinkedBuildings() && e->linkedBuildings().entities)
        conveyers.UpdateData(*e->linkedBuildings().entities);
}

void RobotPlatformBuildingView::xupgraded() {
    if (RobotShipObjectView* u = unit.get()) u->upgrade(_visualLevel);
}

// With 30 s left of a 120 s lifetime this gives 0.25. The result isn't clamped, so more fuel than
// one lifetime gives a share above 1.
float RobotPlatformBuildingView::fuelShare() const {
    GameEntity* e = _entity.get();
    GameEntity* proto = proto_.get();
    if (!e || !e->hasFuel() || !proto || !proto->hasBuildingProto()) return 0;
    const float lifetime = proto->buildingProto().lifetimeSeconds;
    // A zero or broken lifetime would give an endless or undefined bar.
    if (!(lifetime > 0) || !std::isfinite(lifetime)) return 0;
    const float share = e->fuel().secondsLeft / lifetime;
    // The lifetime is sound by now, but secondsLeft may not be finite, or the division may
    // overflow.
    return std::isfinite(share) ? share : 0;
}

void RobotPlatformBuildingView::onUpdate(float /*dt*/) {
    ShipBar* bar = fuel.get();
    if (!bar || !_entity) return;
    // Fuel runs down only while the ship works: most frames leave the bar as it is.
    const float share = fuelShare();
    // An exact comparison is enough, since unchanged fuel gives the same float again. shownShare_
    // starts at -1, so even a first share of 0 is written to the bar.
    if (share == shownShare_) return;
    shownShare_ = share;
    bar->UpdateValue(share);
}

// Ignores its arguments and reads the entity's current links; when there are none, the list gets
// an empty span.
void RobotPlatformBuildingView::OnLinkedBuildings(
    GameEntity& /*entity*/, const std::shared_ptr<std::vector<GameEntityRef>>& /*entities*/) {
    GameEntity* e = _entity.get();
    if (!e || !e->hasLinkedBuildings() || !e->linkedBuildings().entities) {
        conveyers.UpdateData(std::span<const GameEntityRef>());
        return;
    }
    conveyers.UpdateData(*e->linkedBuildings().entities);
}

// A building at (-1, 2) gives 2, left, because x is tested before y. Equal positions give 0.
int RobotPlatformBuildingView::directionOf(Point d) {
    if (d.x < 0) return 2;
    if (d.x > 0) return 0;
    if (d.y > 0) return 3;
    if (d.y < 0) return 1;
    return 0;
}

// Returns an empty handle when a conveyor can't be made, which is why coroUnitOnBase tests each
// item.
Handle<ConveyorView> RobotPlatformBuildingView::CreateItem(const GameEntityRef& info) {
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    GameEntity* linked = info.get();
    GameEntity* self = _entity.get();
    if (!g || !services || !linked || !self) return nullptr;
    GameObject* object =
        services->engine().templates().instantiate(gameObject().scene(), g->conveyorPrefab, &gameObject());
    ConveyorView* conveyor = object ? object->getComponent<ConveyorView>() : nullptr;
    if (!conveyor) {
        if (object) {
            Log::errorF("template {0} has no conveyor", g->conveyorPrefab);
            gameObject().scene().destroy(object);
        }
        return nullptr;
    }
    Point d{};
    // Linked minus own position, so d points away from the platform: a building at (7, 4) seen
    // from (5, 4) gives (2, 0), direction 0.
    if (linked->hasPosition() && self->hasPosition()) d = linked->position().value - self->position().value;
    conveyor->Init(*linked, directionOf(d));
    return conveyor;
}

// Nothing to refresh: place and turn are set once, in CreateItem.
void RobotPlatformBuildingView::UpdateItem(Handle<ConveyorView>& /*item*/, const GameEntityRef& /*info*/) {}

void RobotPlatformBuildingView::DeleteItem(Handle<ConveyorView>& item) {
    if (ConveyorView* c = item.get()) {
        c->Deinit();
        gameObject().scene().destroy(&c->gameObject());
    }
    item = {};
}

bool RobotPlatformBuildingView::IsCreatedFrom(const Handle<ConveyorView>& item, const GameEntityRef& info) {
    const ConveyorView* c = item.get();
    return c && c->entity == info;
}

Routine RobotPlatformBuildingView::coroUnitOnBase() {
    for (const Handle<ConveyorView>& c : conveyers.Items()) {
        if (c) c->StartAnim();
    }
    // The belts run for 10 s plus a random part of up to 20 s: a value of 0.25 makes it 15 s.
    co_await waitSeconds(10.0 + 20.0 * platform().random().value01());
    // The list is read afresh, since links may have changed during the wait.
    for (const Handle<ConveyorView>& c : conveyers.Items()) {
        if (c) c->StopAnim();
    }
}

void RobotPlatformBuildingView::stopListening() {
    // Outside a running level the reference is dropped without calling the entity.
    if (!levelRunning()) listenedTo_ = nullptr;
    if (GameEntity* e = listenedTo_.get(); e && e->hasLinkedBuildingsListener())
        e->RemoveLinkedBuildingsListener(this, true);
    listenedTo_ = nullptr;
}

void RobotPlatformBuildingView::onDestroy() {
    stopListening();
    BuildingView::onDestroy();
}

}  // namespace vh::presentation
