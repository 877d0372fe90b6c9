/*
 * Parses a script into steps and plays them one at a time against the running engine. Parsing
 * yields either the whole list or an error naming the line, so a faulty script never starts. The
 * runner keeps the list with next_ as its cursor: the Update hook starts the current step, tests
 * its condition and sends synthetic input, while the Render hook takes the screenshots that update
 * asks for. done moves the cursor on, and fail records the reason, puts the cursor past the end
 * and quits.
 */
#include "devtools/tap_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/input_events.h"
#include "platform/files.h"
#include "platform/log.h"
#include "presentation/strategic_camera_control.h"
#include "screens/map_window.h"
#include "screens/states.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/events.h"
#include "ui/find.h"
#include "ui/graphic.h"
#include "values/cell_position_utils.h"

namespace vh {

namespace {

// The result is a view into s, so the text behind s must outlive it. '\r' counts as blank so that
// files with Windows line ends parse too. For " tap A \r" the first kept index is 1 and the last
// 5, giving the five characters "tap A".
std::string_view trimmed(std::string_view s) {
    const size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

std::string describe(const TapStep& step) {
    switch (step.kind) {
        case TapStep::Kind::Tap:
            return "tap " + step.argument;
        case TapStep::Kind::Cell:
            return "cell " + std::to_string(step.x) + " " + std::to_string(step.y);
        case TapStep::Kind::Screen:
            return "screen " + step.argument;
        case TapStep::Kind::Wait:
            return "wait";
        case TapStep::Kind::Screenshot:
            return "screenshot " + step.argument;
        case TapStep::Kind::Close:
            return "close";
    }
    return "";
}

}  // namespace

std::optional<std::vector<TapStep>> parseTapScript(std::string_view text, std::string* error) {
    const auto fail = [error](int line, const std::string& why) -> std::optional<std::vector<TapStep>> {
        if (error != nullptr) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    std::vector<TapStep> steps;
    int line = 0;
    while (!text.empty() || line == 0) {
        ++line;
        const size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The cut is made wherever '#' stands, so an argument cannot contain one.
        if (const size_t hash = row.find('#'); hash != std::string_view::npos) row = row.substr(0, hash);
        row = trimmed(row);
        if (row.empty()) continue;
        const size_t gap = row.find_first_of(" \t");
        const std::string_view word = row.substr(0, gap);
        const std::string argument(gap == std::string_view::npos ? "" : trimmed(row.substr(gap)));
        TapStep step;
        step.line = line;
        if (word == "tap" || word == "screen" || word == "screenshot") {
            step.kind = word == "tap"      ? TapStep::Kind::Tap
                        : word == "screen" ? TapStep::Kind::Screen
                                           : TapStep::Kind::Screenshot;
            if (argument.empty())
                return fail(line, std::string(word) + " needs " +
                                      (word == "tap"      ? "a widget path"
                                       : word == "screen" ? "a screen's name"
                                                          : "a file"));
            // A screenshot's file name may contain blanks; "tap A B" is refused.
            if (word != "screenshot" && argument.find_first_of(" \t") != std::string::npos)
                return fail(line, std::string(word) + " takes one word, not \"" + argument + "\"");
            step.argument = argument;
        } else if (word == "wait") {
            char* rest = nullptr;
            errno = 0;
            const double seconds = argument.empty() ? -1 : std::strtod(argument.c_str(), &rest);
            // The empty argument is tested first because rest is then still null. "5s" fails as
            // rest stops at the 's', "nan" fails isfinite, and a value out of range sets errno,
            // which is why it was cleared. 0 and 30 are both accepted.
            if (argument.empty() || *rest != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0 ||
                seconds > TapScriptRunner::kStepTimeout)
                return fail(line, "wait needs a number of seconds up to " +
                                      std::to_string(static_cast<int>(TapScriptRunner::kStepTimeout)) +
                                      ", not \"" + argument + "\"");
            step.kind = TapStep::Kind::Wait;
            step.seconds = seconds;
        } else if (word == "cell") {
            const std::string text = argument + " ";
            char* rest = nullptr;
            errno = 0;
            const long x = std::strtol(text.c_str(), &rest, 10);
            // For "3 4 5", x stops at a blank, y reads 4 and the leftover "5" refuses the row. For
            // "3", the second strtol reads nothing and leaves rest equal to second. "3x 4" already
            // fails at the 'x'.
            const bool xRead = rest != text.c_str() && (*rest == ' ' || *rest == '\t');
            const char* second = rest;
            const long y = xRead ? std::strtol(second, &rest, 10) : 0;
            const bool yRead = xRead && rest != second && trimmed(rest).empty();
            // The range is tested while the values are still long, so the casts to int below
            // cannot lose anything.
            if (!yRead || errno != 0 || x < -10000 || x > 10000 || y < -10000 || y > 10000)
                return fail(line, "cell needs two whole numbers, not \"" + argument + "\"");
            step.kind = TapStep::Kind::Cell;
            step.x = static_cast<int>(x);
            step.y = static_cast<int>(y);
        } else if (word == "close") {
            if (!argument.empty()) return fail(line, "close takes nothing, not \"" + argument + "\"");
            step.kind = TapStep::Kind::Close;
        } else {
            return fail(line, "unknown step \"" + std::string(word) + "\"");
        }
        steps.push_back(std::move(step));
    }
    if (steps.empty()) return fail(line, "the script has no steps");
    return steps;
}

std::optional<std::vector<TapStep>> loadTapScript(const std::filesystem::path& file, std::string* error) {
    errno = 0;
    const std::optional<std::string> text = realFileOps().readWhole(file, kMaxTapScriptBytes);
    if (!text) {
        if (error != nullptr) *error = "cannot read " + file.string() + ": " + systemReason();
        return std::nullopt;
    }
    std::string why;
    auto steps = parseTapScript(*text, &why);
    if (!steps && error != nullptr) *error = file.string() + ", " + why;
    return steps;
}

TapScriptRunner::TapScriptRunner(Engine& engine, UiEventSystem& events, std::vector<TapStep> steps)
    : engine_(engine), events_(events), steps_(std::move(steps)) {
    // Both hooks capture this, so the runner must stay at one address and the destructor must
    // remove them.
    updateHook_ = engine_.addHook(FrameStage::Update, [this] { update(); });
    renderHook_ = engine_.addHook(FrameStage::Render, [this] { render(); });
}

TapScriptRunner::~TapScriptRunner() {
    engine_.removeHook(updateHook_);
    engine_.removeHook(renderHook_);
}

// Clears what the last step left behind. A pressedAt_ still set from an earlier tap would make the
// next one release without having pressed.
void TapScriptRunner::begin() {
    started_ = true;
    startedAt_ = engine_.time().unscaledTime();
    lastPoint_.reset();
    pressedAt_.reset();
    shotWanted_ = false;
}

// With started_ false, the next update calls begin, which gives the following step its own
// timeout.
void TapScriptRunner::done() {
    ++next_;
    started_ = false;
}

// The text is built before next_ moves, since it describes the current step. Moving next_ to the
// end stops both hooks, and a failure_ that is not empty keeps finished() false.
void TapScriptRunner::fail(const std::string& why) {
    const TapStep& step = steps_[next_];
    failure_ = "line " + std::to_string(step.line) + ": " + describe(step) + ": " + why;
    Log::errorF("tap script stopped: {0}", failure_);
    next_ = steps_.size();
    // Closed as a player closes it, so that the game pauses and saves on its way out.
    synthetic::quit();
}

// Returns the point only if a press there would work in this frame; otherwise *why, which must not
// be null, gets the reason. update asks again each frame, so a refusal means "not yet" until the
// step times out.
std::optional<Vec2> TapScriptRunner::tapPoint(const std::string& path, std::string* why) {
    GameObject* widget = findWidget(engine_.scene(), path);
    if (widget == nullptr || !widget->activeInHierarchy()) {
        *why = "no active widget there";
        return std::nullopt;
    }
    // A button fading in, or one not yet to be pressed, would swallow the tap.
    if (canvas_groups::alpha(*widget) < 0.5f) {
        *why = "it is not shown yet";
        return std::nullopt;
    }
    if (const Button* button = widget->getComponent<Button>();
        button != nullptr && !button->isInteractable()) {
        *why = "its button does not take presses";
        return std::nullopt;
    }
    Canvas::updateAll(engine_.scene());
    const Vec2 at = widgetScreenCentre(engine_, *widget);
    const Graphic* hit = events_.raycast(at);
    GameObject* receiver = hit != nullptr ? UiEventSystem::handlerObject(&hit->gameObject()) : nullptr;
    // Compares the objects that handle the press, not the graphics, because the centre of a button
    // may be covered by its own label. A null receiver is refused first, or two missing handlers
    // would count as a match.
    if (receiver == nullptr || receiver != UiEventSystem::handlerObject(widget)) {
        *why =
            hit != nullptr ? "covered by " + hit->gameObject().name() : "nothing takes a press at its centre";
        return std::nullopt;
    }
    return at;
}

std::optional<Vec2> TapScriptRunner::cellPoint(int x, int y, std::string* why) {
    MapWindow* window = MapWindow::instance;
    presentation::StrategicCameraControl* control = window != nullptr ? window->cameraControl.get() : nullptr;
    if (control == nullptr || control->camera == nullptr) {
        *why = "no map camera";
        return std::nullopt;
    }
    const Camera& camera = *control->camera;
    const Vec3 cell = CellPositionUtils::Point2Vector(Point(x, y));
    const Vec2 at = camera.worldToScreen(Vec2{cell.x, cell.y});
    const auto width = static_cast<float>(engine_.backend().width());
    const auto height = static_cast<float>(engine_.backend().height());
    // The far edges are outside: at a width of 1280, x = 1279.5 is on the screen and 1280 is not.
    // The camera is moved at its present z, but this frame still gives no point; the next one
    // measures the cell again.
    if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) {
        control->updatePositionAndClamp({cell.x, cell.y, camera.position().z});
        *why = "the cell is off the screen";
        return std::nullopt;
    }
    // Any graphic here blocks the tap, since the press is meant for the map behind the interface.
    if (const Graphic* hit = events_.raycast(at)) {
        *why = "covered by " + hit->gameObject().name();
        return std::nullopt;
    }
    return at;
}

void TapScriptRunner::pressWhenStill(const std::optional<Vec2>& at, double now) {
    // Losing the point, even for one frame, starts the wait for stillness over.
    if (!at) {
        lastPoint_.reset();
        return;
    }
    // lastPoint_ is kept through small moves, so slow drift adds up: at 0.2 pixels a frame, the
    // third frame is 0.6 away and restarts the clock. A first sighting also starts it at now, so a
    // press comes at least 0.25 s later.
    if (!lastPoint_ || std::abs(lastPoint_->x - at->x) > 0.5f || std::abs(lastPoint_->y - at->y) > 0.5f) {
        lastPoint_ = at;
        stillSince_ = now;
    }
    if (now - stillSince_ >= kStillSeconds) {
        synthetic::pointerDown(at->x, at->y);
        pressedAt_ = at;
    }
}

void TapScriptRunner::update() {
    if (next_ >= steps_.size()) return;
    if (!started_) begin();
    const TapStep& step = steps_[next_];
    const double now = engine_.time().unscaledTime();
    const bool late = now - startedAt_ > kStepTimeout;
    switch (step.kind) {
        case TapStep::Kind::Tap:
        case TapStep::Kind::Cell: {
            // Tested before the widget is looked up again: the release goes to the point that was
            // pressed, even if the target has since moved or vanished.
            if (pressedAt_) {
                // The press went through the input stage of this frame; now the release.
                synthetic::pointerUp(pressedAt_->x, pressedAt_->y);
                done();
                return;
            }
            std::string why;
            const std::optional<Vec2> at = step.kind == TapStep::Kind::Tap ? tapPoint(step.argument, &why)
                                                                           : cellPoint(step.x, step.y, &why);
            pressWhenStill(at, now);
            // Checked after the attempt to press, so a press made in a late frame still counts. A
            // point without a press means it never held still long enough.
            if (!pressedAt_ && late) fail(at ? "it kept moving" : why);
            return;
        }
        case TapStep::Kind::Screen: {
            const FSMState* state = States::exists() ? States::Instance().currentState() : nullptr;
            const std::string name = state != nullptr ? state->ToString() : "";
            if (name == step.argument) {
                done();
            } else if (late) {
                fail("the screen is " + (name.empty() ? std::string("none") : name));
            }
            return;
        }
        case TapStep::Kind::Wait:
            // Not subject to the timeout; the parser already limits the wait to 30 seconds.
            if (now - startedAt_ >= step.seconds) done();
            return;
        case TapStep::Kind::Screenshot:
            // Only a request: the step stays current until render has written the file and calls
            // done.
            shotWanted_ = true;
            return;
        case TapStep::Kind::Close:
            synthetic::quit();
            done();
            return;
    }
}

void TapScriptRunner::render() {
    if (!shotWanted_ || next_ >= steps_.size()) return;
    // Cleared before the attempt, so a screenshot that cannot be written fails the script at once
    // and is not tried again.
    shotWanted_ = false;
    // Before the frame is shown: a window's buffer is undefined once it has been presented.
    if (!saveScreenshot(engine_.backend(), steps_[next_].argument)) {
        fail("not written");
        return;
    }
    // Logged before done, which moves next_ off this step.
    Log::infoF("tap script: screenshot {0}", steps_[next_].argument);
    done();
}

}  // namespace vh
