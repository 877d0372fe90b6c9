/*
 * Forwards a level's research and upgrade events to the analytics calls. Init hangs this object on
 * a fresh entity as a listener, the handlers then filter what arrives, and Deinit destroys that
 * entity, which ends the reports.
 */
#include "simulation/analytics_listener.h"

#include <string>

#include "data/records.h"
#include "platform/analytics.h"
#include "platform/analytics_tracking.h"
#include "platform/text_format.h"
#include "simulation/map_logic.h"

namespace vh {

void AnalyticsListener::Init(Contexts& contexts, MapLogic& logic) {
    // A repeated Init drops the earlier carrier first; two live carriers would report each event
    // twice.
    Deinit();
    _contexts = &contexts;
    _logic = &logic;
    GameEntity& carrier = contexts.game().CreateEntity();
    carrier.AddAnyResearchListener(this);
    carrier.AddAnyUpgradeListener(this);
    carrier.AddAnyStationListener(this);
    _listener = GameEntityRef(carrier);
}

void AnalyticsListener::Deinit() {
    if (GameEntity* carrier = _listener.get()) carrier->Destroy();
    _listener = nullptr;
    _contexts = nullptr;
    _logic = nullptr;
}

// Without a logic this answers false, so callers still check _logic before using it.
bool AnalyticsListener::replaying() const {
    return _logic != nullptr && _logic->isResumingGame();
}

void AnalyticsListener::OnAnyResearch(GameEntity& /*entity*/, const GResearch* data) {
    if (data == nullptr || replaying()) return;
    Analytics::Custom("research", std::string("id"), data->id);
    if (_logic != nullptr) AnalyticsTracking::eventLevelUp(_logic->GetResearchLevel());
}

// Levels 30 and 60 are reported, 29 and 31 are not; 0 % 30 is also 0, hence the separate test for
// it.
void AnalyticsListener::OnAnyUpgrade(GameEntity& /*entity*/, const GUpgrade* data, int32_t level) {
    // Level 0 is where an upgrade starts, not a level reached.
    if (data == nullptr || level <= 0 || level % 30 != 0 || replaying()) return;
    Analytics::Custom("upgrade", std::string("id"), data->id, std::string("level"), toText(level));
}

void AnalyticsListener::OnAnyEngineerSentEvent(GameEntity& /*entity*/,
                                               const GameEntityRef& /*buildingEntity*/,
                                               const GameEntityRef& /*obstacleEntity*/, bool /*forward*/) {}

void AnalyticsListener::OnAnyStation(GameEntity& /*entity*/, const GStation* /*station*/,
                                     bool /*isPaidWithHard*/) {}

// A value of 2 sends "ascension" and then level 200; 0 sends only level 0.
void AnalyticsListener::OnAscension(OtherEntity& /*entity*/, int32_t value) {
    if (value > 0) Analytics::Custom("ascension");
    AnalyticsTracking::eventLevelUp(value * 100);
}

}  // namespace vh
