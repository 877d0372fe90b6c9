#pragma once
// A short script of taps on the running game, for smoke runs in a real window. Each step waits, in
// the engine's unscaled time, for what it needs and then acts through SDL's event queue, so a tap
// takes the path a player's takes (hit testing, windows above, the map behind the interface).
// Steps, one a line; '#' starts a comment:
//   tap PATH          a press and release at the centre of the widget at PATH (ui/find.h), once it
//                     is active and shown, its button (if any) takes presses, it has held still for
//                     a moment and a press at its centre reaches it
//   cell X Y          a press and release over the map cell X Y through the map camera (which is
//                     moved over it when it is off the screen), once nothing of the interface covers it
//   screen NAME       until the screen stack's current screen is NAME
//   wait SECONDS      that long
//   screenshot FILE   the next frame as drawn, written as a PNG
//   close             the window's close (the app's quit); the script ends there
// A step that has not come about after kStepTimeout seconds fails the script, which then closes
// the window as a player would, so the game still pauses and saves on its way out.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "values/vec.h"

namespace vh {

class UiEventSystem;

struct TapStep {
    enum class Kind { Tap, Cell, Screen, Wait, Screenshot, Close };
    Kind kind = Kind::Wait;
    std::string argument;  // the path, the screen's name or the file
    double seconds = 0;    // wait
    int x = 0, y = 0;      // cell
    int line = 0;
    friend bool operator==(const TapStep&, const TapStep&) = default;
};

// The steps of the text; nullopt, with *error naming the line and what is wrong, for anything else
// (an unknown step, a missing or extra argument, a wait that is not a number of seconds).
std::optional<std::vector<TapStep>> parseTapScript(std::string_view text, std::string* error);
// The same from a file; a file that cannot be read (not a regular file, larger than the cap) is an
// error too.
inline constexpr size_t kMaxTapScriptBytes = size_t{1} << 20;
std::optional<std::vector<TapStep>> loadTapScript(const std::filesystem::path& file, std::string* error);

class TapScriptRunner {
  public:
    static constexpr double kStepTimeout = 30;
    // How long a widget's centre must keep its place before it is tapped (windows open with a
    // tween, and a tap on a moving button may land beside it).
    static constexpr double kStillSeconds = 0.25;

    TapScriptRunner(Engine& engine, UiEventSystem& events, std::vector<TapStep> steps);
    ~TapScriptRunner();
    TapScriptRunner(const TapScriptRunner&) = delete;
    TapScriptRunner& operator=(const TapScriptRunner&) = delete;

    // Every step done (the last may have closed the window).
    bool finished() const { return next_ >= steps_.size() && failure_.empty(); }
    bool failed() const { return !failure_.empty(); }
    // "line 4: tap StoreWindow/ButtonClose: ..." for the step that failed; empty otherwise.
    const std::string& failure() const { return failure_; }
    // The step being waited for; null when none is left.
    const TapStep* current() const { return next_ < steps_.size() ? &steps_[next_] : nullptr; }

  private:
    void update();
    void render();
    void begin();
    void done();
    void fail(const std::string& why);
    // Where a tap on the widget would land, when a press there would reach it.
    std::optional<Vec2> tapPoint(const std::string& path, std::string* why);
    // Where a tap on the cell would land, when it is on the screen and the interface leaves it free.
    std::optional<Vec2> cellPoint(int x, int y, std::string* why);
    // Presses at the point once it has held still for kStillSeconds; the release follows a frame later.
    void pressWhenStill(const std::optional<Vec2>& at, double now);

    Engine& engine_;
    UiEventSystem& events_;
    std::vector<TapStep> steps_;
    size_t next_ = 0;
    double startedAt_ = 0;
    bool started_ = false;
    std::optional<Vec2> lastPoint_;
    double stillSince_ = 0;
    std::optional<Vec2> pressedAt_;
    bool shotWanted_ = false;
    std::string failure_;
    Engine::HookId updateHook_ = 0;
    Engine::HookId renderHook_ = 0;
};

}  // namespace vh
