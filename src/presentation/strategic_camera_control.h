#pragma once
// The map camera: it pans with one finger or the mouse, zooms with two fingers or the wheel about
// the point under them, keeps the view inside the map, and turns the player's pointer input on
// the map into requests: a tap on a character standing on the map, on the train or on a cell,
// and, for the edit modes, a held touch drawn over cells. It also moves the camera to a cell or
// a world point in a short animation, for the tutorial and the build panel.
//
// It lives on the object "StrategicCameraControl" with a box collider over the map on the layer
// "map", and a child "Ground" with a larger one on "map_ground" for the ground around the map. Its
// pointer handlers hear the world's pointer events for those layers only (the layer list of the
// world's PointerEvents is pointerLayers()), so a drag that begins over a character still pans; a
// tap then looks for what lies under it itself: a character ("npc"), the train ("train"), the map
// ("map"), the first hit deciding; a tap on none of them is a tap on the ground around the map. Each frame it
// reads the touches (on a desktop the left button is touch 0, so pans and hold-to-draw work with a mouse);
// the other mouse buttons pan through their own pointers, and the wheel zooms.
//
// Screen points are target pixels with y down, as the engine has them; where the camera's rules
// speak of heights on the screen (the tutorial's two-thirds framing, the popup's top and bottom)
// they are turned the right way up.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/layer_mask.h"
#include "engine/pointer_events.h"
#include "presentation/multicast.h"
#include "values/point.h"

namespace vh {
class Engine;
class TouchInput;
}  // namespace vh

namespace vh::presentation {

class Npc;

// A box given by its centre and size, as the camera's bounds are. A negative size is not used.
struct CameraBox {
    Vec3 center;
    Vec3 size;
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
    // x and y brought into the box; z as given.
    Vec3 clampXY(Vec3 p) const;
};

class StrategicCameraControl : public Component, public PointerHandler {
  public:
    static constexpr const char* kObjectName = "StrategicCameraControl";
    static constexpr const char* kLayer = "map";
    // The ground around the map: its pointer area, asked after the map's.
    static constexpr const char* kGroundLayer = "map_ground";
    static constexpr const char* kGroundObjectName = "Ground";
    // The layers the world's pointer events ask, in order.
    static std::vector<std::string> pointerLayers() { return {kLayer, kGroundLayer}; }
    // The depth given to the controller's own object.
    static constexpr float Z = -10.3f;
    // Orthographic sizes: the closest view and the farthest.
    static constexpr float kMinSize = 3;
    static constexpr float kMaxSize = 45;
    // A single touch held still longer than this turns into drawing.
    static constexpr double kLongPressSeconds = 0.25;
    // touchDownTime when no long press may start.
    static constexpr double kNoLongPress = 3.4028235e38;
    // A pinch spread below this many pixels gives no zoom step (two fingers on one point).
    static constexpr float kMinPinchSpread = 1e-4f;

    // The live controller; none before one is made and after a full reload's reset.
    static StrategicCameraControl* instance();
    // Asked for on every camera move: the application raises the frame rate for a while. The
    // application installs it; none does nothing.
    static std::function<void()> activateHighFps;
    static void requestHighFps();

    // --- tap hooks
    std::function<void(Point)> OnTrainClick;  // with the cell under the tap
    std::function<void(Npc&)> OnSellerClick;
    Multicast<Point> onCellClick;
    // A tap on the ground around the map (no seller, no train, off the map's collider), with the
    // cell it would be: the screens treat it as a tap on an empty cell.
    Multicast<Point> onOutsideClick;
    // A cell while a held touch draws, none when the touch has ended (every frame without a touch).
    Multicast<std::optional<Point>> onCellDraw;

    // --- state
    Camera* camera = nullptr;
    Handle<BoxCollider> _collider;
    Vec3 origin;  // the camera's position at init; its z is the depth of animated moves
    float _horizontalExtent = 0;
    float _verticalExtent = 0;
    CameraBox _scrollBounds;  // where the camera's centre may be
    CameraBox _mapBounds;
    ViewportRect templateViewScreen;
    LayerMask raycastLayerMask;
    float lastDist = 1;
    Vec2 lastCenter;
    bool isPitching = false;
    bool isMouseDragging = false;
    int dragCounter = 0;
    int lastCount = 0;
    bool isTouchDrag = false;
    double touchDownTime = kNoLongPress;
    bool drawing = false;

    // Viewport width over height in pixels; 0 while the screen or the viewport has no height.
    float AspectRatio() const;
    float UsableWidth() const;
    float UsableHeight() const;

    // The touches read each frame; none reads no touch.
    void setInput(const TouchInput* input) { input_ = input; }

    void init(BoxCollider& collider, Camera& mapCamera);
    void zoom(Vec2 center, float dist);
    void drag(Vec2 center);
    // A tap at a screen point: a character, else the train, else a map cell.
    void click(Vec2 position);
    // Moves the camera to a cell in `time` seconds (the cell shows at two thirds of the screen's
    // height while a tutorial runs). The cell GetCameraCellPosition() gives is taken as where the
    // camera already is: nothing moves.
    void focusAt(Point pos, float time);
    // Moves the camera to a world point in 0.5 s.
    void focusAtWorldPos(Vec3 pos);
    // Always the cell (0, 0): the camera's own cell is not worked out. The tutorial searches for
    // obstacles from it.
    Point GetCameraCellPosition() const { return {0, 0}; }
    // The map's box shrunk by the view, reaching further up and down by what the interface's bars
    // cover at the top and the bottom of the screen (and an edit mode's panel, where it covers
    // more), so that the map's outermost rows can be brought out from under them.
    void updateBounds();
    // Target pixels at the top and at the bottom of the viewport that the interface's bars cover:
    // above the top bar's gold icon and below the build button's top (AutoMoveCamera's hooks).
    // None where the interface installed none, or where they would leave less than
    // kLeastFreeShare of the viewport between them (bars that are gone).
    struct BarCovers {
        float top = 0;
        float bottom = 0;
    };
    static constexpr float kLeastFreeShare = 0.4f;
    BarCovers barCovers() const;
    // The world box the part of the view between the bars shows.
    WorldRect freeRect() const;
    // Frames a box of the world: the camera's centre such that the box's middle shows in the middle
    // of the band between the bars, at the orthographic size that shows the box whole inside that
    // band (across, inside the viewport's width), but no closer than `closest`; then kept inside
    // the map as every move is. The size stays within kMinSize and kMaxSize.
    void frame(const WorldRect& box, float closest);
    // Target pixels at the bottom of the screen that a panel covers (an edit mode's bar): the
    // camera may then go that much further down, so the map's bottom row can be brought above the
    // panel and tapped. 0 takes the extra room away again (the next pan brings the camera back).
    void setBottomCover(float pixels);
    float bottomCover() const { return bottomCover_; }
    // Places the camera at the point of the scroll box nearest to pos (z as given) and asks for the
    // high frame rate; true when the camera's position changed.
    bool updatePositionAndClamp(Vec3 pos);
    void devSetCameraMaxDistance(float) {}

    // The cell under a screen point.
    Point cellAt(Vec2 screen) const;

    // --- pointer handlers (pointer ids below 0 are mouse buttons other than the left)
    void onBeginDrag(const PointerEventData& data) override;
    void onDrag(const PointerEventData& data) override;
    void onEndDrag(const PointerEventData& data) override;
    void onPointerClick(const PointerEventData& data) override;
    void onScroll(const PointerEventData& data) override;

  protected:
    void onCreate() override;
    void onDestroy() override;
    void onUpdate(float dt) override;

  private:
    // Half the view in world units from the camera's size; left as they are without a height.
    void updateExtents();
    void moveTo(Vec3 end, double seconds);

    const TouchInput* input_ = nullptr;
    float bottomCover_ = 0;
};

// The edge of the view a box needs round it when it is framed, in world units on each side.
inline constexpr float kFrameMargin = 0.75f;

// Makes the controller as the map window does when the map screen is entered: the object
// "StrategicCameraControl" on the layer "map" with a copy of the level's map collider (offset and
// size), an empty sprite renderer in the "fly" layer, the controller reading `input`, then init
// with the engine's map camera.
StrategicCameraControl* createStrategicCameraControl(Engine& engine, const TouchInput* input,
                                                     const BoxCollider& mapCollider);

}  // namespace vh::presentation
