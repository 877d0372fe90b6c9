#pragma once
// The map camera on a headless engine (540 x 960) with touch input, the world's pointer events
// for the layer "map", the interface's event system, and a square map collider. Input goes in as
// SDL events, as a device's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collider.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/touch_input.h"
#include "presentation/npc.h"
#include "presentation/strategic_camera_control.h"
#include "ui/events.h"
#include "ui/graphic.h"
#include "view_fixture.h"

namespace vh::presentation::test {

// A rectangle of the interface that takes presses and draws nothing.
class PressArea : public Graphic {
  public:
    void draw(RenderContext&) override {}
};

struct CameraFixture : ViewFixture {
    static constexpr TargetSize kTarget{540, 960};

    PhysicsWorld world{scene};
    TouchInput input{views.engine};
    PointerEvents events{input, world, StrategicCameraControl::pointerLayers(),
                         [this](Vec2 s) { return views.engine.mapCamera().screenToWorld(s); }};
    UiEventSystem ui{views.engine, input};
    Camera& camera = views.engine.mapCamera();
    StrategicCameraControl* control = nullptr;
    std::vector<std::string> trace;

    // A map of that size around centre, the camera at start with that orthographic size, and the
    // controller made as the map window makes it.
    void makeMap(Vec2 size = {20, 20}, Vec2 centre = {0, 0}, float cameraSize = 5, Vec3 start = {0, 0, -50}) {
        GameObject* root = scene.create("Map");
        auto* area = root->addComponent<BoxCollider>(size, centre);
        camera.setOrthographicSize(cameraSize);
        camera.setPosition(start);
        control = createStrategicCameraControl(views.engine, &input, *area);
    }
    // Every kind of tap and drawing call goes into the trace.
    void listen() {
        control->OnSellerClick = [this](Npc& npc) {
            trace.push_back("seller " + std::string(npcTypeName(npc.type())));
        };
        control->OnTrainClick = [this](Point p) { trace.push_back("train " + p.ToString()); };
        control->onCellClick.add([this](Point p) { trace.push_back("cell " + p.ToString()); });
    }
    void listenToDrawing() {
        control->onCellDraw.add([this](std::optional<Point> p) {
            const std::string line = "draw " + (p ? p->ToString() : std::string("none"));
            if (trace.empty() || trace.back() != line) trace.push_back(line);  // one line per run
        });
    }
    Vec2 screenOf(Vec2 world) { return camera.worldToScreen(world); }
    Vec2 worldAt(Vec2 screen) { return camera.screenToWorld(screen); }

    void fingerDown(int id, Vec2 p) { synthetic::fingerDown(id, p.x, p.y, kTarget); }
    void fingerMove(int id, Vec2 p) { synthetic::fingerMove(id, p.x, p.y, kTarget); }
    void fingerUp(int id, Vec2 p) { synthetic::fingerUp(id, p.x, p.y, kTarget); }
    void tap(Vec2 p) {
        fingerDown(0, p);
        frame();
        fingerUp(0, p);
        frame();
    }
};

}  // namespace vh::presentation::test
