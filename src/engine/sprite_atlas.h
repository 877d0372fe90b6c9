#pragma once
// Sprites by name. "Sprites/crate" is the project's SVG file assets/Sprites/crate.svg; it is
// rasterised once, at the size asked, into an atlas page, and every later request for the same
// name and size gets the same sprite. A missing or unreadable file gives a visible placeholder
// (magenta and black squares) and one warning per name.
//
// Art can be asked for ahead: prefetch() rasterises on a worker thread while the caller goes on
// (building a level, replaying offline time), and the load that follows only packs the result.
// Pages are filled in the order of the loads either way, so the atlas comes out the same.
#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace vh {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One atlas image. The version changes whenever pixels are added, so a renderer knows when its
// texture copy is stale.
class AtlasPage {
  public:
    AtlasPage(int width, int height);
    ~AtlasPage();
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    int id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t version() const { return version_; }
    // Expires with the page, so a renderer can drop its texture copy of a page that is gone.
    std::weak_ptr<const int> lifeToken() const { return life_; }
    // RGBA bytes in memory order (SDL_PIXELFORMAT_RGBA32), rows of width * 4 bytes.
    SDL_Surface* surface() const { return surface_; }
    // R, G, B, A of one pixel; zeros outside the page.
    std::array<uint8_t, 4> rgbaAt(int x, int y) const;

    // Places an image of w x h; false when it does not fit.
    bool reserve(int w, int h, PixelRect& out);
    void blit(SDL_Surface* image, const PixelRect& at);

  private:
    int id_;
    int width_, height_;
    SDL_Surface* surface_;
    uint32_t version_ = 0;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

// Locked items are shown in grey or darkened; the renderer has no shaders, so these are images
// of their own, made from the normal art when they are loaded.
enum class SpriteVariant { Normal, Greyscale, Darkened };

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    const AtlasPage* page = nullptr;
    PixelRect rect;
    bool placeholder = false;
    SpriteVariant variant = SpriteVariant::Normal;
};

class SpriteAtlas {
  public:
    explicit SpriteAtlas(int pageSize = 1024);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // The sprite of that name at width x height pixels; the reference stays valid as long as the
    // atlas. Sizes below 1 are an error and give a 16 x 16 placeholder.
    const Sprite& load(std::string_view name, int width, int height);
    // The same art in the given variant, made once from the normal image.
    const Sprite& load(std::string_view name, int width, int height, SpriteVariant variant);
    const Sprite& variantOf(const Sprite& normal, SpriteVariant variant);
    // Null when that name and size was not loaded.
    const Sprite* find(std::string_view name, int width, int height) const;
    // Starts rasterising that art on a worker thread for a later load of the same name and size.
    // Nothing happens for art that is loaded or on its way, a bad size or a missing file (the load
    // reports those).
    void prefetch(std::string_view name, int width, int height);
    // Prefetched art no load has taken yet.
    size_t pendingCount() const { return pending_.size(); }

    size_t spriteCount() const { return sprites_.size(); }
    size_t pageCount() const { return pages_.size(); }
    const AtlasPage& page(size_t i) const { return *pages_[i]; }

  private:
    // What a worker made of one file: the image in RGBA, or the rasteriser's complaint.
    struct Raster {
        SDL_Surface* image = nullptr;
        std::string error;
    };
    const Sprite& store(Sprite sprite, SDL_Surface* image);

    int pageSize_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::deque<Sprite> sprites_;
    std::unordered_map<std::string, size_t> byKey_;
    std::set<std::string, std::less<>> warned_;
    std::unordered_map<std::string, std::future<Raster>> pending_;
};

}  // namespace vh
