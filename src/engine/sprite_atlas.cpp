#include "engine/sprite_atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

namespace {

constexpr int kPadding = 1;  // keeps neighbours from bleeding into each other when scaled

int nextPageId() {
    static int id = 0;
    return ++id;
}

std::string keyOf(std::string_view name, int w, int h) {
    return std::string(name) + "@" + std::to_string(w) + "x" + std::to_string(h);
}

// The same key in a buffer kept for lookups: every frame looks sprites up by name and size.
const std::string& lookupKey(std::string_view name, int w, int h) {
    thread_local std::string key;
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "@%dx%d", w, h);
    key.assign(name);
    key.append(digits, n > 0 ? static_cast<size_t>(n) : 0);
    return key;
}

// The SVG text at that size as an RGBA surface; runs on any thread (nothing here is shared).
SDL_Surface* rasterise(const std::string& text, int width, int height, std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    SDL_Surface* image = nullptr;
    if (raw) {
        image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
    }
    if (!image) *error = SDL_GetError();
    return image;
}

SDL_Surface* makeSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// Magenta and black squares, eight to a side, with a magenta rim: hard to miss on any art.
SDL_Surface* makePlaceholder(int w, int h) {
    SDL_Surface* s = makeSurface(w, h);
    if (!s) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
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

std::array<uint8_t, 4> AtlasPage::rgbaAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const auto* p = static_cast<const Uint8*>(surface_->pixels) +
                    static_cast<ptrdiff_t>(y) * surface_->pitch + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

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
    if (!surface_ || !image) return;
    SDL_Rect dst{at.x, at.y, at.w, at.h};
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(image, nullptr, surface_, &dst);
    ++version_;
}

SpriteAtlas::SpriteAtlas(int pageSize) : pageSize_(pageSize) {}

SpriteAtlas::~SpriteAtlas() {
    for (auto& [key, raster] : pending_) SDL_FreeSurface(raster.get().image);
}

const Sprite* SpriteAtlas::find(std::string_view name, int width, int height) const {
    auto it = byKey_.find(lookupKey(name, width, height));
    return it == byKey_.end() ? nullptr : &sprites_[it->second];
}

const Sprite& SpriteAtlas::load(std::string_view name, int width, int height) {
    if (width < 1 || height < 1) {
        Log::errorF("sprite {0} asked at a bad size {1}x{2}", name, width, height);
        width = height = 16;
    }
    if (const Sprite* known = find(name, width, height)) return *known;

    Sprite sprite{std::string(name), width, height, nullptr, {}, false};
    SDL_Surface* image = nullptr;
    const std::string file = std::string(name) + ".svg";
    const Resources& res = platform().resources();
    if (auto ahead = pending_.find(lookupKey(name, width, height)); ahead != pending_.end()) {
        Raster raster = ahead->second.get();
        pending_.erase(ahead);
        image = raster.image;
        if (!image && warned_.insert(std::string(name)).second) {
            Log::warningF("sprite {0} could not be read: {1}", name, raster.error);
        }
    } else if (Resources::isValidName(file) && res.exists(file)) {
        if (auto text = res.readText(file)) {
            std::string error;
            image = rasterise(*text, width, height, &error);
            if (!image && warned_.insert(std::string(name)).second) {
                Log::warningF("sprite {0} could not be read: {1}", name, error);
            }
        }
    } else if (warned_.insert(std::string(name)).second) {
        Log::warningF("sprite not found: {0}", name);
    }
    if (!image) {
        sprite.placeholder = true;
        image = makePlaceholder(width, height);
    }
    const Sprite& stored = store(std::move(sprite), image);
    SDL_FreeSurface(image);
    return stored;
}

void SpriteAtlas::prefetch(std::string_view name, int width, int height) {
    if (width < 1 || height < 1 || find(name, width, height) != nullptr) return;
    const std::string& key = lookupKey(name, width, height);
    if (pending_.contains(key)) return;
    const std::string file = std::string(name) + ".svg";
    const Resources& res = platform().resources();
    if (!Resources::isValidName(file) || !res.exists(file)) return;
    std::optional<std::string> text = res.readText(file);
    if (!text) return;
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

}  // namespace

const Sprite& SpriteAtlas::load(std::string_view name, int width, int height, SpriteVariant variant) {
    return variantOf(load(name, width, height), variant);
}

const Sprite& SpriteAtlas::variantOf(const Sprite& normal, SpriteVariant variant) {
    if (variant == SpriteVariant::Normal || normal.variant != SpriteVariant::Normal || !normal.page) {
        return normal;
    }
    const std::string key = keyOf(normal.name, normal.width, normal.height) + variantSuffix(variant);
    if (auto it = byKey_.find(key); it != byKey_.end()) return sprites_[it->second];

    SDL_Surface* image = makeSurface(normal.rect.w, normal.rect.h);
    SDL_Surface* page = normal.page->surface();
    if (!image || !page) {
        SDL_FreeSurface(image);
        return normal;
    }
    for (int y = 0; y < normal.rect.h; ++y) {
        const auto* from = static_cast<const Uint8*>(page->pixels) +
                           static_cast<ptrdiff_t>(normal.rect.y + y) * page->pitch +
                           static_cast<ptrdiff_t>(normal.rect.x) * 4;
        auto* to = static_cast<Uint8*>(image->pixels) + static_cast<ptrdiff_t>(y) * image->pitch;
        for (int x = 0; x < normal.rect.w; ++x, from += 4, to += 4) {
            // Rec. 601 luma in integers, so the variant is the same on every machine.
            const int luma = (77 * from[0] + 150 * from[1] + 29 * from[2] + 128) >> 8;
            if (variant == SpriteVariant::Greyscale) {
                to[0] = to[1] = to[2] = static_cast<Uint8>(luma);
            } else {
                for (int k = 0; k < 3; ++k) to[k] = static_cast<Uint8>(from[k] * 115 / 255);
            }
            to[3] = from[3];
        }
    }
    Sprite sprite = normal;
    sprite.variant = variant;
    AtlasPage* target = pages_.empty() ? nullptr : pages_.back().get();
    if (!target || !target->reserve(sprite.width, sprite.height, sprite.rect)) {
        pages_.push_back(std::make_unique<AtlasPage>(std::max(pageSize_, sprite.width + kPadding),
                                                     std::max(pageSize_, sprite.height + kPadding)));
        target = pages_.back().get();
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
    if (!page || !page->reserve(sprite.width, sprite.height, sprite.rect)) {
        // Art larger than a page gets a page of its own size.
        pages_.push_back(std::make_unique<AtlasPage>(std::max(pageSize_, sprite.width + kPadding),
                                                     std::max(pageSize_, sprite.height + kPadding)));
        page = pages_.back().get();
        page->reserve(sprite.width, sprite.height, sprite.rect);
    }
    page->blit(image, sprite.rect);
    sprite.page = page;
    const std::string key = keyOf(sprite.name, sprite.width, sprite.height);
    sprites_.push_back(std::move(sprite));
    byKey_.emplace(key, sprites_.size() - 1);
    return sprites_.back();
}

}  // namespace vh
