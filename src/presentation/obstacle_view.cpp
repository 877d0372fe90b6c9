/*
 * Shows an obstacle's damage as breaking clips and a row of dots. A change of hit points goes
 * through UpdateData, which stores the target, blinks out a dot and makes sure one animation
 * routine runs. That routine steps down stage by stage and reads the shared target afresh as it
 * goes, so hits that arrive while it plays lengthen its work instead of starting a second one. At
 * zero the routine destroys the whole object.
 */
#include "presentation/obstacle_view.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "presentation/global.h"
#include "presentation/view_services.h"

namespace vh::presentation {

namespace {
constexpr Color kGone{255, 255, 255, 0};
}

// --- ObstacleBar

void ObstacleBar::makeDots(int count) {
    count = std::max(1, count);
    for (SpriteRenderer* dot : dots) {
        if (dot) gameObject().scene().destroyNow(&dot->gameObject());
    }
    dots.clear();
    Scene& scene = gameObject().scene();
    // Centres the row on the bar: 3 dots at a step of 0.2 start at -0.2 and end at 0.2, and the
    // back below becomes 0.66 wide.
    const float left = -dotStep * static_cast<float>(count - 1) / 2;
    for (int i = 0; i < count; ++i) {
        GameObject* o = scene.create("dot", &gameObject());
        o->setLocalPosition({left + dotStep * static_cast<float>(i), 0, 0});
        auto* dot = o->addComponent<SpriteRenderer>(dotSprite, dotSize);
        dot->setSortingLayer("objects");
        dot->setSortingOrder(back ? back->sortingOrder() + 1 : 1);
        dots.push_back(dot);
    }
    if (back) {
        if (backSprite) back->setSprite(backSprite(count));
        back->setSize({dotStep * static_cast<float>(count) + 0.06f, back->size().y});
    }
}

void ObstacleBar::Init(int val) {
    prevValue = val;
    for (size_t i = 0; i < dots.size(); ++i) dots[i]->setEnabled(static_cast<int>(i) < val);
}

void ObstacleBar::UpdateValue(int val) {
    if (val == prevValue) return;
    prevValue = val;
    ViewServices* services = ViewServices::current();
    // A count the dots do not reach (more hit points than the bar was made for) shows nothing.
    if (!services || val < 0 || val >= static_cast<int>(dots.size())) return;
    // Dots are counted from 0, so the new value is the index of the dot just lost: going from 3 to
    // 2 blinks dot 2, the third one.
    SpriteRenderer* dot = dots[static_cast<size_t>(val)];
    Tweens& tweens = services->tweens();
    // The tween's end may come after the bar has gone, so the callback holds handles and tests
    // them rather than keeping raw pointers.
    const Handle<SpriteRenderer> lost(dot);
    const Handle<SpriteRenderer> shade(back);
    const bool last = val == 0;
    tweens.colorTo(dot, kGone, kBlinkSeconds)
        .loops(last ? kLastBlinks : kBlinks, LoopType::Yoyo)
        .onComplete([lost, shade, last] {
            if (!last) {
                if (SpriteRenderer* d = lost.get()) d->setEnabled(false);
                return;
            }
            ViewServices* s = ViewServices::current();
            if (SpriteRenderer* b = shade.get(); b && s) s->tweens().colorTo(b, kGone, kBlinkSeconds);
        });
}

// --- ObstacleView

std::string ObstacleView::stageName(int hp) const {
    // Stages count up from 1 as hit points fall: of 3 in total, 3 left gives stage 1 and 1 left
    // gives stage 3.
    return blockerName + std::to_string(totalHp - hp + 1);
}

void ObstacleView::init(int totalhp, int hp) {
    targetHP = hp;
    // Set before the bar and the stage name are made, since both are worked out from it.
    totalHp = totalhp;
    if (Swf && platform().random().value01() < 0.5) {
        Vec3 s = Swf->gameObject().localScale();
        s.x = -s.x;
        Swf->gameObject().setLocalScale(s);
    }
    if (totalhp != hp) createBar(hp);
    blockerName = totalhp == 1 ? kMiniStages : kStages;
    if (Swf) {
        Swf->setLoopMode(LoopMode::Once);
        Swf->setSequence(stageName(hp));
    }
}

void ObstacleView::UpdateData(int hp) {
    targetHP = hp;
    // The new bar starts with all its dots shown, so that the UpdateValue after it sees a change
    // and blinks the lost one.
    if (!bar) createBar(totalHp);
    if (ObstacleBar* b = bar.get()) b->UpdateValue(hp);
    if (hp == 0) {
        // Taps and the walkers' way test find no rock from now on, while its last stage plays.
        for (Collider* c : gameObject().getComponents<Collider>()) gameObject().removeComponent(c);
    }
    // A routine still under way picks up the new target by itself; a second one would fight it
    // over the same clip.
    if (!coro || !gameObject().scene().routines().isRunning(coro))
        coro = gameObject().startRoutine(coroAnim());
}

void ObstacleView::createBar(int hp) {
    Global* g = Global::instance();
    ViewServices* services = ViewServices::current();
    // With no bar made, the handle stays empty and UpdateData tries again at the next change.
    if (!g || !services) return;
    GameObject* o =
        services->engine().templates().instantiate(gameObject().scene(), g->ObstacleBarPrefab, &gameObject());
    ObstacleBar* made = o ? o->getComponent<ObstacleBar>() : nullptr;
    if (!made) return;
    made->makeDots(totalHp);
    made->Init(hp);
    bar = made;
}

Routine ObstacleView::coroAnim() {
    // h is the hit points whose stage is now playing, one above the target at the start. With 3 in
    // total and a hit down to 2, stage 1 plays as h = 3, then stage 2 is set and rests. If the
    // target drops to 1 meanwhile, stage 1 speeds up, stage 2 plays at normal pace and stage 3
    // rests.
    int h = targetHP + 1;
    if (Swf) Swf->play();
    for (;;) {
        while (Swf && Swf->isPlaying()) {
            // Stages that quick hits left behind run fast; the one that ends at the hit points
            // wanted plays at its own pace.
            Swf->setRateScale(h == targetHP + 1 ? 1.0f : kFastRate);
            co_await nextFrame();
        }
        --h;
        if (h <= targetHP && h <= 0) {
            // Nothing comes after the last stage: the rock is gone.
            coro = {};
            gameObject().scene().destroy(&gameObject());
            co_return;
        }
        if (Swf) Swf->setSequence(stageName(h));
        if (h <= targetHP) {
            if (Swf) Swf->setRateScale(1);
            // Cleared so that the next hit starts a new routine.
            coro = {};
            co_return;
        }
        if (Swf) Swf->play();
    }
}

}  // namespace vh::presentation
