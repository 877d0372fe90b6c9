#pragma once
// A headless engine with a canvas, touch input, the world's pointer events and the interface's
// event system, and widgets made of plain rectangles.
#include <string>

#include "engine/engine_fixture.h"
#include "engine/physics_query.h"
#include "engine/pointer_events.h"
#include "engine/touch_input.h"
#include "ui/canvas.h"
#include "ui/events.h"
#include "ui/find.h"
#include "ui/graphic.h"

namespace vh::test {

// A graphic that draws nothing: a rectangle to hit.
class Box : public Graphic {
  public:
    void draw(RenderContext&) override {}
};

// Writes every interface event it hears as "tag what pointer [cancelled]".
class Probe : public Component, public UiPointerHandler {
  public:
    Probe(Trace& trace, std::string tag, bool drags = false, bool scrolls = false)
        : trace_(trace), tag_(std::move(tag)), drags_(drags), scrolls_(scrolls) {}
    void onPointerDown(const UiPointerEventData& d) override { note("down", d); }
    void onPointerUp(const UiPointerEventData& d) override { note("up", d); }
    void onPointerClick(const UiPointerEventData& d) override { note("click", d); }
    void onPointerEnter(const UiPointerEventData& d) override { note("enter", d); }
    void onPointerExit(const UiPointerEventData& d) override { note("exit", d); }
    void onBeginDrag(const UiPointerEventData& d) override { note("begin", d); }
    void onDrag(const UiPointerEventData& d) override { note("drag", d); }
    void onEndDrag(const UiPointerEventData& d) override { note("end", d); }
    void onScroll(const UiPointerEventData& d) override { note("scroll", d); }
    bool handlesDrag() const override { return drags_; }
    bool handlesScroll() const override { return scrolls_; }

    UiPointerEventData last;

  private:
    void note(const char* what, const UiPointerEventData& d) {
        last = d;
        trace_.push_back(tag_ + " " + what + " " + std::to_string(d.pointerId) +
                         (d.cancelled ? " cancelled" : ""));
    }
    Trace& trace_;
    std::string tag_;
    bool drags_;
    bool scrolls_;
};

// The same for the world's pointer events.
class WorldProbe : public Component, public PointerHandler {
  public:
    WorldProbe(Trace& trace) : trace_(trace) {}
    void onPointerDown(const PointerEventData&) override { trace_.push_back("world down"); }
    void onPointerUp(const PointerEventData&) override { trace_.push_back("world up"); }
    void onPointerClick(const PointerEventData&) override { trace_.push_back("world click"); }

  private:
    Trace& trace_;
};

// The scene on its own, for tables that build one per case.
struct UiScene {
    ScopedPlatform platform;
    Trace trace;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    Scene& scene = engine.scene();
    PhysicsWorld world{scene};
    TouchInput input{engine};
    // Screen points are world points for the world here.
    PointerEvents worldEvents{input, world, {"map"}};
    UiEventSystem ui{engine, input};
    Canvas* hud = makeCanvas("Hud", "hud", 0);

    Canvas* makeCanvas(const char* name, const char* layer, int order, GameObject* parent = nullptr) {
        GameObject* o = scene.create(name, parent);
        auto* c = o->addComponent<Canvas>(engine.uiCamera());
        c->setSortingLayer(layer);
        c->setSortingOrder(order);
        if (parent) rectOf(*o).stretch();
        return c;
    }
    // A rectangle of the given size (canvas units) centred at an offset from its parent's centre.
    GameObject* widget(const char* name, GameObject* parent, Vec2 offset, Vec2 size, bool graphic = true) {
        GameObject* o = scene.create(name, parent);
        rectOf(*o).place({0.5f, 0.5f}, size, offset);
        if (graphic) o->addComponent<Box>();
        return o;
    }
    Probe* probe(GameObject* o, bool drags = false, bool scrolls = false) {
        return o->addComponent<Probe>(trace, o->name(), drags, scrolls);
    }
    void frame(double seconds = 0.02) { engine.runFrame(seconds); }
    // A world object under the whole screen that notes what the world hears.
    void worldUnderEverything() {
        GameObject* o = scene.create("ground");
        o->setLayer("map");
        o->setLocalPosition({270, 480, 0});
        o->addComponent<BoxCollider>(Vec2{2000, 2000});
        o->addComponent<WorldProbe>(trace);
    }
    Vec2 at(GameObject* o) {
        Canvas::updateAll(scene);
        return widgetScreenCentre(engine, *o);
    }
    void press(Vec2 p) {
        synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y);
        frame();
    }
    void moveTo(Vec2 p) {
        synthetic::pointerMove(p.x, p.y);
        frame();
    }
    void release(Vec2 p) {
        synthetic::mouseButtonUp(MouseButton::Left, p.x, p.y);
        frame();
    }
    void tapAt(Vec2 p) {
        press(p);
        release(p);
    }
    // The trace without hover events (enter, exit), which the mouse adds wherever it goes.
    Trace presses() {
        Trace out;
        for (const std::string& s : trace) {
            if (s.find(" enter ") == std::string::npos && s.find(" exit ") == std::string::npos) {
                out.push_back(s);
            }
        }
        trace.clear();
        return out;
    }
};

struct UiFixture : ::testing::Test, UiScene {};

}  // namespace vh::test
