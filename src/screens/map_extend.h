#pragma once
// The map's edit modes: placing buildings of one kind (draw mode), buying new cells with plates
// (extend mode) and erasing buildings (erase mode). Each is a screen over the map that picks cells
// by taps and held-touch strokes on a fresh cell painter, shows the price and turns the confirmed
// selection into one player command. The three share one window (price, help and error texts, OK
// and Cancel) and one UI behaviour, which registers the three modes when it is made.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "engine/engine.h"
#include "model/listeners.h"
#include "presentation/map_draw.h"
#include "screens/game_state.h"
#include "screens/simple_button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "values/point.h"

namespace vh {

namespace presentation {
class BuildingMarker;
}

class MapExtendUI;

// Cells in row order, for the candidate table.
struct PointLess {
    bool operator()(Point a, Point b) const { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

class MapExtendWindow : public Component {
  public:
    static constexpr std::string_view kName = "MapExtendWindow";
    // The cross-fade of the help and error texts, and how long an error stays.
    static constexpr double kFadeSeconds = 0.25;
    static constexpr double kErrorSeconds = 3;

    Handle<SimpleButton2> ButtonOk, ButtonCancel;
    Handle<UiText> TextPrice, TextDesc, TextError;
    std::function<void()> onOkAction, onCancelAction;

    // The price in white when it can be paid, in red when not.
    void setPrice(const std::string& text, bool enough);
    void showHelp(const std::string& txt);
    // The error over the help for 3 s, with 0.25 s cross-fades each way.
    void showError(const std::string& txt);

    static MapExtendWindow* create(Engine& engine, GameObject* parent);

  private:
    void stopFades();
};

class MapExtendUI : public IStateGUIWithWindow<MapExtendWindow> {
  public:
    // The bottom bar's dim over its buttons, installed by the bar (null while there is none). It
    // fades in while an edit mode shows and takes no taps, so the bar's erase button still works.
    static inline std::function<vh::Image*()> buildFadeImage;

    void Show() override;
    void Hide() override;

  protected:
    void onCreate() override;

  private:
    void fade(float alpha);
};

// Places buildings of one kind on the tapped and drawn cells.
class MapDrawBuildingsState : public MapDerivedState<MapExtendUI>, public IAnyMoneyListener {
  public:
    const GBuilding* currentBuilding = nullptr;
    // A cell to select on entry (the cell the build panel was opened for).
    std::optional<Point> selectedCell;
    std::unique_ptr<presentation::MapDraw> draw;

    void xOnEntered() override;
    void xExit() override;
    void OnAnyMoney(EconomicEntity& entity, const EngNotation& value) override;

    // What a select request for the cell does (the mode's rules); exposed for the window's help.
    void onDraw(Point p);
    EngNotation cost() const;

  private:
    void updatePrice();
    void ok();
    void showSingleError();
};

// Buys cells next to the map's cells with plates.
class MapExtendState : public MapDerivedState<MapExtendUI> {
  public:
    // The candidate cells and the station each would join.
    std::map<Point, const GStation*, PointLess> extCells;
    std::set<Point, PointLess> disabled;
    std::vector<Handle<presentation::BuildingMarker>> createdMarkers;
    std::unique_ptr<presentation::MapDraw> draw;

    void OnEntered() override;
    void xExit() override;

  private:
    void updatePrice();
    void ok();
    void returnMarkers();
};

// Erases the tapped buildings.
class MapEraseBuildingsState : public MapDerivedState<MapExtendUI> {
  public:
    std::unique_ptr<presentation::MapDraw> draw;

    void xOnEntered() override;
    void xExit() override;

  private:
    void onDraw(Point p);
};

}  // namespace vh
