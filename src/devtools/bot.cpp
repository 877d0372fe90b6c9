/*
 * Plays the running level through the same `MapLogic` player calls at each step and records what
 * happens in a shared report. `start` attaches the component; `onCreate` binds the level, looks up
 * the design rows and starts two routines, the step script `coro` and the upkeep loop
 * `coroFactories`. The script waits through `pause`, which now and then simulates an absence by an
 * offline catch-up. `stop` and `fail` only raise a flag and destroy the object, so a routine has
 * to test `stopping()` after a wait before it acts again. `onUpdate` samples the report and
 * notices a script that died.
 */
#include "devtools/bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "engine/scene.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "simulation/map_logic.h"
#include "simulation/offline_catch_up.h"
#include "simulation/time_utils.h"

namespace vh {

Bot* Bot::instance = nullptr;

namespace {

// An upgrade with no live entity, or an entity without the component, counts as level 0.
int upgradeLevel(const GUpgrade& u) {
    GameEntity* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
}

// A negative maximum means no limit. With a maximum of 3, level 2 may still be bought and level 3
// may not.
bool atMaxLevel(const GUpgrade& u) {
    return u.maxLevel >= 0 && upgradeLevel(u) >= u.maxLevel;
}

// The row of the same kind one tier up, when the level lets the player build it: a tier the
// level keeps locked would have the platforms torn down and nothing put in their place.
const GBuilding* availableNextTier(const GBuilding& b) {
    const GBuilding* next = GExt::getNextTier(b);
    if (next == nullptr) return nullptr;
    GameEntity* proto = EntityService::protoOf(next);
    if (proto == nullptr || !proto->hasBuildingProto() || !proto->buildingProto().isAvailable) return nullptr;
    return next;
}

// Compares row pointers, so another tier of the same kind on the cell does not count as standing
// there.
bool standsAt(GameEntity* e, const GBuilding* data) {
    return e != nullptr && e->hasBuilding() && !e->isRemoved() && e->building().data == data;
}

}  // namespace

// Keeps the error lines logged while the bot runs, for its report, and passes every line on.
class Bot::ErrorRecorder final : public LogSink {
  public:
    explicit ErrorRecorder(std::shared_ptr<Report> report) : report_(std::move(report)) {
        previous_ = Log::setSink(this);
    }
    ~ErrorRecorder() override {
        // Only put the previous sink back when nobody installed another one on top since.
        LogSink* current = Log::setSink(previous_);
        // `setSink` hands back the sink it replaces, so the swap above is also how the destructor
        // learns who was installed. A foreign sink goes straight back in.
        if (current != this) Log::setSink(current);
    }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    void write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Error) report_->errors.emplace_back(text);
        if (previous_ != nullptr) previous_->write(level, text);
    }

  private:
    std::shared_ptr<Report> report_;
    LogSink* previous_ = nullptr;
};

// Notes each weed that appears on the map, during play and during an absence alike, in the report.
// A weed that grows replaces its component: that is no new weed.
class Bot::WeedRecorder final : public ecs::GroupObserver {
  public:
    WeedRecorder(Bot& bot, ecs::Group& group) : bot_(bot), group_(&group) {
        group_->addObserver(this, ecs::Group::kAdded | ecs::Group::kReplacementAsUpdate);
    }
    ~WeedRecorder() override {
        if (group_ != nullptr) group_->removeObserver(this);
    }
    WeedRecorder(const WeedRecorder&) = delete;
    WeedRecorder& operator=(const WeedRecorder&) = delete;

    void onEntityAdded(ecs::Group&, ecs::Entity& entity, int, ecs::IComponent*) override {
        const auto& weed = static_cast<GameEntity&>(entity);
        // The group matches only entities that have both a weed and a position, so the position
        // can be read without a check.
        const Point p = weed.position().value;
        bot_.report->weeds.push_back({bot_.now(), p.x, p.y});
    }
    // Once the group is gone the destructor must not unregister from it, hence the cleared
    // pointer.
    void onGroupDestroyed(ecs::Group&) override { group_ = nullptr; }

  private:
    Bot& bot_;
    ecs::Group* group_;
};

const char* Bot::stepName(int step) {
    switch (step) {
        case kBuildMiners:
            return "miners";
        case kSecondStation:
            return "second station";
        case kFirstResearch:
            return "first research";
        case kEngineers:
            return "engineers";
        case kLaboratories:
            return "laboratories";
        case kPlatformResearch:
            return "platform and refiller research";
        case kFactories:
            return "factories";
        case kTotalTime:
            return "total time";
        case kForever:
            return "upgrades and platform tiers";
        default:
            return "not started";
    }
}

// A running bot is returned as it is, and the report and the script flag passed here are then
// ignored. Without a loaded level the result is null. A null report is replaced by a new one, so
// the bot can write to it without checks.
Bot* Bot::start(Scene& scene, std::shared_ptr<Report> report, bool runScript) {
    if (instance != nullptr) return instance;
    if (MapLogic::instance == nullptr) {
        Log::error("bot: no level is loaded");
        return nullptr;
    }
    GameObject* object = scene.create("bot");
    return object->addComponent<Bot>(report != nullptr ? std::move(report) : std::make_shared<Report>(),
                                     runScript);
}

void Bot::stop() {
    Bot* bot = instance;
    if (bot == nullptr) return;
    // Cleared before the object is destroyed, so a second `stop` does nothing and a new bot can be
    // started meanwhile. That is also why the destructor and `onDestroy` clear the pointer only
    // when it still names this bot.
    instance = nullptr;
    bot->stopping_ = true;
    bot->scene().destroy(&bot->gameObject());
}

Bot::Bot(std::shared_ptr<Report> r, bool runScript) : report(std::move(r)), runScript_(runScript) {}

Bot::~Bot() {
    if (instance == this) instance = nullptr;
}

void Bot::onCreate() {
    // The order here matters. `resolveRows` can end in `fail`, which calls `stop`, and that finds
    // the bot through `instance`; the error recorder must be in place by then for the line to
    // reach the report.
    instance = this;
    errors_ = std::make_unique<ErrorRecorder>(report);
    logic = MapLogic::instance;
    contexts = &logic->contexts();
    game = &contexts->game();
    economic = &contexts->economic();
    weeds_ = std::make_unique<WeedRecorder>(
        *this, game->GetGroup(GameMatcher::AllOf({GameMatcher::Weed(), GameMatcher::Position()})));
    if (const GLevel* level = logic->currentLevel()) report->level = level->id;
    lastWakeUp = now();
    // Without the script the bot still records errors, weeds, goals and samples, but starts no
    // routine and touches nothing on the map.
    if (!resolveRows() || !runScript_) return;
    script_ = startRoutine(coro());
    if (!stopping()) upkeep_ = startRoutine(coroFactories());
}

void Bot::onUpdate(float /*dt*/) {
    if (stopping()) return;
    // A routine that failed on its own (an exception caught by the scheduler, already logged)
    // leaves the bot without a script: end it as failed rather than idle for ever.
    if (runScript_ && !scriptEnded_ && !scene().routines().isRunning(script_)) {
        // `coro` leaves early only when the bot is stopping or right after `fail`, and otherwise
        // sets `scriptEnded_`. A script that is no longer running with neither of these true must
        // have thrown.
        failed_ = true;
        report->failed = true;
        report->endReason = "the script ended by an error";
        updateReport();
        stop();
        return;
    }
    noteGoals();
    // Measured in simulated seconds: about one sample an hour of game time. `sample` moves
    // `lastSampleAt_`, so an update made for another reason also postpones the next one.
    if (now() - lastSampleAt_ >= 3600) updateReport();
}

void Bot::onDestroy() {
    // Takes the last figures while both recorders still exist; they are released only afterwards.
    updateReport();
    weeds_.reset();
    errors_.reset();
    if (instance == this) instance = nullptr;
}

// The level's simulated time in seconds, not the wall clock. It is 0 before the bot is bound to a
// level or while the level has no time component.
double Bot::now() const {
    return game != nullptr && game->hasCurrentTime() ? game->currentTime().totalSeconds : 0.0;
}

void Bot::enterStep(int step) {
    step_ = step;
    report->steps.push_back({step, stepName(step), now()});
    Log::infoF("bot: step {0} ({1}) at {2} s", step, stepName(step), now());
    updateReport();
}

// Only the first failure counts: a later one neither changes the end reason nor logs a line. The
// report is updated before `stop`, so it holds the state at the moment of failure.
void Bot::fail(const std::string& line) {
    if (failed_) return;
    Log::error(line);
    failed_ = true;
    report->failed = true;
    report->endReason = line;
    updateReport();
    stop();
}

void Bot::sample() {
    // Several updates at one moment keep one sample, the latest.
    if (!report->samples.empty() && report->samples.back().at == now()) report->samples.pop_back();
    Report::Sample s;
    s.at = now();
    const EngNotation money = economic->hasMoney() ? economic->money().value : EngNotation::zero;
    const EngNotation science = economic->hasScience() ? economic->science().value : EngNotation::zero;
    s.money = money.ToString();
    s.science = science.ToString();
    s.moneyValue = money.toDouble();
    s.scienceValue = science.toDouble();
    s.gold = game->hasGold() ? game->gold().value : 0;
    report->samples.push_back(std::move(s));
    lastSampleAt_ = now();
}

void Bot::noteGoals() {
    for (ecs::Entity* raw : contexts->other().GetGroup(OtherMatcher::Goal())) {
        auto* goal = static_cast<OtherEntity*>(raw);
        const std::string& id = goal->goal().id;
        auto it = std::find_if(report->goals.begin(), report->goals.end(),
                               [&](const Report::Goal& g) { return g.id == id; });
        // The insert may move the vector's storage, so the search result is replaced by the
        // iterator that insert returns.
        if (it == report->goals.end()) it = report->goals.insert(report->goals.end(), Report::Goal{id, {}});
        // The time is written once and kept, even if the goal's entity changes later.
        if (!it->completedAt && goal->isCompleted()) {
            it->completedAt = now();
            Log::infoF("bot: goal {0} met at {1} s", id, now());
        }
    }
}

void Bot::updateReport() {
    // If the level was replaced or never bound, the entity groups are not read and the report goes
    // out with the figures it already has.
    if (logic == nullptr || MapLogic::instance != logic) {
        report->update();
        return;
    }
    sample();
    noteGoals();
    // Counted afresh at each update, so buildings erased since the last one drop out.
    report->buildings.clear();
    for (ecs::Entity* raw : game->GetGroup(GameMatcher::Building())) {
        auto* b = static_cast<GameEntity*>(raw);
        if (!b->isRemoved() && b->building().data != nullptr) ++report->buildings[b->building().data->id];
    }
    report->researches = static_cast<int>(game->GetGroup(GameMatcher::Research()).count());
    int levels = 0;
    for (const GUpgrade* u : GUpgrade::items()) levels += upgradeLevel(*u);
    report->upgradeLevels = levels;
    report->simulatedSeconds = now();
    report->update();
}

bool Bot::resolveRows() {
    // The script's rows are looked up once, when the bot is made: a design document without one
    // of them ends the bot before it has touched the map, with the lookup's own message.
    try {
        // The lookups ignore letter case, so "refiller1" and "OreConverter1" need not match the
        // document's spelling. An unknown id throws and is turned into `fail` below.
        rows_.energy = &GBuilding::get("energy1");
        rows_.station = &GStation::get("alpha2");
        rows_.research1 = &GResearch::get("research1");
        rows_.engineers = &GResearch::get("Engineers1");
        rows_.ship = &GResearch::get("Ship1");
        rows_.refillerResearch = &GResearch::get("Refiller1");
        factoryData = &GBuilding::get("OreConverter1");
        shipData = &GBuilding::get("Ship1");
        rows_.refiller = &GBuilding::get("refiller1");
    } catch (const std::exception& e) {
        fail(std::string("bot stopped: ") + e.what());
        return false;
    }
    // The list can hold null entries for empty links, so the front is tested as well as the size.
    // That first building is the laboratory for the rest of the script.
    if (rows_.research1->buildings.empty() || rows_.research1->buildings.front() == nullptr) {
        fail("bot stopped: research " + rows_.research1->id + " opens no building");
        return false;
    }
    rows_.laboratory = rows_.research1->buildings.front();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Routines

Routine Bot::coroSleep() {
    // Does nothing until `kAwakeSeconds` of simulated time have passed since the last wake-up,
    // which lets each waiting loop call it freely.
    if (now() - lastWakeUp < kAwakeSeconds) co_return;
    const double began = now();
    // The absence ends at the run's end, when that comes first.
    const double length = endsAt ? std::min(kAbsenceSeconds, *endsAt - began) : kAbsenceSeconds;
    // A catch-up may simulate less than was asked, so the loop asks for the remainder. With a
    // length of 600 and a first pass of 400, the second pass asks for 200. When the run's end has
    // already passed, the length is not positive and the body is skipped.
    while (!stopping() && now() - began < length) {
        // The catch-up measures the absence from the last world time to the platform clock.
        const double left = length - (now() - began);
        const int64_t nowTicks = platform().clock().utcTicks();
        // Moves the last world time back by the missing seconds instead of touching the clock.
        // Rounding up to a whole tick keeps a tiny remainder from becoming an absence of zero.
        economic->ReplaceLastWorldTime(
            UtcTime(nowTicks - static_cast<int64_t>(std::ceil(left * static_cast<double>(kTicksPerSecond)))));
        const double before = now();
        const CatchUpReport r = OfflineCatchUp::resumeGame(*logic, false);
        report->catchUps.push_back({r.elapsedMilliseconds, now() - before, r.steps});
        ++absences_;
        if (!(now() > before)) {
            // Nothing was simulated (a tutorial level caps the absence at zero, say): waiting
            // here would never end.
            Log::warning("bot: the catch-up simulated no time");
            break;
        }
        co_await nextFrame();
    }
    // Set even after a catch-up that simulated nothing, so the next attempt waits for a full
    // waking period first.
    lastWakeUp = now();
    updateReport();
}

// The wait step of the polling loops. After a catch-up that simulated time, `coroSleep` has
// already given up a frame, so one is awaited here only when no catch-up ran. Without that a loop
// could spin inside a single frame.
Routine Bot::pause() {
    const int before = absences_;
    co_await coroSleep();
    if (absences_ == before && !stopping()) co_await nextFrame();
}

// Having exactly the amount is enough. The wait also ends when the bot is stopping, so a return
// does not prove that the money is there.
Routine Bot::coroWaitMoney(EngNotation amount) {
    while (!stopping() && amount > logic->GetPlayerMoney()) co_await pause();
}

Routine Bot::coroWaitScience(EngNotation amount) {
    while (!stopping() && amount > logic->GetPlayerScience()) co_await pause();
}

// Hands out cells from a cached list and reads a new one from the level when the cache runs out.
// Null means the level reported no free cell at all.
GameEntity* Bot::getFreeCell() {
    while (true) {
        if (freeCells.empty()) {
            for (GameEntity* e : logic->getFreeCellsList()) freeCells.emplace_back(e);
            if (freeCells.empty()) return nullptr;
        }
        GameEntity* cell = freeCells.front().get();
        freeCells.pop_front();
        // A cell taken or destroyed since the list was read is skipped.
        if (cell != nullptr && !cell->hasBuildingLink() && !cell->hasObstacle()) return cell;
    }
}

// Each cell is tried once per reading of the list. If the money is short the cell is dropped, and
// it turns up again when the list is read anew, so the loop ends only when no cell is free or the
// bot stops.
Routine Bot::buildAll(const GBuilding* building) {
    while (!stopping()) {
        GameEntity* cell = getFreeCell();
        if (cell == nullptr) co_return;
        if (cell->hasPosition() && logic->GetPlayerMoney() >= building->cost) {
            logic->PlayerBuild(*building, cell->position().value);
        }
        co_await pause();
    }
}

// `stop` is asked before each purchase and gets the next cost. At the maximum level nothing is
// bought, but the loop keeps waiting for `stop` to agree. The function is taken by value so that
// it lives in the coroutine's frame across the waits.
Routine Bot::coroUpgrade(const GUpgrade* upgrade, std::function<bool(const EngNotation&)> stop) {
    while (!stopping()) {
        const EngNotation cost = GExt::getNextCost(*upgrade);
        if (stop(cost)) co_return;
        if (logic->GetPlayerMoney() >= cost && !atMaxLevel(*upgrade)) {
            logic->PlayerBuyUpgrade(*upgrade);
            ++report->upgradesBought;
        }
        co_await pause();
    }
}

bool Bot::tryUpgrade(const GUpgrade& upgrade) {
    if (atMaxLevel(upgrade) || logic->GetPlayerMoney() < GExt::getNextCost(upgrade)) return false;
    logic->PlayerBuyUpgrade(upgrade);
    ++report->upgradesBought;
    return true;
}

Routine Bot::coroUpgradeAndResearch(const GUpgrade* upgrade, const GResearch* research) {
    Log::info("coroUpgradeAndResearch " + upgrade->id + " -> " + research->id);
    if (logic->HasResearch(*research)) co_return;
    // Spends money on the upgrade until science exceeds the research cost. The comparison is
    // strict, so science equal to the cost keeps it going.
    co_await coroUpgrade(
        upgrade, [this, research](const EngNotation&) { return logic->GetPlayerScience() > research->cost; });
    if (stopping()) co_return;
    logic->PlayerBuyResearch(*research);
}

Routine Bot::coroResearch(const GResearch* research) {
    while (!stopping()) {
        const GCurrency* currency = research->currency;
        const bool affordable =
            currency != nullptr && ((currency->science && research->cost <= logic->GetPlayerScience()) ||
                                    (currency->money && research->cost <= logic->GetPlayerMoney()));
        if (affordable) {
            logic->PlayerBuyResearch(*research);
            co_return;
        }
        co_await pause();
    }
}

Routine Bot::coroResearchBuilding(const GBuilding* building) {
    const GResearch* wanted = nullptr;
    // Walks toward the root and overwrites the candidate each time, leaving the missing research
    // nearest the root. For c -> b -> a with only a owned, it passes c and ends with b. One call
    // buys just that one.
    for (const GResearch* r = building->research; r != nullptr; r = r->prev) {
        if (!logic->HasResearch(*r)) wanted = r;
    }
    if (wanted != nullptr) co_await coroResearch(wanted);
}

void Bot::removeBuildings(const GBuilding& building, float rate) {
    // Positions are collected first because erasing changes the group being walked.
    std::vector<Point> matching;
    for (ecs::Entity* raw : game->GetGroup(GameMatcher::Building())) {
        auto* b = static_cast<GameEntity*>(raw);
        if (standsAt(b, &building) && b->hasPosition()) matching.push_back(b->position().value);
    }
    // The count is cut down to a whole number: 5 buildings at a rate of 0.5 give 2. The minimum
    // below keeps a rate above 1 from adding empty points.
    const auto count = static_cast<size_t>(static_cast<double>(matching.size()) * static_cast<double>(rate));
    matching.resize(std::min(count, matching.size()));
    if (!matching.empty()) logic->PlayerErase(matching);
}

Routine Bot::coroBuildAt(const GBuilding* building, Point cell) {
    if (building == nullptr) co_return;
    // Makes repeated passes over the map cheap: a cell that already holds this row is neither
    // erased nor paid for again.
    if (standsAt(logic->GetBuildingEntityAt(cell), building)) co_return;
    while (!stopping() && logic->GetPlayerMoney() < building->cost) co_await pause();
    if (stopping()) co_return;
    // Clears the whole footprint, so a 2 by 3 building erases six cells, and a size of zero still
    // clears one. The price was waited for first, so the old building stays up until the new one
    // can be afforded.
    for (int dx = 0; dx < std::max(1, building->size.x); ++dx) {
        for (int dy = 0; dy < std::max(1, building->size.y); ++dy) {
            logic->PlayerErase({Point(cell.x + dx, cell.y + dy)});
        }
    }
    while (!stopping() && logic->GetPlayerMoney() < building->cost) co_await pause();
    if (stopping()) co_return;
    logic->PlayerBuild(*building, cell);
}

Routine Bot::coroBuildFactories() {
    // The cells are read once: building and erasing below change the groups they come from.
    std::vector<Point> cells;
    for (ecs::Entity* raw :
         game->GetGroup(GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::Cell()}))) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->hasObstacle()) cells.push_back(e->position().value);
    }
    for (const Point p : cells) {
        if (stopping()) co_return;
        // A checkerboard: (0, 0) gets a factory and (1, 0) a ship platform. The test is against
        // zero because the remainder of a negative sum is -1, as for (-1, 0).
        const bool odd = ((p.x + p.y) % 2) != 0;
        co_await coroBuildAt(odd ? shipData : factoryData, p);
    }
    // When everything already stands, none of the calls above waits, so this gives the frame back
    // at least once.
    if (!stopping()) co_await pause();
}

EngNotation Bot::getTotalProduction() {
    EngNotation factories = EngNotation::zero;
    for (ecs::Entity* raw : game->GetGroup(GameMatcher::Factory())) {
        factories = factories + static_cast<GameEntity*>(raw)->factory().productionPerSecond;
    }
    if (TimeUtils::DELTA_TIME > 0) factories = factories / TimeUtils::DELTA_TIME;
    const EngNotation miners =
        economic->hasMinersProduction() ? economic->minersProduction().value : EngNotation::zero;
    // The one keeps the quotients below finite on a map that produces nothing.
    return factories + miners + EngNotation::one;
}

Routine Bot::coro() {
    const GBuilding& energy = *rows_.energy;
    const GBuilding& lab = *rows_.laboratory;

    enterStep(kBuildMiners);
    lastWakeUp = now();
    co_await buildAll(&energy);
    if (stopping()) co_return;

    enterStep(kSecondStation);
    if (!logic->IsStationBought(rows_.station)) {
        // Read once and captured by value, so the upgrade test, the wait and the purchase all use
        // the same price.
        const EngNotation price = logic->getNextStationPrice(*rows_.station);
        if (!energy.upgrades.empty() && energy.upgrades.front() != nullptr) {
            // Upgrade while the station is still more than four upgrades' waiting time away.
            co_await coroUpgrade(energy.upgrades.front(), [this, price](const EngNotation& cost) {
                const EngNotation money = logic->GetPlayerMoney();
                // With a price of 1000, money 200 and an upgrade at 220, the sides are 800 and 80,
                // so upgrading goes on. With money 950 and an upgrade at 1000 they are 50 and 200,
                // and the saving starts.
                EngNotation toStation = price - money;
                EngNotation toUpgrade = (cost - money) * 4;
                const EngNotation production = economic->minersProduction().value;
                // Dividing both sides by the same positive rate turns money into waiting time
                // without changing which is smaller; the test avoids dividing by zero.
                if (production > EngNotation::zero) {
                    toStation = toStation / production;
                    toUpgrade = toUpgrade / production;
                }
                return toStation < toUpgrade;
            });
        }
        co_await coroWaitMoney(price);
        if (stopping()) co_return;
        logic->playerBuyNextStation(price, *rows_.station);
        co_await buildAll(&energy);
    }
    if (stopping()) co_return;

    enterStep(kFirstResearch);
    co_await coroWaitMoney(rows_.research1->cost);
    if (stopping()) co_return;
    if (!logic->HasResearch(*rows_.research1)) {
        logic->PlayerBuyResearch(*rows_.research1);
        // Tearing down half of the miners frees the cells that `buildAll` then fills with
        // laboratories.
        removeBuildings(energy, 0.5f);
        co_await buildAll(&lab);
    }
    if (stopping()) co_return;

    const GUpgrade* labUpgrade = lab.upgrades.empty() ? nullptr : lab.upgrades.front();
    if (labUpgrade == nullptr) {
        fail("bot stopped: building " + lab.id + " has no upgrade");
        co_return;
    }
    enterStep(kEngineers);
    co_await coroUpgradeAndResearch(labUpgrade, rows_.engineers);
    if (stopping()) co_return;

    enterStep(kLaboratories);
    co_await coroWaitMoney(lab.cost * 30);
    if (stopping()) co_return;
    // Takes half of what the first removal left. No miners are built in between, so 20 become 10
    // and then 5. Waiting for the price of thirty laboratories first keeps the freed cells from
    // standing empty for long.
    removeBuildings(energy, 0.5f);
    co_await buildAll(&lab);
    if (stopping()) co_return;

    enterStep(kPlatformResearch);
    co_await coroUpgradeAndResearch(labUpgrade, rows_.ship);
    if (stopping()) co_return;
    co_await coroUpgradeAndResearch(labUpgrade, rows_.refillerResearch);
    if (stopping()) co_return;

    enterStep(kFactories);
    co_await coroBuildFactories();
    if (stopping()) co_return;
    co_await coroBuildAt(rows_.refiller, Point(-1, 2));
    if (stopping()) co_return;

    enterStep(kTotalTime);
    // Simulated minutes up to this point, absences included.
    report->totalTimeMinutes = now() / 60;
    Log::infoF("total time: {0}min", now() / 60);

    enterStep(kForever);
    foreverSince_ = now();
    while (!stopping()) {
        const GUpgrade* shipUp = GExt::getUpgrade(*shipData, UpgradeType::Production);
        const GUpgrade* factoryUp = GExt::getUpgrade(*factoryData, UpgradeType::Production);
        const EngNotation total = getTotalProduction();
        if (shipUp != nullptr && factoryUp != nullptr) {
            // Both costs are divided by the same total, so the cheaper next level wins; on a tie
            // the factory upgrade is bought.
            tryUpgrade(GExt::getNextCost(*shipUp) / total < GExt::getNextCost(*factoryUp) / total
                           ? *shipUp
                           : *factoryUp);
        } else if (shipUp != nullptr || factoryUp != nullptr) {
            tryUpgrade(shipUp != nullptr ? *shipUp : *factoryUp);
        }
        const GBuilding* next = availableNextTier(*shipData);
        const GResearch* research = next != nullptr ? next->research : nullptr;
        if (next != nullptr && (research == nullptr || research->cost <= logic->GetPlayerScience())) {
            if (research != nullptr) logic->PlayerBuyResearch(*research);
            // Only the platform row moves up; `factoryData` stays the same. The rebuild therefore
            // replaces the odd cells and passes over the factories, and the next round looks up
            // the upgrade of the new tier.
            shipData = next;
            co_await coroBuildFactories();
            if (stopping()) co_return;
        }
        co_await pause();
    }
    scriptEnded_ = true;
}

// Runs beside the script. Each round picks its entities anew after a wait and keeps no entity
// pointer across one, since the script may erase buildings in the meantime.
Routine Bot::coroFactories() {
    while (!stopping()) {
        GameEntity* fullest = nullptr;
        double most = 0;
        for (GameEntity* c : logic->getBuildings(
                 [](GameEntity& e) {
                     return e.hasBuilding() && !e.isRemoved() && e.building().data != nullptr &&
                            e.building().data->type == BuildingType::OreConverter && e.hasPosition();
                 },
                 9999)) {
            const double collected =
                c->hasCollectedBuildingEnergy() ? c->collectedBuildingEnergy().collected.toDouble() : 0;
            // The null test lets the first factory in even with nothing collected; later ones must
            // hold strictly more.
            if (fullest == nullptr || collected > most) {
                fullest = c;
                most = collected;
            }
        }
        if (fullest != nullptr) {
            logic->playerCollectBuildingReward(fullest->position().value);
            co_await waitSeconds(1);
            if (stopping()) co_return;
        }

        GameEntity* emptiest = nullptr;
        for (GameEntity* s :
             logic->getBuildings([](GameEntity& e) { return e.hasFuel() && !e.isRemoved(); }, 9999)) {
            // Finds the entity with the least fuel time left; the first one found wins a tie.
            if (emptiest == nullptr || s->fuel().secondsLeft < emptiest->fuel().secondsLeft) emptiest = s;
        }
        if (emptiest != nullptr) {
            emptiest->isPlayerWantRefill(true);
            co_await waitSeconds(1);
            if (stopping()) co_return;
        }

        if (GameEntity* weed = logic->getWeed()) logic->playerRemoveWeedMini(*weed);
        // Waits even when nothing was found to do, so a round on an empty map still gives up
        // control.
        co_await waitSeconds(1);
    }
}

}  // namespace vh
