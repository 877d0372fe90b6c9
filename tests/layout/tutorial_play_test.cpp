// The first level's tutorial threads on the real map screen and its panels, played by taps through
// the overlay as a player makes them: at every screen size the hole hugs what each row points at,
// the arrow points at it from beside the hole, and neither the arrow nor the dialog covers its
// button or texts; a button that cannot act yet (an upgrade or a research the credits do not pay)
// keeps its row waiting; the build panel opened for a plot does not put a second converter on the
// bill; and a weed is asked for only once the camera is over it and the weed is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/records.h"
#include "layout_sizes.h"
#include "model/contexts.h"
#include "presentation/map.h"
#include "presentation/weed_view.h"
#include "screens/map_hud.h"
#include "screens/map_state.h"
#include "screens/map_window.h"
#include "screens/states.h"
#include "screens/tutorial_overlay.h"
#include "simulation/entity_links.h"
#include "simulation/map_logic.h"
#include "simulation/systems/tutorial_system.h"
#include "simulation/tutorial.h"
#include "support/screen_catalogue.h"
#include "support/screen_harness.h"
#include "ui/canvas.h"
#include "ui/find.h"
#include "ui/overlays.h"
#include "ui/text.h"
#include "values/cell_position_utils.h"

namespace vh {
namespace {

using test::ScreenHarness;

// A screen rectangle in target pixels, y down.
struct Box {
    Vec2 min, max;
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

Box screenBox(const GameObject& widget) {
    const Canvas* canvas = widget.getComponentInParent<Canvas>();
    const auto* rect = widget.getComponent<RectTransform>();
    if (!canvas || !rect) return {};
    const UiRect r = rect->worldBounds();
    const Vec2 a = canvas->worldToScreen(r.min());
    const Vec2 b = canvas->worldToScreen(r.max());
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

bool meet(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
           inner.max.y <= outer.max.y;
}

Box unite(const Box& a, const Box& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

std::string str(const Box& b) {
    return "(" + std::to_string(static_cast<int>(b.min.x)) + "," + std::to_string(static_cast<int>(b.min.y)) +
           ")-(" + std::to_string(static_cast<int>(b.max.x)) + "," +
           std::to_string(static_cast<int>(b.max.y)) + ")";
}

// The hole as drawn, in target pixels.
Box holeBox(const HoleOverlay& hole) {
    const Canvas* canvas = hole.gameObject().getComponentInParent<Canvas>();
    const UiRect r = hole.holeBounds();
    const Vec2 a = canvas->worldToScreen(r.min());
    const Vec2 b = canvas->worldToScreen(r.max());
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// What of a target takes the tap (the widget's own picture, or the pictures in it that take
// pointers, as a bottom bar slot's icon) and the texts it shows, in target pixels.
struct TargetParts {
    Box button;
    bool hasButton = false;
    std::vector<std::pair<std::string, Box>> texts;
};

TargetParts partsOf(GameObject& target) {
    TargetParts parts;
    std::vector<GameObject*> open{&target};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (const UiText* t = o->getComponent<UiText>(); t && !t->text().empty())
            parts.texts.emplace_back(t->text(), screenBox(*o));
        else if (const Graphic* g = o->getComponent<Graphic>(); g && g->raycastTarget()) {
            parts.button = parts.hasButton ? unite(parts.button, screenBox(*o)) : screenBox(*o);
            parts.hasButton = true;
        }
        // A widget that takes taps holds its whole button; inside a slot without a picture of its
        // own, the pictures that take them.
        if (o == &target || !parts.hasButton)
            open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return parts;
}

int upgradeLevel(const char* upgrade) {
    auto* e = linkedEntity<GameEntity>(GUpgrade::get(upgrade).upgradeEntity);
    return e && e->hasUpgrade() ? e->upgrade().level : 0;
}

struct Level0 {
    // Every thread but the ones given counts as done.
    explicit Level0(std::vector<std::string> open, int width = 540, int height = 960)
        : h(BackendKind::Null, width, height) {
        running = test::startGame(h, "level0", [&open](PlayerSave& save) {
            save.tutorial.completed.clear();
            for (const GTutorial* row : GTutorial::items())
                if (!row->threadId.empty() &&
                    std::find(open.begin(), open.end(), row->threadId) == open.end())
                    save.tutorial.completed.push_back(row->threadId);
        });
    }

    TutorialDriver& driver() { return *MapWindow::instance->tutorialDriver(); }
    TutorialOverlay& overlay() { return *MapHud::instance()->tutorialOverlay.get(); }
    MapLogic& logic() { return *h.logic(); }
    Contexts& contexts() { return logic().contexts(); }
    std::string row() {
        const TutorialRow* r = driver().tutorial().current();
        return r && r->data ? r->data->id : std::string();
    }
    void setMoney(double credits) { contexts().economic().ReplaceMoney(EngNotation(credits, 0)); }
    double money() { return contexts().economic().money().value.toDouble(); }
    void reopen(const std::string& thread) {
        auto completed = std::make_shared<std::vector<std::string>>(*contexts().other().tutorial().completed);
        std::erase(*completed, thread);
        contexts().other().ReplaceTutorial(completed, std::nullopt);
    }
    int count(const char* building) {
        int n = 0;
        for (ecs::Entity* raw : contexts().game().GetGroup(GameMatcher::Building())) {
            auto* e = static_cast<GameEntity*>(raw);
            if (!e->isRemoved() && e->building().data && e->building().data->id == building) ++n;
        }
        return n;
    }

    // A thread starts at a simulation step: frames until one runs, false after a few steps.
    bool waitThread() {
        for (double t = 0; t < 1.5 && !driver().tutorial().isActive(); t += ScreenHarness::kFrame) h.frame();
        return driver().tutorial().isActive();
    }
    // Waits for the running row to show, up to a few seconds.
    bool waitRow() {
        for (double t = 0; t < 5; t += ScreenHarness::kFrame) {
            if (!driver().tutorial().isActive()) return false;
            if (driver().rowShown()) {
                const TutorialRow& r = *driver().tutorial().current();
                const bool found =
                    r.target.kind != TutorialTarget::Kind::Object || driver().target() != nullptr;
                if (found) {
                    // The dialog's move and the window under the target settle.
                    h.advance(TutorialOverlay::kDialogMoveSeconds + 0.1);
                    return true;
                }
            }
            h.frame();
        }
        return false;
    }
    // Where a player taps the row: its next button, its widget's middle, or its cell.
    Vec2 tapPoint() {
        const TutorialRow& r = *driver().tutorial().current();
        Canvas::updateAll(h.engine.scene());
        if (r.nextButton) return widgetScreenCentre(h.engine, overlay().ButtonNext->gameObject());
        if (r.target.kind == TutorialTarget::Kind::Object)
            return widgetScreenCentre(h.engine, *driver().target());
        const Vec3 s = h.engine.mapCamera().worldToScreen(CellPositionUtils::Point2Vector(r.target.cell));
        return {s.x, s.y};
    }
    void tapRow() {
        h.tapAt(tapPoint());
        h.advance(0.4);
    }
    // The row's dialog meets neither its target, nor its hole, nor the arrow over it.
    void expectDialogClear(const std::string& where) {
        const TutorialRow& r = *driver().tutorial().current();
        TutorialOverlay& o = overlay();
        // As drawn: no layout pass here, which would put the arrow back to its rectangle's place.
        if (!o.Dialog->gameObject().activeInHierarchy()) return;
        const Box dialog = screenBox(o.Dialog->gameObject());
        const HoleOverlay& hole = *o.FadeImage.get();
        if (hole.hasHole()) {
            EXPECT_FALSE(meet(dialog, holeBox(hole)))
                << where << " " << r.data->id << ": the dialog covers the hole";
        }
        if (r.target.kind == TutorialTarget::Kind::Object && driver().target()) {
            EXPECT_FALSE(meet(dialog, screenBox(*driver().target())))
                << where << " " << r.data->id << ": the dialog covers the target";
        }
        if (o.Arrow->gameObject().activeInHierarchy()) {
            EXPECT_FALSE(meet(dialog, arrowBox())) << where << " " << r.data->id << ": the dialog "
                                                   << str(dialog) << " covers the arrow " << str(arrowBox());
        }
    }
    // The hole round a widget covers what takes the tap and reaches only a little past it; the
    // arrow points at it from just outside, on the screen, over neither the widget's button nor
    // its texts; the dialog covers neither.
    void expectHoleFits(const std::string& where) {
        const TutorialRow& r = *driver().tutorial().current();
        if (r.target.kind != TutorialTarget::Kind::Object || !driver().target()) return;
        const std::string at = where + " " + r.data->id;
        TutorialOverlay& o = overlay();
        const TargetParts parts = partsOf(*driver().target());
        ASSERT_TRUE(parts.hasButton) << at << ": nothing of the target takes the tap";
        const Box hole = holeBox(*o.FadeImage.get());
        const Box button = parts.button;
        EXPECT_TRUE(inside(button, hole))
            << at << ": the hole " << str(hole) << " leaves out the button " << str(button);
        // Past the button at most a twentieth of the screen's shorter side on any side.
        const float far = std::min(h.engine.screen().width(), h.engine.screen().height()) / 20.0f;
        const Box reach{{button.min.x - far, button.min.y - far}, {button.max.x + far, button.max.y + far}};
        EXPECT_TRUE(inside(hole, reach))
            << at << ": the hole " << str(hole) << " reaches far past the button " << str(button);
        const Box screen{
            {0, 0},
            {static_cast<float>(h.engine.screen().width()), static_cast<float>(h.engine.screen().height())}};
        ASSERT_TRUE(o.Arrow->gameObject().activeInHierarchy()) << at << ": no arrow";
        const Box arrow = arrowBox();
        EXPECT_TRUE(inside(arrow, screen)) << at << ": the arrow " << str(arrow) << " is off the screen";
        EXPECT_FALSE(meet(arrow, button))
            << at << ": the arrow " << str(arrow) << " covers the button " << str(button);
        // Beside the hole: it touches the hole grown by a little, facing it.
        const float gap = far / 2;
        const Box near{{hole.min.x - gap, hole.min.y - gap}, {hole.max.x + gap, hole.max.y + gap}};
        EXPECT_TRUE(meet(arrow, near))
            << at << ": the arrow " << str(arrow) << " is away from the hole " << str(hole);
        const Vec2 ac = (arrow.min + arrow.max) * 0.5f;
        EXPECT_TRUE((ac.x >= hole.min.x && ac.x <= hole.max.x) || (ac.y >= hole.min.y && ac.y <= hole.max.y))
            << at << ": the arrow " << str(arrow) << " does not face the hole " << str(hole);
        const Box dialog = screenBox(o.Dialog->gameObject());
        const bool dialogUp = o.Dialog->gameObject().activeInHierarchy();
        for (const auto& [text, box] : parts.texts) {
            EXPECT_FALSE(meet(arrow, box)) << at << ": the arrow covers the text \"" << text << "\"";
            EXPECT_FALSE(dialogUp && meet(dialog, box))
                << at << ": the dialog covers the text \"" << text << "\"";
        }
    }
    // The arrow as drawn this frame, turned as it is (its rectangle follows at the next layout
    // pass).
    Box arrowBox() {
        GameObject& a = overlay().Arrow->gameObject();
        const Canvas* canvas = a.getComponentInParent<Canvas>();
        Vec2 half = rectOf(a).size() * 0.5f;
        if (std::fabs(std::fabs(a.rotation()) - 90) < 1) half = {half.y, half.x};
        const Vec3 p = a.position();
        const Vec2 lo = canvas->worldToScreen({p.x - half.x, p.y - half.y});
        const Vec2 hi = canvas->worldToScreen({p.x + half.x, p.y + half.y});
        return {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
    }
    // Plays every row of the threads that run until none does, each row checked as it shows.
    std::vector<std::string> follow(const std::string& where) {
        std::vector<std::string> rows;
        for (int i = 0; i < 40; ++i) {
            if (!waitThread()) break;
            if (!waitRow()) {
                ADD_FAILURE() << where << " " << row() << " never showed on " << h.currentScreen();
                break;
            }
            rows.push_back(row());
            expectDialogClear(where);
            expectHoleFits(where);
            tapRow();
        }
        return rows;
    }
    void backToMap() {
        States::PopToMapState();
        h.advance(0.6);
    }
    void buyAreas() {
        for (const StationInfo& s : h.map()->map()->stations)
            if (s.data && !logic().IsStationBought(s.data))
                logic().playerBuyNextStation(logic().getNextStationPrice(*s.data), *s.data);
        h.advance(0.6);
    }
    // The converter and its platforms researched, the record's threads as they were.
    void researchAll() {
        const auto completed = contexts().other().tutorial().completed;
        logic().PlayerCheatResearchAll();
        h.advance(0.6);
        contexts().other().ReplaceTutorial(completed, std::nullopt);
    }
    // A small weed on the free cell of a bought area farthest up the map (the camera has to go
    // there); its cell.
    Point plantWeed() {
        GameEntity* far = nullptr;
        for (GameEntity* cell : logic().getFreeCellsList()) {
            if (!cell->hasPosition() || !logic().IsStationBought(cell->position().station)) continue;
            if (!far || cell->position().value.y > far->position().value.y) far = cell;
        }
        if (!far) return Point::inf;
        const Point at = far->position().value;
        GameEntity& weed = contexts().game().CreateEntity();
        weed.AddWeed(1);
        weed.AddPosition(at, far->position().station);
        return at;
    }
    Point freePlotOutside(const std::vector<Point>& taken) {
        for (GameEntity* cell : logic().getFreeCellsList()) {
            if (!cell->hasPosition() || !logic().IsStationBought(cell->position().station)) continue;
            const Point p = cell->position().value;
            if (std::find(taken.begin(), taken.end(), p) == taken.end() && std::abs(p.x) <= 2 && p.y >= 0 &&
                p.y <= 3)
                return p;
        }
        return Point::inf;
    }

    ScreenHarness h;
    bool running = false;
};

using Size = test::WindowSize;
const auto& kGallerySizes = test::kLayoutSizes;

TEST(TutorialPlay, EveryRowsDialogStaysClearOfWhatItPointsAt) {
    for (const Size& size : kGallerySizes) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        Level0 f({"begin", "upgrade", "first_research"}, size.width, size.height);
        ASSERT_TRUE(f.running);
        f.setMoney(1e9);
        std::vector<std::string> rows = f.follow(where);
        f.backToMap();
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        f.backToMap();
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        f.backToMap();
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), "first_research_4") != rows.end()) << where;

        // The second area's thread, the converter's over the build panel, the level's end, a weed.
        f.reopen("station");
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        f.backToMap();
        f.researchAll();
        f.buyAreas();
        f.reopen("factory");
        ASSERT_TRUE(f.h.tap("SharedBottomUI/ButtonBuild"));
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        f.backToMap();
        TutorialSystem::of(f.logic())->startTutorial("completed");
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        f.backToMap();
        f.reopen("weeds");
        f.plantWeed();
        for (const std::string& r : f.follow(where)) rows.push_back(r);
        std::string played;
        for (const std::string& r : rows) played += r + " ";
        for (const char* last : {"upgrade_4", "station_2", "factory_13", "completed_3", "weeds_1"})
            EXPECT_TRUE(std::find(rows.begin(), rows.end(), last) != rows.end())
                << where << " " << last << ": " << played;
    }
}

// A row on a button that cannot act yet waits: the tap does nothing, the thread stays; once the
// credits pay, the tap buys for real and the row moves on. A tap in the hole beside the button is
// not one on it.
TEST(TutorialPlay, AButtonThatCannotActYetKeepsItsRow) {
    struct Case {
        const char* thread;
        const char* row;
        std::function<bool(Level0&)> bought;
    };
    const Case cases[] = {
        {"upgrade", "upgrade_4", [](Level0&) { return upgradeLevel("Energy1_production") == 1; }},
        {"first_research", "first_research_4",
         [](Level0& f) { return f.logic().HasResearch(GResearch::get("Research1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        Level0 f({c.thread});
        ASSERT_TRUE(f.running);
        f.setMoney(1e9);
        for (int i = 0; i < 10 && f.row() != c.row; ++i) {
            ASSERT_TRUE(f.waitRow()) << f.row();
            f.tapRow();
        }
        ASSERT_EQ(f.row(), c.row);
        ASSERT_TRUE(f.waitRow());
        f.setMoney(0);
        f.h.advance(0.6);
        f.tapRow();
        ASSERT_EQ(f.row(), c.row) << "the tap on a button that cannot buy moved the thread on";
        EXPECT_FALSE(c.bought(f));

        f.setMoney(1e6);
        f.h.advance(0.6);
        // In the hole, just off the button's edge.
        GameObject& button = *f.driver().target();
        const Box b = screenBox(button);
        const Vec2 beside{(b.min.x + b.max.x) / 2, b.min.y - 4};
        const Canvas* canvas = f.overlay().gameObject().getComponent<Canvas>();
        ASSERT_TRUE(f.overlay().FadeImage->inHole(canvas->screenToWorld(beside)));
        f.h.tapAt(beside);
        f.h.advance(0.4);
        EXPECT_EQ(f.row(), c.row) << "a tap beside the button";
        EXPECT_FALSE(c.bought(f));

        f.tapRow();
        EXPECT_TRUE(c.bought(f));
        EXPECT_LT(f.money(), 1e6) << "paid for";
        EXPECT_NE(f.row(), c.row);
    }
}

// The panel opened for a plot when the converter's thread starts: the thread's own cells get the
// set, the plot stays free and one converter is paid for.
TEST(TutorialPlay, TheConverterThreadBuildsOneConverter) {
    Level0 f({"factory"});
    ASSERT_TRUE(f.running);
    f.researchAll();
    f.buyAreas();
    const std::vector<Point> cells = Tutorial::collectCells("factory");
    const Point plot = f.freePlotOutside(cells);
    ASSERT_NE(plot, Point::inf);
    ASSERT_TRUE(f.h.tapCell(plot));
    ASSERT_TRUE(f.waitThread()) << f.h.currentScreen();
    f.follow("540x960");
    EXPECT_EQ(f.count("OreConverter1"), 1);
    EXPECT_EQ(f.count("Ship1"), 4);
    bool plotFree = false;
    for (GameEntity* cell : f.logic().getFreeCellsList())
        plotFree = plotFree || (cell->hasPosition() && cell->position().value == plot);
    EXPECT_TRUE(plotFree) << "nothing went up on the plot the panel was opened for";
}

bool weedDrawnAt(Scene& scene, Point cell) {
    const Vec3 at = CellPositionUtils::Point2Vector(cell);
    std::vector<GameObject*> open(scene.roots().begin(), scene.roots().end());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o->getComponent<presentation::WeedView>() && std::fabs(o->position().x - at.x) < 0.01f &&
            std::fabs(o->position().y - at.y) < 0.01f)
            return true;
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return false;
}

// The weed's row asks for the tap only once the camera stands over the weed and the weed is drawn;
// a tap before does nothing.
TEST(TutorialPlay, TheWeedIsAskedForOnceTheCameraIsOverIt) {
    Level0 f({"weeds"});
    ASSERT_TRUE(f.running);
    const Point at = f.plantWeed();
    ASSERT_NE(at, Point::inf);
    ASSERT_TRUE(f.waitThread());
    ASSERT_EQ(f.row(), "weeds_1");
    // Before the camera arrives: nothing asks, and a tap on the weed's cell is not taken.
    for (double t = 0; t < TutorialDriver::kCameraDelay + TutorialDriver::kCameraSeconds - 0.1;
         t += ScreenHarness::kFrame) {
        EXPECT_FALSE(f.overlay().Dialog->gameObject().activeInHierarchy()) << t;
        EXPECT_FALSE(f.overlay().FadeImage->hasHole()) << t;
        f.h.frame();
    }
    f.h.tapAt(f.tapPoint());
    EXPECT_EQ(f.row(), "weeds_1");
    ASSERT_TRUE(f.waitRow());
    const Vec3 camera = f.h.engine.mapCamera().position();
    f.h.frame();
    EXPECT_EQ(f.h.engine.mapCamera().position().y, camera.y) << "the camera is still moving";
    EXPECT_TRUE(weedDrawnAt(f.h.engine.scene(), at));
    EXPECT_TRUE(f.overlay().Dialog->gameObject().activeInHierarchy());
    f.tapRow();
    EXPECT_FALSE(f.driver().tutorial().isActive() && f.row() == "weeds_1") << "the tap on the weed was taken";
}

}  // namespace
}  // namespace vh
