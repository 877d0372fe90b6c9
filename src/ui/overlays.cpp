#include "ui/overlays.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/text.h"
#include "platform/log.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/tweens.h"

namespace vh {

namespace {

// The generated soft hole: opaque white outside a disc that fills kHoleFraction of the image's
// half-width, clear inside, with a soft rim.
constexpr int kHolePixels = 128;
constexpr float kHoleFraction = 0.8f;
constexpr float kRimFraction = 0.06f;

struct OverlayArt {
    std::unique_ptr<AtlasPage> page;
    PixelRect hole;  // without its outer pixels, so sampling never bleeds in from beside it
};

const OverlayArt& overlayArt() {
    static const OverlayArt art = [] {
        OverlayArt a;
        a.page = std::make_unique<AtlasPage>(256, 256);
        SDL_Surface* image =
            SDL_CreateRGBSurfaceWithFormat(0, kHolePixels, kHolePixels, 32, SDL_PIXELFORMAT_RGBA32);
        if (!image) {
            Log::errorF("overlay art: {0}", SDL_GetError());
            return a;
        }
        auto* pixels = static_cast<uint8_t*>(image->pixels);
        const float half = kHolePixels / 2.0f;
        const float inner = kHoleFraction - kRimFraction;
        for (int y = 0; y < kHolePixels; ++y) {
            for (int x = 0; x < kHolePixels; ++x) {
                const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
                float t = std::clamp((d - inner) / kRimFraction, 0.0f, 1.0f);
                t = t * t * (3 - 2 * t);
                uint8_t* p =
                    pixels + static_cast<ptrdiff_t>(y) * image->pitch + static_cast<ptrdiff_t>(x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(t * 255));
            }
        }
        PixelRect placed;
        if (a.page->reserve(kHolePixels, kHolePixels, placed)) a.page->blit(image, placed);
        a.hole = {placed.x + 1, placed.y + 1, placed.w - 2, placed.h - 2};
        SDL_FreeSurface(image);
        return a;
    }();
    return art;
}

void submitWhite(RenderQueue& queue, const Drawable& owner, Vec2 min, Vec2 max, Color color,
                 const SortKey& key) {
    if (max.x <= min.x || max.y <= min.y) return;
    queue.submit(owner, ui_draw::whitePage(), ui_draw::whiteSource(), Affine2{}, min, max, color, key);
}

// A top canvas in the layer.
GameObject* overlayCanvas(Engine& engine, const char* name, const char* layer) {
    GameObject* root = engine.scene().create(name);
    root->addComponent<Canvas>(engine.uiCamera())->setSortingLayer(layer);
    return root;
}

// A plain rectangle of one colour; it takes pointers, so a full-screen one blocks what lies under it.
Image* plain(Engine& engine, GameObject* on, Color color) {
    auto* image = on->addComponent<Image>(engine.sprites());
    image->setColor(color);
    return image;
}

GameObject* stretched(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.create(name, parent);
    rectOf(*o).stretch();
    return o;
}

}  // namespace

// --- OverlayFader

CanvasGroup* OverlayFader::group() const {
    CanvasGroup* g = gameObject().getComponent<CanvasGroup>();
    return g ? g : gameObject().addComponent<CanvasGroup>();
}

void OverlayFader::onCreate() {
    group()->setAlpha(0);
    gameObject().setActive(false);
}

void OverlayFader::show(std::function<void()> done) {
    if (state_ == State::Shown) {
        if (done) done();
        return;
    }
    if (state_ == State::Showing) {
        if (done) waiting_.push_back(std::move(done));
        return;
    }
    gameObject().setActive(true);
    fadeTo(1, State::Showing, State::Shown, std::move(done));
}

void OverlayFader::hide(std::function<void()> done) {
    if (state_ == State::Hidden) {
        if (done) done();
        return;
    }
    if (state_ == State::Hiding) {
        if (done) waiting_.push_back(std::move(done));
        return;
    }
    fadeTo(0, State::Hiding, State::Hidden, std::move(done));
}

void OverlayFader::fadeTo(float alpha, State during, State after, std::function<void()> done) {
    tweens_->kill(fade_);
    waiting_.clear();
    if (done) waiting_.push_back(std::move(done));
    state_ = during;
    // The part of the way still to go takes its share of the time, so a turned-back fade is as
    // quick as the way back is short.
    CanvasGroup* g = group();
    const double seconds = seconds_ * std::abs(alpha - g->alpha());
    fade_ = ui_tweens::groupAlphaTo(*tweens_, g, alpha, seconds)
                .ease(Ease::Linear)
                .onComplete([self = Handle<OverlayFader>(this), after] {
                    if (OverlayFader* f = self.get()) f->finish(after);
                });
}

void OverlayFader::finish(State after) {
    fade_ = {};
    state_ = after;
    if (after == State::Hidden) gameObject().setActive(false);
    std::vector<std::function<void()>> done = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : done) fn();
}

void OverlayFader::showNow() {
    tweens_->kill(fade_);
    fade_ = {};
    gameObject().setActive(true);
    group()->setAlpha(1);
    finish(State::Shown);
}

void OverlayFader::hideNow() {
    tweens_->kill(fade_);
    fade_ = {};
    group()->setAlpha(0);
    finish(State::Hidden);
}

// --- SceneFade and BlockingOverlay

SceneFade::SceneFade(Engine& engine, Tweens& tweens) {
    GameObject* root = overlayCanvas(engine, "SceneFade", "fade");
    plain(engine, stretched(engine.scene(), "Black", root), {0, 0, 0, 255});
    fader_ = root->addComponent<OverlayFader>(tweens, kSeconds);
}

void SceneFade::fadeIn(std::function<void()> done) {
    if (OverlayFader* f = fader_.get()) {
        f->show(std::move(done));
        return;
    }
    Log::error("scene fade is gone");
    if (done) done();
}

void SceneFade::fadeOut(std::function<void()> done) {
    if (OverlayFader* f = fader_.get()) {
        f->hide(std::move(done));
        return;
    }
    Log::error("scene fade is gone");
    if (done) done();
}

void BlockingOverlay::show() {
    if (OverlayFader* f = fader_.get()) return f->show();
    Log::error("blocking overlay is gone");
}

void BlockingOverlay::hide() {
    if (OverlayFader* f = fader_.get()) return f->hide();
    Log::error("blocking overlay is gone");
}

BlockingOverlay::BlockingOverlay(Engine& engine, Tweens& tweens) {
    GameObject* root = overlayCanvas(engine, "BlockingOverlay", "blocking");
    plain(engine, stretched(engine.scene(), "Dim", root), {0, 0, 0, 96});
    fader_ = root->addComponent<OverlayFader>(tweens, kSeconds);
}

// --- HoleOverlay

HoleOverlay* HoleOverlay::create(Engine& engine) {
    GameObject* root = overlayCanvas(engine, "TutorialOverlay", "tutorial");
    return stretched(engine.scene(), "Darkening", root)->addComponent<HoleOverlay>();
}

void HoleOverlay::setHole(Vec2 centre, float radius) {
    setHole(centre, {radius, radius}, radius);
}

void HoleOverlay::setHole(Vec2 centre, Vec2 halfSize, float cornerRadius) {
    const auto sane = [](float v) { return std::isnan(v) || v < 0 ? 0.0f : v; };
    centre_ = centre;
    half_ = {sane(halfSize.x), sane(halfSize.y)};
    if (half_.x <= 0 || half_.y <= 0) half_ = {0, 0};
    corner_ = std::min(sane(cornerRadius), std::min(half_.x, half_.y));
}

void HoleOverlay::setHoleAround(const RectTransform& widget, float margin) {
    setHoleAround(widget.worldBounds(), margin);
}

void HoleOverlay::setHoleAround(const UiRect& box, float margin) {
    const Vec2 half{box.width / 2 + margin, box.height / 2 + margin};
    // As round as the margin lets the corners be with the widget's corners still inside: an arc
    // cuts sqrt(2) - 1 of its radius off the corner of the square it rounds.
    setHole(box.center(), half, margin / (1 - std::sqrt(0.5f)));
}

UiRect HoleOverlay::holeBounds() const {
    if (!hasHole()) return {};
    return {centre_.x - half_.x, centre_.y - half_.y, 2 * half_.x, 2 * half_.y};
}

bool HoleOverlay::inHole(Vec2 world) const {
    if (!hasHole()) return false;
    const float dx = std::fabs(world.x - centre_.x), dy = std::fabs(world.y - centre_.y);
    if (dx >= half_.x || dy >= half_.y) return false;
    // Past the straight edges' ends, the corner's arc.
    const float ox = std::max(dx - (half_.x - corner_), 0.0f);
    const float oy = std::max(dy - (half_.y - corner_), 0.0f);
    return std::hypot(ox, oy) < corner_ || corner_ <= 0;
}

bool HoleOverlay::raycast(Vec2 world) const {
    return Graphic::raycast(world) && !inHole(world);
}

void HoleOverlay::draw(RenderContext& context) {
    if (!context.queue) return;
    const Color c = drawColor();
    if (c.a == 0) return;
    RenderQueue& queue = *context.queue;
    const SortKey key = sortKey(queue);
    const UiRect area = rectTransform().worldBounds();
    if (!hasHole()) {
        submitWhite(queue, *this, area.min(), area.max(), c, key);
        return;
    }
    // The disc's quarters make the corners: each centred on its corner's arc centre and reaching a
    // little past the hole, so the rim is soft. Between them the disc's middle column and row are
    // stretched along the edges; the middle is left open. A hole with square corners has no
    // corner pieces and so no rim.
    // Every edge where pieces meet is put on whole target pixels: the rasteriser leaves seams
    // between quads that meet inside a pixel.
    const OverlayArt& art = overlayArt();
    const PixelRect& h = art.hole;
    const int mid = h.w / 2;
    // A quarter's side: from the disc's centre to the image's inner edge, the disc's radius
    // being kHoleFraction of the image's half-width.
    const float reach = corner_ * static_cast<float>(mid) / (kHoleFraction * kHolePixels / 2.0f);
    // Break points along each axis: outer edge, arc centre, arc centre, outer edge.
    std::array<float, 4> xs{centre_.x - half_.x + corner_ - reach, centre_.x - half_.x + corner_,
                            centre_.x + half_.x - corner_, centre_.x + half_.x - corner_ + reach};
    std::array<float, 4> ys{centre_.y - half_.y + corner_ - reach, centre_.y - half_.y + corner_,
                            centre_.y + half_.y - corner_, centre_.y + half_.y - corner_ + reach};
    if (const Canvas* cv = canvas()) {
        const auto snap = [cv](Vec2 world) {
            const Vec2 s = cv->worldToScreen(world);
            return cv->screenToWorld({std::round(s.x), std::round(s.y)});
        };
        for (size_t i = 0; i < 4; ++i) {
            const Vec2 p = snap({xs[i], ys[i]});
            xs[i] = p.x;
            ys[i] = p.y;
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
    }
    // The image's columns and rows: its first half, a two-pixel strip round its middle (the
    // same both sides, so it stretches evenly), its second half. Image rows run top down, world
    // y up.
    const std::array<std::pair<int, int>, 3> cols{{{0, mid}, {mid - 1, 2}, {mid, h.w - mid}}};
    const std::array<std::pair<int, int>, 3> rows{{{mid, h.h - mid}, {mid - 1, 2}, {0, mid}}};
    for (size_t j = 0; j < 3; ++j) {
        for (size_t i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // the open middle
            const PixelRect source{h.x + cols[i].first, h.y + rows[j].first, cols[i].second, rows[j].second};
            const Vec2 lo{xs[i], ys[j]}, hi{xs[i + 1], ys[j + 1]};
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            queue.submit(*this, *art.page, source, Affine2{}, lo, hi, c, key);
        }
    }
    const Vec2 lo{xs[0], ys[0]}, hi{xs[3], ys[3]};
    const Vec2 a = area.min(), b = area.max();
    submitWhite(queue, *this, {a.x, std::max(a.y, hi.y)}, b, c, key);  // above
    submitWhite(queue, *this, a, {b.x, std::min(b.y, lo.y)}, c, key);  // below
    const float bandLo = std::clamp(lo.y, a.y, b.y), bandHi = std::clamp(hi.y, a.y, b.y);
    submitWhite(queue, *this, {a.x, bandLo}, {std::min(b.x, lo.x), bandHi}, c, key);  // left
    submitWhite(queue, *this, {std::max(a.x, hi.x), bandLo}, {b.x, bandHi}, c, key);  // right
}

// --- ErrorDialog

ErrorDialog* ErrorDialog::create(Engine& engine) {
    engine.scene().beginBuild();
    GameObject* root = overlayCanvas(engine, "ErrorDialog", "dialogs");
    ErrorDialog* dialog = root->addComponent<ErrorDialog>(engine);
    engine.scene().endBuild();
    return dialog;
}

void ErrorDialog::onCreate() {
    Scene& s = scene();
    GameObject* root = &gameObject();
    plain(*engine_, stretched(s, "Dim", root), {0, 0, 0, 140});
    GameObject* panel = s.create("Panel", root);
    rectOf(*panel).place({0.5f, 0.5f}, {860, 620});
    plain(*engine_, panel, {52, 58, 74, 255});

    auto text = [&](const char* name, GameObject* parent, Vec2 anchor, Vec2 size, float fontSize) {
        GameObject* o = s.create(name, parent);
        rectOf(*o).place(anchor, size);
        auto* t = o->addComponent<UiText>(engine_->text());
        t->setFontSize(fontSize);
        t->setAlignment(TextAlign::Center, VerticalAlign::Middle);
        t->applyPreset(text_presets::kWhite);
        t->setRaycastTarget(false);
        return t;
    };
    titleText_ = text("Title", panel, {0.5f, 0.86f}, {780, 90}, 56);
    bodyText_ = text("Text", panel, {0.5f, 0.52f}, {780, 280}, 40);

    GameObject* ok = s.create("OkButton", panel);
    rectOf(*ok).place({0.5f, 0.14f}, {320, 120});
    plain(*engine_, ok, {92, 196, 84, 255});
    Button* button = ok->addComponent<Button>();
    button->addListener([this] { close(); });
    ok_ = button;
    text("Caption", ok, {0.5f, 0.5f}, {320, 120}, 48)->setText("OK");
    gameObject().setActive(false);
}

void ErrorDialog::Show(std::string_view title, std::string_view text) {
    title_ = std::string(title);
    body_ = std::string(text);
    if (UiText* t = titleText_.get()) t->setText(title_);
    if (UiText* t = bodyText_.get()) t->setText(body_);
    gameObject().setActive(true);
    gameObject().setAsLastSibling();
}

void ErrorDialog::close() {
    gameObject().setActive(false);
}

}  // namespace vh
