#include "presentation/strategic_camera_control.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/touch_input.h"
#include "engine/tween.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "presentation/auto_move_camera.h"
#include "presentation/npc.h"
#include "presentation/view_services.h"
#include "simulation/tutorial.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

namespace {

Handle<StrategicCameraControl> g_instance;

// The depth that goes with an orthographic size: -62.5 at the closest view, -150 at the farthest.
float depthOf(float size) {
    return (size - StrategicCameraControl::kMinSize) / -42.0f * 87.5f - 62.5f;
}

Point cellOf(Vec2 world) {
    return CellPositionUtils::Vector2Point({world.x, world.y, 0});
}

bool isMouse(const PointerEventData& d) {
    return d.pointerId < 0;
}

}  // namespace

std::function<void()> StrategicCameraControl::activateHighFps;

Vec3 CameraBox::clampXY(Vec3 p) const {
    const Vec3 lo = min(), hi = max();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), p.z};
}

StrategicCameraControl* StrategicCameraControl::instance() {
    return g_instance.get();
}

void StrategicCameraControl::requestHighFps() {
    if (activateHighFps) activateHighFps();
}

void StrategicCameraControl::onCreate() {
    g_instance = this;
    DestroyList::Register([] { g_instance = {}; });
}

void StrategicCameraControl::onDestroy() {
    if (g_instance.get() == this) g_instance = {};
}

float StrategicCameraControl::UsableWidth() const {
    return camera ? camera->viewportWidth() : 0;
}

float StrategicCameraControl::UsableHeight() const {
    return camera ? camera->viewportHeight() : 0;
}

float StrategicCameraControl::AspectRatio() const {
    const float h = UsableHeight();
    return h > 0 ? UsableWidth() / h : 0;
}

void StrategicCameraControl::updateExtents() {
    if (!camera || !(UsableHeight() > 0)) return;  // a minimised window: keep the last extents
    _verticalExtent = camera->orthographicSize();
    _horizontalExtent = camera->orthographicSize() * AspectRatio();
}

void StrategicCameraControl::init(BoxCollider& collider, Camera& mapCamera) {
    Log::info("GetCameraCellPosition not impl");
    camera = &mapCamera;
    _collider = &collider;
    origin = mapCamera.position();
    templateViewScreen = mapCamera.viewport();
    const Vec3 own = gameObject().position();
    gameObject().setPosition({own.x, own.y, Z});
    raycastLayerMask = LayerMask::named({kLayer});
    _mapBounds = {{collider.offset().x, collider.offset().y, 0}, {collider.size().x, collider.size().y, 0}};
    // The view's extents before the first frame, so the start position is kept inside the map at
    // once rather than at the first pan.
    updateExtents();
    updateBounds();
    updatePositionAndClamp(origin);
}

void StrategicCameraControl::updateBounds() {
    // The bounds follow the camera's size as it is now, also right after a zoom set from outside.
    updateExtents();
    const Vec3 c = _mapBounds.center, s = _mapBounds.size;
    const float h = _horizontalExtent, v = _verticalExtent;
    if (s.x < 2 * h && s.y < 2 * v) {
        _scrollBounds = {c, {0, 0, 20}};
    } else {
        // The map shrunk by the view on each side; an axis where the view is wider than the map
        // collapses onto the map's centre.
        _scrollBounds = {c, {std::max(0.0f, s.x - 2 * h), std::max(0.0f, s.y - 2 * v), s.z + 10}};
    }
    // The upper edge goes up, the lower edge down, by the covered heights in world units.
    const float ppu = camera ? camera->pixelsPerUnit() : 0;
    if (ppu > 0 && std::isfinite(ppu)) {
        const BarCovers bars = barCovers();
        const float up = bars.top / ppu;
        const float down = std::max(bottomCover_, bars.bottom) / ppu;
        _scrollBounds.center.y += (up - down) / 2;
        _scrollBounds.size.y += up + down;
    }
}

StrategicCameraControl::BarCovers StrategicCameraControl::barCovers() const {
    if (!camera) return {};
    const float height = camera->viewportHeight();
    BarCovers c;
    if (AutoMoveCamera::goldIconBottom) c.top = AutoMoveCamera::goldIconBottom() - camera->viewportY();
    if (AutoMoveCamera::buildButtonTop)
        c.bottom = camera->viewportY() + height - AutoMoveCamera::buildButtonTop();
    // Bars that are gone answer the screen's edge: covers that leave less than the band's least
    // share of the viewport are none.
    const bool usable = std::isfinite(c.top) && std::isfinite(c.bottom) && c.top >= 0 && c.bottom >= 0 &&
                        height - c.top - c.bottom >= kLeastFreeShare * height;
    return usable ? c : BarCovers{};
}

WorldRect StrategicCameraControl::freeRect() const {
    if (!camera) return {};
    WorldRect r = camera->visibleRect();
    const float ppu = camera->pixelsPerUnit();
    if (!(ppu > 0) || !std::isfinite(ppu)) return r;
    const BarCovers bars = barCovers();
    r.maxY -= bars.top / ppu;
    r.minY += bars.bottom / ppu;
    return r;
}

void StrategicCameraControl::frame(const WorldRect& box, float closest) {
    if (!camera || !(UsableHeight() > 0) || !(UsableWidth() > 0)) return;
    const float height = UsableHeight();
    const BarCovers bars = barCovers();
    const float band = height - bars.top - bars.bottom;
    const float w = std::max(0.0f, box.maxX - box.minX), hgt = std::max(0.0f, box.maxY - box.minY);
    // Half the viewport's height in world units is the size: the band holds hgt at
    // band / height of it, the width holds w at the aspect ratio.
    float size = std::max({hgt * height / (2 * band), w / (2 * AspectRatio()), closest});
    if (!std::isfinite(size)) size = closest;
    size = std::clamp(size, kMinSize, kMaxSize);
    camera->setOrthographicSize(size);
    updateExtents();
    updateBounds();
    // The band's middle lies (middle - height / 2) pixels below the viewport's middle.
    const float unitsPerPixel = 2 * size / height;
    const float bandMiddle = bars.top + band / 2;
    const Vec3 p = camera->position();
    updatePositionAndClamp({(box.minX + box.maxX) / 2,
                            (box.minY + box.maxY) / 2 + (bandMiddle - height / 2) * unitsPerPixel, p.z});
}

void StrategicCameraControl::setBottomCover(float pixels) {
    // The camera is not moved here: a view the player brought below the map keeps still until
    // the next pan brings it back inside.
    bottomCover_ = std::isfinite(pixels) && pixels > 0 ? pixels : 0;
    updateBounds();
}

bool StrategicCameraControl::updatePositionAndClamp(Vec3 pos) {
    if (!camera) return false;
    const Vec3 before = camera->position();
    const Vec3 at = _scrollBounds.clampXY(pos);
    camera->setPosition(at);
    requestHighFps();
    return !(at == before);
}

void StrategicCameraControl::drag(Vec2 center) {
    if (!camera || !(UsableHeight() > 0)) return;
    const Vec2 now = camera->screenToWorld(center);
    const Vec2 before = camera->screenToWorld(lastCenter);
    const Vec3 p = camera->position();
    updatePositionAndClamp({p.x + (before.x - now.x), p.y + (before.y - now.y), p.z});
    lastCenter = center;
}

void StrategicCameraControl::zoom(Vec2 center, float dist) {
    if (!camera || !(UsableHeight() > 0)) return;
    // Two fingers on one point (now or in the last step) would make the size 0/0.
    if (!(dist >= kMinPinchSpread) || !(lastDist >= kMinPinchSpread) || !std::isfinite(dist)) {
        lastDist = dist;
        return;
    }
    const float size = std::clamp(camera->orthographicSize() * lastDist / dist, kMinSize, kMaxSize);
    const Vec2 w = camera->screenToWorld(center);
    camera->setPosition({w.x, w.y, depthOf(size)});
    camera->setOrthographicSize(size);
    updateExtents();
    updateBounds();
    const Vec2 after = camera->screenToWorld(center);
    const Vec3 p = camera->position();
    updatePositionAndClamp({p.x + (w.x - after.x), p.y + (w.y - after.y), p.z});
    lastDist = dist;
}

Point StrategicCameraControl::cellAt(Vec2 screen) const {
    return camera ? cellOf(camera->screenToWorld(screen)) : Point{};
}

void StrategicCameraControl::click(Vec2 position) {
    if (!camera) return;
    PhysicsWorld* world = PhysicsWorld::of(scene());
    if (!world) return;
    // Layer names are registered once for the whole process.
    static const LayerMask npcs = LayerMask::named({Npc::kLayer});
    static const LayerMask train = LayerMask::named({"train"});
    const Vec2 w = camera->screenToWorld(position);
    if (Collider* hit = world->overlapPoint(w, npcs)) {
        Npc* npc = hit->gameObject().getComponentInParent<Npc>();
        if (npc && OnSellerClick) OnSellerClick(*npc);
        return;
    }
    if (world->overlapPoint(w, train)) {
        if (OnTrainClick) OnTrainClick(cellOf(w));
        return;
    }
    if (world->overlapPoint(w, raycastLayerMask)) {
        onCellClick(cellOf(w));
    } else {
        onOutsideClick(cellOf(w));
    }
}

void StrategicCameraControl::moveTo(Vec3 end, double seconds) {
    ViewServices* services = ViewServices::current();
    if (!services || !camera) return;
    Camera* cam = camera;
    services->tweens()
        .custom(
            this, TweenProperty::Position, 3,
            [cam] {
                const Vec3 p = cam->position();
                return TweenFloats{{p.x, p.y, p.z, 0}};
            },
            [cam](const TweenFloats& f) {
                cam->setPosition({f.v[0], f.v[1], f.v[2]});
            },
            TweenFloats{{end.x, end.y, end.z, 0}}, seconds)
        .onUpdate([this] { updatePositionAndClamp(camera->position()); });
}

void StrategicCameraControl::focusAt(Point pos, float time) {
    if (!camera || pos == GetCameraCellPosition()) return;
    Vec3 t = CellPositionUtils::Point2Vector(pos);
    if (Tutorial::instance && Tutorial::instance->isActive()) {
        // The cell at two thirds of the screen's height from the bottom rather than at its
        // middle: the points (w/2, h/2) and (w/2, 2h/3) counted from the bottom, in whole pixels.
        const int w = camera->screen().width(), h = camera->screen().height();
        const int x = w / 2, middleY = h - h / 2, twoThirdsY = h - (h / 3) * 2;  // whole pixels on purpose
        const Vec2 middle = camera->screenToWorld(Vec2{float(x), float(middleY)});
        const Vec2 twoThirds = camera->screenToWorld(Vec2{float(x), float(twoThirdsY)});
        t.y -= twoThirds.y - middle.y;
    }
    moveTo({t.x, t.y, origin.z}, time);
}

void StrategicCameraControl::focusAtWorldPos(Vec3 pos) {
    moveTo({pos.x, pos.y, origin.z}, 0.5);
}

void StrategicCameraControl::onBeginDrag(const PointerEventData& data) {
    ++dragCounter;
    if (isMouse(data)) {
        isMouseDragging = true;
        lastCenter = data.position;
    }
}

void StrategicCameraControl::onDrag(const PointerEventData& data) {
    // A finger that moves never starts drawing.
    touchDownTime = kNoLongPress;
    if (isMouse(data)) drag(data.position);
}

void StrategicCameraControl::onEndDrag(const PointerEventData& data) {
    dragCounter = std::max(0, dragCounter - 1);
    if (isMouse(data)) {
        lastDist = 1;
        isMouseDragging = false;
    }
}

void StrategicCameraControl::onPointerClick(const PointerEventData& data) {
    // A touch that was held into drawing has drawn its cell; its release is not a tap as well
    // (the painter would take the tap to undo what was drawn).
    if (data.pointerId > 0 || dragCounter > 0 || drawing) return;
    click(data.position);
}

void StrategicCameraControl::onScroll(const PointerEventData& data) {
    lastDist = 1;
    zoom(data.position, data.scrollDelta < 0 ? 0.9f : 1.1f);
}

void StrategicCameraControl::onUpdate(float) {
    if (!camera) return;
    static const std::vector<Touch> kNone;
    const std::vector<Touch>& touches = input_ ? input_->touches() : kNone;
    const int count = static_cast<int>(touches.size());
    if (count != lastCount) {
        isPitching = false;
        isTouchDrag = false;
    }

    if (count == 1 && !onCellDraw.empty()) {
        const Touch& touch = touches.front();
        const Point k = cellAt(touch.position);
        const double now = time().time();
        if (dragCounter == 0) {
            // A press the interface took (a button) never turns into drawing on the map below.
            if (touch.beganThisFrame) touchDownTime = touch.claimed ? kNoLongPress : now;
            if (now - touchDownTime > kLongPressSeconds) {
                drawing = true;
                onCellDraw(k);
            }
        } else if (drawing) {
            onCellDraw(k);
        }
    }
    if (count == 0) {
        if (!onCellDraw.empty()) onCellDraw(std::nullopt);
        drawing = false;
    }

    if (count >= 1 && dragCounter > 0) {
        Vec2 sum;
        for (const Touch& t : touches) sum = sum + t.position;
        const Vec2 center = sum * (1.0f / static_cast<float>(count));
        if (!isTouchDrag || count != lastCount) lastCenter = center;
        isTouchDrag = true;
        if (count >= 2) {
            float spread = 0;
            for (const Touch& t : touches)
                spread += std::hypot(t.position.x - center.x, t.position.y - center.y);
            spread /= static_cast<float>(count);
            if (!isPitching || count != lastCount) lastDist = spread;
            isPitching = true;
            zoom(center, spread);
        } else {
            isPitching = false;
        }
        if (!(drawing && count == 1)) drag(center);
    } else {
        isTouchDrag = false;
    }

    lastCount = count;
    updateExtents();
    updateBounds();
}

StrategicCameraControl* createStrategicCameraControl(Engine& engine, const TouchInput* input,
                                                     const BoxCollider& mapCollider) {
    GameObject* o = engine.scene().create(StrategicCameraControl::kObjectName);
    o->setLayer(StrategicCameraControl::kLayer);
    auto* area = o->addComponent<BoxCollider>(mapCollider.size(), mapCollider.offset());
    o->addComponent<SpriteRenderer>()->setSortingLayer("fly");
    auto* control = o->addComponent<StrategicCameraControl>();
    control->setInput(input);
    control->init(*area, engine.mapCamera());
    // The view can show ground around the map (past its edges under the bars, or all round when
    // zoomed out): a second area on the layer "map_ground" reaches the map's larger side beyond each
    // edge, so a drag there pans and a tap there is heard.
    GameObject* ground = engine.scene().create(StrategicCameraControl::kGroundObjectName, o);
    ground->setLayer(StrategicCameraControl::kGroundLayer);
    const Vec2 size = mapCollider.size();
    const float margin = std::max(size.x, size.y);
    ground->addComponent<BoxCollider>(Vec2{size.x + 2 * margin, size.y + 2 * margin}, mapCollider.offset());
    return control;
}

}  // namespace vh::presentation
