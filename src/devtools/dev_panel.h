#pragma once
// The developer panel: a show button over every screen that opens a grid of command buttons with
// nested sub-panels, a view of the captured log, an FPS counter and a status text. While the panel
// exists the game is in developer mode (DevMode), which the interstitial rule, the analytics
// session events and the build panel read.
//
// The panel lives on its own canvas above the dialogs and below the fade, and outlives scene loads
// and full reloads; only "Exit Developer Mode" destroys it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "platform/log_tracer.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/scroll.h"
#include "ui/text.h"

namespace vh {

class DevSubPanel;

class DevButton : public Component {
  public:
    Handle<Image> Back;
    Handle<UiText> Text;
    Handle<vh::Button> Button;

    DevButton* setColor(Color color);
    DevButton* setName(const std::string& name);
    DevButton* setText(const std::string& text);
};

// The button of a toggle, kept to relabel it.
struct TogglerState {
    Handle<DevButton> btn;
};

// One grid of command buttons: the root grid and every sub-panel.
class DevSubPanel : public Component {
  public:
    static constexpr int kColumns = 5;
    static constexpr const char* kFillerName = "next_line";
    using SubPanelAction = std::function<void(DevSubPanel*)>;

    explicit DevSubPanel(Engine& engine) : engine_(&engine) {}

    Handle<GridLayoutGroup> gridLayout;
    Handle<vh::Button> BackClick;
    std::function<void()> actionClose;
    int destroyedCount = 0;
    // Scratch of the colour hash: the code-unit sum of the last coloured label.
    static inline int prevT = 0;

    // A button labelled and named name; a click logs, closes this panel when closePanel is set,
    // then runs the handler. The first form keeps the template's colour, the second colours it.
    DevButton* button(const std::string& name, std::function<void(DevButton*)> handler, bool closePanel);
    DevButton* button(const std::string& name, std::function<void()> handler, bool closePanel);
    // A coloured button that opens a sub-panel of this one, filled by handler.
    DevButton* subButton(const std::string& name, SubPanelAction handler);
    DevButton* toggleBool(const std::string& name, std::function<bool()> fnGetState,
                          std::function<void(bool)> set, const std::string& customTextOn = "",
                          const std::string& customTextOff = "");
    DevButton* toggleInt(const std::string& name, std::function<int()> fnGetState,
                         std::function<void(int)> set, std::function<std::string(int)> getTxt = getText);
    // Ends the current row with filler cells (a whole empty row when the row is full).
    void nextLine(int unused = 0);
    DevSubPanel* createSub();
    void close();
    static std::string getText(int value) { return std::to_string(value); }

    // The colour of a label: HSV((sum of its UTF-16 code units mod 31) / 31, 0.5, 1).
    static Color colorFor(std::string_view label);
    // Buttons and fillers added so far.
    int cellCount() const;
    // Square cells of 5 columns that fit the grid's width, shrunk when the rows are too tall.
    void updateCellSize();

    // A sub-panel object (grid, back button, placeholders) under parent; the template of every grid.
    static DevSubPanel* build(Engine& engine, GameObject* parent);

  protected:
    void onCreate() override;
    void onLateUpdate(float) override;

  private:
    DevButton* addCell(const std::string& name);
    Engine* engine_;
    Vec2 lastRect_{-1, -1};
};

// The left-hand strip: hold for time scale 10 or 100, and a one-hour simulated pause.
struct DevLeftPanel {
    Handle<vh::Button> ButtonSpeed10, ButtonSpeed100, ButtonRew1h;
    Handle<vh::CanvasGroup> CanvasGroup;
};

class DevPanelController : public Component {
  public:
    static constexpr const char* kTemplate = "DEV/DevPanel";
    static constexpr size_t LOG_NUM_LINES = 300;
    static constexpr size_t kMaxLineChars = 1000;
    static constexpr const char* kTooLong = "\n.......... too long";

    static DevPanelController* instance() { return instance_.get(); }
    // Creates the panel when there is none.
    static void createShow(Engine& engine);
    static void setStatus(std::string s);
    static const std::string& status();
    // The design configuration's developer addresses (empty in the packed data).
    static void registerTemplate(Engine& engine);

    explicit DevPanelController(Engine& engine) : engine_(&engine) {}

    Handle<DevSubPanel> root;
    Handle<vh::Button> showButton;
    DevLeftPanel leftPanel;
    Handle<vh::CanvasGroup> devButtonCanvasGroup;
    Handle<GameObject> logPanel;
    Handle<GameObject> logContent;
    Handle<ScrollView> scrollRect;
    std::vector<Handle<GameObject>> logItems;
    Handle<UiText> txtFPS;
    Handle<UiText> textStatus;
    float deltaTime = 0;
    Handle<DevButton> buttonSwitchGame;
    // The advertisement service's state, over the whole panel, shown fresh every frame.
    Handle<GameObject> adsPanel;
    Handle<UiText> adsText;

    void show(bool sh);
    void addLine(const std::string& line);
    // "Show Log": the last LOG_NUM_LINES captured lines.
    void showLog();
    // "Ads debugger": the advertisement service's state until its close button.
    void showAdsDebugger();
    void init();

    // "SWITCH GAME": saves the running game, forgets its record, makes name the save file (stored as
    // "CUSTOM_SAVE") and asks for a full reload. False, doing nothing, for the file in use or a name
    // that is not a save name (SaveStore::isSaveName).
    static bool switchGame(const std::string& name);

    // Remote loads, each a routine on the panel; a success asks for a full reload.
    // The design document at url, stored when it carries the current version marker.
    static constexpr size_t kMaxDownloadBytes = size_t{8} << 20;
    Routine coroLoadConfig(std::string url);
    // The localisation table at the configured developer address, stored as the text override.
    Routine coroLoadLocalizaion();
    // The upload id on the log server, read as a save record; onError gets why it was not taken.
    Routine coroLoadSave(std::string id, std::function<void(const std::string&)> onError);
    // The text of a design document's replace outcome (empty for a stored one).
    static std::string configError(int outcome, int version, const std::string& error);

    // The label of a simulated pause: "{0} minutes" in all, or "{0} hours" when the span has hours
    // within its day, or "{0} days" once it is a day or more ("-60 minutes" for an hour back).
    static std::string pauseLabel(double seconds);
    // The spans of "Simulate Pause", in their order.
    static constexpr double kPauseSpans[] = {480 * 3600.0, 240 * 3600.0, 120 * 3600.0, 24 * 3600.0,
                                             10 * 3600.0,  6 * 3600.0,   3600.0,       30 * 60.0,
                                             15 * 60.0,    10 * 60.0,    5 * 60.0,     -3600.0};

    // The text a captured line is shown with.
    static std::string shownText(const std::string& line);

  protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    static inline Handle<DevPanelController> instance_;
    Engine* engine_;
    Dev::LogTracer::SubscriptionId subscription_ = 0;
    bool subscribed_ = false;
    int heldSpeed_ = 0;
    // Lines captured on any thread, shown in the next frame; the capture's handler holds the
    // queue, not the panel, so a line logged while the panel goes reaches nothing freed.
    struct PendingLines {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<PendingLines> pending_ = std::make_shared<PendingLines>();
};

}  // namespace vh
