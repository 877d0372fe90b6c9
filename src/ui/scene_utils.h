#pragma once
// Shortcuts on scene and interface objects that every part of the game uses.
#include <deque>
#include <string_view>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {

class Canvas;
class Image;
class Label;
class RectTransform;
class ScrollView;
class SpriteRenderer;
struct TextServices;

namespace utils {

// Plain tests of the pointer: an object marked for destruction but still held counts as there.
inline bool isNull(const void* object) {
    return object == nullptr;
}
inline bool isNotNull(const void* object) {
    return object != nullptr;
}

// The object's rectangle transform when it has one, else null.
RectTransform* getRT(const GameObject* object);
RectTransform* getRT(const Component* component);
inline RectTransform* getRT(RectTransform* rect) {
    return rect;
}
inline RectTransform* rtransform(const GameObject* object) {
    return getRT(object);
}
inline RectTransform* rtransform(const Component* component) {
    return getRT(component);
}

// From t up its parents while they are rectangles: the first canvas on one of them; null for none.
Canvas* findCanvas(const RectTransform* t);

// Breadth first over parent and its descendants (parent first) for a name, case ignored. The
// caller's queue is reused so that a search allocates nothing once it has grown.
GameObject* findDeepChild(GameObject* parent, std::string_view name, std::deque<GameObject*>& queue);

// The children of target, the last one first: at once, or at the end of the frame.
void DestroyChildren(GameObject* target, bool immediate);
// Every child of target but except, at the end of the frame, the last one first.
void DestroyChildrenExcept(GameObject* target, const GameObject* except);

// Scrolls the view's content so that target comes to the view's top-left along the chosen axes.
void SnapTo(ScrollView& scroll, const GameObject& target, bool x, bool y);

// The anchored position on a canvas rectangle over a world point seen by camera.
Vec2 WorldToCanvasPosition(const RectTransform& canvas, const Camera& camera, Vec3 world);

float getAlpha(const Image& image);
void SetAlpha(Image& image, float alpha);
void SetAlpha(SpriteRenderer& sprite, float alpha);

// A label "debugText" under parent in the world: "hello", centred, 1.5 world units high, in the
// "markers" sorting layer. Null without a parent.
Label* createDebugText3D(GameObject* parent, TextServices& text);

}  // namespace utils

}  // namespace vh
