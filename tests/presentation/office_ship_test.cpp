// The office's transport ship on a headless level: its circuit from the roof to a converter, on
// to a battery when there is one and home, retrying while the map has no converter, grounded
// while the bank is full or the office blocked, and facing the way it flies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "data/records.h"
#include "presentation/clip_ext.h"
#include "presentation/ore_sales_building_view.h"
#include "presentation/sound_names.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

using test::BuildingLevel;

constexpr double kDt = 0.02;

bool same(Vec3 a, Vec3 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

// The ship as seen from outside once per frame.
struct ShipWatch {
    explicit ShipWatch(OreSalesBuildingView& v) : view(v), ship(*v.ship) {
        last = ship.gameObject().position();
        facing = ship.gameObject().localScale().x;
        stops.push_back(last);
    }
    OreSalesBuildingView& view;
    OfficeShipFlyingView& ship;
    Vec3 last;
    float facing;
    double departedAt = -1;      // first frame away from the roof's position
    double flyingAt = -1;        // first frame of the flight sequence
    std::vector<Vec3> stops;     // where it stood still, in order
    std::vector<bool> crystals;  // each load (true) or unload, in order
    int wrongFacing = 0;
    bool crystalsPlaying = false;
    // How high the hull stood over its resting height each time the dust came up.
    std::vector<float> hullOverPadAtDust;
    bool dustShown = false;

    float hullHeight(int frame) const {
        const ClipController& main = *ship.mainClip;
        std::vector<PartPose> poses;
        main.clip()->sample(*main.sequence(), frame, poses);
        for (const PartPose& pose : poses) {
            if (main.clip()->parts()[pose.part].name == "hull") return pose.position.y;
        }
        return 0;
    }

    void frame(double t) {
        GameObject& o = ship.gameObject();
        const Vec3 p = o.position();
        const float dx = p.x - last.x;
        const bool moving = !same(p, last, 1e-6f);
        const float sx = o.localScale().x;
        if (moving && std::fabs(dx) > 1e-4f) {
            wrongFacing += sx != (dx > 0 ? 1.0f : -1.0f);
        } else if (!moving) {
            wrongFacing += sx != facing;
        }
        facing = sx;
        if (moving && departedAt < 0) departedAt = t;
        if (flyingAt < 0 && ship.mainClip->sequenceName() == view.animFly) flyingAt = t;
        if (!moving && !same(p, stops.back())) stops.push_back(p);
        ClipController& c = *ship.swfCrystals;
        const bool playing = c.gameObject().activeInHierarchy() && c.isPlaying();
        if (playing && !crystalsPlaying) crystals.push_back(c.playMode() == PlayMode::Forward);
        crystalsPlaying = playing;
        const bool dust = ship.swfDust->gameObject().activeSelf();
        if (dust && !dustShown && ship.mainClip->sequenceName() == view.animStart)
            hullOverPadAtDust.push_back(hullHeight(ship.mainClip->currentFrame()) - hullHeight(0));
        dustShown = dust;
        last = p;
    }
};

// One level per case, so no converter or battery of another case is picked.
struct ShipLevel {
    BuildingLevel world;

    // Room in the energy bank, as the batteries give it in play (this level's economy does not
    // size the bank before its stats are synced).
    void roomInTheBank() {
        EconomicEntity* bank = world.level.contexts.economic().energyBankEntity();
        ASSERT_NE(bank, nullptr);
        bank->ReplaceEnergy(EngNotation::zero, EngNotation(1, 6));
    }
    // An office placed by the player: its ship takes off at once.
    OreSalesBuildingView* officeAt(Point at) {
        GameEntity* e = world.level.build("Office1", at);
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        e->isNew(true);
        world.level.step();
        return viewOf(*e);
    }
    OreSalesBuildingView* viewOf(GameEntity& e) {
        BuildingViewProxy* proxy = getBuildingViewProxy(e, false);
        auto* view = proxy ? dynamic_cast<OreSalesBuildingView*>(proxy->view()) : nullptr;
        EXPECT_TRUE(view && view->ship);
        return view && view->ship ? view : nullptr;
    }
    static Vec3 over(Point cell) {
        const Vec3 p = CellPositionUtils::Point2Vector(cell, 0, 0);
        return {p.x, p.y + OreSalesBuildingView::kOverBuilding, 0};
    }
    void run(ShipWatch& watch, double& t, double until) {
        for (; t < until - 1e-9; t += kDt) {
            world.views.frame(kDt);
            watch.frame(t + kDt);
        }
    }
    size_t sounds(std::string_view name) {
        size_t n = 0;
        for (const auto& p : world.views.sound.played()) {
            if (p.name != name) continue;
            ++n;
            EXPECT_TRUE(p.positioned) << name;
            EXPECT_EQ(p.distance, OreSalesBuildingView::kSoundDistance) << name;
            EXPECT_EQ(p.delay, 0) << name;
        }
        return n;
    }
};

TEST(OfficeShipNames, TiersFromNineOnFlyTheFirstTiersShip) {
    const std::pair<int, const char*> cases[] = {{1, "01"}, {7, "07"}, {8, "08"}, {9, "01"}, {14, "01"}};
    for (const auto& [tier, digits] : cases) {
        EXPECT_EQ(OreSalesBuildingView::startSequence(tier), std::string("transport_start_") + digits)
            << tier;
        EXPECT_EQ(OreSalesBuildingView::flySequence(tier), std::string("transport_flight_") + digits) << tier;
    }
}

// Office in the middle, the converter to the left, the battery to the right: the ship faces left,
// right and left again on the three legs, and keeps its facing at each stop. A battery erased
// while the ship flies to the converter leaves it none: it goes from there straight home. (With no
// battery at all the bank has no room, and the ship does not take off.)
TEST(OfficeShip, TheShipLoadsAtAConverterAndUnloadsAtABatteryWhenThereIsOne) {
    struct Case {
        const char* what;
        bool battery;
    };
    const Case cases[] = {{"with a battery", true}, {"its battery erased on the way", false}};
    for (const Case& c : cases) {
        ShipLevel level;
        const Point office{8, 8}, converter{3, 8}, battery{12, 8};
        level.world.level.build("OreConverter1", converter);
        level.world.level.build("Battery1", battery);
        level.roomInTheBank();
        OreSalesBuildingView* view = level.officeAt(office);
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(view->animStart, "transport_start_01");
        EXPECT_EQ(view->animFly, "transport_flight_01");
        ShipWatch watch(*view);
        double t = 0;
        while (watch.departedAt < 0 && t < 5) level.run(watch, t, t + kDt);
        ASSERT_GE(watch.departedAt, 0) << c.what;
        if (!c.battery) {
            // Erased, its removal shown and its entity gone, as the map's binder ends it.
            GameEntity* b = level.world.level.logic.GetBuildingEntityAt(battery);
            ASSERT_NE(b, nullptr);
            level.world.level.logic.PlayerErase({battery});
            getBuildingViewProxy(*b, false)->destroy();
            b->Destroy();
            ASSERT_EQ(level.world.level.logic.getRandomWarehouse(battery), nullptr) << c.what;
        }
        level.run(watch, t, 30);
        std::vector<Vec3> want = {CellPositionUtils::Point2Vector(office, 0, 0), ShipLevel::over(converter)};
        if (c.battery) want.push_back(ShipLevel::over(battery));
        want.push_back(CellPositionUtils::Point2Vector(office, 0, 0));
        ASSERT_EQ(watch.stops.size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(same(watch.stops[i], want[i])) << c.what << " stop " << i;
        const std::vector<bool> loads = c.battery ? std::vector<bool>{true, false} : std::vector<bool>{true};
        EXPECT_EQ(watch.crystals, loads) << c.what;
        EXPECT_EQ(level.sounds(sounds::kLoadingCrystals), c.battery ? 2u : 1u) << c.what;
        EXPECT_EQ(level.sounds(sounds::kBoardingTransport), 1u) << c.what;
        EXPECT_EQ(watch.wrongFacing, 0) << c.what;
        // Landed: the take-off played back to its first frame, the dust gone.
        ClipController& main = *view->ship->mainClip;
        EXPECT_EQ(main.sequenceName(), view->animStart) << c.what;
        EXPECT_FALSE(main.isPlaying()) << c.what;
        EXPECT_EQ(main.currentFrame(), 0) << c.what;
        EXPECT_FALSE(view->ship->swfDust->gameObject().activeSelf()) << c.what;
        EXPECT_FALSE(view->ship->swfCrystals->gameObject().activeSelf()) << c.what;
        // The dust blew at take-off and at landing while the hull sat on its pad, not while it
        // was still coming down.
        ASSERT_EQ(watch.hullOverPadAtDust.size(), 2u) << c.what;
        for (float over : watch.hullOverPadAtDust) EXPECT_LE(over, 0.05f) << c.what;
    }
}

// Without a converter the ship hovers over its roof after taking off and looks again every 3 s;
// the first look after one is built sends it there.
TEST(OfficeShip, WithoutAConverterTheShipHoversAtHomeAndRetriesEveryThreeSeconds) {
    ShipLevel level;
    level.roomInTheBank();
    OreSalesBuildingView* view = level.officeAt({8, 8});
    ASSERT_NE(view, nullptr);
    ShipWatch watch(*view);
    const Vec3 home = watch.last;
    const double takeOff = ClipExt::getDuration(*view->ship->mainClip);
    ASSERT_GT(takeOff, 0.3);
    double t = 0;
    level.run(watch, t, 10);
    EXPECT_LT(watch.departedAt, 0) << "the ship stays over the office";
    EXPECT_TRUE(same(view->ship->gameObject().position(), home));
    EXPECT_EQ(view->ship->mainClip->sequenceName(), view->animFly);
    EXPECT_TRUE(view->ship->mainClip->isPlaying());

    level.world.level.build("OreConverter1", {3, 8});
    const double builtAt = t;
    level.run(watch, t, 20);
    ASSERT_GE(watch.departedAt, builtAt);
    EXPECT_LE(watch.departedAt - builtAt, 3 + 2 * kDt);
    // It left on a look: a whole number of 3 s after the take-off ended (each wait ends on the
    // first frame after its time, a frame at most late).
    ASSERT_GE(watch.flyingAt, takeOff - kDt);
    const double looks = std::round((watch.departedAt - watch.flyingAt) / 3);
    EXPECT_GE(looks, 3);
    EXPECT_NEAR(watch.departedAt - watch.flyingAt, 3 * looks, (looks + 1) * kDt + 1e-6)
        << watch.departedAt << " " << watch.flyingAt;
    EXPECT_EQ(watch.wrongFacing, 0);
}

// A full energy bank or a weed on the office's cell (which blocks it) keeps the ship on the roof;
// it takes off at the first test after that ends.
TEST(OfficeShip, AFullBankOrABlockedOfficeKeepsTheShipGrounded) {
    struct Case {
        const char* what;
        bool fullBank;
    };
    const Case cases[] = {{"full bank", true}, {"weed on its cell", false}};
    for (const Case& c : cases) {
        ShipLevel level;
        BuildingLevel& world = level.world;
        world.level.build("OreConverter1", {3, 8});
        EconomicEntity* bank = world.level.contexts.economic().energyBankEntity();
        ASSERT_NE(bank, nullptr);
        const EngNotation capacity(1, 6);
        GameEntity* office = world.level.build("Office1", {8, 8});
        ASSERT_NE(office, nullptr);
        if (!c.fullBank) office->isBlocked(true);
        office->isNew(true);
        world.level.step();
        // The step sizes the bank by this level's economy; from here only frames run.
        bank->ReplaceEnergy(c.fullBank ? capacity : EngNotation::zero, capacity);
        OreSalesBuildingView* view = level.viewOf(*office);
        ASSERT_NE(view, nullptr) << c.what;
        ShipWatch watch(*view);
        double t = 0;
        level.run(watch, t, 10);
        EXPECT_LT(watch.departedAt, 0) << c.what;
        EXPECT_FALSE(view->ship->mainClip->isPlaying()) << c.what;
        EXPECT_EQ(view->ship->mainClip->sequenceName(), view->animStart) << c.what;
        EXPECT_FALSE(view->ship->swfDust->gameObject().activeSelf()) << c.what;

        if (c.fullBank) {
            bank->ReplaceEnergy(EngNotation::zero, capacity);
        } else {
            office->isBlocked(false);
        }
        const double freedAt = t;
        bool tookOff = false;
        for (; t < 20 && !tookOff; t += kDt) {
            world.views.frame(kDt);
            tookOff = view->ship->mainClip->isPlaying();
        }
        EXPECT_TRUE(tookOff) << c.what;
        EXPECT_LE(t - freedAt, 3 + 2 * kDt) << c.what;
    }
}

}  // namespace
}  // namespace vh::presentation
