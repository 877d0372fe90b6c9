/*
 * Walks the widget tree under each active top canvas and collects the widgets that break a layout
 * rule. The walk carries down a clip box that every mask narrows, and each finding passes through
 * the exception table before it is kept. Labels are measured as they stand and then with longer
 * samples: the shown text is matched back to localisation keys, the values in its placeholders are
 * captured, and the key's text is rebuilt in both languages with wide values. The layout pass has
 * to run before the walk, because all boxes are read from the laid-out rectangles.
 */
#include "support/layout_invariants.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>

#include "data/localization.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/graphic.h"
#include "ui/layout.h"
#include "ui/rect.h"
#include "ui/text.h"

namespace vh::test {
namespace {

// Rows of the Widget scope are matched by path when a problem is reported. Rows of the other
// scopes have an empty pattern and act as switches that the walk asks for by scope and rule:
// without a ClippedByMask row, that rule looks at the widget's whole box instead of its shown
// part.
const std::vector<LayoutException> kLayoutExceptions = {
    {ExceptionScope::CoversTheScreen, LayoutRule::InsideSafeArea, "",
     "a backdrop, a dim or a fade over the whole screen is meant to reach under the insets"},
    {ExceptionScope::ClippedByMask, LayoutRule::OnScreen, "",
     "rows of a scrolled list lie outside their viewport; only the part the viewport shows is checked"},
    {ExceptionScope::ClippedByMask, LayoutRule::InsideSafeArea, "", "likewise"},
    {ExceptionScope::ClippedByMask, LayoutRule::ButtonsApart, "", "likewise: only shown parts can be tapped"},
    {ExceptionScope::ClippedByMask, LayoutRule::TextFits, "", "a row scrolled out of sight is not measured"},
    // The bars' backdrops run on past their bar's outer edge by a fixed bleed, so that the bar can
    // move in by any inset and still hide the map behind the notch or the home indicator; with
    // small insets the bleed lies past the screen's edge, where nothing of it is seen.
    {ExceptionScope::Widget, LayoutRule::InsideSafeArea, "SharedTopUI/Content/Back",
     "covers the insets beside the notch"},
    {ExceptionScope::Widget, LayoutRule::OnScreen, "SharedTopUI/Content/Back", "bleeds past the top edge"},
    {ExceptionScope::Widget, LayoutRule::InsideSafeArea, "SharedBottomUI/Content/Back",
     "covers the home indicator's inset"},
    {ExceptionScope::Widget, LayoutRule::OnScreen, "SharedBottomUI/Content/Back",
     "bleeds past the bottom edge"},
};

// True when the table lets every widget of that kind break the rule.
bool allowed(ExceptionScope scope, LayoutRule rule) {
    return std::any_of(kLayoutExceptions.begin(), kLayoutExceptions.end(),
                       [&](const LayoutException& e) { return e.scope == scope && e.rule == rule; });
}

// --- rectangles in canvas units

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box intersect(const Box& o) const {
        // Boxes that do not meet give a box with its edges crossed, which empty() reports. Further
        // intersections only raise the low edges and lower the high ones, so an empty box stays
        // empty.
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool containsBox(const Box& o, float slack) const {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
};

Box boxOf(const UiRect& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// A screen rectangle (pixels, y down) in the canvas's world units.
Box screenBox(const Canvas& canvas, int x, int y, int w, int h) {
    const Vec2 a = canvas.screenToWorld({static_cast<float>(x), static_cast<float>(y)});
    const Vec2 b = canvas.screenToWorld({static_cast<float>(x + w), static_cast<float>(y + h)});
    // The two corners may come back in the other order on the y axis, so they are sorted; empty()
    // and containsBox() need the low edge first.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::string pathOf(const GameObject& o, const GameObject* top) {
    std::string path = o.name();
    // Stops at the parent of top, so the path begins with top's own name; for top itself it is
    // just that name.
    for (const GameObject* p = o.parent(); p && p != top->parent(); p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

bool endsWithPath(std::string_view path, std::string_view suffix) {
    if (suffix.size() > path.size()) return false;
    const std::string_view tail = path.substr(path.size() - suffix.size());
    // Letter case is ignored here, unlike in the '*' patterns, which are searched for exactly.
    if (!std::equal(tail.begin(), tail.end(), suffix.begin(), suffix.end(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return false;
    // The suffix must begin at a whole name: "Content/Back" fits "SharedTopUI/Content/Back", but
    // "tent/Back" does not. The size test comes first because with equal lengths there is no
    // character before the suffix to look at.
    return suffix.size() == path.size() || path[path.size() - suffix.size() - 1] == '/';
}

bool excepted(LayoutRule rule, const std::string& path) {
    for (const LayoutException& e : kLayoutExceptions) {
        if (e.scope != ExceptionScope::Widget || e.rule != rule) continue;
        const std::string_view p = e.pattern;
        if (!p.empty() && p[0] == '*') {
            if (path.find(p.substr(1)) != std::string::npos) return true;
        } else if (endsWithPath(path, p)) {
            return true;
        }
    }
    return false;
}

std::string boxText(const Box& b) {
    std::ostringstream s;
    s << "(" << std::lround(b.x0) << "," << std::lround(b.y0) << ")-(" << std::lround(b.x1) << ","
      << std::lround(b.y1) << ")";
    return s.str();
}

// --- keys by the text they show

struct Piece {
    bool placeholder = false;
    std::string text;  // the literal, or the placeholder with its braces
};

// Splits a text at its placeholders: "Level {0} of {1}" becomes "Level ", "{0}", " of ", "{1}". An
// empty text gives no pieces.
std::vector<Piece> piecesOf(std::string_view s) {
    std::vector<Piece> out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t open = s.find('{', i);
        const size_t close = open == std::string_view::npos ? open : s.find('}', open);
        // True both when no brace opens and when one is never closed; either way the rest is
        // literal, brace included.
        if (close == std::string_view::npos) {
            out.push_back({false, std::string(s.substr(i))});
            break;
        }
        if (open > i) out.push_back({false, std::string(s.substr(i, open - i))});
        out.push_back({true, std::string(s.substr(open, close - open + 1))});
        i = close + 1;
    }
    return out;
}

// Matches the pieces from index k against s from position at; captures what each placeholder
// holds.
bool matchPieces(const std::vector<Piece>& pieces, size_t k, std::string_view s, size_t at,
                 std::vector<std::string>& captures) {
    // All pieces used up is a match only at the end of the text, so a key whose text is just the
    // beginning of the label does not count.
    if (k == pieces.size()) return at == s.size();
    const Piece& p = pieces[k];
    if (!p.placeholder) {
        // The position never passes the end of s, which compare() would answer with an exception;
        // a rest shorter than the literal simply compares unequal.
        if (s.compare(at, p.text.size(), p.text) != 0) return false;
        return matchPieces(pieces, k + 1, s, at + p.text.size(), captures);
    }
    // A placeholder holds at least one character and is tried shortest first, growing until the
    // rest matches. "{a}/{b}" against "1/2/3" captures "1" and "2/3".
    for (size_t end = at + 1; end <= s.size(); ++end) {
        captures.emplace_back(s.substr(at, end - at));
        if (matchPieces(pieces, k + 1, s, end, captures)) return true;
        // A failed try takes its capture back, so on success the list has one entry per
        // placeholder, in the order of the pieces.
        captures.pop_back();
    }
    return false;
}

struct KeyText {
    std::string key;
    std::vector<Piece> en, ru;
};

bool hasLiteral(const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces) {
        // Only letters count as fixed text, with bytes from 0x80 up standing for non-ASCII letters
        // in UTF-8, such as Cyrillic. A text like "{0}/{1}" would otherwise match any label with a
        // slash inside it.
        if (!p.placeholder && std::any_of(p.text.begin(), p.text.end(),
                                          [](unsigned char c) { return std::isalpha(c) || c >= 0x80; }))
            return true;
    }
    return false;
}

// Read again whenever another table was published.
const std::vector<KeyText>& keyTexts() {
    // Split texts are kept between calls, since every measured label is tried against every key.
    // Another table is recognised by the address of its first row or by its number of rows.
    static std::vector<KeyText> all;
    static const GDItem* first = nullptr;
    const std::vector<GDItem*>& rows = GDItem::items();
    const GDItem* now = rows.empty() ? nullptr : rows.front();
    if (now != first || all.size() != rows.size()) {
        all.clear();
        for (const GDItem* row : rows) all.push_back({row->id, piecesOf(row->en), piecesOf(row->ru)});
        first = now;
    }
    return all;
}

// A value as wide as the widest the placeholder is expected to hold, by the shape of what it holds
// now: a big number as "888.88M", a whole number as wide digits (at least two), a clock time with
// hours; any other text stays as it is.
std::string widestLike(std::string_view value) {
    const bool digitsOnly = !value.empty() && std::all_of(value.begin(), value.end(),
                                                          [](unsigned char c) { return std::isdigit(c); });
    // Must come before the number test below, which plain digits would pass too: "7" becomes "88"
    // and "1234" becomes "8888", not "888.88M".
    if (digitsOnly) return std::string(std::max<size_t>(2, value.size()), '8');
    const bool clock = !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isdigit(c) || c == ':';
    }) && value.find(':') != std::string_view::npos;
    // The colon is required as well as the digits: "4:05" becomes "88:88:88".
    if (clock) return "88:88:88";
    const bool number = !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])) &&
                        std::all_of(value.begin(), value.end(), [](unsigned char c) {
                            return std::isdigit(c) || c == '.' || c == ',' || std::isupper(c);
                        });
    // The value has to start with a digit and may go on with points, commas and capitals: "1.5K"
    // is widened, while "12%" is returned as it is.
    if (number) return "888.88M";
    return std::string(value);
}

// Captures are in the order of the shown text's placeholders, but a translation may order them
// differently, so each value is found by the placeholder's name. For "{a} of {b}" with captures
// "3" and "12", a target "{b}: {a}" becomes "88: 88".
std::string fill(const std::vector<Piece>& pieces, const std::vector<Piece>& shownPieces,
                 const std::vector<std::string>& captures) {
    std::string out;
    for (const Piece& p : pieces) {
        if (!p.placeholder) {
            out += p.text;
            continue;
        }
        // The value this placeholder holds in the shown text, when it has one there.
        std::string value = "888";
        // Index into captures; it moves only past placeholders, as literals have no capture.
        size_t c = 0;
        for (const Piece& q : shownPieces) {
            if (!q.placeholder) continue;
            if (q.text == p.text && c < captures.size()) {
                value = captures[c];
                break;
            }
            ++c;
        }
        out += widestLike(value);
    }
    return out;
}

// --- the walk

struct Walk {
    Engine& engine;
    std::vector<LayoutProblem> problems;
    // Set: the walk hands every measured label to it instead of measuring.
    std::function<void(UiText&, const std::string&)> onText;

    void report(LayoutRule rule, const std::string& path, std::string detail) {
        // Widget exceptions are applied here, so the checks themselves need not ask for them.
        if (excepted(rule, path)) return;
        problems.push_back({rule, path, std::move(detail)});
    }

    bool visibleGraphic(const GameObject& o) const {
        for (Graphic* g : o.getComponents<Graphic>()) {
            if (g->enabled() && g->drawColor().a > 0) return true;
        }
        return false;
    }

    // The text's box with its longest texts; restores what it showed.
    void checkText(UiText& t, const std::string& path) {
        if (t.text().empty()) return;
        // A label that already overflows is reported once with its present text, and no samples
        // are tried on it.
        if (t.overflowing()) {
            const Vec2 size = t.textSize();
            const Vec2 box = t.rectTransform().size();
            std::ostringstream s;
            s << "\"" << t.text() << "\" needs " << std::lround(size.x) << "x" << std::lround(size.y)
              << " in " << std::lround(box.x) << "x" << std::lround(box.y);
            report(LayoutRule::TextFits, path, s.str());
            return;
        }
        const std::string shown = t.text();
        Canvas* canvas = t.canvas();
        // A label with a size fitter has a box that follows its text, so layout must run again
        // after each change of text, or the new text would be measured against the old box.
        const bool fitted = t.gameObject().getComponent<ContentSizeFitter>() != nullptr;
        // A text that no key matches, such as a bare number, gets no samples and is checked only
        // as it stands.
        for (const std::string& key : keysShowing(shown)) {
            for (const char* lang : {"en", "ru"}) {
                const std::string sample = longestSample(key, lang, shown);
                if (sample == shown) continue;
                t.setText(sample);
                if (fitted && canvas) canvas->updateLayout();
                // Overflow, text size and box are all read before the shown text is put back,
                // since they describe the sample.
                const bool over = t.overflowing();
                const Vec2 size = t.textSize();
                const Vec2 box = t.rectTransform().size();
                t.setText(shown);
                // The box has to shrink back too, or the widgets checked after this one would be
                // judged in a layout made for the sample.
                if (fitted && canvas) canvas->updateLayout();
                if (over) {
                    std::ostringstream s;
                    s << key << " (" << lang << ") \"" << sample << "\" needs " << std::lround(size.x) << "x"
                      << std::lround(size.y) << " in " << std::lround(box.x) << "x" << std::lround(box.y);
                    report(LayoutRule::TextFits, path, s.str());
                    return;
                }
            }
        }
    }

    // clip: the part of the screen the masks above leave.
    void visit(GameObject& o, const GameObject& top, const Canvas& canvas, const Box& screen, const Box& safe,
               Box clip) {
        // Returning here also leaves out everything below the object; the same goes for an object
        // without a RectTransform.
        if (!o.activeInHierarchy()) return;
        RectTransform* r = o.getComponent<RectTransform>();
        if (!r) return;
        const Box own = boxOf(r->worldBounds());
        const std::string path = pathOf(o, &top);
        // One pixel in canvas units: 2 units at a scale of 0.5, half a unit at a scale of 2. The
        // lower bound keeps a zero scale from dividing by zero.
        const float slack = 1.0f / std::max(0.001f, canvas.scaleFactor());  // a pixel

        Button* button = o.getComponent<Button>();
        const bool shown = visibleGraphic(o) || (button && button->isActiveAndEnabled());
        if (shown) {
            const Box seen = own.intersect(clip);
            const bool hasSize = own.x1 - own.x0 >= slack && own.y1 - own.y0 >= slack;
            // The box a rule looks at: what the masks above leave of the widget, where the table
            // allows it; nothing left, nothing to check.
            const auto placed = [&](LayoutRule rule) -> std::optional<Box> {
                if (!allowed(ExceptionScope::ClippedByMask, rule)) return own;
                if (seen.empty()) return std::nullopt;
                return seen;
            };
            // The placement rules form one chain, so a widget yields at most one finding among
            // size, screen and safe area.
            if (!hasSize) {
                report(LayoutRule::HasSize, path, "size " + boxText(own));
            } else if (const auto b = placed(LayoutRule::OnScreen); b && !screen.containsBox(*b, slack)) {
                report(LayoutRule::OnScreen, path, boxText(*b) + " outside the screen " + boxText(screen));
            } else if (const auto c = placed(LayoutRule::InsideSafeArea);
                       c && !safe.containsBox(*c, slack) &&
                       !(allowed(ExceptionScope::CoversTheScreen, LayoutRule::InsideSafeArea) &&
                         c->containsBox(screen, slack))) {
                // Not reached by a widget whose checked box covers the whole screen, as a backdrop
                // does. The box compared is the one placed() returned, so a mask above can make a
                // large backdrop count as a smaller one.
                report(LayoutRule::InsideSafeArea, path,
                       boxText(*c) + " outside the safe area " + boxText(safe));
            }
            // The box from placed() serves only as a yes or no here: a label wholly cut off by
            // masks is skipped, and one partly shown is measured in full.
            if (auto* t = o.getComponent<UiText>(); t && t->enabled() && placed(LayoutRule::TextFits)) {
                if (onText) {
                    if (!t->text().empty()) onText(*t, path);
                } else {
                    checkText(*t, path);
                }
            }
        }
        // Narrowed only after the widget's own checks, so a mask is judged by the masks above it
        // and not by itself. The clip is passed by value, so siblings of this widget keep the
        // wider one.
        if (o.getComponent<RectMask>()) clip = clip.intersect(own);

        // Buttons that share this parent.
        std::vector<std::pair<GameObject*, Box>> buttons;
        for (GameObject* c : o.children()) {
            if (!c->activeInHierarchy()) continue;
            Button* b = c->getComponent<Button>();
            RectTransform* cr = c->getComponent<RectTransform>();
            if (!b || !b->isActiveAndEnabled() || !cr) continue;
            const Box own = boxOf(cr->worldBounds());
            const Box seen =
                allowed(ExceptionScope::ClippedByMask, LayoutRule::ButtonsApart) ? own.intersect(clip) : own;
            if (seen.empty()) continue;
            // Each button is compared with the earlier siblings only, so a pair is looked at once
            // and reported under the later one's path.
            for (const auto& [other, otherBox] : buttons) {
                const Box both = seen.intersect(otherBox);
                // The overlap must be more than a pixel in both directions; buttons that merely
                // touch along an edge pass.
                if (both.x1 - both.x0 > slack && both.y1 - both.y0 > slack) {
                    const std::string p = pathOf(*c, &top);
                    // An exception for either button of the pair is enough: the earlier one is
                    // looked up here, the later one inside report().
                    if (excepted(LayoutRule::ButtonsApart, pathOf(*other, &top))) continue;
                    report(LayoutRule::ButtonsApart, p, "overlaps " + other->name() + " by " + boxText(both));
                }
            }
            buttons.emplace_back(c, seen);
        }
        for (GameObject* c : o.children()) visit(*c, top, canvas, screen, safe, clip);
    }
};

}  // namespace

const char* toString(LayoutRule rule) {
    switch (rule) {
        case LayoutRule::OnScreen:
            return "on the screen";
        case LayoutRule::InsideSafeArea:
            return "inside the safe area";
        case LayoutRule::HasSize:
            return "has a size";
        case LayoutRule::ButtonsApart:
            return "buttons apart";
        case LayoutRule::TextFits:
            return "text fits";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new rule has no text.
    return "?";
}

const std::vector<LayoutException>& layoutExceptions() {
    return kLayoutExceptions;
}

namespace {
Walk walkScene(Engine& engine, std::function<void(UiText&, const std::string&)> onText) {
    Scene& scene = engine.scene();
    // Positions and sizes are brought up to date first; the walk reads them and would otherwise
    // judge an old layout.
    Canvas::updateAll(scene);
    Walk walk{engine, {}, std::move(onText)};
    const Screen& s = engine.screen();
    const PixelRect area = s.safeArea();
    for (Canvas* canvas : Canvas::all(scene)) {
        if (!canvas->isTop() || !canvas->gameObject().activeInHierarchy()) continue;
        // Worked out per canvas, since each canvas converts pixels to its own units.
        const Box screen = screenBox(*canvas, 0, 0, s.width(), s.height());
        const Box safe = screenBox(*canvas, area.x, area.y, area.w, area.h);
        // The walk starts with a clip so wide that it cuts nothing, until the first mask narrows
        // it.
        constexpr float kFar = 1e9f;
        walk.visit(canvas->gameObject(), canvas->gameObject(), *canvas, screen, safe,
                   {-kFar, -kFar, kFar, kFar});
    }
    return walk;
}
}  // namespace

std::vector<LayoutProblem> checkLayout(Engine& engine) {
    // With no callback the walk measures each label itself.
    return walkScene(engine, {}).problems;
}

void forEachCheckedText(Engine& engine, const std::function<void(UiText&, const std::string& path)>& visit) {
    // The other rules still run during this walk, but their findings are dropped with the returned
    // Walk.
    walkScene(engine, visit);
}

std::string describe(const std::vector<LayoutProblem>& problems) {
    std::string out;
    for (const LayoutProblem& p : problems)
        out += std::string(toString(p.rule)) + ": " + p.path + ": " + p.detail + "\n";
    return out;
}

std::vector<std::string> keysShowing(std::string_view shown) {
    std::vector<std::string> out;
    for (const KeyText& k : keyTexts()) {
        for (const std::vector<Piece>* pieces : {&k.en, &k.ru}) {
            if (!hasLiteral(*pieces)) continue;
            std::vector<std::string> captures;
            if (matchPieces(*pieces, 0, shown, 0, captures)) {
                out.push_back(k.key);
                // A key that matches in English is not tried in Russian, so it is listed once.
                // Different keys with the same text are all listed.
                break;
            }
        }
    }
    return out;
}

std::string longestSample(std::string_view key, std::string_view lang, std::string_view shown) {
    for (const KeyText& k : keyTexts()) {
        if (k.key != key) continue;
        // Any language other than "ru" gives the English text.
        const std::vector<Piece>& target = lang == "ru" ? k.ru : k.en;
        for (const std::vector<Piece>* pieces : {&k.en, &k.ru}) {
            std::vector<std::string> captures;
            // The shown text may be in either language, whichever one is asked for: its values are
            // captured from the language that matches and put into the target. "Wave 7" matched in
            // English gives the Russian text with "88".
            if (matchPieces(*pieces, 0, shown, 0, captures)) return fill(target, *pieces, captures);
        }
        // The key's text does not match what is shown, so there are no values to take and every
        // placeholder becomes "888".
        return fill(target, {}, {});
    }
    // An unknown key gives the shown text back, which checkText() then skips as already measured.
    return std::string(shown);
}

}  // namespace vh::test
