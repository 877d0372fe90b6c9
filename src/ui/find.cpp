/*
 * Turns a slash-separated path into a widget, and a widget into a screen point or a simulated tap.
 * Each segment is searched for anywhere below the object found for the one before it. findWidget
 * tries this canvas by canvas, and tapWidget chains the lookup, a layout pass, the centre and two
 * frames of mouse input.
 */
#include "ui/find.h"

#include "engine/engine.h"
#include "engine/input_events.h"
#include "engine/scene.h"
#include "ui/canvas.h"
#include "ui/rect.h"

namespace vh {

namespace {

// Splits off the first segment; empty segments are reported as such.
std::string_view firstSegment(std::string_view path, std::string_view& rest) {
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        rest = {};
        return path;
    }
    // For "A/" this leaves an empty view with a non-null data pointer, while "A" leaves a null
    // one. Callers tell a trailing slash from the last segment by that difference alone.
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}

}  // namespace

GameObject* findPath(const GameObject* root, std::string_view path) {
    if (!root || path.empty()) return nullptr;
    const GameObject* at = root;
    std::string_view rest = path;
    while (true) {
        std::string_view next;
        const std::string_view name = firstSegment(rest, next);
        const bool last = next.data() == nullptr;
        if (name.empty()) return nullptr;
        GameObject* found = at->findDeep(name);
        if (!found) return nullptr;
        if (last) return found;
        if (next.empty()) return nullptr;  // a trailing slash
        // The first match of a segment is final: if the A found here has no B below it, another A
        // is not tried.
        at = found;
        rest = next;
    }
}

GameObject* findWidget(Scene& scene, std::string_view path) {
    if (path.empty()) return nullptr;
    std::string_view rest;
    const std::string_view first = firstSegment(path, rest);
    for (Canvas* c : Canvas::all(scene)) {
        GameObject& root = c->gameObject();
        if (namesMatch(root.name(), first)) {
            if (rest.data() == nullptr) return &root;
            if (GameObject* found = findPath(&root, rest)) return found;
        }
        if (c->isTop()) {
            if (GameObject* found = findPath(&root, path)) return found;
        }
    }
    return nullptr;
}

// Without a canvas above it the widget is projected by the engine's UI camera, and without a
// RectTransform its position stands in for the centre.
Vec2 widgetScreenCentre(Engine& engine, const GameObject& widget) {
    const Canvas* canvas = widget.getComponentInParent<Canvas>();
    const Camera& camera = canvas ? canvas->camera() : engine.uiCamera();
    if (const auto* rect = widget.getComponent<RectTransform>()) {
        return camera.worldToScreen(rect->worldBounds().center());
    }
    const Vec3 p = widget.position();
    return camera.worldToScreen(Vec2{p.x, p.y});
}

namespace synthetic {

bool tapWidget(Engine& engine, std::string_view path) {
    GameObject* widget = findWidget(engine.scene(), path);
    if (!widget) return false;
    // The layout of this frame first, so the centre is where the widget will be hit.
    Canvas::updateAll(engine.scene());
    // Computed once, so the release lands on the press point even if the first frame moves the
    // widget.
    const Vec2 at = widgetScreenCentre(engine, *widget);
    pointerDown(at.x, at.y);
    engine.runFrame(0.02);
    pointerUp(at.x, at.y);
    engine.runFrame(0.02);
    return true;
}

}  // namespace synthetic

}  // namespace vh
