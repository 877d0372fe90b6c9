/*
 * Runs one tutorial thread at a time as a walk over neighbouring rows of the tutorial table. The
 * start event sets main_, last_ and current_ and prepares the first row; taps set targetClicked_,
 * and update moves on one row when it finds that flag set. After the last row finishThread, or
 * stopThread at any moment, adds the id to the completed list and clears the active thread in the
 * record, which lets TutorialSystem start another. The static functions read the table without a
 * running thread.
 */
#include "simulation/tutorial.h"

#include <algorithm>
#include <charconv>

#include "data/ascii.h"
#include "data/localization.h"
#include "platform/analytics.h"
#include "platform/analytics_tracking.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "simulation/map_logic.h"
#include "simulation/systems/tutorial_system.h"

namespace vh {

Tutorial* Tutorial::instance = nullptr;

namespace {

const std::vector<GTutorial*>& rows() {
    return GTutorial::items();
}

// Rows whose id begins with "---" divide the table into threads.
bool isSeparator(const GTutorial& row) {
    return row.id.rfind("---", 0) == 0;
}

// The whole trimmed text must be one number: "12" passes, while "12a", an empty text and a value
// too large for int give nothing.
std::optional<int> parseInt(std::string_view text) {
    text = trimAscii(text);
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

int indexOf(const GTutorial* row) {
    const auto& all = rows();
    const auto it = std::find(all.begin(), all.end(), row);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

}  // namespace

// The tutorial record must exist by now, because the start listener hangs on its entity; without
// it no start reaches this object. The stop hook captures this, so the destructor has to take it
// back.
Tutorial::Tutorial(MapLogic& logic) : logic_(logic) {
    instance = this;
    DestroyList::Register([] { instance = nullptr; });
    OtherContext& other = logic_.getOtherContext();
    if (OtherEntity* carrier = other.tutorialEntity()) {
        carrier->AddTutorialStartedEventListener(this);
        listenerCarrier_ = OtherEntityRef(carrier);
    } else {
        Log::error("no tutorial record to follow");
    }
    logic_.stopTutorialThread = [this] { stopThread(); };
}

Tutorial::~Tutorial() {
    if (OtherEntity* carrier = listenerCarrier_.get())
        carrier->RemoveTutorialStartedEventListener(this, true);
    logic_.stopTutorialThread = nullptr;
    // A newer overlay may already have put itself here; it must not be wiped out by the old one's
    // end.
    if (instance == this) instance = nullptr;
}

// The name stands on the thread's first row, so main_ is asked and not current_. An idle object
// has main_ at -1, which must not be used as an index.
std::string Tutorial::threadId() const {
    return isActive() ? rows()[static_cast<size_t>(main_)]->threadId : std::string();
}

void Tutorial::OnTutorialStartedEvent(OtherEntity& /*entity*/, const std::string& id) {
    const GTutorial* first = nullptr;
    const GTutorial* last = nullptr;
    if (!getTutorialStartEnd(id, first, last)) {
        // A start nobody can run must not leave the game believing a thread is on screen (saves
        // and further threads wait for it to end).
        OtherContext& other = logic_.getOtherContext();
        if (other.hasTutorial() && other.tutorial().active == id)
            other.ReplaceTutorial(other.tutorial().completed, std::nullopt);
        return;
    }
    // Replaces what an earlier thread left over, even when no cells were prepared.
    if (TutorialSystem* system = TutorialSystem::of(logic_)) cellsList = system->takePreparedCells();
    main_ = indexOf(first);
    last_ = indexOf(last);
    current_ = main_;
    started_ = false;
    // The dialog position carries over from row to row, but not from one thread to the next.
    currentDialogPosition_.clear();
    setUpRow();
}

// Builds row_ afresh from the table row at current_ and decides whether the thread waits. An
// object path, a cell or an empty target waits for a tap; a function that can't be set up leaves
// targetClicked_ true, so the next update passes the row.
void Tutorial::setUpRow() {
    const GTutorial& data = *rows()[static_cast<size_t>(current_)];
    targetClicked_ = true;
    row_ = TutorialRow{};
    row_.data = &data;
    // Zero in the table means that the default radius of TutorialRow stays.
    if (data.holeRadius != 0.0f) row_.holeRadius = data.holeRadius;
    if (data.mode.find('n') != std::string::npos) {
        row_.nextButton = true;
        row_.dialogShown = true;
    }
    row_.text = Localization::language() == "ru" ? data.text : data.textEn;
    if (!row_.text.empty()) row_.dialogShown = true;
    row_.image = data.image;
    if (!row_.image.empty()) row_.dialogShown = true;
    // An empty position keeps the last one given: rows with "top", "" and "" all show their dialog
    // at "top".
    if (!data.dialogPos.empty()) currentDialogPosition_ = data.dialogPos;
    row_.dialogPosition = currentDialogPosition_;

    const std::optional<TutorialFunc> func = parseFunc(data.target);
    if (!func) {
        if (!data.target.empty()) {
            Log::info("waiting target " + data.target);
            row_.target.kind = TutorialTarget::Kind::Object;
            row_.target.path = data.target;
        }
        targetClicked_ = false;
        return;
    }
    if (!setUpFunction(*func, row_.target)) {
        // Nothing to point at: the row ends as if tapped, so the thread cannot hang on it.
        targetClicked_ = true;
        return;
    }
    targetClicked_ = false;
}

// Turns a parsed function into a cell target. A false return leaves the target untouched and makes
// the caller skip the row.
bool Tutorial::setUpFunction(const TutorialFunc& func, TutorialTarget& target) {
    const GTutorial& data = *row_.data;
    Point cell;
    Point focus = Point::inf;
    const Point camera = TutorialSystem::cameraCellSource ? TutorialSystem::cameraCellSource() : Point::zero;
    if (func.name == "cell") {
        if (func.args.size() == 2) {
            const auto x = parseInt(func.args[0]);
            const auto y = parseInt(func.args[1]);
            if (!x || !y) {
                Log::errorF("tutorial row {0}: bad cell {1}", data.id, data.target);
                return false;
            }
            cell = Point(*x, *y);
        } else if (func.args.empty()) {
            if (cellsList.empty()) {
                Log::errorF("tutorial row {0}: no prepared cell left", data.id);
                return false;
            }
            // Each row without coordinates uses up one prepared cell, from the front.
            cell = cellsList.front();
            cellsList.erase(cellsList.begin());
        } else {
            Log::errorF("tutorial row {0}: bad cell {1}", data.id, data.target);
            return false;
        }
        focus = cell;
    } else if (func.name == "obstacle" || func.name == "obstacle_small") {
        const bool small = func.name == "obstacle_small";
        if (!logic_.FindObstacle(camera, cell, small)) Log::error("obstacle tutorial not found");
        // The focus lies one cell further in y than the target: an obstacle at (4, 7) gives the
        // focus (4, 8).
        focus = cell + Point(0, 1);
    } else if (func.name == "lastcell") {
        // Points again at the cell of the row before, where a new obstacle search could give
        // another one.
        cell = lastCell;
        focus = lastFocus;
    } else {
        Log::errorF("tutorial row {0}: unknown target {1}", data.id, data.target);
        return false;
    }
    target.kind = TutorialTarget::Kind::Cell;
    target.cell = cell;
    target.focus = focus;
    // The letter "c" in the mode keeps the camera where it is.
    target.moveCamera = data.mode.find('c') == std::string::npos;
    lastCell = cell;
    lastFocus = focus;
    return true;
}

// Goes on by one row per call at most. For a thread on rows 10 to 12, the taps on 10 and 11 move
// current_ to 11 and 12, and the tap on 12 finishes the thread.
void Tutorial::update() {
    if (!isActive()) return;
    if (!started_) {
        started_ = true;
        // The thread is active, so this save is dropped; the request keeps the save flow's rule
        // that a thread's start is a save point.
        logic_.saveGameNow();
        // If the thread was stopped during the save call, current_ is -1 and the steps below must
        // not run.
        if (!isActive()) return;
    }
    if (!targetClicked_) return;
    Log::info("clicked target");
    if (current_ == last_) {
        finishThread();
        return;
    }
    ++current_;
    setUpRow();
}

// Accepts the tap without checks; tapTarget is the guarded way in. The row does not change here
// but in the next update.
void Tutorial::targetClicked(double nowSeconds) {
    targetClicked_ = true;
    lastClickTime_ = nowSeconds;
    AnalyticsTracking::firstInteraction("tutorial");
}

// Returns true only when the tap was used. A tap is refused while the last one still waits for
// update, or when it comes within kTapInterval of the last accepted one; refused taps do not
// extend that interval.
bool Tutorial::tapTarget(double nowSeconds) {
    if (!isActive() || targetClicked_) return false;
    if (nowSeconds - lastClickTime_ < kTapInterval) return false;
    targetClicked(nowSeconds);
    return true;
}

bool Tutorial::tapCell(Point cell, double nowSeconds) {
    if (!isActive() || row_.target.kind != TutorialTarget::Kind::Cell || row_.target.cell != cell)
        return false;
    return tapTarget(nowSeconds);
}

void Tutorial::finishThread() {
    // Read before end(), which resets main_ and with it the name.
    const std::string id = threadId();
    OtherContext& other = logic_.getOtherContext();
    // A new list instead of a change to the shared one, which others may still hold.
    auto completed = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed) *completed = *other.tutorial().completed;
    completed->push_back(id);
    other.ReplaceTutorial(completed, std::nullopt);
    Log::info("tutor_end " + id);
    Analytics::Custom("tutor_end", std::string("id"), id);
    // Tested for equality, so that threads finished later do not send the event again.
    if (completed->size() == 3)
        Analytics::Custom("tutorial_completion", std::string("success"), std::string("1"));
    end();
    logic_.addNeedSaveGame();
}

// Ends the thread early but counts it as completed, so it does not start again. Unlike
// finishThread it sends no analytics and adds the id only if it is not in the list yet.
void Tutorial::stopThread() {
    if (!isActive()) return;
    const std::string id = threadId();
    OtherContext& other = logic_.getOtherContext();
    auto completed = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed) *completed = *other.tutorial().completed;
    if (std::find(completed->begin(), completed->end(), id) == completed->end()) completed->push_back(id);
    other.ReplaceTutorial(completed, std::nullopt);
    end();
    // Comes last: a save asked for while the thread is active would be dropped.
    logic_.saveGameNow();
}

// Back to the idle state. The indexes of -1 mean that no thread runs, and the set flag makes
// tapTarget refuse taps.
void Tutorial::end() {
    main_ = last_ = current_ = -1;
    started_ = false;
    targetClicked_ = true;
    row_ = TutorialRow{};
}

bool Tutorial::getTutorialStartEnd(std::string_view id, const GTutorial*& first, const GTutorial*& last) {
    const int start = findTutorialIndex(id);
    if (start < 0) {
        Log::error("tutorial not found " + std::string(id));
        return false;
    }
    const auto& all = rows();
    // The thread reaches to the row before the next separator or to the end of the table: with the
    // start at 4 and a separator at 9, the last row is 8.
    size_t end = static_cast<size_t>(start);
    while (end + 1 < all.size() && !isSeparator(*all[end + 1])) ++end;
    first = all[static_cast<size_t>(start)];
    last = all[end];
    return true;
}

// Gives the first row with this thread name, or -1. Rows without a name are passed over, so an
// empty id finds nothing.
int Tutorial::findTutorialIndex(std::string_view id) {
    const auto& all = rows();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]->threadId.empty() && asciiEqualsIgnoreCase(all[i]->threadId, id))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<Point> Tutorial::collectCells(const GTutorial* first, const GTutorial* last) {
    std::vector<Point> cells;
    const int from = indexOf(first);
    const int to = indexOf(last);
    if (from < 0 || to < 0) return cells;
    const auto& all = rows();
    for (int i = from; i < to; ++i) {
        const std::optional<TutorialFunc> func = parseFunc(all[static_cast<size_t>(i)]->target);
        // Cells without coordinates are known only when the thread starts, so they can't be
        // collected here.
        if (!func || func->name != "cell" || func->args.size() != 2) continue;
        const auto x = parseInt(func->args[0]);
        const auto y = parseInt(func->args[1]);
        if (!x || !y) continue;
        const Point p(*x, *y);
        // Keeps the table's order and drops repeats, so a caller that adds up a refund counts a
        // cell once.
        if (std::find(cells.begin(), cells.end(), p) == cells.end()) cells.push_back(p);
    }
    return cells;
}

std::vector<Point> Tutorial::collectCells(std::string_view id) {
    const GTutorial* first = nullptr;
    const GTutorial* last = nullptr;
    if (!getTutorialStartEnd(id, first, last)) return {};
    return collectCells(first, last);
}

// Reads "!name" or "!name(a, b)": "!Cell(3, -4)" gives "cell" with "3" and "-4", while "!lastcell"
// and "!cell()" have no arguments. Without the "!", without the closing bracket or with more than
// two arguments there is no function, and setUpRow takes the text as an object path.
std::optional<TutorialFunc> Tutorial::parseFunc(std::string_view target) {
    target = trimAscii(target);
    if (target.size() < 2 || target.front() != '!') return std::nullopt;
    target.remove_prefix(1);
    TutorialFunc func;
    const size_t open = target.find('(');
    if (open == std::string_view::npos) {
        func.name = asciiLower(trimAscii(target));
        if (func.name.empty()) return std::nullopt;
        return func;
    }
    if (target.back() != ')') return std::nullopt;
    func.name = asciiLower(trimAscii(target.substr(0, open)));
    if (func.name.empty()) return std::nullopt;
    // Cuts out what is between the brackets: "cell(3,4)" has 9 characters and the bracket at 4, so
    // 9 - 4 - 2 = 3 characters remain, "3,4". The checks above make sure that both brackets are
    // there, so the length can't go below zero.
    std::string_view inside = target.substr(open + 1, target.size() - open - 2);
    if (trimAscii(inside).empty()) return func;
    while (true) {
        const size_t comma = inside.find(',');
        // Without a further comma substr takes the rest. "3," gives an empty second argument,
        // which parseInt refuses later.
        func.args.emplace_back(trimAscii(inside.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
    }
    if (func.args.size() > 2) return std::nullopt;
    return func;
}

bool Tutorial::isRunning(OtherContext& other) {
    return other.hasTutorial() && other.tutorial().active.has_value();
}

bool Tutorial::isCompletedOrActive(OtherContext& other, std::string_view id) {
    // After an ascension any id counts as done, whatever the record says.
    if (other.hasAscension() && other.ascension().value > 0) return true;
    if (!other.hasTutorial()) return false;
    const TutorialComponent& t = other.tutorial();
    if (t.active && *t.active == id) return true;
    return t.completed && std::find(t.completed->begin(), t.completed->end(), id) != t.completed->end();
}

}  // namespace vh
