#pragma once
// Where frames go. Three backends share one interface: a real window, an offscreen target drawn
// by SDL's software renderer (the same pixels on every machine, so PNGs of it can be compared
// byte for byte), and a null backend that draws nothing, for logic tests. None needs a display
// except the window, and a window that cannot be opened falls back to the offscreen target.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/vec.h"

namespace vh {

class AtlasPage;
struct Sprite;

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

// A rectangle of the target in pixels (top-left corner, y down). Drawing may be cut to one.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    // The part inside both; empty when they do not meet.
    ClipRect intersect(const ClipRect& o) const;
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// One sprite on the target, in pixels. A negative size mirrors along that axis.
struct SpriteDraw {
    const Sprite* sprite = nullptr;
    Vec2 centre;
    Vec2 size;
    float degreesClockwise = 0;  // on screen, where y points down
    Color tint;
};

// One corner of a textured quad: target pixels, colour multiplied into the art, texture
// coordinates as fractions of the page.
struct QuadVertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

enum class BackendKind { Window, Offscreen, Null };

std::string_view backendName(BackendKind kind);
std::optional<BackendKind> parseBackendKind(std::string_view name);

struct BackendConfig {
    BackendKind kind = BackendKind::Offscreen;
    int width = 540;
    int height = 960;
    std::string title = "Varnholt";
};

// "--backend=window|offscreen|null" (or "--backend <name>") wins; then $VARNHOLT_BACKEND; then
// SDL_VIDEODRIVER=offscreen or dummy chooses the offscreen target; otherwise a window.
BackendKind selectBackend(int argc, const char* const* argv);

class Backend {
  public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    // Target size in pixels (the window's logical size).
    virtual int width() const = 0;
    virtual int height() const = 0;
    // A new target size in pixels (sizes below 1 are taken as 1). The offscreen target starts a
    // new image of that size (its pixels are gone until the next frame); a window is asked to
    // take the size, and a window the user resizes follows by itself.
    virtual void resize(int width, int height) = 0;

    virtual void beginFrame(Color clear) = 0;
    virtual void drawSprite(const SpriteDraw& draw) = 0;
    // quadCount quads of four corners each (top-left, top-right, bottom-right, bottom-left), all
    // from one page, in one geometry submission.
    virtual void drawQuads(const AtlasPage& page, const QuadVertex* corners, size_t quadCount) = 0;
    // Shows the frame. A frame whose draws repeat the last frame's exactly (the same quads from
    // the same page versions, clips and clear colour) is neither drawn nor shown: the target
    // keeps the last one's pixels, and a window goes on showing it.
    virtual void endFrame() = 0;
    // Cuts what is drawn from now on to the rectangle; none draws on the whole target. Every
    // frame starts without one.
    void setClip(const std::optional<ClipRect>& clip);
    const std::optional<ClipRect>& clip() const { return clip_; }
    // How many times the clip rectangle changed, over the backend's life.
    uint64_t clipChanges() const { return clipChanges_; }
    // The current target as PNG bytes; none (with an error line) where there are no pixels.
    virtual std::optional<std::vector<uint8_t>> screenshotPng() = 0;
    // One pixel of the current target; none outside it or without pixels.
    virtual std::optional<Color> pixelAt(int x, int y) = 0;

    // Page textures held on the device (none without one).
    virtual size_t textureCount() const { return 0; }
    uint64_t spritesDrawn() const { return spritesDrawn_; }
    // Frames drawn and shown, over the backend's life; the null backend shows none.
    uint64_t framesShown() const { return framesShown_; }
    // Submissions whose texture differs from the one before, over the backend's life.
    uint64_t textureSwitches() const { return textureSwitches_; }
    // Quads put on the target's pixels, over the backend's life: those of a frame that repeats
    // the last, and of batches whose pixels were kept from an earlier frame, are not.
    uint64_t quadsRasterised() const { return quadsRasterised_; }

  protected:
    // Tells the device; the base records it only.
    virtual void applyClip() {}
    void resetClip() {
        if (clip_) setClip(std::nullopt);
    }
    void noteTexture(int pageId) {
        if (pageId != lastPage_) ++textureSwitches_;
        lastPage_ = pageId;
    }
    uint64_t spritesDrawn_ = 0;
    uint64_t framesShown_ = 0;
    uint64_t textureSwitches_ = 0;
    uint64_t quadsRasterised_ = 0;
    int lastPage_ = 0;

  private:
    std::optional<ClipRect> clip_;
    uint64_t clipChanges_ = 0;
};

// Writes the current target as a PNG file (through a temporary file, like every file we write).
bool saveScreenshot(Backend& backend, const std::filesystem::path& file);

// Makes the backend; a window that cannot open logs a warning and gives the offscreen target.
std::unique_ptr<Backend> makeBackend(const BackendConfig& config);

}  // namespace vh
