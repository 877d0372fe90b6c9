#pragma once
// The automatic player: a developer tool that plays the loaded level by itself through the
// player's own commands. It fills free cells, buys the second station, researches, upgrades,
// builds ore converters with platforms around them and a refiller, collects, refuels and clears
// weeds, and it jumps ahead by simulated absences of six hours whenever a quarter of an hour of
// play has passed (shorter when the run's end is nearer than that). Times here are the simulation's
// (CurrentTime.totalSeconds), never wall time.
//
// The bot lives on the scene object "bot"; its two routines (the script and the upkeep) are
// hosted there and end with it. A run's progress goes into its Report.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devtools/report.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "model/contexts.h"
#include "values/eng_notation.h"
#include "values/point.h"

namespace vh {

class MapLogic;
class Scene;
class GBuilding;
class GResearch;
class GStation;
class GUpgrade;

class Bot final : public Component {
  public:
    // Script steps, in order; the report names them.
    enum Step {
        kNotStarted = 0,
        kBuildMiners = 1,
        kSecondStation = 2,
        kFirstResearch = 3,
        kEngineers = 4,
        kLaboratories = 5,
        kPlatformResearch = 6,
        kFactories = 7,
        kTotalTime = 8,
        kForever = 9,
    };
    static const char* stepName(int step);

    // The first absence is simulated once this much play has passed since the last wake-up.
    static constexpr double kAwakeSeconds = 900;
    // What one absence simulates.
    static constexpr double kAbsenceSeconds = 6 * 3600;

    // The running bot, or null.
    static Bot* instance;

    // Creates the object "bot" in the scene and starts the bot on the loaded level (MapLogic's
    // instance); a bot that runs already is kept, and nothing else happens. Null without a level.
    // Without runScript the bot starts idle, for a developer (or a test) to run its routines.
    static Bot* start(Scene& scene, std::shared_ptr<Report> report = nullptr, bool runScript = true);
    // Destroys the running bot's object (its routines end with it).
    static void stop();
    static bool isActive() { return instance != nullptr; }

    Bot(std::shared_ptr<Report> report, bool runScript);
    ~Bot() override;

    std::shared_ptr<Report> report;
    const GBuilding* factoryData = nullptr;
    const GBuilding* shipData = nullptr;
    // Free cells still to visit, taken from the front; refilled only when empty.
    std::deque<GameEntityRef> freeCells;
    double lastWakeUp = 0;
    // Simulated seconds at which the run ends: no absence reaches past it. None: no end.
    std::optional<double> endsAt;

    MapLogic* logic = nullptr;
    Contexts* contexts = nullptr;
    GameContext* game = nullptr;
    EconomicContext* economic = nullptr;

    // Routines. Each returns at once when its wait is already over.
    Routine coroSleep();
    Routine coroWaitMoney(EngNotation amount);
    Routine coroWaitScience(EngNotation amount);
    Routine buildAll(const GBuilding* building);
    Routine coroUpgrade(const GUpgrade* upgrade, std::function<bool(const EngNotation&)> stop);
    Routine coroUpgradeAndResearch(const GUpgrade* upgrade, const GResearch* research);
    Routine coroResearch(const GResearch* research);
    Routine coroResearchBuilding(const GBuilding* building);
    Routine coroBuildAt(const GBuilding* building, Point cell);
    Routine coroBuildFactories();
    // The script and the upkeep.
    Routine coro();
    Routine coroFactories();

    // Queries and single commands.
    GameEntity* getFreeCell();
    bool tryUpgrade(const GUpgrade& upgrade);
    void removeBuildings(const GBuilding& building, float rate);
    EngNotation getTotalProduction();

    // The simulation's total seconds.
    double now() const;
    int step() const { return step_; }
    bool failed() const { return failed_; }
    // Simulated seconds at which the script entered its endless part, once it has.
    std::optional<double> foreverSince() const { return foreverSince_; }
    int absences() const { return absences_; }
    // Refreshes the report's figures (balances, buildings, goals) and writes it.
    void updateReport();

  protected:
    void onCreate() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    class ErrorRecorder;
    class WeedRecorder;

    // coroSleep, then one frame when it slept not: loops that go round again must not do so
    // within one frame.
    Routine pause();
    void enterStep(int step);
    // Ends the bot with one error line.
    void fail(const std::string& line);
    bool stopping() const { return failed_ || stopping_; }
    void sample();
    void noteGoals();
    // The design rows the script names; false (after one error line) when one is missing.
    bool resolveRows();

    int step_ = kNotStarted;
    bool failed_ = false;
    bool stopping_ = false;
    bool runScript_ = true;
    bool scriptEnded_ = false;
    std::optional<double> foreverSince_;
    double lastSampleAt_ = -1;
    int absences_ = 0;
    RoutineHandle script_;
    RoutineHandle upkeep_;
    std::unique_ptr<ErrorRecorder> errors_;
    std::unique_ptr<WeedRecorder> weeds_;

    struct Rows {
        const GBuilding* energy = nullptr;
        const GStation* station = nullptr;
        const GResearch* research1 = nullptr;
        const GResearch* engineers = nullptr;
        const GResearch* ship = nullptr;
        const GResearch* refillerResearch = nullptr;
        const GBuilding* refiller = nullptr;
        const GBuilding* laboratory = nullptr;  // the first building of research1
    } rows_;
};

}  // namespace vh
