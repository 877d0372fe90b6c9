/*
 * Measures styled text with SDL_ttf, breaks it into lines and paints it into an atlas page for the
 * render queue. Runs are cut into atoms, atoms are gathered into lines, and lines become
 * positioned pieces and link boxes, which rasteriseText composites onto a canvas. A Label repeats
 * these steps only when its dirty flags ask for it, at the next draw or query. Atoms and pieces
 * point at the runs of the RichText they came from, so that text must outlive them.
 */
#include "engine/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"

namespace vh {

// --- fonts

Font::Font(TTF_Font* font, int pixels) : font_(font), pixels_(pixels) {
    lineHeight_ = TTF_FontLineSkip(font_);
    ascent_ = TTF_FontAscent(font_);
    // The widest digit sets the cell that fixed-digit text gives each digit, so a counting number
    // keeps its width while its digits change.
    for (char32_t d = U'0'; d <= U'9'; ++d) digitAdvance_ = std::max(digitAdvance_, advanceOf(d));
}

Font::~Font() {
    TTF_CloseFont(font_);
}

int Font::advanceOf(char32_t c) const {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // A failed lookup counts as zero width, so layout goes on without the glyph.
    if (TTF_GlyphMetrics32(font_, static_cast<Uint32>(c), &minX, &maxX, &minY, &maxY, &advance) != 0)
        return 0;
    return advance;
}

int Font::width(std::string_view utf8) const {
    if (utf8.empty()) return 0;
    // SDL_ttf needs a terminated string, which a view does not promise.
    const std::string text(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

FontLibrary::FontLibrary(std::string file) : file_(std::move(file)) {}

FontLibrary::~FontLibrary() {
    // Fonts close in their destructors, which must run before TTF_Quit; left to the member's own
    // destruction, they would close after it.
    fonts_.clear();
    if (ready_) TTF_Quit();
}

const Font* FontLibrary::get(int pixels) {
    if (pixels < 1) pixels = 1;
    // One font is kept per pixel size. Each sits behind its own pointer, so growing the list does
    // not move fonts already handed out.
    for (const auto& f : fonts_) {
        if (f->pixels() == pixels) return f.get();
    }
    // Tested after the search: sizes opened before a failure are still served, while a new size is
    // neither tried again nor logged again.
    if (failed_) return nullptr;
    if (!ready_) {
        if (TTF_Init() != 0) {
            failed_ = true;
            Log::errorF("text unavailable: {0}", TTF_GetError());
            return nullptr;
        }
        ready_ = true;
    }
    TTF_Font* font = TTF_OpenFont(file_.c_str(), pixels);
    if (!font) {
        failed_ = true;
        Log::errorF("font {0} could not be opened: {1}", file_, TTF_GetError());
        return nullptr;
    }
    fonts_.push_back(std::make_unique<Font>(font, pixels));
    return fonts_.back().get();
}

// --- layout

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The unit of line breaking. For a Sprite, text is the sprite's name and width the icon size; a
// Break takes no width.
struct Atom {
    enum class Kind { Word, Space, Break, Sprite };
    Kind kind;
    const RichRun* run;
    std::string text;
    int width = 0;
};

// Measures a word the way layoutText later splits it, digits in equal cells and the stretches
// between them as whole strings. With a cell of 8, "x12" is the width of "x" plus 16. The two
// splits must agree, or line widths would not match the placed pieces.
int wordWidth(const Font& font, std::string_view word, bool fixedDigits) {
    if (!fixedDigits) return font.width(word);
    int w = 0;
    size_t i = 0;
    while (i < word.size()) {
        size_t j = i;
        const bool digits = isDigit(word[i]);
        while (j < word.size() && isDigit(word[j]) == digits) ++j;
        w += digits ? static_cast<int>(j - i) * font.digitAdvance() : font.width(word.substr(i, j - i));
        i = j;
    }
    return w;
}

// A run's end also ends an atom, so a word with two styles becomes two adjacent Word atoms;
// layoutText keeps such neighbours on one line.
void atomsOf(const RichText& text, const Font& font, bool fixedDigits, int iconSize,
             std::vector<Atom>& atoms) {
    atoms.clear();
    for (const RichRun& run : text.runs) {
        if (run.kind == RichRun::Kind::Sprite) {
            atoms.push_back({Atom::Kind::Sprite, &run, run.text, iconSize});
            continue;
        }
        const std::string& s = run.text;
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\n') {
                atoms.push_back({Atom::Kind::Break, &run, "", 0});
                ++i;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                size_t j = i;
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r')) ++j;
                // Tabs and carriage returns become one plain space each: a tab followed by a space
                // measures as two spaces.
                const std::string spaces(j - i, ' ');
                atoms.push_back({Atom::Kind::Space, &run, spaces, font.width(spaces)});
                i = j;
            } else {
                size_t j = i;
                while (j < s.size() && s[j] != '\n' && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
                std::string word = s.substr(i, j - i);
                const int w = wordWidth(font, word, fixedDigits);
                atoms.push_back({Atom::Kind::Word, &run, std::move(word), w});
                i = j;
            }
        }
    }
}

// x is the left edge within the line, before alignment. The pointer leads into the scratch atoms,
// which must stay unchanged until the pieces are made.
struct Placed {
    const Atom* atom;
    int x;
};

// The lists of one layout, kept from call to call: a label whose text changes every frame (a
// counting number) is laid out again without a heap allocation.
struct LayoutScratch {
    std::vector<Atom> atoms;
    std::vector<std::vector<Placed>> lines;  // the first lineCount are in use
    size_t lineCount = 0;
    std::vector<int> lineWidths;
    std::vector<const Atom*> pendingSpaces;

    std::vector<Placed>& line() { return lines[lineCount - 1]; }
    // Takes a kept line if there is one; clearing it preserves its storage. lineWidths grows in
    // step, so it has one entry per line in use.
    void addLine() {
        if (lineCount == lines.size()) lines.emplace_back();
        lines[lineCount++].clear();
        lineWidths.push_back(0);
    }
};

}  // namespace

TextLayout layoutText(const RichText& text, const Font& font, const TextLayoutOptions& options) {
    TextLayout out;
    layoutText(text, font, options, out);
    return out;
}

// Works in two passes, because alignment needs finished line widths: the first breaks atoms into
// lines starting at x = 0, the second shifts the lines and emits pieces and link boxes. What out
// held before is replaced.
void layoutText(const RichText& text, const Font& font, const TextLayoutOptions& options, TextLayout& out) {
    thread_local LayoutScratch scratch;
    const int iconSize = std::max(1, font.ascent());
    std::vector<Atom>& atoms = scratch.atoms;
    atomsOf(text, font, options.fixedDigits, iconSize, atoms);
    const bool wrapping = options.wrap && options.boxWidth > 0;

    std::vector<int>& lineWidths = scratch.lineWidths;
    std::vector<const Atom*>& pendingSpaces = scratch.pendingSpaces;
    scratch.lineCount = 0;
    lineWidths.clear();
    pendingSpaces.clear();
    scratch.addLine();
    bool lineHasContent = false;
    bool lineFromWrap = false;
    int x = 0;
    auto newLine = [&](bool fromWrap) {
        scratch.addLine();
        // Blanks waiting at a break are dropped, so the old line gets no trailing width and a
        // wrapped line starts flush. Blanks after a newline character are gathered later and stay
        // as indentation.
        pendingSpaces.clear();
        lineHasContent = false;
        lineFromWrap = fromWrap;
        x = 0;
    };
    for (size_t i = 0; i < atoms.size();) {
        const Atom& a = atoms[i];
        if (a.kind == Atom::Kind::Break) {
            newLine(false);
            ++i;
            continue;
        }
        if (a.kind == Atom::Kind::Space) {
            // Held back until a word follows, since only then is it known whether these blanks
            // belong on the line.
            pendingSpaces.push_back(&a);
            ++i;
            continue;
        }
        // A word is every non-space atom up to the next space or break, whatever its styles.
        size_t end = i;
        int width = 0;
        while (end < atoms.size() &&
               (atoms[end].kind == Atom::Kind::Word || atoms[end].kind == Atom::Kind::Sprite)) {
            width += atoms[end].width;
            ++end;
        }
        int spaceWidth = 0;
        for (const Atom* s : pendingSpaces) spaceWidth += s->width;
        // With a box of 100, x = 60 and a space of 5, a word of 35 ends at exactly 100 and stays,
        // while one of 40 wraps. The first word on a line is placed whatever its width, so one
        // wider than the box overflows instead of leaving an empty line.
        if (wrapping && lineHasContent && x + spaceWidth + width > options.boxWidth) {
            newLine(true);
            spaceWidth = 0;
        }
        if (!(lineFromWrap && !lineHasContent)) {
            for (const Atom* s : pendingSpaces) {
                scratch.line().push_back({s, x});
                x += s->width;
            }
        }
        pendingSpaces.clear();
        for (size_t k = i; k < end; ++k) {
            scratch.line().push_back({&atoms[k], x});
            x += atoms[k].width;
        }
        lineWidths.back() = x;
        lineHasContent = true;
        i = end;
    }

    out.pieces.clear();
    out.links.clear();
    out.width = out.height = out.textWidth = out.textHeight = out.lines = 0;
    out.overflowing = false;
    // Empty text keeps zero sizes even with a box set, and a label then has no page. Text made of
    // blanks alone still counts as one line, of width 0.
    if (atoms.empty()) return;
    out.lines = static_cast<int>(scratch.lineCount);
    out.textWidth = *std::max_element(lineWidths.begin(), lineWidths.end());
    out.textHeight = out.lines * font.lineHeight();
    out.width = options.boxWidth > 0 ? options.boxWidth : out.textWidth;
    out.height = options.boxHeight > 0 ? options.boxHeight : out.textHeight;
    out.overflowing = (options.boxWidth > 0 && out.textWidth > options.boxWidth) ||
                      (options.boxHeight > 0 && out.textHeight > options.boxHeight);

    // Negative when the text is taller than the box: 60 in a box of 40 gives -20, so Middle starts
    // at -10 and Bottom at -20. Parts outside the canvas are clipped when painted.
    const int freeY = out.height - out.textHeight;
    const int offsetY = options.verticalAlign == VerticalAlign::Top      ? 0
                        : options.verticalAlign == VerticalAlign::Middle ? freeY / 2
                                                                         : freeY;
    for (size_t l = 0; l < scratch.lineCount; ++l) {
        // Each line is aligned by its own width: 61 in a box of 100 leaves 39, so Center starts at
        // 19.
        const int freeX = out.width - lineWidths[l];
        const int offsetX = options.align == TextAlign::Left     ? 0
                            : options.align == TextAlign::Center ? freeX / 2
                                                                 : freeX;
        const int top = offsetY + static_cast<int>(l) * font.lineHeight();
        for (const Placed& p : scratch.lines[l]) {
            const Atom& a = *p.atom;
            const int left = offsetX + p.x;
            if (a.kind == Atom::Kind::Sprite) {
                // Centres the icon in the line's height: a line of 24 and an icon of 18 put it 3
                // pixels down.
                const int y = top + (font.lineHeight() - iconSize) / 2;
                out.pieces.push_back({a.run, a.text, {left, y, a.width, iconSize}, left});
            } else if (!options.fixedDigits || a.kind == Atom::Kind::Space) {
                out.pieces.push_back({a.run, a.text, {left, top, a.width, font.lineHeight()}, left});
            } else {
                int cx = left;
                size_t i = 0;
                while (i < a.text.size()) {
                    size_t j = i;
                    const bool digits = isDigit(a.text[i]);
                    while (j < a.text.size() && isDigit(a.text[j]) == digits) ++j;
                    if (digits) {
                        for (size_t k = i; k < j; ++k) {
                            // Each digit becomes a piece of its own, centred in its cell: a glyph
                            // of 6 in a cell of 10 is drawn 2 pixels in. The box keeps the full
                            // cell, so neighbours do not shift.
                            const int room = font.digitAdvance();
                            const int glyph = font.advanceOf(static_cast<char32_t>(a.text[k]));
                            out.pieces.push_back({a.run,
                                                  a.text.substr(k, 1),
                                                  {cx, top, room, font.lineHeight()},
                                                  cx + (room - glyph) / 2});
                            cx += room;
                        }
                    } else {
                        const std::string part = a.text.substr(i, j - i);
                        const int w = font.width(part);
                        out.pieces.push_back({a.run, part, {cx, top, w, font.lineHeight()}, cx});
                        cx += w;
                    }
                    i = j;
                }
            }
            // A negative link marks a run outside any link; other values index the parsed text's
            // link list.
            if (a.run->link >= 0) {
                const PixelRect box{left, top, a.width, font.lineHeight()};
                auto& links = out.links;
                // Words and the spaces between them make one box per line.
                if (!links.empty() && links.back().link == a.run->link && links.back().box.y == top &&
                    links.back().box.x + links.back().box.w == left) {
                    // For example, a box from 10 to 30 followed by an atom of width 8 at 30 now
                    // ends at 38.
                    links.back().box.w += a.width;
                } else {
                    links.push_back({a.run->link, box});
                }
            }
        }
    }
}

// --- label

namespace {

// Straight-alpha "over" of an RGBA32 image onto another, in integers so every run gives the same
// bytes. The destination starts transparent, where a plain blend would darken the glyph edges.
void compositeOver(const SDL_Surface* src, const PixelRect& from, SDL_Surface* dst, int dx, int dy,
                   const Color* solid = nullptr) {
    // Only the destination is clipped, so from must lie inside src, and both images need four
    // bytes per pixel in RGBA order. With solid given, src is not read at all, which lets the
    // underline pass the canvas as both.
    for (int y = 0; y < from.h; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        for (int x = 0; x < from.w; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            uint8_t s[4];
            if (solid) {
                s[0] = solid->r, s[1] = solid->g, s[2] = solid->b, s[3] = solid->a;
            } else {
                const auto* p = static_cast<const uint8_t*>(src->pixels) +
                                static_cast<ptrdiff_t>(from.y + y) * src->pitch +
                                static_cast<ptrdiff_t>(from.x + x) * 4;
                std::copy(p, p + 4, s);
            }
            if (s[3] == 0) continue;
            auto* d = static_cast<uint8_t*>(dst->pixels) + static_cast<ptrdiff_t>(ty) * dst->pitch +
                      static_cast<ptrdiff_t>(tx) * 4;
            const int sa = s[3], da = d[3];
            // Each colour is weighted by its layer's share of this sum, and half the divisor is
            // added to round. Over a transparent pixel the source colour comes out unchanged.
            // Alpha 128 over an opaque pixel gives 65025, so 200 over 100 becomes 150 and alpha
            // stays 255.
            const int outA255 = sa * 255 + da * (255 - sa);  // alpha times 255
            if (outA255 == 0) continue;
            for (int k = 0; k < 3; ++k) {
                d[k] =
                    static_cast<uint8_t>((s[k] * sa * 255 + d[k] * da * (255 - sa) + outA255 / 2) / outA255);
            }
            d[3] = static_cast<uint8_t>((outA255 + 127) / 255);
        }
    }
}

}  // namespace

Label::Label(TextServices& services, std::string text) : services_(services), text_(std::move(text)) {}

Label::~Label() = default;

void Label::setText(std::string_view text) {
    // An unchanged value returns early, here and in the setters below, so setting the same text
    // every frame costs no new layout.
    if (text == text_) return;
    text_ = std::string(text);
    changed();
}

void Label::setRichText(bool rich) {
    if (rich == rich_) return;
    rich_ = rich;
    changed();
}

void Label::setFontSize(int pixels) {
    if (pixels == fontSize_) return;
    fontSize_ = pixels;
    changed();
}

void Label::setBox(int width, int height) {
    if (width == options_.boxWidth && height == options_.boxHeight) return;
    // Zero means no limit on that side: the layout then takes the text's own size, and without a
    // width nothing wraps.
    options_.boxWidth = std::max(0, width);
    options_.boxHeight = std::max(0, height);
    changed();
}

void Label::setWrap(bool wrap) {
    if (wrap == options_.wrap) return;
    options_.wrap = wrap;
    changed();
}

void Label::setAlignment(TextAlign align, VerticalAlign vertical) {
    if (align == options_.align && vertical == options_.verticalAlign) return;
    options_.align = align;
    options_.verticalAlign = vertical;
    changed();
}

void Label::setFixedDigits(bool fixed) {
    if (fixed == options_.fixedDigits) return;
    options_.fixedDigits = fixed;
    changed();
}

void Label::setColor(Color color) {
    // The image is painted without the label's alpha, which draw applies, so a fade needs no
    // repainting.
    const bool rgbChanged = color.r != color_.r || color.g != color_.g || color.b != color_.b;
    color_ = color;
    if (rgbChanged) imageDirty_ = true;
}

void Label::setAlpha(float alpha) {
    color_.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

const TextLayout& Label::layout() {
    if (!layoutDirty_) return layout_;
    // Cleared even if the font turns out to be missing; the empty layout then stands until
    // something marks it dirty again. parsed_ is kept as a member because the layout's pieces
    // point into its runs.
    layoutDirty_ = false;
    parsed_ = rich_ ? parseRichText(text_) : plainText(text_);
    const Font* font = services_.fonts.get(fontSize_);
    layout_ = font ? layoutText(parsed_, *font, options_) : TextLayout{};
    return layout_;
}

// An empty layout drops the page, while a canvas that cannot be created leaves the earlier page as
// it was.
void rasteriseText(const TextLayout& l, const Font& font, Color color, TextServices& services,
                   std::unique_ptr<AtlasPage>& page) {
    if (l.width <= 0 || l.height <= 0) {
        page.reset();
        return;
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    SDL_FillRect(canvas, nullptr, 0);
    // Runs without a colour of their own take the label's, at full opacity.
    const Color base{color.r, color.g, color.b, 255};
    for (const TextPiece& p : l.pieces) {
        const Color c = p.run->color.value_or(base);
        if (p.run->kind == RichRun::Kind::Sprite) {
            // The box size is the size the sprite is rasterised at, so icons are not scaled here.
            // Asking for the surface also restores pixels the atlas had given back.
            const Sprite& s = services.sprites.load(services.spritePrefix + p.text, p.box.w, p.box.h);
            if (s.page && s.page->surface())
                compositeOver(s.page->surface(), s.rect, canvas, p.box.x, p.box.y);
        } else if (p.text.find_first_not_of(' ') != std::string::npos) {
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font.handle(), p.text.c_str(), {c.r, c.g, c.b, c.a});
            // Blended glyphs arrive in another channel order than compositeOver reads.
            SDL_Surface* rgba =
                glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            if (rgba) compositeOver(rgba, {0, 0, rgba->w, rgba->h}, canvas, p.drawX, p.box.y);
            // SDL_FreeSurface accepts null, so a failed render or conversion just leaves this
            // piece's glyphs out.
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(glyphs);
        }
        // Blank pieces come here too, so an underline continues between words.
        if (p.run->underline) {
            const int thickness = std::max(1, font.pixels() / 14);
            const int y = p.box.y + font.ascent() + std::max(1, font.pixels() / 10);
            compositeOver(canvas, {0, 0, p.box.w, thickness}, canvas, p.box.x, y, &c);
        }
    }
    // A page of the right size is reused; another size needs a new page, as a page's dimensions
    // are fixed.
    if (!page || page->width() != l.width || page->height() != l.height) {
        page = std::make_unique<AtlasPage>(l.width, l.height);
    }
    page->blit(canvas, {0, 0, l.width, l.height});
    SDL_FreeSurface(canvas);
}

void Label::rasterise() {
    // Cleared up front, so a missing font or an empty layout is not tried again at each draw.
    imageDirty_ = false;
    const TextLayout& l = layout();
    const Font* font = services_.fonts.get(fontSize_);
    if (!font || l.width <= 0 || l.height <= 0) {
        page_.reset();
        return;
    }
    rasteriseText(l, *font, color_, services_, page_);
    ++renderCount_;
}

std::optional<std::string> Label::linkAt(Vec2 world) {
    // Also brings parsed_ up to date, whose links the boxes index.
    const TextLayout& l = layout();
    if (l.links.empty() || unitsPerPixel_ <= 0) return std::nullopt;
    const Vec2 local = gameObject().worldMatrix().inverse().apply(world);
    const float w = l.width * unitsPerPixel_, h = l.height * unitsPerPixel_;
    // Goes from local units, y up from the pivot, to layout pixels, y down from the top left. For
    // 100 x 40 pixels at 0.01 units each with a centred pivot, local (0, 0) becomes (50, 20) and
    // local y = 0.1 becomes py = 10.
    const float px = (local.x + pivot_.x * w) / unitsPerPixel_;
    const float py = (h - pivot_.y * h - local.y) / unitsPerPixel_;
    for (const auto& link : l.links) {
        const PixelRect& b = link.box;
        // Right and bottom edges are excluded, so a point on the border of two touching boxes
        // matches just one.
        if (px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h) {
            return parsed_.links[static_cast<size_t>(link.link)];
        }
    }
    return std::nullopt;
}

void Label::draw(RenderContext& context) {
    // Returning here leaves the dirty flags set, so a hidden label puts off its layout and
    // painting until it shows.
    if (!context.queue || color_.a == 0) return;
    if (layoutDirty_) imageDirty_ = true;
    if (imageDirty_) rasterise();
    if (!page_) return;
    const float w = page_->width() * unitsPerPixel_, h = page_->height() * unitsPerPixel_;
    const Vec2 lo{-pivot_.x * w, -pivot_.y * h};
    const SortKey key = context.queue->keyFor(*this, layerIndex(), sortingOrder());
    // The image already holds its colours, so the tint is white and only alpha varies, fading text
    // and icons together.
    context.queue->submit(*this, *page_, {0, 0, page_->width(), page_->height()}, gameObject().worldMatrix(),
                          lo, lo + Vec2{w, h}, {255, 255, 255, color_.a}, key);
}

}  // namespace vh
