#include "engine/backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/software_gl.h"
#include "engine/sprite_atlas.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

std::string_view backendName(BackendKind kind) {
    switch (kind) {
        case BackendKind::Window:
            return "window";
        case BackendKind::Offscreen:
            return "offscreen";
        case BackendKind::Null:
            return "null";
    }
    return "window";
}

std::optional<BackendKind> parseBackendKind(std::string_view name) {
    for (BackendKind k : {BackendKind::Window, BackendKind::Offscreen, BackendKind::Null}) {
        if (name == backendName(k)) return k;
    }
    return std::nullopt;
}

BackendKind selectBackend(int argc, const char* const* argv) {
    constexpr std::string_view kOption = "--backend";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> value;
        if (arg.substr(0, kOption.size() + 1) == "--backend=") {
            value = arg.substr(kOption.size() + 1);
        } else if (arg == kOption && i + 1 < argc) {
            value = argv[i + 1];
        }
        if (!value) continue;
        if (auto kind = parseBackendKind(*value)) return *kind;
        Log::warningF("unknown backend {0}: choosing by environment", *value);
    }
    if (const char* env = std::getenv("VARNHOLT_BACKEND")) {
        if (auto kind = parseBackendKind(env)) return *kind;
        Log::warningF("unknown backend {0} in VARNHOLT_BACKEND", env);
    }
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            return BackendKind::Offscreen;
        }
    }
    return BackendKind::Window;
}

bool softwareOpenGl(std::string_view renderer) {
    // Mesa's rasterisers (llvmpipe, softpipe, swrast as "Software Rasterizer", lavapipe under
    // zink), Google's, Apple's, and Windows' own OpenGL 1.1 and its basic display driver.
    constexpr std::string_view kNames[] = {"llvmpipe",
                                           "softpipe",
                                           "software rasterizer",
                                           "swrast",
                                           "lavapipe",
                                           "swiftshader",
                                           "apple software renderer",
                                           "gdi generic",
                                           "microsoft basic render driver"};
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

ClipRect ClipRect::intersect(const ClipRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Backend::setClip(const std::optional<ClipRect>& clip) {
    if (clip == clip_) return;
    clip_ = clip;
    ++clipChanges_;
    applyClip();
}

namespace {

// Whether two runs of quads have the same corners, bit for bit: a vertex is plain members with
// nothing between them, so equal bits are an equal draw (and a 0 against a -0 counts as a change).
bool sameCorners(const QuadVertex* a, const QuadVertex* b, size_t quads) {
    static_assert(sizeof(QuadVertex) == 2 * sizeof(Vec2) + sizeof(Color), "a vertex has no padding");
    return std::memcmp(static_cast<const void*>(a), static_cast<const void*>(b),
                       quads * 4 * sizeof(QuadVertex)) == 0;
}

// An SDL_RWops that appends everything written to a byte vector.
SDL_RWops* vectorWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
        auto* v = static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? static_cast<Sint64>(v->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t num) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1);
        const auto* bytes = static_cast<const uint8_t*>(data);
        v->insert(v->end(), bytes, bytes + size * num);
        return num;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

class NullBackend final : public Backend {
  public:
    NullBackend(int w, int h) : w_(w), h_(h) {}
    BackendKind kind() const override { return BackendKind::Null; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void resize(int w, int h) override {
        w_ = std::max(1, w);
        h_ = std::max(1, h);
    }
    void beginFrame(Color) override {
        lastPage_ = 0;
        resetClip();
    }
    void drawSprite(const SpriteDraw& draw) override {
        if (!draw.sprite) return;
        ++spritesDrawn_;
        if (draw.sprite->page) noteTexture(draw.sprite->page->id());
    }
    void drawQuads(const AtlasPage& page, const QuadVertex*, size_t quadCount) override {
        if (quadCount == 0) return;
        spritesDrawn_ += quadCount;
        noteTexture(page.id());
    }
    void endFrame() override {}
    std::optional<std::vector<uint8_t>> screenshotPng() override {
        Log::error("no screenshot: the null backend has no pixels");
        return std::nullopt;
    }
    std::optional<Color> pixelAt(int, int) override { return std::nullopt; }

  private:
    int w_, h_;
};

// Shared by the window and the offscreen target: an SDL renderer and one texture per atlas page.
class RendererBackend : public Backend {
  public:
    // Room for the longest batches a busy map draws (its ground is one page), so that the
    // buffers do not grow, and allocate, minutes into a game when a longer batch comes along.
    static constexpr size_t kReservedQuads = 4096;
    static constexpr size_t kReservedBatches = 1024;

    RendererBackend() {
        vertices_.reserve(kReservedQuads * 4);
        indices_.reserve(kReservedQuads * 6);
        quadBoxes_.reserve(kReservedQuads);
        batchBoxes_.reserve(kReservedBatches);
        drawnQuads_.reserve(kReservedQuads);
    }
    ~RendererBackend() override {
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(scratch_);
        SDL_FreeSurface(kept_);
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    size_t textureCount() const override { return textures_.size(); }

    void beginFrame(Color clear) override {
        lastPage_ = 0;
        resetClip();
        // Textures of pages that are gone (a label's old text) go with them.
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.life.expired()) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
        if (reuse_) {
            std::swap(last_, now_);
            now_.reset(clear);
            // Pixels that may be gone (a window uncovered) are drawn anew, whatever repeats.
            holding_ = !redrawWhole_;
            if (redrawWhole_) keptBatches_ = 0, lastWhole_ = false;
            redrawWhole_ = false;
            if (holding_) return;
        }
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }

    void drawSprite(const SpriteDraw& draw) override {
        if (!draw.sprite || !draw.sprite->page) return;
        if (reuse_) {
            // Not recorded: nothing drawn after it is taken from an earlier frame.
            letGo();
            now_.batches.push_back({nullptr, -1, 0, std::nullopt, 0, 0});
        }
        SDL_Texture* texture = textureFor(*draw.sprite->page);
        if (!texture) return;
        const PixelRect& r = draw.sprite->rect;
        const SDL_Rect src{r.x, r.y, r.w, r.h};
        const float w = std::abs(draw.size.x), h = std::abs(draw.size.y);
        const SDL_FRect dst{draw.centre.x - w / 2, draw.centre.y - h / 2, w, h};
        int flip = SDL_FLIP_NONE;
        if (draw.size.x < 0) flip |= SDL_FLIP_HORIZONTAL;
        if (draw.size.y < 0) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(texture, draw.tint.r, draw.tint.g, draw.tint.b);
        SDL_SetTextureAlphaMod(texture, draw.tint.a);
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, draw.degreesClockwise, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        ++spritesDrawn_;
        ++quadsRasterised_;
        noteTexture(draw.sprite->page->id());
    }

    void drawQuads(const AtlasPage& page, const QuadVertex* corners, size_t quadCount) override {
        if (quadCount == 0) return;
        spritesDrawn_ += quadCount;
        noteTexture(page.id());
        if (reuse_) {
            const size_t first = now_.corners.size();
            now_.corners.insert(now_.corners.end(), corners, corners + quadCount * 4);
            now_.batches.push_back({&page, page.id(), page.version(), clip(), first, quadCount});
            // Drawn when the frame ends, where all of it is known.
            if (holding_) return;
        }
        drawQuadsNow(page, corners, quadCount);
    }
    void endFrame() override {
        if (reuse_ && holding_) {
            const size_t same = repeatingPrefix();
            if (same == now_.batches.size() && same == last_.batches.size() && now_.clear == last_.clear) {
                // Every batch as in the last frame, whose pixels the target still holds (a window
                // still shows it: nothing is drawn or presented).
                holding_ = false;
                return;
            }
            const Damage damage = drawDamage(same);
            if (damage != Damage::NotDrawn) {
                holding_ = false;
                if (damage == Damage::Drawn) show(&damage_);
                return;
            }
        }
        letGo();
        show();
        // The next frame may draw only what changes when the pixels of this one stay whole.
        lastWhole_ = reuse_ && target_ &&
                     std::none_of(now_.batches.begin(), now_.batches.end(),
                                  [](const Batch& b) { return b.pageId < 0; });
    }

    std::optional<std::vector<uint8_t>> screenshotPng() override {
        letGo();
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = w_, h = h_;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        SDL_Surface* shot = nullptr;
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) == 0) {
            shot = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        }
        std::vector<uint8_t> png;
        SDL_RWops* out = shot ? vectorWriter(png) : nullptr;
        const bool ok = out && IMG_SavePNG_RW(shot, out, 1) == 0;
        if (shot) SDL_FreeSurface(shot);
        if (!ok) {
            Log::errorF("no screenshot: {0}", SDL_GetError());
            return std::nullopt;
        }
        return png;
    }

    std::optional<Color> pixelAt(int x, int y) override {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || x < 0 || y < 0 || x >= w || y >= h) {
            return std::nullopt;
        }
        letGo();
        uint8_t p[4] = {};
        const SDL_Rect one{x, y, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, p, 4) != 0) return std::nullopt;
        return Color{p[0], p[1], p[2], p[3]};
    }

  protected:
    void applyClip() override {
        rendererClip_ = clip();
        if (!renderer_) return;
        if (!clip()) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        const SDL_Rect r{clip()->x, clip()->y, std::max(0, clip()->w), std::max(0, clip()->h)};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    void dropTextures() {
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
        textures_.clear();
        dropLayer();
        keptBatches_ = 0;
    }

    void drawQuadsNow(const AtlasPage& page, const QuadVertex* corners, size_t quadCount) {
        SDL_Texture* texture = textureFor(page);
        if (!texture) return;
        quadsRasterised_ += quadCount;
        if (software()) {
            drawQuadsOnPixels(page, texture, corners, quadCount);
            return;
        }
        drawGeometry(texture, corners, quadCount);
    }

    // The batches of a frame as they were drawn, with what decides their pixels.
    struct Batch {
        const AtlasPage* page;  // valid in the frame that drew it
        int pageId;             // -1: something drawn that is not recorded
        uint32_t version;
        std::optional<ClipRect> clip;
        size_t first, count;  // the batch's corners in the frame's list
    };
    struct DrawnFrame {
        Color clear;
        std::vector<Batch> batches;
        std::vector<QuadVertex> corners;
        void reset(Color c) {
            clear = c;
            batches.clear();
            corners.clear();
        }
    };

    // Whether batch i of this frame draws what batch i of the last frame drew.
    bool repeats(size_t i) const {
        if (i >= last_.batches.size() || !(now_.clear == last_.clear)) return false;
        return sameBatch(now_.batches[i], last_.batches[i]);
    }
    // Whether batch a of this frame draws what batch b of the last frame drew.
    bool sameBatch(const Batch& a, const Batch& b) const {
        return a.pageId >= 0 && a.pageId == b.pageId && a.version == b.version && a.clip == b.clip &&
               a.count == b.count &&
               sameCorners(now_.corners.data() + a.first, last_.corners.data() + b.first, a.count);
    }

    // How many of this frame's first batches repeat the last frame's.
    size_t repeatingPrefix() const {
        size_t n = 0;
        while (n < now_.batches.size() && repeats(n)) ++n;
        return n;
    }

    // The batches of a frame are held back until it ends or something is drawn that is not
    // recorded; here they are drawn. The first that repeat the last frame's come mostly from the
    // pixels kept after they were last drawn, and what they give is kept for the next frame.
    void letGo() {
        if (!holding_) return;
        holding_ = false;
        const size_t held = repeatingPrefix();
        size_t from = 0;
        // Where the pixels are kept this time (none when it is where they are kept already).
        size_t keepAt = held;
        if (keptBatches_ > 0 && keptBatches_ <= held && keptClear_ == now_.clear && (kept_ || layerFits())) {
            if (kept_) {
                SDL_RenderFlush(renderer_);
                std::memcpy(target_->pixels, kept_->pixels, static_cast<size_t>(target_->pitch) * target_->h);
            } else {
                setRendererClip(std::nullopt);
                SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
            }
            from = keptBatches_;
            // A longer run is kept only once it has repeated for a while: with a batch that
            // changes every other frame, keeping the pixels after it would have the next frame
            // drawn whole, and the one after, and so on.
            ++keptUses_;
            lowestHeld_ = std::min(lowestHeld_, held);
            keepAt = keptBatches_;
            if (keptUses_ >= kSettleFrames) {
                if (lowestHeld_ > keptBatches_) {
                    keepAt = lowestHeld_;
                } else {
                    keptUses_ = 0;
                    lowestHeld_ = SIZE_MAX;
                }
            }
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, now_.clear.r, now_.clear.g, now_.clear.b, now_.clear.a);
            SDL_RenderClear(renderer_);
            keptBatches_ = 0;
        }
        for (size_t i = from; i < held; ++i) {
            if (i == keepAt && i != keptBatches_) keep(i);
            const Batch& b = now_.batches[i];
            setRendererClip(b.clip);
            drawQuadsNow(*b.page, now_.corners.data() + b.first, b.count);
        }
        if (held > 0 && keepAt == held && held != keptBatches_) keep(held);
        for (size_t i = held; i < now_.batches.size(); ++i) {
            const Batch& b = now_.batches[i];
            if (b.pageId < 0) continue;
            setRendererClip(b.clip);
            drawQuadsNow(*b.page, now_.corners.data() + b.first, b.count);
        }
        applyClip();
    }

    // changed: the places where the frame differs from the one shown before; none when it may
    // differ anywhere.
    void show(const std::vector<SDL_Rect>* changed = nullptr) {
        present(changed);
        ++framesShown_;
    }
    virtual void present(const std::vector<SDL_Rect>* /*changed*/) { SDL_RenderPresent(renderer_); }

    // A frame that differs from the last in a few places, on the software target while it still
    // holds the last one whole, is drawn only there: each place is cleared and every quad that reaches into
    // it is drawn again, cut to it, in the frame's order. A pixel outside every place is covered by the same
    // quads in the same order as in the last frame, so it is the pixel it was.
    enum class Damage { NotDrawn, Unchanged, Drawn };
    Damage drawDamage(size_t held) {
        if (!lastWhole_ || !(now_.clear == last_.clear) || !target_) return Damage::NotDrawn;
        if (!findDamage(held)) return Damage::NotDrawn;
        if (damage_.empty()) return Damage::Unchanged;
        const Color c = now_.clear;
        // A quad drawn in several places counts once among the quads put on pixels.
        const uint64_t rasterisedBefore = quadsRasterised_;
        drawnQuads_.assign(quadBoxes_.size(), 0);
        for (const SDL_Rect& r : damage_) {
            damageClip_ = r;
            SDL_RenderFlush(renderer_);
            // The renderer leaves its last clip on the surface, and the fill would keep to it.
            SDL_Rect surfaceClip;
            SDL_GetClipRect(target_, &surfaceClip);
            SDL_SetClipRect(target_, nullptr);
            SDL_FillRect(target_, &r, SDL_MapRGBA(target_->format, c.r, c.g, c.b, c.a));
            SDL_SetClipRect(target_, &surfaceClip);
            for (size_t i = 0; i < now_.batches.size(); ++i) {
                const Batch& b = now_.batches[i];
                if (!meets(batchBoxes_[i], r)) continue;
                setRendererClip(b.clip);
                const QuadVertex* q = now_.corners.data() + b.first;
                const SDL_Rect* box = quadBoxes_.data() + b.first / 4;
                size_t run = 0;
                for (size_t k = 0; k <= b.count; ++k) {
                    if (k < b.count && meets(box[k], r)) {
                        drawnQuads_[b.first / 4 + k] = 1;
                        continue;
                    }
                    if (k > run) drawQuadsNow(*b.page, q + run * 4, k - run);
                    run = k + 1;
                }
            }
        }
        damageClip_.reset();
        applyClip();
        quadsRasterised_ =
            rasterisedBefore + static_cast<uint64_t>(std::count(drawnQuads_.begin(), drawnQuads_.end(), 1));
        return Damage::Drawn;
    }
    static bool meets(const SDL_Rect& a, const SDL_Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    // The pixels each quad of this frame may touch, cut to its batch's clip (none for corners that
    // are not numbers), and those of each batch.
    void boxQuads() {
        quadBoxes_.resize(now_.corners.size() / 4);
        batchBoxes_.resize(now_.batches.size());
        for (size_t i = 0; i < now_.batches.size(); ++i) {
            const Batch& b = now_.batches[i];
            SDL_Rect all{0, 0, 0, 0};
            for (size_t k = 0; k < b.count; ++k) {
                SDL_Rect& box = quadBoxes_[b.first / 4 + k];
                if (!boundsOf(now_.corners.data() + b.first + k * 4, box) || !cutToClip(b.clip, box)) {
                    box = {0, 0, 0, 0};
                    continue;
                }
                if (all.w == 0) {
                    all = box;
                } else {
                    SDL_UnionRect(&all, &box, &all);
                }
            }
            batchBoxes_[i] = all;
        }
    }
    // Cuts a box to a batch's clip; false when nothing is left.
    static bool cutToClip(const std::optional<ClipRect>& clip, SDL_Rect& box) {
        if (clip) {
            const SDL_Rect bc{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
            if (!SDL_IntersectRect(&box, &bc, &box)) return false;
        }
        return box.w > 0 && box.h > 0;
    }

    // The places where this frame's pixels may differ from the last's, from the quads of the one
    // not matched in the other (the matching keeps both frames' order), kept as the cells of the
    // target they reach (as much of each cell as they reach) and given as rectangles of those. False
    // when drawing them alone would not pay.
    bool findDamage(size_t held) {
        damage_.clear();
        const int cellsX = (w_ + kCell - 1) / kCell, cellsY = (h_ + kCell - 1) / kCell;
        const auto cells = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsY);
        if (dirty_.size() != cells || cellsX_ != cellsX) {
            // Once for each size of the target: the frames after it allocate nothing here.
            dirty_.assign(cells, CellBox{});
            openRow_.assign(static_cast<size_t>(cellsX), -2);
            openRect_.assign(static_cast<size_t>(cellsX), 0);
            damage_.reserve(cells);
            dirtyAbove_.assign((static_cast<size_t>(cellsX) + 1) * (static_cast<size_t>(cellsY) + 1), 0);
            cellsX_ = cellsX;
        }
        std::fill(dirty_.begin(), dirty_.end(), CellBox{});
        Cursor now{&now_}, last{&last_};
        while (!now.done() || !last.done()) {
            if (!now.done() && !last.done()) {
                if (same(now, last)) {
                    now.next();
                    last.next();
                    continue;
                }
                // A quad gone or come between the same ones: the rest lines up again.
                Cursor aheadNow = now, aheadLast = last;
                size_t k = 1;
                bool found = false;
                for (; k <= kLookAhead && !found; ++k) {
                    aheadNow.next();
                    aheadLast.next();
                    if (!aheadLast.done() && same(now, aheadLast)) {
                        for (; !(last.batch == aheadLast.batch && last.quad == aheadLast.quad); last.next())
                            if (!addDamage(last)) return false;
                        found = true;
                    } else if (!aheadNow.done() && same(aheadNow, last)) {
                        for (; !(now.batch == aheadNow.batch && now.quad == aheadNow.quad); now.next())
                            if (!addDamage(now)) return false;
                        found = true;
                    }
                }
                if (found) continue;
            }
            if (!now.done()) {
                if (!addDamage(now)) return false;
                now.next();
            }
            if (!last.done()) {
                if (!addDamage(last)) return false;
                last.next();
            }
        }
        hideCovered();
        // The changed cells as rectangles: the runs of each row, each as wide and high as what
        // changed in it, a run that reaches the foot of its row and spans what one in the row
        // below spans, from that one's top, growing into it.
        std::fill(openRow_.begin(), openRow_.end(), -2);
        for (int cy = 0; cy < cellsY; ++cy) {
            const CellBox* row = dirty_.data() + static_cast<size_t>(cy) * static_cast<size_t>(cellsX);
            for (int cx = 0; cx < cellsX;) {
                if (row[cx].x1 == 0) {
                    ++cx;
                    continue;
                }
                const int from = cx;
                int top = kCell, bottom = 0;
                for (; cx < cellsX && row[cx].x1 != 0; ++cx) {
                    top = std::min(top, static_cast<int>(row[cx].y0));
                    bottom = std::max(bottom, static_cast<int>(row[cx].y1));
                }
                const int x = from * kCell + row[from].x0, y = cy * kCell + top;
                const int w = (cx - 1) * kCell + row[cx - 1].x1 - x, h = bottom - top;
                const auto at = static_cast<size_t>(from);
                SDL_Rect* open = openRow_[at] == cy - 1 ? &damage_[openRect_[at]] : nullptr;
                if (open && open->x == x && open->w == w && open->y + open->h == y) {
                    open->h += h;
                } else {
                    openRect_[at] = damage_.size();
                    damage_.push_back({x, y, w, h});
                }
                openRow_[at] = cy;
            }
        }
        return damage_.empty() || pays(held, cellsX, cellsY);
    }
    // The batches that end both frames alike are drawn alike over whatever came before them: a
    // changed cell wholly under an opaque quad of theirs looks as it did, and is not changed.
    void hideCovered() {
        size_t same = 0;
        const size_t n = now_.batches.size(), m = last_.batches.size();
        while (same < n && same < m && sameBatch(now_.batches[n - 1 - same], last_.batches[m - 1 - same]))
            ++same;
        for (size_t i = n - same; i < n; ++i) {
            const Batch& b = now_.batches[i];
            for (size_t k = 0; k < b.count; ++k) {
                SDL_Rect cover{};
                if (!opaqueCover(*b.page, now_.corners.data() + b.first + k * 4, b.clip, cover)) continue;
                const int x0 = (cover.x + kCell - 1) / kCell, x1 = (cover.x + cover.w) / kCell;
                const int y0 = (cover.y + kCell - 1) / kCell, y1 = (cover.y + cover.h) / kCell;
                // Cells cut by the cover's edge are hidden when what changed in them is.
                for (int y = std::max(0, y0 - 1); y <= std::min(y1, (h_ - 1) / kCell); ++y) {
                    for (int x = std::max(0, x0 - 1); x <= std::min(x1, cellsX_ - 1); ++x) {
                        CellBox& cell = dirty_[static_cast<size_t>(y) * static_cast<size_t>(cellsX_) +
                                               static_cast<size_t>(x)];
                        if (cell.x1 == 0) continue;
                        const int cx = x * kCell, cy = y * kCell;
                        if (cx + cell.x0 >= cover.x && cx + cell.x1 <= cover.x + cover.w &&
                            cy + cell.y0 >= cover.y && cy + cell.y1 <= cover.y + cover.h)
                            cell = CellBox{};
                    }
                }
            }
        }
    }
    // The pixels a quad on the pixel grid sets whatever was under them: its art opaque in every
    // texel it takes, not faded; false for other quads and for covers smaller than a cell.
    bool opaqueCover(const AtlasPage& page, const QuadVertex* q, const std::optional<ClipRect>& clip,
                     SDL_Rect& cover) const {
        if (!onGrid(q) || q[0].color.a != 255) return false;
        const float x0 = std::round(std::min(q[0].position.x, q[1].position.x));
        const float x1 = std::round(std::max(q[0].position.x, q[1].position.x));
        const float y0 = std::round(std::min(q[0].position.y, q[3].position.y));
        const float y1 = std::round(std::max(q[0].position.y, q[3].position.y));
        if (!(x1 - x0 >= kCell) || !(y1 - y0 >= kCell) || x0 < -1e6f || x1 > 1e6f || y0 < -1e6f || y1 > 1e6f)
            return false;
        cover = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                 static_cast<int>(y1 - y0)};
        const SDL_Rect whole{0, 0, w_, h_};
        if (!SDL_IntersectRect(&cover, &whole, &cover) || !cutToClip(clip, cover)) return false;
        if (cover.w < kCell || cover.h < kCell) return false;
        const float pw = static_cast<float>(page.width()), ph = static_cast<float>(page.height());
        const long u0 = std::lround(std::min(q[0].uv.x, q[1].uv.x) * pw),
                   u1 = std::lround(std::max(q[0].uv.x, q[1].uv.x) * pw);
        const long v0 = std::lround(std::min(q[0].uv.y, q[3].uv.y) * ph),
                   v1 = std::lround(std::max(q[0].uv.y, q[3].uv.y) * ph);
        if (u0 < 0 || v0 < 0 || u1 > page.width() || v1 > page.height() || u1 <= u0 || v1 <= v0) return false;
        const SDL_Surface* art = page.surface();
        if (!art) return false;
        for (long v = v0; v < v1; ++v) {
            const Uint8* texel = static_cast<const Uint8*>(art->pixels) + v * art->pitch + u0 * 4 + 3;
            for (long u = u0; u < u1; ++u, texel += 4)
                if (*texel != 255) return false;
        }
        return true;
    }
    // Whether a quad lines up with the pixel grid, with one colour (drawn as a rectangle copy).
    static bool onGrid(const QuadVertex* q) {
        return q[0].position.y == q[1].position.y && q[2].position.y == q[3].position.y &&
               q[0].position.x == q[3].position.x && q[1].position.x == q[2].position.x &&
               q[0].uv.y == q[1].uv.y && q[2].uv.y == q[3].uv.y && q[0].uv.x == q[3].uv.x &&
               q[1].uv.x == q[2].uv.x && q[0].color == q[1].color && q[0].color == q[2].color &&
               q[0].color == q[3].color;
    }
    // Whether drawing the changed cells alone costs less than drawing the frame after the kept
    // pixels, both counted in the pixels the quads cover: there, every quad's part in a changed
    // cell, and the cells' fill; here, every quad after the kept ones, and the copy of the kept.
    bool pays(size_t held, int cellsX, int cellsY) {
        boxQuads();
        // Changed cells above and left of each cell corner, to count those in any box at once.
        const auto stride = static_cast<size_t>(cellsX) + 1;
        std::fill(dirtyAbove_.begin(), dirtyAbove_.end(), 0);
        for (int y = 0; y < cellsY; ++y) {
            int inRow = 0;
            for (int x = 0; x < cellsX; ++x) {
                inRow += dirty_[static_cast<size_t>(y) * static_cast<size_t>(cellsX) + static_cast<size_t>(x)]
                             .x1 != 0;
                dirtyAbove_[(static_cast<size_t>(y) + 1) * stride + static_cast<size_t>(x) + 1] =
                    dirtyAbove_[static_cast<size_t>(y) * stride + static_cast<size_t>(x) + 1] + inRow;
            }
        }
        const auto dirtyIn = [&](const SDL_Rect& b) {
            const auto x0 = static_cast<size_t>(b.x / kCell),
                       x1 = static_cast<size_t>((b.x + b.w - 1) / kCell) + 1;
            const auto y0 = static_cast<size_t>(b.y / kCell),
                       y1 = static_cast<size_t>((b.y + b.h - 1) / kCell) + 1;
            const int cells = dirtyAbove_[y1 * stride + x1] - dirtyAbove_[y0 * stride + x1] -
                              dirtyAbove_[y1 * stride + x0] + dirtyAbove_[y0 * stride + x0];
            return static_cast<long long>(cells);
        };
        const bool keptHolds = keptBatches_ > 0 && keptBatches_ <= held && keptClear_ == now_.clear && kept_;
        const size_t from = keptHolds ? keptBatches_ : 0;
        long long partly = static_cast<long long>(dirtyAbove_.back()) * kCell * kCell,
                  whole = static_cast<long long>(w_) * h_;
        for (size_t i = 0; i < now_.batches.size(); ++i) {
            const Batch& b = now_.batches[i];
            if (batchBoxes_[i].w == 0) continue;
            for (size_t k = 0; k < b.count; ++k) {
                const SDL_Rect& box = quadBoxes_[b.first / 4 + k];
                if (box.w == 0) continue;
                partly += dirtyIn(box) * kCell * kCell;
                if (i >= from) whole += static_cast<long long>(box.w) * box.h;
            }
        }
        return partly <= whole;
    }
    // One quad of a drawn frame, walked in drawing order.
    struct Cursor {
        const DrawnFrame* frame;
        size_t batch = 0, quad = 0;
        explicit Cursor(const DrawnFrame* f) : frame(f) { skipEmpty(); }
        bool done() const { return batch >= frame->batches.size(); }
        const Batch& b() const { return frame->batches[batch]; }
        const QuadVertex* corners() const { return frame->corners.data() + b().first + quad * 4; }
        void next() {
            if (done()) return;
            if (++quad >= b().count) {
                quad = 0;
                ++batch;
                skipEmpty();
            }
        }
        void skipEmpty() {
            while (!done() && b().count == 0) ++batch;
        }
    };
    static bool same(const Cursor& a, const Cursor& b) {
        const Batch &x = a.b(), &y = b.b();
        return x.pageId >= 0 && x.pageId == y.pageId && x.version == y.version && x.clip == y.clip &&
               sameCorners(a.corners(), b.corners(), 1);
    }
    // The pixels a quad may touch (a pixel's margin around its corners), on the target; false
    // for corners that are not numbers.
    bool boundsOf(const QuadVertex* q, SDL_Rect& out) const {
        float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, q[i].position.x);
            x1 = std::max(x1, q[i].position.x);
            y0 = std::min(y0, q[i].position.y);
            y1 = std::max(y1, q[i].position.y);
        }
        if (!(x0 <= x1 && y0 <= y1)) return false;
        const auto edge = [](float v, int limit) {
            return static_cast<int>(std::clamp(v, -2.0f, static_cast<float>(limit) + 2.0f));
        };
        const int left = std::max(0, edge(std::floor(x0), w_) - 1),
                  top = std::max(0, edge(std::floor(y0), h_) - 1);
        const int right = std::min(w_, edge(std::ceil(x1), w_) + 1),
                  bottom = std::min(h_, edge(std::ceil(y1), h_) + 1);
        out = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
        return true;
    }
    // Marks the cells a quad of either frame may touch as changed.
    bool addDamage(const Cursor& c) {
        SDL_Rect r{};
        if (!boundsOf(c.corners(), r)) return false;
        if (!cutToClip(c.b().clip, r)) return true;
        const int x0 = r.x / kCell, x1 = (r.x + r.w - 1) / kCell;
        const int y0 = r.y / kCell, y1 = (r.y + r.h - 1) / kCell;
        for (int y = y0; y <= y1; ++y) {
            CellBox* row = dirty_.data() + static_cast<size_t>(y) * static_cast<size_t>(cellsX_);
            const int top = std::max(r.y, y * kCell) - y * kCell,
                      bottom = std::min(r.y + r.h, (y + 1) * kCell) - y * kCell;
            for (int x = x0; x <= x1; ++x) {
                const int left = std::max(r.x, x * kCell) - x * kCell,
                          right = std::min(r.x + r.w, (x + 1) * kCell) - x * kCell;
                CellBox& cell = row[x];
                if (cell.x1 == 0) {
                    cell = {static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                            static_cast<uint8_t>(right), static_cast<uint8_t>(bottom)};
                } else {
                    cell.x0 = std::min(cell.x0, static_cast<uint8_t>(left));
                    cell.y0 = std::min(cell.y0, static_cast<uint8_t>(top));
                    cell.x1 = std::max(cell.x1, static_cast<uint8_t>(right));
                    cell.y1 = std::max(cell.y1, static_cast<uint8_t>(bottom));
                }
            }
        }
        return true;
    }
    // Keeps the pixels after the first `batches` batches of this frame: on the software target
    // they are the target's pixels now; elsewhere those batches are drawn once more, onto a
    // texture of the target's size (none where the device cannot draw onto textures, or draws
    // the target scaled).
    void keep(size_t batches) {
        if (target_) {
            if (!kept_)
                kept_ =
                    SDL_CreateRGBSurfaceWithFormat(0, target_->w, target_->h, 32, target_->format->format);
            if (!kept_) return;
            SDL_RenderFlush(renderer_);
            std::memcpy(kept_->pixels, target_->pixels, static_cast<size_t>(target_->pitch) * target_->h);
        } else {
            if (!layerFits() && !makeLayer()) return;
            if (SDL_SetRenderTarget(renderer_, layer_) != 0) return;
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, now_.clear.r, now_.clear.g, now_.clear.b, now_.clear.a);
            SDL_RenderClear(renderer_);
            for (size_t i = 0; i < batches; ++i) {
                const Batch& b = now_.batches[i];
                setRendererClip(b.clip);
                drawQuadsNow(*b.page, now_.corners.data() + b.first, b.count);
            }
            SDL_SetRenderTarget(renderer_, nullptr);
            rendererClip_.reset();
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        keptBatches_ = batches;
        keptClear_ = now_.clear;
        keptUses_ = 0;
        lowestHeld_ = SIZE_MAX;
    }
    // Whether the kept texture is there and of the size the device draws the target at.
    bool layerFits() {
        if (!layer_ || target_) return false;
        int w = 0, h = 0;
        return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == w_ && h == h_ && w == layerW_ &&
               h == layerH_;
    }
    bool makeLayer() {
        dropLayer();
        int w = 0, h = 0;
        if (!renderer_ || software() || !SDL_RenderTargetSupported(renderer_) ||
            SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w != w_ || h != h_) {
            return false;
        }
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!layer_) return false;
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        layerW_ = w;
        layerH_ = h;
        return true;
    }
    void dropLayer() {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ = nullptr;
        layerW_ = layerH_ = 0;
    }
    void setRendererClip(const std::optional<ClipRect>& c) {
        rendererClip_ = c;
        if (!c && !damageClip_) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        SDL_Rect r = c ? SDL_Rect{c->x, c->y, std::max(0, c->w), std::max(0, c->h)} : *damageClip_;
        if (damageClip_ && c && !SDL_IntersectRect(&r, &*damageClip_, &r))
            r = {damageClip_->x, damageClip_->y, 0, 0};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    // From now on frames are compared: a frame that repeats the last one is not drawn, and on a
    // target whose pixels stay from frame to frame (the software renderer's surface) the pixels
    // after the first batches are kept for the frames whose first batches repeat.
    void startReuse() {
        reuse_ = renderer_ != nullptr;
        holding_ = false;
        lastWhole_ = false;
        last_.reset({});
        now_.reset({});
        now_.batches.push_back({nullptr, -1, 0, std::nullopt, 0, 0});  // nothing is on the target yet
        SDL_FreeSurface(kept_);
        kept_ = nullptr;
        keptBatches_ = 0;
        for (DrawnFrame* f : {&last_, &now_}) {
            f->corners.reserve(kReservedQuads * 4);
            f->batches.reserve(kReservedBatches);
        }
    }

    SDL_Texture* textureFor(const AtlasPage& page) {
        Texture& t = textures_[page.id()];
        if (t.texture && t.version == page.version()) return t.texture;
        t.life = page.lifeToken();
        SDL_Surface* s = page.surface();
        if (!s) return nullptr;
        if (!t.texture) {
            t.texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
            if (!t.texture) {
                Log::errorF("atlas page could not be uploaded: {0}", SDL_GetError());
                return nullptr;
            }
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        }
        if (textureFormat_ == s->format->format) {
            SDL_UpdateTexture(t.texture, nullptr, s->pixels, s->pitch);
        } else {
            converted_.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
            SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, textureFormat_,
                              converted_.data(), s->w * 4);
            SDL_UpdateTexture(t.texture, nullptr, converted_.data(), s->w * 4);
        }
        t.version = page.version();
        return t.texture;
    }

    // SDL's software renderer draws a quad that lines up with the pixel grid as a copy of a
    // rectangle, cutting the fractions off its corner and its size apart: two pieces that share an
    // edge can then both stop short of the pixel column between them, and a texture coordinate a
    // hair under a whole texel starts the copy one texel early. Such quads are drawn here as
    // rectangles of whole pixels and texels instead, each edge on the pixel boundary nearest to it
    // (a pixel is covered when its centre is), so neighbours meet without gap or overlap. Other
    // quads (turned ones, or with a colour per corner) keep the triangle fill, in drawing order.
    void drawQuadsOnPixels(const AtlasPage& page, SDL_Texture* texture, const QuadVertex* corners,
                           size_t quadCount) {
        const float pw = static_cast<float>(page.width()), ph = static_cast<float>(page.height());
        size_t runStart = 0;
        auto flushRun = [&](size_t end) {
            if (end > runStart) drawGeometry(texture, corners + runStart * 4, end - runStart);
        };
        for (size_t k = 0; k < quadCount; ++k) {
            const QuadVertex* q = corners + k * 4;
            if (!onGrid(q)) continue;
            flushRun(k);
            runStart = k + 1;
            const float x0 = std::round(std::min(q[0].position.x, q[1].position.x));
            const float x1 = std::round(std::max(q[0].position.x, q[1].position.x));
            const float y0 = std::round(std::min(q[0].position.y, q[3].position.y));
            const float y1 = std::round(std::max(q[0].position.y, q[3].position.y));
            const int u0 = static_cast<int>(std::lround(std::min(q[0].uv.x, q[1].uv.x) * pw));
            const int u1 = static_cast<int>(std::lround(std::max(q[0].uv.x, q[1].uv.x) * pw));
            const int v0 = static_cast<int>(std::lround(std::min(q[0].uv.y, q[3].uv.y) * ph));
            const int v1 = static_cast<int>(std::lround(std::max(q[0].uv.y, q[3].uv.y) * ph));
            if (!(x1 > x0) || !(y1 > y0) || u1 <= u0 || v1 <= v0) continue;
            int flip = SDL_FLIP_NONE;
            if ((q[1].position.x - q[0].position.x) * (q[1].uv.x - q[0].uv.x) < 0)
                flip |= SDL_FLIP_HORIZONTAL;
            if ((q[3].position.y - q[0].position.y) * (q[3].uv.y - q[0].uv.y) < 0) flip |= SDL_FLIP_VERTICAL;
            const SDL_Rect src{u0, v0, u1 - u0, v1 - v0};
            const SDL_Rect dst{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                               static_cast<int>(y1 - y0)};
            if (target_ && copyOnPixels(page, src, dst, flip, q[0].color)) continue;
            SDL_SetTextureColorMod(texture, q[0].color.r, q[0].color.g, q[0].color.b);
            SDL_SetTextureAlphaMod(texture, q[0].color.a);
            const int drawn = flip == SDL_FLIP_NONE
                                  ? SDL_RenderCopy(renderer_, texture, &src, &dst)
                                  : SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr,
                                                     static_cast<SDL_RendererFlip>(flip));
            if (drawn != 0) Log::errorF("quad not drawn: {0}", SDL_GetError());
        }
        flushRun(quadCount);
    }

    // A rectangle of art straight onto the target's pixels, with the pixels SDL's software copy
    // gives it, without its costs (a blit map made again whenever the art's tint or scaling
    // changes, three images made and freed for a mirrored quad, a per-pixel path for every pixel):
    //  - at its own size and not mirrored, SDL blends each texel over in place;
    //  - mirrored, or scaled past the target's edge, SDL scales the art into a scratch image by
    //    nearest texel, mirrors that and blends it over;
    //  - scaled inside the target, SDL takes the nearest texel of each pixel as it blends; cut by
    //    the clip, it first cuts the art in proportion and rounds both rectangles.
    // Blending is exact division when the quad is tinted or scaled in place; a mirrored quad that
    // is not blends with a shift by 8 bits, as SDL's flipped copy onto an RGBA32 target did. Left
    // to SDL (false): an untinted quad blended in place or from a scratch image (SDL's own blender
    // for this layout is fast, with rounding of its own). Every pixel is the one the quad gives it
    // whatever changed place (damageClip_) it is drawn in.
    bool copyOnPixels(const AtlasPage& page, const SDL_Rect& src, const SDL_Rect& dst, int flip, Color tint) {
        SDL_Surface* art = page.surface();
        if (!art) return true;
        const SDL_Rect whole{0, 0, target_->w, target_->h};
        SDL_Rect bounds = whole, area{};
        if (rendererClip_) {
            const ClipRect& r = *rendererClip_;
            const SDL_Rect c{r.x, r.y, std::max(0, r.w), std::max(0, r.h)};
            if (!SDL_IntersectRect(&whole, &c, &bounds)) return true;
        }
        if (!SDL_IntersectRect(&dst, &bounds, &area)) return true;
        const bool scaled = src.w != dst.w || src.h != dst.h;
        const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= whole.w && dst.y + dst.h <= whole.h;
        const bool whollyShown = area.x == dst.x && area.y == dst.y && area.w == dst.w && area.h == dst.h;
        const bool plain = tint == Color{};
        // The art and the pixels a scaled copy inside the target samples between.
        SDL_Rect from = src, to = dst;
        if (flip == SDL_FLIP_NONE && scaled && inside && !whollyShown) {
            if (!cutAsSdlDoes(src, dst, bounds, art, from, to)) return true;
            area = to;
        } else if (flip == SDL_FLIP_NONE && plain && !scaled) {
            return false;
        }
        if (damageClip_ && !SDL_IntersectRect(&area, &*damageClip_, &area)) return true;
        SDL_RenderFlush(renderer_);  // the copies queued before this one land first
        const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
        const auto outRow = [&](int y) {
            return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target_->pixels) +
                                             static_cast<ptrdiff_t>(y) * target_->pitch);
        };
        const auto artRow = [&](int y) {
            return static_cast<const Uint8*>(art->pixels) + static_cast<ptrdiff_t>(y) * art->pitch;
        };
        if (!scaled && flip == SDL_FLIP_NONE) {
            for (int y = area.y; y < area.y + area.h; ++y) {
                const Uint8* in =
                    artRow(src.y + y - dst.y) + static_cast<ptrdiff_t>(src.x + area.x - dst.x) * 4;
                Uint32* out = outRow(y);
                for (int x = area.x; x < area.x + area.w; ++x, in += 4) {
                    const Uint32 s = argbOf(in);
                    out[x] = plain ? blendPlain(s, out[x]) : blendTinted(s, out[x], tint, tinted);
                }
            }
            return true;
        }
        if (flip == SDL_FLIP_NONE && inside) {
            // The texel of each pixel is the one the whole quad gives it, wherever the area starts.
            const int incx = (from.w << 16) / to.w, incy = (from.h << 16) / to.h;
            Uint32 posy = static_cast<Uint32>(incy / 2) +
                          static_cast<Uint32>(area.y - to.y) * static_cast<Uint32>(incy);
            for (int y = area.y; y < area.y + area.h; ++y, posy += static_cast<Uint32>(incy)) {
                const Uint8* in =
                    artRow(from.y + static_cast<int>(posy >> 16)) + static_cast<ptrdiff_t>(from.x) * 4;
                Uint32* out = outRow(y);
                Uint32 posx = static_cast<Uint32>(incx / 2) +
                              static_cast<Uint32>(area.x - to.x) * static_cast<Uint32>(incx);
                for (int x = area.x; x < area.x + area.w; ++x, posx += static_cast<Uint32>(incx)) {
                    const Uint8* texel = in + static_cast<ptrdiff_t>(posx >> 16) * 4;
                    // Clear texels leave the pixel as it is, and opaque ones untinted replace it.
                    if (texel[3] == 0) continue;
                    out[x] = texel[3] == 255 && plain ? argbOf(texel)
                                                      : blendTinted(argbOf(texel), out[x], tint, tinted);
                }
            }
            return true;
        }
        // SDL scales the whole art into an image of the quad's size by nearest texel; each pixel of
        // the area takes the texel it would take there, so no more of the art is scaled than shows.
        const SDL_Rect artBounds{0, 0, art->w, art->h};
        SDL_Rect inPage{};
        if (!SDL_IntersectRect(&artBounds, &src, &inPage) || !SDL_RectEquals(&inPage, &src)) return true;
        // Untinted and not mirrored, SDL blends that image over with its own blender: the area's
        // part of it is made here and blended by SDL.
        const bool bySdl = flip == SDL_FLIP_NONE && plain;
        if (bySdl && (!scratch_ || scratch_->w < area.w || scratch_->h < area.h)) {
            const int w = std::max(area.w, scratch_ ? scratch_->w : 0),
                      h = std::max(area.h, scratch_ ? scratch_->h : 0);
            SDL_FreeSurface(scratch_);
            scratch_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!scratch_) return true;
            SDL_SetSurfaceBlendMode(scratch_, SDL_BLENDMODE_BLEND);
        }
        const auto incx = static_cast<Uint32>((src.w << 16) / dst.w),
                   incy = static_cast<Uint32>((src.h << 16) / dst.h);
        for (int y = area.y; y < area.y + area.h; ++y) {
            const int sy = (flip & SDL_FLIP_VERTICAL) != 0 ? dst.y + dst.h - 1 - y : y - dst.y;
            const Uint8* in =
                artRow(src.y + static_cast<int>((incy / 2 + static_cast<Uint32>(sy) * incy) >> 16)) +
                static_cast<ptrdiff_t>(src.x) * 4;
            // The area's row of the scratch image, or the target's row.
            Uint32* out =
                bySdl ? reinterpret_cast<Uint32*>(static_cast<Uint8*>(scratch_->pixels) +
                                                  static_cast<ptrdiff_t>(y - area.y) * scratch_->pitch)
                      : outRow(y) + area.x;
            for (int i = 0; i < area.w; ++i) {
                const int x = area.x + i;
                const int sx = (flip & SDL_FLIP_HORIZONTAL) != 0 ? dst.x + dst.w - 1 - x : x - dst.x;
                const Uint32 s = argbOf(
                    in + static_cast<ptrdiff_t>((incx / 2 + static_cast<Uint32>(sx) * incx) >> 16) * 4);
                if (bySdl) {
                    out[i] = s;
                } else {
                    out[i] = plain ? blendPlain(s, out[i]) : blendTinted(s, out[i], tint, tinted);
                }
            }
        }
        if (bySdl) {
            SDL_Rect part{0, 0, area.w, area.h}, at = area, surfaceClip;
            SDL_GetClipRect(target_, &surfaceClip);
            SDL_SetClipRect(target_, nullptr);
            if (SDL_BlitSurface(scratch_, &part, target_, &at) != 0)
                Log::errorF("quad not drawn: {0}", SDL_GetError());
            SDL_SetClipRect(target_, &surfaceClip);
        }
        return true;
    }
    // SDL cuts a scaled copy to the clip by cutting the art in proportion, in doubles, rounding
    // both rectangles and then sampling between them as if they were the whole copy; false when
    // nothing is left to draw.
    static bool cutAsSdlDoes(const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& clip,
                             const SDL_Surface* art, SDL_Rect& from, SDL_Rect& to) {
        const double scaleX = static_cast<double>(dst.w) / src.w, scaleY = static_cast<double>(dst.h) / src.h;
        double sx0 = src.x, sx1 = src.x + src.w, sy0 = src.y, sy1 = src.y + src.h;
        double dx0 = dst.x - clip.x, dx1 = dst.x + dst.w - clip.x, dy0 = dst.y - clip.y,
               dy1 = dst.y + dst.h - clip.y;
        if (dx0 < 0) sx0 -= dx0 / scaleX, dx0 = 0;
        if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / scaleX, dx1 = clip.w;
        if (dy0 < 0) sy0 -= dy0 / scaleY, dy0 = 0;
        if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / scaleY, dy1 = clip.h;
        const auto whole = [](double v) { return static_cast<int>(std::round(v)); };
        from = {whole(sx0), whole(sy0), whole(sx1 - sx0), whole(sy1 - sy0)};
        to = {whole(dx0 + clip.x), whole(dy0 + clip.y), whole(dx1 - dx0), whole(dy1 - dy0)};
        const SDL_Rect page{0, 0, art->w, art->h};
        if (!SDL_IntersectRect(&page, &from, &from) || !SDL_IntersectRect(&clip, &to, &to)) return false;
        return to.w > 0 && to.h > 0 && from.w > 0 && from.h > 0;
    }
    // An RGBA32 texel (bytes in memory order) as an ARGB8888 pixel.
    static Uint32 argbOf(const Uint8* p) {
        return (static_cast<Uint32>(p[3]) << 24) | (static_cast<Uint32>(p[0]) << 16) |
               (static_cast<Uint32>(p[1]) << 8) | p[2];
    }
    // ARGB8888 pixels, source over destination.
    static Uint32 blendPlain(Uint32 s, Uint32 d) {
        const int a = static_cast<int>(s >> 24);
        if (a == 0) return d;
        if (a == 255) return s;
        const auto channel = [&](int shift) {
            const int sc = static_cast<int>((s >> shift) & 255), dc = static_cast<int>((d >> shift) & 255);
            return static_cast<Uint32>((((sc - dc) * a) >> 8) + dc) << shift;
        };
        const auto da = static_cast<Uint32>(a + ((static_cast<int>(d >> 24) * (255 - a)) >> 8));
        return (da << 24) | channel(16) | channel(8) | channel(0);
    }
    static Uint32 blendTinted(Uint32 s, Uint32 d, Color tint, bool tinted) {
        Uint32 a = s >> 24;
        if (a == 0) return d;
        if (a == 255 && !tinted && tint.a == 255) return s;
        Uint32 rgb[3] = {(s >> 16) & 255, (s >> 8) & 255, s & 255};
        const Uint32 mod[3] = {tint.r, tint.g, tint.b};
        if (tinted) {
            for (int k = 0; k < 3; ++k) rgb[k] = rgb[k] * mod[k] / 255;
        }
        if (tint.a != 255) a = a * tint.a / 255;
        if (a < 255) {
            for (Uint32& c : rgb) c = c * a / 255;
        }
        const Uint32 under[4] = {d >> 24, (d >> 16) & 255, (d >> 8) & 255, d & 255};
        const Uint32 da = a + (255 - a) * under[0] / 255;
        Uint32 outRgb[3];
        for (int k = 0; k < 3; ++k) outRgb[k] = rgb[k] + (255 - a) * under[k + 1] / 255;
        return (da << 24) | (outRgb[0] << 16) | (outRgb[1] << 8) | outRgb[2];
    }

    void drawGeometry(SDL_Texture* texture, const QuadVertex* corners, size_t quadCount) {
        // The colour goes with each corner; what an older sprite draw left on the texture must not.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        vertices_.resize(quadCount * 4);
        for (size_t i = 0; i < quadCount * 4; ++i) {
            const QuadVertex& q = corners[i];
            vertices_[i] = {
                {q.position.x, q.position.y}, {q.color.r, q.color.g, q.color.b, q.color.a}, {q.uv.x, q.uv.y}};
        }
        if (indices_.size() < quadCount * 6) {
            const size_t from = indices_.size() / 6;
            indices_.resize(quadCount * 6);
            for (size_t k = from; k < quadCount; ++k) {
                const int v = static_cast<int>(k * 4);
                const int quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
                std::copy(quad, quad + 6, indices_.begin() + static_cast<std::ptrdiff_t>(k * 6));
            }
        }
        if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(quadCount * 4),
                               indices_.data(), static_cast<int>(quadCount * 6)) != 0) {
            Log::errorF("quads not drawn: {0}", SDL_GetError());
        }
    }

    bool software() {
        if (software_ == Software::Unknown) {
            SDL_RendererInfo info{};
            const bool yes =
                SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            software_ = yes ? Software::Yes : Software::No;
        }
        return software_ == Software::Yes;
    }
    void forgetRenderer() {
        software_ = Software::Unknown;
        target_ = nullptr;
        reuse_ = holding_ = lastWhole_ = false;
    }

    struct Texture {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        std::weak_ptr<const int> life;
    };
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<uint32_t> converted_;  // a page's pixels in textureFormat_, on their way up
    // The layout of the page textures; pages are RGBA32 and are converted when this differs.
    Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    // The software renderer's own surface, where mirrored quads are drawn by hand; null elsewhere.
    SDL_Surface* target_ = nullptr;
    SDL_Surface* scratch_ = nullptr;        // a mirrored quad's art at the size drawn
    std::optional<ClipRect> rendererClip_;  // the clip the renderer draws with now
    bool reuse_ = false;
    bool holding_ = false;      // this frame's batches so far repeat the last frame's and wait
    bool redrawWhole_ = false;  // the next frame is drawn whole, even where it repeats the last
    DrawnFrame last_, now_;
    SDL_Surface* kept_ = nullptr;   // the target's pixels after the first keptBatches_ batches
    SDL_Texture* layer_ = nullptr;  // elsewhere the same, drawn onto a texture
    int layerW_ = 0, layerH_ = 0;
    bool lastWhole_ = false;  // the target holds the last frame's pixels, every batch of it recorded
    // Where this frame differs from the last: the target in square cells, each changed or not, and
    // the changed ones as rectangles; the one being drawn now.
    static constexpr int kCell = 16;
    static constexpr int kLookAhead = 8;
    // What changed in a cell, in the cell's own pixels (x1 and y1 past the end); nothing when x1 is 0.
    struct CellBox {
        uint8_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<CellBox> dirty_;
    std::vector<int> dirtyAbove_;  // per cell corner: the changed cells above and left of it
    int cellsX_ = 0;
    std::vector<int> openRow_;      // per column: the last row whose run starting there is...
    std::vector<size_t> openRect_;  // ...the rectangle openRect_ in damage_
    std::vector<SDL_Rect> damage_;
    std::optional<SDL_Rect> damageClip_;
    // This frame's quads' and batches' boxes on the target, while its changed places are drawn.
    std::vector<SDL_Rect> quadBoxes_;
    std::vector<SDL_Rect> batchBoxes_;
    std::vector<uint8_t> drawnQuads_;  // whether each quad was drawn in some changed place
    size_t keptBatches_ = 0;
    Color keptClear_;
    // Frames drawn from the kept pixels in this round of kSettleFrames, and the fewest batches any
    // of them repeated: when that is more than are kept, the kept run grows to it.
    static constexpr size_t kSettleFrames = 30;
    size_t keptUses_ = 0;
    size_t lowestHeld_ = SIZE_MAX;
    enum class Software { Unknown, Yes, No } software_ = Software::Unknown;
    SDL_Renderer* renderer_ = nullptr;
    int w_ = 0, h_ = 0;
    std::unordered_map<int, Texture> textures_;
};

// A renderer that draws on the processor into a surface of the target's size, whose pixels stay
// from frame to frame.
class SurfaceBackend : public RendererBackend {
  protected:
    ~SurfaceBackend() override { releaseSurface(); }
    // False, with SDL's error, when the surface or its renderer could not be made.
    bool makeSurface(int w, int h) {
        w_ = w;
        h_ = h;
        // ARGB8888 for the target and the page textures: SDL's blitters have fast scaled, tinted
        // and blended paths between images of this layout, and only a generic per-pixel one into
        // RGBA32, with the same arithmetic. Mirrored quads would take other rounding in SDL's own
        // flipped copy to this layout and are drawn by hand instead, as they were before.
        textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        target_ = renderer_ ? surface_ : nullptr;
        startReuse();
        applyClip();
        return renderer_ != nullptr;
    }
    void releaseSurface() {
        dropTextures();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        forgetRenderer();
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }

    SDL_Surface* surface_ = nullptr;
};

class OffscreenBackend final : public SurfaceBackend {
  public:
    OffscreenBackend(int w, int h) { make(w, h); }
    bool ok() const { return renderer_ != nullptr; }
    void resize(int w, int h) override {
        w = std::max(1, w);
        h = std::max(1, h);
        if (w == w_ && h == h_ && renderer_) return;
        // The software renderer draws into one surface for its whole life: a new size is a new
        // surface and renderer, and the page textures are uploaded again when next drawn.
        releaseSurface();
        make(w, h);
    }
    BackendKind kind() const override { return BackendKind::Offscreen; }

  private:
    void make(int w, int h) {
        if (!makeSurface(w, h)) Log::errorF("offscreen target could not be made: {0}", SDL_GetError());
    }
};

// The GL_RENDERER string of the OpenGL context SDL's renderer made current; empty without one.
std::string openGlRenderer() {
    if (SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// A window. Where SDL's renderer for it rasterises on a graphics device, the frames go through
// that renderer. Where it would rasterise on the processor (a software OpenGL, as on a machine
// without a graphics card or under a virtual display), the window draws as the offscreen target
// does, on its own surface of the window's size, and sends the display only the places that
// changed: a software OpenGL would shade every pixel of every frame again, over many threads.
class WindowBackend final : public SurfaceBackend {
  public:
    explicit WindowBackend(const BackendConfig& c) {
        w_ = std::max(1, c.width);
        h_ = std::max(1, c.height);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        video_ = true;
        // The window's own image is sent to the display as it is, rather than drawn through a
        // texture by the same software OpenGL on every update.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w_, h_,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return;
        const std::string why = chooseRenderer();
        if (!renderer_) return;
        Log::infoF("the window draws with {0}: {1}",
                   onSurface_ ? std::string("its own software target") : deviceName_, why);
        windowId_ = SDL_GetWindowID(window_);
        SDL_AddEventWatch(&WindowBackend::watch, this);
        watching_ = true;
    }
    ~WindowBackend() override {
        if (watching_) SDL_DelEventWatch(&WindowBackend::watch, this);
        releaseSurface();
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return renderer_ != nullptr; }
    BackendKind kind() const override { return BackendKind::Window; }
    void resize(int w, int h) override {
        w = std::max(1, w);
        h = std::max(1, h);
        if (window_) SDL_SetWindowSize(window_, w, h);
        follow(w, h);
    }
    void beginFrame(Color clear) override {
        // A new window size is a new surface (its frame is drawn whole).
        if (onSurface_ && (!surface_ || surface_->w != w_ || surface_->h != h_)) {
            releaseSurface();
            if (!makeSurface(w_, h_))
                Log::errorF("the window's software target could not be made: {0}", SDL_GetError());
            presentWhole_ = true;
        }
        RendererBackend::beginFrame(clear);
    }
    void endFrame() override {
        RendererBackend::endFrame();
        // The frame repeated the last one, but the window lost what it showed.
        if (onSurface_ && presentWhole_) show();
    }

  protected:
    void present(const std::vector<SDL_Rect>* changed) override {
        // On the surface this only lands the copies SDL still queues.
        SDL_RenderPresent(renderer_);
        if (!onSurface_ || !surface_) return;
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown) {
            if (!presentFailed_) Log::errorF("the window could not be updated: {0}", SDL_GetError());
            presentFailed_ = true;
            return;
        }
        presentFailed_ = false;
        // Copied as they are: the frame's pixels are opaque, but blending them over would round.
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
        // On a display of more pixels than the window has points, the frame is stretched over it.
        const bool sameSize = shown->w == surface_->w && shown->h == surface_->h;
        if (!changed || presentWhole_ || shown != shown_ || !sameSize) {
            const int copied = sameSize ? SDL_BlitSurface(surface_, nullptr, shown, nullptr)
                                        : SDL_BlitScaled(surface_, nullptr, shown, nullptr);
            if (copied != 0 || SDL_UpdateWindowSurface(window_) != 0) {
                Log::errorF("the window could not be updated: {0}", SDL_GetError());
            }
            shown_ = shown;
            presentWhole_ = false;
            return;
        }
        if (changed->empty()) return;
        for (const SDL_Rect& r : *changed) {
            SDL_Rect to = r;
            SDL_BlitSurface(surface_, &r, shown, &to);
        }
        if (SDL_UpdateWindowSurfaceRects(window_, changed->data(), static_cast<int>(changed->size())) != 0) {
            Log::errorF("the window could not be updated: {0}", SDL_GetError());
        }
    }

  private:
    // Makes the renderer the window draws with and says why.
    std::string chooseRenderer() {
        constexpr const char* kVariable = "VARNHOLT_WINDOW_RENDERER";
        std::optional<bool> forceSurface;
        if (const char* env = std::getenv(kVariable)) {
            const std::string_view value = env;
            if (value == "software") {
                forceSurface = true;
            } else if (value == "accelerated") {
                forceSurface = false;
            } else {
                Log::warningF("unknown window renderer {0} in {1}: choosing by the graphics device", value,
                              kVariable);
            }
        }
        std::string asked = std::string("as ") + kVariable + " asks";
        if (forceSurface != true) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            std::string why;
            if (renderer_) {
                SDL_RendererInfo info{};
                SDL_GetRendererInfo(renderer_, &info);
                const std::string name = info.name ? info.name : "unnamed";
                const std::string gl = openGlRenderer();
                deviceName_ = "SDL's " + name + " renderer";
                const bool processor = name == "software" || softwareOpenGl(gl);
                why = (gl.empty() ? deviceName_ : gl) +
                      (processor ? " draws on the processor" : " draws on the graphics device");
                if (forceSurface == false) why += ", but " + asked;
                if (!processor || forceSurface == false) {
                    useDevice();
                    return why;
                }
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
            } else {
                why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
                if (forceSurface == false) {
                    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
                    deviceName_ = "SDL's software renderer";
                    useDevice();
                    return why + ", " + asked;
                }
            }
            onSurface_ = makeSurface(w_, h_);
            return why;
        }
        onSurface_ = makeSurface(w_, h_);
        return asked;
    }
    void useDevice() {
        if (!renderer_) return;
        // Logical pixels are window points, whatever the display's density.
        SDL_RenderSetLogicalSize(renderer_, w_, h_);
        startReuse();
    }
    // The layout takes the window's new size (the canvas refits to it), rather than the old
    // layout being stretched over the window.
    void follow(int w, int h) {
        w_ = std::max(1, w);
        h_ = std::max(1, h);
        if (onSurface_) {
            presentWhole_ = true;  // the surface is made anew when the next frame begins
            return;
        }
        if (renderer_) SDL_RenderSetLogicalSize(renderer_, w_, h_);
        redrawWhole_ = true;
        applyClip();
    }
    // Called as SDL queues each event, so the size is new before the frame reads the input. A
    // window shown again may have lost its pixels: the device draws the next frame, repeated or
    // not; the surface still holds them and is sent whole.
    static int SDLCALL watch(void* self, SDL_Event* e) {
        auto* b = static_cast<WindowBackend*>(self);
        // A device that lost what was drawn onto textures has lost the kept pixels with it.
        if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) b->keptBatches_ = 0;
        if (e->type != SDL_WINDOWEVENT || e->window.windowID != b->windowId_) return 0;
        switch (e->window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                b->follow(e->window.data1, e->window.data2);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                if (b->onSurface_) {
                    b->presentWhole_ = true;
                } else {
                    b->redrawWhole_ = true;
                }
                break;
            default:
                break;
        }
        return 0;
    }

    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    bool watching_ = false;
    bool video_ = false;
    std::string deviceName_;        // SDL's renderer, where the window draws with it
    bool onSurface_ = false;        // drawn on the processor into surface_
    bool presentWhole_ = true;      // the next present sends the whole surface
    bool presentFailed_ = false;    // said once until an update goes through
    SDL_Surface* shown_ = nullptr;  // the window's image at the last whole present
};

}  // namespace

bool saveScreenshot(Backend& backend, const std::filesystem::path& file) {
    const auto png = backend.screenshotPng();
    if (!png) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (!writeFileSafely(platform().files(), file, bytes)) {
        Log::errorF("screenshot not written: {0}", file.string());
        return false;
    }
    return true;
}

std::unique_ptr<Backend> makeBackend(const BackendConfig& config) {
    switch (config.kind) {
        case BackendKind::Null:
            return std::make_unique<NullBackend>(config.width, config.height);
        case BackendKind::Window: {
            auto window = std::make_unique<WindowBackend>(config);
            if (window->ok()) return window;
            Log::warningF("window could not be opened ({0}): drawing offscreen", SDL_GetError());
            break;
        }
        case BackendKind::Offscreen:
            break;
    }
    auto offscreen = std::make_unique<OffscreenBackend>(config.width, config.height);
    if (offscreen->ok()) return offscreen;
    return std::make_unique<NullBackend>(config.width, config.height);
}

}  // namespace vh
