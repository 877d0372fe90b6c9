/*
 * Turns a label's text into an image and redoes that work only when something it depends on has
 * changed. Setters store a value and mark the layout stale; nothing is computed until a
 * measurement or a draw asks for it. draw calls refreshImage, which calls layout, which parses the
 * text if needed, so each stage starts from a current earlier one. Layout and image are in target
 * pixels, and scale converts between these and canvas units.
 */
#include "ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/sprite_atlas.h"
#include "ui/image.h"

namespace vh {

UiText::UiText(TextServices& services, std::string text) : services_(services), text_(std::move(text)) {}

UiText::~UiText() = default;

void UiText::setText(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    parsedDirty_ = true;
    changed();
}

void UiText::setRichText(bool rich) {
    if (rich == rich_) return;
    rich_ = rich;
    parsedDirty_ = true;
    changed();
}

void UiText::setFontSize(float size) {
    // A NaN equals nothing, so if stored it would pass the test below on every call and force a
    // new layout each time.
    if (std::isnan(size) || size < 0) size = 0;
    if (size == fontSize_) return;
    fontSize_ = size;
    changed();
}

void UiText::setAlignment(TextAlign align, VerticalAlign vertical) {
    if (align == options_.align && vertical == options_.verticalAlign) return;
    options_.align = align;
    options_.verticalAlign = vertical;
    changed();
}

void UiText::setWrap(bool wrap) {
    if (wrap == options_.wrap) return;
    options_.wrap = wrap;
    changed();
}

void UiText::setFixedDigits(bool fixed) {
    if (fixed == options_.fixedDigits) return;
    options_.fixedDigits = fixed;
    changed();
}

void UiText::applyPreset(const TextPreset& preset) {
    setColor({preset.color.r, preset.color.g, preset.color.b, color().a});
}

// textSize and draw divide by this, so a missing canvas and a factor that is zero, negative, NaN
// or infinite all count as 1.
float UiText::scale() const {
    const Canvas* c = canvas();
    const float k = c ? c->scaleFactor() : 1.0f;
    return k > 0 && std::isfinite(k) ? k : 1.0f;
}

int UiText::pixelSize() const {
    return std::max(1, static_cast<int>(std::lround(fontSize_ * scale())));
}

const TextLayout& UiText::layout() {
    // Box and density are worked out on each call, which is how a resized rectangle or canvas is
    // noticed. A 200 by 50 rectangle at scale 1.5 gives a box of 300 by 75 pixels.
    const float k = scale();
    const Vec2 size = rectTransform().size();
    const int fontPixels = pixelSize();
    // At least one pixel: a box of 0 would mean "as wide as the text" to the layout.
    const int boxW = std::max(1, static_cast<int>(std::lround(size.x * k)));
    const int boxH = std::max(1, static_cast<int>(std::lround(size.y * k)));
    if (!layoutDirty_ && fontPixels == layoutFontPixels_ && boxW == layoutBoxW_ && boxH == layoutBoxH_) {
        return layout_;
    }
    if (parsedDirty_) {
        rich_ ? parseRichText(text_, parsed_) : plainText(text_, parsed_);
        parsedDirty_ = false;
    }
    TextLayoutOptions options = options_;
    options.boxWidth = boxW;
    options.boxHeight = boxH;
    const Font* font = services_.fonts.get(fontPixels);
    if (font) {
        layoutText(parsed_, *font, options, layout_);
    } else {
        // The old layout must go: its links hold indices into the previous parsed_.links, which
        // linkAt would follow.
        layout_ = TextLayout{};
    }
    ++layoutCount_;
    layoutDirty_ = false;
    layoutFontPixels_ = fontPixels;
    layoutBoxW_ = boxW;
    layoutBoxH_ = boxH;
    imageDirty_ = true;
    return layout_;
}

Vec2 UiText::textSize() {
    const TextLayout& l = layout();
    const float k = scale();
    return {static_cast<float>(l.textWidth) / k, static_cast<float>(l.textHeight) / k};
}

std::optional<std::string> UiText::linkAt(Vec2 world) {
    const TextLayout& l = layout();
    if (l.links.empty()) return std::nullopt;
    const float k = scale();
    const UiRect r = rectTransform().rect();
    const Vec2 local = gameObject().worldMatrix().inverse().apply(world);
    // Converts to pixels from the rectangle's top-left corner, y down: with r.y -20, height 40 and
    // scale 2, a local y of 10 becomes 20.
    const float px = (local.x - r.x) * k;
    const float py = (r.y + r.height - local.y) * k;
    for (const auto& link : l.links) {
        const PixelRect& b = link.box;
        if (px >= static_cast<float>(b.x) && px < static_cast<float>(b.x + b.w) &&
            py >= static_cast<float>(b.y) && py < static_cast<float>(b.y + b.h)) {
            return parsed_.links[static_cast<size_t>(link.link)];
        }
    }
    return std::nullopt;
}

void UiText::refreshImage() {
    // Has to run before imageDirty_ is read, because a new layout sets that flag.
    const TextLayout& l = layout();
    const Color own = this->color();
    if (own.r != imageColor_.r || own.g != imageColor_.g || own.b != imageColor_.b) imageDirty_ = true;
    if (!imageDirty_) return;
    imageDirty_ = false;
    imageColor_ = own;
    const Font* font = services_.fonts.get(layoutFontPixels_);
    if (font && l.width > 0 && l.height > 0) {
        rasteriseText(l, *font, own, services_, page_);
        ++renderCount_;
    } else {
        page_.reset();
    }
}

void UiText::prewarm() {
    if (text_.empty() || !canvas()) return;
    refreshImage();
}

void UiText::draw(RenderContext& context) {
    if (!context.queue) return;
    // Tested before refreshImage, so a fully faded label costs no layout and no image.
    const Color color = drawColor();
    if (color.a == 0 || text_.empty()) return;
    refreshImage();
    if (!page_) return;
    // The image is the rectangle at target pixels, hung from its top-left corner.
    const float k = scale();
    const UiRect r = rectTransform().rect();
    // A 300 by 60 page at scale 1.5 covers 200 by 40 units; with r.y -50 and height 100 it spans y
    // 10 to 50.
    const float w = static_cast<float>(page_->width()) / k, h = static_cast<float>(page_->height()) / k;
    const Vec2 lo{r.x, r.y + r.height - h};
    const Canvas* c = canvas();
    const std::optional<ClipRect> clip = c ? ui_draw::clipOf(gameObject(), c->camera()) : std::nullopt;
    // The tint is white because the text's colour is already in the image; only the alpha is
    // applied here.
    context.queue->submit(*this, *page_, {0, 0, page_->width(), page_->height()}, gameObject().worldMatrix(),
                          lo, lo + Vec2{w, h}, {255, 255, 255, color.a}, sortKey(*context.queue), clip);
}

}  // namespace vh
