// The obstacle and weed popups through real taps on level1: tools, advertisements and engineers as
// the simulation applies them, the popup closing however its rock or weed goes (also with the
// store over it), the carousel kept between openings, the popup by its cell while the camera
// moves, and the tutorial's tools thread on level0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "map_popups_fixture.h"
#include "screens/hud_bars.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "simulation/time_utils.h"
#include "simulation/tutorial.h"
#include "values/utils.h"

namespace vh {
namespace {

using Fixture = test::MapPopupsFixture;

// Each path names a window and then a widget inside it. The tests pass these strings to the
// fixture's tap, widget, button and text1, so renaming a button in a window breaks them here. The
// tutorial test also compares kUse, ignoring case, with the path the tutorial asks the player to
// tap.
constexpr const char* kUse = "ObstaclesPopupWindow/ButtonUseTools";
constexpr const char* kBuy = "ObstaclesPopupWindow/ButtonBuyTools";
constexpr const char* kAd = "ObstaclesPopupWindow/ButtonAd";
constexpr const char* kSend = "ObstaclesPopupWindow/ButtonSendWorker";
constexpr const char* kWeedUse = "WeedPopupWindow/ButtonUseTools";
constexpr const char* kWeedAd = "WeedPopupWindow/ButtonAd";

// The cast through unsigned char is needed because tolower is undefined for negative values, which
// a plain char may hold.
std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A null object counts as hidden, so the result of a widget lookup can be passed straight in. An
// object that is active itself but sits under an inactive parent is hidden too.
bool shown(GameObject* o) {
    return o && o->activeInHierarchy();
}

// The popup for the first rock of at least minHp hit points, open and drawn once.
GameEntity* openRock(Fixture& f, int minHp) {
    GameEntity* rock = f.rock(minHp);
    // With no such rock nothing is opened, and the null lets the caller stop at its own ASSERT.
    if (!rock) return nullptr;
    f.frameCell(*rock);
    ObstaclesPopupState::open(rock->position().value);
    // The popup is requested by open, and a frame has to run before the tests read the current
    // screen or the window's texts.
    f.h.frame();
    return rock;
}

// The use and buy buttons exclude each other: two tools show the first, none shows the second.
// Each case gets its own fixture, so the tools and hit points of one do not carry into the next.
TEST(ObstaclePopup, AToolStrikesTheRockAndWithNoToolsTheOfferTakesTheButtonsPlace) {
    struct Case {
        int tools;
        bool useShown, buyShown;
    };
    for (const Case c : {Case{2, true, false}, Case{0, false, true}}) {
        SCOPED_TRACE(c.tools);
        Fixture f;
        f.game().ReplaceTools(c.tools);
        // At least two hit points, so that one strike leaves the rock standing and its obstacle
        // can still be read afterwards.
        GameEntity* rock = openRock(f, 2);
        ASSERT_TRUE(rock);
        ASSERT_EQ(f.h.currentScreen(), "ObstaclesPopupState");
        // Copied before the tap, because the strike changes the component and the later checks
        // compare against the old value.
        const int hp = rock->obstacle().hp;
        const std::string state = f.obstacleWindow().TextObstacleState->text();
        EXPECT_NE(state.find(std::to_string(hp) + "/" + std::to_string(rock->obstacle().totalHp)),
                  std::string::npos)
            << state;
        EXPECT_EQ(shown(f.widget(kUse)), c.useShown);
        EXPECT_EQ(shown(f.widget(kBuy)), c.buyShown);
        if (c.buyShown) {
            EXPECT_EQ(f.obstacleWindow().ButtonBuyTools->getData()->id, "tools_3");
            // With no tools there is nothing to strike with, so the rest of the case applies only
            // to the use button.
            continue;
        }
        EXPECT_NE(f.text1(kUse).find(std::to_string(c.tools)), std::string::npos) << f.text1(kUse);
        ASSERT_TRUE(f.tap(kUse));
        EXPECT_EQ(rock->obstacle().hp, hp - 1);
        EXPECT_EQ(f.game().tools().value, c.tools - 1);
        // The simulation's values are checked right after the tap, but the window's texts are read
        // only once another frame has run. With two tools the button must then show 1.
        f.h.frame();
        EXPECT_NE(f.obstacleWindow().TextObstacleState->text().find(std::to_string(hp - 1) + "/"),
                  std::string::npos);
        EXPECT_NE(f.text1(kUse).find(std::to_string(c.tools - 1)), std::string::npos)
            << "refreshed at the fixed step";
    }
}

// The script is the queue of advertisement outcomes. An empty one means that none is ready, so the
// button must be disabled and the tap must change nothing. A closed advertisement can be started
// but earns no strike.
TEST(ObstaclePopup, TheAdvertisementStrikesOnlyWhenRewardedAndMakesNoCommandWhenNoneIsReady) {
    struct Case {
        const char* name;
        std::vector<AdOutcome> script;
        int struck;
    };
    const Case cases[] = {
        {"rewarded", {AdOutcome::Rewarded}, 1},
        {"closed", {AdOutcome::Closed}, 0},
        {"none ready", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (AdOutcome o : c.script) f.h.ads.script(o);
        // Two hit points or more keep the obstacle alive after the rewarded strike, so the hit
        // points can be compared in all three cases.
        GameEntity* rock = openRock(f, 2);
        ASSERT_TRUE(rock);
        const int hp = rock->obstacle().hp;
        SimpleButton2* ad = f.button(kAd);
        ASSERT_TRUE(ad);
        // Flag3 is the disabling reason that goes with having no advertisement ready; it must be
        // set exactly when the script is empty.
        EXPECT_EQ(ad->hasDisabledFlag(SimpleButtonFlags::Flag3), c.script.empty());
        // The result of the tap is not asserted, since in the last case the button is disabled.
        f.tap(kAd);
        f.step();
        EXPECT_EQ(rock->obstacle().hp, hp - c.struck);
        // This holds for the rewarded case as well: the removal command must have been consumed by
        // the step, not merely created.
        EXPECT_EQ(f.removals(), 0u) << "nothing is left waiting";
    }
}

TEST(ObstaclePopup, AnAdvertisementGoneBeforeTheClickMakesNoCommand) {
    Fixture f;
    f.h.ads.script(AdOutcome::Rewarded);
    // One hit point is enough here, as no strike is expected to land.
    ASSERT_TRUE(openRock(f, 1));
    SimpleButton2* ad = f.button(kAd);
    ASSERT_FALSE(ad->hasDisabledFlag(SimpleButtonFlags::Flag3));
    // The advertisement goes between the frame that lit the button and the click.
    f.h.ads.clearScript();
    // The click goes straight to the button's handler. No frame is run after the script is
    // cleared, because a frame could refresh the button and disable it, and then the handler's own
    // check would not be reached.
    ad->getButton()->onPointerClick({});
    EXPECT_EQ(f.removals(), 0u);
    EXPECT_TRUE(f.log.contains(LogLevel::Warning, "no rewarded advertisement ready to remove the obstacle"));
}

// The button has three looks: a countdown while the rock has a timer, and otherwise the free
// engineers out of all, disabled when none is free. Flag1 goes with the work under way and Flag2
// with the lack of engineers, so the two reasons can be told apart.
TEST(ObstaclePopup, TheSendButtonCountsDownAWorkingEngineerAndShowsFreeOfAll) {
    struct Case {
        const char* name;
        double working;  // seconds of work left on the rock, 0: none
        int free, max;
        std::string text;
        bool flag1, flag2;
    };
    // Ninety seconds of work must read 01:30. One engineer is left free in that case to show that
    // the running work alone disables the button.
    const Case cases[] = {
        {"an engineer at work", 90, 1, 3, "01:30", true, false},
        {"all engineers busy", 0, 0, 3, "0/3", false, true},
        {"engineers free", 0, 2, 3, "2/3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.game().ReplaceEngineers(c.free, c.max);
        GameEntity* rock = f.rock(2);
        ASSERT_TRUE(rock);
        // The timer takes the moment the work ends, not its length, so the seconds are added to
        // the level's current time. It is set before the popup opens so that the first drawn frame
        // already shows the countdown.
        if (c.working > 0) rock->AddTimer(f.game().currentTime().timeSeconds + c.working);
        f.frameCell(*rock);
        ObstaclesPopupState::open(rock->position().value);
        f.h.frame();
        SimpleButton2* send = f.button(kSend);
        ASSERT_TRUE(send);
        EXPECT_NE(f.text1(kSend).find(c.text), std::string::npos) << f.text1(kSend);
        // The worker sprite belongs to the count of engineers, so it is looked for only when no
        // countdown is expected.
        if (c.working == 0) {
            EXPECT_NE(f.text1(kSend).find(Utils::createTMPSprite("worker")), std::string::npos);
        }
        EXPECT_EQ(send->hasDisabledFlag(SimpleButtonFlags::Flag1), c.flag1);
        EXPECT_EQ(send->hasDisabledFlag(SimpleButtonFlags::Flag2), c.flag2);
        if (c.working > 0) {
            // Thirty seconds of the level later the countdown shows a minute.
            f.level.step(static_cast<int>(30 / TimeUtils::DELTA_TIME + 0.5));
            f.h.frame();
            EXPECT_NE(f.text1(kSend).find("01:00"), std::string::npos) << f.text1(kSend);
        }
        // Two of the three cases tap a disabled button, so the result of the tap is left unchecked
        // and the state afterwards decides.
        f.tap(kSend);
        // A disabled button sends nobody; a free engineer goes to the rock.
        EXPECT_EQ(rock->hasTimer(), c.working > 0 || c.free > 0);
        // By case: 1 stays 1 while work is under way, 0 stays 0 with all busy, and 2 becomes 1
        // when an engineer is sent. The max keeps the busy case from expecting -1.
        EXPECT_EQ(f.game().engineers().free, c.working > 0 ? c.free : std::max(0, c.free - 1));
    }
}

// The popup has to notice by itself that its rock is gone, whichever code removed it. With the
// store on top it must leave the store alone and be gone once the store is popped.
TEST(ObstaclePopup, ClosesHoweverItsRockGoesAndNotTheStoreOverIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything; the
        // fixture and rock come in as arguments.
        void (*remove)(Fixture&, GameEntity&);
        bool storeOver;
    };
    const Case cases[] = {
        {"a tool on a small rock",
         [](Fixture& f, GameEntity&) {
             f.game().ReplaceTools(3);
             // The popup is already open when the tools change, so a frame is run to let the use
             // button appear before it is tapped.
             f.h.frame();
             f.tap(kUse);
         },
         false},
        {"all rocks cleared",
         [](Fixture& f, GameEntity& rock) {
             f.level.logic().PlayerRemoveObstacle(rock, RemoveObstacleType::RemoveAll);
         },
         false},
        {"the rock taken without a trace", [](Fixture&, GameEntity& rock) { rock.RemoveObstacle(); }, false},
        {"cleared under the store",
         [](Fixture& f, GameEntity& rock) {
             f.level.logic().PlayerRemoveObstacle(rock, RemoveObstacleType::RemoveAll);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        GameEntity* rock = f.rock(1);
        // The first case strikes only once, so it needs a rock with exactly one hit point. The
        // fixture promises at least one, so the group is searched for an exact match; the last
        // match wins, and the fixture's rock stays if there is none.
        for (ecs::Entity* raw : f.game().GetGroup(GameMatcher::Obstacle())) {
            // The group hands out the base entity type, hence the cast before the game components
            // can be read.
            auto* e = static_cast<GameEntity*>(raw);
            if (e->obstacle().hp == 1 && e->hasCell()) rock = e;
        }
        ASSERT_TRUE(rock);
        f.frameCell(*rock);
        ObstaclesPopupState::open(rock->position().value);
        f.h.frame();
        // The store is opened after the popup has been drawn, so it lies above a popup that is
        // already set up.
        if (c.storeOver) {
            StoreState::openSeller(2);
            f.h.frame();
        }
        c.remove(f, *rock);
        f.h.frame();
        f.h.frame();
        if (c.storeOver) {
            // The store must still be on top, and the log must hold no complaint about popping a
            // state, which shows that the popup did not try to leave from beneath it.
            EXPECT_EQ(f.h.currentScreen(), "StoreState");
            EXPECT_FALSE(f.log.contains(LogLevel::Error, "pop this error"));
            // Only the store is popped here. The depth of zero checked next means that the popup
            // beneath it has gone as well.
            States::Pop();
            f.h.frame();
        }
        EXPECT_EQ(f.h.depth(), 0u) << f.h.currentScreen();
        EXPECT_FALSE(rock->hasObstacle());
    }
}

TEST(ObstaclePopup, ACellWithoutARockOpensNothing) {
    Fixture f;
    // A free cell is a real entity with a position but no obstacle, so it gets as far as the
    // obstacle check, whose error line is expected below.
    GameEntity* free = f.level.logic().getFreeCellsList().front();
    ObstaclesPopupState::open(free->position().value);
    f.h.frame();
    EXPECT_EQ(f.h.depth(), 0u);
    EXPECT_TRUE(f.log.contains(LogLevel::Error, "!obstacleEntity.hasObstacle"));
    // For this position only the empty stack is checked, not which message is logged.
    ObstaclesPopupState::open({999, 999});
    f.h.frame();
    EXPECT_EQ(f.h.depth(), 0u);
}

// The carousel's cards are compared by address across two openings, so building equal cards anew
// would fail the test.
TEST(ObstaclePopup, TheCarouselSellsToolsByPriceAndASecondOpeningKeepsIt) {
    Fixture f;
    GameEntity* rock = openRock(f, 1);
    ASSERT_TRUE(rock);
    CarouselStore& store = *f.obstacleWindow().Store.get();
    std::vector<std::string> ids;
    std::vector<StoreItem*> cards;
    // All card pointers are kept for the later comparison, empty ones included, while ids are
    // taken only from cards that hold an item.
    for (const Handle<StoreItem>& card : store.items) {
        cards.push_back(card.get());
        if (card && card->data) ids.push_back(card->data->id);
    }
    // The strip repeats its items round the middle card: in cyclic order, cheapest first.
    ASSERT_EQ(store.itemCount(), 3);
    // The strip may begin at any item, so it is turned until tools_3 leads. For example
    // remove_all_junk, tools_3, tools_10 becomes tools_3, tools_10, remove_all_junk. If tools_3 is
    // missing, find gives the end, nothing turns and the comparison fails.
    std::rotate(ids.begin(), std::find(ids.begin(), ids.end(), "tools_3"), ids.end());
    // Cuts off the repeats; a list that is too short is filled with empty strings and fails the
    // comparison.
    ids.resize(3);
    EXPECT_EQ(ids, (std::vector<std::string>{"tools_3", "tools_10", "remove_all_junk"}));
    States::Pop();
    f.h.frame();
    ObstaclesPopupState::open(rock->position().value);
    f.h.frame();
    std::vector<StoreItem*> again;
    // The cards are read through the reference taken before the pop, so the test counts on the
    // window outliving its closing.
    for (const Handle<StoreItem>& card : store.items) again.push_back(card.get());
    EXPECT_EQ(again, cards);
}

TEST(ObstaclePopup, StaysByItsCellWhileTheCameraMoves) {
    Fixture f;
    GameEntity* rock = openRock(f, 1);
    ASSERT_TRUE(rock);
    Camera& camera = f.h.engine.mapCamera();
    const Vec3 cell = CellPositionUtils::Point2Vector(rock->position().value);
    // The moves add up, because each starts from the camera's present position: no move first,
    // then (0.6, -0.4), then (-0.5, 0.4) from the start in total. The first checks the placement
    // before anything has moved.
    for (const Vec2 move : {Vec2{0, 0}, Vec2{0.6f, -0.4f}, Vec2{-1.1f, 0.8f}}) {
        SCOPED_TRACE(move.x);
        const Vec3 p = camera.position();
        camera.setPosition({p.x + move.x, p.y + move.y, p.z});
        f.h.frame();
        // The pointer's tip is the panel's pivot: its screen point is the cell's.
        GameObject& panel = f.obstacleWindow().Panel->gameObject();
        // The panel is seen by the interface camera and the cell by the map camera, so their world
        // positions cannot be compared. Both are turned into screen pixels first and must agree
        // within one pixel.
        const Vec2 tip = f.h.engine.uiCamera().worldToScreen(panel.position().xy());
        const Vec2 at = camera.worldToScreen(cell.xy());
        EXPECT_NEAR(tip.x, at.x, 1.0f);
        EXPECT_NEAR(tip.y, at.y, 1.0f);
    }
}

// In the desktop's landscape window the popup stands low over its cell; the pointer from its foot
// to a cell under the bottom bar must not reach over the bar's buttons.
TEST(ObstaclePopup, ThePointerStopsAtTheBottomBar) {
    constexpr int kWidth = 1280, kHeight = 720;
    // The window size is fixed because the pixel arithmetic below depends on it.
    Fixture f("level1", BackendKind::Null, kWidth, kHeight);
    SharedBottomUI* bar = SharedBottomUI::create(f.h.engine, nullptr);
    ASSERT_TRUE(bar);
    bar->gameObject().setActive(true);  // as the map's HUD shows it
    GameEntity* rock = openRock(f, 1);
    ASSERT_TRUE(rock);
    f.h.frame();
    Camera& camera = f.h.engine.mapCamera();
    const Vec3 cell = CellPositionUtils::Point2Vector(rock->position().value);
    // At this height one canvas unit is 720 / 1280 = 0.5625 pixels.
    const float pixelsPerUnit = static_cast<float>(kHeight) / 1280.0f;  // the landscape canvas
    // Screen y grows downwards, so the bar's top edge is the window's height less the height of
    // the bar in pixels.
    const float barTop = kHeight - SharedBottomUI::kHeight * pixelsPerUnit;
    GameObject* pointer = f.widget("ObstaclesPopupWindow/Pointer");
    ASSERT_TRUE(pointer);
    auto* art = pointer->getComponent<vh::Image>();
    struct Case {
        const char* where;
        float cellBelowBarTop;  // screen pixels, the cell's point under the bar's top edge
        // The field whole means that the pointer is drawn down to the cell; when false it is cut
        // at the bar. It has no meaning when the pointer is hidden.
        bool shown, whole;
    };
    const Case cases[] = {
        {"above the bar", -80, true, true},
        {"just under the bar's edge", 10, true, false},
        {"deep under the bar", 80, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The camera moved so the cell shows where the case puts it (the map's y is up).
        const float want = barTop + c.cellBelowBarTop;
        const float now = camera.worldToScreen(cell.xy()).y;
        // The orthographic size is half the visible height, so twice that over the window's height
        // gives map units per pixel. With a size of 3.6 it would be 7.2 / 720 = 0.01.
        const float unitsPerPixel = 2 * camera.orthographicSize() / static_cast<float>(kHeight);
        const Vec3 p = camera.position();
        // Raising the camera lowers the cell on the screen, which is why the shift has the sign of
        // want - now. At 0.01 units per pixel, a cell that must sink 80 pixels needs the camera
        // 0.8 higher.
        camera.setPosition({p.x, p.y + (want - now) * unitsPerPixel, p.z});
        f.h.frame();
        f.h.frame();
        GameObject& panel = f.obstacleWindow().Panel->gameObject();
        const Vec2 tip = f.h.engine.uiCamera().worldToScreen(panel.position().xy());
        // The popup keeps to its cell even when the cell is under the bar; only the pointer is
        // shortened or hidden.
        ASSERT_NEAR(tip.y, want, 1.5f) << "the popup by its cell";
        EXPECT_EQ(art->enabled(), c.shown);
        // A hidden pointer has no drawn end to measure.
        if (!c.shown) continue;
        // Starts at the top of the screen; as y grows downwards, the largest corner y is the
        // pointer's lowest point.
        float lowest = 0;
        for (const Vec2& corner : rectOf(*pointer).worldCorners())
            lowest = std::max(lowest, f.h.engine.uiCamera().worldToScreen(corner).y);
        // Whole, it reaches the cell; cut short, it ends at the bar's top, clear of its buttons.
        EXPECT_NEAR(lowest, c.whole ? tip.y : barTop, 1.5f);
    }
}

TEST(ObstaclePopup, TheTutorialsToolsThreadPlaysThrough) {
    Fixture f("level0");
    Tutorial tutorial(f.level.logic());
    // Tools are given first so that the popup offers the use button, which the thread asks the
    // player to tap.
    f.game().ReplaceTools(3);
    tutorial.OnTutorialStartedEvent(*f.level.contexts().other().tutorialEntity(), "tools");
    ASSERT_TRUE(tutorial.isActive());
    GameEntity* struck = nullptr;
    int hpBefore = 0;
    double now = 10;
    // The limit of twelve rows ends the loop if the tutorial fails to advance; the check after it
    // then reports a thread that is still active.
    for (int row = 0; row < 12 && tutorial.isActive(); ++row) {
        tutorial.update();
        const TutorialRow* r = tutorial.current();
        if (!r) break;
        // Each row is answered one time unit after the one before, so no two taps share a moment.
        now += 1;
        switch (r->target.kind) {
            case TutorialTarget::Kind::None:
                // A row without a target is answered by a tap anywhere.
                EXPECT_TRUE(tutorial.tapTarget(now));
                break;
            case TutorialTarget::Kind::Cell: {
                // What the map screen does with the tapped rock.
                struck = f.level.logic().GetCell(r->target.cell);
                ASSERT_TRUE(struck && struck->hasObstacle()) << r->data->id;
                // Remembered for the end of the test, since the strike comes in a later row, when
                // the use button is tapped.
                hpBefore = struck->obstacle().hp;
                EXPECT_TRUE(tutorial.tapCell(r->target.cell, now));
                f.frameCell(*struck);
                ObstaclesPopupState::open(r->target.cell);
                f.h.frame();
                break;
            }
            case TutorialTarget::Kind::Object:
                // Compared without case, as the tutorial's data may spell the path differently
                // from the window.
                EXPECT_EQ(lower(r->target.path), lower(kUse));
                // The real button is tapped first, so the rock is struck, and then the tutorial is
                // told of the tap.
                ASSERT_TRUE(f.tap(r->target.path)) << r->target.path;
                EXPECT_TRUE(tutorial.tapTarget(now));
                break;
        }
    }
    tutorial.update();
    EXPECT_FALSE(tutorial.isActive());
    EXPECT_TRUE(Tutorial::isCompletedOrActive(f.level.contexts().other(), "tools"));
    ASSERT_TRUE(struck);
    // The strike may have cleared the rock altogether; its obstacle can no longer be read then, so
    // it counts as zero hit points.
    EXPECT_LT(struck->hasObstacle() ? struck->obstacle().hp : 0, hpBefore);
}

// --- the weed popup

GameEntity* openWeed(Fixture& f) {
    GameEntity* weed = f.weed();
    if (!weed) return nullptr;
    f.frameCell(*weed);
    // Unlike the rock's popup, which is opened by a cell position, this one is given the weed
    // entity itself.
    WeedPopupState::open(*weed);
    f.h.frame();
    return weed;
}

// Two tools must become one, while a rewarded advertisement removes the weed and leaves the tool
// count alone. The popup closes only with the weed; after a failed try it stays open.
TEST(WeedPopup, AWeedToolOrARewardedAdvertisementRemovesTheWeed) {
    struct Case {
        const char* name;
        int tools;
        std::vector<AdOutcome> script;
        const char* tap;
        bool removed;
        int toolsAfter;
    };
    const Case cases[] = {
        {"a weed tool", 2, {}, kWeedUse, true, 1},
        {"no weed tool", 0, {}, kWeedUse, false, 0},
        {"rewarded", 0, {AdOutcome::Rewarded}, kWeedAd, true, 0},
        {"closed", 0, {AdOutcome::Closed}, kWeedAd, false, 0},
        {"none ready", 0, {}, kWeedAd, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.game().ReplaceWeedTools(c.tools);
        for (AdOutcome o : c.script) f.h.ads.script(o);
        GameEntity* weed = openWeed(f);
        ASSERT_TRUE(weed);
        // The level destroys a removed weed after its step.
        const GameEntityRef ref(*weed);
        SimpleButton2* use = f.button(kWeedUse);
        ASSERT_TRUE(use);
        // The count is filled in even when it is zero, so the button's text is the same sentence
        // in all the cases.
        EXPECT_EQ(f.text1(kWeedUse), Utils::replaceKey(Localization::Localize("weedpopup.remove"), "{count}",
                                                       std::to_string(c.tools)));
        // Flag1 disables the button for lack of weed tools, so the tap in the second case must do
        // nothing.
        EXPECT_EQ(use->hasDisabledFlag(SimpleButtonFlags::Flag1), c.tools == 0);
        f.tap(c.tap);
        f.step();
        // A removed weed may already be destroyed or only flagged. The reference gives null in the
        // first case, so the flag is read only while the entity exists.
        EXPECT_EQ(!ref.get() || ref.get()->isRemoved(), c.removed);
        EXPECT_EQ(f.game().weedTools().value, c.toolsAfter);
        EXPECT_EQ(f.removals(), 0u) << "nothing is left waiting";
        EXPECT_EQ(f.h.depth(), c.removed ? 0u : 1u);
        // Here the popup is still open with no tools, so a change of the count from outside must
        // reach its button without a new opening.
        if (!c.removed && c.tools == 0) {
            f.game().ReplaceWeedTools(4);
            f.step();
            EXPECT_NE(f.text1(kWeedUse).find("4"), std::string::npos) << "the count follows the weed tools";
        }
    }
}

// The weed goes in two ways because the popup holds the entity: it may find the entity flagged, or
// find it no longer there. In both the store stays on top until it is popped.
TEST(WeedPopup, AWeedRemovedUnderTheStoreLeavesTheStoreOpenAndClosesThePopupAfterIt) {
    struct Case {
        const char* name;
        bool destroy;  // the weed entity itself goes, rather than being flagged removed
    };
    for (const Case c : {Case{"flagged removed", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        GameEntity* weed = openWeed(f);
        ASSERT_TRUE(weed);
        StoreState::openSeller(2);
        f.h.frame();
        ASSERT_EQ(f.h.currentScreen(), "StoreState");
        if (c.destroy) {
            // The weed pointer must not be used after this, so the later checks look only at the
            // screens and the log.
            weed->Destroy();
        } else {
            weed->isRemoved(true);
        }
        f.h.frame();
        f.h.frame();
        EXPECT_EQ(f.h.currentScreen(), "StoreState");
        EXPECT_FALSE(f.log.contains(LogLevel::Error, "pop this error"));
        States::Pop();
        f.h.frame();
        EXPECT_EQ(f.h.depth(), 0u) << f.h.currentScreen();
    }
}

TEST(WeedPopup, TheCarouselSellsWeedTools) {
    Fixture f;
    ASSERT_TRUE(openWeed(f));
    std::vector<std::string> ids;
    for (const Handle<StoreItem>& card : f.weedWindow().Store->items)
        if (card && card->data) ids.push_back(card->data->id);
    EXPECT_EQ(f.weedWindow().Store->itemCount(), 2);
    // With two items repeating round the strip, any two neighbours are the two different ones, so
    // the first two cards suffice. Sorting then makes the check independent of which card leads.
    ids.resize(2);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"chainsaw_5", "pesticides"}));
}

}  // namespace
}  // namespace vh
