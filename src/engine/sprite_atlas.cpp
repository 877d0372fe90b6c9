/*
 * Packs SVG art, rasterised at the size asked for, onto shared pages and hands out sprites that
 * say where each piece lies. load() answers from byKey_ first, then takes a raster that prefetch()
 * started on a worker, and otherwise rasterises on the spot; store() copies the pixels onto the
 * last page or a new one. releaseExcept() gives back the pixels of earlier pages but keeps their
 * layout, and the next AtlasPage::surface() call has repaint() draw them again at the same places.
 */
#include "engine/sprite_atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

namespace {

constexpr int kPadding = 1;  // keeps neighbours from bleeding into each other when scaled

// Ids start at 1 and are not handed out twice, so a new page cannot be mistaken for a destroyed
// one by its id.
int nextPageId() {
    static int id = 0;
    return ++id;
}

std::string keyOf(std::string_view name, int w, int h) {
    return std::string(name) + "@" + std::to_string(w) + "x" + std::to_string(h);
}

// The same key in a buffer kept for lookups: every frame looks sprites up by name and size.
const std::string& lookupKey(std::string_view name, int w, int h) {
    // The returned reference holds only until the next lookup on this thread, so use it at once or
    // copy it. The text must match keyOf's exactly: "oak", 32, 48 gives "oak@32x48" in both.
    thread_local std::string key;
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "@%dx%d", w, h);
    key.assign(name);
    key.append(digits, n > 0 ? static_cast<size_t>(n) : 0);
    return key;
}

// The SVG text at that size as an RGBA surface; runs on any thread (nothing here is shared).
SDL_Surface* rasterise(const std::string& text, int width, int height, std::string* error) {
    // The stream reads straight from text without a copy, so text must stay alive until the stream
    // is closed below.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    SDL_Surface* image = nullptr;
    if (raw) {
        // RGBA32 puts the bytes in the order R, G, B, A on every platform, which the code that
        // reads pixels byte by byte relies on.
        image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
    }
    // SDL keeps its error per thread, so the message has to be fetched here, on the thread that
    // failed.
    if (!image) *error = SDL_GetError();
    return image;
}

// The text of the art of that name, from its SVG file; found says whether there is such a file
// (one that is there may still not be read).
std::optional<std::string> artText(std::string_view name, bool* found = nullptr) {
    const std::string file = std::string(name) + ".svg";
    const Resources& res = platform().resources();
    const bool there = Resources::isValidName(file) && res.exists(file);
    if (found) *found = there;
    return there ? res.readText(file) : std::nullopt;
}

SDL_Surface* makeSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// The image's pixels as they are (no blending) at its place on a page.
void copyInto(SDL_Surface* image, SDL_Surface* page, const PixelRect& at) {
    if (!image || !page) return;
    SDL_Rect dst{at.x, at.y, at.w, at.h};
    // Surfaces with an alpha channel blend by default, which over the page's clear pixels would
    // darken half-transparent edges.
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(image, nullptr, page, &dst);
}

// Magenta and black squares, eight to a side, with a magenta rim: hard to miss on any art.
SDL_Surface* makePlaceholder(int w, int h) {
    SDL_Surface* s = makeSurface(w, h);
    if (!s) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    // For 64x32 the squares are 4 pixels wide. Below 8 pixels the division gives 0, and the lower
    // bound of 1 keeps the divisions in the loop valid.
    const int cell = std::max(1, std::min(w, h) / 8);
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            row[x] = (rim || ((x / cell + y / cell) % 2 == 0)) ? magenta : black;
        }
    }
    return s;
}

}  // namespace

AtlasPage::AtlasPage(int width, int height)
    : id_(nextPageId()), width_(width), height_(height), surface_(makeSurface(width, height)) {
    if (surface_) SDL_FillRect(surface_, nullptr, 0);
}

AtlasPage::~AtlasPage() {
    SDL_FreeSurface(surface_);
}

// Released pixels come back on demand here, so code that needs pixels calls this rather than
// reading surface_ directly. It can still return null when no surface could be made.
SDL_Surface* AtlasPage::surface() const {
    if (released_ && owner_ != nullptr) owner_->repaint(*this);
    return surface_;
}

// Reads surface_ directly: asking through surface() would repaint a released page just to measure
// it. A released page counts as 0.
size_t AtlasPage::pixelBytes() const {
    return surface_ ? static_cast<size_t>(surface_->pitch) * static_cast<size_t>(surface_->h) : 0;
}

std::array<uint8_t, 4> AtlasPage::rgbaAt(int x, int y) const {
    if (!surface() || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const auto* p = static_cast<const Uint8*>(surface_->pixels) +
                    static_cast<ptrdiff_t>(y) * surface_->pitch + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Places art left to right on shelves, each as tall as its tallest piece. On a page 64 wide, 30x30
// pieces take 31 with padding: two go at x 0 and 31, and the third, ending at 93, starts a new
// shelf at y 31. Space is not reused, and a false return may already have closed the current
// shelf.
bool AtlasPage::reserve(int w, int h, PixelRect& out) {
    const int pw = w + kPadding, ph = h + kPadding;
    if (shelfX_ + pw > width_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (pw > width_ || shelfY_ + ph > height_) return false;
    out = {shelfX_, shelfY_, w, h};
    shelfX_ += pw;
    shelfHeight_ = std::max(shelfHeight_, ph);
    return true;
}

void AtlasPage::blit(SDL_Surface* image, const PixelRect& at) {
    if (!surface() || !image) return;
    copyInto(image, surface_, at);
    // The count moves with every change of pixels, so a copy made from an earlier version can be
    // told from the present one.
    ++version_;
}

SpriteAtlas::SpriteAtlas(int pageSize) : pageSize_(pageSize) {}

SpriteAtlas::~SpriteAtlas() {
    // get() waits for each worker still running and hands over its image, which no load() claimed
    // and so has to be freed here.
    for (auto& [key, raster] : pending_) SDL_FreeSurface(raster.get().image);
}

// The key carries no variant suffix, so this finds normal art only.
const Sprite* SpriteAtlas::find(std::string_view name, int width, int height) const {
    auto it = byKey_.find(lookupKey(name, width, height));
    return it == byKey_.end() ? nullptr : &sprites_[it->second];
}

const Sprite& SpriteAtlas::load(std::string_view name, int width, int height) {
    if (width < 1 || height < 1) {
        Log::errorF("sprite {0} asked at a bad size {1}x{2}", name, width, height);
        width = height = 16;
    }
    // A known sprite returns before any file or worker is touched, placeholders included: missing
    // art is not looked for again at the same size.
    if (const Sprite* known = find(name, width, height)) return *known;

    Sprite sprite{std::string(name), width, height, nullptr, {}, false};
    SDL_Surface* image = nullptr;
    if (auto ahead = pending_.find(lookupKey(name, width, height)); ahead != pending_.end()) {
        // Waits if the worker is not done yet. The future gives its result once, so the entry goes
        // right after and the image belongs to this call.
        Raster raster = ahead->second.get();
        pending_.erase(ahead);
        image = raster.image;
        // warned_ is keyed by name alone, so art missing at five sizes still gives one line.
        if (!image && warned_.insert(std::string(name)).second) {
            Log::warningF("sprite {0} could not be read: {1}", name, raster.error);
        }
        if (!image) {
            sprite.placeholder = true;
            image = makePlaceholder(width, height);
        }
    } else {
        image = imageOf(sprite);
    }
    const Sprite& stored = store(std::move(sprite), image);
    // store() has copied the pixels onto a page, so the image is no longer needed; SDL ignores a
    // null one.
    SDL_FreeSurface(image);
    return stored;
}

void SpriteAtlas::prefetch(std::string_view name, int width, int height) {
    if (width < 1 || height < 1 || find(name, width, height) != nullptr) return;
    const std::string& key = lookupKey(name, width, height);
    if (pending_.contains(key)) return;
    // The file is read on the calling thread and only the rasterising goes to the worker. Art
    // without readable text is skipped silently; load() will then make the placeholder.
    std::optional<std::string> text = artText(name);
    if (!text) return;
    // The worker owns its text by value because it outlives this call.
    pending_.emplace(key, std::async(std::launch::async, [text = std::move(*text), width, height] {
                         Raster r;
                         r.image = rasterise(text, width, height, &r.error);
                         return r;
                     }));
}

namespace {

const char* variantSuffix(SpriteVariant v) {
    switch (v) {
        case SpriteVariant::Greyscale:
            return "#grey";
        case SpriteVariant::Darkened:
            return "#dark";
        case SpriteVariant::Normal:
            break;
    }
    return "";
}

// The variant's pixels, from the normal art's place on its page; null without them.
SDL_Surface* variantImage(const Sprite& normal, SpriteVariant variant) {
    // Going through surface() repaints a released page first, so the variant is made from real
    // pixels.
    SDL_Surface* page = normal.page ? normal.page->surface() : nullptr;
    SDL_Surface* image = page ? makeSurface(normal.rect.w, normal.rect.h) : nullptr;
    if (!image) return nullptr;
    for (int y = 0; y < normal.rect.h; ++y) {
        const auto* from = static_cast<const Uint8*>(page->pixels) +
                           static_cast<ptrdiff_t>(normal.rect.y + y) * page->pitch +
                           static_cast<ptrdiff_t>(normal.rect.x) * 4;
        auto* to = static_cast<Uint8*>(image->pixels) + static_cast<ptrdiff_t>(y) * image->pitch;
        for (int x = 0; x < normal.rect.w; ++x, from += 4, to += 4) {
            // Rec. 601 luma in integers, so the variant is the same on every machine.
            const int luma = (77 * from[0] + 150 * from[1] + 29 * from[2] + 128) >> 8;
            if (variant == SpriteVariant::Greyscale) {
                // The weights add up to 256, so white stays 255: (255 * 256 + 128) >> 8.
                to[0] = to[1] = to[2] = static_cast<Uint8>(luma);
            } else {
                // Scales each colour to 115/255, about 45%: 200 becomes 90. Alpha is copied
                // unchanged below, so the outline stays the same.
                for (int k = 0; k < 3; ++k) to[k] = static_cast<Uint8>(from[k] * 115 / 255);
            }
            to[3] = from[3];
        }
    }
    return image;
}

}  // namespace

const Sprite& SpriteAtlas::load(std::string_view name, int width, int height, SpriteVariant variant) {
    return variantOf(load(name, width, height), variant);
}

// Variants are made from normal art only; asking for a variant of a variant gives back the sprite
// passed in.
const Sprite& SpriteAtlas::variantOf(const Sprite& normal, SpriteVariant variant) {
    if (variant == SpriteVariant::Normal || normal.variant != SpriteVariant::Normal || !normal.page) {
        return normal;
    }
    // A suffix keeps variants apart from normal art under the same map, as in "oak@32x48#grey".
    const std::string key = keyOf(normal.name, normal.width, normal.height) + variantSuffix(variant);
    if (auto it = byKey_.find(key); it != byKey_.end()) return sprites_[it->second];

    SDL_Surface* image = variantImage(normal, variant);
    // Nothing is stored on failure, so the next call tries again.
    if (!image) return normal;
    // The copy keeps the name, size and placeholder flag; the place and page taken from the normal
    // art are replaced below.
    Sprite sprite = normal;
    sprite.variant = variant;
    AtlasPage* target = pages_.empty() ? nullptr : pages_.back().get();
    if (!target || !target->reserve(sprite.width, sprite.height, sprite.rect)) {
        target = &addPage(sprite.width, sprite.height);
        target->reserve(sprite.width, sprite.height, sprite.rect);
    }
    target->blit(image, sprite.rect);
    SDL_FreeSurface(image);
    sprite.page = target;
    sprites_.push_back(std::move(sprite));
    byKey_.emplace(key, sprites_.size() - 1);
    return sprites_.back();
}

const Sprite& SpriteAtlas::store(Sprite sprite, SDL_Surface* image) {
    AtlasPage* page = pages_.empty() ? nullptr : pages_.back().get();
    // Only the last page is tried, so gaps left on earlier pages stay empty.
    if (!page || !page->reserve(sprite.width, sprite.height, sprite.rect)) {
        page = &addPage(sprite.width, sprite.height);
        // Succeeds without a check, because addPage() makes the page large enough for this piece
        // and its padding.
        page->reserve(sprite.width, sprite.height, sprite.rect);
    }
    page->blit(image, sprite.rect);
    sprite.page = page;
    // The key is built before the move, which takes the name out of sprite.
    const std::string key = keyOf(sprite.name, sprite.width, sprite.height);
    sprites_.push_back(std::move(sprite));
    byKey_.emplace(key, sprites_.size() - 1);
    return sprites_.back();
}

AtlasPage& SpriteAtlas::addPage(int width, int height) {
    // Art larger than a page gets a page of its own size.
    pages_.push_back(std::make_unique<AtlasPage>(std::max(pageSize_, width + kPadding),
                                                 std::max(pageSize_, height + kPadding)));
    // Without its owner a page could not ask for a repaint after its pixels are released. As for
    // size, with pageSize_ 256, art of 300x40 gets a page of 301x256.
    pages_.back()->owner_ = this;
    return *pages_.back();
}

// Always marks sprite as a placeholder when it falls back to one, which repaint() later relies on
// to choose what to draw. The caller frees the returned image.
SDL_Surface* SpriteAtlas::imageOf(Sprite& sprite) {
    SDL_Surface* image = nullptr;
    bool found = false;
    const std::optional<std::string> text = artText(sprite.name, &found);
    if (found) {
        if (text) {
            std::string error;
            image = rasterise(*text, sprite.width, sprite.height, &error);
            if (!image && warned_.insert(sprite.name).second) {
                Log::warningF("sprite {0} could not be read: {1}", sprite.name, error);
            }
        }
    } else if (warned_.insert(sprite.name).second) {
        Log::warningF("sprite not found: {0}", sprite.name);
    }
    if (!image) {
        sprite.placeholder = true;
        image = makePlaceholder(sprite.width, sprite.height);
    }
    return image;
}

size_t SpriteAtlas::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& page : pages_) bytes += page->pixelBytes();
    return bytes;
}

SpriteAtlas::Release SpriteAtlas::releaseExcept(const std::unordered_set<const AtlasPage*>& drawn) {
    Release released;
    // The last page is where the next loads go: it keeps its pixels.
    for (size_t i = 0; i + 1 < pages_.size(); ++i) {
        AtlasPage& page = *pages_[i];
        if (page.released_ || drawn.contains(&page)) continue;
        // Counted before the surface is freed, since afterwards pixelBytes() gives 0.
        released.bytes += page.pixelBytes();
        ++released.pages;
        SDL_FreeSurface(page.surface_);
        page.surface_ = nullptr;
        page.released_ = true;
        // The page lets go of its old token, so a weak pointer to it expires once nobody else
        // holds it.
        page.life_ = std::make_shared<const int>(0);
    }
    return released;
}

void SpriteAtlas::repaint(const AtlasPage& page) {
    SDL_Surface* pixels = makeSurface(page.width_, page.height_);
    if (!pixels) return;  // still given back; the next use tries again
    SDL_FillRect(pixels, nullptr, 0);
    page.surface_ = pixels;
    // Cleared before any drawing: variantImage() calls surface() on the page of the normal art,
    // and if that is this page a flag still set would start the repaint over without end.
    page.released_ = false;
    // The normal art first, as it was loaded (a placeholder stays one), rasterised by a few
    // workers side by side, since a page holds many pieces and the frame waits for them; then
    // the variants, from their normal art, which may be on this page.
    std::vector<Sprite*> art;
    for (Sprite& sprite : sprites_) {
        if (sprite.page != &page || sprite.variant != SpriteVariant::Normal) continue;
        if (!sprite.placeholder) {
            art.push_back(&sprite);
            continue;
        }
        SDL_Surface* image = makePlaceholder(sprite.width, sprite.height);
        copyInto(image, pixels, sprite.rect);
        SDL_FreeSurface(image);
    }
    std::vector<std::optional<std::string>> texts;
    texts.reserve(art.size());
    // All files are read here, before the workers start, so they only rasterise.
    for (const Sprite* sprite : art) texts.push_back(artText(sprite->name));
    std::vector<Raster> made(art.size());
    // hardware_concurrency() may return 0, which the clamp raises to 1. With no art to draw there
    // are no workers at all.
    const size_t workers =
        std::min<size_t>(art.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::future<void>> running;
    for (size_t w = 0; w < workers; ++w) {
        running.push_back(std::async(std::launch::async, [&, w] {
            // Each worker takes every workers-th piece, so no two write the same entry of made:
            // with 10 pieces and 4 workers, worker 1 does 1, 5 and 9.
            for (size_t i = w; i < art.size(); i += workers) {
                if (texts[i])
                    made[i].image = rasterise(*texts[i], art[i]->width, art[i]->height, &made[i].error);
            }
        }));
    }
    // The workers hold references to this function's locals, so all must finish before those are
    // used or go away. Only this thread then draws on the page.
    for (auto& r : running) r.get();
    for (size_t i = 0; i < art.size(); ++i) {
        Sprite& sprite = *art[i];
        SDL_Surface* image = made[i].image;
        if (!image) {
            // The file that made this art is gone or broken now: the placeholder says so.
            if (warned_.insert(sprite.name).second) {
                Log::warningF("sprite {0} could not be made again: {1}", sprite.name,
                              texts[i] ? made[i].error : std::string("not found"));
            }
            sprite.placeholder = true;
            image = makePlaceholder(sprite.width, sprite.height);
        }
        copyInto(image, pixels, sprite.rect);
        SDL_FreeSurface(image);
    }
    // A variant's normal art may lie on another released page, which is then repainted in turn.
    // Should that page need normal art from here, it is already drawn.
    for (const Sprite& sprite : sprites_) {
        if (sprite.page != &page || sprite.variant == SpriteVariant::Normal) continue;
        const Sprite* normal = find(sprite.name, sprite.width, sprite.height);
        SDL_Surface* image = normal ? variantImage(*normal, sprite.variant) : nullptr;
        // Without an image copyInto() does nothing and the place stays clear.
        copyInto(image, pixels, sprite.rect);
        SDL_FreeSurface(image);
    }
    ++page.version_;
}

}  // namespace vh
