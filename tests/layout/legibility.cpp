#include "legibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "engine/render_queue.h"
#include "engine/rich_text.h"
#include "support/layout_invariants.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh::test {
namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double ratioOf(const Rgb& a, const Rgb& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb rgbOf(Color c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

Rgb mix(const Rgb& over, const Rgb& under, double alpha) {
    return {over.r * alpha + under.r * (1 - alpha), over.g * alpha + under.g * (1 - alpha),
            over.b * alpha + under.b * (1 - alpha)};
}

// What a quad's owner drew from: the page of its art, the white page of a plain rectangle or a
// label's own image. Null for what the interface does not draw (the map's sprites).
const AtlasPage* pageOf(const Drawable& owner) {
    if (!owner.gameObject().getComponentInParent<Canvas>()) return nullptr;
    if (const auto* image = dynamic_cast<const Image*>(&owner)) {
        const Sprite* s = image->drawnSprite();
        return s && s->page ? s->page : &ui_draw::whitePage();
    }
    if (const auto* text = dynamic_cast<const UiText*>(&owner)) return text->image();
    return nullptr;
}

// Where a target pixel falls on a quad: its page coordinates (fractions), none outside it.
std::optional<Vec2> uvAt(const DrawnQuad& q, Vec2 p) {
    const Vec2 c0 = q.corners[0].position, c1 = q.corners[1].position, c3 = q.corners[3].position;
    const Vec2 e1{c1.x - c0.x, c1.y - c0.y}, e2{c3.x - c0.x, c3.y - c0.y}, d{p.x - c0.x, p.y - c0.y};
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::abs(det) < 1e-6f) return std::nullopt;
    const float s = (d.x * e2.y - d.y * e2.x) / det;
    const float t = (e1.x * d.y - e1.y * d.x) / det;
    if (s < 0 || s >= 1 || t < 0 || t >= 1) return std::nullopt;
    const Vec2 u0 = q.corners[0].uv, u1 = q.corners[1].uv, u3 = q.corners[3].uv;
    return Vec2{u0.x + s * (u1.x - u0.x) + t * (u3.x - u0.x), u0.y + s * (u1.y - u0.y) + t * (u3.y - u0.y)};
}

bool insideClip(const DrawnQuad& q, Vec2 p) {
    if (!q.clip) return true;
    const ClipRect& c = *q.clip;
    return p.x >= static_cast<float>(c.x) && p.y >= static_cast<float>(c.y) &&
           p.x < static_cast<float>(c.x + c.w) && p.y < static_cast<float>(c.y + c.h);
}

std::array<uint8_t, 4> texel(const AtlasPage& page, Vec2 uv) {
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(page.width())), 0, page.width() - 1);
    const int y =
        std::clamp(static_cast<int>(uv.y * static_cast<float>(page.height())), 0, page.height() - 1);
    return page.rgbaAt(x, y);
}

struct Backdrop {
    Rgb color;
    double coverage = 0;  // how much of it the interface drew (the rest is the map)
};

// The colour the quads before `end` leave at a target pixel.
Backdrop backdropAt(const std::vector<DrawnQuad>& quads, size_t end, Vec2 p) {
    Backdrop b;
    for (size_t i = 0; i < end; ++i) {
        const DrawnQuad& q = quads[i];
        if (!insideClip(q, p)) continue;
        const std::optional<Vec2> uv = uvAt(q, p);
        if (!uv) continue;
        const AtlasPage* page = q.owner ? pageOf(*q.owner) : nullptr;
        if (!page) {
            b = {};  // the map's own art: nothing the interface controls
            continue;
        }
        const std::array<uint8_t, 4> t = texel(*page, *uv);
        const Color tint = q.corners[0].color;
        const double alpha = t[3] / 255.0 * tint.a / 255.0;
        if (alpha <= 0) continue;
        const Rgb src{t[0] / 255.0 * tint.r / 255.0, t[1] / 255.0 * tint.g / 255.0,
                      t[2] / 255.0 * tint.b / 255.0};
        b.color = mix(src, b.color, alpha);
        b.coverage = alpha + b.coverage * (1 - alpha);
    }
    return b;
}

// The colours a label writes its glyphs in: its own and those of its colour tags; none for a
// label that shows only inline sprites.
std::vector<Color> textColors(const UiText& t) {
    if (!t.richText()) return {t.color()};
    std::vector<Color> out;
    bool glyphs = false;
    for (const RichRun& run : parseRichText(t.text()).runs) {
        if (run.kind != RichRun::Kind::Text) continue;
        if (run.text.find_first_not_of(" \t\n") == std::string::npos) continue;
        glyphs = true;
        if (run.color) out.push_back(*run.color);
    }
    if (glyphs) out.push_back(t.color());
    return out;
}

bool near(const std::array<uint8_t, 4>& px, Color c) {
    return std::abs(px[0] - c.r) <= 40 && std::abs(px[1] - c.g) <= 40 && std::abs(px[2] - c.b) <= 40;
}

struct Recorded {
    const std::vector<DrawnQuad>* quads = nullptr;
    std::map<const Drawable*, size_t> firstQuad;
};

Recorded recorded(Engine& engine) {
    Recorded r;
    r.quads = &engine.renderQueue().lastQuads();
    for (size_t i = 0; i < r.quads->size(); ++i) r.firstQuad.emplace((*r.quads)[i].owner, i);
    return r;
}

std::string fmt(double v) {
    std::ostringstream s;
    s.precision(2);
    s << std::fixed << v;
    return s.str();
}

std::string hex(const Rgb& c) {
    static const char* digits = "0123456789abcdef";
    std::string out = "#";
    for (double v : {c.r, c.g, c.b}) {
        const int n = std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
        out += digits[n / 16];
        out += digits[n % 16];
    }
    return out;
}

}  // namespace

double contrastRatio(Color a, Color b) {
    return ratioOf(rgbOf(a), rgbOf(b));
}

void drawRecorded(Engine& engine) {
    Canvas::updateAll(engine.scene());
    engine.renderQueue().recordOrder = true;
    engine.runFrame(0);
}

std::vector<LegibilityProblem> checkContrast(Engine& engine) {
    const Recorded rec = recorded(engine);
    std::vector<LegibilityProblem> problems;
    forEachCheckedText(engine, [&](UiText& t, const std::string& path) {
        const auto at = rec.firstQuad.find(&t);
        const AtlasPage* page = t.image();
        if (at == rec.firstQuad.end() || !page) return;
        const DrawnQuad& q = (*rec.quads)[at->second];
        const std::vector<Color> colors = textColors(t);
        if (colors.empty()) return;
        // The glyphs' solid pixels, on a grid over the label's image: their colour against what
        // lies under each of them.
        const int stepX = std::max(1, page->width() / 120), stepY = std::max(1, page->height() / 30);
        std::vector<double> ratios;
        Rgb worstText, worstBack;
        double worst = 100;
        for (int y = 0; y < page->height(); y += stepY) {
            for (int x = 0; x < page->width(); x += stepX) {
                const std::array<uint8_t, 4> px = page->rgbaAt(x, y);
                if (px[3] < 200) continue;
                const auto color =
                    std::find_if(colors.begin(), colors.end(), [&](Color c) { return near(px, c); });
                if (color == colors.end()) continue;  // an inline sprite, not a glyph
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(page->width());
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(page->height());
                const Vec2 c0 = q.corners[0].position, c1 = q.corners[1].position, c3 = q.corners[3].position;
                const Vec2 p{c0.x + u * (c1.x - c0.x) + v * (c3.x - c0.x),
                             c0.y + u * (c1.y - c0.y) + v * (c3.y - c0.y)};
                if (!insideClip(q, p)) continue;  // cut away by a scroll list's edge: not drawn
                const Backdrop back = backdropAt(*rec.quads, at->second, p);
                if (back.coverage < 0.95) continue;
                const double alpha = q.corners[0].color.a / 255.0;
                const Rgb text = mix(rgbOf(*color), back.color, alpha);
                const double r = ratioOf(text, back.color);
                ratios.push_back(r);
                if (r < worst) {
                    worst = r;
                    worstText = text;
                    worstBack = back.color;
                }
            }
        }
        if (ratios.empty()) return;
        // Three glyph pixels in four at the ratio or better: an edge of a glyph over a panel's
        // rim or a neighbouring icon does not make a label unreadable.
        std::sort(ratios.begin(), ratios.end());
        const double quartile = ratios[ratios.size() / 4];
        const Canvas* canvas = t.canvas();
        const float units = canvas && canvas->scaleFactor() > 0
                                ? static_cast<float>(t.pixelSize()) / canvas->scaleFactor()
                                : t.fontSize();
        const double need = units >= kLargeTextUnits ? kLargeTextContrast : kNormalTextContrast;
        if (quartile + 1e-9 < need) {
            problems.push_back({path, "\"" + t.text() + "\" at " + fmt(quartile) + ":1 (needs " + fmt(need) +
                                          "), " + hex(worstText) + " on " + hex(worstBack)});
        }
    });
    return problems;
}

std::vector<LegibilityProblem> checkTextSize(Engine& engine, int minPixels) {
    const Recorded rec = recorded(engine);
    std::vector<LegibilityProblem> problems;
    forEachCheckedText(engine, [&](UiText& t, const std::string& path) {
        const auto at = rec.firstQuad.find(&t);
        const AtlasPage* page = t.image();
        if (at == rec.firstQuad.end() || !page || page->height() <= 0) return;
        const DrawnQuad& q = (*rec.quads)[at->second];
        // The image is drawn at the font's pixel size; a scaled widget shrinks or grows it.
        const Vec2 c0 = q.corners[0].position, c3 = q.corners[3].position;
        const double drawnHeight = std::hypot(c3.x - c0.x, c3.y - c0.y);
        const double pixels = t.pixelSize() * drawnHeight / page->height();
        if (pixels + 0.5 < minPixels) {
            problems.push_back({path, "\"" + t.text() + "\" at " + fmt(pixels) + " px (font size " +
                                          fmt(t.fontSize()) + ")"});
        }
    });
    return problems;
}

std::string describe(const std::vector<LegibilityProblem>& problems) {
    std::string out;
    for (const LegibilityProblem& p : problems) out += p.path + ": " + p.detail + "\n";
    return out;
}

}  // namespace vh::test
