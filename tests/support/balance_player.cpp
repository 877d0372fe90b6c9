#include "balance_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/design_data.h"
#include "data/records.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "simulation/tutorial.h"
#include "support/saved_level.h"

namespace vh::test {

namespace {

constexpr Point kSides[4] = {Point(-1, 0), Point(1, 0), Point(0, 1), Point(0, -1)};
constexpr double kNever = std::numeric_limits<double>::infinity();

double num(const EngNotation& v) {
    return v.toDouble();
}

int upgradeLevel(const GUpgrade& u) {
    GameEntity* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
}

bool atMax(const GUpgrade& u) {
    return u.maxLevel >= 0 && upgradeLevel(u) >= u.maxLevel;
}

GameEntity* proto(const GBuilding* b) {
    return b != nullptr ? EntityService::protoOf(b) : nullptr;
}

bool buildable(const GBuilding* b) {
    GameEntity* p = proto(b);
    return p != nullptr && p->hasBuildingProto() && p->buildingProto().isUnlocked &&
           p->buildingProto().isAvailable;
}

// A row's values in force (with upgrades), and factors a candidate upgrade would apply on top.
struct RowValues {
    double production = 0;
    double warehouse = 0;
    double lifetime = 0;
    double cost = 0;
};

// The player's picture of the map: what stands on each usable cell. The income it derives is an
// estimate for choosing purchases; the level itself decides what is earned.
// The usable cells of the map in a dense rectangle: open, without a rock.
class CellMap {
  public:
    void reset(const std::vector<std::pair<Point, const GStation*>>& usable) {
        cells.clear();
        if (usable.empty()) return;
        int x0 = usable[0].first.x, y0 = usable[0].first.y, x1 = x0, y1 = y0;
        for (const auto& [p, s] : usable) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // A margin of two cells keeps every neighbourhood read inside the rectangle.
        x0_ = x0 - 3;
        y0_ = y0 - 3;
        w_ = x1 - x0 + 7;
        h_ = y1 - y0 + 7;
        rows_.assign(static_cast<size_t>(w_ * h_), nullptr);
        usable_.assign(static_cast<size_t>(w_ * h_), 0);
        stations_.assign(static_cast<size_t>(w_ * h_), nullptr);
        for (const auto& [p, s] : usable) {
            const int i = index(p);
            usable_[static_cast<size_t>(i)] = 1;
            stations_[static_cast<size_t>(i)] = s;
            cells.push_back(p);
        }
    }
    bool usable(Point p) const {
        const int i = index(p);
        return i >= 0 && usable_[static_cast<size_t>(i)] != 0;
    }
    const GBuilding* row(Point p) const {
        const int i = index(p);
        return i >= 0 ? rows_[static_cast<size_t>(i)] : nullptr;
    }
    // Only for usable cells.
    const GBuilding*& operator[](Point p) { return rows_[static_cast<size_t>(index(p))]; }
    const GStation* station(Point p) const {
        const int i = index(p);
        return i >= 0 ? stations_[static_cast<size_t>(i)] : nullptr;
    }

    std::vector<Point> cells;

  private:
    int index(Point p) const {
        const int x = p.x - x0_, y = p.y - y0_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
        return y * w_ + x;
    }
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
    std::vector<const GBuilding*> rows_;
    std::vector<char> usable_;
    std::vector<const GStation*> stations_;
};

class Model {
  public:
    CellMap at;
    std::set<const GStation*> refillers;
    const GBuilding* train = nullptr;
    double checkIn = 30;
    double neib = 0.1;
    double refuelMult = 0.1;
    double scienceWeight = 0;
    // Whether the player taps the converters' stores; without, ore the chain does not carry
    // earns nothing yet.
    bool taps = true;
    // What a credit of ore the chain does not carry yet is worth to a player who does not tap:
    // the chain's warning names the part that holds it back, and the player buys that part
    // next, so a converter counts in part before its offices, batteries and train are there,
    // and each of those counts for the rest of the ore it lets through.

    struct Totals {
        double miners = 0, science = 0, converted = 0, offices = 0, bank = 0, load = 0, stores = 0,
               refuel = 0;
        Totals& operator+=(const Totals& o) {
            miners += o.miners;
            science += o.science;
            converted += o.converted;
            offices += o.offices;
            bank += o.bank;
            load += o.load;
            stores += o.stores;
            refuel += o.refuel;
            return *this;
        }
        Totals& operator-=(const Totals& o) {
            miners -= o.miners;
            science -= o.science;
            converted -= o.converted;
            offices -= o.offices;
            bank -= o.bank;
            load -= o.load;
            stores -= o.stores;
            refuel -= o.refuel;
            return *this;
        }
    };

    // A row's values, read from its prototype the first time.
    RowValues& values(const GBuilding* b) {
        const auto i = static_cast<size_t>(b->_indexInArray);
        if (i >= rows_.size()) {
            rows_.resize(GBuilding::items().size() + i + 1);
            read_.resize(rows_.size(), 0);
        }
        if (!read_[i]) {
            RowValues v;
            if (GameEntity* p = proto(b); p != nullptr && p->hasBuildingProto()) {
                v.production = num(p->buildingProto().production);
                v.warehouse = num(p->buildingProto().warehouse);
                v.lifetime = p->buildingProto().lifetimeSeconds;
            }
            v.cost = num(b->cost);
            rows_[i] = v;
            read_[i] = 1;
        }
        return rows_[i];
    }

  private:
    std::vector<RowValues> rows_;
    std::vector<char> read_;

  public:
    const GBuilding* rowAt(Point p) const { return at.row(p); }
    bool is(Point p, BuildingType t) const {
        const GBuilding* b = rowAt(p);
        return b != nullptr && b->type == t;
    }

    // The share of the time a platform works: always with a refiller on its station, else until
    // its tank runs dry between two check-ins.
    double uptime(Point p, const GBuilding* ship) {
        if (const GStation* st = at.station(p); st != nullptr && refillers.count(st)) return 1.0;
        const double life = values(ship).lifetime;
        return life <= 0 ? 1.0 : std::min(1.0, life / checkIn);
    }

    double shipShare(Point s) {
        const GBuilding* ship = rowAt(s);
        int links = 0;
        for (Point d : kSides) links += is(s + d, BuildingType::OreConverter) ? 1 : 0;
        if (links == 0) return 0;
        return values(ship).production * uptime(s, ship) / links;
    }

    Totals contribution(Point p) {
        Totals t;
        const GBuilding* b = rowAt(p);
        if (b == nullptr) return t;
        const RowValues& v = values(b);
        switch (b->type) {
            case BuildingType::Energy:
            case BuildingType::Research: {
                int same = 0;
                for (Point d : kSides) same += is(p + d, b->type) ? 1 : 0;
                (b->type == BuildingType::Energy ? t.miners : t.science) = v.production * (1 + neib * same);
                break;
            }
            case BuildingType::OreConverter: {
                double in = 0;
                for (Point d : kSides)
                    if (is(p + d, BuildingType::Ship)) in += shipShare(p + d);
                t.converted = std::min(v.production, in);
                t.stores = v.warehouse;
                break;
            }
            case BuildingType::Ship: {
                int links = 0;
                for (Point d : kSides) links += is(p + d, BuildingType::OreConverter) ? 1 : 0;
                if (links > 0 && v.lifetime > 0) t.refuel = refuelMult * v.cost / v.lifetime * uptime(p, b);
                break;
            }
            case BuildingType::Office:
                t.offices = v.production;
                break;
            case BuildingType::Battery:
                t.bank = v.warehouse;
                t.load = v.production;
                break;
            default:
                break;
        }
        return t;
    }

    Totals totals() {
        Totals t;
        for (Point p : at.cells)
            if (at.row(p) != nullptr) t += contribution(p);
        return t;
    }

    // What the chain's parts can carry per second: the offices, the batteries' loading and the
    // train's cargo per trip (sent at check-ins at the earliest).
    struct Carriers {
        double offices = 0, loading = 0, trips = 0;
    };
    Carriers carriers(const Totals& t) {
        Carriers c;
        c.offices = t.offices;
        if (train != nullptr && t.load > 0) {
            const RowValues& v = values(train);
            c.loading = 2 * t.load;
            const double cargo = std::min(v.warehouse, t.bank + v.warehouse);
            const double period = std::max(checkIn, v.lifetime + cargo / c.loading);
            c.trips = cargo / period;
        }
        return c;
    }

    // Credits per second for a player who checks in every checkIn seconds: the miners, what the
    // train sells and (for a player who taps them) what the converters' stores hold at the
    // check-in, less the refuelling.
    double money(const Totals& t) {
        const Carriers c = carriers(t);
        const double sold = std::min({t.converted, c.offices, c.loading, c.trips});
        const double stored = taps ? std::min(t.converted - sold, t.stores / checkIn) : 0.0;
        return t.miners + sold + std::max(0.0, stored) - t.refuel;
    }

    // What the player values a purchase by. A player who does not tap earns from the chain only
    // what its narrowest part lets through, so a single office, battery or converter gains
    // nothing while another part holds the chain back at zero. The chain's warnings name the
    // part that holds it back, and such a player buys that part: the converters count for the
    // ore they make and each carrier for what it would carry of it, beside what the chain sells
    // now.
    double worth(const Totals& t) {
        const double earned = money(t);
        if (taps) return earned;
        const Carriers c = carriers(t);
        const double each = (t.converted + std::min(t.converted, c.offices) +
                             std::min(t.converted, c.loading) + std::min(t.converted, c.trips)) /
                            4;
        return (earned + each) / 2;
    }

    // Science is worth something while it falls short of what the next research needs.
    double scienceWanted = 0;
    double value(const Totals& t) { return worth(t) + scienceWeight * std::min(t.science, scienceWanted); }
};

struct Change {
    Point cell;
    const GBuilding* row;  // nullptr: no building (not used for purchases)
};

struct Candidate {
    std::string what;
    // What a failed attempt is remembered by: the purchase and where.
    std::string key() const { return changes.empty() ? what : what + "@" + changes.front().cell.ToString(); }
    double cost = 0;
    double gain = 0;  // value per second
    bool goal = false;
    std::vector<Change> changes;
    const GUpgrade* upgrade = nullptr;
    const GBuilding* train = nullptr;
    const GStation* station = nullptr;
    // It takes away an office or a battery: what the chain carries is a total over the map, so
    // two of these valued against the same map may together cut the chain that each alone
    // leaves whole.
    bool takesCarrier = false;
    double payback() const { return gain > 0 ? cost / gain : kNever; }
};

class Player {
  public:
    Player(SavedLevel& level, const BalanceProfile& profile, BalanceRun& run)
        : level_(level), profile_(profile), run_(run) {}

    void play(double maxSeconds) {
        MapLogic& logic = level_.logic();
        levelRow_ = logic.currentLevel();
        for (const GGoal* g : GGoal::items())
            if (g->level == levelRow_) run_.goals.push_back({g->id, std::nullopt});
        double sinceActive = 0;
        while (clock_ < maxSeconds) {
            checkIn();
            noteGoals();
            if (run_.completedSeconds &&
                (run_.ascensionSeconds || levelRow_->ascension <= 0 || clock_ - *run_.completedSeconds > 600))
                break;
            double wait = profile_.checkInSeconds;
            if (profile_.activeSeconds > 0 && sinceActive + wait > profile_.activeSeconds) {
                wait = profile_.awaySeconds;
                sinceActive = 0;
            } else {
                sinceActive += wait;
            }
            pass(wait);
        }
        run_.playedSeconds = clock_;
        Model m = model();
        run_.finalIncome = m.money(m.totals());
    }

    // What a player does before a long absence: a refiller on every area whose platforms have
    // none, then converter store levels, cheapest first, with at most half of the credits held.
    void prepareForAbsence() {
        MapLogic& logic = level_.logic();
        Model m = model();
        for (const GBuilding* refiller : bestRows(BuildingType::Refiller)) {
            std::set<const GStation*> wanting;
            for (Point p : m.at.cells)
                if (m.is(p, BuildingType::Ship) && m.at.station(p) != nullptr &&
                    !m.refillers.count(m.at.station(p)))
                    wanting.insert(m.at.station(p));
            for (Point p : cheapestCells(m, m.at.cells.size())) {
                if (!wanting.erase(m.at.station(p)) || logic.GetPlayerMoney() < refiller->cost) continue;
                if (execute(Candidate{refiller->id, num(refiller->cost), 0, false, {{p, refiller}}}))
                    ++run_.purchases;
            }
        }
        double budget = num(logic.GetPlayerMoney()) / 2;
        std::set<const GBuilding*> present;
        for (GameEntity* c : buildingsOf(BuildingType::OreConverter)) present.insert(c->building().data);
        for (int guard = 0; guard < 2000; ++guard) {
            const GUpgrade* cheapest = nullptr;
            double price = kNever;
            for (const GUpgrade* u : GUpgrade::items()) {
                if (u->type != UpgradeType::Warehouse || atMax(*u) || u->buildings.empty() ||
                    !present.count(u->buildings.front()))
                    continue;
                const double cost = num(GExt::getCost(*u, upgradeLevel(*u)));
                if (cost < price) {
                    price = cost;
                    cheapest = u;
                }
            }
            if (cheapest == nullptr || price > budget) break;
            const int before = upgradeLevel(*cheapest);
            logic.PlayerBuyUpgrade(*cheapest);
            if (upgradeLevel(*cheapest) == before) break;
            budget -= price;
            ++run_.purchases;
        }
    }

    // Collects the converter stores and sells the train, nothing else.
    void collectOnly() {
        MapLogic& logic = level_.logic();
        for (GameEntity* c : buildingsOf(BuildingType::OreConverter))
            if (c->hasCollectedBuildingEnergy() && c->collectedBuildingEnergy().collected > EngNotation::zero)
                logic.playerCollectBuildingReward(c->position().value);
        sellTrain();
    }

  private:
    // ---- time ------------------------------------------------------------------------------

    void pass(double seconds) {
        if (seconds < BalanceProfile::kClosedAtSeconds) {
            level_.step(static_cast<int>(std::lround(seconds / TimeUtils::DELTA_TIME_DEFAULT)));
            sessionSeconds_ += seconds;
            run_.openSeconds += seconds;
        } else {
            // A new start of the game: the advertisement clock starts again, and the welcome-back
            // dialog that a long enough absence brings moves the last interstitial half a period back.
            sessionSeconds_ = 0;
            lastInterstitial_ = 0;
            const GConfig* c = GGlobal::config;
            if (c != nullptr && seconds >= c->resumeShowMinutes * 60.0)
                lastInterstitial_ = -c->adInterstitialPeriodMinutes * 60.0 * 0.5;
            // The game is closed: the clock runs on and the level catches up when it is opened.
            level_.utcClock().advanceSeconds(seconds);
            OfflineCatchUp::resumeGame(level_.logic(), true);
            level_.step(1);
        }
        clock_ += seconds;
    }

    void noteGoals() {
        OtherContext& other = level_.contexts().other();
        bool all = !run_.goals.empty();
        for (auto& g : run_.goals) {
            const auto& set = GetEntitiesWithGoal(other, g.id);
            const bool done = !set.empty() && (*set.begin())->isCompleted();
            if (done && !g.seconds) g.seconds = clock_;
            all = all && g.seconds.has_value();
        }
        if (all && !run_.completedSeconds) run_.completedSeconds = clock_;
        GameContext& game = level_.contexts().game();
        if (game.hasAscensionAvailable() && game.ascensionAvailable().value && !run_.ascensionSeconds) {
            run_.ascensionSeconds = clock_;
            level_.logic().PlayerAscension();
        }
    }

    // ---- the check-in ------------------------------------------------------------------------

    // A check-in ends with a panel closed over the map: the moment an interstitial may come.
    void noteInterstitial() {
        const GConfig* c = GGlobal::config;
        if (c == nullptr || level_.contexts().other().isInterstitialDisabled()) return;
        if (sessionSeconds_ > lastInterstitial_ + c->adInterstitialPeriodMinutes * 60.0) {
            ++run_.interstitials;
            lastInterstitial_ = sessionSeconds_;
        }
    }

    // On a tutorial level the converter thread clears its cells once the platforms are
    // researched and the build panel opens; note what of the player's stands there then.
    void noteTutorialCells() {
        MapLogic& logic = level_.logic();
        const GResearch* ship = GResearch::find("Ship1");
        if (tutorialCellsNoted_ || !logic.isTutorialLevel() || ship == nullptr || !logic.HasResearch(*ship))
            return;
        tutorialCellsNoted_ = true;
        for (Point p : Tutorial::collectCells("factory")) {
            GameEntity* b = logic.GetBuildingEntityAt(p);
            if (b != nullptr && !b->isRemoved() && b->hasBuilding() && b->building().data != nullptr)
                run_.tutorialCellsBuilt.push_back(b->building().data->id + " at " + p.ToString());
        }
    }

    void checkIn() {
        if (trace_) {
            Model m = model();
            const Model::Totals t = m.totals();
            std::printf(
                "%8.0f s  chain: converted %.3g offices %.3g load %.3g bank %.3g train %s miners %.3g\n",
                clock_, t.converted, t.offices, 2 * t.load, t.bank,
                m.train != nullptr ? m.train->id.c_str() : "-", t.miners);
        }
        noteInterstitial();
        MapLogic& logic = level_.logic();
        GameContext& game = level_.contexts().game();
        // Converter stores: each tap pays what the store holds.
        for (GameEntity* c :
             profile_.tapsConverters ? buildingsOf(BuildingType::OreConverter) : std::vector<GameEntity*>{})
            if (c->hasCollectedBuildingEnergy() && c->collectedBuildingEnergy().collected > EngNotation::zero)
                logic.playerCollectBuildingReward(c->position().value);
        sellTrain();
        // Platforms that ran dry: a tap on each asks for a refill.
        bool refill = false;
        for (GameEntity* s : buildingsOf(BuildingType::Ship))
            if (s->isOutOfFuel()) {
                s->isPlayerWantRefill(true);
                refill = true;
                ++run_.handRefills;
                run_.lastHandRefillSeconds = clock_;
            }
        if (refill) level_.step(1);
        clearWeeds();
        clearRocks();
        buyResearch();
        noteTutorialCells();
        spend();
        (void)game;
    }

    std::vector<GameEntity*> buildingsOf(BuildingType type) {
        return level_.logic().getBuildings(
            [type](GameEntity& e) {
                return e.hasBuilding() && !e.isRemoved() && e.building().data != nullptr &&
                       e.building().data->type == type && e.hasPosition();
            },
            100000);
    }

    void sellTrain() {
        GameEntity* train = level_.logic().getTrainEntity();
        EconomicEntity* cargo = level_.contexts().economic().xEnergyBankEntity();
        if (train == nullptr || !train->hasBuilding() || train->hasTimer() || cargo == nullptr ||
            !cargo->hasEnergy() || !(cargo->energy().value > EngNotation::zero))
            return;
        // The sell button makes the command; the next step applies it.
        level_.contexts().input().CreateEntity().isInputSell(true);
        level_.logic().runCommandSteps(1);
    }

    void clearWeeds() {
        MapLogic& logic = level_.logic();
        for (int guard = 0; guard < 50; ++guard) {
            GameEntity* weed = logic.getWeed();
            if (weed == nullptr || !weed->hasWeed()) return;
            const int before =
                static_cast<int>(level_.contexts().game().GetGroup(GameMatcher::Weed()).count());
            if (weed->weed().level <= 1) {
                logic.playerRemoveWeedMini(*weed);
                level_.step(1);
            } else if (logic.getWeedTools() > 0) {
                logic.playerRemoveWeed(*weed, RemoveObstacleType::Paid);
            } else {
                return;
            }
            if (static_cast<int>(level_.contexts().game().GetGroup(GameMatcher::Weed()).count()) >= before)
                return;
        }
    }

    void clearRocks() {
        MapLogic& logic = level_.logic();
        GameContext& game = level_.contexts().game();
        for (int guard = 0; guard < 20 && game.hasTools() && game.tools().value > 0; ++guard) {
            GameEntity* rock = nullptr;
            for (ecs::Entity* raw :
                 game.GetGroup(GameMatcher::AllOf({GameMatcher::Obstacle(), GameMatcher::Position()}))) {
                auto* e = static_cast<GameEntity*>(raw);
                if (e->isRemoved()) continue;
                // Small rocks first: one tool frees a cell.
                if (rock == nullptr || e->obstacle().hp < rock->obstacle().hp) rock = e;
            }
            if (rock == nullptr || rock->obstacle().hp > game.tools().value) return;
            logic.PlayerRemoveObstacle(*rock, RemoveObstacleType::Paid);
        }
    }

    // Research with science (or credits for the cheap first one) whenever it opens a row this
    // level lets the player build: science has no other use.
    void buyResearch() {
        MapLogic& logic = level_.logic();
        for (int guard = 0; guard < 100; ++guard) {
            const GResearch* best = nullptr;
            for (const GResearch* r : GResearch::items()) {
                if (logic.HasResearch(*r) || (r->prev != nullptr && !logic.HasResearch(*r->prev))) continue;
                if (!opensSomething(*r) || !logic.HasEnoughResources(r->cost, r->currency)) continue;
                if (r->currency != nullptr && r->currency->money && r->cost > logic.GetPlayerMoney() * 0.5)
                    continue;
                if (best == nullptr || researchRank(*r) < researchRank(*best)) best = r;
            }
            if (best == nullptr) return;
            logic.PlayerBuyResearch(*best);
            ++run_.purchases;
            if (trace_) std::printf("%8.0f s  research %s\n", clock_, best->id.c_str());
            if (!logic.HasResearch(*best)) return;
        }
    }

    // Research that opens what an open goal counts comes first, then the cheapest.
    double researchRank(const GResearch& r) {
        const auto kinds = openGoalsOfKind("buildings_type");
        const auto rows = openGoalsOfKind("buildings");
        for (const GBuilding* b : r.buildings)
            if (b != nullptr && (rows.count(b->id) || (b->_type != nullptr && kinds.count(b->_type->id))))
                return num(r.cost) / 100;
        return num(r.cost);
    }

    bool opensSomething(const GResearch& r) {
        for (const GBuilding* b : r.buildings) {
            GameEntity* p = proto(b);
            if (p != nullptr && p->hasBuildingProto() && p->buildingProto().isAvailable) return true;
        }
        // A research on the way to one that does.
        for (const GResearch* next : GResearch::items())
            if (next->prev == &r && opensSomething(*next)) return true;
        return false;
    }

    // ---- the model -----------------------------------------------------------------------------

    Model model() {
        Model m;
        MapLogic& logic = level_.logic();
        GameContext& game = level_.contexts().game();
        m.checkIn = profile_.checkInSeconds;
        m.taps = profile_.tapsConverters;
        if (const GConfig* c = GGlobal::config) {
            m.neib = c->neibEffect;
            m.refuelMult = c->refuelCostMult;
        }
        std::vector<std::pair<Point, const GStation*>> usable;
        std::vector<const GBuilding*> rows;
        for (ecs::Entity* raw :
             game.GetGroup(GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::Cell()}))) {
            auto* cell = static_cast<GameEntity*>(raw);
            const Point p = cell->position().value;
            if (cell->hasObstacle() || logic.GetObstacle(p, true) || logic.GetObstacle(p, false)) continue;
            GameEntity* b = logic.GetBuildingEntityAt(p);
            const GBuilding* row =
                b != nullptr && !b->isRemoved() && b->hasBuilding() ? b->building().data : nullptr;
            usable.push_back({p, cell->position().station});
            rows.push_back(row);
            if (row != nullptr && row->type == BuildingType::Refiller)
                m.refillers.insert(cell->position().station);
        }
        m.at.reset(usable);
        for (size_t i = 0; i < usable.size(); ++i) m.at[usable[i].first] = rows[i];
        if (GameEntity* t = logic.getTrainEntity(); t != nullptr && t->hasBuilding())
            m.train = t->building().data;
        // Enough science to pay for the next research within kResearchSeconds.
        const double next = nextResearchCost();
        m.scienceWanted = next / kResearchSeconds;
        // The science wanted is never worth more than the credits earned meanwhile, so a young
        // colony does not trade its miners for laboratories.
        const double credits = std::max(0.0, m.money(m.totals()));
        m.scienceWeight =
            next > 0 ? std::min(kScienceWeight, credits / std::max(1e-9, m.scienceWanted)) : 0.0;
        return m;
    }

    static constexpr double kResearchSeconds = 300;
    static constexpr double kScienceWeight = 50;

    // The science price of the cheapest research still to buy that opens something here.
    double nextResearchCost() {
        MapLogic& logic = level_.logic();
        const GResearch* best = nullptr;
        for (const GResearch* r : GResearch::items()) {
            if (logic.HasResearch(*r) || r->currency == nullptr || !r->currency->science) continue;
            if (r->prev != nullptr && !logic.HasResearch(*r->prev)) continue;
            if (!opensSomething(*r)) continue;
            if (best == nullptr || researchRank(*r) < researchRank(*best)) best = r;
        }
        return best != nullptr ? num(best->cost) : 0.0;
    }

    // The best rows of a kind the player may build now: the top tier and the one below it.
    std::vector<const GBuilding*> bestRows(BuildingType type) {
        std::vector<const GBuilding*> out;
        for (const GBuilding* b : GBuilding::items())
            if (b->type == type && buildable(b)) out.push_back(b);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->tier > b->tier; });
        if (out.size() > 2) out.resize(2);
        return out;
    }

    // The cells whose contribution a change at p can alter: p and its sides (neighbour counts,
    // platform links), and the converters two steps away (a platform between them shares its
    // output among the converters it touches). Nothing farther reads p.
    static void reachOf(const Model& m, Point p, std::vector<Point>& out) {
        auto add = [&out](Point q) {
            if (std::find(out.begin(), out.end(), q) == out.end()) out.push_back(q);
        };
        add(p);
        for (Point d : kSides) add(p + d);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (std::abs(dx) + std::abs(dy) == 2 && m.is(p + Point(dx, dy), BuildingType::OreConverter))
                    add(p + Point(dx, dy));
    }

    // The change in value of putting the rows on the cells, from the cells the change reaches.
    // A converter placed by the change reaches two steps as well, so the reach is taken with the
    // change applied.
    double gainOf(Model& m, const std::vector<Change>& changes, const Model::Totals& base) {
        for (const Change& c : changes)
            if (!m.at.usable(c.cell)) return 0;
        std::vector<const GBuilding*> old;
        for (const Change& c : changes) old.push_back(m.at[c.cell]);
        std::vector<Point>& reach = reach_;
        reach.clear();
        for (const Change& c : changes) reachOf(m, c.cell, reach);
        for (const Change& c : changes) m.at[c.cell] = c.row;
        for (const Change& c : changes) reachOf(m, c.cell, reach);
        Model::Totals before, after;
        for (Point p : reach) after += m.contribution(p);
        for (size_t i = changes.size(); i-- > 0;) m.at[changes[i].cell] = old[i];
        for (Point p : reach) before += m.contribution(p);
        Model::Totals t = base;
        t -= before;
        t += after;
        return m.value(t) - m.value(base);
    }

    std::set<std::string> openGoalsOfKind(const std::string& type) {
        std::set<std::string> out;
        OtherContext& other = level_.contexts().other();
        for (const GGoal* g : GGoal::items()) {
            if (g->level != levelRow_ || g->type != type) continue;
            const auto& set = GetEntitiesWithGoal(other, g->id);
            if (!set.empty() && !(*set.begin())->isCompleted()) out.insert(g->value);
        }
        return out;
    }

    // Read from the goals once per valuation of the candidates.
    std::set<std::string> goalKinds_, goalRows_;

    bool servesGoal(const std::vector<Change>& changes) const {
        for (const Change& c : changes) {
            if (c.row == nullptr) continue;
            if (goalRows_.count(c.row->id) || (c.row->_type != nullptr && goalKinds_.count(c.row->_type->id)))
                return true;
        }
        return false;
    }

    std::vector<Candidate> candidates(Model& m) {
        std::vector<Candidate> out;
        goalKinds_ = openGoalsOfKind("buildings_type");
        goalRows_ = openGoalsOfKind("buildings");
        const Model::Totals base = m.totals();
        const double baseValue = m.value(base);
        // A single change at one cell reaches the same cells whatever row it puts there: the
        // reach and what it contributes now are read once per cell.
        std::vector<Point> cellReach;
        Model::Totals cellBefore;
        auto gainAt = [&](const Change& ch) {
            const GBuilding* old = m.at[ch.cell];
            m.at[ch.cell] = ch.row;
            Model::Totals t = base;
            t -= cellBefore;
            for (Point q : cellReach) t += m.contribution(q);
            m.at[ch.cell] = old;
            return m.value(t) - m.value(base);
        };
        auto add = [&](std::string what, std::vector<Change> changes) {
            Candidate c;
            c.what = std::move(what);
            for (const Change& ch : changes) c.cost += num(ch.row->cost);
            c.gain = changes.size() == 1 ? gainAt(changes.front()) : gainOf(m, changes, base);
            c.goal = servesGoal(changes);
            for (const Change& ch : changes)
                if (const GBuilding* there = m.rowAt(ch.cell);
                    there != nullptr && there->type != ch.row->type &&
                    (there->type == BuildingType::Office || there->type == BuildingType::Battery))
                    c.takesCarrier = true;
            // A goal's building goes on a free cell unless it also earns more than it replaces.
            if (c.goal && c.gain <= 0)
                for (const Change& ch : changes) c.goal = c.goal && m.rowAt(ch.cell) == nullptr;
            c.changes = std::move(changes);
            if (c.gain > 0 || c.goal) out.push_back(std::move(c));
        };
        const BuildingType kinds[] = {BuildingType::Energy, BuildingType::Research,
                                      BuildingType::Ship,   BuildingType::OreConverter,
                                      BuildingType::Office, BuildingType::Battery};
        std::map<BuildingType, std::vector<const GBuilding*>> best;
        for (BuildingType k : kinds) best[k] = bestRows(k);
        const auto& converters = best[BuildingType::OreConverter];
        const auto& ships = best[BuildingType::Ship];

        for (Point p : m.at.cells) {
            const GBuilding* row = m.at.row(p);
            // What an open goal counts stays, and laboratories are only ever replaced by better
            // ones: the science they make is wanted again with the next research.
            if (row != nullptr && servesGoal({{p, row}})) continue;
            cellReach.clear();
            reachOf(m, p, cellReach);
            cellBefore = Model::Totals{};
            for (Point q : cellReach) cellBefore += m.contribution(q);
            for (BuildingType k : kinds) {
                if (row != nullptr && row->type == BuildingType::Research && k != BuildingType::Research)
                    continue;
                for (const GBuilding* b : best[k]) {
                    if (row == b) continue;
                    // Only a better tier replaces a building of the same kind.
                    if (row != nullptr && row->type == k && row->tier >= b->tier) continue;
                    add(b->id, {{p, b}});
                }
            }
            // A converter with platforms on every side that holds nothing of the chain yet, with
            // either of the two best platform rows: four of the lower tier often fill the best
            // converter for a quarter of the price of four of the top one.
            for (const GBuilding* ship : ships) {
                if (converters.empty() || (row != nullptr && (row->type == BuildingType::OreConverter ||
                                                              row->type == BuildingType::Ship)))
                    break;
                std::vector<Change> kit{{p, converters.front()}};
                for (Point d : kSides) {
                    if (!m.at.usable(p + d)) continue;
                    const GBuilding* there = m.at.row(p + d);
                    if (there != nullptr &&
                        (there->type == BuildingType::Ship || there->type == BuildingType::OreConverter))
                        continue;
                    if (there != nullptr && there->type != BuildingType::Energy) continue;
                    kit.push_back({p + d, ship});
                }
                if (kit.size() > 1) add(converters.front()->id + " ring", kit);
            }
            // A converter refitted together with its platforms: a better converter gains nothing
            // without more ore, and a better platform nothing beyond what its converter takes.
            for (const GBuilding* ship : ships) {
                if (converters.empty() || row == nullptr || row->type != BuildingType::OreConverter ||
                    row->tier >= converters.front()->tier)
                    break;
                std::vector<Change> kit{{p, converters.front()}};
                for (Point d : kSides) {
                    const GBuilding* there = m.at.row(p + d);
                    if (there != nullptr && there->type == BuildingType::Ship && there->tier < ship->tier &&
                        !servesGoal({{p + d, there}}))
                        kit.push_back({p + d, ship});
                }
                if (kit.size() > 1) add(converters.front()->id + " refit", kit);
            }
        }
        (void)baseValue;

        // Upgrades: one level more of each line that names a building on the map.
        std::unordered_set<const GBuilding*> present;
        for (Point p : m.at.cells)
            if (m.at.row(p) != nullptr) present.insert(m.at.row(p));
        if (m.train != nullptr) present.insert(m.train);
        for (const GUpgrade* u : GUpgrade::items()) {
            if (atMax(*u) || u->buildings.empty() || !present.count(u->buildings.front())) continue;
            const GBuilding* b = u->buildings.front();
            const double mult = std::abs(u->modifierMult - 1.0f) < 1e-6f ? 1.0 : u->modifierMult;
            if (mult == 1.0) continue;
            // The row's own cells change, and the converters next to its platforms.
            std::vector<Point>& reach = reach_;
            reach.clear();
            for (Point p : m.at.cells) {
                if (m.at.row(p) != b) continue;
                reach.push_back(p);
                if (b->type == BuildingType::Ship)
                    for (Point d : kSides)
                        if (m.is(p + d, BuildingType::OreConverter) &&
                            std::find(reach.begin(), reach.end(), p + d) == reach.end())
                            reach.push_back(p + d);
            }
            Model::Totals t = base;
            for (Point p : reach) t -= m.contribution(p);
            RowValues& row = m.values(b);
            const RowValues saved = row;
            if (u->type == UpgradeType::Production) row.production *= mult;
            if (u->type == UpgradeType::Warehouse) row.warehouse *= mult;
            if (u->type == UpgradeType::Lifetime) row.lifetime *= mult;
            for (Point p : reach) t += m.contribution(p);
            Candidate c;
            c.what = u->id;
            c.cost = num(GExt::getCost(*u, upgradeLevel(*u)));
            c.gain = m.value(t) - m.value(base);
            c.upgrade = u;
            row = saved;
            if (c.gain > 0) out.push_back(std::move(c));
        }

        // A refiller on each area whose platforms have none: it keeps every tank of the area
        // full, also while the player is away. It goes on the area's cheapest cell.
        for (const GBuilding* refiller : bestRows(BuildingType::Refiller)) {
            std::set<const GStation*> withShips;
            for (Point p : m.at.cells)
                if (m.is(p, BuildingType::Ship) && m.at.station(p) != nullptr &&
                    !m.refillers.count(m.at.station(p)))
                    withShips.insert(m.at.station(p));
            if (withShips.empty()) break;
            for (Point p : cheapestCells(m, m.at.cells.size())) {
                const GStation* st = m.at.station(p);
                if (!withShips.erase(st)) continue;
                const GBuilding* old = m.at[p];
                m.refillers.insert(st);
                m.at[p] = refiller;
                Candidate c;
                c.what = refiller->id;
                c.cost = num(refiller->cost);
                c.gain = m.value(m.totals()) - m.value(base);
                c.changes = {{p, refiller}};
                m.at[p] = old;
                m.refillers.erase(st);
                if (c.gain > 0) out.push_back(std::move(c));
            }
        }

        // The train: the next tier replaces the one there is.
        for (const GBuilding* b : GBuilding::items()) {
            if (b->type != BuildingType::Train || !buildable(b)) continue;
            if (m.train != nullptr && m.train->tier >= b->tier) continue;
            const GBuilding* saved = m.train;
            m.train = b;
            m.values(b);
            Candidate c;
            c.what = b->id;
            c.cost = num(b->cost);
            c.gain = m.value(m.totals()) - m.value(base);
            c.train = b;
            c.goal = goalRows_.count(b->id) > 0 || goalKinds_.count(b->_type->id) > 0;
            // Without a train the chain sells nothing, and offices and batteries gain nothing
            // without one: the first train comes with an office and a battery on the cells where
            // they cost the least.
            if (saved == nullptr && base.offices <= 0 && base.load <= 0) {
                const GBuilding* office =
                    bestRows(BuildingType::Office).empty() ? nullptr : bestRows(BuildingType::Office).back();
                const GBuilding* battery = bestRows(BuildingType::Battery).empty()
                                               ? nullptr
                                               : bestRows(BuildingType::Battery).back();
                std::vector<Point> cells = cheapestCells(m, 2);
                if (office != nullptr && battery != nullptr && cells.size() == 2) {
                    c.changes = {{cells[0], office}, {cells[1], battery}};
                    c.cost += num(office->cost) + num(battery->cost);
                    c.gain = gainOf(m, c.changes, base);
                }
            }
            m.train = saved;
            if (c.gain > 0 || c.goal) out.push_back(std::move(c));
        }
        return out;
    }

    // Free cells first, then the cells whose building is worth the least.
    std::vector<Point> cheapestCells(Model& m, size_t count) {
        std::vector<std::pair<double, Point>> cells;
        const Model::Totals base = m.totals();
        for (Point p : m.at.cells) {
            const GBuilding* row = m.at.row(p);
            if (row != nullptr && row->type != BuildingType::Energy && row->type != BuildingType::Research)
                continue;
            cells.push_back({row == nullptr ? 0.0 : -gainOf(m, {{p, nullptr}}, base), p});
        }
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return a.first < b.first ||
                   (a.first == b.first &&
                    (a.second.x < b.second.x || (a.second.x == b.second.x && a.second.y < b.second.y)));
        });
        std::vector<Point> out;
        for (const auto& [loss, p] : cells) {
            if (out.size() == count) break;
            out.push_back(p);
        }
        return out;
    }

    EngNotation stationPrice(const GStation& s) { return level_.logic().getNextStationPrice(s); }

    // The next area: bought when the map has no free cell left, or when the level's goals ask
    // for every area and nothing else is left to do.
    bool buyStation(const Model& m, bool onlyStationsLeft) {
        MapLogic& logic = level_.logic();
        GameContext& game = level_.contexts().game();
        int free = 0;
        for (Point p : m.at.cells) free += m.at.row(p) == nullptr ? 1 : 0;
        const GStation* cheapest = nullptr;
        for (StationInfo& info : level_.layout().stations) {
            const GStation* s = info.data;
            if (s == nullptr || logic.IsStationBought(s)) continue;
            if (s->onlyGold) {
                if (game.hasGold() && game.gold().value >= s->goldPrice) {
                    InputEntity& e = level_.contexts().input().CreateEntity();
                    e.AddInputPurchasePrice(EngNotation(s->goldPrice, 0), BuyType::Gold);
                    e.isApplyReward(true);
                    e.AddInputPurchaseStation(s);
                    logic.runCommandSteps(1);
                    ++run_.purchases;
                    return true;
                }
                continue;
            }
            if (cheapest == nullptr || stationPrice(*s) < stationPrice(*cheapest)) cheapest = s;
        }
        if (cheapest == nullptr) return false;
        const EngNotation price = stationPrice(*cheapest);
        if (logic.GetPlayerMoney() < price) return false;
        if (free > 2 && !onlyStationsLeft && price > logic.GetPlayerMoney() * 0.25) return false;
        if (trace_) {
            Model mm = model();
            std::printf("%8.0f s  station %s price %.4g income %.4g\n", clock_, cheapest->id.c_str(),
                        num(price), mm.money(mm.totals()));
        }
        logic.playerBuyNextStation(price, *cheapest);
        ++run_.purchases;
        return true;
    }

    bool execute(const Candidate& c) {
        MapLogic& logic = level_.logic();
        if (c.upgrade != nullptr) {
            const int before = upgradeLevel(*c.upgrade);
            logic.PlayerBuyUpgrade(*c.upgrade);
            return upgradeLevel(*c.upgrade) > before;
        }
        if (c.train != nullptr) {
            Candidate rest = c;
            rest.train = nullptr;
            if (!rest.changes.empty() && !execute(rest)) return false;
            logic.PlayerBuild(*c.train, Point(0, 0));
            GameEntity* t = logic.getTrainEntity();
            return t != nullptr && t->hasBuilding() && t->building().data == c.train;
        }
        bool any = false;
        for (const Change& ch : c.changes) {
            if (logic.GetPlayerMoney() < ch.row->cost) break;
            GameEntity* there = logic.GetBuildingEntityAt(ch.cell);
            if (there != nullptr && !there->isRemoved()) {
                logic.PlayerErase({ch.cell});
                level_.step(1);
            }
            logic.PlayerBuild(*ch.row, ch.cell);
            GameEntity* now = logic.GetBuildingEntityAt(ch.cell);
            if (now == nullptr || now->isRemoved() || now->building().data != ch.row) return any;
            any = true;
        }
        return any;
    }

    // Only credits goals left: a purchase helps only when it pays back before the goal would be
    // reached without it.
    double creditsHorizon() {
        OtherContext& other = level_.contexts().other();
        double target = 0;
        for (const GGoal* g : GGoal::items()) {
            if (g->level != levelRow_) continue;
            const auto& set = GetEntitiesWithGoal(other, g->id);
            if (set.empty() || (*set.begin())->isCompleted()) continue;
            if (g->type != "credits") return kNever;
            target = std::max(target, num(EngNotation(g->count)));
        }
        if (target <= 0) return kNever;
        Model m = model();
        const double income = std::max(1e-9, m.money(m.totals()));
        return std::max(0.0, target - num(level_.logic().GetPlayerMoney())) / income;
    }

    bool onlyStationsLeft() {
        OtherContext& other = level_.contexts().other();
        bool stations = false;
        for (const GGoal* g : GGoal::items()) {
            if (g->level != levelRow_) continue;
            const auto& set = GetEntitiesWithGoal(other, g->id);
            if (set.empty() || (*set.begin())->isCompleted()) continue;
            if (g->type == "all_stations")
                stations = true;
            else if (g->type != "credits")
                return false;
        }
        return stations;
    }

    static double refuelPrice(const GBuilding* ship) {
        return GGlobal::config != nullptr ? num(ship->cost) * GGlobal::config->refuelCostMult : 0.0;
    }

    // Whether two purchases touch the same cells or the same upgrade line, so that one changes
    // what the other is worth.
    static bool overlaps(const Candidate& a, const Candidate& b) {
        if (a.takesCarrier && b.takesCarrier) return true;
        if (a.upgrade != nullptr || b.upgrade != nullptr) return a.upgrade == b.upgrade;
        if (a.train != nullptr && b.train != nullptr) return true;
        for (const Change& x : a.changes)
            for (const Change& y : b.changes)
                if (std::abs(x.cell.x - y.cell.x) + std::abs(x.cell.y - y.cell.y) <= 3) return true;
        return false;
    }

    // A lower bound of every candidate's price: the cheapest row a cell could get, the cheapest
    // upgrade level of a line on the map, the next train.
    double cheapestPurchase(const Model& m) {
        double low = kNever;
        const BuildingType kinds[] = {
            BuildingType::Energy, BuildingType::Research, BuildingType::Ship,    BuildingType::OreConverter,
            BuildingType::Office, BuildingType::Battery,  BuildingType::Refiller};
        for (BuildingType k : kinds)
            for (const GBuilding* b : bestRows(k)) low = std::min(low, num(b->cost));
        std::unordered_set<const GBuilding*> present;
        for (Point p : m.at.cells)
            if (m.at.row(p) != nullptr) present.insert(m.at.row(p));
        if (m.train != nullptr) present.insert(m.train);
        for (const GUpgrade* u : GUpgrade::items())
            if (!atMax(*u) && !u->buildings.empty() && present.count(u->buildings.front()))
                low = std::min(low, num(GExt::getCost(*u, upgradeLevel(*u))));
        for (const GBuilding* b : GBuilding::items())
            if (b->type == BuildingType::Train && buildable(b) &&
                (m.train == nullptr || b->tier > m.train->tier))
                low = std::min(low, num(b->cost));
        return low;
    }

    // Rounds of purchases: each round values every candidate once and buys, best first, those it
    // can afford that do not touch what the round has already changed.
    void spend() {
        MapLogic& logic = level_.logic();
        std::set<std::string> failed;
        for (int round = 0; round < 100; ++round) {
            Model m = model();
            if (buyStation(m, onlyStationsLeft())) continue;
            // Credits kept back to refuel every platform once, and those a purchase adds.
            double reserve = 0;
            for (GameEntity* ship : buildingsOf(BuildingType::Ship))
                reserve += refuelPrice(ship->building().data);
            // Nothing to value when not even the cheapest purchase can be paid.
            if (num(logic.GetPlayerMoney()) - reserve < cheapestPurchase(m)) return;
            const double horizon = creditsHorizon();
            std::vector<Candidate> all = candidates(m);
            // Income as the player values it: a player who does not tap counts the chain as
            // the parts it is building will carry it, so saving for the part that holds the
            // chain back looks as short as it will be once that part stands.
            const double income = std::max(1e-9, m.worth(m.totals()));
            // A goal's purchase counts as if it paid back four times sooner, or within the time
            // it takes to earn its price when it earns nothing.
            auto score = [income](const Candidate& c) {
                if (!c.goal) return c.payback();
                return std::min(c.payback() / 4, c.cost / income);
            };
            std::vector<const Candidate*> order;
            for (const Candidate& c : all)
                if (!failed.count(c.key()) && (c.goal || c.payback() < horizon)) order.push_back(&c);
            if (order.empty()) return;
            std::sort(order.begin(), order.end(),
                      [&](const Candidate* a, const Candidate* b) { return score(*a) < score(*b); });
            const Candidate& best = *order.front();
            std::vector<const Candidate*> done;
            for (const Candidate* c : order) {
                double keep = reserve;
                for (const Change& ch : c->changes)
                    if (ch.row->type == BuildingType::Ship) keep += refuelPrice(ch.row);
                const double money = num(logic.GetPlayerMoney()) - keep;
                if (c->cost > money) continue;
                // Something cheaper than the best, when it pays back before the best could be
                // afforded.
                if (c != &best && best.cost > money && score(*c) > score(best) + (best.cost - money) / income)
                    continue;
                if (std::any_of(done.begin(), done.end(),
                                [&](const Candidate* d) { return overlaps(*c, *d); }))
                    continue;
                if (execute(*c)) {
                    ++run_.purchases;
                    done.push_back(c);
                    if (trace_)
                        std::printf("%8.0f s  %-24s cost %-10.4g gain %-10.4g money %-10.4g income %.4g\n",
                                    clock_, c->what.c_str(), c->cost, c->gain, money + keep, income);
                } else {
                    failed.insert(c->key());
                    if (trace_) std::printf("%8.0f s  failed %s\n", clock_, c->key().c_str());
                }
            }
            if (done.empty()) return;
        }
    }

    SavedLevel& level_;
    const BalanceProfile& profile_;
    BalanceRun& run_;
    const GLevel* levelRow_ = nullptr;
    double clock_ = 0;
    std::vector<Point> reach_;
    bool trace_ = std::getenv("VARNHOLT_BALANCE_TRACE") != nullptr;
    double sessionSeconds_ = 0;
    double lastInterstitial_ = 0;
    bool tutorialCellsNoted_ = false;
};

// Keeps the error lines the game logs while the player plays.
class ErrorLines final : public LogSink {
  public:
    explicit ErrorLines(std::vector<std::string>& out) : out_(out) { previous_ = Log::setSink(this); }
    ~ErrorLines() override { Log::setSink(previous_); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
    void write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Error && out_.size() < 20) out_.emplace_back(text);
    }

  private:
    std::vector<std::string>& out_;
    LogSink* previous_ = nullptr;
};

}  // namespace

std::vector<BalanceProfile> balanceProfiles() {
    return {
        {"every 30 s", 30, 0, 0},
        {"every 10 min", 600, 0, 0},
        {"every hour", 3600, 0, 0},
        {"15 min, 2 h away", 30, 15 * 60, 2 * 3600},
        {"10 min, no taps", 600, 0, 0, false},
    };
}

BalanceRun playLevel(const std::string& levelId, const BalanceProfile& profile, double maxSeconds,
                     const std::vector<double>& absences) {
    BalanceRun run;
    run.level = levelId;
    run.profile = profile.name;
    SavedLevel level;
    ErrorLines errors(run.errors);
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = GLevel::get(levelId).id;
    level.bootFromRecord(save);
    Player(level, profile, run).play(maxSeconds);
    if (absences.empty()) return run;
    // What the player earns per second over ten minutes of play, collecting every 30 s, once
    // prepared for leaving, on the level as it loads from the save: an ascension taken at the end multiplies
    // production only from the next time the level is built, which the absences below also do.
    level.saveNow();
    level.bootFromFile();
    const BalanceProfile collecting{"collect", 30, 0, 0};
    Player collector(level, collecting, run);
    collector.prepareForAbsence();
    collector.collectOnly();
    const double before = num(level.logic().GetPlayerMoney());
    for (int i = 0; i < 20; ++i) {
        level.step(60);
        collector.collectOnly();
    }
    const double active = (num(level.logic().GetPlayerMoney()) - before) / 600;
    level.saveNow();
    for (double seconds : absences) {
        level.bootFromFile();
        EconomicContext& economic = level.contexts().economic();
        const int64_t now = level.utcClock().utcTicks();
        economic.ReplaceLastWorldTime(UtcTime(now - static_cast<int64_t>(seconds) * kTicksPerSecond));
        BalanceRun::Absence a;
        a.seconds = seconds;
        a.activeIncome = active;
        const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic(), true);
        a.moneyBefore = num(report.moneyBefore);
        a.moneyAfter = num(report.moneyAfter);
        // What the stores and the train hold is the player's at the next tap.
        Player(level, BalanceProfile{"collect", 30, 0, 0}, run).collectOnly();
        a.moneyAfter = num(level.logic().GetPlayerMoney());
        a.negativeMoney = report.moneyAfter < EngNotation::zero;
        if (std::getenv("VARNHOLT_BALANCE_TRACE") != nullptr)
            std::printf("away %.0f s: %d steps of %g s, money %s -> %s, miners %s/s\n", report.awaySeconds,
                        report.steps, report.stepSeconds, report.moneyBefore.ToString().c_str(),
                        report.moneyAfter.ToString().c_str(),
                        economic.minersProduction().value.ToString().c_str());
        run.absences.push_back(a);
    }
    return run;
}

}  // namespace vh::test
