// Tweens of widget properties: each helper writes its own property and nothing else, dies with
// the component it writes, and the two axes of an anchored position can move at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "platform/log.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/rect.h"
#include "ui/tweens.h"

namespace vh {
namespace {

using test::EngineFixture;

class Swatch : public Graphic {
  public:
    void draw(RenderContext&) override {}
};

class FakeScroll : public Component, public NormalizedScroll {
  public:
    float normalizedPosition() const override { return position_; }
    void setNormalizedPosition(float p) override { position_ = p; }

  private:
    float position_ = 0;
};

// Everything a helper might write, read back in one go, so each case can check that the others
// stayed put.
struct Widget {
    GameObject* object;
    RectTransform* rect;
    Swatch* swatch;
    CanvasGroup* group;
    FakeScroll* scroll;

    explicit Widget(Scene& scene) : object(scene.create("widget")) {
        rect = &rectOf(*object);
        rect->setAnchoredPosition({10, 20});
        swatch = object->addComponent<Swatch>();
        swatch->setColor({200, 100, 50, 255});
        group = object->addComponent<CanvasGroup>();
        scroll = object->addComponent<FakeScroll>();
    }
    std::vector<float> read() const {
        const Color c = swatch->color();
        return {float(c.r),
                float(c.g),
                float(c.b),
                float(c.a),
                group->alpha(),
                rect->anchoredPosition().x,
                rect->anchoredPosition().y,
                object->localScale().x,
                object->localScale().y,
                scroll->normalizedPosition()};
    }
};

enum Slot { R, G, B, A, GroupAlpha, X, Y, ScaleX, ScaleY, Scroll };

TEST_F(EngineFixture, WidgetTweensWriteTheirOwnPropertyAndDieWithTheirTarget) {
    struct Case {
        const char* name;
        std::function<TweenRef(Tweens&, Widget&)> start;
        std::function<void(Widget&)> destroy;  // takes the tween's target away
        // Slots that change, with their values half way (linear) and at the end.
        std::vector<std::pair<Slot, std::pair<float, float>>> changes;
    };
    auto removeSwatch = [](Widget& w) { w.object->removeComponent(w.swatch); };
    auto removeGroup = [](Widget& w) { w.object->removeComponent(w.group); };
    auto removeScroll = [](Widget& w) { w.object->removeComponent(w.scroll); };
    auto destroyObject = [this](Widget& w) { scene.destroyNow(w.object); };
    const Case cases[] = {
        {"image alpha",
         [](Tweens& t, Widget& w) { return ui_tweens::alphaTo(t, w.swatch, 0, 1); },
         removeSwatch,
         {{A, {127.5f, 0}}}},
        {"colour",
         [](Tweens& t, Widget& w) {
             return t.colorTo(w.swatch, Color{0, 200, 50, 55}, 1);
         },
         removeSwatch,
         {{R, {100, 0}}, {G, {150, 200}}, {A, {155, 55}}}},
        {"group alpha",
         [](Tweens& t, Widget& w) { return ui_tweens::groupAlphaTo(t, w.group, 0.2f, 1); },
         removeGroup,
         {{GroupAlpha, {0.6f, 0.2f}}}},
        {"anchored x",
         [](Tweens& t, Widget& w) { return ui_tweens::anchoredXTo(t, w.rect, -30, 1); },
         destroyObject,
         {{X, {-10, -30}}}},
        {"anchored y",
         [](Tweens& t, Widget& w) { return ui_tweens::anchoredYTo(t, w.rect, 60, 1); },
         destroyObject,
         {{Y, {40, 60}}}},
        {"scale",
         [](Tweens& t, Widget& w) { return ui_tweens::scaleTo(t, w.rect, 0, 1); },
         destroyObject,
         {{ScaleX, {0.5f, 0}}, {ScaleY, {0.5f, 0}}}},
        {"scroll",
         [](Tweens& t, Widget& w) { return ui_tweens::scrollTo(t, w.scroll, 1, 1); },
         removeScroll,
         {{Scroll, {0.5f, 1}}}},
        {"scroll by setter",
         [](Tweens& t, Widget& w) {
             FakeScroll* s = w.scroll;
             return ui_tweens::scrollTo(
                 t, s, [s] { return s->normalizedPosition(); }, [s](float p) { s->setNormalizedPosition(p); },
                 0.5f, 1);
         },
         removeScroll,
         {{Scroll, {0.25f, 0.5f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tweens tweens;
        Widget w(scene);
        const std::vector<float> before = w.read();
        std::vector<float> half = before, end = before;
        for (const auto& [slot, values] : c.changes) {
            half[slot] = values.first;
            end[slot] = values.second;
        }
        bool completed = false;
        c.start(tweens, w).ease(Ease::Linear).onComplete([&] { completed = true; });
        tweens.update(0.5);
        std::vector<float> now = w.read();
        for (size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], half[i], 1.0f) << "slot " << i;
        tweens.update(0.5);
        now = w.read();
        for (size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], end[i], 1e-4f) << "slot " << i;
        EXPECT_TRUE(completed);

        // Again, and the target goes half way: the tween stops without completing and without
        // touching the memory of what went.
        completed = false;
        Widget second(scene);
        c.start(tweens, second).onComplete([&] { completed = true; });
        tweens.update(0.5);
        c.destroy(second);
        tweens.update(0.5);
        EXPECT_EQ(tweens.activeCount(), 0u);
        EXPECT_FALSE(completed);
        scene.destroyNow(w.object);
        if (second.object->alive()) scene.destroyNow(second.object);
    }
}

TEST_F(EngineFixture, AnchoredAxesMoveTogetherAndTheLaterTweenOfAnAxisWins) {
    Tweens tweens;
    RectTransform& rect = rectOf(*scene.create("panel"));
    auto linear = [](TweenRef r) { r.ease(Ease::Linear); };

    // Both axes at once: neither stops the other.
    linear(ui_tweens::anchoredXTo(tweens, &rect, 100, 1));
    linear(ui_tweens::anchoredYTo(tweens, &rect, 200, 1));
    tweens.update(1);
    EXPECT_EQ(rect.anchoredPosition(), (Vec2{100, 200}));

    // A whole-position tween started later takes both axes from the axis tweens, which run on
    // without writing.
    rect.setAnchoredPosition({0, 0});
    linear(ui_tweens::anchoredXTo(tweens, &rect, 100, 2));
    linear(ui_tweens::anchoredYTo(tweens, &rect, 100, 2));
    tweens.update(0.5);
    linear(tweens.anchoredTo(&rect, {-50, -50}, 0.5));
    tweens.update(0.5);  // the axes write (50, 50), then the whole tween begins there
    tweens.update(0.5);
    EXPECT_EQ(rect.anchoredPosition(), (Vec2{-50, -50}));
    tweens.update(1);
    EXPECT_EQ(rect.anchoredPosition(), (Vec2{-50, -50}));
    EXPECT_EQ(tweens.activeCount(), 0u);

    // An axis tween started later stops a whole-position tween: the other axis stays where the
    // whole tween left it.
    rect.setAnchoredPosition({0, 0});
    linear(tweens.anchoredTo(&rect, {100, 100}, 2));
    tweens.update(0.5);
    linear(ui_tweens::anchoredXTo(tweens, &rect, 0, 0.5));
    tweens.update(0.5);  // the whole tween writes (50, 50), then the x tween begins there
    tweens.update(0.5);
    tweens.update(1);
    EXPECT_NEAR(rect.anchoredPosition().x, 0, 1e-4f);
    EXPECT_NEAR(rect.anchoredPosition().y, 50, 1e-4f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST(UiTweens, MissingTargetsAreRefusedWithALogLine) {
    ScopedPlatform platform;
    LogCapture log;
    Tweens tweens;
    EXPECT_FALSE(ui_tweens::groupAlphaTo(tweens, nullptr, 0, 1).handle());
    EXPECT_FALSE(ui_tweens::anchoredYTo(tweens, nullptr, 0, 1).handle());
    EXPECT_FALSE(ui_tweens::scrollTo(tweens, nullptr, nullptr, {}, 1, 1).handle());
    EXPECT_EQ(log.count(LogLevel::Error), 3);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace vh
