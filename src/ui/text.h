#pragma once
// Text of the interface: a label laid out in the widget's rectangle. The font size is in canvas
// units and the text is drawn at the target's pixels (font size times the canvas's scale factor),
// so it is sharp at every window size; a new window size lays it out and draws it again once.
// Setting the same text costs nothing; alpha (own and the canvas groups') is applied when the
// image is drawn, so fades do not redraw it. Rich text (colour tags, inline sprites, links) is on
// by default.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text.h"
#include "ui/graphic.h"

namespace vh {

class UiText : public Graphic {
  public:
    explicit UiText(TextServices& services, std::string text = "");
    ~UiText() override;

    const std::string& text() const { return text_; }
    // The same text again changes nothing.
    void setText(std::string_view text);
    bool richText() const { return rich_; }
    void setRichText(bool rich);

    // In canvas units.
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    TextAlign alignment() const { return options_.align; }
    VerticalAlign verticalAlignment() const { return options_.verticalAlign; }
    void setAlignment(TextAlign align, VerticalAlign vertical = VerticalAlign::Top);
    // Wrapping at spaces to the rectangle's width; off, each explicit line is one line.
    void setWrap(bool wrap);
    bool wrap() const { return options_.wrap; }
    // Every digit takes the widest digit's room, so changing numbers do not jitter.
    void setFixedDigits(bool fixed);
    // The preset's colour for untagged text; the alpha stays.
    void applyPreset(const TextPreset& preset);

    // The layout at the current target density, in target pixels (y down from the rectangle's
    // top-left corner).
    const TextLayout& layout();
    // True when the text does not fit the rectangle (too wide without wrapping, too high).
    bool overflowing() { return layout().overflowing; }
    // The room the text takes, in canvas units (the widest line, all lines).
    Vec2 textSize();
    // The font's pixel size at the current density.
    int pixelSize() const;
    // The address of the link at a world point (canvas units); none where there is none.
    std::optional<std::string> linkAt(Vec2 world);

    // How many times the text was drawn into its image.
    int renderCount() const { return renderCount_; }
    // How many times the text was laid out (a change of text, size or density lays it out again
    // when it is next measured or drawn).
    int layoutCount() const { return layoutCount_; }
    // The image as last drawn (for tests); null before the first draw.
    const AtlasPage* image() const { return page_.get(); }

    void draw(RenderContext& context) override;
    // Lays the text out and draws it into its image now, at its present box and density, rather
    // than in the first frame that shows it (a later change of either draws it again).
    void prewarm();

  private:
    void changed() { layoutDirty_ = true; }
    // Draws the image again when the text, its box, density or colour changed since the last time.
    void refreshImage();
    float scale() const;

    TextServices& services_;
    std::string text_;
    bool rich_ = true;
    float fontSize_ = 40;
    TextLayoutOptions options_;

    RichText parsed_;
    TextLayout layout_;
    bool layoutDirty_ = true;
    bool parsedDirty_ = true;
    // What the layout and the image were made for.
    int layoutFontPixels_ = 0;
    int layoutBoxW_ = -1, layoutBoxH_ = -1;
    bool imageDirty_ = true;
    Color imageColor_;
    std::unique_ptr<AtlasPage> page_;
    int renderCount_ = 0;
    int layoutCount_ = 0;
};

}  // namespace vh
