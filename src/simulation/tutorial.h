#pragma once
// A running tutorial thread, as data for the overlay that shows it: the row on screen, what it
// highlights, and when it may move on. The overlay draws the row, routes taps here and calls
// update() every frame; the thread records its completion and asks for a save when it ends.
// The statics read the tutorial table: threads, their cells and the row targets.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "values/point.h"

namespace vh {

class MapLogic;

// A row target of the form "!name", "!name(a)" or "!name(a,b)"; the name is lower-cased.
struct TutorialFunc {
    std::string name;
    std::vector<std::string> args;
};

// What a row highlights and waits for.
struct TutorialTarget {
    enum class Kind {
        None,    // only the next button can end the row
        Object,  // a screen object found by its path of names
        Cell,    // a map cell
    };
    Kind kind = Kind::None;
    std::string path;
    Point cell;
    // The cell the camera frames: the cell itself, or the one above an obstacle.
    Point focus;
    bool moveCamera = false;
};

// The row on screen.
struct TutorialRow {
    const GTutorial* data = nullptr;
    // The text in the game language; empty hides the text.
    std::string text;
    std::string image;
    bool nextButton = false;
    bool dialogShown = false;
    // "down", "mid", anything else the top; the last row that named one decides.
    std::string dialogPosition;
    float holeRadius = 1.0f;
    TutorialTarget target;
};

class Tutorial final : public ITutorialStartedEventListener {
  public:
    // Taps closer together than this after an accepted one are ignored.
    static constexpr double kTapInterval = 0.3;

    // Claims `instance`, listens for thread starts on the tutorial entity and lets the research
    // cheat stop a running thread.
    explicit Tutorial(MapLogic& logic);
    ~Tutorial() override;
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    static Tutorial* instance;

    void OnTutorialStartedEvent(OtherEntity& entity, const std::string& id) override;
    bool isActive() const { return main_ >= 0; }
    // The thread's id, empty while none runs.
    std::string threadId() const;
    const TutorialRow* current() const { return isActive() ? &row_ : nullptr; }

    // Moves the thread on: the start's save request on the first call, then, once the target was
    // clicked, the next row or the end of the thread.
    void update();
    void targetClicked(double nowSeconds);
    // A tap on the current click target; false when ignored (the row is not waiting, or the last
    // accepted tap was less than kTapInterval ago).
    bool tapTarget(double nowSeconds);
    // A tap on map cell `cell`; true when it was the row's cell and the tap was accepted (the
    // caller then hands the cell to the map as a normal tap).
    bool tapCell(Point cell, double nowSeconds);
    // Ends a running thread at once, recorded as completed, and saves.
    void stopThread();

    // Cells for the "cell" rows without coordinates, in the order they are shown.
    std::vector<Point> cellsList;
    Point lastCell;
    Point lastFocus;

    // First and last row of thread id (matched ignoring case): the last is the row before the next
    // separator ("---" id) or the table's last row. False, with an error line, when no row starts it.
    static bool getTutorialStartEnd(std::string_view id, const GTutorial*& first, const GTutorial*& last);
    // Index of the thread's first row in the table, or -1.
    static int findTutorialIndex(std::string_view id);
    // The distinct cells named by "cell" targets with coordinates, in row order, from first up to
    // but not including last.
    static std::vector<Point> collectCells(const GTutorial* first, const GTutorial* last);
    static std::vector<Point> collectCells(std::string_view id);
    // The function of a row target; nullopt when the text is not one.
    static std::optional<TutorialFunc> parseFunc(std::string_view target);
    // After an ascension every thread counts as done.
    static bool isCompletedOrActive(OtherContext& other, std::string_view id);
    // A thread runs in that level: saves are dropped, and no dialog or advertisement interrupts it.
    static bool isRunning(OtherContext& other);

  private:
    void setUpRow();
    // A function target; false when it names nothing the row can wait for.
    bool setUpFunction(const TutorialFunc& func, TutorialTarget& target);
    void finishThread();
    void end();

    MapLogic& logic_;
    OtherEntityRef listenerCarrier_;
    int main_ = -1;
    int last_ = -1;
    int current_ = -1;
    bool started_ = false;
    bool targetClicked_ = true;
    double lastClickTime_ = -1e9;
    std::string currentDialogPosition_;
    TutorialRow row_;
};

}  // namespace vh
