#pragma once
// Sprites by name. "Sprites/crate" is the project's SVG file assets/Sprites/crate.svg; it is
// rasterised once, at the size asked, into an atlas page, and every later request for the same
// name and size gets the same sprite. A missing or unreadable file gives a visible placeholder
// (magenta and black squares) and one warning per name.
//
// Art can be asked for ahead: prefetch() rasterises on a worker thread while the caller goes on
// (building a level, replaying offline time), and the load that follows only packs the result.
// Pages are filled in the order of the loads either way, so the atlas comes out the same.
//
// Under memory pressure the atlas gives back the pixels of pages nothing draws (releaseExcept).
// Their sprites stay as they are, page and place included, and a page given back is rasterised
// again, the same pixels in the same places, when next something needs its pixels: a draw, a
// variant, a read.
#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Surface;

namespace vh {

class SpriteAtlas;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One atlas image. The version changes whenever pixels are added (or made again after they were
// given back), so a renderer knows when its texture copy is stale.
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
    // Expires with the page, or when its atlas gives its pixels back, so a renderer can drop its
    // texture copy of a page that is gone or not drawn.
    std::weak_ptr<const int> lifeToken() const { return life_; }
    // RGBA bytes in memory order (SDL_PIXELFORMAT_RGBA32), rows of width * 4 bytes. Pixels that
    // were given back are made again first.
    SDL_Surface* surface() const;
    // Whether the page holds its pixels now, and how many bytes they take.
    bool resident() const { return !released_; }
    size_t pixelBytes() const;
    // R, G, B, A of one pixel; zeros outside the page.
    std::array<uint8_t, 4> rgbaAt(int x, int y) const;

    // Places an image of w x h; false when it does not fit.
    bool reserve(int w, int h, PixelRect& out);
    void blit(SDL_Surface* image, const PixelRect& at);

  private:
    friend class SpriteAtlas;

    int id_;
    int width_, height_;
    // The pixels are a cache of the art: an atlas may give them back and has them made again on
    // the first use after, from a const page as from any other.
    mutable SDL_Surface* surface_;
    mutable uint32_t version_ = 0;
    mutable bool released_ = false;
    SpriteAtlas* owner_ = nullptr;  // makes the pixels again; none for a page of its own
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
    // The bytes of pixels the pages hold now.
    size_t pixelBytes() const;

    struct Release {
        size_t pages = 0;
        size_t bytes = 0;
    };
    // Gives back the pixels of every page but those in drawn and the page being filled, and has
    // renderers drop their texture copies of them (at their next frame). Every sprite stays valid.
    Release releaseExcept(const std::unordered_set<const AtlasPage*>& drawn);

  private:
    friend class AtlasPage;
    // What a worker made of one file: the image in RGBA, or the rasteriser's complaint.
    struct Raster {
        SDL_Surface* image = nullptr;
        std::string error;
    };
    const Sprite& store(Sprite sprite, SDL_Surface* image);
    // A new page for art of that size, at the end.
    AtlasPage& addPage(int width, int height);
    // A sprite's normal art from its file; the placeholder (warned once a name) where that fails.
    SDL_Surface* imageOf(Sprite& sprite);
    // Makes the pixels of a page that were given back: every sprite on it again, in its place.
    void repaint(const AtlasPage& page);

    int pageSize_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::deque<Sprite> sprites_;
    std::unordered_map<std::string, size_t> byKey_;
    std::set<std::string, std::less<>> warned_;
    std::unordered_map<std::string, std::future<Raster>> pending_;
};

}  // namespace vh
