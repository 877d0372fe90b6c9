/*
 * Runs the transport ship's endless round trip from the office roof. xinit picks the clips for the
 * office's tier, makes the ship as a child of the building and starts the trip routine, which
 * awaits one flight or crystal clip after another. The ship turns itself to face its movement,
 * separately from the trip. Since the ship or its clips can go during a wait, they are held as
 * handles and tested again after it.
 */
#include "presentation/ore_sales_building_view.h"

#include <cmath>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/clip_ext.h"
#include "presentation/global.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

namespace {

// One clip serves both stops: it runs forward to load and backward to unload.
constexpr const char* kCrystals = "crystals_input";

// The take-off's hull sits on its roof pad up to this frame and lifts off after it
// (tools/building_art).
constexpr int kTouchdownFrame = 4;

// Tiers from this one on have no ship of their own.
constexpr int kFirstTierWithoutShip = 9;

// Keeps the sequence names to a single digit after the zero: tier 8 gives "8", while 9 and above
// give "1".
std::string tierDigit(int tier) {
    return std::to_string(tier < kFirstTierWithoutShip ? tier : 1);
}

double uniform(double from, double to) {
    return from + (to - from) * platform().random().value01();
}

// Over the anchor cell of a building, where the ship loads or unloads.
Vec3 stopOver(const GameEntity& building) {
    const Vec3 p = CellPositionUtils::Point2Vector(building.position().value, 0, 0);
    return {p.x, p.y + OreSalesBuildingView::kOverBuilding, p.z};
}

}  // namespace

// The crystals stay hidden until a stop plays them.
void OfficeShipFlyingView::onCreate() {
    if (ClipController* crystals = swfCrystals.get()) crystals->gameObject().setActive(false);
    prevPos = gameObject().localPosition();
}

void OfficeShipFlyingView::onLateUpdate(float /*dt*/) {
    GameObject& self = gameObject();
    const Vec3 p = self.localPosition();
    const float dx = p.x - prevPos.x;
    if (std::fabs(dx) > kFacingThreshold) {
        // Only the sign of the movement counts: x scale is set to exactly 1 or -1, while y and z
        // keep their values. A move straight up or down leaves the ship facing as before.
        const Vec3 s = self.localScale();
        self.setLocalScale({dx > 0 ? 1.0f : -1.0f, s.y, s.z});
    }
    prevPos = p;
}

std::string OreSalesBuildingView::startSequence(int tier) {
    return "transport_start_0" + tierDigit(tier);
}

std::string OreSalesBuildingView::flySequence(int tier) {
    return "transport_flight_0" + tierDigit(tier);
}

std::string OreSalesBuildingView::dustSequence(int tier) {
    return "dust_0" + tierDigit(tier);
}

void OreSalesBuildingView::xinit() {
    if (!_data) return;
    // The names are set before the routine starts, as the trip plays them by name on every round.
    animStart = startSequence(_data->tier);
    animFly = flySequence(_data->tier);
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    if (!g || !services) return;
    GameObject& self = gameObject();
    GameObject* object = services->engine().templates().instantiateAt(self.scene(), g->officeShipFlyingView,
                                                                      self.position(), &self);
    ship = object ? object->getComponent<OfficeShipFlyingView>() : nullptr;
    if (!ship) {
        if (object) {
            Log::errorF("template {0} has no ship", g->officeShipFlyingView);
            self.scene().destroy(object);
        }
        return;
    }
    // Read again now that the ship is in place, so its first late update does not take the placing
    // for a movement.
    ship->prevPos = object->localPosition();
    if (ClipController* clip = ship->mainClip.get()) clip->setSequence(animStart);
    startRoutine(coro());
}

// Called at take-off and again at touchdown. The clip's object is switched on for one pass and off
// again through a handle, as the ship may be gone by then.
void OreSalesBuildingView::dust() {
    OfficeShipFlyingView* s = ship.get();
    ClipController* clip = s ? s->swfDust.get() : nullptr;
    if (!clip) return;
    clip->gameObject().setActive(true);
    ClipExt::PlayAdv(*clip, dustSequence(_data ? _data->tier : 1), false, true);
    const Handle<GameObject> puff = &clip->gameObject();
    ClipExt::whenDoneByDuration(*clip, [puff] {
        if (GameObject* o = puff.get()) o->setActive(false);
    });
}

Routine OreSalesBuildingView::coroCrystals(bool forward) {
    OfficeShipFlyingView* s = ship.get();
    const Handle<ClipController> crystals = s ? s->swfCrystals : Handle<ClipController>();
    // With no crystal clip the stop ends at once and the trip goes on.
    if (!crystals) co_return;
    crystals->gameObject().setActive(true);
    ClipExt::PlayAdv(*crystals, kCrystals, false, forward);
    if (ViewServices* services = ViewServices::current())
        services->sound().play3d(sounds::kLoadingCrystals, &s->gameObject(), 0, kSoundDistance);
    while (crystals && crystals->isPlaying()) co_await nextFrame();
    if (crystals) crystals->gameObject().setActive(false);
}

Routine OreSalesBuildingView::coroMove(Vec3 target) {
    OfficeShipFlyingView* s = ship.get();
    ViewServices* services = ViewServices::current();
    if (!s || !services || !_data) co_return;
    GameObject* object = &s->gameObject();
    // Time grows with distance and with the root of the tier: 5 units take 5 seconds at tier 1 and
    // 10 seconds at tier 4.
    const double seconds = distance(object->position(), target) * std::sqrt(static_cast<double>(_data->tier));
    const TweenHandle move = services->tweens().moveTo(object, target, seconds);
    co_await waitTween(services->tweens(), move);
}

// Trips go on all the time on a busy map: the waits for a clip are loops in the trip's own
// routine rather than routines of their own, which would each be made anew.
Routine OreSalesBuildingView::coro() {
    co_await coroInitialWait();
    // A world position, like the stops over other buildings, so coroMove can take it as a target
    // for the way back.
    const Vec3 home = gameObject().position();
    for (;;) {
        for (;;) {
            // Looked up anew at each test, because the entity may go during the wait; without one
            // the ship stays on the roof.
            GameEntity* e = _entity.get();
            const bool full = EntityService::instance != nullptr && EntityService::instance->isEnergyFull();
            if (e && !full && !e->isBlocked()) break;
            co_await waitSeconds(kRetestSeconds);
        }
        // Fetched again for each trip; if the ship or its main clip has gone, the routine ends for
        // good.
        OfficeShipFlyingView* s = ship.get();
        if (!s || !s->mainClip) co_return;
        const Handle<ClipController> main = s->mainClip;

        // Take-off.
        ClipExt::PlayAdv(*main, animStart, false, true);
        dust();
        while (main && main->isPlaying()) co_await nextFrame();
        if (!main) co_return;
        ClipExt::PlayAdv(*main, animFly, true, true);

        // To a converter, once there is one.
        GameEntity* factory = nullptr;
        // The ship is already in the air here, so with no converter on the map it stays over the
        // office in its flight clip and asks again every 3 seconds.
        for (;;) {
            factory = MapLogic::instance ? MapLogic::instance->getRandomFactory() : nullptr;
            if (factory && factory->hasPosition()) break;
            co_await waitSeconds(kRetestSeconds);
        }
        // Copied out before the flight: the cell is needed again for choosing the battery, and the
        // factory may no longer exist once the waits are over.
        const Point converterCell = factory->position().value;
        co_await coroMove(stopOver(*factory));
        co_await coroCrystals(true);

        // On to a battery, when there is one, else straight home.
        GameEntity* battery =
            MapLogic::instance ? MapLogic::instance->getRandomWarehouse(converterCell) : nullptr;
        // Without a battery the unloading is skipped too, and the next flight is the one home.
        if (battery && battery->hasPosition()) {
            co_await coroMove(stopOver(*battery));
            co_await coroCrystals(false);
        }

        if (!main) co_return;
        ClipExt::PlayAdv(*main, animFly, true, true);
        co_await coroMove(home);

        // Landing: the take-off played backward; the dust blows when the hull is down on its pad.
        if (!main) co_return;
        // Frames count down in this backward pass, so the wait below ends once frame 4 is reached;
        // the dust then blows while the remaining frames play out.
        ClipExt::PlayAdv(*main, animStart, false, false);
        if (ViewServices* services = ViewServices::current(); services && ship)
            services->sound().play3d(sounds::kBoardingTransport, &ship->gameObject(), 0, kSoundDistance);
        while (main && main->isPlaying() && main->currentFrame() > kTouchdownFrame) co_await nextFrame();
        dust();
        while (main && main->isPlaying()) co_await nextFrame();

        // Rests 30 to 120 seconds, drawn anew after each trip, before the take-off conditions are
        // tested again.
        co_await waitSeconds(uniform(30, 120));
    }
}

}  // namespace vh::presentation
