#pragma once
// A player at the running game: the program's start-up (splash, consent, main scene) on the null
// back-end with the fixture's manual clocks, and every action a tap that goes through the input
// queue and the interface's event routing (widgets by path, map cells through the map camera,
// the tutorial overlay's hole). Time moves only by frames and by absences. What the player did
// is kept for the run's report: the taps, the screens on top, the simulated time and the
// developer cheats where play was skipped.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup_fixture.h"
#include "values/point.h"
#include "values/vec.h"

namespace vh {

class GameObject;
class MapLogic;
class TutorialDriver;
class TutorialOverlay;
struct TutorialRow;

namespace test {

struct PlayReport {
    struct Tap {
        std::string what;    // a widget path, "cell(x,y)", "tutorial:<row>"
        std::string screen;  // the screen on top when it was made
        double at = 0;       // play seconds when it was made
    };
    struct Cheat {
        std::string name;
        std::string level;
        std::string why;
        double at = 0;
    };
    struct Level {
        std::string id;
        double playSeconds = 0;              // frames while this level ran
        double awaySeconds = 0;              // absences while this level ran
        double simulatedSeconds = 0;         // the level's own clock at the end
        std::vector<std::string> tutorials;  // threads finished on it, in order
        std::vector<std::string> goals;      // goals met, in order
        int taps = 0;
    };
    std::vector<Tap> taps;
    std::vector<Cheat> cheats;
    std::vector<Level> levels;
    // Screens in the order they came on top (each change once), and how often each did.
    std::vector<std::string> screenTrail;
    std::map<std::string, int> screenVisits;
    double playSeconds = 0;
    double awaySeconds = 0;
    std::vector<std::string> notes;

    // A JSON document of all of it, and the few lines the console gets.
    std::string json() const;
    std::string summary() const;
};

class GamePlayer : public StartupFixture {
  protected:
    static constexpr double kTapFrame = 0.02;

    GamePlayer();
    ~GamePlayer() override;

    // --- time
    // One frame; the screen on top is noted.
    void step(double seconds = kTapFrame);
    // Frames of at most frameSeconds until seconds have passed.
    void play(double seconds, double frameSeconds = kTapFrame);
    // Frames until the condition holds; false after maxSeconds.
    bool playUntil(const std::function<bool()>& condition, double maxSeconds,
                   double frameSeconds = kTapFrame);
    // The app paused, the clock moved on, the app back.
    void goAway(double seconds);

    // --- taps
    // At the centre of the widget at the path, when it is shown; false (and nothing tapped)
    // when it is not.
    bool tap(std::string_view path);
    bool tapObject(GameObject& widget, const std::string& label);
    void tapAt(Vec2 screen, const std::string& label);
    // On a map cell through the map camera (moved over it first when it is off the screen).
    bool tapCell(Point cell);
    // Drags the screen by delta pixels from a point.
    void drag(Vec2 from, Vec2 delta);
    // Taps the running tutorial row's next button or its highlighted target, as the overlay
    // shows it. False when no row runs or its target is not shown.
    bool tapTutorial();
    // Follows every row of the threads that start until none runs and none starts within a few
    // frames; the threads played are noted. False when a row could not be tapped.
    bool followTutorials(double maxSeconds = 60);

    // --- the game's actions, each by the taps a player makes; false when a step's widget was not
    // there (a tutorial thread that began on the way is followed, and the action is left).
    // Closes whatever is over the map screen.
    bool backToMap();
    // Scrolls the build panel's list until the building's cell is in view, and taps it.
    bool selectInPanel(const std::string& building);
    // Builds on the cells: the first tapped on the map (the panel opens for it), the building
    // chosen, Build, the other cells tapped in the draw mode, OK. Unique buildings (the train)
    // are built from the bottom bar's panel without a cell.
    bool build(const std::string& building, const std::vector<Point>& cells);
    // The research of a building, from the bottom bar's panel.
    bool research(const std::string& building);
    // Taps the building's first upgrade button this many times.
    bool upgrade(const std::string& building, int times);
    // Taps a closed cell of the station and pays in credits (or gold when that is all it takes).
    bool buyStation(const std::string& station, bool gold = false);
    // Free cells of bought areas, in row order.
    std::vector<Point> freeCells() const;
    // The n free cells nearest to the middle of the screen (fewer when there are not so many).
    std::vector<Point> nearbyFreeCells(size_t n) const;
    // A closed cell of the station, or none.
    std::optional<Point> closedCellOf(const std::string& station) const;
    int count(const std::string& building) const;
    double money() const;
    double science() const;

    // --- cheats (a developer's shortcut for play that would take hours), each noted with why
    void cheat(const std::string& name, const std::string& why, const std::function<void(MapLogic&)>& action);

    // --- what is on screen
    std::string screen() const;
    MapLogic* logic() const;
    TutorialDriver* tutorialDriver() const;
    bool tutorialRunning() const;
    std::string tutorialThread() const;
    bool shown(std::string_view path) const;
    GameObject* widget(std::string_view path) const;
    std::string levelId() const;
    // Notes the level now running (a reload starts a new entry) and its goals met so far.
    void noteLevel();

    // The widget's rectangle on the screen, in pixels (y down).
    struct ScreenRect {
        Vec2 min, max;
        bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };
    ScreenRect screenRect(const GameObject& widget) const;
    // One frame rendered to <build>/png/<name>.png on the offscreen back-end; nothing on the null one.
    void screenshot(const std::string& name);

    // Writes the report next to the test's working folder and prints its summary.
    void writeReport(const std::string& name);

    PlayReport report;
    // A tutorial row that sells something, tapped: the balance and the button's texts around it.
    struct TutorialPurchase {
        std::string row;
        double moneyBefore = 0, moneyAfter = 0;
        std::string captionBefore, captionAfter;
    };
    std::vector<TutorialPurchase> tutorialPurchases;
    // Rows whose dialog covered what they point at, as the player saw them.
    std::vector<std::string> tutorialFaults;

  private:
    void checkTutorialDialog(const TutorialRow& row, TutorialOverlay& overlay);
    // Whether the widget's button would act on a tap now.
    bool tapTakenBy(GameObject& target) const;
    PlayReport::Level* currentLevel();
    std::string lastScreen_;
};

}  // namespace test
}  // namespace vh
