#include "engine/sprite_atlas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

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
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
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

SpriteAtlas::~SpriteAtlas() = default;

const Sprite* SpriteAtlas::find(std::string_view name, int width, int height) const {
    auto it = byKey_.find(keyOf(name, width, height));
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
    if (Resources::isValidName(file) && res.exists(file)) {
        if (auto text = res.readText(file)) {
            SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
            SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (raw) {
                image = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(raw);
            }
            if (!image && warned_.insert(std::string(name)).second) {
                Log::warningF("sprite {0} could not be read: {1}", name, SDL_GetError());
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
