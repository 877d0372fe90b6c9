#pragma once
// A small level under a headless engine for the automatic player's routines: the level harness
// (one open station of width x height cells from (0, 0), a manual UTC clock) stepped on the
// engine's fixed steps, with erased entities destroyed after each frame as the map view does.
#include <gtest/gtest.h>

#include <memory>

#include "devtools/bot.h"
#include "engine/engine.h"
#include "support/level_harness.h"

namespace vh::test {

class BotLevel {
  public:
    explicit BotLevel(LevelHarness::Options options = {}) : harness(options) {
        engine.addHook(FrameStage::FixedStep, [this] { harness.advance(EngineTime::kFixedDeltaTime); });
        engine.addHook(FrameStage::LateUpdate, [this] { destroyRemoved(); });
    }
    ~BotLevel() {
        Bot::stop();
        engine.runFrame(0);
    }

    // An idle bot: its routines run only when a test starts them.
    Bot& idleBot() {
        Bot* bot = Bot::start(engine.scene(), nullptr, false);
        if (bot == nullptr) throw std::runtime_error("bot did not start");
        return *bot;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(EngineTime::kMaxDeltaTime);
    }
    GameEntity* buildingAt(Point p) {
        for (GameEntity* e : GetEntitiesWithPosition(harness.contexts.game(), p)) {
            if (e->hasBuilding() && !e->isRemoved()) return e;
        }
        return nullptr;
    }
    std::string rowAt(Point p) {
        GameEntity* b = buildingAt(p);
        return b != nullptr ? b->building().data->id : "";
    }
    void destroyRemoved() {
        std::vector<GameEntity*> removed;
        for (ecs::Entity* e : harness.contexts.game().GetGroup(GameMatcher::Removed()))
            removed.push_back(static_cast<GameEntity*>(e));
        for (GameEntity* e : removed) e->Destroy();
    }

    LevelHarness harness;
    Engine engine{makeBackend({BackendKind::Null, 64, 64, "bot test"})};
};

}  // namespace vh::test
