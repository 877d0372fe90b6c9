#pragma once
// The welcome-back dialog over level1 booted from a new game with a miner running: the screen
// harness, a plain map screen at the root of the stack and the dialog's UI. An absence goes the
// way the map screen takes it: the snapshot at the pause, then the offline catch-up on return,
// which asks for the dialog when it is due.
#include <memory>
#include <string>

#include "data/design_data.h"
#include "model/contexts.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh::test {

class WelcomeMapUI : public StateUI {};
class WelcomeMapState : public GameState<WelcomeMapUI> {};
// Any other screen over the dialog (the store, when a price asks for gold).
class WelcomeOtherState : public GameState<> {};

struct WelcomeFixture {
    explicit WelcomeFixture(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        auto save = SaveStore::createNewGame(nullptr, false);
        save->shared.currentLevel3 = "level1";
        // Weeds would grow at random moments of the absence; a test plants its own.
        save->spawnWeedSecondsLeft = 100 * 24 * 3600;
        level.bootFromRecord(save);
        economic().ReplaceMoney(EngNotation(1000, 0));
        for (GameEntity* cell : level.logic().getFreeCellsList()) {
            if (!cell->hasPosition() || !level.logic().IsStationBought(cell->position().station)) continue;
            level.logic().PlayerBuild(GBuilding::get("Energy1"), cell->position().value);
            break;
        }
        h.addUI<WelcomeMapUI>("MapUI");
        ui = h.addUI<ResumeGameUI>("ResumeGameUI");
        States::Instance().AddState(std::make_unique<WelcomeMapState>());
        States::Instance().AddState(std::make_unique<WelcomeOtherState>());
        States::Instance().StartFrom("WelcomeMapState");
        log.clear();
    }
    // The screens' listener carriers live in the level's contexts: the stack goes first.
    ~WelcomeFixture() { States::reset(); }

    // The app paused now and came back seconds later. Without the pause's record the absence
    // record is what the save held: nothing (a bot's save, a level just switched to).
    CatchUpReport awayFor(double seconds, bool pauseRecord = true) {
        EconomicContext& e = economic();
        if (pauseRecord) e.ReplaceLastStats(e.science().value, e.money().value, 0, true, false, false);
        const int64_t now = platform().clock().utcTicks();
        e.ReplaceLastWorldTime(
            UtcTime(now - static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond))));
        const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic(), true);
        // The catch-up counts the steps from now; the return's frame is part of the next one.
        level.fixedClock().advance(TimeUtils::DELTA_TIME / 2);
        if (report.showWelcomeBack) ResumeGameState::open();
        h.frame();
        return report;
    }
    // One simulation step, then a frame of the screens.
    void step() {
        level.step();
        h.frame();
    }

    EconomicContext& economic() { return level.contexts().economic(); }
    ResumeGameWindow& window() { return *ui->window.get(); }
    ResumeGameState& state() { return *States::State<ResumeGameState>(); }

    ScreenHarness h;
    ScopedPlatform levelPlatform;  // the level's clocks, apart from the harness's
    SavedLevel level;
    LogCapture log;
    ResumeGameUI* ui = nullptr;
};

}  // namespace vh::test
