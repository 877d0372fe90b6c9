// What a widget's draw takes from the objects above it (its canvas's layer and order, the canvas
// groups' alpha, the masks' clip, the parents' rectangles) is kept between frames: each change
// between two frames shows in the next frame's quads, as a fresh walk up the parents would give.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/image.h"

namespace vh {
namespace {

// Two canvases side by side, the second drawn over the first: the image "pic" sits in a holder in
// the first one, the image "other" in the second one.
struct Walks {
    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "walks"})};
    GameObject* back;
    GameObject* front;
    GameObject* holder;
    Image* pic;
    Image* other;

    Walks() {
        engine.renderQueue().recordOrder = true;
        back = engine.scene().create("Back");
        back->addComponent<Canvas>(engine.uiCamera())->setSortingOrder(0);
        front = engine.scene().create("Front");
        front->addComponent<Canvas>(engine.uiCamera())->setSortingOrder(5);
        holder = node("Holder", back, {400, 400});
        pic = image("pic", holder);
        pic->rectTransform().stretch();
        other = image("other", node("OtherHolder", front, {200, 200}));
        other->rectTransform().stretch();
    }
    GameObject* node(const char* name, GameObject* parent, Vec2 size = {100, 100}) {
        GameObject* o = engine.scene().create(name, parent);
        rectOf(*o).place({0.5f, 0.5f}, size);
        return o;
    }
    Image* image(const char* name, GameObject* parent) {
        Image* img = engine.scene().create(name, parent)->addComponent<Image>(engine.sprites());
        img->setColor({200, 100, 50, 200});
        return img;
    }

    // What one frame drew of the two images: their order, and of "pic" its alpha, clip and width.
    struct Seen {
        std::vector<std::string> order;
        int alpha = -1;
        std::optional<ClipRect> clip;
        float width = 0;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    Seen frame() {
        engine.runFrame(0.02);
        Seen seen;
        for (const DrawnQuad& q : engine.renderQueue().lastQuads()) {
            seen.order.push_back(q.owner->gameObject().name());
            if (q.owner != pic) continue;
            seen.alpha = q.corners[0].color.a;
            seen.clip = q.clip;
            const auto [lo, hi] = std::minmax({q.corners[0].position.x, q.corners[1].position.x,
                                               q.corners[2].position.x, q.corners[3].position.x});
            seen.width = hi - lo;
        }
        return seen;
    }
};

std::ostream& operator<<(std::ostream& out, const Walks::Seen& s) {
    out << "order";
    for (const std::string& n : s.order) out << ' ' << n;
    out << ", alpha " << s.alpha << ", width " << s.width << ", clip ";
    if (s.clip) {
        out << s.clip->x << ',' << s.clip->y << ' ' << s.clip->w << 'x' << s.clip->h;
    } else {
        out << "none";
    }
    return out;
}

struct Change {
    const char* title;
    std::function<void(Walks&)> apply;
    std::function<void(Walks::Seen&)> expect;  // what changes against the frame before
};

TEST(DrawWalks, EachChangeAboveAWidgetShowsInTheNextFrame) {
    Walks w;
    // The null target is 540 x 960 for the 1080 x 1920 layout: half a pixel per unit, so the
    // 400-unit holder is 200 pixels wide and centred.
    const ClipRect holderClip{170, 380, 200, 200};
    CanvasGroup* group = nullptr;
    const std::vector<Change> changes = {
        {"as built", [](Walks&) {}, [](Walks::Seen&) {}},
        {"a group above it",
         [&](Walks& f) {
             group = f.holder->addComponent<CanvasGroup>();
             group->setAlpha(0.5f);
         },
         [](Walks::Seen& s) { s.alpha = 100; }},
        {"the group's alpha changed", [&](Walks&) { group->setAlpha(0.25f); },
         [](Walks::Seen& s) { s.alpha = 50; }},
        {"the group disabled", [&](Walks&) { group->setEnabled(false); },
         [](Walks::Seen& s) { s.alpha = 200; }},
        {"a mask added on its parent", [](Walks& f) { f.holder->addComponent<RectMask>(); },
         [&](Walks::Seen& s) { s.clip = holderClip; }},
        {"the parent resized",
         [](Walks& f) {
             rectOf(*f.holder).setSizeDelta({200, 400});
         },
         [](Walks::Seen& s) {
             s.width = 100;
             s.clip = ClipRect{220, 380, 100, 200};
         }},
        {"the mask disabled", [](Walks& f) { f.holder->getComponent<RectMask>()->setEnabled(false); },
         [](Walks::Seen& s) { s.clip.reset(); }},
        {"the mask removed",
         [](Walks& f) {
             RectMask* m = f.holder->getComponent<RectMask>();
             m->setEnabled(true);
             f.holder->removeComponent(m);
         },
         [](Walks::Seen&) {}},
        {"the parent switched off", [](Walks& f) { f.holder->setActive(false); },
         [](Walks::Seen& s) {
             s = {{"other"}, -1, std::nullopt, 0};
         }},
        {"and on again", [](Walks& f) { f.holder->setActive(true); },
         [](Walks::Seen& s) {
             s = {{"pic", "other"}, 200, std::nullopt, 100};
         }},
        {"moved to the canvas drawn over the other", [](Walks& f) { f.holder->setParent(f.front, false); },
         [](Walks::Seen& s) {
             s.order = {"other", "pic"};
         }},
        {"a group on its new canvas", [](Walks& f) { f.front->addComponent<CanvasGroup>()->setAlpha(0.5f); },
         [](Walks::Seen& s) { s.alpha = 100; }},
        {"a resized rectangle two levels up",
         [](Walks& f) {
             GameObject* mid = f.node("Mid", f.front, {300, 300});
             f.holder->setParent(mid, false);
             rectOf(*f.holder).stretch();
             f.frame();
             rectOf(*mid).setSizeDelta({500, 300});
         },
         [](Walks::Seen& s) { s.width = 250; }},
        {"a canvas of its own on its parent, drawn under the other",
         [](Walks& f) { f.holder->addComponent<Canvas>(f.engine.uiCamera())->setSortingOrder(-5); },
         [](Walks::Seen& s) {
             s.order = {"pic", "other"};
         }},
    };
    Walks::Seen expected = w.frame();
    ASSERT_EQ(expected.order, (std::vector<std::string>{"pic", "other"}));
    ASSERT_EQ(expected.alpha, 200);
    ASSERT_EQ(expected.width, 200);
    for (const Change& change : changes) {
        change.apply(w);
        change.expect(expected);
        EXPECT_EQ(w.frame(), expected) << change.title;
        expected = w.frame();  // and it stays so
    }
}

}  // namespace
}  // namespace vh
