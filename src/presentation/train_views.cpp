/*
 * Mirrors the train building's state onto the level's single train. The proxy takes the train from
 * a global handle in xinit; from then on the tier, the visual level, the bank's energy and the
 * trip timer flow through it to the locomotive and its wagons. The locomotive works on its own: it
 * turns the distance its object has covered into clip frames, whatever moved it. A missing train,
 * animator or clip makes the step concerned do nothing.
 */
#include "presentation/train_views.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/design_data.h"
#include "data/records.h"
#include "platform/destroy_list.h"
#include "presentation/clip_ext.h"
#include "presentation/map.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"

namespace vh::presentation {

namespace {
// Filled by TrainMono::onCreate and emptied by its onDestroy or by the callback given to
// DestroyList.
Handle<TrainMono> g_train;
}  // namespace

// --- Locomotive

void Locomotive::onCreate() {
    if (!Animator) return;
    Animator->on("eventBackReady", [this] { eventBackReady(); });
    Animator->on("eventStartReady", [this] { eventStartReady(); });
}

void Locomotive::onStart() {
    // Where the level placed the train, so its first frame does not count the placing as a move.
    lastPos = gameObject().position();
}

void Locomotive::eventBackReady() {
    if (Animator) Animator->setSpeed(0);
}

void Locomotive::eventStartReady() {
    if (Animator) Animator->setSpeed(0);
}

// Smaller moves leave lastPos alone, so slow motion adds up instead of being lost: at 0.04 units a
// frame the third frame sees 0.12, passes kMinMove and counts as 0.12 * 30 = 3.6 clip frames.
void Locomotive::onUpdate(float /*dt*/) {
    const Vec3 pos = gameObject().position();
    const Vec3 d = pos - lastPos;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= kMinMove) return;
    lastPos = pos;
    // A sequence without frames has nothing to show (and nothing to take a modulo by).
    const int count = clipController ? clipController->frameCount() : 0;
    // lastPos has already moved on, so distance covered without a usable clip is dropped and not
    // made up later.
    if (count <= 0) return;
    // A purely sideways move gives 0 and leaves the clip where it is.
    const float s = d.y > 0 ? 1.0f : (d.y < 0 ? -1.0f : 0.0f);
    frame += length * -s * kFramesPerUnit;
    const auto n = static_cast<float>(count);
    // fmod keeps the sign of its first argument, so a negative frame is lifted by whole loops
    // first. With 40 frames, -3.6 becomes 39996.4 and then 36.4, which shows frame 36.
    if (frame < 0) frame += 1000 * n;
    frame = std::fmod(frame, n);
    clipController->setCurrentFrame(static_cast<int>(frame));
}

// --- TrainMono

TrainMono* TrainMono::instance() {
    return g_train.get();
}

void TrainMono::onCreate() {
    g_train = this;
    DestroyList::Register([] { g_train = {}; });
}

void TrainMono::onDestroy() {
    // The comparison keeps the end of an older train from clearing the handle of a newer one.
    if (g_train.get() == this) g_train = {};
}

// --- TrainBuildingViewProxy

Locomotive* TrainBuildingViewProxy::locomotive() const {
    TrainMono* train = trainMono.get();
    return train ? train->head : nullptr;
}

void TrainBuildingViewProxy::xinit() {
    // Comes first because locomotive(), and through it every later step on the head and wagons,
    // reads this handle.
    trainMono = TrainMono::instance();
    if (TrainMono* train = trainMono.get()) train->gameObject().setActive(true);

    EconomicEntity* bank =
        MapLogic::instance ? MapLogic::instance->contexts().economic().xEnergyBankEntity() : nullptr;
    if (bank) {
        bank->AddEnergyListener(this);
        bank->AddEnergyProductionListener(this);
        // Remembered so that onDestroy leaves the same object's lists that were joined here.
        bank_ = bank;
    }
    if (GameEntity* e = Entity()) {
        e->AddAnySellEnergyEventListener(this);
        e->AddGameTimerStoppedListener(this);
        train_ = e;
    }

    // updateTier does nothing until updateData has supplied the building data; updateData calls it
    // again then.
    updateTier();
    updateWagons();
    if (Map* map = Map::instance()) {
        if (GameObject* drivers = map->Drivers.get()) drivers->setActive(true);
    }
    if (Locomotive* head = locomotive(); head && head->Animator) {
        // One reading sets both the flag and the starting state, so the two agree from the first
        // frame.
        const bool away = isAway();
        head->Animator->setBool("away", away);
        head->Animator->play(away ? "Sell" : "HeadMoveBack2", 1);
    }
    xpostResume();
}

void TrainBuildingViewProxy::onDestroy() {
    // The bank and the train entity may outlive the proxy: nothing of theirs may call a freed one.
    if (!levelRunning()) {
        // Once the level no longer runs, the references are dropped unread and both removal blocks
        // below are skipped.
        bank_ = nullptr;
        train_ = nullptr;
    }
    if (EconomicEntity* bank = bank_.get()) {
        if (bank->hasEnergyListener()) bank->RemoveEnergyListener(this, true);
        if (bank->hasEnergyProductionListener()) bank->RemoveEnergyProductionListener(this, true);
    }
    if (GameEntity* e = train_.get()) {
        if (e->hasAnySellEnergyEventListener()) e->RemoveAnySellEnergyEventListener(this, true);
        if (e->hasGameTimerStoppedListener()) e->RemoveGameTimerStoppedListener(this, true);
    }
    bank_ = nullptr;
    train_ = nullptr;
}

void TrainBuildingViewProxy::xvisualLevelChanged() {
    updateWagons();
}

void TrainBuildingViewProxy::updateData(const GBuilding& data) {
    // Only the address is kept, so the data must live as long as the proxy may call updateTier.
    _data = &data;
    updateTier();
}

void TrainBuildingViewProxy::updateTier() {
    Locomotive* head = locomotive();
    if (!head || !_data) return;
    const std::string tier = std::to_string(_data->tier);
    if (ClipController* clip = head->clipController) {
        clip->setSequence("train" + tier + "_flight");
        clip->setCurrentFrame(0);
    }
    // The running frame belongs to the old sequence; it restarts together with the clip.
    head->frame = 0;
    for (Wagon* wagon : head->Wagons) {
        if (!wagon || !wagon->swf) continue;
        wagon->swf->setSequence("trailer" + tier + "_filling");
        wagon->swf->setCurrentFrame(0);
    }
}

void TrainBuildingViewProxy::updateWagons() {
    wagonsCount = GGlobal::getWagonsCount(_visualUpgradeLevel);
    Locomotive* head = locomotive();
    if (!head) return;
    for (Wagon* wagon : head->Wagons) {
        if (wagon) wagon->gameObject().setActive(false);
    }
    // The negative case is cut off before the cast, which would turn -1 into a huge size. With 5
    // wagons, a count of 8 shows 5 and a count of -1 shows none.
    const size_t shown = std::min(head->Wagons.size(), static_cast<size_t>(std::max(0, wagonsCount)));
    for (size_t i = 0; i < shown; ++i) {
        if (Wagon* wagon = head->Wagons[i]) wagon->gameObject().setActive(true);
    }
}

// Without an entity or the service the train counts as being at the station. Exactly 8 seconds
// left is also not away.
bool TrainBuildingViewProxy::isAway() const {
    GameEntity* e = Entity();
    if (!e || !EntityService::instance) return false;
    return EntityService::instance->getTimerLeftSeconds(*e, 0) > kAwaySeconds;
}

void TrainBuildingViewProxy::onUpdate(float /*dt*/) {
    if (Locomotive* head = locomotive(); head && head->Animator) head->Animator->setBool("away", isAway());
}

void TrainBuildingViewProxy::OnEnergy(EconomicEntity& /*entity*/, const EngNotation& value,
                                      const EngNotation& maxValue) {
    // While away the wagons keep the frames they had.
    if (isAway()) return;
    // A catch-up runs many steps at once: only the bank emptied is worth showing.
    if (MapLogic::instanceResuming() && !value.isZero()) return;
    Locomotive* head = locomotive();
    if (!head) return;
    // An empty capacity shows empty wagons; a full bank the last frame, never one past it.
    float f = 0;
    if (!maxValue.isZero() && std::isfinite(maxValue.m))
        f = static_cast<float>((value / maxValue).toDouble());
    // The finite test is needed besides the clamp, since clamp would pass a NaN through to the
    // integer cast below.
    f = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
    const size_t shown = std::min(head->Wagons.size(), static_cast<size_t>(std::max(0, wagonsCount)));
    for (size_t i = 0; i < shown; ++i) {
        Wagon* wagon = head->Wagons[i];
        if (!wagon || !wagon->swf) continue;
        const int n = wagon->swf->frameCount();
        if (n <= 0) continue;
        // For a clip of 50 frames, half full gives frame 25, and full gives 50, which is cut to
        // the last frame, 49.
        const int end = std::min(n - 1, static_cast<int>(f * static_cast<float>(n)));
        ClipExt::DoPlayFrames(*wagon->swf, end, kFillSeconds);
    }
}

// These events need no work here: onUpdate polls the away state every frame and the fill arrives
// through OnEnergy.
void TrainBuildingViewProxy::OnTimerStopped(GameEntity& /*entity*/) {}
void TrainBuildingViewProxy::OnAnySellEnergyEvent(GameEntity& /*entity*/, const EngNotation& /*value*/) {}
void TrainBuildingViewProxy::OnEnergyProduction(EconomicEntity& /*entity*/, const EngNotation& /*value*/) {}

}  // namespace vh::presentation
