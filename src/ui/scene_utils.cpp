#include "ui/scene_utils.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/scroll.h"

namespace vh::utils {

RectTransform* getRT(const GameObject* object) {
    return object ? object->getComponent<RectTransform>() : nullptr;
}

RectTransform* getRT(const Component* component) {
    if (!component) return nullptr;
    if (auto* rect = dynamic_cast<const RectTransform*>(component)) return const_cast<RectTransform*>(rect);
    return getRT(&component->gameObject());
}

Canvas* findCanvas(const RectTransform* t) {
    for (const GameObject* o = t ? &t->gameObject() : nullptr; o && o->getComponent<RectTransform>();
         o = o->parent()) {
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    }
    return nullptr;
}

GameObject* findDeepChild(GameObject* parent, std::string_view name, std::deque<GameObject*>& queue) {
    queue.clear();
    if (parent) queue.push_back(parent);
    while (!queue.empty()) {
        GameObject* o = queue.front();
        queue.pop_front();
        if (namesMatch(o->name(), name)) {
            queue.clear();
            return o;
        }
        for (GameObject* c : o->children()) queue.push_back(c);
    }
    return nullptr;
}

void DestroyChildren(GameObject* target, bool immediate) {
    if (target) target->scene().destroyChildren(target, immediate);
}

void DestroyChildrenExcept(GameObject* target, const GameObject* except) {
    if (!target) return;
    const std::vector<GameObject*> children = target->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it != except) target->scene().destroy(*it);
    }
}

void SnapTo(ScrollView& scroll, const GameObject& target, bool x, bool y) {
    RectTransform* content = scroll.content();
    if (!content) return;
    if (Canvas* canvas = scroll.gameObject().getComponentInParent<Canvas>()) canvas->updateLayout();
    const GameObject& view = scroll.gameObject();
    const Vec3 c = view.inverseTransformPoint(content->gameObject().position());
    const Vec3 t = view.inverseTransformPoint(target.position());
    const RectTransform* targetRect = target.getComponent<RectTransform>();
    const float height = targetRect ? targetRect->height() : 0;
    Vec2 p = content->anchoredPosition();
    if (x) p.x = c.x - t.x;
    if (y) p.y = c.y - t.y - height;
    content->setAnchoredPosition(p);
}

Vec2 WorldToCanvasPosition(const RectTransform& canvas, const Camera& camera, Vec3 world) {
    // The camera's viewport point: 0,0 bottom-left, 1,1 top-right of what it shows.
    const Vec3 screen = camera.worldToScreen(world);
    const float w = camera.viewportWidth(), h = camera.viewportHeight();
    const Vec2 v{w > 0 ? (screen.x - camera.viewportX()) / w : 0,
                 h > 0 ? 1 - (screen.y - camera.viewportY()) / h : 0};
    const Vec2 s = canvas.size();
    const Vec2 pivot = canvas.pivot();
    return {v.x * s.x - s.x * pivot.x, v.y * s.y - s.y * pivot.y};
}

float getAlpha(const Image& image) {
    return image.alpha();
}

void SetAlpha(Image& image, float alpha) {
    image.setAlpha(alpha);
}

void SetAlpha(SpriteRenderer& sprite, float alpha) {
    Color c = sprite.color();
    c.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    sprite.setColor(c);
}

Label* createDebugText3D(GameObject* parent, TextServices& text) {
    constexpr int kPixels = 48;
    constexpr float kWorldSize = 1.5f;
    if (!parent) return nullptr;
    GameObject* o = parent->scene().create("debugText", parent);
    auto* label = o->addComponent<Label>(text, "hello");
    label->setSortingLayer("markers");
    label->setFontSize(kPixels);
    label->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    label->setPivot({0.5f, 0.5f});
    label->setUnitsPerPixel(kWorldSize / kPixels);
    return label;
}

}  // namespace vh::utils
