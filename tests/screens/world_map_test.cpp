// The world map over level1 of a game whose level0 is completed: the point of each level state,
// a completion while the map is open, binding once per load with a stray point, and the close
// button. Also the pictures at three phone sizes in both languages.
#include "screens/world_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/localization.h"
#include "ecs/scene_link.h"
#include "platform/log.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

// An empty screen that serves as the bottom of the stack, so that closing the world map has
// something to return to.
class WorldMapUI : public StateUI {};
class WorldMapState : public GameState<WorldMapUI> {};

// A screen harness and a booted level side by side. The level supplies the map-level entities and
// the WorldUI supplies the points; opening the map links the two.
struct World {
    explicit World(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        auto save = SaveStore::createNewGame(nullptr, false);
        save->shared.currentLevel3 = "level1";
        save->shared.completedLevels = {"level0"};
        // 100 * 24 * 3600 = 8,640,000 seconds, far more than these tests let pass, so this
        // countdown cannot run out in the middle of one.
        save->spawnWeedSecondsLeft = 100 * 24 * 3600;
        level.bootFromRecord(save);
        // The UIs are added after the boot, so the level's entities already exist when the world
        // map is opened.
        h.addUI<WorldMapUI>("MapUI");
        ui = h.addUI<WorldUI>("WorldUI");
        States::Instance().AddState(std::make_unique<WorldMapState>());
        States::Instance().StartFrom("WorldMapState");
    }
    // As the full reload does: the points' links to the level entities go before the level.
    ~World() {
        // This body runs before any member is destroyed, so both the screens and the level are
        // still alive while the links are undone.
        States::reset();
        ecs::SceneLinks::shared().UnlinkAll();
    }

    void open() {
        States::Instance().Push(States::State<WorldState>());
        // The push alone is not enough for the checks; a frame is run so the opened screen has
        // been updated.
        h.frame();
    }
    // Returns a reference and throws on an unknown id, so a mistyped level fails with its name
    // rather than through a null pointer.
    WorldPoint& point(const std::string& id) {
        for (const Handle<WorldPoint>& p : ui->window->Points)
            if (p->gameObject().name() == id) return *p.get();
        throw std::runtime_error("no point " + id);
    }
    OtherEntity& levelEntity(const std::string& id) {
        // Map levels are found by the id in their design data, the same id that names the point's
        // object.
        for (ecs::Entity* e : level.contexts().other().GetGroup(OtherMatcher::MapLevel())) {
            auto* l = static_cast<OtherEntity*>(e);
            if (l->mapLevel().data->id == id) return *l;
        }
        throw std::runtime_error("no level " + id);
    }

    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    LogCapture log;
    WorldUI* ui = nullptr;
};

// The five images that together make up a point's state, compared as one value so that a wrong
// combination fails in a single check.
struct Look {
    bool locked, unlocked, blue, green, completed;
    friend bool operator==(const Look&, const Look&) = default;
};

Look lookOf(WorldPoint& p) {
    return {p.LockedImage->gameObject().activeSelf(), p.Unlocked->activeSelf(),
            p.BlueBackImage->gameObject().activeSelf(), p.GreenBackImage->gameObject().activeSelf(),
            p.CompletedImage->gameObject().activeSelf()};
}

TEST(WorldMap, PointsShowTheirLevelsAndFollowACompletionAtOnce) {
    World w;
    w.open();
    struct Case {
        const char* level;
        Look look;
    };
    // Blue is on in every state. Locked and unlocked exclude each other, green marks the current
    // and the completed level, and the completed image is what tells those two apart.
    const Look completed{false, true, true, true, true};
    const Look current{false, true, true, true, false};
    const Look locked{true, false, true, false, false};
    const Look available{false, true, true, false, false};
    for (const Case& c : {Case{"level0", completed}, Case{"level1", current}, Case{"level2", locked}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(lookOf(w.point(c.level)), c.look);
        EXPECT_FALSE(w.point(c.level).GreenGlowBackImage->gameObject().activeSelf());
        // The link is checked from the entity's side: its view is the point's own object.
        EXPECT_EQ(w.levelEntity(c.level).viewLink().view, &w.point(c.level).gameObject());
    }
    // Only x is compared; the marker shares the column of the current level's point.
    const Vec2 marker = w.ui->window->YouAreHereRect->anchoredPosition();
    EXPECT_EQ(marker.x, rectOf(w.point("level1").gameObject()).anchoredPosition().x);

    // The goals of level1 are done: the level is completed and the next one opens, as the goal
    // system sets them, while the map is open.
    w.levelEntity("level2").isAvailable(true);
    w.levelEntity("level1").isCompleted(true);
    // The step lets the simulation pass on the changed flags, and the frame after it lets the
    // screen catch up. The map is not reopened in between.
    w.level.step();
    w.h.frame();
    EXPECT_EQ(lookOf(w.point("level1")), completed);
    // Level2 goes from locked to available, not to current: it has no green, because being open
    // does not make it the level in play.
    EXPECT_EQ(lookOf(w.point("level2")), available);
}

TEST(WorldMap, BindsOncePerLoadAndClosesToTheMap) {
    World w;
    // A point the design data has no level for.
    GameObject* stray = w.h.engine.scene().create("level9", w.ui->window->Points[0]->gameObject().parent());
    WorldPoint* strayPoint = stray->addComponent<WorldPoint>();
    // Added before the first opening, since that is when the points are matched to levels.
    w.ui->window->Points.emplace_back(strayPoint);
    w.open();
    EXPECT_TRUE(w.log.contains(LogLevel::Warning, "not found level9"));
    // A point without a level is reported and left unlinked; the other points are bound all the
    // same.
    EXPECT_EQ(strayPoint->levelEntity.get(), nullptr);

    ASSERT_TRUE(w.h.tap("WorldWindow/level2")) << "a tap on a point does nothing";
    EXPECT_EQ(w.h.current(), States::State<WorldState>());
    w.log.clear();
    ASSERT_TRUE(w.h.tap("WorldWindow/ButtonClose"));
    // Depth 0 means that only the bottom screen is left.
    EXPECT_EQ(w.h.depth(), 0u);
    EXPECT_FALSE(w.log.contains(LogLevel::Warning, "Can't pop state")) << "one close pops one screen";

    w.log.clear();
    w.open();
    // The stray point is still in the list, so a second matching would log the warning again.
    // Silence shows that the first one was kept.
    EXPECT_FALSE(w.log.contains(LogLevel::Warning, "not found"));
    EXPECT_EQ(lookOf(w.point("level1")), (Look{false, true, true, true, false}));
}

TEST(WorldMapPictures, AtPhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    // Three sizes by two languages give six pictures, tagged like "720x1280_en". Each has a World
    // of its own, so no layout is carried over.
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            World w(BackendKind::Offscreen, size.w, size.h);
            // Set before the window opens, so the title is measured in the language under test.
            Localization::setLanguage(lang);
            w.open();
            w.h.advance(0.5);
            EXPECT_FALSE(w.ui->window->dialog->TextTitle->overflowing());
            ASSERT_TRUE(w.h.screenshot("world_map_" + tag));
        }
    }
    // The language is shared by the whole process and outlives each World, so English is put back
    // for the tests that follow.
    Localization::setLanguage("en");
}

}  // namespace
}  // namespace vh
