// The refiller's drones on a map level entered as the map screen enters it: refills made by the
// level (platforms out of fuel in a station with a refiller) reach the refiller's view through the
// binder, and each sends a drone through the one gate, to half a cell left of the platform and
// back, hovering near home while another holds the gate.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "data/level_data.h"
#include "data/records.h"
#include "presentation/building_view_proxy.h"
#include "presentation/refiller_building_view.h"
#include "simulation/entity_service.h"
#include "support/map_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using vh::test::MapLevel;

constexpr double kDt = 0.01;

// What one drone did, as seen from outside once per frame.
struct DroneTrack {
    Handle<RefillerDroneView> drone;
    double shownAt = -1, chargeAt = -1, backInLineAt = -1, landAt = -1, goneAt = -1;
    Vec3 chargePos{}, lastPos{};
    std::optional<Vec3> hoverPos;
    bool movedWhileHidden = false;
};

struct GateMove {
    double at;
    bool opening;
    size_t queued;  // drones in line when it began
};

bool near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

class Watch {
  public:
    explicit Watch(RefillerBuildingView& view) : view_(view) {}

    void frame(double t) {
        GameObject& root = view_.gameObject();
        for (GameObject* child : root.children()) {
            auto* d = child->getComponent<RefillerDroneView>();
            if (!d || d == view_.refiller.get() || child->destroying()) continue;
            if (!find(d)) {
                DroneTrack track;
                track.drone = d;
                track.lastPos = child->position();
                drones.push_back(track);
            }
        }
        for (DroneTrack& track : drones) observe(track, t);
        if (ClipController* gate = view_.gate.get()) {
            const bool playing = gate->isPlaying();
            if (playing && !gatePlaying_)
                gate_.push_back({t, gate->playMode() == PlayMode::Forward, view_.dronesQueue.size()});
            gatePlaying_ = playing;
        }
    }

    std::vector<DroneTrack> drones;
    const std::vector<GateMove>& gate() const { return gate_; }

  private:
    DroneTrack* find(const RefillerDroneView* d) {
        for (DroneTrack& track : drones) {
            if (track.drone.get() == d) return &track;
        }
        return nullptr;
    }
    void observe(DroneTrack& track, double t) {
        RefillerDroneView* d = track.drone.get();
        if (!d || d->gameObject().destroying()) {
            if (track.goneAt < 0) track.goneAt = t;
            return;
        }
        GameObject& o = d->gameObject();
        const Vec3 p = o.position();
        ClipController& clip = *d->swfController;
        const std::string seq(clip.sequenceName());
        if (!o.activeSelf() && !near(p, track.lastPos)) track.movedWhileHidden = true;
        if (track.shownAt < 0 && o.activeSelf()) track.shownAt = t;
        if (track.chargeAt < 0 && seq == "refueling_charging") {
            track.chargeAt = t;
            track.chargePos = p;
        }
        if (track.chargeAt >= 0 && track.backInLineAt < 0 && seq == "refueling_flight")
            track.backInLineAt = t;
        if (track.backInLineAt >= 0 && track.landAt < 0 && seq == "refueling_on" &&
            clip.playMode() == PlayMode::Backward && clip.isPlaying())
            track.landAt = t;
        // Standing still in flight after charging, away from the charge point: a hover point.
        if (track.backInLineAt >= 0 && track.landAt < 0 && !track.hoverPos && seq == "refueling_flight" &&
            t > track.backInLineAt + 2 * kDt && near(p, track.lastPos, 1e-6f) && !near(p, track.chargePos))
            track.hoverPos = p;
        track.lastPos = p;
    }

    RefillerBuildingView& view_;
    std::vector<GateMove> gate_;
    bool gatePlaying_ = false;
};

struct RefillerViewTest : ::testing::Test {
    MapLevel map;
    GameContext& game() { return map.level.contexts().game(); }

    void SetUp() override {
        map.bootNewGame("level1");
        ASSERT_NE(map.view, nullptr);
        map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
        // Buildings get their views at once, without the paced construction.
        map.botActive = true;
    }

    // A built-up cell of the level's open station, empty and free.
    bool freeCell(Point p) {
        bool cell = false;
        for (ecs::Entity* entity : game().GetGroup(GameMatcher::Cell())) {
            auto* e = static_cast<GameEntity*>(entity);
            cell = cell || (e->hasPosition() && e->position().value == p);
        }
        const MapCell* c = map.level.layout().getCell(p, true);
        return cell && c && c->authored.type == CellType::Empty && !map.level.logic().GetBuildingEntityAt(p);
    }
    // A building through the entity service, also of rows the new game could not buy yet; a
    // platform comes with fuel for its whole life.
    GameEntity* place(const std::string& id, Point at) {
        EXPECT_TRUE(freeCell(at)) << at.ToString();
        GBuilding& row = GBuilding::get(id);
        BuildingProtoComponent proto = EntityService::protoOf(&row)->buildingProto();
        proto.isAvailable = true;
        const GStation* station = map.level.logic().GetStationIdAtPosition(at);
        const int fuel = static_cast<int>(proto.lifetimeSeconds);
        GameEntity* e = map.level.services().entity.createBuilding(row, proto, station, at, 0, fuel, row.size,
                                                                   EngNotation::zero);
        EXPECT_NE(e, nullptr) << id;
        map.level.step();
        return e;
    }
    RefillerBuildingView* refillerAt(Point at) {
        GameEntity* e = place("refiller1", at);
        BuildingViewProxy* proxy = e ? getBuildingViewProxy(*e, false) : nullptr;
        EXPECT_NE(proxy, nullptr);
        if (!proxy) return nullptr;
        EXPECT_NE(proxy->view(), nullptr) << proxy->viewPrefab();
        return dynamic_cast<RefillerBuildingView*>(proxy->view());
    }
    // The platforms run dry together; the level refills them all in its next step.
    void runDry(const std::vector<GameEntity*>& ships) {
        for (GameEntity* ship : ships) ship->isOutOfFuel(true);
        map.level.step();
        for (GameEntity* ship : ships) ASSERT_FALSE(ship->isOutOfFuel());
    }
    // Frames until every drone has landed and gone, or the limit.
    void fly(Watch& watch, double limit = 40) {
        for (double t = kDt; t < limit; t += kDt) {
            map.frame(kDt);
            watch.frame(t);
            bool all = true;
            for (const DroneTrack& d : watch.drones) all = all && d.goneAt >= 0;
            if (all) return;
        }
    }
    Vec3 at(Point p) { return CellPositionUtils::Point2Vector(p, 0, 0); }
};

// A far platform's drone is on its way home when two near ones are refilled in one step: of
// those, the second waits at home until the first has left the line and then finds the gate
// open; back from charging while the first drone still holds the gate, both hover, 36° apart,
// and land in line after it.
TEST_F(RefillerViewTest, DronesShareTheGateInLineAndHoverInTurnUntilTheyMayLand) {
    const Point home{-3, -2};
    RefillerBuildingView* refiller = refillerAt(home);
    ASSERT_NE(refiller, nullptr);
    const std::vector<Point> cells = {{2, 2}, {-1, -2}, {-2, -1}};
    std::vector<GameEntity*> ships;
    for (Point c : cells) ships.push_back(place("Ship1", c));

    Watch watch(*refiller);
    runDry({ships[0]});
    watch.frame(0);
    double t = 0;
    for (; t < 5 - 1e-9; t += kDt) {
        map.frame(kDt);
        watch.frame(t + kDt);
    }
    runDry({ships[1], ships[2]});
    for (; t < 40; t += kDt) {
        map.frame(kDt);
        watch.frame(t + kDt);
        bool all = watch.drones.size() == 3;
        for (const DroneTrack& d : watch.drones) all = all && d.goneAt >= 0;
        if (all) break;
    }
    const std::vector<DroneTrack>& d = watch.drones;
    ASSERT_EQ(d.size(), 3u) << "one drone per refill";
    for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_GE(d[i].goneAt, 0) << i;
        // Each waited hidden at home, and charged half a cell left of its platform.
        EXPECT_FALSE(d[i].movedWhileHidden) << i;
        const Vec3 platform = at(cells[i]);
        EXPECT_TRUE(near(d[i].chargePos, {platform.x - 0.5f, platform.y, 0}))
            << i << ": " << d[i].chargePos.x << ", " << d[i].chargePos.y;
    }

    // The pair of one step: the second shows half a second after the first (which takes off and
    // gives up its place in line when it starts to fly), with no second opening of the gate.
    EXPECT_NEAR(d[2].shownAt - d[1].shownAt, 0.5, 2 * kDt);
    int openings = 0;
    for (const GateMove& m : watch.gate()) {
        if (m.opening && m.at >= 5 && m.at <= d[2].shownAt) ++openings;
    }
    EXPECT_EQ(openings, 1);

    // Back in this order; the first went straight home, the others hovered on the circle of
    // radius 1 around home − 0.5 in y, 36° apart, and landed in line.
    EXPECT_LT(d[0].backInLineAt, d[1].backInLineAt);
    EXPECT_LT(d[1].backInLineAt, d[2].backInLineAt);
    EXPECT_FALSE(d[0].hoverPos);
    ASSERT_TRUE(d[1].hoverPos);
    ASSERT_TRUE(d[2].hoverPos);
    const Vec3 centre{at(home).x, at(home).y - 0.5f, 0};
    double angles[2];
    for (int i = 0; i < 2; ++i) {
        const Vec3 p = *d[1 + i].hoverPos;
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 1.0, 1e-3) << i;
        angles[i] = std::atan2(p.x - centre.x, p.y - centre.y);
    }
    EXPECT_NEAR((angles[1] - angles[0]) * 180 / std::numbers::pi, 36.0, 1e-3);
    EXPECT_LT(d[0].landAt, d[1].landAt);
    EXPECT_LT(d[1].landAt, d[2].landAt);
    EXPECT_GT(d[1].landAt, d[0].goneAt - kDt) << "the first held the gate until it was in";

    // Every closing began with nobody in line; it ends shut, with no drone left.
    for (const GateMove& m : watch.gate()) {
        if (!m.opening) {
            EXPECT_EQ(m.queued, 0u) << "closing at " << m.at;
        }
    }
    ASSERT_FALSE(watch.gate().empty());
    EXPECT_FALSE(watch.gate().back().opening);
    EXPECT_FALSE(refiller->gateOpened);
    EXPECT_TRUE(refiller->dronesQueue.empty());
    EXPECT_EQ(refiller->gate->currentFrame(), 0);
    EXPECT_FALSE(refiller->gate->isPlaying());
}

// A drone that goes straight home starts landing one second before it arrives, and at once
// (after 0.001 s) when the way is shorter than that.
TEST_F(RefillerViewTest, TheLandingStartsOneSecondBeforeHomeOrAtOnceOnAShortWay) {
    const Point home{-2, 0};
    struct Case {
        const char* what;
        Point ship;
        double way;  // from the charge point home
    };
    const Vec3 h = at(home);
    const auto wayFrom = [&](Point p) {
        const Vec3 c = at(p);
        return std::hypot(c.x - 0.5 - h.x, c.y - h.y);
    };
    const Case cases[] = {
        {"next door", {-1, 0}, wayFrom({-1, 0})},
        {"across the station", {2, 0}, wayFrom({2, 0})},
    };
    RefillerBuildingView* refiller = refillerAt(home);
    ASSERT_NE(refiller, nullptr);
    for (const Case& c : cases) {
        GameEntity* ship = place("Ship1", c.ship);
        Watch watch(*refiller);
        runDry({ship});
        watch.frame(0);
        fly(watch);
        ASSERT_EQ(watch.drones.size(), 1u) << c.what;
        const DroneTrack& d = watch.drones[0];
        ASSERT_GE(d.landAt, 0) << c.what;
        const double lead = c.way < 1.001 ? 0.001 : c.way - 1;
        EXPECT_NEAR(d.landAt - d.backInLineAt, lead, 1.5 * kDt) << c.what << " way " << c.way;
        EXPECT_FALSE(d.hoverPos) << c.what;
    }
}

}  // namespace
}  // namespace vh::presentation
