#pragma once
// Turns the level's research and upgrade events into analytics events: every research completed
// ("research", then the research level to the tracker) and every upgrade level that is a multiple
// of 30 ("upgrade"). Nothing is reported while the level replays the time the player was away.
// The map screen makes one per entry into the level.
#include <cstdint>

#include "model/contexts.h"
#include "model/listeners.h"

namespace vh {

class MapLogic;

class AnalyticsListener final : public IAnyResearchListener,
                                public IAnyUpgradeListener,
                                public IAnyEngineerSentEventListener,
                                public IAnyStationListener {
  public:
    AnalyticsListener() = default;
    ~AnalyticsListener() override = default;
    AnalyticsListener(const AnalyticsListener&) = delete;
    AnalyticsListener& operator=(const AnalyticsListener&) = delete;

    // Registers on a carrier entity of the Game context of contexts.
    void Init(Contexts& contexts, MapLogic& logic);
    // Destroys the carrier and forgets both; safe to call twice. Call it while the contexts still
    // exist, and before this object goes (the carrier would point at it).
    void Deinit();

    void OnAnyResearch(GameEntity& entity, const GResearch* data) override;
    void OnAnyUpgrade(GameEntity& entity, const GUpgrade* data, int32_t level) override;
    void OnAnyEngineerSentEvent(GameEntity& entity, const GameEntityRef& buildingEntity,
                                const GameEntityRef& obstacleEntity, bool forward) override;
    void OnAnyStation(GameEntity& entity, const GStation* station, bool isPaidWithHard) override;
    // An ascension report ("ascension" above 0, and the level value × 100); no event calls it.
    void OnAscension(OtherEntity& entity, int32_t value);

  private:
    bool replaying() const;

    Contexts* _contexts = nullptr;
    GameEntityRef _listener;
    MapLogic* _logic = nullptr;
};

}  // namespace vh
