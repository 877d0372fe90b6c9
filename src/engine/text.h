#pragma once
// Labels: text drawn with SDL_ttf in DejaVu Sans (Latin and Cyrillic). A label lays its text out
// in a box (alignment, wrapping at spaces, an overflow query), draws it into an image of its own
// and keeps that image until something that shapes it changes: setting the same text every frame
// costs nothing. Alpha is applied when the image is drawn, so fades do not redraw the text.
// Rich text (rich_text.h) is on by default; inline sprites come from the sprite atlas.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/rich_text.h"
#include "engine/sorting.h"

typedef struct _TTF_Font TTF_Font;

namespace vh {

class AtlasPage;
class SpriteAtlas;

class Font {
  public:
    Font(TTF_Font* font, int pixels);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TTF_Font* handle() const { return font_; }
    int pixels() const { return pixels_; }
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    // The widest digit's advance: with fixed digits every digit takes this much.
    int digitAdvance() const { return digitAdvance_; }
    int advanceOf(char32_t c) const;
    // Width of UTF-8 text as one shaped piece.
    int width(std::string_view utf8) const;

  private:
    TTF_Font* font_;
    int pixels_;
    int lineHeight_ = 0;
    int ascent_ = 0;
    int digitAdvance_ = 0;
};

// Fonts by pixel size, opened on first use. Works without video (text is measured headless).
class FontLibrary {
  public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    explicit FontLibrary(std::string file = kDefaultFont);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Null (with one error line for the file) when the font cannot be opened.
    const Font* get(int pixels);

  private:
    std::string file_;
    bool ready_ = false;
    bool failed_ = false;
    std::vector<std::unique_ptr<Font>> fonts_;
};

// What labels draw with: fonts, and the atlas and name prefix of inline sprites.
struct TextServices {
    FontLibrary& fonts;
    SpriteAtlas& sprites;
    std::string spritePrefix = "Sprites/";
};

enum class TextAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// A named look of label text.
struct TextPreset {
    Color color;
};
namespace text_presets {
inline constexpr TextPreset kWhite{{255, 255, 255, 255}};
inline constexpr TextPreset kDark{{40, 36, 48, 255}};
inline constexpr TextPreset kRed{{226, 64, 52, 255}};
inline constexpr TextPreset kGold{{255, 206, 64, 255}};
inline constexpr TextPreset kGreen{{92, 196, 84, 255}};
}  // namespace text_presets

// A laid-out piece: text of one style, or an inline sprite, in image pixels (y down).
struct TextPiece {
    const RichRun* run = nullptr;
    std::string text;  // the glyphs to draw (one digit when digits are fixed)
    PixelRect box;     // the room it takes on its line
    int drawX = 0;     // where its glyphs start (a fixed digit is centred in its room)
};

struct TextLayout {
    std::vector<TextPiece> pieces;
    struct LinkBox {
        int link;
        PixelRect box;
    };
    std::vector<LinkBox> links;
    int width = 0;  // of the image: the box where one is set, else the text
    int height = 0;
    int textWidth = 0;   // of the widest line
    int textHeight = 0;  // of all lines
    int lines = 0;
    bool overflowing = false;
};

struct TextLayoutOptions {
    int boxWidth = 0;   // 0: as wide as the text, no wrapping
    int boxHeight = 0;  // 0: as high as the text
    bool wrap = true;
    bool fixedDigits = false;
    TextAlign align = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
};

// The pieces point into text, which must outlive the layout.
TextLayout layoutText(const RichText& text, const Font& font, const TextLayoutOptions& options);
// The same into out, whose lists are reused (a label laid out again allocates nothing).
void layoutText(const RichText& text, const Font& font, const TextLayoutOptions& options, TextLayout& out);

// Draws a layout into an image of its size (reusing page when it has that size already; reset
// when the layout is empty): untagged runs in color (opaque), inline sprites from the services'
// atlas. Alpha is for the drawing of the image, not for its pixels.
void rasteriseText(const TextLayout& layout, const Font& font, Color color, TextServices& services,
                   std::unique_ptr<AtlasPage>& page);

class Label : public Drawable, public SortingSettings {
  public:
    explicit Label(TextServices& services, std::string text = "");
    ~Label() override;

    const std::string& text() const { return text_; }
    // The same text again changes nothing.
    void setText(std::string_view text);
    bool richText() const { return rich_; }
    void setRichText(bool rich);

    int fontSize() const { return fontSize_; }
    void setFontSize(int pixels);
    // In label pixels; a width of 0 makes the label as wide as its text, on one line per
    // explicit line break.
    void setBox(int width, int height);
    void setWrap(bool wrap);
    void setAlignment(TextAlign align, VerticalAlign vertical = VerticalAlign::Top);
    void setFixedDigits(bool fixed);
    Color color() const { return color_; }
    // The colour of untagged text; its alpha is the label's alpha.
    void setColor(Color color);
    void setAlpha(float alpha);
    void applyPreset(const TextPreset& preset) {
        setColor({preset.color.r, preset.color.g, preset.color.b, color_.a});
    }
    // World units per label pixel, and the pivot as a fraction of the image (0,0 bottom-left).
    // 1 / camera.pixelsPerUnit() shows the text pixel for pixel, which keeps it sharp.
    void setUnitsPerPixel(float units) { unitsPerPixel_ = units; }
    float unitsPerPixel() const { return unitsPerPixel_; }
    void setPivot(Vec2 pivot) { pivot_ = pivot; }

    const TextLayout& layout();
    // True when the text does not fit the box (too wide without wrapping, too high when wrapped).
    bool overflowing() { return layout().overflowing; }
    // The address of the link at a world point; none where there is no link.
    std::optional<std::string> linkAt(Vec2 world);
    std::optional<std::string> linkAtScreen(Vec2 screen, const Camera& camera) {
        return linkAt(camera.screenToWorld(screen));
    }
    // How many times the text was drawn into its image.
    int renderCount() const { return renderCount_; }
    // The image as it was last drawn (for tests); null before the first draw.
    const AtlasPage* image() const { return page_.get(); }

    void draw(RenderContext& context) override;

  private:
    void changed() { layoutDirty_ = imageDirty_ = true; }
    void rasterise();

    TextServices& services_;
    std::string text_;
    bool rich_ = true;
    int fontSize_ = 28;
    TextLayoutOptions options_;
    Color color_;
    float unitsPerPixel_ = 1;
    Vec2 pivot_{0.5f, 0.5f};

    RichText parsed_;
    TextLayout layout_;
    bool layoutDirty_ = true;
    bool imageDirty_ = true;
    std::unique_ptr<AtlasPage> page_;
    int renderCount_ = 0;
};

}  // namespace vh
